// Writes an archive with libarchive's writer, for the tests of the
// programs that read the images inside archives. libarchive writes zip,
// 7z, tar and gzip; an LHA archive of stored files is written here.
#ifndef D88CUT_TESTS_SUPPORT_WRITE_ARCHIVE_H_
#define D88CUT_TESTS_SUPPORT_WRITE_ARCHIVE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "d88_image_writer.h"

namespace d88 {

namespace d88test {

// The archive kinds the tests write, and their libarchive codes.
struct ArchiveKind {
  const char* suffix;  // ".zip", ".7z", ".tar", ".tar.gz", ".gz", ".lzh"
  int format;
  int filter;
  bool one;  // holds one file only, without a name of its own (gzip)
};

// zip, 7z, tar, tar.gz, a gzip-compressed file and LHA.
const std::vector<ArchiveKind>& ArchiveKinds();

// Writes `files` (name, bytes) as an archive in libarchive's `format` with
// `filter`; gzip's raw format holds one file, whose name is not stored.
// ARCHIVE_FORMAT_LHA writes an LHA archive of stored files.
bool WriteArchive(
    const std::string& path, int format, int filter,
    const std::vector<std::pair<std::string, d88image::Bytes>>& files);

// Sets `bits` in the general purpose flags of the zip at `path`, in both
// the local and the central header of each entry at a place in `which`
// (from 0, in the central directory's order): bit 11 says the name is
// UTF-8, bit 0 that the data is encrypted. libarchive writes either only
// where it is so; a zip that says so wrongly is made from one it wrote.
bool SetZipFlagBits(const std::string& path, uint16_t bits,
                    const std::vector<size_t>& which);

// Writes an LHA archive as WriteArchive does, but recording each file's
// size (not its stored data's) as `recordedSize`, as a damaged or careless
// archiver may.
bool WriteLhaRecordingSize(
    const std::string& path,
    const std::vector<std::pair<std::string, d88image::Bytes>>& files,
    uint32_t recordedSize);

}  // namespace d88test

}  // namespace d88

#endif  // D88CUT_TESTS_SUPPORT_WRITE_ARCHIVE_H_
