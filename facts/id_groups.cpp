/*
 * Folds a track's records, in stored order, into the groups a listing names. FoldIds first asks
 * Interleave whether the whole track is one run of R stored in a formatter's interleaved order.
 * The answer is checked against InterleavedPlaces, and if it holds there is a single group.
 * Otherwise the records are walked left to right and cut into groups of the same kind, each either
 * one ID repeated or R counting up by one.
 */
#include "id_groups.h"

#include <algorithm>

#include "records.h"

namespace d88 {

namespace {

// A track with fewer than this many sectors is never called interleaved.
constexpr int32_t kFewestInterleaved = 5;

// Records are the same kind when C, H, N, data size and density match; R is left to the callers.
bool SameKind(const D88RecordHeader& a, const D88RecordHeader& b) {
  return a.c == b.c && a.h == b.h && a.n == b.n && a.dataSize == b.dataSize &&
         a.Density() == b.Density();
}

IdGroup GroupOf(const D88RecordHeader& first) {
  IdGroup group;
  group.c = first.c;
  group.h = first.h;
  group.n = first.n;
  group.firstR = group.lastR = first.r;
  group.dataSize = first.dataSize;
  group.oddSize = first.dataSize != SectorLength(first.n);
  group.density = first.Density();
  return group;
}

// The interleave factor of a track stored as a whole run of R in an
// interleaved order, or 0.
int32_t Interleave(const std::vector<D88RecordHeader>& records) {
  // Too few sectors say nothing of a formatter's order.
  const auto count = static_cast<int32_t>(records.size());
  if (count < kFewestInterleaved) {
    return 0;
  }
  // R is a byte, so 255 is the highest start.
  int32_t lowest = 255;
  for (const D88RecordHeader& record : records) {
    if (!SameKind(record, records.front())) {
      return 0;
    }
    lowest = std::min<int32_t>(lowest, record.r);
  }
  // place[k]: where sector R = lowest + k is stored.
  std::vector<int32_t> place(static_cast<size_t>(count), -1);
  for (int32_t i = 0; i < count; ++i) {
    const int32_t k = records[static_cast<size_t>(i)].r - lowest;
    // With count distinct k values all below count, place becomes a permutation. A gap in R or a
    // repeated R refuses the track.
    if (k >= count || place[static_cast<size_t>(k)] >= 0) {
      return 0;
    }
    place[static_cast<size_t>(k)] = i;
  }
  // The places counted from the first sector's, around the track.
  const int32_t origin = place[0];
  for (int32_t& at : place) {
    // Rotates the places so that the lowest R's place is 0.
    at = (at - origin + count) % count;
  }
  const int32_t factor = place[1];
  // A factor of 1 is plain order, which FoldIds's runs already describe.
  if (factor <= 1) {
    return 0;
  }
  // Example: with 8 sectors and factor 2 the places are 0,2,4,6,1,3,5,7. That is the track stored
  // as R1,R5,R2,R6,R3,R7,R4,R8, which gives factor 2.
  return InterleavedPlaces(count, factor) == place ? factor : 0;
}

}  // namespace

std::vector<int32_t> InterleavedPlaces(int32_t count, int32_t factor) {
  std::vector<int32_t> places;
  std::vector<bool> taken(static_cast<size_t>(count), false);
  int32_t at = 0;
  for (int32_t k = 0; k < count; ++k) {
    // A taken place is skipped forward, wrapping around the track. A free place always remains,
    // because fewer than count places are taken.
    while (taken[static_cast<size_t>(at)]) {
      at = (at + 1) % count;
    }
    taken[static_cast<size_t>(at)] = true;
    places.push_back(at);
    at = (at + factor) % count;
  }
  return places;
}

std::vector<IdGroup> FoldIds(const std::vector<D88RecordHeader>& records) {
  std::vector<IdGroup> groups;
  if (const int32_t factor = Interleave(records); factor > 0) {
    IdGroup group = GroupOf(records.front());
    for (const D88RecordHeader& record : records) {
      group.firstR = std::min<int32_t>(group.firstR, record.r);
      group.lastR = std::max<int32_t>(group.lastR, record.r);
    }
    group.interleave = factor;
    groups.push_back(group);
    return groups;
  }
  const size_t count = records.size();
  for (size_t i = 0; i < count;) {
    const D88RecordHeader& first = records[i];
    // A group is either one ID repeated, or R counting up by one.
    const bool repeated = i + 1 < count && SameKind(records[i + 1], first) &&
                          records[i + 1].r == first.r;
    size_t last = i;
    while (last + 1 < count) {
      const D88RecordHeader& next = records[last + 1];
      const int32_t wantedR =
          repeated ? first.r : first.r + static_cast<int32_t>(last + 1 - i);
      if (!SameKind(next, first) || next.r != wantedR) {
        break;
      }
      ++last;
    }
    IdGroup group = GroupOf(first);
    if (repeated) {
      group.repeats = static_cast<int32_t>(last - i + 1);
    } else {
      // For a repeated ID, lastR stays equal to firstR and repeats counts the copies.
      group.lastR = records[last].r;
    }
    groups.push_back(group);
    // Every record lands in exactly one group, and no records give no groups.
    i = last + 1;
  }
  return groups;
}

}  // namespace d88
