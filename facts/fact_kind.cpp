/*
 * Gives each FactKind its stable word, and checks at build time that a reader's stop becomes a
 * kind by value alone. KindWord looks the kind up in a table of kind and word pairs. NoteWord
 * reuses that word and drops a leading "track-" for notes shown under their track.
 */
#include "fact_kind.h"

#include <cstring>

namespace d88 {

namespace {

// KindOf converts by value: each of D88Stop's values has its kind's.
constexpr bool Mirrors(D88Stop stop, FactKind kind) {
  return static_cast<int32_t>(stop) == static_cast<int32_t>(kind);
}
// Each of D88Stop's values is checked against its kind's. If the two enums' values drift apart,
// the build stops here instead of KindOf quietly giving the wrong kind.
static_assert(Mirrors(D88Stop::kNone, FactKind::kNone));
static_assert(Mirrors(D88Stop::kNoImage, FactKind::kNoImage));
static_assert(Mirrors(D88Stop::kBadSizeCode, FactKind::kBadSizeCode));
static_assert(Mirrors(D88Stop::kTrackOutsideTable,
                      FactKind::kTrackOutsideTable));
static_assert(Mirrors(D88Stop::kTrackAbsent, FactKind::kTrackAbsent));
static_assert(Mirrors(D88Stop::kTrackPastImage, FactKind::kTrackPastImage));
static_assert(Mirrors(D88Stop::kDiskSizeUnusable, FactKind::kDiskSizeUnusable));
static_assert(Mirrors(D88Stop::kTrackUnreachable, FactKind::kTrackUnreachable));
static_assert(Mirrors(D88Stop::kFileEndsBeforeTrack,
                      FactKind::kFileEndsBeforeTrack));
static_assert(Mirrors(D88Stop::kFileEndsInWalk, FactKind::kFileEndsInWalk));
static_assert(Mirrors(D88Stop::kZeroCount, FactKind::kZeroCount));
static_assert(Mirrors(D88Stop::kLastRecord, FactKind::kLastRecord));
static_assert(Mirrors(D88Stop::kShortData, FactKind::kShortData));
static_assert(Mirrors(D88Stop::kFileEndsInData, FactKind::kFileEndsInData));

struct KindName {
  FactKind kind;
  const char* word;
};

// Programs read these words, so they are kept as they stand even where they differ from the enum
// names (kLastRecord is "no-such-record"). A kind left out of this table gets "" from KindWord.
constexpr KindName kKindNames[] = {
    {FactKind::kNone, "none"},
    {FactKind::kNoImage, "no-image"},
    {FactKind::kBadSizeCode, "bad-size-code"},
    {FactKind::kTrackOutsideTable, "track-outside-table"},
    {FactKind::kTrackAbsent, "track-absent"},
    {FactKind::kTrackPastImage, "track-outside-image"},
    {FactKind::kDiskSizeUnusable, "disk-size-too-large"},
    {FactKind::kTrackUnreachable, "track-unreachable"},
    {FactKind::kFileEndsBeforeTrack, "track-unreadable"},
    {FactKind::kFileEndsInWalk, "file-ends-in-walk"},
    {FactKind::kZeroCount, "zero-count"},
    {FactKind::kLastRecord, "no-such-record"},
    {FactKind::kShortData, "short-data"},
    {FactKind::kFileEndsInData, "file-ends-in-data"},
    {FactKind::kImageUnreadable, "image-unreadable"},
    {FactKind::kListCut, "list-cut"},
    {FactKind::kClaimsDiffer, "claims-differ"},
    {FactKind::kRunsOn, "runs-on"},
    {FactKind::kLongData, "long-data"},
    {FactKind::kMixedSizes, "mixed-sizes"},
    {FactKind::kOddIds, "odd-ids"},
    {FactKind::kStatus, "status"},
    {FactKind::kDeleted, "deleted"},
    {FactKind::kInsideHeader, "inside-header"},
    {FactKind::kSameAsTrack, "same-as-track"},
    {FactKind::kInsideTrack, "inside-track"},
};

constexpr char kTrackPrefix[] = "track-";

}  // namespace

const char* KindWord(FactKind kind) {
  // A plain search through the table, so the order of its rows does not matter.
  for (const KindName& name : kKindNames) {
    if (name.kind == kind) {
      return name.word;
    }
  }
  return "";
}

const char* NoteWord(FactKind kind) {
  const char* word = KindWord(kind);
  // sizeof counts the array's closing NUL, so the prefix is the 6 characters of "track-".
  const size_t prefix = sizeof kTrackPrefix - 1;
  // "track-outside-image" becomes "outside-image", while "short-data" comes back unchanged. An
  // empty word fails the compare at its NUL and is returned as it is.
  return std::strncmp(word, kTrackPrefix, prefix) == 0 ? word + prefix : word;
}

}  // namespace d88
