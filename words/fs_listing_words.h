// The words d88ls says of the disk's own file system: its name and
// layout, and for each file its name, type, size and what else the
// directory records. Made from the facts' words and numbers, in the
// language of `words`.
#ifndef D88CUT_WORDS_FS_LISTING_WORDS_H_
#define D88CUT_WORDS_FS_LISTING_WORDS_H_

#include <string>
#include <vector>

#include "d88_filesystem.h"
#include "listing_facts.h"
#include "words.h"

namespace d88 {

// "X1 Hu-BASIC (2D)", "disk BASIC (2HD)", "F-BASIC (2D)", "FAT12 (boot
// sector parameters)", "CP/M (X1turbo 2D)"; "" for none.
std::string FileSystemName(const Words& words, const FileSystemInfo& info);

// "file system: FAT12 (PC-98 2HD), 3 entries", or "no file system
// recognised".
std::string FileSystemHeading(const Words& words, const FileSystemFacts& fs);

// "binary", "BASIC", "ASCII", "data", "file", "folder", for the type's
// stable word; an unknown word as it is.
std::string FileTypeName(const Words& words, const char* type);
// "hidden", "read-only", ..., for the attribute's stable word.
std::string FileAttributeName(const Words& words, const char* attribute);

// "2026-12-13 10:00:00", or "26-12-13 10:00:00" for a two-digit year.
std::string FileDateText(const FileDate& date);

// The name as the output shows it: as text where the output carries
// UTF-8, else with every byte past ASCII as \xNN; a folder ends in '/'.
std::string ShownFileName(const Words& words, const DiskFile& file);

// "1234 bytes", or "folder" for a folder.
std::string FileSizeText(const Words& words, const DiskFile& file);

// What else the entry records, each part whole: "load 0x1000", "run
// 0x1000", the date, "user 3" (CP/M, users other than 0), the attributes.
std::vector<std::string> FileDetails(const Words& words, const DiskFile& file);

// "NAME  type  1234 bytes", "DIR/  folder": what stays on the first line.
std::string FileHead(const Words& words, const DiskFile& file);

// The file's line as the listing shows it, unwrapped: its head, then its
// details.
std::string FileLine(const Words& words, const DiskFile& file);

}  // namespace d88

#endif  // D88CUT_WORDS_FS_LISTING_WORDS_H_
