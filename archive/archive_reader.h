// The files inside an archive (zip, LHA, 7z, or a gzip-compressed file),
// each read whole into memory in turn, for the reader's OpenMemory.
#ifndef D88CUT_ARCHIVE_ARCHIVE_READER_H_
#define D88CUT_ARCHIVE_ARCHIVE_READER_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace d88 {

// A file inside an archive: its name there, as the archive stores it,
// its place, and its bytes.
struct ArchiveEntry {
  std::string name;
  // Its place among the archive's entries, folders included, counted from
  // 1 in the archive's order. "#N" (EntryPlaceName) names the entry by it.
  uint32_t place = 0;
  // The archive holds a name libarchive cannot read (a zip that marks as
  // UTF-8 a name that is not, as some Japanese tools do): `name` is "#N",
  // never the archive's own name, so that such entries stay apart.
  bool nameless = false;
  // Its data is encrypted: it is not read, and `data` is empty.
  bool encrypted = false;
  std::vector<uint8_t> data;
};

// "#N", the name of the entry at `place`; the place such a name gives, or
// 0 when `name` is no "#N" (N from 1, without leading zeros).
std::string EntryPlaceName(uint32_t place);
uint32_t EntryPlaceOf(const std::string& name);

// No disk image comes near this; a larger entry is not read, so that a
// small archive cannot make the program hold gigabytes.
inline constexpr uint64_t kMaxArchiveEntrySize = 256u << 20;

using ArchiveVisitor =
    std::function<void(const ArchiveEntry& entry, bool tooLarge)>;

// Whether an entry is worth reading whole, asked before the rest of it is
// unpacked: the entry with its first bytes in `data` (up to
// kFileKindHeadSize of them; all of a shorter entry; none of an encrypted
// one) and the most it can hold (`largest`: its size where the archive
// records it, at least the head, or where the head is all of it, else
// kMaxArchiveEntrySize, past which nothing is read). An archive may hold a
// large file that unpacks from a few bytes; passed over, it costs no more
// than its head.
using ArchiveEntryFilter =
    std::function<bool(const ArchiveEntry& entry, uint64_t largest)>;

// Calls `visit` with each regular file of the archive at `path`, in the
// archive's order, unless `mayRead` (when given) rules it out from its
// head. A gzip-compressed file holds one file, named as the archive
// without its ".gz". False with `error` set when the archive cannot be
// read to its end (the entries before the fault have been visited); an
// entry too large to read is passed with `tooLarge` set and no data, its
// rest not unpacked. An encrypted entry is asked about without a head and
// passed, when wanted, with `encrypted` set and no data: its being there
// does not keep the others from being read.
bool ReadArchive(const char* path, const ArchiveVisitor& visit,
                 std::string& error, const ArchiveEntryFilter& mayRead = {});

// The same for an archive the caller holds in memory, `size` bytes at
// `data`; `path` is its name, which names a gzip-compressed file's entry.
bool ReadArchiveMemory(const uint8_t* data, size_t size, const char* path,
                       const ArchiveVisitor& visit, std::string& error,
                       const ArchiveEntryFilter& mayRead = {});

// An entry's name as the programs show it: EntryNameText's, as text where
// the output carries UTF-8 (as the browser page shows it), else with every
// byte past ASCII as \xNN. The name is the archive's to choose: a control
// byte in it is shown as \xNN, never sent to a terminal.
std::string ShownEntryName(const std::string& name);

}  // namespace d88

#endif  // D88CUT_ARCHIVE_ARCHIVE_READER_H_
