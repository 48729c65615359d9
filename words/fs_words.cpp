/*
 * Words the damage of a file on the disk's own file system. Unit names a cluster or block by its
 * number, and Pointer names where the wrong pointer sits, using Unit. DamageText builds each
 * kind's sentence from both. The unit is formatted first and put into the sentence through %s, so
 * one message serves CP/M and the other file systems.
 */
#include "fs_words.h"

#include <cinttypes>

#include "text_format.h"

namespace d88 {

namespace {

// "cluster 5" or "block 5".
std::string Unit(const Words& words, FileSystemKind kind, int32_t number) {
  // CP/M gets "block N". Every other kind, kNone included, gets "cluster N".
  return kind == FileSystemKind::kCpm
             ? Format(words.Tr("block %" PRId32), number)
             : Format(words.Tr("cluster %" PRId32), number);
}

// What points: the directory entry (cluster -1), or a cluster's table
// entry.
std::string Pointer(const Words& words, const FileDamage& damage,
                    FileSystemKind kind) {
  // A negative cluster means the directory entry; 0 and above is a table entry, e.g. cluster 5
  // gives "the table entry of cluster 5", or "the table entry of block 5" for CP/M.
  if (damage.cluster < 0) return words.Tr("the directory entry");
  return Format(words.Tr("the table entry of %s"),
                Unit(words, kind, damage.cluster).c_str());
}

}  // namespace

std::string DamageText(const Words& words, const FileDamage& damage,
                       FileSystemKind kind) {
  // Both phrases are made up front for every kind, even for sentences that use neither.
  const std::string pointer = Pointer(words, damage, kind);
  const std::string value = Unit(words, kind, damage.value);
  switch (damage.kind) {
    case FileDamageKind::kNone:
      return "";
    case FileDamageKind::kCycle:
      // CP/M's sentence names only the repeated block, with no pointer.
      if (kind == FileSystemKind::kCpm) {
        return Format(words.Tr("%s is listed twice"), value.c_str());
      }
      return Format(words.Tr("%s leads back to %s, which the file passed "
                             "already"),
                    pointer.c_str(), value.c_str());
    case FileDamageKind::kOutOfRange:
      return Format(words.Tr("%s points at %s, which is not on the disk"),
                    pointer.c_str(), value.c_str());
    case FileDamageKind::kFreeCluster:
      return Format(words.Tr("%s points at %s, which the table marks free"),
                    pointer.c_str(), value.c_str());
    case FileDamageKind::kReservedCluster:
      return Format(words.Tr("%s points at %s, which is reserved for the "
                             "system or marked bad"),
                    pointer.c_str(), value.c_str());
    case FileDamageKind::kBadTableValue:
      // The raw value is cast to uint32_t to match PRIX32, e.g. 300 prints as "0x12C".
      return Format(words.Tr("%s holds 0x%" PRIX32 ", which is neither a "
                             "place nor an end mark"),
                    pointer.c_str(), static_cast<uint32_t>(damage.value));
    case FileDamageKind::kCrossLinked:
      return Format(words.Tr("%s points at %s, which a file or folder listed "
                             "before it holds already"),
                    pointer.c_str(), value.c_str());
    case FileDamageKind::kMissingSector:
      // Track index first, then R, in the order the arguments follow.
      return Format(words.Tr("track index %" PRId32 " has no sector R%" PRId32),
                    damage.track, damage.r);
    case FileDamageKind::kShortSector:
      // The plural follows have, the bytes present, e.g. have 1 and want 256 give "track index 3,
      // sector R2, holds 1 byte of 256".
      return Format(words.TrN("track index %" PRId32 ", sector R%" PRId32
                              ", holds %" PRId64 " byte of %" PRId64,
                              "track index %" PRId32 ", sector R%" PRId32
                              ", holds %" PRId64 " bytes of %" PRId64,
                              damage.have),
                    damage.track, damage.r, damage.have, damage.want);
    case FileDamageKind::kSizeBeyondChain:
      // Here the plural follows want, the size the directory records, and have is what the
      // allocation holds.
      return Format(words.TrN("the directory records %" PRId64 " byte, but "
                              "its allocation holds %" PRId64,
                              "the directory records %" PRId64 " bytes, but "
                              "its allocation holds %" PRId64,
                              damage.want),
                    damage.want, damage.have);
    case FileDamageKind::kMissingExtent:
      // value is the extent's number and have the offset from which its bytes are missing.
      return Format(words.Tr("the directory entry for its extent %" PRId32
                             " is missing (the bytes from %" PRId64 " on)"),
                    damage.value, damage.have);
    case FileDamageKind::kFolderLoop:
      // value names the folder's cluster or block, which the walk had read before.
      return Format(words.Tr("the folder at %s was read already (a folder "
                             "inside itself)"),
                    value.c_str());
  }
  // Only a kind value outside the listed cases reaches this line; FileDamageWord gives its word.
  return FileDamageWord(damage.kind);
}

}  // namespace d88
