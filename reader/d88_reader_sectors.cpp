// D88Reader's sector operations: walks through a track's records, read
// through the reader's window on the file.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "d88reader/d88_reader.h"

namespace d88 {

namespace {

// Most sectors one walk looks for at once: a run wants consecutive R on a
// track, and R is one byte, so one track's part of a run never needs more.
constexpr int32_t kMaxBatch = 256;
// Most tracks one walk serves. Tracks whose table entries are equal are
// one and the same walk, so a run asks one walk for the sectors of all of
// them: a damaged image that points many tracks at one long chain of
// records is then walked once, not once per track.
constexpr int32_t kMaxBatchTracks = 16;

}  // namespace

// A walk through a track's records, from its first record on.
struct D88Reader::Walk {
  int64_t position;  // file position of the current record
  int32_t index;     // its position in the track, from 0
};

// A sector record header, decoded.
struct D88Reader::RecordHeader {
  uint8_t id[4];  // C, H, R, N
  int32_t count;  // the records its track claims to hold
  int32_t size;   // data bytes after the header
  int64_t data;   // file position of the data
};

// What one walk looks for: the next sectors of a run, on the tracks that
// share the walk. Group g is track (first track + g), cylinder c, head h,
// R from r to r + count - 1; its sectors are found[first] onwards.
struct D88Reader::Batch {
  struct Group {
    int32_t c;
    int32_t h;
    int32_t r;
    int32_t count;
    int32_t first;
  };
  int32_t track;
  int32_t n;
  int32_t groups;
  int32_t sectors;
  Group group[kMaxBatchTracks];
};

// The first record a walk found with one of the IDs it looked for.
struct D88Reader::FoundRecord {
  bool found = false;
  int64_t data;    // file position of its data
  int32_t size;    // its data bytes
  int32_t claims;  // the records its track claims to hold
  int32_t index;   // its position in the track, from 0
};

void D88Reader::DropWindow() {
  windowStart = -1;
  windowLength = 0;
}

// The common case, kept small enough to inline into the walks: the bytes
// are in the window already.
inline const uint8_t* D88Reader::Peek(int64_t position, int32_t size) {
  if (memory != nullptr) {
    return position >= 0 && position <= memorySize - size ? memory + position
                                                          : nullptr;
  }
  const int64_t offset = position - windowStart;
  if (offset >= 0 && offset + size <= windowLength) {
    return window + offset;
  }
  return Refill(position, size);
}

// The file position where the bytes in hand end: those of the memory, or
// of the window. After a Peek that succeeded, every byte from its position
// up to here is in hand, in one piece.
inline int64_t D88Reader::HeldEnd() const {
  return memory != nullptr ? memorySize : windowStart + windowLength;
}

// While the window holds bytes, the stream stands right after them: every
// other read of the stream drops the window first. So the window can move
// on through a track by reading on, without a seek. It never holds a byte
// at or past kMaxFileSize.
const uint8_t* D88Reader::Refill(int64_t position, int32_t size) {
  if (position < 0 || position >= kMaxFileSize) {
    return nullptr;
  }
  const int64_t end = windowStart + windowLength;
  const bool inside = windowStart >= 0 && position >= windowStart;
  // A window shorter than its size ends where the file (or the reader's
  // reach) does.
  if (inside && windowLength < kWindowSize) {
    return nullptr;
  }
  int32_t kept = 0;
  if (inside && position <= end) {
    // Keep what the window holds from `position` on and read on after it.
    kept = static_cast<int32_t>(end - position);
    std::memmove(window, window + (position - windowStart),
                 static_cast<size_t>(kept));
  } else if (!SeekTo(position)) {
    return nullptr;
  }
  windowStart = position;
  const int64_t reach = kMaxFileSize - position;
  const int32_t room =
      reach < kWindowSize ? static_cast<int32_t>(reach) : kWindowSize;
  windowLength =
      kept + static_cast<int32_t>(std::fread(
                 window + kept, 1, static_cast<size_t>(room - kept), file));
  return windowLength >= size ? window : nullptr;
}

bool D88Reader::SeekTo(int64_t position) {
  DropWindow();
  return position <= LONG_MAX &&
         std::fseek(file, static_cast<long>(position), SEEK_SET) == 0;
}

bool D88Reader::ReadExactly(int64_t position, uint8_t* out, int32_t size,
                            bool& failed) {
  failed = false;
  if (memory != nullptr) {
    const uint8_t* bytes = Peek(position, size);
    if (bytes != nullptr) {
      std::memcpy(out, bytes, static_cast<size_t>(size));
    }
    return bytes != nullptr;
  }
  if (file == nullptr || position < 0 || position > kMaxFileSize - size ||
      !SeekTo(position)) {
    return false;
  }
  if (std::fread(out, 1, static_cast<size_t>(size), file) ==
      static_cast<size_t>(size)) {
    return true;
  }
  failed = std::ferror(file) != 0;
  return false;
}

int32_t D88Reader::Copy(int64_t position, uint8_t* out, int32_t size) {
  if (size <= 0) {
    return 0;
  }
  const uint8_t* bytes = Peek(position, size);
  int32_t got = size;
  if (bytes == nullptr && memory != nullptr) {
    // The source ends inside the range: what exists of it, if anything.
    if (position < 0 || position >= memorySize) {
      return 0;
    }
    bytes = memory + position;
    got = static_cast<int32_t>(memorySize - position);
  } else if (bytes == nullptr) {
    // The file ends inside the range: the window holds what exists of it,
    // if anything.
    const int64_t end = windowStart + windowLength;
    if (windowStart < 0 || position < windowStart || position >= end) {
      return 0;
    }
    bytes = window + (position - windowStart);
    got = static_cast<int32_t>(end - position);
  }
  if (out != nullptr) {
    std::memcpy(out, bytes, static_cast<size_t>(got));
  }
  return got;
}

D88Stop D88Reader::StartWalk(int32_t track, Walk& walk) const {
  if ((file == nullptr && memory == nullptr) || imageOffset < 0) {
    return D88Stop::kNoImage;
  }
  if (track < 0 || track >= kTrackCount) {
    return D88Stop::kTrackOutsideTable;
  }
  // 0 marks an absent track. An entry past the disk size points outside the
  // image, and one of 2 GiB or more (negative here) cannot be reached; both
  // count as absent. A disk size of 2 GiB or more is negative here, so every
  // entry is past it. After a failed selection no image is selected.
  const int32_t offset = trackOffsets[track];
  if (offset == 0) {
    return D88Stop::kTrackAbsent;
  }
  if (offset < 0) {
    return D88Stop::kTrackUnreachable;
  }
  if (diskSize < 0) {
    return D88Stop::kDiskSizeUnusable;
  }
  if (offset > diskSize) {
    return D88Stop::kTrackPastImage;
  }
  if (offset > INT32_MAX - imageOffset) {
    return D88Stop::kTrackUnreachable;
  }
  walk.position = static_cast<int64_t>(imageOffset) + offset;
  walk.index = 0;
  return D88Stop::kNone;
}

inline bool D88Reader::ReadRecordHeader(const Walk& walk,
                                        RecordHeader& record) {
  const uint8_t* bytes = Peek(walk.position, kSectorHeaderSize);
  if (bytes == nullptr) {
    return false;
  }
  for (int32_t k = 0; k < 4; ++k) {
    record.id[k] = bytes[k];
  }
  record.count = ReadLe16(bytes + kSectorCountOffset);
  record.size = ReadLe16(bytes + kDataSizeOffset);
  record.data = walk.position + kSectorHeaderSize;
  return true;
}

inline bool D88Reader::SkipToNextRecord(Walk& walk,
                                        const RecordHeader& record) {
  if (walk.index == record.count - 1) {
    return false;
  }
  walk.position = record.data + record.size;
  ++walk.index;
  return true;
}

namespace {

D88SectorLocation NoLocation(D88Stop stop) {
  D88SectorLocation where{};
  where.stop = stop;
  where.trackStart = -1;
  return where;
}

}  // namespace

bool D88Reader::LocateTrack(int32_t track, D88SectorLocation& where) {
  Walk walk{};
  where = NoLocation(StartWalk(track, walk));
  if (where.stop != D88Stop::kNone) {
    return false;
  }
  where.trackStart = walk.position;
  where.recordOffset = walk.position;
  RecordHeader record;
  if (!ReadRecordHeader(walk, record)) {
    where.stop = D88Stop::kFileEndsBeforeTrack;
    return false;
  }
  where.sectorCount = record.count;
  where.dataSize = record.size;
  return true;
}

D88SectorLocation D88Reader::FindRecords(const Batch& batch,
                                         FoundRecord* found) {
  Walk walk{};
  D88SectorLocation end = NoLocation(StartWalk(batch.track, walk));
  if (end.stop != D88Stop::kNone) {
    return end;
  }
  end.trackStart = walk.position;
  // Every search starts at the track's first record. A walk has three ends:
  // a record claiming 0 records, the first record with the ID, and the
  // record whose position its count names the last. A file that ends
  // first ends it too. Looking for several IDs in one walk finds what a
  // search from the first record for each would find, since a search ends
  // at its first match, and the walk's other ends do not depend on the ID.
  // Tracks with the same table entry have the same walk, so one walk
  // serves them all.
  int32_t missing = batch.sectors;
  // A quick test that passes over most records no group can want: bit
  // (2C + H) mod 64 is set for each group's cylinder and head, so a record
  // whose bit is clear is none of them (a walk through a long chain of
  // unwanted records spends most of its time here).
  uint64_t wanted = 0;
  for (int32_t g = 0; g < batch.groups; ++g) {
    const uint32_t key = static_cast<uint32_t>(batch.group[g].c) * 2U +
                         static_cast<uint32_t>(batch.group[g].h);
    wanted |= uint64_t{1} << (key & 63U);
  }
  // The walk's place, kept in locals while it runs: the record at file
  // position `position`, the `index`th of its track; and the cylinder and
  // head bits, as above, of every record it has passed.
  int64_t position = walk.position;
  int32_t index = 0;
  uint64_t passed = 0;
  // A walk from the same first record passes the same records, and the
  // last one passed none that ends a walk. If it passed none that this one
  // wants either, this one would only pass them again: it goes on from
  // where that one ended. (Tracks that many others point at, such as a
  // long chain of records, are then walked once, not once per search.)
  if (lastWalk.start == position && (lastWalk.passed & wanted) == 0) {
    position = lastWalk.end;
    index = lastWalk.index;
    passed = lastWalk.passed;
  }
  // Ends the walk at the record there, whose header is `header` (nullptr
  // when the source ends inside it), and notes how far it got.
  auto endAt = [this, &end, &passed](D88Stop stop, int64_t at, int32_t records,
                                     const uint8_t* header) {
    if (lastWalk.start != end.trackStart || lastWalk.end <= at) {
      lastWalk = {end.trackStart, at, records, passed};
    }
    end.stop = stop;
    end.recordOffset = at;
    end.records = records + (header != nullptr ? 1 : 0);
    end.sectorCount =
        header != nullptr ? ReadLe16(header + kSectorCountOffset) : 0;
    end.dataSize = header != nullptr ? ReadLe16(header + kDataSizeOffset) : 0;
    return end;
  };
  for (;;) {
    // The bytes in hand from the current record on: a whole window, or the
    // rest of the memory. The records inside them are walked without
    // asking the source again, which is most of a long walk's time.
    const uint8_t* bytes = Peek(position, kSectorHeaderSize);
    if (bytes == nullptr) {
      return endAt(
          index == 0 ? D88Stop::kFileEndsBeforeTrack : D88Stop::kFileEndsInWalk,
          position, index, nullptr);
    }
    const int64_t start = position;
    const int64_t last = HeldEnd() - kSectorHeaderSize;
    while (position <= last) {
      const uint8_t* header = bytes + (position - start);
      const int32_t count = ReadLe16(header + kSectorCountOffset);
      if (count == 0) {
        return endAt(D88Stop::kZeroCount, position, index, header);
      }
      if (header[3] == batch.n &&
          ((wanted >> ((header[0] * 2U + header[1]) & 63U)) & 1U) != 0) {
        for (int32_t g = 0; g < batch.groups; ++g) {
          const Batch::Group& group = batch.group[g];
          const int64_t k = int64_t{header[2]} - group.r;
          if (header[0] != group.c || header[1] != group.h || k < 0 ||
              k >= group.count) {
            continue;
          }
          FoundRecord& sector = found[group.first + k];
          if (!sector.found) {
            sector.found = true;
            sector.data = position + kSectorHeaderSize;
            sector.size = ReadLe16(header + kDataSizeOffset);
            sector.claims = count;
            sector.index = index;
            --missing;
          }
        }
        if (missing == 0) {
          return endAt(D88Stop::kNone, position, index, header);
        }
      }
      if (index == count - 1) {
        return endAt(D88Stop::kLastRecord, position, index, header);
      }
      passed |= uint64_t{1} << ((header[0] * 2U + header[1]) & 63U);
      position += kSectorHeaderSize + ReadLe16(header + kDataSizeOffset);
      ++index;
    }
  }
}

bool D88Reader::Search(int32_t track, int32_t c, int32_t h, int32_t r,
                       int32_t n, D88SectorLocation& where) {
  // The walk ends at the record it finds, so its end is where that is.
  Batch batch{};
  batch.track = track;
  batch.n = n;
  batch.groups = 1;
  batch.sectors = 1;
  batch.group[0] = {c, h, r, 1, 0};
  FoundRecord record;
  where = FindRecords(batch, &record);
  return record.found;
}

int32_t D88Reader::ReadSector(int32_t track, int32_t c, int32_t h, int32_t r,
                              int32_t n, uint8_t* buffer, int32_t length) {
  D88SectorLocation where;
  if (length <= 0 || !Search(track, c, h, r, n, where)) {
    return 0;
  }
  // Only what actually arrived counts: a file that ends inside the data
  // must not pass off the caller's old buffer bytes as sector data.
  return Copy(where.recordOffset + kSectorHeaderSize, buffer,
              where.dataSize < length ? where.dataSize : length);
}

bool D88Reader::LocateSector(int32_t track, int32_t c, int32_t h, int32_t r,
                             int32_t n, D88SectorLocation& where) {
  return Search(track, c, h, r, n, where);
}

int32_t D88Reader::ReadSectors(int32_t track, int32_t c, int32_t h, int32_t r,
                               int32_t n, uint8_t* buffer, int32_t length) {
  return Run(track, c, h, r, n, length, buffer, nullptr);
}

int32_t D88Reader::LocateSectors(int32_t track, int32_t c, int32_t h, int32_t r,
                                 int32_t n, int32_t length, D88RunMap& map) {
  return Run(track, c, h, r, n, length, nullptr, &map);
}

int32_t D88Reader::Run(int32_t track, int32_t c, int32_t h, int32_t r,
                       int32_t n, int32_t length, uint8_t* buffer,
                       D88RunMap* map) {
  int32_t total = 0;
  // Ends the run: what a map says about where and why.
  auto stopAt = [&](const D88SectorLocation& where) {
    if (map != nullptr) {
      map->total = total;
      map->stop = where.stop;
      map->track = track;
      map->c = c;
      map->h = h;
      map->r = r;
      map->n = n;
      map->where = where;
    }
    return total;
  };
  if (map != nullptr) {
    map->count = 0;
    map->walkCount = 0;
  }
  // 128 << n must stay a positive int32_t.
  if (n < 0 || n > 23) {
    return stopAt(NoLocation(D88Stop::kBadSizeCode));
  }
  int32_t chunk = 128 << n;
  while (total < length) {
    // The run's next sectors: R counts up by one until the run wraps to the
    // next track, which joins the walk when its table entry is this
    // track's, until the batch is full or the run has all it wants.
    const int64_t left =
        (static_cast<int64_t>(length) - total + chunk - 1) / chunk;
    Batch batch{};
    batch.track = track;
    batch.n = n;
    for (int32_t nextTrack = track, nextC = c, nextH = h, nextR = r;;) {
      if (batch.sectors == 0 ||
          int64_t{nextTrack} != int64_t{track} + batch.groups - 1) {
        batch.group[batch.groups++] = {nextC, nextH, nextR, 0, batch.sectors};
      }
      ++batch.group[batch.groups - 1].count;
      ++batch.sectors;
      const int32_t before = nextR;
      const int32_t beforeTrack = nextTrack;
      const int32_t beforeH = nextH;
      NextSector(nextTrack, nextC, nextH, nextR);
      if (batch.sectors == kMaxBatch || batch.sectors == left) {
        break;
      }
      if (nextTrack == beforeTrack) {
        // Still on this track: the walk can look for R + 1 only.
        if (nextH != beforeH || int64_t{nextR} != int64_t{before} + 1) {
          break;
        }
      } else if (batch.groups == kMaxBatchTracks ||
                 nextTrack != beforeTrack + 1 || track < 0 ||
                 nextTrack >= kTrackCount ||
                 trackOffsets[nextTrack] != trackOffsets[track]) {
        break;
      }
    }

    // One walk finds the first record of each. How the walk ended is where
    // every sector it did not find stops the run.
    FoundRecord found[kMaxBatch];
    const D88SectorLocation end = FindRecords(batch, found);
    if (map != nullptr && end.trackStart >= 0) {
      if (map->walks != nullptr && map->walkCount < map->walkCapacity) {
        // The header the walk ended at was read whole, unless the file
        // ended inside it.
        const bool read = end.stop != D88Stop::kFileEndsBeforeTrack &&
                          end.stop != D88Stop::kFileEndsInWalk;
        map->walks[map->walkCount] = {
            track, end.trackStart,
            end.recordOffset + (read ? kSectorHeaderSize : 0)};
      }
      ++map->walkCount;
    }

    // Then their data, in run order, up to the first that is missing or
    // falls short of its chunk.
    for (int32_t k = 0; k < batch.sectors; ++k) {
      if (length - total < chunk) {
        chunk = length - total;
      }
      const FoundRecord& sector = found[k];
      if (!sector.found) {
        return stopAt(end);
      }
      const int32_t wanted = sector.size < chunk ? sector.size : chunk;
      const int32_t got = Copy(
          sector.data, buffer != nullptr ? buffer + total : nullptr, wanted);
      if (map != nullptr && got > 0) {
        if (map->count < map->capacity) {
          D88Chunk& piece = map->chunks[map->count];
          piece.offset = sector.data;
          piece.length = got;
          piece.recordOffset = sector.data - kSectorHeaderSize;
          piece.whole = got == chunk;
          piece.track = track;
          piece.c = static_cast<uint8_t>(c);
          piece.h = static_cast<uint8_t>(h);
          piece.r = static_cast<uint8_t>(r);
          piece.n = static_cast<uint8_t>(n);
          piece.record = sector.index;
        }
        ++map->count;
      }
      if (got < chunk) {
        D88SectorLocation where{};
        where.stop =
            got < wanted ? D88Stop::kFileEndsInData : D88Stop::kShortData;
        where.trackStart = end.trackStart;
        where.records = sector.index + 1;
        where.recordOffset = sector.data - kSectorHeaderSize;
        where.sectorCount = sector.claims;
        where.dataSize = sector.size;
        return stopAt(where);
      }
      total += chunk;
      NextSector(track, c, h, r);
    }
  }
  return stopAt(NoLocation(D88Stop::kNone));
}

void D88Reader::NextSector(int32_t& track, int32_t& c, int32_t& h,
                           int32_t& r) const {
  // Values past the format's ranges find nothing; they only must not
  // overflow.
  auto up = [](int32_t& value) {
    if (value < INT32_MAX) {
      ++value;
    }
  };
  if (r == lastSector) {
    up(track);
    if (h == 0) {
      h = 1;
    } else {
      h = 0;
      up(c);
    }
    r = firstSector;
  } else {
    up(r);
  }
}

bool D88Reader::StartTrackWalk(int32_t track, D88TrackWalk& walk) {
  Walk start{};
  walk.track = track;
  walk.stop = StartWalk(track, start);
  walk.position = start.position;
  walk.index = 0;
  return walk.stop == D88Stop::kNone;
}

bool D88Reader::NextRecord(D88TrackWalk& walk, D88RecordHeader& header) {
  // A record claiming 0 records is listed like any other: this walk ends
  // at the record whose position its count names the last, or where the
  // file ends.
  if (walk.stop != D88Stop::kNone) {
    return false;
  }
  Walk step{walk.position, walk.index};
  RecordHeader record;
  if (!ReadRecordHeader(step, record)) {
    walk.stop = walk.index == 0 ? D88Stop::kFileEndsBeforeTrack
                                : D88Stop::kFileEndsInWalk;
    return false;
  }
  // The header is where ReadRecordHeader has just read it.
  const uint8_t* bytes = Peek(walk.position, kSectorHeaderSize);
  header.offset = walk.position - imageOffset;
  header.c = bytes[0];
  header.h = bytes[1];
  header.r = bytes[2];
  header.n = bytes[3];
  header.sectorCount = record.count;
  header.dataSize = record.size;
  std::memcpy(header.flags, bytes + kSectorFlagsOffset, sizeof header.flags);
  if (!SkipToNextRecord(step, record)) {
    walk.stop = D88Stop::kLastRecord;
  }
  walk.position = step.position;
  walk.index = step.index;
  return true;
}

bool D88Reader::ReadRecordHeaderAt(int64_t fileOffset,
                                   D88RecordHeader& header) {
  if ((file == nullptr && memory == nullptr) || imageOffset < 0) {
    return false;
  }
  D88TrackWalk walk{};
  walk.position = fileOffset;
  walk.stop = D88Stop::kNone;
  return NextRecord(walk, header);
}

int32_t D88Reader::ReadSectorIds(int32_t track, uint8_t* buffer,
                                 int32_t length) {
  D88TrackWalk walk;
  if (!StartTrackWalk(track, walk)) {
    return 0;
  }
  D88RecordHeader header;
  int32_t total = 0;
  while (length - total >= 4 && NextRecord(walk, header)) {
    buffer[total] = header.c;
    buffer[total + 1] = header.h;
    buffer[total + 2] = header.r;
    buffer[total + 3] = header.n;
    total += 4;
  }
  return total;
}

int32_t D88Reader::ReadRecordHeaders(int32_t track, D88RecordHeader* headers,
                                     int32_t count) {
  D88TrackWalk walk;
  if (count <= 0 || !StartTrackWalk(track, walk)) {
    return 0;
  }
  int32_t listed = 0;
  while (listed < count && NextRecord(walk, headers[listed])) {
    ++listed;
  }
  return listed;
}

int32_t D88Reader::ReadRecordData(const D88RecordHeader& header,
                                  uint8_t* buffer, int32_t length) {
  if ((file == nullptr && memory == nullptr) || imageOffset < 0 ||
      length <= 0 || header.offset < 0 || header.dataSize <= 0) {
    return 0;
  }
  // A data size field holds at most 65,535, which the window holds.
  int32_t wanted = header.dataSize < length ? header.dataSize : length;
  if (wanted > kWindowSize) {
    wanted = kWindowSize;
  }
  return Copy(imageOffset + header.offset + kSectorHeaderSize, buffer, wanted);
}

}  // namespace d88
