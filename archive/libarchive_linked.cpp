/*
 * Fills the reader's table of libarchive calls with the functions linked into the program; nothing
 * is loaded, so it never fails and leaves `error` as it was.
 */
#include "libarchive_calls.h"

namespace d88 {

const LibArchiveCalls* GetLibArchive(std::string& /*error*/) {
  // Built on the first call and kept for the run, so the returned pointer stays valid.
  static const LibArchiveCalls calls = {
      archive_read_new,
      archive_read_support_filter_all,
      archive_read_support_format_all,
      archive_read_support_format_raw,
      archive_read_open_filename,
      archive_read_open_memory,
      archive_read_next_header,
      archive_read_data,
      archive_read_data_skip,
      archive_read_free,
      archive_format,
      archive_error_string,
      archive_entry_filetype,
      archive_entry_pathname,
      archive_entry_size_is_set,
      archive_entry_size,
      archive_entry_is_encrypted,
  };
  return &calls;
}

}  // namespace d88
