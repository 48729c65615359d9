/*
 * Maps each cut table row onto the selected image. Chunk and walk arrays are sized from the
 * sectors wanted, LocateSectors fills them, and they are trimmed to what it filled. Then the run's
 * track indexes are collected by stepping NextSector once per wanted sector.
 */
#include "cut_runs.h"

#include <algorithm>

namespace d88 {

bool MapCuts(D88Reader& reader, std::vector<CutRun>& runs) {
  const bool selected = reader.SelectImage(kCutImage);
  reader.SetSectorRange(kCutFirstSector, kCutLastSector);
  runs.clear();
  for (const CutEntry& entry : kCutTable) {
    CutRun run;
    run.entry = &entry;
    run.chunk = 128 << entry.n;
    const int32_t wanted = entry.skip + entry.length;
    // For PROG, n = 1 gives a 256-byte chunk, and 24576 bytes round up to 96 sectors.
    run.of = (wanted + run.chunk - 1) / run.chunk;
    // One piece per sector, and one more for a sector read in part.
    run.chunks.resize(static_cast<size_t>(run.of) + 1);
    run.map.chunks = run.chunks.data();
    run.map.capacity = static_cast<int32_t>(run.chunks.size());
    // A walk for each batch of sectors, and one for the sector it stops at.
    run.walks.resize(static_cast<size_t>(run.of) + 1);
    run.map.walks = run.walks.data();
    run.map.walkCapacity = static_cast<int32_t>(run.walks.size());
    reader.LocateSectors(entry.track, entry.c, entry.h, entry.r, entry.n,
                         wanted, run.map);
    run.chunks.resize(static_cast<size_t>(run.map.count));
    run.map.chunks = nullptr;
    run.map.capacity = 0;
    // walkCount may exceed the room given, so only the walks actually stored are kept.
    run.walks.resize(
        static_cast<size_t>(std::min(run.map.walkCount, run.map.walkCapacity)));
    run.map.walks = nullptr;
    run.map.walkCapacity = 0;
    // Whole sectors only: a partly read last sector adds nothing after the division.
    run.sectors = run.map.total / run.chunk;

    int32_t track = entry.track;
    int32_t c = entry.c;
    int32_t h = entry.h;
    int32_t r = entry.r;
    // The steps are taken from the table entry alone, so a track appears even when the reads stop
    // before reaching it.
    for (int32_t k = 0; k < run.of; ++k) {
      if (run.tracks.empty() || run.tracks.back() != track) {
        run.tracks.push_back(track);
      }
      reader.NextSector(track, c, h, r);
    }
    runs.push_back(std::move(run));
  }
  return selected;
}

}  // namespace d88
