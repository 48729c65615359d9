#include "archive_reader.h"

#include <clocale>
#include <cstring>

#include "entry_name.h"
#include "libarchive_calls.h"
#include "translator.h"

namespace d88 {

namespace {

// libarchive converts an entry's name from what the archive says it is
// (a zip's UTF-8 flag, a 7z's UTF-16) into the character set of the
// thread's locale, and gives no name at all where that fails: in the C
// locale, every name a zip marks as UTF-8 that is not ASCII. A name the
// archive does not mark comes as its bytes. With the locale's character
// set UTF-8 while libarchive reads the headers, every name arrives as the
// bytes the page reads from the zip itself (the UTF-8 flag's names are
// UTF-8 already), whatever locale the user runs the program in; the
// program's own words, said between headers, keep the user's locale.
class Utf8Names {
 public:
  Utf8Names() {
#ifndef _WIN32
    if (utf8 == nullptr) {
      locale_t base = duplocale(LC_GLOBAL_LOCALE);
      utf8 =
          base == nullptr ? nullptr : newlocale(LC_CTYPE_MASK, "C.UTF-8", base);
      if (utf8 == nullptr && base != nullptr) freelocale(base);
    }
    previous = utf8 != nullptr ? uselocale(utf8) : nullptr;
#endif
  }
  ~Utf8Names() {
#ifndef _WIN32
    if (previous != nullptr) uselocale(previous);
#endif
  }
  Utf8Names(const Utf8Names&) = delete;
  Utf8Names& operator=(const Utf8Names&) = delete;

 private:
#ifndef _WIN32
  // Made once, kept for the rest of the run.
  static inline locale_t utf8 = nullptr;
  locale_t previous = nullptr;
#endif
};

// Reads the current entry's data into `data`; false when it is larger than
// kMaxArchiveEntrySize (`tooLarge`) or cannot be read.
bool ReadEntryData(const LibArchiveCalls& lib, archive* in,
                   std::vector<uint8_t>& data, bool& tooLarge) {
  tooLarge = false;
  data.clear();
  uint8_t block[65536];
  for (;;) {
    const la_ssize_t got = lib.readData(in, block, sizeof block);
    if (got < 0) {
      return false;
    }
    if (got == 0) {
      return true;
    }
    if (data.size() + static_cast<size_t>(got) > kMaxArchiveEntrySize) {
      tooLarge = true;
      data.clear();
      return true;
    }
    data.insert(data.end(), block, block + got);
  }
}

// Visits the entries of `in`, which reads the archive at `path` (named so
// for a gzip-compressed file's one entry); `opened` says whether opening
// it succeeded. Frees `in`.
bool VisitEntries(
    const LibArchiveCalls& lib, archive* in, bool opened, const char* path,
    const std::function<void(const ArchiveEntry& entry, bool tooLarge)>& visit,
    std::string& error) {
  bool ok = opened;
  ArchiveEntry entry;
  archive_entry* header = nullptr;
  while (ok) {
    int status = ARCHIVE_OK;
    const char* name = nullptr;
    {
      const Utf8Names names;
      status = lib.nextHeader(in, &header);
      name = status == ARCHIVE_OK || status == ARCHIVE_WARN
                 ? lib.entryPathname(header)
                 : nullptr;
    }
    if (status == ARCHIVE_EOF) {
      break;
    }
    if (status != ARCHIVE_OK && status != ARCHIVE_WARN) {
      ok = false;
      break;
    }
    if (lib.entryFiletype(header) != AE_IFREG) {
      continue;
    }
    entry.name = lib.format(in) == ARCHIVE_FORMAT_RAW || name == nullptr
                     ? GzipEntryName(path)
                     : name;
    bool tooLarge = false;
    if (!ReadEntryData(lib, in, entry.data, tooLarge)) {
      ok = false;
      break;
    }
    visit(entry, tooLarge);
  }
  if (!ok) {
    const char* why = lib.errorString(in);
    error = why != nullptr ? why : "unknown error";
  }
  lib.readFree(in);
  return ok;
}

// A reader of every format and filter libarchive knows; null when there
// is no memory for one.
archive* NewReader(const LibArchiveCalls& lib, std::string& error) {
  archive* in = lib.readNew();
  if (in == nullptr) {
    error = std::strerror(ENOMEM);
    return nullptr;
  }
  lib.supportFilterAll(in);
  lib.supportFormatAll(in);
  // A gzip-compressed file that is no tar: its one file, as it is.
  lib.supportFormatRaw(in);
  return in;
}

}  // namespace

bool ReadArchive(
    const char* path,
    const std::function<void(const ArchiveEntry& entry, bool tooLarge)>& visit,
    std::string& error) {
  const LibArchiveCalls* lib = GetLibArchive(error);
  archive* in = lib != nullptr ? NewReader(*lib, error) : nullptr;
  if (in == nullptr) {
    return false;
  }
  const bool opened = lib->openFilename(in, path, 65536) == ARCHIVE_OK;
  return VisitEntries(*lib, in, opened, path, visit, error);
}

bool ReadArchiveMemory(
    const uint8_t* data, size_t size, const char* path,
    const std::function<void(const ArchiveEntry& entry, bool tooLarge)>& visit,
    std::string& error) {
  const LibArchiveCalls* lib = GetLibArchive(error);
  archive* in = lib != nullptr ? NewReader(*lib, error) : nullptr;
  if (in == nullptr) {
    return false;
  }
  const bool opened = lib->openMemory(in, data, size) == ARCHIVE_OK;
  return VisitEntries(*lib, in, opened, path, visit, error);
}

std::string ShownEntryName(const std::string& name) {
  return EntryNameText(name, OutputIsUtf8());
}

}  // namespace d88
