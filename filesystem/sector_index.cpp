/*
 * Indexes an image's records by track and R so the file system readers can look up sectors without
 * scanning again. Walk reads a track's record headers once through the reader and caches them.
 * Lookup takes the first record with the wanted R and cuts its size where the file ends. Find
 * reports only whether the bytes are there, while Read also copies them.
 */
#include "sector_index.h"

#include <algorithm>

namespace d88 {

SectorIndex::SectorIndex(D88Reader& reader)
    : reader(reader), imageEnd(-1), tracks(kTrackCount) {
  none.byR.fill(-1);
  // Data past the end of the file is not there, whatever a record's size
  // field claims: such a sector is short, not present.
  const int64_t fileSize = reader.GetFileSize();
  // A negative file size counts as 0, which makes every sector short.
  imageEnd = fileSize < 0 ? 0 : fileSize;
}

const SectorIndex::Track& SectorIndex::Walk(int32_t track) {
  // Tracks out of range share `none`, whose byR is all -1, so every lookup on them is missing.
  if (track < 0 || track >= kTrackCount) return none;
  std::unique_ptr<Track>& slot = tracks[static_cast<size_t>(track)];
  if (slot) return *slot;
  // The slot is made before the walk, so a track that cannot be walked is cached as empty and
  // never walked again.
  slot = std::make_unique<Track>();
  slot->byR.fill(-1);
  D88TrackWalk walk{};
  if (!reader.StartTrackWalk(track, walk)) return *slot;
  D88RecordHeader header{};
  while (static_cast<int32_t>(slot->records.size()) < kMaxRecordsPerTrack &&
         reader.NextRecord(walk, header)) {
    const auto index = static_cast<int16_t>(slot->records.size());
    // When R repeats on a track, only the first record is kept for lookups.
    if (slot->byR[header.r] < 0) slot->byR[header.r] = index;
    slot->records.push_back(header);
  }
  return *slot;
}

const std::vector<D88RecordHeader>& SectorIndex::Records(int32_t track) {
  return Walk(track).records;
}

const D88RecordHeader* SectorIndex::Lookup(int32_t track, int32_t r,
                                           int32_t& bytes) {
  bytes = 0;
  if (r < 0 || r > 255) return nullptr;
  const Track& walked = Walk(track);
  const int16_t index = walked.byR[static_cast<size_t>(r)];
  if (index < 0) return nullptr;
  const D88RecordHeader& header = walked.records[static_cast<size_t>(index)];
  // The data starts after the 16-byte header, at the image's offset in the
  // file plus the record's offset in the image.
  const int64_t dataStart = static_cast<int64_t>(reader.GetImageOffset()) +
                            header.offset + kSectorHeaderSize;
  // With imageEnd 1000, dataStart 900 and a data size of 256, bytes is 100, so the sector is
  // short.
  const int64_t inFile = std::max<int64_t>(0, imageEnd - dataStart);
  bytes = static_cast<int32_t>(std::min<int64_t>(header.dataSize, inFile));
  return &header;
}

SectorLookup SectorIndex::Find(int32_t track, int32_t r, int32_t size) {
  SectorLookup found;
  if (Lookup(track, r, found.bytes) == nullptr) return found;
  found.state =
      found.bytes >= size ? SectorState::kPresent : SectorState::kShort;
  return found;
}

SectorLookup SectorIndex::Read(int32_t track, int32_t r, int32_t size,
                               uint8_t* out) {
  SectorLookup found;
  const D88RecordHeader* header = Lookup(track, r, found.bytes);
  if (header == nullptr) return found;
  if (found.bytes < size) {
    found.state = SectorState::kShort;
    return found;
  }
  const int32_t got = reader.ReadRecordData(*header, out, size);
  found.state = got == size ? SectorState::kPresent : SectorState::kShort;
  // When the reader returns fewer bytes, `bytes` is lowered to that count.
  if (got < size) found.bytes = got;
  return found;
}

}  // namespace d88
