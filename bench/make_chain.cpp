// make_chain MIB OUTPUT.d88: writes the worst case for the reader's walks,
// an image of about MIB mebibytes whose cut tracks (19 to 30 and 44) all
// start at one long chain of empty records before the sectors they hold.
// The records' counts never end a walk (the first claims 2, the others 1,
// so no record's position is its count minus one), so every walk of a cut
// track passes the whole chain. A reader that searches each sector from its
// track's first record pays (sectors cut) x (chain length).
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "d88_image_writer.h"

using namespace d88;  // NOLINT(google-build-using-namespace)

int main(int argc, char* argv[]) {
  const long mebibytes = argc == 3 ? std::strtol(argv[1], nullptr, 10) : 0;
  if (mebibytes < 1 || mebibytes > 1024) {
    std::fprintf(stderr, "Usage: make_chain MIB OUTPUT.d88\n");
    return 1;
  }
  std::vector<d88image::SectorRecord> records;
  const int tracks[] = {19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 44};
  const long sectors = 16L * (16 + 256) * 13;
  const long links = (mebibytes * 1048576L - 688 - sectors) / 16;
  records.resize(static_cast<size_t>(links));
  for (d88image::SectorRecord& link : records) {
    link.sectorCount = 1;
  }
  records.front().sectorCount = 2;
  for (const int track : tracks) {
    const std::vector<d88image::SectorRecord> held =
        d88image::MakeTrack(track / 2, track % 2);
    records.insert(records.end(), held.begin(), held.end());
  }
  d88image::ImageBuilder image;
  image.SetName("CHAIN").AddTrack(tracks[0], records);
  for (const int track : tracks) {
    image.SetTrackOffset(track, 688);
  }
  if (!d88image::WriteFile(argv[2], image.Build())) {
    std::fprintf(stderr, "cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
