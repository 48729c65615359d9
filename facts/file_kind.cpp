#include "file_kind.h"

#include <cstring>

namespace d88 {

namespace {

// The D88 header: name and reserved bytes, the write-protect and media
// bytes, the disk size at 0x1C, then a table of 164 track offsets.
constexpr size_t kDiskSizeAt = 0x1C;
constexpr size_t kTableAt = 0x20;
constexpr size_t kHeaderSize = 0x2B0;
// More than any floppy disk image holds, with room for odd formats.
constexpr uint32_t kLargestDiskSize = 64u << 20;

uint32_t Le32(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
         static_cast<uint32_t>(at[2]) << 16 |
         static_cast<uint32_t>(at[3]) << 24;
}

bool At(const uint8_t* head, size_t headSize, size_t at, const char* magic,
        size_t length) {
  return headSize >= at && headSize - at >= length &&
         std::memcmp(head + at, magic, length) == 0;
}

bool StartsWith(const uint8_t* head, size_t headSize, const char* magic,
                size_t length) {
  return At(head, headSize, 0, magic, length);
}

// Where a tar header keeps its magic.
constexpr size_t kTarMagicAt = 257;

// Sizes of plain sector images: tracks x heads x sectors x bytes.
struct RawSize {
  uint64_t size;
  const char* media;
};
constexpr RawSize kRawSizes[] = {
    {327680, "2D"},    // 40 x 2 x 16 x 256
    {348160, "2D"},    // 42 x 2 x 16 x 256
    {368640, "2D"},    // 40 x 2 x 9 x 512
    {409600, "2D"},    // 40 x 2 x 5 x 1024
    {655360, "2DD"},   // 80 x 2 x 16 x 256, 80 x 2 x 8 x 512
    {737280, "2DD"},   // 80 x 2 x 9 x 512
    {819200, "2DD"},   // 80 x 2 x 5 x 1024
    {1228800, "2HD"},  // 80 x 2 x 15 x 512
    {1261568, "2HD"},  // 77 x 2 x 8 x 1024
    {1474560, "2HD"},  // 80 x 2 x 18 x 512
};

// Printable ASCII, UTF-8 or Shift-JIS bytes and the usual white space;
// no NUL or other control byte.
bool LooksLikeText(const uint8_t* head, size_t headSize) {
  if (headSize == 0) {
    return false;
  }
  for (size_t i = 0; i < headSize; ++i) {
    const uint8_t byte = head[i];
    if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r' &&
        byte != '\f') {
      return false;
    }
    if (byte == 0x7F) {
      return false;
    }
  }
  return true;
}

// Whether the header's disk fits in the file and its track table has an
// entry inside that disk.
bool DiskFitsWithATrack(const uint8_t* head, size_t headSize,
                        uint64_t fileSize) {
  const uint32_t diskSize = Le32(head + kDiskSizeAt);
  if (diskSize > fileSize) {
    return false;
  }
  const size_t tableEnd = headSize < kHeaderSize ? headSize : kHeaderSize;
  for (size_t at = kTableAt; at + 4 <= tableEnd; at += 4) {
    const uint32_t entry = Le32(head + at);
    if (entry >= kTableAt && entry < diskSize) {
      return true;
    }
  }
  return false;
}

}  // namespace

bool PlausibleD88Header(const uint8_t* head, size_t headSize,
                        uint64_t fileSize) {
  if (headSize < kTableAt) {
    return false;
  }
  const uint32_t diskSize = Le32(head + kDiskSizeAt);
  if (diskSize < kTableAt || diskSize > kLargestDiskSize) {
    return false;
  }
  // A table entry is 0 (no track) or an offset past the table's start and
  // inside the image; one wild entry is damage, none in range is no table.
  const size_t tableEnd = headSize < kHeaderSize ? headSize : kHeaderSize;
  int used = 0;
  int inRange = 0;
  for (size_t at = kTableAt; at + 4 <= tableEnd; at += 4) {
    const uint32_t entry = Le32(head + at);
    if (entry == 0) {
      continue;
    }
    ++used;
    if (entry >= kTableAt && entry < diskSize && entry < fileSize) {
      ++inRange;
    }
  }
  return used == 0 || inRange * 2 > used;
}

FileKindFacts RecogniseFile(const uint8_t* head, size_t headSize,
                            uint64_t fileSize) {
  FileKindFacts facts;
  struct Magic {
    const char* bytes;
    size_t length;
    FileKind kind;
  };
  const auto match = [head, headSize, &facts](const Magic& magic) {
    if (!StartsWith(head, headSize, magic.bytes, magic.length)) return false;
    facts.kind = magic.kind;
    return true;
  };
  // An archive that stores a D88 image uncompressed holds the image's
  // header a few bytes in, where its fields, shifted, can pass for a
  // header of the archive's own, but never for one whose disk fits in the
  // file and has a track in it. Only a D88 image named like an archive's
  // signature ("PK\x03\x04") has both, and is one.
  const bool plausible = PlausibleD88Header(head, headSize, fileSize);
  const bool d88 = plausible && DiskFitsWithATrack(head, headSize, fileSize);
  static constexpr Magic kArchives[] = {
      {"PK\x03\x04", 4, FileKind::kZip},
      {"PK\x05\x06", 4, FileKind::kZip},  // an empty zip
      {"\x1F\x8B", 2, FileKind::kGzip},
      {"7z\xBC\xAF\x27\x1C", 6, FileKind::kSevenZip},
  };
  for (const Magic& magic : kArchives) {
    if (!d88 && match(magic)) return facts;
  }
  // LHA: "-lh?-" or "-lz?-" after the header's size and checksum bytes.
  if (!d88 && headSize >= 7 && head[2] == '-' && head[3] == 'l' &&
      (head[4] == 'h' || head[4] == 'z') && head[6] == '-') {
    facts.kind = FileKind::kLha;
    return facts;
  }
  // tar: a header of 512 bytes whose magic at 257 is "ustar" and a NUL
  // (POSIX), or "ustar", two spaces and a NUL (older GNU archives).
  if (!d88 && (At(head, headSize, kTarMagicAt, "ustar\0", 6) ||
               At(head, headSize, kTarMagicAt, "ustar  \0", 8))) {
    facts.kind = FileKind::kTar;
    return facts;
  }
  if (plausible) {
    return facts;
  }
  static constexpr Magic kPictures[] = {
      {"\x89PNG\r\n\x1A\n", 8, FileKind::kPng},
      {"\xFF\xD8\xFF", 3, FileKind::kJpeg},
      {"GIF87a", 6, FileKind::kGif},
      {"GIF89a", 6, FileKind::kGif},
      {"BM", 2, FileKind::kBmp},
  };
  for (const Magic& magic : kPictures) {
    if (match(magic)) return facts;
  }
  for (const RawSize& raw : kRawSizes) {
    if (fileSize == raw.size) {
      facts.kind = FileKind::kRawSectors;
      facts.media = raw.media;
      return facts;
    }
  }
  if (LooksLikeText(head, headSize)) {
    facts.kind = FileKind::kText;
  }
  return facts;
}

FileKindFacts RecogniseBytes(const uint8_t* data, size_t size) {
  return RecogniseFile(
      data, size < kFileKindHeadSize ? size : kFileKindHeadSize, size);
}

bool IsArchive(FileKind kind) {
  return kind == FileKind::kZip || kind == FileKind::kGzip ||
         kind == FileKind::kSevenZip || kind == FileKind::kLha ||
         kind == FileKind::kTar;
}

}  // namespace d88
