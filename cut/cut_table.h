// The cut table: the three files d88cut cuts, where each starts and how
// long it is. d88ls, d88put and the page read it too: d88ls to tell what
// d88cut does with an image, d88put to put the files back where they came
// from.
#ifndef D88CUT_CUT_CUT_TABLE_H_
#define D88CUT_CUT_CUT_TABLE_H_

#include <cstdint>

namespace d88 {

// d88cut cuts from the first disk image of a file, with a track's sectors
// numbered 1 to 16: a run goes on at sector 1 of the next track index.
inline constexpr int32_t kCutImage = 0;
inline constexpr int32_t kCutFirstSector = 1;
inline constexpr int32_t kCutLastSector = 16;

struct CutEntry {
  const char* name;
  // The first sector, as for D88Reader::ReadSectors.
  int32_t track;
  int32_t c;
  int32_t h;
  int32_t r;
  int32_t n;
  // Bytes dropped from the front of what is read, and bytes written.
  int32_t skip;
  int32_t length;
};

// With the sector range 1 to 16: "PROG" is tracks 19 to 24, "PROG2" tracks
// 25 to 30, "MUSIC" sectors 1 to 12 of track 44, all of 256-byte sectors.
inline constexpr CutEntry kCutTable[] = {
    {"PROG", 19, 9, 1, 1, 1, 0, 24576},
    {"PROG2", 25, 12, 1, 1, 1, 0, 24576},
    {"MUSIC", 44, 22, 0, 1, 1, 0, 3072},
};

// Whether d88cut writes a cut's file, given the bytes its run read in whole
// sectors (what ReadSectors returns, D88RunMap::total): only when at least
// one whole sector arrived. A run that reads only part of its first sector
// cuts nothing, and d88ls, d88put and the page go by the same rule.
constexpr bool CutWritesFile(int32_t wholeSectorBytes) {
  return wholeSectorBytes > 0;
}

}  // namespace d88

#endif  // D88CUT_CUT_CUT_TABLE_H_
