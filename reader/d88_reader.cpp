#include "d88reader/d88_reader.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "open_file.h"

namespace d88 {

namespace {

// The last image start whose header lies wholly before kMaxFileSize, the
// first byte the reader never reads.
constexpr int32_t kLastImageStart =
    static_cast<int32_t>(D88Reader::kMaxFileSize) - kImageHeaderSize;

}  // namespace

// Every field not set here starts at zero; in particular the track table is
// all zeros, so no track can be found before a selection has succeeded. An
// image offset of -1 is "no image selected", as after a failed selection.
D88Reader::D88Reader()
    : file(nullptr),
      lastWalk{-1, 0, 0, 0},
      memory(nullptr),
      memorySize(0),
      imageCount(0),
      firstSector(1),
      lastSector(16),
      imageOffsets(),
      diskSize(0),
      imageOffset(-1),
      trackOffsets(),
      mediaType(-1),
      writeProtect(-1),
      diskName(),
      windowStart(-1),
      windowLength(0),
      window() {}

D88Reader::~D88Reader() { Close(); }

// Releases the file (or forgets the caller's bytes) and the image index.
// The selected image's offset, size, track table and name stay as they
// were.
void D88Reader::Close() {
  if (file != nullptr) {
    std::fclose(file);
    file = nullptr;
  }
  memory = nullptr;
  memorySize = 0;
  DropWindow();
  ForgetWalk();
  imageCount = 0;
  mediaType = -1;
  writeProtect = -1;
}

bool D88Reader::Open(const char* path) {
  Close();
  if (path == nullptr) {
    return true;
  }
  file = OpenImageFile(path);
  if (file == nullptr) {
    return false;
  }
  return IndexImages();
}

bool D88Reader::OpenMemory(const uint8_t* data, size_t size) {
  Close();
  if (data == nullptr && size != 0) {
    return false;
  }
  // Bytes past kMaxFileSize are out of every walk's reach, as in a file.
  static const uint8_t kNoBytes[1] = {0};
  memory = data != nullptr ? data : kNoBytes;
  memorySize = size < static_cast<size_t>(kMaxFileSize)
                   ? static_cast<int64_t>(size)
                   : kMaxFileSize;
  return IndexImages();
}

bool D88Reader::IndexImages() {
  // There is no index in the file: image 0 starts at offset 0 and every
  // image's disk size leads to the next. The walk ends at the first start
  // where a whole header can no longer be read. A disk size of 0 leads back
  // to the same header, which fills the rest of the index.
  uint8_t header[kImageHeaderSize];
  int32_t offset = 0;
  while (imageCount < kMaxImages) {
    imageOffsets[imageCount] = offset;
    bool failed = false;
    if (!ReadExactly(offset, header, kImageHeaderSize, failed)) {
      // A read that fails is not the end of the file: the rest of it, and
      // so its images, cannot be known.
      if (failed) {
        return Refuse();
      }
      break;
    }
    const int32_t size = ReadLe32(header + kDiskSizeOffset);
    ++imageCount;
    // A header that reaches the 2 GiB mark cannot be read on every platform,
    // so the image whose size would lead there is the last one indexed.
    if (size < 0 || size > kLastImageStart - offset) {
      break;
    }
    offset += size;
  }
  return true;
}

// Closes a file that Open cannot use, keeping the C library's reason.
bool D88Reader::Refuse() {
  const int error = errno;
  Close();
  errno = error;
  return false;
}

void D88Reader::ForgetWalk() { lastWalk = {-1, 0, 0, 0}; }

int32_t D88Reader::GetImageCount() const { return imageCount; }

bool D88Reader::SelectImage(int32_t index) {
  if (file == nullptr && memory == nullptr) {
    return false;
  }
  // Undo the current selection. The track table is kept, but with a disk
  // size of 0 no entry of it passes a track lookup.
  imageOffset = -1;
  mediaType = -1;
  writeProtect = -1;
  diskSize = 0;
  diskName[0] = '\0';
  // Whatever is read for this selection comes from the file as it is now.
  DropWindow();
  ForgetWalk();
  if (index < 0 || index >= imageCount) {
    return false;
  }

  // Open has read this header whole once; if the file has changed since, a
  // header that no longer arrives whole selects nothing.
  uint8_t header[kImageHeaderSize];
  bool failed = false;
  if (!ReadExactly(imageOffsets[index], header, kImageHeaderSize, failed)) {
    return false;
  }
  imageOffset = imageOffsets[index];
  for (int32_t t = 0; t < kTrackCount; ++t) {
    trackOffsets[t] =
        ReadLe32(header + kTrackTableOffset + static_cast<ptrdiff_t>(4) * t);
  }
  mediaType = header[kMediaTypeOffset];
  writeProtect = header[kWriteProtectOffset];
  diskSize = ReadLe32(header + kDiskSizeOffset);
  // The name ends at its first NUL; the rest of the 16 bytes are cleared and
  // the 17th byte is the terminator, NUL since construction.
  int32_t i = 0;
  for (; i < kNameSize && header[kNameOffset + i] != 0; ++i) {
    diskName[i] = static_cast<char>(header[kNameOffset + i]);
  }
  for (; i < kNameSize; ++i) {
    diskName[i] = '\0';
  }
  return true;
}

void D88Reader::SetSectorRange(int32_t first, int32_t last) {
  firstSector = first;
  lastSector = last;
}

const char* D88Reader::GetDiskName() const { return diskName; }

int32_t D88Reader::GetMediaType() const { return mediaType; }

int32_t D88Reader::GetDiskSize() const { return diskSize; }

int32_t D88Reader::GetWriteProtect() const { return writeProtect; }

int32_t D88Reader::GetImageOffset() const {
  return mediaType < 0 ? -1 : imageOffset;
}

int64_t D88Reader::GetFileSize() {
  if (memory != nullptr) {
    return memorySize;
  }
  if (file == nullptr) {
    return -1;
  }
  // The stream moves: what the window holds no longer sits before it.
  DropWindow();
  if (std::fseek(file, 0, SEEK_END) != 0) {
    return -1;
  }
  // Where a long cannot hold the size, ftell fails at the end of a file
  // that is larger than the reader reads anyway.
  const long size = std::ftell(file);
  return size < 0 || size > kMaxFileSize ? kMaxFileSize : size;
}

int32_t D88Reader::TableEntries() const {
  if (mediaType < 0) {
    return 0;
  }
  for (int32_t track = 0; track < kTrackCount; ++track) {
    // Entries are unsigned: one of 2 GiB or more is negative here, and no
    // table ends there.
    const int32_t entry = trackOffsets[track];
    if (entry == 0) {
      continue;
    }
    // Only an entry inside the header's table can end it.
    if (entry >= kTrackTableOffset && entry < kImageHeaderSize &&
        (entry - kTrackTableOffset) % 4 == 0 &&
        (entry - kTrackTableOffset) / 4 > track) {
      return (entry - kTrackTableOffset) / 4;
    }
    return kTrackCount;
  }
  return kTrackCount;
}

int32_t D88Reader::GetTrackOffset(int32_t track) const {
  if (track < 0 || track >= kTrackCount || imageOffset < 0) {
    return 0;
  }
  return trackOffsets[track];
}

}  // namespace d88
