// An independent model of the reader's walks, straight over a file's bytes
// in memory: no window, no batching, one search from the track's first
// record for every sector, as the format describes it. The reader's tests
// compare its reads and maps with this.
#ifndef D88CUT_TESTS_D88_READER_MODEL_H_
#define D88CUT_TESTS_D88_READER_MODEL_H_

#include <cstdint>
#include <vector>

#include "d88_image_writer.h"
#include "d88reader/d88_reader.h"

namespace d88 {

namespace d88test {

// Keeps only a reference to the file's bytes, so the file must outlive the model; the header and
// track table are decoded once here, and SetSectorRange decides how ReadSectors steps from one
// sector to the next.
class ReaderModel {
 public:
  // Image 0 of `file`, as SelectImage(0) loads it.
  explicit ReaderModel(const d88image::Bytes& file) : bytes(file) {
    // Files shorter than 688 bytes leave the disk size and every table entry at zero; Lookup then
    // reports kNoImage before any entry is consulted.
    if (bytes.size() >= 688) {
      // Little-endian values above INT32_MAX turn negative through Le32's cast, which Lookup
      // reports as kDiskSizeUnusable.
      diskSize = Le32(28);
      for (int t = 0; t < kTrackCount; ++t) tableEntries[t] = Le32(32 + 4 * t);
    }
  }

  // ReadSectors wraps R from `last` back to `first`; the defaults are 1 and 16.
  void SetSectorRange(int32_t first, int32_t last) {
    firstSector = first;
    lastSector = last;
  }

  // One search; fills `where` as LocateSector does.
  bool Search(int32_t track, int32_t c, int32_t h, int32_t r, int32_t n,
              D88SectorLocation& where) const {
    where = D88SectorLocation{};
    where.trackStart = -1;
    where.stop = Lookup(track);
    // A table failure leaves trackStart at -1, which tells ReadSectors to record no search range.
    if (where.stop != D88Stop::kNone) return false;
    int64_t position = tableEntries[track];
    where.trackStart = position;
    // The loop ends only through a return; the count that marks the last record is re-read from
    // each header.
    for (int32_t i = 0;; ++i) {
      where.recordOffset = position;
      // A header needs all 16 bytes inside both the file and kMaxFileSize; records counts only
      // whole headers, and count and size are zeroed because none were read.
      if (!Has(position, 16)) {
        where.stop =
            i == 0 ? D88Stop::kFileEndsBeforeTrack : D88Stop::kFileEndsInWalk;
        where.records = i;
        where.sectorCount = where.dataSize = 0;
        return false;
      }
      const uint8_t* header = bytes.data() + position;
      where.records = i + 1;
      where.sectorCount = header[4] | header[5] << 8;
      where.dataSize = header[14] | header[15] << 8;
      // Checked before the match, so a matching header whose count is zero still fails.
      if (where.sectorCount == 0) {
        where.stop = D88Stop::kZeroCount;
        return false;
      }
      if (header[0] == c && header[1] == h && header[2] == r &&
          header[3] == n) {
        return true;
      }
      // With a count of 3, records 0, 1 and 2 are examined, and a mismatch at the third ends the
      // walk.
      if (i == where.sectorCount - 1) {
        where.stop = D88Stop::kLastRecord;
        return false;
      }
      // The next header starts right after this record's data, whose length comes from this
      // header.
      position += 16 + where.dataSize;
    }
  }

  // Bytes of the sector's data that exist, at most `length`.
  int32_t ReadSector(int32_t track, int32_t c, int32_t h, int32_t r, int32_t n,
                     uint8_t* out, int32_t length) const {
    D88SectorLocation where;
    // A zero or negative length returns 0 without searching.
    if (length <= 0 || !Search(track, c, h, r, n, where)) return 0;
    return Copy(where.recordOffset + 16,
                where.dataSize < length ? where.dataSize : length, out);
  }

  // A run as a search per sector; the map as LocateSectors fills it.
  int32_t ReadSectors(int32_t track, int32_t c, int32_t h, int32_t r, int32_t n,
                      uint8_t* out, int32_t length,
                      std::vector<D88Chunk>* chunks = nullptr,
                      D88Stop* stop = nullptr, int32_t* stopR = nullptr,
                      std::vector<D88WalkRange>* searches = nullptr) const {
    if (stop != nullptr) *stop = D88Stop::kNone;
    // Rejecting codes above 23 keeps 128 << n within int32: code 23 gives 2^30.
    if (n < 0 || n > 23) {
      if (stop != nullptr) *stop = D88Stop::kBadSizeCode;
      return 0;
    }
    int32_t chunk = 128 << n;
    int32_t total = 0;
    while (total < length) {
      // Only the final chunk is shortened: with n = 1 and length 600, the chunks are 256, 256 and
      // 88.
      if (length - total < chunk) chunk = length - total;
      D88SectorLocation where;
      const bool found = Search(track, c, h, r, n, where);
      // The headers this search read: from the track's first to the one it
      // ended at, whole unless the file ended inside it.
      if (searches != nullptr && where.trackStart >= 0) {
        // The ended-at header counts as read unless the file ran out inside it.
        const bool read = where.stop != D88Stop::kFileEndsBeforeTrack &&
                          where.stop != D88Stop::kFileEndsInWalk;
        searches->push_back(
            {track, where.trackStart, where.recordOffset + (read ? 16 : 0)});
      }
      if (!found) {
        if (stop != nullptr) *stop = where.stop;
        if (stopR != nullptr) *stopR = r;
        return total;
      }
      // The record's own data size caps the copy, and Copy may return less if the file ends first.
      const int32_t wanted = where.dataSize < chunk ? where.dataSize : chunk;
      const int32_t got = Copy(where.recordOffset + 16, wanted,
                               out != nullptr ? out + total : nullptr);
      if (chunks != nullptr && got > 0) {
        D88Chunk piece{};
        piece.offset = where.recordOffset + 16;
        piece.length = got;
        piece.recordOffset = where.recordOffset;
        // Whole only when this record supplied the full chunk.
        piece.whole = got == chunk;
        piece.track = track;
        // records is a count, so the zero-based index of the found record is one less.
        piece.record = where.records - 1;
        chunks->push_back(piece);
      }
      // A partial chunk's bytes are copied to `out` but not added to the total returned.
      if (got < chunk) {
        if (stop != nullptr) {
          *stop = got < wanted ? D88Stop::kFileEndsInData : D88Stop::kShortData;
        }
        if (stopR != nullptr) *stopR = r;
        return total;
      }
      total += chunk;
      // After the range's last sector, both the track and the head move on: h 0 becomes 1, any
      // other h becomes 0 with c advanced. With range 1..16, track 1 at c 0, h 1, r 16 becomes
      // track 2 at c 1, h 0, r 1.
      if (r == lastSector) {
        if (track < INT32_MAX) ++track;
        if (h == 0) {
          h = 1;
        } else {
          h = 0;
          if (c < INT32_MAX) ++c;
        }
        r = firstSector;
      } else if (r < INT32_MAX) {
        ++r;
      }
    }
    return total;
  }

 private:
  int32_t Le32(size_t at) const {
    return static_cast<int32_t>(static_cast<uint32_t>(bytes[at]) |
                                static_cast<uint32_t>(bytes[at + 1]) << 8 |
                                static_cast<uint32_t>(bytes[at + 2]) << 16 |
                                static_cast<uint32_t>(bytes[at + 3]) << 24);
  }

  D88Stop Lookup(int32_t track) const {
    // The order of these checks decides which stop is reported when several apply.
    if (bytes.size() < 688) return D88Stop::kNoImage;
    if (track < 0 || track >= kTrackCount) return D88Stop::kTrackOutsideTable;
    const int32_t entry = tableEntries[track];
    if (entry == 0) return D88Stop::kTrackAbsent;
    // Entries above INT32_MAX read back negative through Le32.
    if (entry < 0) return D88Stop::kTrackUnreachable;
    if (diskSize < 0) return D88Stop::kDiskSizeUnusable;
    // An entry equal to the disk size still passes.
    if (entry > diskSize) return D88Stop::kTrackPastImage;
    return D88Stop::kNone;
  }

  // The reader reads no byte at or past kMaxFileSize.
  bool Has(int64_t position, int64_t size) const {
    // Summed in int64 so large positions cannot overflow.
    return position + size <= static_cast<int64_t>(bytes.size()) &&
           position + size <= D88Reader::kMaxFileSize;
  }

  // Clamps to the file's end; a non-positive size or a position at or past the end copies nothing
  // and returns 0.
  int32_t Copy(int64_t position, int32_t size, uint8_t* out) const {
    int64_t end = position + size;
    end = end < static_cast<int64_t>(bytes.size())
              ? end
              : static_cast<int64_t>(bytes.size());
    if (end <= position) return 0;
    if (out != nullptr) {
      std::copy(bytes.begin() + position, bytes.begin() + end, out);
    }
    return static_cast<int32_t>(end - position);
  }

  const d88image::Bytes& bytes;
  int32_t diskSize = 0;
  int32_t tableEntries[kTrackCount] = {};
  int32_t firstSector = 1;
  int32_t lastSector = 16;
};

}  // namespace d88test

}  // namespace d88

#endif  // D88CUT_TESTS_D88_READER_MODEL_H_
