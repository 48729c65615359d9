// A track's sector IDs folded the way people say them: "R1-16" for sixteen
// sectors in order, "x212" for one ID stored 212 times, and "interleave 2"
// for a track whose sectors are stored in an interleaved order.
#ifndef D88CUT_FACTS_ID_GROUPS_H_
#define D88CUT_FACTS_ID_GROUPS_H_

#include <cstdint>
#include <vector>

#include "d88reader/d88_reader.h"

namespace d88 {

struct IdGroup {
  uint8_t c = 0;
  uint8_t h = 0;
  uint8_t n = 0;
  // R of the first and last sector; equal for a repeated ID.
  int32_t firstR = 0;
  int32_t lastR = 0;
  // How often one ID is repeated (1 for a run of R).
  int32_t repeats = 1;
  // The data size of each record, and whether it is not 128 << N.
  int32_t dataSize = 0;
  bool oddSize = false;
  // Header byte 6 of each record.
  uint8_t density = kDensityDouble;
  // For a whole track stored interleaved: the interleave factor (the
  // distance in stored places from each sector to the next); 0 otherwise.
  int32_t interleave = 0;
};

// Folds `records`, in stored order, into groups of one cylinder, head, size
// code, data size and density: runs of R counting up by one, runs of one
// repeated ID, or, for a track that is a whole run of R stored in the
// order a formatter interleaves it, one group that says so.
std::vector<IdGroup> FoldIds(const std::vector<D88RecordHeader>& records);

// The stored place of each sector of a track of `count` sectors formatted
// with interleave `factor`, the first sector at place 0: each sector goes
// `factor` places after the one before it, or to the next free place.
std::vector<int32_t> InterleavedPlaces(int32_t count, int32_t factor);

}  // namespace d88

#endif  // D88CUT_FACTS_ID_GROUPS_H_
