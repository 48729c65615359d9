/*
 * Builds the one sentence that says why a file's data cannot be followed. PointerSource names
 * where the wrong pointer sits, and FileDamageText picks the sentence by damage kind and fills it
 * with the damage's numbers. Whether units are called blocks or clusters is settled once from the
 * file system kind and passed down. Sentences about missing or short sectors, sizes, extents and
 * folder loops name no pointer.
 */
#include "fs_damage_words.h"

#include <cinttypes>

#include "text_format.h"

namespace d88 {

namespace {

// Where a wrong pointer was found: the file's directory entry, or the
// table entry of a cluster (block) of its chain.
std::string PointerSource(const Words& words, const FileDamage& damage,
                          bool blocks) {
  // A negative cluster marks the directory entry itself as the source. Cluster 0 or above is a
  // table entry, e.g. cluster 5 gives "the table entry of cluster 5".
  if (damage.cluster < 0) {
    return words.Tr("its directory entry");
  }
  // Each unit has its own whole sentence to translate. The number is filled in after the choice.
  return Format(blocks ? words.Tr("the table entry of block %d")
                       : words.Tr("the table entry of cluster %d"),
                damage.cluster);
}

}  // namespace

std::string FileDamageText(const Words& words, const FileDamage& damage,
                           FileSystemKind kind) {
  // Only CP/M speaks of blocks. Every other kind, kNone included, speaks of clusters.
  const bool blocks = kind == FileSystemKind::kCpm;
  // Made for every kind, though only the pointer sentences use it.
  const std::string from = PointerSource(words, damage, blocks);
  switch (damage.kind) {
    case FileDamageKind::kNone:
      // No damage gives an empty string.
      return {};
    case FileDamageKind::kCycle:
      // For CP/M the sentence names only the repeated block, with no pointer.
      if (blocks) {
        return Format(words.Tr("block %d is listed twice"), damage.value);
      }
      return Format(words.Tr("%s leads back to cluster %d, which the chain "
                             "passed already"),
                    from.c_str(), damage.value);
    case FileDamageKind::kOutOfRange:
      return Format(blocks ? words.Tr("%s points at block %d, which is no "
                                      "data block")
                           : words.Tr("%s points at cluster %d, which is no "
                                      "data cluster"),
                    from.c_str(), damage.value);
    case FileDamageKind::kFreeCluster:
      return Format(words.Tr("%s points at cluster %d, which the table marks "
                             "free"),
                    from.c_str(), damage.value);
    case FileDamageKind::kReservedCluster:
      return Format(blocks ? words.Tr("%s points at block %d, which is "
                                      "reserved")
                           : words.Tr("%s points at cluster %d, which is "
                                      "reserved"),
                    from.c_str(), damage.value);
    case FileDamageKind::kBadTableValue:
      // The raw table value is shown in hex, cast to unsigned for %X.
      return Format(words.Tr("%s holds 0x%X, which is neither a cluster nor "
                             "an end mark"),
                    from.c_str(), static_cast<unsigned>(damage.value));
    case FileDamageKind::kCrossLinked:
      return Format(blocks ? words.Tr("%s points at block %d, which a file "
                                      "listed earlier holds")
                           : words.Tr("%s points at cluster %d, which a file "
                                      "listed earlier holds"),
                    from.c_str(), damage.value);
    case FileDamageKind::kMissingSector:
      return Format(words.Tr("sector R%d of track index %d is not on the "
                             "disk"),
                    damage.r, damage.track);
    case FileDamageKind::kShortSector:
      return Format(words.Tr("sector R%d of track index %d holds %" PRId64
                             " of its %" PRId64 " bytes"),
                    damage.r, damage.track, damage.have, damage.want);
    case FileDamageKind::kSizeBeyondChain:
      // The plural follows want, the recorded size, and have is what the allocation holds, e.g.
      // want 5000 and have 4096 give "the recorded size of 5000 bytes is more than the 4096 bytes
      // its allocation holds".
      return Format(words.TrN("the recorded size of %" PRId64
                              " byte is more than the %" PRId64
                              " bytes its allocation holds",
                              "the recorded size of %" PRId64
                              " bytes is more than the %" PRId64
                              " bytes its allocation holds",
                              damage.want),
                    damage.want, damage.have);
    case FileDamageKind::kMissingExtent:
      // value is the extent's number and have the byte offset from which its bytes are missing.
      return Format(words.Tr("the directory entry of its extent %d is "
                             "missing (the bytes from %" PRId64 " on)"),
                    damage.value, damage.have);
    case FileDamageKind::kFolderLoop:
      // value is the folder's cluster that the walk had already read.
      return Format(words.Tr("its cluster %d is a folder read already"),
                    damage.value);
  }
  // Reached only for a kind value outside the listed cases; FileDamageWord gives its word.
  return FileDamageWord(damage.kind);
}

}  // namespace d88
