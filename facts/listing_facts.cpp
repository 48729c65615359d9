#include "listing_facts.h"

#include <algorithm>
#include <set>
#include <utility>

#include "records.h"

namespace d88 {

namespace {

// A double-density track at 300 rpm passes 6,250 bytes under the head in
// one turn, gaps and headers included: more data than that on a 2D or 2DD
// disk's track means the media type is wrong.
constexpr int32_t kDoubleDensityTrackBytes = 6250;
// A 2D disk has 40 cylinders, some drives reach 42: 84 track indexes.
constexpr int32_t k2DTracks = 84;

bool AllZero(const D88RecordHeader& record) {
  if (record.c != 0 || record.h != 0 || record.r != 0 || record.n != 0 ||
      record.sectorCount != 0 || record.dataSize != 0) {
    return false;
  }
  for (const uint8_t byte : record.flags) {
    if (byte != 0) {
      return false;
    }
  }
  return true;
}

int64_t Unsigned(int32_t value) { return static_cast<uint32_t>(value); }

int64_t RecordEnd(const D88RecordHeader& record) {
  return record.offset + kSectorHeaderSize + record.dataSize;
}

// Notes on what the track's own records show: a walk that does not end
// where its first record says, data sizes that differ from the size code,
// mixed sizes, IDs other than R 1 to N of one cylinder and head, sectors
// the drive did not read cleanly or that are deleted.
void NoteRecords(TrackFacts& track) {
  track.notes.clear();
  const auto& records = track.records;
  const auto listed = static_cast<int32_t>(records.size());
  const int32_t claims = records.front().sectorCount;
  if (track.truncated) {
    TrackNote note{FactKind::kListCut};
    note.count = kMaxListedRecords;
    note.claims = claims;
    track.notes.push_back(note);
  } else if (claims != listed) {
    TrackNote note{FactKind::kClaimsDiffer};
    note.claims = claims;
    note.count = listed;
    track.notes.push_back(note);
  }

  int32_t shortData = 0;
  int32_t longData = 0;
  std::set<int32_t> sizeCodes;
  std::set<int32_t> rs;
  bool oneCylinderAndHead = true;
  // Marked sectors, by status byte, and deleted ones.
  std::vector<TrackNote> statuses;
  TrackNote deleted{FactKind::kDeleted};
  for (const D88RecordHeader& record : records) {
    const int64_t length = SectorLength(record.n);
    if (record.dataSize < length) {
      ++shortData;
    } else if (record.dataSize > length) {
      ++longData;
    }
    sizeCodes.insert(record.n);
    rs.insert(record.r);
    if (record.c != records.front().c || record.h != records.front().h) {
      oneCylinderAndHead = false;
    }
    if (IsDeleted(record)) {
      ++deleted.count;
      deleted.values.push_back(record.r);
    }
    // Deleted data is said by the note on deleted sectors.
    if (record.Status() != kStatusOk && record.Status() != kStatusDeletedData) {
      auto same = std::find_if(statuses.begin(), statuses.end(),
                               [&](const TrackNote& note) {
                                 return note.status == record.Status();
                               });
      if (same == statuses.end()) {
        TrackNote note{FactKind::kStatus};
        note.status = record.Status();
        statuses.push_back(note);
        same = statuses.end() - 1;
      }
      ++same->count;
      same->values.push_back(record.r);
    }
  }
  if (shortData > 0) {
    TrackNote note{FactKind::kShortData};
    note.count = shortData;
    track.notes.push_back(note);
  }
  if (longData > 0) {
    TrackNote note{FactKind::kLongData};
    note.count = longData;
    track.notes.push_back(note);
  }
  if (sizeCodes.size() > 1) {
    TrackNote note{FactKind::kMixedSizes};
    note.values.assign(sizeCodes.begin(), sizeCodes.end());
    track.notes.push_back(note);
  }
  const bool oneToN = static_cast<int32_t>(rs.size()) == listed &&
                      *rs.begin() == 1 && *rs.rbegin() == listed;
  if (!oneCylinderAndHead || !oneToN) {
    TrackNote note{FactKind::kOddIds};
    note.count = listed;
    track.notes.push_back(note);
  }
  track.notes.insert(track.notes.end(), statuses.begin(), statuses.end());
  if (deleted.count > 0) {
    track.notes.push_back(deleted);
  }
}

// A track whose walk goes on into the first record of another track runs
// on into that track: its own records end there, and the rest are listed
// with the track they belong to. A record is the other track's when its
// cylinder or head differ from the first record's, or when the walk has
// passed the records the first record claims. Otherwise the other track's
// entry points into this track's records (NoteEntries says so).
void CutRunsOn(ImageFacts& image) {
  for (TrackFacts& track : image.tracks) {
    if (track.records.empty() || track.unformatted) {
      continue;
    }
    const D88RecordHeader& first = track.records.front();
    for (size_t i = 1; i < track.records.size(); ++i) {
      const D88RecordHeader& record = track.records[i];
      if (record.c == first.c && record.h == first.h &&
          static_cast<int32_t>(i) < first.sectorCount) {
        continue;
      }
      const int64_t at = record.offset;
      const auto other = std::find_if(
          image.tracks.begin(), image.tracks.end(), [&](const TrackFacts& t) {
            return &t != &track && !t.records.empty() &&
                   Unsigned(t.offset) == at;
          });
      if (other == image.tracks.end()) {
        continue;
      }
      track.records.resize(i);
      track.truncated = false;
      NoteRecords(track);
      // What the counts say is told by this note instead.
      track.notes.erase(std::remove_if(track.notes.begin(), track.notes.end(),
                                       [](const TrackNote& note) {
                                         return note.kind ==
                                                FactKind::kClaimsDiffer;
                                       }),
                        track.notes.end());
      TrackNote note{FactKind::kRunsOn};
      note.track = other->track;
      note.claims = first.sectorCount;
      note.count = static_cast<int32_t>(i);
      track.notes.insert(track.notes.begin(), note);
      break;
    }
  }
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
                     return Unsigned(a->offset) < Unsigned(b->offset);
                   });
  const TrackFacts* previous = nullptr;  // the last well-placed track
  const TrackFacts* sameStart = nullptr;
  for (TrackFacts* track : stored) {
    const int64_t entry = Unsigned(track->offset);
    std::vector<TrackNote> notes;
    TrackNote note;
    note.entry = entry;
    note.diskSize = Unsigned(image.diskSize);
    if (track->records.empty()) {
      switch (track->lookup) {
        case D88Stop::kTrackPastImage:
        case D88Stop::kDiskSizeUnusable:
        case D88Stop::kTrackUnreachable:
          note.kind = KindOf(track->lookup);
          break;
        default:
          note.kind = FactKind::kFileEndsBeforeTrack;
          break;
      }
      notes.push_back(note);
    } else if (entry < image.HeaderEnd()) {
      // What header bytes read as records says nothing worth a note.
      track->notes.clear();
      note.kind = FactKind::kInsideHeader;
      notes.push_back(note);
    } else if (sameStart != nullptr && sameStart->offset == track->offset) {
      note.kind = FactKind::kSameAsTrack;
      note.track = sameStart->track;
      notes.push_back(note);
    } else if (previous != nullptr && !previous->records.empty() &&
               entry > Unsigned(previous->offset) &&
               entry < RecordEnd(previous->records.back())) {
      // Inside the records the track before it holds: strictly inside one
      // of them, or at the start of one its first record counts as its own.
      note.kind = FactKind::kInsideTrack;
      note.track = previous->track;
      notes.push_back(note);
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

void CheckMedia(ImageFacts& image) {
  for (const TrackFacts& track : image.tracks) {
    if (track.records.empty() || track.unformatted ||
        Unsigned(track.offset) < image.HeaderEnd()) {
      continue;
    }
    int32_t bytes = 0;
    for (const D88RecordHeader& record : track.records) {
      bytes += record.dataSize;
    }
    image.largestTrack = std::max(image.largestTrack, bytes);
    image.lastTrack = std::max(image.lastTrack, track.track);
  }
  switch (image.mediaType) {
    case 0x00:  // 2D
    case 0x10:  // 2DD
    case 0x30:  // 1D
    case 0x40:  // 1DD
      if (image.largestTrack > kDoubleDensityTrackBytes) {
        image.mediaMismatch = MediaMismatch::kTrackTooLarge;
      } else if (image.mediaType == 0x00 && image.lastTrack >= k2DTracks) {
        image.mediaMismatch = MediaMismatch::kTooManyTracks;
      }
      break;
    case 0x20:  // 2HD
      break;
    default:
      image.mediaMismatch = MediaMismatch::kUnknownType;
      break;
  }
}

}  // namespace

TrackFacts GatherTrack(D88Reader& reader, int32_t track) {
  TrackFacts facts;
  facts.track = track;
  facts.offset = reader.GetTrackOffset(track);
  // The track's listing walk, up to one record more than is listed, to
  // tell a full list from a cut one; the walk says why it has none.
  D88TrackWalk walk;
  D88RecordHeader header;
  if (reader.StartTrackWalk(track, walk)) {
    while (static_cast<int32_t>(facts.records.size()) <= kMaxListedRecords &&
           reader.NextRecord(walk, header)) {
      facts.records.push_back(header);
    }
  }
  if (facts.records.empty()) {
    facts.lookup = walk.stop;
    return facts;
  }
  if (AllZero(facts.records.front())) {
    // Zero records claim 0 records, so the listing's walk never ends at
    // one: the track is its run of zeros, whatever follows.
    facts.unformatted = true;
    const auto end =
        std::find_if_not(facts.records.begin(), facts.records.end(), AllZero);
    facts.records.erase(end, facts.records.end());
  }
  facts.truncated =
      static_cast<int32_t>(facts.records.size()) > kMaxListedRecords;
  if (facts.truncated) {
    facts.records.resize(kMaxListedRecords);
  }
  if (!facts.unformatted) {
    NoteRecords(facts);
  }
  return facts;
}

FileSystemFacts GatherFileSystem(D88Reader& reader) {
  const DiskFileSystem disk(reader);
  return FileSystemFacts{disk.Info(), disk.Files()};
}

ImageFacts GatherImage(D88Reader& reader, int32_t index) {
  ImageFacts image;
  image.index = index;
  image.readable = reader.SelectImage(index);
  if (!image.readable) {
    return image;
  }
  image.name = reader.GetDiskName();
  image.mediaType = reader.GetMediaType();
  image.writeProtect = reader.GetWriteProtect();
  image.diskSize = reader.GetDiskSize();
  image.tableEntries = reader.TableEntries();
  for (int32_t track = 0; track < image.tableEntries; ++track) {
    if (reader.GetTrackOffset(track) != 0) {
      image.tracks.push_back(GatherTrack(reader, track));
    }
  }
  CutRunsOn(image);
  NoteEntries(image);
  CheckMedia(image);
  image.fileSystem = GatherFileSystem(reader);
  return image;
}

ListingFacts GatherFacts(D88Reader& reader) {
  ListingFacts facts;
  int64_t end = 0;
  for (int32_t index = 0; index < reader.GetImageCount(); ++index) {
    facts.images.push_back(GatherImage(reader, index));
    if (facts.images.back().readable) {
      end = std::max(end, reader.GetImageOffset() +
                              Unsigned(facts.images.back().diskSize));
    }
  }
  // An image that cannot be read has lost its header since Open indexed it:
  // the file has changed, and what follows the images cannot be told.
  const int64_t size = reader.GetFileSize();
  const bool lastReadable =
      facts.images.empty() || facts.images.back().readable;
  facts.trailingBytes =
      size < 0 || !lastReadable ? -1 : std::max<int64_t>(0, size - end);
  facts.cuts = GatherCuts(reader);
  return facts;
}

}  // namespace d88
