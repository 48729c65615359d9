// Following a file's chain through a cluster table: the one loop every
// table-based file system here shares, bounded by the cluster count.
#ifndef D88CUT_FILESYSTEM_CLUSTER_CHAIN_H_
#define D88CUT_FILESYSTEM_CLUSTER_CHAIN_H_

#include <cstdint>
#include <functional>
#include <vector>

#include "d88_filesystem.h"

namespace d88 {

// What a cluster's table entry says.
struct ClusterLink {
  enum Kind : int32_t {
    kNext,      // the file goes on at `value`
    kLast,      // the file ends here; `value` sectors used (-1: all)
    kFree,      // the cluster is free
    kReserved,  // reserved for the system, or marked bad
    kInvalid,   // a value the format does not allow (`value`)
  };
  Kind kind = kInvalid;
  int32_t value = -1;
};

struct ClusterTable {
  // The data clusters are first .. end - 1.
  int32_t first = 0;
  int32_t end = 0;
  // Reads a data cluster's entry.
  std::function<ClusterLink(int32_t)> entry;
  // Which chain took each data cluster (0: none yet), and how many chains
  // were followed: kept across the files of a listing, so that a cluster
  // is passed by one chain at most and the listing's work stays bounded
  // by the cluster count, however the files' chains cross.
  std::vector<int32_t> owner;
  int32_t chains = 0;
};

struct ClusterChain {
  // The clusters followed, in order, up to the damage if any.
  std::vector<int32_t> clusters;
  // Sectors used of the last cluster (-1: all of it); meaningful when
  // undamaged.
  int32_t lastUsed = -1;
  FileDamage damage;
};

// Follows the chain from `start`, which the directory names. Stops at the
// end mark, or at the first damage: a pointer outside the data clusters,
// at a free or reserved cluster, back to a cluster this chain passed
// already, at one an earlier chain of the table took, or an entry with a
// value the format does not allow.
ClusterChain FollowChain(ClusterTable& table, int32_t start);

}  // namespace d88

#endif  // D88CUT_FILESYSTEM_CLUSTER_CHAIN_H_
