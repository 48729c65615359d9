#include "cluster_chain.h"

namespace d88 {

ClusterChain FollowChain(const ClusterTable& table, int32_t start) {
  ClusterChain chain;
  const int32_t count = table.end > table.first ? table.end - table.first : 0;
  std::vector<bool> visited(static_cast<size_t>(count), false);
  int32_t from = -1;
  int32_t cluster = start;
  // Each step visits a new cluster or stops, so the loop ends after at
  // most `count` steps.
  for (;;) {
    FileDamage& damage = chain.damage;
    damage.cluster = from;
    damage.value = cluster;
    if (cluster < table.first || cluster >= table.end) {
      damage.kind = FileDamageKind::kOutOfRange;
      return chain;
    }
    const auto slot = static_cast<size_t>(cluster - table.first);
    if (visited[slot]) {
      damage.kind = FileDamageKind::kCycle;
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
    visited[slot] = true;
    chain.clusters.push_back(cluster);
    if (link.kind == ClusterLink::kInvalid) {
      damage.kind = FileDamageKind::kBadTableValue;
      damage.cluster = cluster;
      damage.value = link.value;
      return chain;
    }
    if (link.kind == ClusterLink::kLast) {
      chain.lastUsed = link.value;
      chain.damage = FileDamage{};
      return chain;
    }
    from = cluster;
    cluster = link.value;
  }
}

}  // namespace d88
