// Writes an archive with libarchive's writer, for the tests of the
// programs that read the images inside archives. libarchive writes zip,
// 7z, tar and gzip; an LHA archive of stored files is written here.
#ifndef D88CUT_TESTS_SUPPORT_WRITE_ARCHIVE_H_
#define D88CUT_TESTS_SUPPORT_WRITE_ARCHIVE_H_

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

}  // namespace d88test

}  // namespace d88

#endif  // D88CUT_TESTS_SUPPORT_WRITE_ARCHIVE_H_
