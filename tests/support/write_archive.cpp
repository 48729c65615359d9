#include "write_archive.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cstdint>

namespace d88 {

namespace d88test {

const std::vector<ArchiveKind>& ArchiveKinds() {
  static const std::vector<ArchiveKind> kinds = {
      {".zip", ARCHIVE_FORMAT_ZIP, ARCHIVE_FILTER_NONE, false},
      {".7z", ARCHIVE_FORMAT_7ZIP, ARCHIVE_FILTER_NONE, false},
      {".tar", ARCHIVE_FORMAT_TAR_USTAR, ARCHIVE_FILTER_NONE, false},
      {".tar.gz", ARCHIVE_FORMAT_TAR_USTAR, ARCHIVE_FILTER_GZIP, false},
      {".gz", ARCHIVE_FORMAT_RAW, ARCHIVE_FILTER_GZIP, true},
      {".lzh", ARCHIVE_FORMAT_LHA, ARCHIVE_FILTER_NONE, false},
  };
  return kinds;
}

namespace {

// The CRC-16 LHA keeps of each file's data (reflected 0xA001, from 0).
uint16_t LhaCrc16(const d88image::Bytes& bytes) {
  uint16_t crc = 0;
  for (const uint8_t byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc & 1) != 0 ? static_cast<uint16_t>((crc >> 1) ^ 0xA001)
                           : static_cast<uint16_t>(crc >> 1);
    }
  }
  return crc;
}

void PutLe(d88image::Bytes& to, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) {
    to.push_back(static_cast<uint8_t>(value >> (8 * i)));
  }
}

// An LHA archive of stored ("-lh0-") files with level-2 headers: 24 bytes
// of fixed fields, then extended headers (the header's CRC-16, the file's
// name, its folder, whose parts are separated by 0xFF), then the data; a
// 0 byte ends the archive. libarchive reads LHA but does not write it.
bool WriteLha(const std::string& path,
              const std::vector<std::pair<std::string, d88image::Bytes>>& files,
              const uint32_t* recordedSize = nullptr) {
  d88image::Bytes lha;
  for (const auto& [name, bytes] : files) {
    const size_t slash = name.rfind('/');
    const std::string base =
        slash == std::string::npos ? name : name.substr(slash + 1);
    std::string folder =
        slash == std::string::npos ? "" : name.substr(0, slash + 1);
    for (char& c : folder) {
      if (c == '/') c = '\xFF';
    }
    d88image::Bytes extended;
    const auto addExtended = [&extended](uint8_t type,
                                         const std::string& data) {
      PutLe(extended, static_cast<uint32_t>(data.size() + 3), 2);
      extended.push_back(type);
      extended.insert(extended.end(), data.begin(), data.end());
    };
    // The common header holds the CRC-16 of the whole header, taken with
    // its own two bytes at 0; it is filled in below.
    addExtended(0x00, std::string(2, '\0'));
    addExtended(0x01, base);
    if (!folder.empty()) addExtended(0x02, folder);
    PutLe(extended, 0, 2);
    // Each extended header's size stands before it: the first in the
    // fixed fields, each next one at the end of the one before.
    d88image::Bytes header;
    const size_t headerSize = 24 + extended.size();
    PutLe(header, static_cast<uint32_t>(headerSize), 2);
    const std::string method = "-lh0-";
    header.insert(header.end(), method.begin(), method.end());
    PutLe(header, static_cast<uint32_t>(bytes.size()), 4);
    PutLe(header,
          recordedSize != nullptr ? *recordedSize
                                  : static_cast<uint32_t>(bytes.size()),
          4);
    PutLe(header, 631152000, 4);  // 1990-01-01
    header.push_back(0x20);
    header.push_back(2);  // header level
    PutLe(header, LhaCrc16(bytes), 2);
    header.push_back('U');
    header.insert(header.end(), extended.begin(), extended.end());
    const uint16_t headerCrc = LhaCrc16(header);
    header[24 + 3] = static_cast<uint8_t>(headerCrc);
    header[24 + 4] = static_cast<uint8_t>(headerCrc >> 8);
    lha.insert(lha.end(), header.begin(), header.end());
    lha.insert(lha.end(), bytes.begin(), bytes.end());
  }
  lha.push_back(0);
  return d88image::WriteFile(path, lha);
}

uint32_t GetLe(const d88image::Bytes& from, size_t at, int bytes) {
  uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) {
    value = (value << 8) | from[at + static_cast<size_t>(i)];
  }
  return value;
}

}  // namespace

bool SetZipFlagBits(const std::string& path, uint16_t bits,
                    const std::vector<size_t>& which) {
  d88image::Bytes zip = d88image::ReadFile(path);
  // The end of central directory record: 22 bytes, no comment here.
  if (zip.size() < 22 || GetLe(zip, zip.size() - 22, 4) != 0x06054B50) {
    return false;
  }
  const size_t end = zip.size() - 22;
  const uint32_t count = GetLe(zip, end + 10, 2);
  size_t central = GetLe(zip, end + 16, 4);
  for (size_t i = 0; i < count; ++i) {
    if (central + 46 > zip.size() || GetLe(zip, central, 4) != 0x02014B50) {
      return false;
    }
    const size_t local = GetLe(zip, central + 42, 4);
    if (local + 30 > zip.size() || GetLe(zip, local, 4) != 0x04034B50) {
      return false;
    }
    if (std::find(which.begin(), which.end(), i) != which.end()) {
      for (const size_t flags : {central + 8, local + 6}) {
        zip[flags] |= static_cast<uint8_t>(bits);
        zip[flags + 1] |= static_cast<uint8_t>(bits >> 8);
      }
    }
    central += 46 + GetLe(zip, central + 28, 2) + GetLe(zip, central + 30, 2) +
               GetLe(zip, central + 32, 2);
  }
  return d88image::WriteFile(path, zip);
}

bool WriteLhaRecordingSize(
    const std::string& path,
    const std::vector<std::pair<std::string, d88image::Bytes>>& files,
    uint32_t recordedSize) {
  return WriteLha(path, files, &recordedSize);
}

bool WriteArchive(
    const std::string& path, int format, int filter,
    const std::vector<std::pair<std::string, d88image::Bytes>>& files) {
  if (format == ARCHIVE_FORMAT_LHA) return WriteLha(path, files);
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
