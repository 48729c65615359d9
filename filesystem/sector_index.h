// A file system's sectors, found as file systems name them: by track index
// and sector number R alone, the first record of the track whose R
// matches. C, H and N are not compared: disks copied between drives or
// written by protection schemes carry IDs that do not follow the track's
// place, while their file systems still read them by R.
//
// Each track is walked once, with the reader's listing walk, and its
// records indexed by R; a listing and the reads after it share the walks.
#ifndef D88CUT_FILESYSTEM_SECTOR_INDEX_H_
#define D88CUT_FILESYSTEM_SECTOR_INDEX_H_

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "d88reader/d88_reader.h"

namespace d88 {

// How a sector lookup ended.
enum class SectorState : int32_t {
  kPresent = 0,  // the record holds at least the bytes asked for
  kMissing,      // no record of the track has the R (or no such track)
  kShort,        // the record, or the image around it, holds fewer bytes
};

struct SectorLookup {
  SectorState state = SectorState::kMissing;
  // The bytes the record holds within the image (its data size, cut where
  // the image ends).
  int32_t bytes = 0;
};

class SectorIndex {
 public:
  // A real track holds a few dozen records; a walk stops after this many,
  // so that a damaged track of records that never end costs no more.
  static constexpr int32_t kMaxRecordsPerTrack = 256;

  explicit SectorIndex(D88Reader& reader);

  // The records of `track` in stored order (at most kMaxRecordsPerTrack);
  // none for a track outside the table or one that cannot be walked.
  const std::vector<D88RecordHeader>& Records(int32_t track);

  // Whether sector `r` of `track` holds `size` bytes.
  SectorLookup Find(int32_t track, int32_t r, int32_t size);

  // Copies the first `size` bytes of sector `r` of `track` into `out`;
  // on anything but kPresent, `out` is unspecified.
  SectorLookup Read(int32_t track, int32_t r, int32_t size, uint8_t* out);

  D88Reader& Reader() { return reader; }

 private:
  struct Track {
    std::vector<D88RecordHeader> records;
    // For each R, the index in `records` of its first record; -1 when none.
    std::array<int16_t, 256> byR;
  };

  const Track& Walk(int32_t track);
  // The record for (track, r), or nullptr; `bytes` what it holds.
  const D88RecordHeader* Lookup(int32_t track, int32_t r, int32_t& bytes);

  D88Reader& reader;
  int64_t imageEnd;
  std::vector<std::unique_ptr<Track>> tracks;
  Track none;
};

}  // namespace d88

#endif  // D88CUT_FILESYSTEM_SECTOR_INDEX_H_
