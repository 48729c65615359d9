#include "archive_reader.h"

#include <cstring>

#include "libarchive_calls.h"

namespace d88 {

namespace {

// The archive's name without its folders and its ".gz"/".z" suffix: the
// name of the one file a gzip-compressed file holds.
std::string RawEntryName(const char* path) {
  std::string name = path;
  const size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) {
    name.erase(0, slash + 1);
  }
  const size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0) {
    std::string suffix = name.substr(dot);
    for (char& c : suffix) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (suffix == ".gz" || suffix == ".z" || suffix == ".gzip") {
      name.erase(dot);
    }
  }
  return name;
}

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
    const int status = lib.nextHeader(in, &header);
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
    const char* name = lib.entryPathname(header);
    entry.name = lib.format(in) == ARCHIVE_FORMAT_RAW || name == nullptr
                     ? RawEntryName(path)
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
  std::string shown;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      static const char kHex[] = "0123456789ABCDEF";
      shown += "\\x";
      shown += kHex[byte >> 4];
      shown += kHex[byte & 0x0F];
    } else {
      shown += c;
    }
  }
  return shown;
}

}  // namespace d88
