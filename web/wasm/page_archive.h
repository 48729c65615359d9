// What the page makes of the file it is given before it cuts anything: a
// D88 image, an archive the browser can unpack (a zip, a gzip-compressed
// file) with the files in it that may be images, an archive to unpack first
// (LHA, 7z), or a file that holds no D88 image at all, said in one line.
// The page unpacks with the browser's own inflate; the archive's structure,
// the limits and every word are decided here.
#ifndef D88CUT_WEB_WASM_PAGE_ARCHIVE_H_
#define D88CUT_WEB_WASM_PAGE_ARCHIVE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "words.h"

namespace d88 {

// The name a file is saved under on the user's machine: `name` made safe
// as d88get makes a disk file's name (a path separator, a character
// Windows refuses, a control character, a device name; never empty, "."
// or ".."), so the page and d88get save a file under the same name.
std::string SaveName(const std::string& name);

// What the file `bytes`, named `name`, is:
//   {"kind": "image"}: a D88 image, to cut as it is;
//   {"kind": "other", "line": why there is nothing to cut};
//   {"kind": "archive", "line": why it cannot be read (no "entries"), or
//    "entries": [{"index", "name" (ARCHIVE:ENTRY), "save_name" (a plain
//    .d88 name), "format" (DecompressionStream's, or "stored"), "offset",
//    "compressed_size" (where its bytes are in the archive), "limit" (the
//    most bytes it may unpack to), "probe_size" (how many of its first bytes
//    to ask EntryMayBeImage about; 0: none, unpack it whole), "damaged_line",
//    "past_limit_line"}], "skipped": [a line for each file that cannot be
//    unpacked], "none_line": what to say when no entry is an image}.
// The archive's entries are kept for the calls below.
std::string OpenFileJson(const std::vector<uint8_t>& bytes,
                         const std::string& name, const Words& words);

// Whether the first bytes of entry `index` of the archive last opened
// (`head`, up to kFileKindHeadSize of them) could start a D88 image of the
// size the archive gives it.
bool EntryMayBeImage(int32_t index, const std::vector<uint8_t>& head);

// Entry `index`, unpacked into `bytes`: {"ok": true} when its size and
// checksum are the archive's and it has a plausible D88 header (as d88ls
// takes an archive's files), else {"line": why it is not cut}.
std::string UnpackedEntryJson(int32_t index, const std::vector<uint8_t>& bytes,
                              const Words& words);

}  // namespace d88

#endif  // D88CUT_WEB_WASM_PAGE_ARCHIVE_H_
