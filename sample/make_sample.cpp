// Writes a synthetic sample image to try d88cut on: one double-sided disk of
// 40 cylinders x 2 heads x 16 sectors of 256 bytes, track index 2 x C + H.
// Each sector starts with its ID as text ("C09 H1 R01 ").
//
// With --damaged, the same disk with the kinds of damage old media show,
// where d88cut's runs stop and d88ls tells why:
// - track 20 (in PROG): sector 3 was imaged with a data CRC error;
// - track 21 (in PROG): sector 9 holds only 128 bytes;
// - track 27 (in PROG2): absent from the track table;
// - track 44 (MUSIC): sector 1 is stored with size code 2;
// - track 60: its table entry points into the image header.
#include <cstdio>
#include <cstring>

#include "d88_image_writer.h"

namespace {

d88image::ImageBuilder Damaged() {
  d88image::ImageBuilder image = d88image::Make2DImage();
  image.SetName("DAMAGED 2D");
  std::vector<d88image::SectorRecord> crcError = d88image::MakeTrack(10, 0);
  crcError[2].flags[2] = 0xB0;  // header byte 8: data CRC error
  image.ReplaceTrack(20, crcError);
  std::vector<d88image::SectorRecord> shortSector = d88image::MakeTrack(10, 1);
  shortSector[8].data.resize(128);
  image.ReplaceTrack(21, shortSector);
  image.SetTrackOffset(27, 0);
  std::vector<d88image::SectorRecord> music = d88image::MakeTrack(22, 0);
  music[0].n = 2;
  image.ReplaceTrack(44, music);
  image.SetTrackOffset(60, 160);
  return image;
}

}  // namespace

int main(int argc, char* argv[]) {
  const bool damaged = argc == 3 && std::strcmp(argv[1], "--damaged") == 0;
  if (argc != 2 && !damaged) {
    std::fprintf(stderr, "Usage: %s [--damaged] OUTPUT.d88\n",
                 argc > 0 && argv[0] != nullptr ? argv[0] : "make_sample");
    return 1;
  }
  const char* path = argv[argc - 1];
  const d88image::ImageBuilder image =
      damaged ? Damaged() : d88image::Make2DImage();
  if (!d88image::WriteFile(path, image.Build())) {
    std::fprintf(stderr, "cannot write %s\n", path);
    return 1;
  }
  return 0;
}
