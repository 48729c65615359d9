// Images and tracks that tests of more than one part build the same way.
#ifndef D88CUT_TESTS_SUPPORT_SAMPLE_IMAGES_H_
#define D88CUT_TESTS_SUPPORT_SAMPLE_IMAGES_H_

#include <cstdint>
#include <vector>

#include "d88_image_writer.h"

namespace d88 {

namespace d88test {

// Every record of `records` claims the track's real count, so that no
// count ends a walk before the last record.
inline void ClaimAll(std::vector<d88image::SectorRecord>& records) {
  for (d88image::SectorRecord& record : records) {
    record.sectorCount = static_cast<uint16_t>(records.size());
  }
}

// `held`'s first record, then records no cut asks for (R 200), then the
// rest of `held` from exactly one 64 KiB window after the first record's
// header on: 239 fillers of 256 bytes and one of 240 make up the window
// with it. `held`'s records must hold 256 bytes, as MakeTrack's do.
inline std::vector<d88image::SectorRecord> AcrossTheWindow(
    const std::vector<d88image::SectorRecord>& held) {
  std::vector<d88image::SectorRecord> records = {held[0]};
  d88image::SectorRecord filler = held[0];
  filler.r = 200;
  records.insert(records.end(), 239, filler);
  filler.data.resize(240);
  records.push_back(filler);
  records.insert(records.end(), held.begin() + 1, held.end());
  ClaimAll(records);
  return records;
}

// The 2D sample with damage where the cuts run: PROG stops at a sector of
// 128 bytes (track 21, R 9), and MUSIC's track is absent.
inline d88image::Bytes ShortSectorSample() {
  d88image::ImageBuilder image = d88image::Make2DImage();
  std::vector<d88image::SectorRecord> shortSector = d88image::MakeTrack(10, 1);
  shortSector[8].data.resize(128);
  image.ReplaceTrack(21, shortSector);
  image.SetTrackOffset(44, 0);
  return image.Build();
}

}  // namespace d88test

}  // namespace d88

#endif  // D88CUT_TESTS_SUPPORT_SAMPLE_IMAGES_H_
