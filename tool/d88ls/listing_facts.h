// What d88ls knows about a D88 file, gathered once through D88Reader's
// public interface and then printed as text or as JSON: the disk images,
// their tracks and record headers, what looks damaged, and what d88cut does
// with the first image.
#ifndef D88CUT_TOOL_D88LS_LISTING_FACTS_H_
#define D88CUT_TOOL_D88LS_LISTING_FACTS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "cut_analysis.h"
#include "d88_reader.h"

// Most records listed for one track. A track holds at most a few dozen
// sectors, but a damaged one can run on into the records stored after it.
inline constexpr int32_t kMaxListedRecords = 256;

// Something about a track that a reader of the listing should know. `kind`
// is a stable word for programs ("inside-header", ...), `text` says it in
// plain words.
struct TrackNote {
  std::string kind;
  std::string text;
};

struct TrackFacts {
  int32_t track = 0;
  // The track table entry, as stored.
  int32_t offset = 0;
  // The records the track's walk reaches, in stored order, at most
  // kMaxListedRecords of them.
  std::vector<D88RecordHeader> records;
  // The walk goes on past the last record listed.
  bool truncated = false;
  std::vector<TrackNote> notes;
};

struct ImageFacts {
  int32_t index = 0;
  // False when the image's header could not be read at selection time.
  bool readable = false;
  // The name's bytes, up to the first NUL.
  std::string name;
  int32_t mediaType = -1;
  int32_t diskSize = 0;
  // Tracks that hold records, and tracks whose table entry is not 0 but
  // leads to none; in index order.
  std::vector<TrackFacts> tracks;
};

struct ListingFacts {
  std::vector<ImageFacts> images;
  std::vector<CutFacts> cuts;
};

// 128 << n, the data a sector of size code `n` holds; -1 for a size code
// whose length no 16-bit data size can hold.
int32_t SectorLength(int32_t n);

// True when any of the record's uninterpreted header bytes is not zero.
bool HasFlags(const D88RecordHeader& record);

// Gathers everything about the file open in `reader`, selecting each image
// in turn; leaves the reader with d88cut's image and sector range selected.
ListingFacts GatherFacts(D88Reader& reader);

// The facts of one selected image's track: its records and notes (notes
// that compare it with other tracks are added by GatherFacts).
TrackFacts GatherTrack(D88Reader& reader, int32_t track);

#endif  // D88CUT_TOOL_D88LS_LISTING_FACTS_H_
