#include "zip_directory.h"

#include <array>

namespace d88 {

namespace {

constexpr uint32_t kEndSignature = 0x06054B50;
constexpr uint32_t kZip64EndSignature = 0x06064B50;
constexpr uint32_t kZip64LocatorSignature = 0x07064B50;
constexpr uint32_t kCentralSignature = 0x02014B50;
constexpr uint32_t kLocalSignature = 0x04034B50;
constexpr size_t kEndSize = 22;
constexpr size_t kZip64EndSize = 56;
constexpr size_t kZip64LocatorSize = 20;
constexpr size_t kCentralSize = 46;
constexpr size_t kLocalSize = 30;
// The end record's comment is at most this long, so the record is within
// this many bytes of the end.
constexpr size_t kLongestComment = 0xFFFF;
// The extra field that holds the 64-bit sizes and offset.
constexpr uint16_t kZip64Extra = 0x0001;
// General purpose flags: encrypted, strongly encrypted, UTF-8 name.
constexpr uint16_t kFlagEncrypted = 1u << 0;
constexpr uint16_t kFlagStrongEncryption = 1u << 6;
constexpr uint16_t kFlagUtf8 = 1u << 11;
// AES encryption is marked by a method of its own.
constexpr uint16_t kMethodAes = 99;

// Little-endian fields, read byte by byte: the file decides, never the
// host's byte order. Callers check that the field lies inside the bytes.
uint16_t Le16(const uint8_t* at) {
  return static_cast<uint16_t>(at[0] | at[1] << 8);
}

uint32_t Le32(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
         static_cast<uint32_t>(at[2]) << 16 |
         static_cast<uint32_t>(at[3]) << 24;
}

uint64_t Le64(const uint8_t* at) {
  return static_cast<uint64_t>(Le32(at)) | static_cast<uint64_t>(Le32(at + 4))
                                               << 32;
}

// True when [offset, offset + length) lies inside `size` bytes, without
// overflowing.
bool Inside(uint64_t offset, uint64_t length, uint64_t size) {
  return offset <= size && length <= size - offset;
}

// Where the directory is, as the end record (or its 64-bit form) says.
struct DirectoryPlace {
  ZipProblem problem = ZipProblem::kNone;
  uint64_t entries = 0;
  uint64_t offset = 0;
  uint64_t size = 0;
};

// The last end record whose comment ends inside the file.
bool FindEnd(const uint8_t* bytes, size_t size, size_t& endAt) {
  if (size < kEndSize) {
    return false;
  }
  const size_t last = size - kEndSize;
  const size_t first = last > kLongestComment ? last - kLongestComment : 0;
  for (size_t at = last + 1; at-- > first;) {
    if (Le32(bytes + at) == kEndSignature &&
        Le16(bytes + at + 20) <= size - kEndSize - at) {
      endAt = at;
      return true;
    }
  }
  return false;
}

DirectoryPlace FindDirectory(const uint8_t* bytes, size_t size) {
  DirectoryPlace place;
  size_t endAt = 0;
  if (!FindEnd(bytes, size, endAt)) {
    place.problem = ZipProblem::kNoEnd;
    return place;
  }
  const uint8_t* end = bytes + endAt;
  // This volume's number and that of the volume where the directory
  // starts: 0 both, unless the archive is split over several.
  uint64_t disk = Le16(end + 4);
  uint64_t directoryDisk = Le16(end + 6);
  const uint16_t entriesHere = Le16(end + 8);
  place.entries = Le16(end + 10);
  place.size = Le32(end + 12);
  place.offset = Le32(end + 16);
  // A field at its largest says that the 64-bit record holds the value (a
  // writer may mark the volume numbers so too); its locator comes just
  // before the end record.
  const bool zip64 = disk == 0xFFFF || directoryDisk == 0xFFFF ||
                     entriesHere == 0xFFFF || place.entries == 0xFFFF ||
                     place.size == 0xFFFFFFFF || place.offset == 0xFFFFFFFF;
  if (zip64 && endAt >= kZip64LocatorSize &&
      Le32(end - kZip64LocatorSize) == kZip64LocatorSignature) {
    const uint8_t* locator = end - kZip64LocatorSize;
    const uint64_t locatorAt = endAt - kZip64LocatorSize;
    const uint64_t recordAt = Le64(locator + 8);
    if (Le32(locator + 4) != 0 || Le32(locator + 16) > 1) {
      place.problem = ZipProblem::kSpanned;
      return place;
    }
    if (!Inside(recordAt, kZip64EndSize, size) ||
        Le32(bytes + recordAt) != kZip64EndSignature) {
      place.problem = ZipProblem::kDirectoryOutside;
      return place;
    }
    // The record's fixed fields lie before its locator, and its size field
    // holds them. The size counts the bytes after its first 12, but some
    // writers count those too: any size from the fields' to the room up to
    // the locator is taken, as a larger one fits neither way.
    const uint8_t* record = bytes + recordAt;
    const uint64_t recordSize = Le64(record + 4);
    if (!Inside(recordAt, kZip64EndSize, locatorAt) ||
        recordSize < kZip64EndSize - 12 || recordSize > locatorAt - recordAt) {
      place.problem = ZipProblem::kDirectoryDamaged;
      return place;
    }
    disk = Le32(record + 16);
    directoryDisk = Le32(record + 20);
    place.entries = Le64(record + 32);
    place.size = Le64(record + 40);
    place.offset = Le64(record + 48);
  }
  if (disk != 0 || directoryDisk != 0) {
    place.problem = ZipProblem::kSpanned;
    return place;
  }
  if (!Inside(place.offset, place.size, size)) {
    place.problem = ZipProblem::kDirectoryOutside;
  }
  return place;
}

// Replaces the 32-bit values at their largest with those of the 64-bit
// extra field, in the order the format gives them.
void ReadZip64Extra(const uint8_t* extra, size_t length, bool wideSize,
                    bool wideCompressed, bool wideOffset, ZipEntry& entry,
                    uint64_t& localAt) {
  for (size_t at = 0; at + 4 <= length;) {
    const uint16_t id = Le16(extra + at);
    const size_t fieldSize = Le16(extra + at + 2);
    at += 4;
    if (fieldSize > length - at) {
      return;
    }
    if (id == kZip64Extra) {
      size_t field = at;
      const size_t fieldEnd = at + fieldSize;
      const auto next = [&](bool wide, uint64_t& value) {
        if (wide && field + 8 <= fieldEnd) {
          value = Le64(extra + field);
          field += 8;
        }
      };
      next(wideSize, entry.size);
      next(wideCompressed, entry.compressedSize);
      next(wideOffset, localAt);
      return;
    }
    at += fieldSize;
  }
}

// Where the entry's data starts, after its local header; its problem when
// the header or the data are not inside the file.
void PlaceData(const uint8_t* bytes, size_t size, uint64_t localAt,
               ZipEntry& entry) {
  if (!Inside(localAt, kLocalSize, size) ||
      Le32(bytes + localAt) != kLocalSignature) {
    entry.problem = ZipEntryProblem::kDataOutside;
    return;
  }
  const uint64_t dataAt = localAt + kLocalSize + Le16(bytes + localAt + 26) +
                          Le16(bytes + localAt + 28);
  if (!Inside(dataAt, entry.compressedSize, size)) {
    entry.problem = ZipEntryProblem::kDataOutside;
    return;
  }
  entry.dataOffset = dataAt;
}

}  // namespace

ZipDirectory ReadZipDirectory(const uint8_t* bytes, size_t size) {
  ZipDirectory directory;
  const DirectoryPlace place = FindDirectory(bytes, size);
  if (place.problem != ZipProblem::kNone) {
    directory.problem = place.problem;
    return directory;
  }
  const uint64_t directoryEnd = place.offset + place.size;
  uint64_t at = place.offset;
  // Each header takes at least kCentralSize bytes of the directory, so a
  // count the directory cannot hold ends at the first header past it.
  for (uint64_t i = 0; i < place.entries; ++i) {
    if (!Inside(at, kCentralSize, directoryEnd) ||
        Le32(bytes + at) != kCentralSignature) {
      directory.problem = ZipProblem::kDirectoryDamaged;
      return directory;
    }
    const uint8_t* header = bytes + at;
    const uint16_t flags = Le16(header + 8);
    const uint16_t method = Le16(header + 10);
    const size_t nameLength = Le16(header + 28);
    const size_t extraLength = Le16(header + 30);
    const size_t commentLength = Le16(header + 32);
    const uint64_t headerSize =
        kCentralSize + nameLength + extraLength + commentLength;
    if (!Inside(at, headerSize, directoryEnd)) {
      directory.problem = ZipProblem::kDirectoryDamaged;
      return directory;
    }
    ZipEntry entry;
    entry.name.assign(reinterpret_cast<const char*>(header + kCentralSize),
                      nameLength);
    entry.utf8 = (flags & kFlagUtf8) != 0;
    entry.crc32 = Le32(header + 16);
    entry.compressedSize = Le32(header + 20);
    entry.size = Le32(header + 24);
    uint64_t localAt = Le32(header + 42);
    ReadZip64Extra(header + kCentralSize + nameLength, extraLength,
                   entry.size == 0xFFFFFFFF, entry.compressedSize == 0xFFFFFFFF,
                   localAt == 0xFFFFFFFF, entry, localAt);
    at += headerSize;
    if (!entry.name.empty() && entry.name.back() == '/') {
      continue;  // a folder
    }
    entry.method = method == 0   ? ZipMethod::kStored
                   : method == 8 ? ZipMethod::kDeflated
                                 : ZipMethod::kOther;
    if ((flags & (kFlagEncrypted | kFlagStrongEncryption)) != 0 ||
        method == kMethodAes) {
      entry.problem = ZipEntryProblem::kEncrypted;
    } else if (entry.method == ZipMethod::kOther) {
      entry.problem = ZipEntryProblem::kMethod;
    } else if (entry.size > kMaxZipEntrySize) {
      entry.problem = ZipEntryProblem::kTooLarge;
    } else {
      PlaceData(bytes, size, localAt, entry);
      if (entry.problem == ZipEntryProblem::kNone &&
          entry.method == ZipMethod::kStored &&
          entry.compressedSize != entry.size) {
        entry.problem = ZipEntryProblem::kSizeMismatch;
      }
    }
    directory.entries.push_back(std::move(entry));
  }
  return directory;
}

uint32_t ZipCrc32(const uint8_t* bytes, size_t size) {
  static constexpr std::array<uint32_t, 256> kTable = [] {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t value = i;
      for (int bit = 0; bit < 8; ++bit) {
        value = (value & 1) != 0 ? 0xEDB88320u ^ (value >> 1) : value >> 1;
      }
      table[i] = value;
    }
    return table;
  }();
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    crc = kTable[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
  }
  return crc ^ 0xFFFFFFFFu;
}

}  // namespace d88
