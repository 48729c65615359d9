// The floor d88cut is measured against: the least this job needs. It reads
// the whole image in one go, finds the three runs of sectors in memory, and
// writes the three files with their three lines. It trusts the image
// (no damage handling, no checks beyond its own buffer), so no real tool
// can be faster on a sound image; d88cut's time and system calls are
// reported as a ratio to it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "cut_table.h"
#include "d88_format.h"

namespace {

// Room for the sample image it is timed on, and then some.
constexpr size_t kMaxImage = 4u << 20;
uint8_t image[kMaxImage];
uint8_t out[327680];

// The data of sector (c, h, r, n) on `track`, or nullptr.
const uint8_t* Find(size_t size, int track, int c, int h, int r, int n) {
  const uint32_t start = static_cast<uint32_t>(
      ReadLe32(image + kTrackTableOffset + static_cast<ptrdiff_t>(4) * track));
  if (start == 0) return nullptr;
  for (size_t at = start; at + kSectorHeaderSize <= size;) {
    const uint8_t* record = image + at;
    if (record[0] == c && record[1] == h && record[2] == r && record[3] == n) {
      return record + kSectorHeaderSize;
    }
    at += kSectorHeaderSize + ReadLe16(record + kDataSizeOffset);
  }
  return nullptr;
}

}  // namespace

int main(int argc, char* argv[]) {
  std::FILE* in = argc == 2 ? std::fopen(argv[1], "rb") : nullptr;
  if (in == nullptr) return 1;
  const size_t size = std::fread(image, 1, kMaxImage, in);
  std::fclose(in);
  for (const CutEntry& cut : kCutTable) {
    const int32_t chunk = 128 << cut.n;
    int32_t track = cut.track, c = cut.c, h = cut.h, r = cut.r;
    for (int32_t total = 0; total < cut.length; total += chunk) {
      const uint8_t* data = Find(size, track, c, h, r, cut.n);
      if (data == nullptr) break;
      std::memcpy(out + total, data, static_cast<size_t>(chunk));
      if (r == kCutLastSector) {
        ++track;
        c += h;
        h ^= 1;
        r = kCutFirstSector;
      } else {
        ++r;
      }
    }
    std::printf("cutting ... %s\n", cut.name);
    std::FILE* file = std::fopen(cut.name, "wb");
    if (file == nullptr) return 1;
    std::fwrite(out, 1, static_cast<size_t>(cut.length), file);
    std::fclose(file);
  }
  return 0;
}
