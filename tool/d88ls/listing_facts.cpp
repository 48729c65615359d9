#include "listing_facts.h"

#include <algorithm>
#include <cinttypes>
#include <set>
#include <utility>

#include "text_format.h"

namespace {

const char* Plural(int32_t count, const char* one, const char* many) {
  return count == 1 ? one : many;
}

// Notes on what the track's own records show: a walk that does not end
// where its counts say, data sizes that differ from the size code, mixed
// sizes, IDs other than R 1 to N of one cylinder and head, flag bytes.
void NoteRecords(TrackFacts& track) {
  const auto& records = track.records;
  const auto listed = static_cast<int32_t>(records.size());
  const int32_t claims = records.front().sectorCount;
  if (track.truncated) {
    track.notes.push_back(
        {"list-cut", Format("the list stops at %d records; the track's walk "
                            "goes on (the first record claims %d)",
                            kMaxListedRecords, claims)});
  } else if (claims != listed) {
    track.notes.push_back(
        {"claims-differ",
         Format("the first record claims %d %s; the "
                "track's walk reaches %d",
                claims, Plural(claims, "record", "records"), listed)});
  }

  int32_t shortData = 0;
  int32_t longData = 0;
  int32_t flagged = 0;
  std::set<int32_t> sizeCodes;
  std::set<int32_t> rs;
  bool oneCylinderAndHead = true;
  for (const D88RecordHeader& record : records) {
    const int32_t length = SectorLength(record.n);
    if (length < 0 || record.dataSize > length) {
      ++longData;
    } else if (record.dataSize < length) {
      ++shortData;
    }
    if (HasFlags(record)) {
      ++flagged;
    }
    sizeCodes.insert(record.n);
    rs.insert(record.r);
    if (record.c != records.front().c || record.h != records.front().h) {
      oneCylinderAndHead = false;
    }
  }
  if (shortData > 0) {
    track.notes.push_back(
        {"short-data",
         Format("%d %s less data than %s size code says", shortData,
                Plural(shortData, "sector holds", "sectors hold"),
                Plural(shortData, "its", "their"))});
  }
  if (longData > 0) {
    track.notes.push_back(
        {"long-data", Format("%d %s more data than %s size code says", longData,
                             Plural(longData, "sector holds", "sectors hold"),
                             Plural(longData, "its", "their"))});
  }
  if (sizeCodes.size() > 1) {
    std::string codes;
    for (const int32_t n : sizeCodes) {
      codes += Format("%sN%d", codes.empty() ? "" : ", ", n);
    }
    track.notes.push_back({"mixed-sizes", "sector sizes differ: " + codes});
  }
  const bool oneToN = static_cast<int32_t>(rs.size()) == listed &&
                      *rs.begin() == 1 && *rs.rbegin() == listed;
  if (!oneCylinderAndHead || !oneToN) {
    track.notes.push_back(
        {"odd-ids", Format("the IDs are not R 1 to %d of one cylinder and "
                           "head",
                           listed)});
  }
  if (flagged > 0) {
    track.notes.push_back(
        {"flags",
         Format("%d %s non-zero flag bytes (header bytes 6 to 13)", flagged,
                Plural(flagged, "record has", "records have"))});
  }
}

// Where `track`'s own records end: after the record where a search of the
// track stops (one claiming 0 records, or the one its count names the
// last), or after the last record listed.
int64_t TrackEnd(const TrackFacts& track) {
  const auto& records = track.records;
  size_t last = records.size() - 1;
  for (size_t i = 0; i < records.size(); ++i) {
    if (records[i].sectorCount == 0 ||
        static_cast<int64_t>(i) == records[i].sectorCount - 1) {
      last = i;
      break;
    }
  }
  return records[last].offset + kSectorHeaderSize + records[last].dataSize;
}

// Notes that compare a track's table entry with the image: an entry that
// leads to no record, one inside the image header, one equal to another
// track's, and one that starts inside the records of the track stored
// before it. Tracks are taken in the order they are stored; a track whose
// entry is itself misplaced is not blamed for the tracks after it.
void NoteEntries(ImageFacts& image) {
  std::vector<TrackFacts*> stored;
  for (TrackFacts& track : image.tracks) {
    stored.push_back(&track);
  }
  std::stable_sort(stored.begin(), stored.end(),
                   [](const TrackFacts* a, const TrackFacts* b) {
                     return static_cast<uint32_t>(a->offset) <
                            static_cast<uint32_t>(b->offset);
                   });
  const TrackFacts* previous = nullptr;  // the last well-placed track
  const TrackFacts* sameStart = nullptr;
  for (TrackFacts* track : stored) {
    const auto entry = static_cast<uint32_t>(track->offset);
    std::vector<TrackNote> notes;
    if (track->records.empty()) {
      const auto diskSize = static_cast<uint32_t>(image.diskSize);
      notes.push_back(
          entry > diskSize
              ? TrackNote{"outside-image",
                          Format("table entry %" PRIu32 " points past the "
                                 "image's end (disk size %" PRIu32 ")",
                                 entry, diskSize)}
              : TrackNote{"unreadable",
                          Format("table entry %" PRIu32 ": the file ends "
                                 "before the track's first record",
                                 entry)});
    } else if (entry < static_cast<uint32_t>(kImageHeaderSize)) {
      // What header bytes read as records says nothing worth a note.
      track->notes.clear();
      notes.push_back({"inside-header", Format("table entry %" PRIu32
                                               " points inside the image's "
                                               "%d-byte header",
                                               entry, kImageHeaderSize)});
    } else if (sameStart != nullptr && sameStart->offset == track->offset) {
      notes.push_back({"same-as-track",
                       Format("starts where track %d starts: the same records",
                              sameStart->track)});
    } else if (previous != nullptr && entry < TrackEnd(*previous)) {
      notes.push_back(
          {"inside-track", Format("starts inside track %d's records, at offset "
                                  "%" PRIu32,
                                  previous->track, entry)});
    } else {
      previous = track;
    }
    if (!track->records.empty() &&
        (sameStart == nullptr || sameStart->offset != track->offset)) {
      sameStart = track;
    }
    // What is wrong with the entry comes before what its records show.
    track->notes.insert(track->notes.begin(), notes.begin(), notes.end());
  }
}

}  // namespace

int32_t SectorLength(int32_t n) { return n <= 9 ? 128 << n : -1; }

bool HasFlags(const D88RecordHeader& record) {
  for (const uint8_t byte : record.flags) {
    if (byte != 0) {
      return true;
    }
  }
  return false;
}

TrackFacts GatherTrack(D88Reader& reader, int32_t track) {
  TrackFacts facts;
  facts.track = track;
  facts.offset = reader.GetTrackOffset(track);
  // One entry more than is listed, to tell a full list from a cut one.
  facts.records.resize(kMaxListedRecords + 1);
  const int32_t count = reader.ReadRecordHeaders(track, facts.records.data(),
                                                 kMaxListedRecords + 1);
  facts.truncated = count > kMaxListedRecords;
  facts.records.resize(
      static_cast<size_t>(facts.truncated ? kMaxListedRecords : count));
  if (!facts.records.empty()) {
    NoteRecords(facts);
  }
  return facts;
}

ListingFacts GatherFacts(D88Reader& reader) {
  ListingFacts facts;
  for (int32_t index = 0; index < reader.GetImageCount(); ++index) {
    ImageFacts image;
    image.index = index;
    image.readable = reader.SelectImage(index);
    if (image.readable) {
      image.name = reader.GetDiskName();
      image.mediaType = reader.GetMediaType();
      image.diskSize = reader.GetDiskSize();
      for (int32_t track = 0; track < kTrackCount; ++track) {
        if (reader.GetTrackOffset(track) != 0) {
          image.tracks.push_back(GatherTrack(reader, track));
        }
      }
      NoteEntries(image);
    }
    facts.images.push_back(std::move(image));
  }
  facts.cuts = GatherCuts(reader);
  return facts;
}
