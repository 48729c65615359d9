// The libarchive functions the archive reader calls, through one table:
// linked in (d88_archive), or loaded when first needed (d88_archive_loaded),
// so that a program that starts with the C library alone loads libarchive
// and what it needs only when it meets an archive.
#ifndef D88CUT_ARCHIVE_LIBARCHIVE_CALLS_H_
#define D88CUT_ARCHIVE_LIBARCHIVE_CALLS_H_

#include <archive.h>
#include <archive_entry.h>

#include <string>

namespace d88 {

struct LibArchiveCalls {
  decltype(&archive_read_new) readNew;
  decltype(&archive_read_support_filter_all) supportFilterAll;
  decltype(&archive_read_support_format_all) supportFormatAll;
  decltype(&archive_read_support_format_raw) supportFormatRaw;
  decltype(&archive_read_open_filename) openFilename;
  decltype(&archive_read_open_memory) openMemory;
  decltype(&archive_read_next_header) nextHeader;
  decltype(&archive_read_data) readData;
  decltype(&archive_read_data_skip) dataSkip;
  decltype(&archive_read_free) readFree;
  decltype(&archive_format) format;
  decltype(&archive_error_string) errorString;
  decltype(&archive_entry_filetype) entryFiletype;
  decltype(&archive_entry_pathname) entryPathname;
  decltype(&archive_entry_size_is_set) entrySizeIsSet;
  decltype(&archive_entry_size) entrySize;
  decltype(&archive_entry_is_encrypted) entryIsEncrypted;
};

// The table; null, with `error` set, when libarchive cannot be loaded.
const LibArchiveCalls* GetLibArchive(std::string& error);

}  // namespace d88

#endif  // D88CUT_ARCHIVE_LIBARCHIVE_CALLS_H_
