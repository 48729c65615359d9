// D88Reader's sector operations: walks through a track's records, read
// through the reader's window on the file.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "d88_reader.h"

namespace {

// Most sector IDs one walk of a track looks for at once; a run that wants
// more of one track (a sector range wider than this) walks it again for
// the rest.
constexpr int32_t kMaxPendingIds = 32;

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

void D88Reader::DropWindow() {
  windowStart = -1;
  windowLength = 0;
}

// The common case, kept small enough to inline into the walks: the bytes
// are in the window already.
inline const uint8_t* D88Reader::Peek(int64_t position, int32_t size) {
  const int64_t offset = position - windowStart;
  if (offset >= 0 && offset + size <= windowLength) {
    return window + offset;
  }
  return Refill(position, size);
}

// While the window holds bytes, the stream stands right after them: every
// other read of the stream drops the window first. So the window can move
// on through a track by reading on, without a seek.
const uint8_t* D88Reader::Refill(int64_t position, int32_t size) {
  const int64_t end = windowStart + windowLength;
  const bool inside = windowStart >= 0 && position >= windowStart;
  // A window shorter than its size ends where the file did.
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
  windowLength = kept + static_cast<int32_t>(std::fread(
                            window + kept, 1,
                            static_cast<size_t>(kWindowSize - kept), file));
  return windowLength >= size ? window : nullptr;
}

bool D88Reader::SeekTo(int64_t position) {
  DropWindow();
  return position <= LONG_MAX &&
         std::fseek(file, static_cast<long>(position), SEEK_SET) == 0;
}

int32_t D88Reader::Copy(int64_t position, uint8_t* out, int32_t size) {
  if (size > kWindowSize) {
    // Larger than the window: straight from the file.
    if (!SeekTo(position)) {
      return 0;
    }
    return static_cast<int32_t>(
        std::fread(out, 1, static_cast<size_t>(size), file));
  }
  const uint8_t* bytes = Peek(position, size);
  int32_t got = size;
  if (bytes == nullptr) {
    // The file ends inside the range: the window holds what exists of it,
    // if anything.
    const int64_t end = windowStart + windowLength;
    if (windowStart < 0 || position < windowStart || position >= end) {
      return 0;
    }
    bytes = window + (position - windowStart);
    got = static_cast<int32_t>(end - position);
  }
  std::memcpy(out, bytes, static_cast<size_t>(got));
  return got;
}

bool D88Reader::StartWalk(int32_t track, Walk& walk) const {
  if (file == nullptr || track < 0 || track >= kTrackCount) {
    return false;
  }
  // 0 marks an absent track. An entry past the disk size points outside the
  // image, and one of 2 GiB or more (negative here) cannot be reached; both
  // count as absent. After a failed selection the disk size is 0, so no
  // entry passes.
  const int32_t offset = trackOffsets[track];
  if (offset <= 0 || offset > diskSize || imageOffset < 0 ||
      offset > INT32_MAX - imageOffset) {
    return false;
  }
  walk.position = static_cast<int64_t>(imageOffset) + offset;
  walk.index = 0;
  return true;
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

int32_t D88Reader::ReadSector(int32_t track, int32_t c, int32_t h, int32_t r,
                              int32_t n, uint8_t* buffer, int32_t length) {
  Walk walk;
  if (length <= 0 || !StartWalk(track, walk)) {
    return 0;
  }
  // Every search starts at the track's first record. A walk has three ends:
  // a record claiming 0 records, the first record with the ID, and the
  // record whose position its count names the last. A file that ends
  // first ends it too.
  RecordHeader record;
  for (;;) {
    if (!ReadRecordHeader(walk, record) || record.count == 0) {
      return 0;
    }
    if (record.id[0] == c && record.id[1] == h && record.id[2] == r &&
        record.id[3] == n) {
      // Only what actually arrived counts: a file that ends inside the data
      // must not pass off the caller's old buffer bytes as sector data.
      return Copy(record.data, buffer,
                  record.size < length ? record.size : length);
    }
    if (!SkipToNextRecord(walk, record)) {
      return 0;
    }
  }
}

int32_t D88Reader::ReadSectors(int32_t track, int32_t c, int32_t h, int32_t r,
                               int32_t n, uint8_t* buffer, int32_t length) {
  // 128 << n must stay a positive int32_t.
  if (n < 0 || n > 23) {
    return 0;
  }
  int32_t chunk = 128 << n;
  int32_t total = 0;
  while (total < length) {
    // The run's next sectors on this track: R counts up until the run
    // wraps to the next track, or has all it wants.
    int32_t wanted[kMaxPendingIds];
    int32_t count = 0;
    const int64_t left =
        (static_cast<int64_t>(length) - total + chunk - 1) / chunk;
    for (int32_t next = r;;) {
      wanted[count++] = next;
      int32_t nextTrack = track;
      int32_t nextC = c;
      int32_t nextH = h;
      NextSector(nextTrack, nextC, nextH, next);
      if (count == kMaxPendingIds || count == left || nextTrack != track ||
          nextH != h || next == wanted[count - 1]) {
        break;
      }
    }

    // One walk finds the first record of each wanted ID: what a search
    // from the first record for each would find, since a search ends at
    // its first match, and the walk's other ends do not depend on the ID.
    int64_t data[kMaxPendingIds];
    int32_t size[kMaxPendingIds];
    bool found[kMaxPendingIds] = {};
    int32_t missing = count;
    Walk walk;
    if (StartWalk(track, walk)) {
      RecordHeader record;
      while (missing > 0 && ReadRecordHeader(walk, record) &&
             record.count != 0) {
        if (record.id[0] == c && record.id[1] == h && record.id[3] == n) {
          for (int32_t k = 0; k < count; ++k) {
            if (!found[k] && record.id[2] == wanted[k]) {
              found[k] = true;
              data[k] = record.data;
              size[k] = record.size;
              --missing;
              break;
            }
          }
        }
        if (!SkipToNextRecord(walk, record)) {
          break;
        }
      }
    }

    // Then their data, in run order, up to the first that is missing or
    // falls short of its chunk.
    for (int32_t k = 0; k < count; ++k) {
      if (length - total < chunk) {
        chunk = length - total;
      }
      if (!found[k] || Copy(data[k], buffer + total,
                            size[k] < chunk ? size[k] : chunk) < chunk) {
        return total;
      }
      total += chunk;
      NextSector(track, c, h, r);
    }
  }
  return total;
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

int32_t D88Reader::ReadSectorIds(int32_t track, uint8_t* buffer,
                                 int32_t length) {
  // Unlike ReadSector's, this walk lists a record claiming 0 records like
  // any other: it ends when the buffer is full, at the record whose
  // position its count names the last, or where the file ends.
  Walk walk;
  if (!StartWalk(track, walk)) {
    return 0;
  }
  RecordHeader record;
  int32_t total = 0;
  while (length - total >= 4 && ReadRecordHeader(walk, record)) {
    for (int32_t k = 0; k < 4; ++k) {
      buffer[total + k] = record.id[k];
    }
    total += 4;
    if (!SkipToNextRecord(walk, record)) {
      break;
    }
  }
  return total;
}

int32_t D88Reader::ReadRecordHeaders(int32_t track, D88RecordHeader* headers,
                                     int32_t count) {
  // The same walk as ReadSectorIds.
  Walk walk;
  if (count <= 0 || !StartWalk(track, walk)) {
    return 0;
  }
  RecordHeader record;
  int32_t listed = 0;
  while (listed < count && ReadRecordHeader(walk, record)) {
    D88RecordHeader& header = headers[listed++];
    header.offset = walk.position - imageOffset;
    header.c = record.id[0];
    header.h = record.id[1];
    header.r = record.id[2];
    header.n = record.id[3];
    header.sectorCount = record.count;
    header.dataSize = record.size;
    // The header is in the window: ReadRecordHeader has just read it.
    std::memcpy(header.flags,
                Peek(walk.position, kSectorHeaderSize) + kSectorFlagsOffset,
                sizeof header.flags);
    if (!SkipToNextRecord(walk, record)) {
      break;
    }
  }
  return listed;
}
