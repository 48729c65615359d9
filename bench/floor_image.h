// What the two floor programs share: the image read whole into memory, a
// sector's data found in it by walking its track, and the step from one
// sector of a run to the next. Like the floors, it trusts the image.
#ifndef D88CUT_BENCH_FLOOR_IMAGE_H_
#define D88CUT_BENCH_FLOOR_IMAGE_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "cut_table.h"
#include "d88reader/d88_format.h"

namespace d88 {

// Room for the sample image the floors are timed on, and then some.
inline constexpr size_t kMaxImage = 4u << 20;
inline uint8_t image[kMaxImage];

// Reads the file at `path` into `image`, in one go; false when it cannot
// be opened.
inline bool LoadImage(const char* path, size_t& size) {
  std::FILE* in = path != nullptr ? std::fopen(path, "rb") : nullptr;
  if (in == nullptr) return false;
  size = std::fread(image, 1, kMaxImage, in);
  std::fclose(in);
  return true;
}

// The data of sector (c, h, r, n) on `track`, in the first `size` bytes of
// `image`, or nullptr.
inline uint8_t* FindSector(size_t size, int track, int c, int h, int r, int n) {
  const uint32_t start = static_cast<uint32_t>(
      ReadLe32(image + kTrackTableOffset + static_cast<ptrdiff_t>(4) * track));
  if (start == 0) return nullptr;
  for (size_t at = start; at + kSectorHeaderSize <= size;) {
    uint8_t* record = image + at;
    if (record[0] == c && record[1] == h && record[2] == r && record[3] == n) {
      return record + kSectorHeaderSize;
    }
    at += kSectorHeaderSize + ReadLe16(record + kDataSizeOffset);
  }
  return nullptr;
}

// A run's place: its next sector is the next R on the track, or after the
// track's last, the first R of the next track (the other head, or head 0
// of the next cylinder).
struct RunPlace {
  int32_t track, c, h, r;

  void Next() {
    if (r == kCutLastSector) {
      ++track;
      c += h;
      h ^= 1;
      r = kCutFirstSector;
    } else {
      ++r;
    }
  }
};

}  // namespace d88

#endif  // D88CUT_BENCH_FLOOR_IMAGE_H_
