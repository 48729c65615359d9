// What d88cut does with each row of its cut table on a file: the whole
// sectors each run reads, whether the file is written, the marked sectors
// along the way, and where and why a run stops.
#ifndef D88CUT_FACTS_CUT_FACTS_H_
#define D88CUT_FACTS_CUT_FACTS_H_

#include <cstdint>
#include <vector>

#include "cut_runs.h"
#include "d88reader/d88_reader.h"
#include "fact_kind.h"

namespace d88 {

struct StopFacts {
  // The sector the run wanted next.
  int32_t track = 0;
  int32_t c = 0;
  int32_t h = 0;
  int32_t r = 0;
  int32_t n = 0;
  // Why the run stops: kNoImage, kImageUnreadable, or one of the reader's
  // stops but kNone and kBadSizeCode (kLastRecord: no record has the ID).
  FactKind reason = FactKind::kNoImage;
  // The record where the walk ended, from 1 (kLastRecord, kZeroCount),
  // and the count it claims (kLastRecord); the records read
  // (kFileEndsInWalk).
  int32_t record = 0;
  int32_t claims = 0;
  // The sector's data size and the chunk the run wanted (kShortData).
  int32_t dataSize = 0;
  int32_t chunk = 0;
  // The table entry and the disk size, unsigned (kTrackPastImage,
  // kDiskSizeUnusable, kTrackUnreachable, kFileEndsBeforeTrack).
  int64_t entry = 0;
  int64_t diskSize = 0;
  // Another size code the same C, H and R is stored with on the track, or
  // -1.
  int32_t otherN = -1;
  // The listing's walk of this track reads on where the run's search ends
  // (at a record claiming 0 records).
  bool listingReadsOn = false;
};

// A sector of a run whose record says it was not read cleanly, or that it
// was deleted.
struct MarkedSector {
  int32_t track = 0;
  // Its position in its track's walk, from 0: where a listing of the track
  // shows it.
  int32_t record = 0;
  uint8_t c = 0;
  uint8_t h = 0;
  uint8_t r = 0;
  uint8_t n = 0;
  uint8_t status = 0;
  bool deleted = false;
};

// What d88cut does with one row of its cut table on this file.
struct CutFacts {
  const char* name = "";
  // The first sector: track, C, H, R, N.
  int32_t first[5] = {};
  // Whole sectors the run reads, and the sectors the cut wants.
  int32_t sectors = 0;
  int32_t of = 0;
  // Bytes of the sector that ended the run that are in the file all the
  // same (a sector shorter than 256 bytes); 0 when none.
  int32_t partialBytes = 0;
  // Whether d88cut writes the file (CutWritesFile).
  bool written = false;
  // The track indexes the whole run covers, in order.
  std::vector<int32_t> tracks;
  // The track indexes whose sectors are in the file, in order: those of the
  // whole sectors read, and that of the part of the next when it is in the
  // file. Where the cut really lies: `tracks` up to where the run stops, and
  // none when nothing is written.
  std::vector<int32_t> cutTracks;
  // Sectors the run reads whose status is not ok or that are deleted, in
  // run order.
  std::vector<MarkedSector> marked;
  bool stopped = false;
  StopFacts stop;
};

// What d88cut does with each row of its cut table, on the file open in
// `reader`: selects d88cut's image and sector range and maps each run as
// d88cut reads it.
std::vector<CutFacts> GatherCuts(D88Reader& reader);

// Where and why `run`, mapped on the image selected in `reader`, stops.
StopFacts ExplainStop(D88Reader& reader, const CutRun& run);

}  // namespace d88

#endif  // D88CUT_FACTS_CUT_FACTS_H_
