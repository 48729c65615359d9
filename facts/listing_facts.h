// What is known about a D88 file, gathered once through D88Reader's public
// interface for d88ls and the page to print as text or as JSON: the disk
// images, their tracks and record headers, what looks damaged, and what
// d88cut does with the first image (cut_facts.h). Facts are kinds and
// numbers; words/words.h makes the sentences.
#ifndef D88CUT_FACTS_LISTING_FACTS_H_
#define D88CUT_FACTS_LISTING_FACTS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "cut_facts.h"
#include "d88_filesystem.h"
#include "d88reader/d88_reader.h"
#include "fact_kind.h"

namespace d88 {

// Most records listed for one track. A track holds at most a few dozen
// sectors, but a damaged one can run on into the records stored after it.
inline constexpr int32_t kMaxListedRecords = 256;

struct TrackNote {
  TrackNote() = default;
  explicit TrackNote(FactKind kind) : kind(kind) {}

  FactKind kind = FactKind::kOddIds;
  // The records the note is about (kShortData, kLongData, kStatus,
  // kDeleted), the listing cap (kListCut), or the records the walk reaches
  // (kClaimsDiffer, kRunsOn, kOddIds).
  int32_t count = 0;
  // What the first record claims (kListCut, kClaimsDiffer, kRunsOn).
  int32_t claims = 0;
  // The status byte (kStatus).
  uint8_t status = 0;
  // The other track (kSameAsTrack, kInsideTrack, kRunsOn).
  int32_t track = -1;
  // The table entry, as an unsigned value (kInsideHeader, kInsideTrack,
  // kTrackPastImage, kTrackUnreachable, kFileEndsBeforeTrack,
  // kDiskSizeUnusable).
  int64_t entry = 0;
  // The image's disk size field, unsigned (kTrackPastImage,
  // kDiskSizeUnusable).
  int64_t diskSize = 0;
  // The size codes (kMixedSizes), or the R of each sector (kStatus,
  // kDeleted).
  std::vector<int32_t> values;
};

struct TrackFacts {
  int32_t track = 0;
  // The track table entry, as stored.
  int32_t offset = 0;
  // The records the track's walk reaches, in stored order, at most
  // kMaxListedRecords of them. For an unformatted track, its all-zero
  // records.
  std::vector<D88RecordHeader> records;
  // The walk goes on past the last record listed.
  bool truncated = false;
  // The track's first record is all zeros: a track that was never
  // formatted, imaged as zeros.
  bool unformatted = false;
  // Why the track has no records (D88Stop::kNone when it has).
  D88Stop lookup = D88Stop::kNone;
  std::vector<TrackNote> notes;
};

// A media type that does not fit the tracks the image holds.
enum class MediaMismatch {
  kNone,
  kUnknownType,    // the byte is none of the types the format defines
  kTrackTooLarge,  // a track holds more data than the media's tracks can
  kTooManyTracks,  // tracks past the media's last cylinder
};

// The disk's own file system, as filesystem/ recognised and listed it: its
// kind and layout, and every file and folder in directory order, damaged
// ones with their damage. Kind kNone with no files: none recognised.
struct FileSystemFacts {
  FileSystemInfo info;
  std::vector<DiskFile> files;
};

struct ImageFacts {
  int32_t index = 0;
  // False when the image's header could not be read at selection time.
  bool readable = false;
  // The name's bytes, up to the first NUL.
  std::string name;
  int32_t mediaType = -1;
  // Header byte 26: kWriteProtected, 0, or another value.
  int32_t writeProtect = 0;
  int32_t diskSize = 0;
  // The track table's real length: kTrackCount, or fewer when the first
  // track starts inside the 688-byte header, at byte 32 + 4 x entries
  // (the rest of the header is then the first record).
  int32_t tableEntries = kTrackCount;
  // Where the header ends: 688 bytes, or less with a shorter table.
  int64_t HeaderEnd() const {
    return kTrackTableOffset + int64_t{4} * tableEntries;
  }
  // Tracks whose table entry is not 0, in index order, within the table.
  std::vector<TrackFacts> tracks;
  MediaMismatch mediaMismatch = MediaMismatch::kNone;
  // The most data one track holds, and the highest track index that holds
  // records: what a media type mismatch is about.
  int32_t largestTrack = 0;
  int32_t lastTrack = -1;
  FileSystemFacts fileSystem;
};

struct ListingFacts {
  std::vector<ImageFacts> images;
  std::vector<CutFacts> cuts;
  // Bytes of the file after the last complete image (or the whole file
  // when it holds none); -1 when the size cannot be told.
  int64_t trailingBytes = 0;
};

// Gathers everything about the file open in `reader`, selecting each image
// in turn; leaves the reader with d88cut's image and sector range selected.
ListingFacts GatherFacts(D88Reader& reader);

// The file system of the image selected in `reader`.
FileSystemFacts GatherFileSystem(D88Reader& reader);

// The facts of image `index`, which it leaves selected in `reader`.
ImageFacts GatherImage(D88Reader& reader, int32_t index);

// The facts of one selected image's track: its records and notes (notes
// that compare it with other tracks are added by GatherFacts).
TrackFacts GatherTrack(D88Reader& reader, int32_t track);

}  // namespace d88

#endif  // D88CUT_FACTS_LISTING_FACTS_H_
