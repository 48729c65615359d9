/*
 * Walks one file's chain through a ClusterTable. Each cluster taken is stamped in table.owner with
 * a new chain number, so a later visit tells a loop in this chain apart from a cluster an earlier
 * chain took. Each step prefills the damage with the cluster whose entry pointed here (-1 for the
 * start) and the pointer, so any stop reports where the bad link came from.
 */
#include "cluster_chain.h"

namespace d88 {

ClusterChain FollowChain(ClusterTable& table, int32_t start) {
  ClusterChain chain;
  // owner is sized on the first call, and later calls keep its stamps. When end is not above
  // first, the count is 0 and every start is out of range.
  const int32_t count = table.end > table.first ? table.end - table.first : 0;
  table.owner.resize(static_cast<size_t>(count), 0);
  // Chain numbers start at 1, so 0 keeps meaning "not taken".
  const int32_t self = ++table.chains;
  int32_t from = -1;
  int32_t cluster = start;
  // Each step takes a cluster no chain has taken, or stops: the loop ends
  // after at most `count` steps, and all chains of the table together
  // take no more.
  for (;;) {
    FileDamage& damage = chain.damage;
    damage.cluster = from;
    damage.value = cluster;
    if (cluster < table.first || cluster >= table.end) {
      damage.kind = FileDamageKind::kOutOfRange;
      return chain;
    }
    const auto slot = static_cast<size_t>(cluster - table.first);
    if (table.owner[slot] == self) {
      damage.kind = FileDamageKind::kCycle;
      return chain;
    }
    if (table.owner[slot] != 0) {
      damage.kind = FileDamageKind::kCrossLinked;
      return chain;
    }
    const ClusterLink link = table.entry(cluster);
    if (link.kind == ClusterLink::kFree) {
      damage.kind = FileDamageKind::kFreeCluster;
      return chain;
    }
    if (link.kind == ClusterLink::kReserved) {
      damage.kind = FileDamageKind::kReservedCluster;
      return chain;
    }
    // The cluster is taken before its entry is judged, so an invalid entry's cluster is listed and
    // the damage names that cluster and its value, not the pointer into it.
    table.owner[slot] = self;
    chain.clusters.push_back(cluster);
    if (link.kind == ClusterLink::kInvalid) {
      damage.kind = FileDamageKind::kBadTableValue;
      damage.cluster = cluster;
      damage.value = link.value;
      return chain;
    }
    if (link.kind == ClusterLink::kLast) {
      chain.lastUsed = link.value;
      // Clears the damage that was prefilled for this step.
      chain.damage = FileDamage{};
      return chain;
    }
    from = cluster;
    cluster = link.value;
  }
}

}  // namespace d88
