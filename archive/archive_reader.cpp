#include "archive_reader.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstring>
#include <string>

#include "entry_name.h"
#include "file_kind.h"
#include "libarchive_calls.h"
#include "translator.h"

namespace d88 {

namespace {

// libarchive converts an entry's name from what the archive says it is
// (a zip's UTF-8 flag, a 7z's UTF-16) into the character set of the
// thread's locale, and gives no name at all where that fails: in the C
// locale, every name a zip marks as UTF-8 that is not ASCII. A name the
// archive does not mark comes as its bytes. With the locale's character
// set UTF-8 while libarchive reads the headers, a name marked UTF-8 comes
// as UTF-8 whatever locale the user runs the program in: the bytes the zip
// holds, except that libarchive composes decomposed characters (NFD, as
// macOS writes them) into single ones (NFC), where the page shows the
// zip's own bytes. The program's own words, said between headers, keep the
// user's locale.
class Utf8Names {
 public:
  Utf8Names() {
#ifndef _WIN32
    if (!tried) {
      tried = true;  // a system without one is not asked at every header
      locale_t base = duplocale(LC_GLOBAL_LOCALE);
      // The names a UTF-8 locale goes by: glibc's and musl's, Debian's
      // older spelling, and one most systems that lack both have.
      for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
        if (base == nullptr || utf8 != nullptr) break;
        utf8 = newlocale(LC_CTYPE_MASK, name, base);
      }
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
  static inline bool tried = false;
  static inline locale_t utf8 = nullptr;
  locale_t previous = nullptr;
#endif
};

// What became of the current entry.
enum class EntryRead {
  kWhole,      // its bytes are in `data`
  kTooLarge,   // larger than kMaxArchiveEntrySize: not read
  kEncrypted,  // encrypted: not read
  kPassedBy,   // ruled out from its head
  kFailed,     // the archive could not be read
};

// Reads from the current entry into `data` from `data.size()` on, until
// `limit` bytes are there or the entry ends (`ended`); false when it
// cannot be read.
bool ReadUpTo(const LibArchiveCalls& lib, archive* in,
              std::vector<uint8_t>& data, size_t limit, bool& ended) {
  uint8_t block[65536];
  ended = false;
  while (data.size() < limit) {
    const size_t want = std::min(sizeof block, limit - data.size());
    const la_ssize_t got = lib.readData(in, block, want);
    if (got < 0) {
      return false;
    }
    if (got == 0) {
      ended = true;
      return true;
    }
    data.insert(data.end(), block, block + got);
  }
  return true;
}

// Reads the current `entry`, described by `header`: its head, then,
// unless `mayRead` rules it out or it is too large, the rest. What is not
// read is skipped, which for most formats costs no unpacking; an encrypted
// entry is never read (libarchive could not decrypt it without a
// passphrase, and would fail the archive).
EntryRead ReadEntryData(const LibArchiveCalls& lib, archive* in,
                        archive_entry* header,
                        const ArchiveEntryFilter& mayRead,
                        ArchiveEntry& entry) {
  std::vector<uint8_t>& data = entry.data;
  data.clear();
  // The size the archive records, where it does (a zip written as a
  // stream, a gzip-compressed file: not before the data).
  const bool sized = lib.entrySizeIsSet(header) != 0;
  const la_int64_t recorded = sized ? lib.entrySize(header) : 0;
  const uint64_t size = recorded > 0 ? static_cast<uint64_t>(recorded) : 0;
  bool ended = false;
  if (!entry.encrypted && !ReadUpTo(lib, in, data, kFileKindHeadSize, ended)) {
    return EntryRead::kFailed;
  }
  // A recorded size below the head already read is wrong (an archive that
  // records 0, or lies): it says nothing of how large the entry is.
  const uint64_t largest = ended                         ? data.size()
                           : sized && size > data.size() ? size
                                                         : kMaxArchiveEntrySize;
  EntryRead result = EntryRead::kWhole;
  if (mayRead && !mayRead(entry, largest)) {
    result = EntryRead::kPassedBy;
  } else if (entry.encrypted) {
    result = EntryRead::kEncrypted;
  } else {
    // The rest, unless the archive records more than the limit. Past the
    // limit all the same (the archive said less, or nothing), it is too
    // large as well.
    if (!ended && largest <= kMaxArchiveEntrySize &&
        !ReadUpTo(lib, in, data, kMaxArchiveEntrySize + 1, ended)) {
      return EntryRead::kFailed;
    }
    if (!ended) {
      result = EntryRead::kTooLarge;
    }
  }
  if (result == EntryRead::kWhole) {
    return result;
  }
  data.clear();
  const int skipped = lib.dataSkip(in);
  return skipped == ARCHIVE_OK || skipped == ARCHIVE_WARN ? result
                                                          : EntryRead::kFailed;
}

// Visits the entries of `in`, which reads the archive at `path` (named so
// for a gzip-compressed file's one entry); `opened` says whether opening
// it succeeded. Frees `in`.
bool VisitEntries(const LibArchiveCalls& lib, archive* in, bool opened,
                  const char* path, const ArchiveVisitor& visit,
                  const ArchiveEntryFilter& mayRead, std::string& error) {
  bool ok = opened;
  ArchiveEntry entry;
  archive_entry* header = nullptr;
  uint32_t place = 0;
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
    ++place;
    if (lib.entryFiletype(header) != AE_IFREG) {
      continue;
    }
    entry.place = place;
    entry.nameless = false;
    if (lib.format(in) == ARCHIVE_FORMAT_RAW) {
      entry.name = GzipEntryName(path);
    } else if (name != nullptr) {
      entry.name = name;
    } else {
      // Named after the archive, several such entries would be one name.
      entry.name = EntryPlaceName(place);
      entry.nameless = true;
    }
    entry.encrypted = lib.entryIsEncrypted(header) != 0;
    const EntryRead read = ReadEntryData(lib, in, header, mayRead, entry);
    if (read == EntryRead::kFailed) {
      ok = false;
      break;
    }
    if (read != EntryRead::kPassedBy) {
      visit(entry, read == EntryRead::kTooLarge);
    }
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

bool ReadArchive(const char* path, const ArchiveVisitor& visit,
                 std::string& error, const ArchiveEntryFilter& mayRead) {
  const LibArchiveCalls* lib = GetLibArchive(error);
  archive* in = lib != nullptr ? NewReader(*lib, error) : nullptr;
  if (in == nullptr) {
    return false;
  }
  const bool opened = lib->openFilename(in, path, 65536) == ARCHIVE_OK;
  return VisitEntries(*lib, in, opened, path, visit, mayRead, error);
}

bool ReadArchiveMemory(const uint8_t* data, size_t size, const char* path,
                       const ArchiveVisitor& visit, std::string& error,
                       const ArchiveEntryFilter& mayRead) {
  const LibArchiveCalls* lib = GetLibArchive(error);
  archive* in = lib != nullptr ? NewReader(*lib, error) : nullptr;
  if (in == nullptr) {
    return false;
  }
  const bool opened = lib->openMemory(in, data, size) == ARCHIVE_OK;
  return VisitEntries(*lib, in, opened, path, visit, mayRead, error);
}

std::string EntryPlaceName(uint32_t place) {
  // Built apart: g++ 12 at -O2 warns falsely (-Wrestrict) about a string
  // literal added before a temporary string.
  std::string name = "#";
  name += std::to_string(place);
  return name;
}

uint32_t EntryPlaceOf(const std::string& name) {
  if (name.size() < 2 || name.size() > 11 || name[0] != '#' || name[1] == '0') {
    return 0;
  }
  uint64_t place = 0;
  for (size_t i = 1; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return 0;
    place = place * 10 + static_cast<uint64_t>(name[i] - '0');
  }
  return place <= UINT32_MAX ? static_cast<uint32_t>(place) : 0;
}

std::string ShownEntryName(const std::string& name) {
  return EntryNameText(name, OutputIsUtf8());
}

}  // namespace d88
