// What d88cut does with each row of its cut table on a file: the whole
// sectors each run reads, whether the file is written, the marked sectors
// along the way, and where and why a run stops.
#ifndef D88CUT_FACTS_CUT_FACTS_H_
#define D88CUT_FACTS_CUT_FACTS_H_

#include <cstdint>
#include <vector>

#include "cut_runs.h"
#include "d88reader/d88_reader.h"

namespace d88 {

// Why a cut's run stops. Each reason has a stable word (StopWord) and a
// sentence (words.h).
enum class StopReason {
  kNoImage,            // the file holds no complete disk image
  kImageUnreadable,    // the image's header cannot be read
  kTrackOutsideTable,  // the run passed the table's last track index
  kTrackAbsent,        // table entry 0
  kTrackOutsideImage,  // table entry past the disk size
  kDiskSizeTooLarge,   // the disk size field is 2 GiB or more
  kTrackUnreachable,   // table entry of 2 GiB or more, or leads past 2 GiB
  kTrackUnreadable,    // the file ends before the track's first record
  kNoSuchRecord,       // the track's walk ends without the ID
  kZeroCount,          // the walk ends before it, at a record claiming 0
  kShortData,          // the sector's data is shorter than a chunk
  kFileEndsInData,     // the file ends inside the sector's data
  kFileEndsInWalk,     // the file ends before the walk meets the sector
};

// The stable word of a stop reason ("track-absent", ...).
const char* StopWord(StopReason reason);

struct StopFacts {
  // The sector the run wanted next.
  int32_t track = 0;
  int32_t c = 0;
  int32_t h = 0;
  int32_t r = 0;
  int32_t n = 0;
  StopReason reason = StopReason::kNoImage;
  // The record where the walk ended, from 1 (kNoSuchRecord, kZeroCount),
  // and the count it claims (kNoSuchRecord); the records read
  // (kFileEndsInWalk).
  int32_t record = 0;
  int32_t claims = 0;
  // The sector's data size and the chunk the run wanted (kShortData).
  int32_t dataSize = 0;
  int32_t chunk = 0;
  // The table entry and the disk size, unsigned (kTrackOutsideImage,
  // kDiskSizeTooLarge, kTrackUnreachable, kTrackUnreadable).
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
  // d88cut writes the file when at least one sector was read.
  bool written = false;
  // The track indexes the whole run covers, in order.
  std::vector<int32_t> tracks;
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
