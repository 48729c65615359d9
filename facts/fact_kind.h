// The kinds of what the facts tell about an image: why a cut's run stops,
// and what a note on a track is about. The first kinds are the reader's
// D88Stop, value for value; the rest only the listing tells. Each kind has
// a stable word for programs (KindWord); words/words.h makes its sentences.
#ifndef D88CUT_FACTS_FACT_KIND_H_
#define D88CUT_FACTS_FACT_KIND_H_

#include <cstdint>

#include "d88reader/d88_reader.h"

namespace d88 {

enum class FactKind : int32_t {
  // As D88Stop says them (see there).
  kNone = 0,
  kNoImage,
  kBadSizeCode,
  kTrackOutsideTable,
  kTrackAbsent,
  kTrackPastImage,
  kDiskSizeUnusable,
  kTrackUnreachable,
  kFileEndsBeforeTrack,
  kFileEndsInWalk,
  kZeroCount,
  kLastRecord,  // for a run: no record on the track has the ID it wants
  kShortData,   // for a note: data shorter than the size code says
  kFileEndsInData,
  // The listing's own.
  kImageUnreadable,  // the image's header cannot be read
  kListCut,          // the listing stops at kMaxListedRecords records
  kClaimsDiffer,     // the first record claims another count than the
                     // listing's walk reaches
  kRunsOn,           // the walk runs on into the next stored track
  kLongData,         // data longer than the size code says
  kMixedSizes,       // more than one size code
  kOddIds,           // IDs missing or repeated, or of another cylinder or head
  kStatus,           // sectors whose status is not ok
  kDeleted,          // sectors with a deleted-data mark
  kInsideHeader,     // the entry points inside the image header
  kSameAsTrack,      // the entry is another track's
  kInsideTrack,      // the entry points inside another track's records
};

// The kind the reader's stop is.
constexpr FactKind KindOf(D88Stop stop) {
  return static_cast<FactKind>(static_cast<int32_t>(stop));
}

// The stable word of a kind ("track-absent", "short-data", ...).
const char* KindWord(FactKind kind);

// The word of a note on a track: the kind's word without the "track-" it
// may start with, since a note stands under its track ("outside-image").
const char* NoteWord(FactKind kind);

}  // namespace d88

#endif  // D88CUT_FACTS_FACT_KIND_H_
