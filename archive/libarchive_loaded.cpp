#include <dlfcn.h>

#include "libarchive_calls.h"

namespace d88 {

namespace {

// The library's name at run time on Linux, the one system this reader is
// built for: its soname, unchanged since libarchive 3.
constexpr char kLibArchiveName[] = "libarchive.so.13";

template <typename Function>
bool Resolve(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

}  // namespace

const LibArchiveCalls* GetLibArchive(std::string& error) {
  static LibArchiveCalls calls{};
  static bool loaded = false;
  if (loaded) return &calls;
  // The library stays loaded for the rest of the run.
  void* library = dlopen(kLibArchiveName, RTLD_NOW | RTLD_LOCAL);
  const bool ok =
      library != nullptr &&
      Resolve(library, "archive_read_new", calls.readNew) &&
      Resolve(library, "archive_read_support_filter_all",
              calls.supportFilterAll) &&
      Resolve(library, "archive_read_support_format_all",
              calls.supportFormatAll) &&
      Resolve(library, "archive_read_support_format_raw",
              calls.supportFormatRaw) &&
      Resolve(library, "archive_read_open_filename", calls.openFilename) &&
      Resolve(library, "archive_read_open_memory", calls.openMemory) &&
      Resolve(library, "archive_read_next_header", calls.nextHeader) &&
      Resolve(library, "archive_read_data", calls.readData) &&
      Resolve(library, "archive_read_data_skip", calls.dataSkip) &&
      Resolve(library, "archive_read_free", calls.readFree) &&
      Resolve(library, "archive_format", calls.format) &&
      Resolve(library, "archive_error_string", calls.errorString) &&
      Resolve(library, "archive_entry_filetype", calls.entryFiletype) &&
      Resolve(library, "archive_entry_pathname", calls.entryPathname) &&
      Resolve(library, "archive_entry_size_is_set", calls.entrySizeIsSet) &&
      Resolve(library, "archive_entry_size", calls.entrySize);
  if (!ok) {
    // The system's own words, which name the library and say what is
    // wrong; the caller's translated sentence says what could not be done.
    const char* why = dlerror();
    error = why != nullptr ? why : kLibArchiveName;
    return nullptr;
  }
  loaded = true;
  return &calls;
}

}  // namespace d88
