// Where each of d88cut's cuts reads on an image: the pieces of its run in
// order, and where and why the run stops. d88ls explains a cut from this,
// and d88put writes the files back through it, so both see exactly the
// bytes d88cut reads: the reader maps a run with the same walk that
// ReadSectors reads it with.
#ifndef D88CUT_CUT_CUT_RUNS_H_
#define D88CUT_CUT_CUT_RUNS_H_

#include <cstdint>
#include <vector>

#include "cut_table.h"
#include "d88reader/d88_reader.h"

namespace d88 {

struct CutRun {
  const CutEntry* entry = nullptr;
  // The chunk length of the run's sectors, 128 << N.
  int32_t chunk = 0;
  // The pieces of the run in order: whole sectors, then, where the run
  // stops at a sector it can read only in part, that part.
  std::vector<D88Chunk> chunks;
  // Whole sectors read, and the sectors the cut wants.
  int32_t sectors = 0;
  int32_t of = 0;
  // The track indexes the whole run covers, in order, whether or not it
  // gets there.
  std::vector<int32_t> tracks;
  // The record headers each walk of the run read, in order (map.walkCount
  // of them, if no more than were room for).
  std::vector<D88WalkRange> walks;
  // Where and why the run stops; map.stop is D88Stop::kNone for a run
  // that gets every sector. map.chunks and map.walks are not kept.
  D88RunMap map{};
};

// Selects d88cut's image and sector range in `reader` (left selected) and
// maps each row of the cut table, in order. False when the image cannot be
// selected; the runs are mapped anyway (they find nothing then).
bool MapCuts(D88Reader& reader, std::vector<CutRun>& runs);

}  // namespace d88

#endif  // D88CUT_CUT_CUT_RUNS_H_
