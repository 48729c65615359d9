#include <dlfcn.h>

#include "libarchive_calls.h"

namespace d88 {

namespace {

// The library's name at run time on Linux, the one system this reader is
// built for: its soname, unchanged since libarchive 3.
constexpr char kLibArchiveName[] = "libarchive.so.13";

// Sets `function` to the library's `name`; false, with `missing` set to
// the name, when the library has none.
template <typename Function>
bool Resolve(void* library, const char* name, Function& function,
             const char*& missing) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  if (function == nullptr) missing = name;
  return function != nullptr;
}

}  // namespace

const LibArchiveCalls* GetLibArchive(std::string& error) {
  static LibArchiveCalls calls{};
  static bool loaded = false;
  if (loaded) return &calls;
  // The library stays loaded for the rest of the run, once it has all the
  // functions the reader calls.
  void* library = dlopen(kLibArchiveName, RTLD_NOW | RTLD_LOCAL);
  const char* missing = nullptr;
  const auto resolve = [&](const char* name, auto& function) {
    return Resolve(library, name, function, missing);
  };
  const bool ok =
      library != nullptr && resolve("archive_read_new", calls.readNew) &&
      resolve("archive_read_support_filter_all", calls.supportFilterAll) &&
      resolve("archive_read_support_format_all", calls.supportFormatAll) &&
      resolve("archive_read_support_format_raw", calls.supportFormatRaw) &&
      resolve("archive_read_open_filename", calls.openFilename) &&
      resolve("archive_read_open_memory", calls.openMemory) &&
      resolve("archive_read_next_header", calls.nextHeader) &&
      resolve("archive_read_data", calls.readData) &&
      resolve("archive_read_data_skip", calls.dataSkip) &&
      resolve("archive_read_free", calls.readFree) &&
      resolve("archive_format", calls.format) &&
      resolve("archive_error_string", calls.errorString) &&
      resolve("archive_entry_filetype", calls.entryFiletype) &&
      resolve("archive_entry_pathname", calls.entryPathname) &&
      resolve("archive_entry_size_is_set", calls.entrySizeIsSet) &&
      resolve("archive_entry_size", calls.entrySize) &&
      resolve("archive_entry_is_encrypted", calls.entryIsEncrypted);
  if (!ok) {
    // The system's own words, which name the library and say what is
    // wrong; the caller's translated sentence says what could not be done.
    // (They are read before dlclose, which may set its own.)
    const char* why = dlerror();
    if (why != nullptr) {
      error = why;
    } else if (missing != nullptr) {
      error = std::string(kLibArchiveName) + ": undefined symbol: " + missing;
    } else {
      error = std::string(kLibArchiveName) + ": cannot be loaded";
    }
    if (library != nullptr) dlclose(library);
    calls = LibArchiveCalls{};
    return nullptr;
  }
  loaded = true;
  return &calls;
}

}  // namespace d88
