// The floor d88cut is measured against: the least this job needs. It reads
// the whole image in one go, finds the three runs of sectors in memory, and
// writes the three files with their three lines. It trusts the image
// (no damage handling, no checks beyond its own buffer), so no real tool
// can be faster on a sound image; d88cut's time and system calls are
// reported as a ratio to it.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "cut_table.h"
#include "floor_image.h"

using namespace d88;  // NOLINT(google-build-using-namespace)

namespace {

uint8_t out[327680];

}  // namespace

int main(int argc, char* argv[]) {
  size_t size = 0;
  if (!LoadImage(argc == 2 ? argv[1] : nullptr, size)) return 1;
  for (const CutEntry& cut : kCutTable) {
    const int32_t chunk = 128 << cut.n;
    RunPlace at = {cut.track, cut.c, cut.h, cut.r};
    for (int32_t total = 0; total < cut.length; total += chunk, at.Next()) {
      const uint8_t* data = FindSector(size, at.track, at.c, at.h, at.r, cut.n);
      if (data == nullptr) break;
      std::memcpy(out + total, data, static_cast<size_t>(chunk));
    }
    std::printf("cutting ... %s\n", cut.name);
    std::FILE* file = std::fopen(cut.name, "wb");
    if (file == nullptr) return 1;
    std::fwrite(out, 1, static_cast<size_t>(cut.length), file);
    std::fclose(file);
  }
  return 0;
}
