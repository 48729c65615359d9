// The disk's own file system: which one an image holds, its files in
// directory order, and each file's bytes, found by following its
// allocation through the reader's sector lookups.
//
//   static d88::D88Reader reader;
//   reader.OpenMemory(data, size);
//   reader.SelectImage(0);
//   d88::DiskFileSystem disk(reader);
//   for (size_t i = 0; i < disk.Files().size(); ++i) {
//     std::vector<uint8_t> bytes;
//     d88::FileDamage damage = disk.ReadFile(i, bytes);
//   }
//
// Five file systems are read, each named by a stable word (the JSON's
// "kind"):
// - "hubasic": X1 Hu-BASIC (and S-OS) on a 2D disk: 16 x 256-byte sectors
//   per track, a cluster is a track, the table at track 0 R15, the
//   directory at track 1 R1-R16. Sub-directory entries (mode 0x80) are
//   listed as folders but not entered. Load and run addresses are given
//   for binary files only. The 2DD and 2HD variants are not read: the
//   descriptions we have do not agree on where their tables lie, and a
//   wrong guess would list junk. Such disks are "no file system".
// - "n88basic": NEC disk BASIC with one table byte per cluster, on 2D
//   (directory track 37), 1D (track 36, odd tracks absent) and the 2HD
//   disk of 26 x 256-byte sectors (track 70, directory R1-R22, the ID
//   sector R23 and the table R24 being what the 2D layout suggests). The
//   first table copy is read; the copies are not compared. A last-cluster
//   mark 0xC0 + n with n of 0 or more than a cluster's sectors, and the
//   values 0xC9-0xFD, are "bad-table-value".
// - "fbasic": FM-7 F-BASIC on a 2D disk: the table at track 2 R1, the
//   directory at track 2 R4-R16. The directory is read there alone; track
//   3 is not taken as its continuation (no disk we know needs it). An
//   entry whose first byte is 0x00 is taken as deleted. The
//   format has no signature: besides its table and entries, the first
//   directory sector must name a file, so an empty F-BASIC disk (which
//   looks like an erased one) is "no file system".
// - "cpm": CP/M 2.2 as the X1turbo 2D disk lays it out (4 system tracks,
//   2 KiB blocks of 8 sectors, 152 blocks, 64 directory entries). Other
//   CP/M layouts are not recognised: nothing on the disk says which
//   parameters it was written with.
// - "fat12": MS-DOS FAT, from the boot sector's parameter block, or the
//   PC-98 1.2 MB 2HD layout that has none. A table sector missing from the
//   first copy is read from the second. Folders are entered depth first,
//   at most 32 deep; volume labels, long-name entries, "." and ".." are
//   not listed. A disk of 4,085 clusters or
//   more has 16-bit table entries; it is read the same way and still
//   called "fat12".
//
// Detection is strict: each layout's signature and geometry must hold,
// and a disk that fits none of them has no file system (kind "none") and
// no files. Nothing here loops or reads outside the image: every chain is
// bounded by the cluster count, every track walk by a record limit, and a
// folder is read at most once.
//
// Heap allocation is fine here; the reader below allocates nothing.
#ifndef D88CUT_FILESYSTEM_D88_FILESYSTEM_H_
#define D88CUT_FILESYSTEM_D88_FILESYSTEM_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "d88reader/d88_reader.h"
#include "sector_index.h"

namespace d88 {

enum class FileSystemKind : int32_t {
  kNone = 0,
  kHuBasic,
  kN88Basic,
  kFBasic,
  kFat12,
  kCpm,
};

// "none", "hubasic", "n88basic", "fbasic", "fat12", "cpm".
const char* FileSystemKindWord(FileSystemKind kind);

// Why a file cannot be read whole. The numbers of FileDamage that matter
// for each kind are named; the others are -1.
enum class FileDamageKind : int32_t {
  kNone = 0,
  // "cycle": the chain comes back to `value`, a cluster it passed already,
  // from the entry of `cluster`. In CP/M: a block listed twice.
  kCycle,
  // "out-of-range": the entry of `cluster` (-1: the directory entry)
  // points at `value`, which is no data cluster.
  kOutOfRange,
  // "free-cluster": the entry of `cluster` (-1: the directory entry)
  // points at `value`, a cluster the table marks free.
  kFreeCluster,
  // "reserved-cluster": likewise, at a reserved or bad cluster (a system
  // track, the directory's block).
  kReservedCluster,
  // "bad-table-value": the entry of `cluster` holds `value`, which is
  // neither a cluster nor an end mark the format allows.
  kBadTableValue,
  // "cross-linked": the entry of `cluster` (-1: the directory entry)
  // points at `value`, a cluster a file or folder listed earlier holds.
  // One of the two is wrong, and the table cannot tell which; the one
  // listed later is marked.
  kCrossLinked,
  // "missing-sector": sector `r` of track index `track` is not on the disk.
  kMissingSector,
  // "short-sector": that sector holds `have` bytes of the `want` the file
  // system's sectors have.
  kShortSector,
  // "size-beyond-chain": the recorded size `want` is larger than the
  // `have` bytes the allocation holds.
  kSizeBeyondChain,
  // "missing-extent": a CP/M file lacks its directory entry for logical
  // extent `value` (the bytes from `have` on).
  kMissingExtent,
  // "folder-loop": a folder's cluster `value` is a folder read already.
  kFolderLoop,
};

// "none", "cycle", "out-of-range", "free-cluster", "reserved-cluster",
// "bad-table-value", "cross-linked", "missing-sector", "short-sector",
// "size-beyond-chain", "missing-extent", "folder-loop".
const char* FileDamageWord(FileDamageKind kind);

struct FileDamage {
  FileDamageKind kind = FileDamageKind::kNone;
  int32_t cluster = -1;
  int32_t value = -1;
  int32_t track = -1;
  int32_t r = -1;
  int64_t have = -1;
  int64_t want = -1;

  bool Damaged() const { return kind != FileDamageKind::kNone; }
};

// A description for debugging and test messages, in English; the words
// people read come from the words library, built from the kind and the
// numbers.
std::string DescribeDamage(const FileDamage& damage);

// How a file's size was found.
enum class FileSizeRule : int32_t {
  kRecorded = 0,  // "recorded": the byte length in the directory
  kRecords,       // "records": CP/M's 128-byte records
  kSectors,       // "sectors": up to the last used sector of the chain
  kFolder,        // "folder": a folder has no size (0)
};

// "recorded", "records", "sectors", "folder".
const char* FileSizeRuleWord(FileSizeRule rule);

// A date and time as the directory records it. Hu-BASIC records a
// two-digit year (`year` 0-99, `twoDigitYear`); FAT a full year.
struct FileDate {
  int32_t year = 0;
  int32_t month = 0;
  int32_t day = 0;
  int32_t hour = 0;
  int32_t minute = 0;
  int32_t second = 0;
  bool twoDigitYear = false;
};

// The bytes of one sector a file takes: from sector `r` of track index
// `track`, its first `bytes` bytes.
struct FileSector {
  int32_t track = 0;
  int32_t r = 0;
  int32_t bytes = 0;
};

struct DiskFile {
  // The name as text: UTF-8, NAME.EXT (or NAME), with the folders it is
  // in before it, each followed by '/'. Bytes that are no character the
  // format allows are shown as \xNN (upper-case hex), and so are '/' and
  // '\' inside a name, so that '/' only ever separates folders and '\'
  // only ever starts an escape. `..`, a leading '.', and names that are
  // empty are kept as they are: making a name safe as a host file name is
  // the caller's job, with the raw bytes below.
  std::string name;
  // This entry's own part of `name` (no folders).
  std::string baseName;
  // Index in Files() of the folder the file is in; -1 for the root.
  int32_t parent = -1;
  // Some byte became a character other than ASCII (katakana, Shift-JIS).
  bool nameDecoded = false;
  // Some byte is shown as \xNN.
  bool nameEscaped = false;
  // The name and extension fields as stored, padding included (CP/M's
  // attribute bits too); the extension is empty where the format has none.
  std::vector<uint8_t> rawName;
  std::vector<uint8_t> rawExtension;
  // The entry's position in its directory, from 0 (deleted entries
  // counted).
  int32_t entry = 0;
  bool isFolder = false;

  // The bytes ReadFile gives for an undamaged file.
  int64_t size = 0;
  FileSizeRule sizeRule = FileSizeRule::kSectors;
  // The bytes the allocation holds (whole clusters or blocks).
  int64_t allocated = 0;

  // A stable word for the type: "binary", "basic", "ascii", "data",
  // "file", "folder"; and the format's own byte it comes from (Hu-BASIC's
  // mode, disk BASIC's attribute, F-BASIC's type, FAT's attribute; CP/M:
  // the extension's attribute bits, t1 t2 t3 as bits 0 1 2).
  const char* type = "file";
  int32_t typeRaw = 0;
  // Stable words for what else the entry records: "hidden", "read-only",
  // "system", "archived", "password", "ascii", "random", "write-protected",
  // "read-after-write", "encoded".
  std::vector<const char*> attributes;
  std::optional<uint32_t> loadAddress;
  std::optional<uint32_t> runAddress;
  std::optional<FileDate> date;
  // The first cluster (CP/M: block) the entry names; -1 where none.
  int32_t firstCluster = -1;
  // CP/M's user number 0-15; -1 elsewhere.
  int32_t user = -1;

  FileDamage damage;
  // Where the file's bytes are, in order; their `bytes` add up to `size`
  // for an undamaged file.
  std::vector<FileSector> sectors;
};

// What was recognised: the layout, and the numbers it is read with.
struct FileSystemInfo {
  FileSystemKind kind = FileSystemKind::kNone;
  // "2d", "1d", "2hd" (disk BASIC), "bpb" or "pc98-2hd" (FAT),
  // "x1turbo-2d" (CP/M); "" for none.
  const char* layout = "";
  int32_t sectorSize = 0;
  int32_t sectorsPerCluster = 0;
  int32_t clusters = 0;
  int32_t freeClusters = 0;
  // Problems of the directory itself (a missing directory sector, a folder
  // met twice): the files it lists past them may be missing.
  std::vector<FileDamage> directoryDamage;
};

// The file system of the image the reader has selected. The reader must
// keep that selection, and its bytes, while this is used.
class DiskFileSystem {
 public:
  // Detects the file system and lists it.
  explicit DiskFileSystem(D88Reader& reader);

  FileSystemKind Kind() const { return info.kind; }
  const FileSystemInfo& Info() const { return info; }
  const std::vector<DiskFile>& Files() const { return files; }

  // Reads file `index`: its `size` bytes into `bytes`, and no damage. For a
  // damaged file, the damage, with `bytes` holding what could be read
  // before it (at most `size` bytes). A folder reads as 0 bytes; an index
  // past the list as a missing file (kOutOfRange, value = index).
  FileDamage ReadFile(size_t index, std::vector<uint8_t>& bytes);

 private:
  SectorIndex sectors;
  FileSystemInfo info;
  std::vector<DiskFile> files;
};

}  // namespace d88

#endif  // D88CUT_FILESYSTEM_D88_FILESYSTEM_H_
