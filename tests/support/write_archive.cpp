#include "write_archive.h"

#include <archive.h>
#include <archive_entry.h>

namespace d88 {

namespace d88test {

const std::vector<ArchiveKind>& ArchiveKinds() {
  static const std::vector<ArchiveKind> kinds = {
      {".zip", ARCHIVE_FORMAT_ZIP, ARCHIVE_FILTER_NONE, false},
      {".7z", ARCHIVE_FORMAT_7ZIP, ARCHIVE_FILTER_NONE, false},
      {".tar.gz", ARCHIVE_FORMAT_TAR_USTAR, ARCHIVE_FILTER_GZIP, false},
      {".gz", ARCHIVE_FORMAT_RAW, ARCHIVE_FILTER_GZIP, true},
  };
  return kinds;
}

bool WriteArchive(
    const std::string& path, int format, int filter,
    const std::vector<std::pair<std::string, d88image::Bytes>>& files) {
  archive* out = archive_write_new();
  bool ok = archive_write_set_format(out, format) == ARCHIVE_OK &&
            archive_write_add_filter(out, filter) == ARCHIVE_OK &&
            archive_write_open_filename(out, path.c_str()) == ARCHIVE_OK;
  for (const auto& [name, bytes] : files) {
    if (!ok) break;
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, name.c_str());
    archive_entry_set_size(entry, static_cast<la_int64_t>(bytes.size()));
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    ok = archive_write_header(out, entry) == ARCHIVE_OK &&
         archive_write_data(out, bytes.data(), bytes.size()) ==
             static_cast<la_ssize_t>(bytes.size());
    archive_entry_free(entry);
  }
  ok = archive_write_close(out) == ARCHIVE_OK && ok;
  archive_write_free(out);
  return ok;
}

}  // namespace d88test

}  // namespace d88
