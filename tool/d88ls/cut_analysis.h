// What d88cut does with an image: for each row of the cut table, how many
// sectors the run reads and, where it stops short, where and why.
#ifndef D88CUT_TOOL_D88LS_CUT_ANALYSIS_H_
#define D88CUT_TOOL_D88LS_CUT_ANALYSIS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "d88_reader.h"

// Why a run of sectors stops where it does.
enum class StopReason {
  kNoImage,            // the file holds no complete disk image
  kImageUnreadable,    // the image's header cannot be read
  kTrackOutsideTable,  // the run passed the table's last track index
  kTrackAbsent,        // table entry 0
  kTrackOutsideImage,  // table entry past the disk size, or unreachable
  kTrackUnreadable,    // the file ends before the track's first record
  kNoSuchRecord,       // the track's walk ends without the ID
  kZeroCount,          // the walk ends before it, at a record claiming 0
  kShortData,          // the sector's data is shorter than a chunk
  kFileEndsInData,     // the file ends inside the sector's data
  kFileEndsInWalk,     // the file ends before the walk meets the sector
  kBeyondExamined,     // the walk goes on past the records examined
};

struct StopFacts {
  // The sector the run wanted next.
  int32_t track = 0;
  int32_t c = 0;
  int32_t h = 0;
  int32_t r = 0;
  int32_t n = 0;
  StopReason reason = StopReason::kNoImage;
  // The reason in plain words, and as a stable word for programs.
  std::string text;
  const char* kind = "";
};

// What d88cut does with one row of its cut table on this file.
struct CutFacts {
  const char* name = "";
  // Whole sectors the run reads, and the sectors the cut wants.
  int32_t sectors = 0;
  int32_t of = 0;
  // d88cut writes the file when at least one sector was read.
  bool written = false;
  // The track indexes the whole run covers, in order.
  std::vector<int32_t> tracks;
  bool stopped = false;
  StopFacts stop;
};

// What d88cut does with each row of its cut table on the file open in
// `reader`: selects d88cut's image and sector range and runs each row
// through reader.ReadSectors, as d88cut does, so the sector counts are
// d88cut's own; where a run stops short, the record headers tell why.
std::vector<CutFacts> GatherCuts(D88Reader& reader);

#endif  // D88CUT_TOOL_D88LS_CUT_ANALYSIS_H_
