/*
 * Reports, for each row of the cut table, what reading its run with D88Reader yields and why it
 * stops short. GatherCuts selects the cut image and sector range, reads each row with ReadSectors,
 * then steps NextSector over the whole run to list the tracks it covers and note the sector it
 * wanted when it stopped. For a short run it blames a missing or unreadable image first; otherwise
 * Diagnose reads that track's record headers and retraces the walk to the record where reading
 * ends.
 */
#include "cut_analysis.h"

#include <cinttypes>
#include <cstdio>

#include "cut_table.h"
#include "text_format.h"

namespace {

// Most record headers examined to tell why a run stops on a track. A walk
// that goes on further (a damaged track running on through the file) is
// reported as such.
constexpr int32_t kMaxExaminedRecords = 65536;

void SetReason(StopFacts& stop, StopReason reason, const char* kind,
               std::string text) {
  stop.reason = reason;
  stop.kind = kind;
  stop.text = std::move(text);
}

// Why the sector (track, c, h, r, n) cannot be read as a whole chunk of
// `chunk` bytes from the selected image. Follows the walk ReadSector makes
// over the record headers ReadRecordHeaders lists: its three ends are a
// record claiming 0 records, the first record with the ID, and the record
// whose position its count names the last.
void Diagnose(D88Reader& reader, int32_t chunk, StopFacts& stop) {
  if (stop.track < 0 || stop.track >= kTrackCount) {
    SetReason(stop, StopReason::kTrackOutsideTable, "track-outside-table",
              Format("track index %d is past the track table, which ends "
                     "at %d",
                     stop.track, kTrackCount - 1));
    return;
  }
  std::vector<D88RecordHeader> records(kMaxExaminedRecords);
  const int32_t count =
      reader.ReadRecordHeaders(stop.track, records.data(), kMaxExaminedRecords);
  // No header could be read, so the table entry tells an absent track apart from one past the disk
  // size or past the file's end.
  if (count == 0) {
    const int32_t entry = reader.GetTrackOffset(stop.track);
    const auto diskSize = static_cast<uint32_t>(reader.GetDiskSize());
    if (entry == 0) {
      SetReason(stop, StopReason::kTrackAbsent, "track-absent",
                "the track is absent (its table entry is 0)");
    } else if (static_cast<uint32_t>(entry) > diskSize) {
      SetReason(stop, StopReason::kTrackOutsideImage, "track-outside-image",
                Format("the track is absent: its table entry %" PRIu32
                       " points past the image's end (disk size %" PRIu32 ")",
                       static_cast<uint32_t>(entry), diskSize));
    } else {
      SetReason(stop, StopReason::kTrackUnreadable, "track-unreadable",
                Format("the file ends before the track's first record "
                       "(table entry %d)",
                       entry));
    }
    return;
  }

  // Holds the first record with the wanted C, H and R but another N; it is added to each later
  // text, so a near miss is shown.
  std::string otherN;
  for (int32_t i = 0; i < count; ++i) {
    const D88RecordHeader& record = records[static_cast<size_t>(i)];
    // A count of 0 ends the walk at once, so it is checked before the record's ID.
    if (record.sectorCount == 0) {
      SetReason(stop, StopReason::kZeroCount, "zero-count",
                Format("the track's walk ends before it, at record %d, "
                       "which claims 0 records",
                       i + 1));
      return;
    }
    if (record.c == stop.c && record.h == stop.h && record.r == stop.r) {
      if (record.n == stop.n) {
        // With the ID and N matching, the stop comes from the data: it is shorter than one chunk,
        // or else long enough but cut off by the end of the file.
        if (record.dataSize < chunk) {
          SetReason(stop, StopReason::kShortData, "short-data",
                    Format("the sector holds %d bytes of data, fewer than %d",
                           record.dataSize, chunk));
        } else {
          SetReason(stop, StopReason::kFileEndsInData, "file-ends-in-data",
                    "the file ends inside the sector's data");
        }
        return;
      }
      if (otherN.empty()) {
        otherN = Format("; C%d H%d R%d is there with N%d", record.c, record.h,
                        record.r, record.n);
      }
    }
    // Each record's own count sets where the walk ends: a record claiming 16 at position 16 (i ==
    // 15) is the last one walked.
    if (i == record.sectorCount - 1) {
      SetReason(stop, StopReason::kNoSuchRecord, "no-such-record",
                Format("no record with that ID on the track: its walk ends "
                       "at record %d, which claims %d records",
                       i + 1, record.sectorCount) +
                    otherN);
      return;
    }
  }
  // Every slot was filled, so the walk may go on past the records examined; with fewer, the file
  // ended first.
  if (count == kMaxExaminedRecords) {
    SetReason(stop, StopReason::kBeyondExamined, "beyond-examined",
              Format("not among the first %d records of the track's walk, "
                     "which goes on (the records' counts never end it)",
                     kMaxExaminedRecords) +
                  otherN);
  } else {
    SetReason(stop, StopReason::kFileEndsInWalk, "file-ends-in-walk",
              Format("the file ends after %d records of the track's walk, "
                     "before the sector",
                     count) +
                  otherN);
  }
}

}  // namespace

std::vector<CutFacts> GatherCuts(D88Reader& reader) {
  const bool selected = reader.SelectImage(kCutImage);
  reader.SetSectorRange(kCutFirstSector, kCutLastSector);
  std::vector<CutFacts> cuts;
  for (const CutEntry& cut : kCutTable) {
    CutFacts facts;
    facts.name = cut.name;
    // A sector's size from its N: N1 gives 128 << 1 = 256 bytes.
    const int32_t chunk = 128 << cut.n;
    const int32_t wanted = cut.skip + cut.length;
    // Chunks the cut needs, rounded up: skip 0 and length 1000 with 256-byte chunks gives (1000 +
    // 255) / 256 = 4.
    facts.of = (wanted + chunk - 1) / chunk;

    std::vector<uint8_t> buffer(static_cast<size_t>(wanted));
    const int32_t got = reader.ReadSectors(cut.track, cut.c, cut.h, cut.r,
                                           cut.n, buffer.data(), wanted);
    // Only whole chunks count: 700 bytes read in 256-byte sectors is 2 sectors, so the stop is at
    // the third.
    facts.sectors = got / chunk;
    facts.written = got > 0;
    facts.stopped = facts.sectors < facts.of;

    // One step through the whole run: the tracks it covers, and the sector
    // it wanted when it stopped.
    StopFacts& stop = facts.stop;
    int32_t track = cut.track;
    int32_t c = cut.c;
    int32_t h = cut.h;
    int32_t r = cut.r;
    // The stop is recorded when k reaches the count read, so a run that read all its sectors
    // leaves stop at its defaults; a track index is added only when it differs from the last one
    // added.
    for (int32_t k = 0; k < facts.of; ++k) {
      if (k == facts.sectors) {
        stop.track = track;
        stop.c = c;
        stop.h = h;
        stop.r = r;
        stop.n = cut.n;
      }
      if (facts.tracks.empty() || facts.tracks.back() != track) {
        facts.tracks.push_back(track);
      }
      reader.NextSector(track, c, h, r);
    }
    // The image-level reasons come first, as a missing or unreadable image leaves no track to
    // diagnose.
    if (facts.stopped) {
      if (reader.GetImageCount() == 0) {
        SetReason(stop, StopReason::kNoImage, "no-image",
                  "the file holds no complete disk image");
      } else if (!selected) {
        SetReason(stop, StopReason::kImageUnreadable, "image-unreadable",
                  Format("image %d's header cannot be read", kCutImage));
      } else {
        Diagnose(reader, chunk, stop);
      }
    }
    cuts.push_back(std::move(facts));
  }
  return cuts;
}
