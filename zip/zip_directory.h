// The directory of a zip archive, read from the archive's bytes in memory:
// where each file's compressed bytes are, how they are compressed, and how
// large the file is, checked against the archive's own size so that a
// damaged or hostile archive can name nothing outside it. The unpacking
// itself is left to the caller (the browser's inflate, on the page).
//
// A zip ends with an "end of central directory" record that says where the
// central directory is; the directory has a header per file with its name,
// method, sizes, CRC-32 and the offset of its local header, which precedes
// the file's data and repeats its name with an extra field of its own.
#ifndef D88CUT_ZIP_ZIP_DIRECTORY_H_
#define D88CUT_ZIP_ZIP_DIRECTORY_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace d88 {

// No disk image comes near this; a larger file is not unpacked, so that a
// small archive cannot make the page hold gigabytes. The same limit as the
// native tools' archive reader.
inline constexpr uint64_t kMaxZipEntrySize = 256u << 20;

// What keeps the whole directory from being read.
enum class ZipProblem {
  kNone,
  kNoEnd,             // no end of central directory record
  kSpanned,           // one volume of an archive split over several
  kDirectoryOutside,  // the directory is not inside the file
  kDirectoryDamaged,  // a directory header (or the 64-bit end record) is
                      // cut short or has no signature
};

// What keeps one file from being unpacked.
enum class ZipEntryProblem {
  kNone,
  kEncrypted,
  kMethod,        // compressed other than stored or deflated
  kTooLarge,      // larger than kMaxZipEntrySize
  kDataOutside,   // its local header or its data lie outside the file
  kSizeMismatch,  // stored, yet its two sizes differ
};

enum class ZipMethod { kStored, kDeflated, kOther };

struct ZipEntry {
  // The name as the archive holds it: bytes, UTF-8 when `utf8` is set,
  // else in whatever code page the archive was made in.
  std::string name;
  bool utf8 = false;
  ZipMethod method = ZipMethod::kOther;
  uint32_t crc32 = 0;
  uint64_t compressedSize = 0;
  uint64_t size = 0;
  // Where the compressed bytes start in the archive (after the local
  // header); meaningful when there is no problem.
  uint64_t dataOffset = 0;
  ZipEntryProblem problem = ZipEntryProblem::kNone;
};

struct ZipDirectory {
  ZipProblem problem = ZipProblem::kNone;
  // The files, in the directory's order; folders are left out. When the
  // directory is damaged, the files before the fault.
  std::vector<ZipEntry> entries;
};

// Reads the directory of the zip archive in `bytes`.
ZipDirectory ReadZipDirectory(const uint8_t* bytes, size_t size);

// The CRC-32 zip keeps of each file (the reflected 0xEDB88320 polynomial).
uint32_t ZipCrc32(const uint8_t* bytes, size_t size);

}  // namespace d88

#endif  // D88CUT_ZIP_ZIP_DIRECTORY_H_
