/*
 * Holds helpers shared by the file system readers, for reading directories and mapping a file's
 * bytes onto sectors, all through SectorIndex. ForEachDirectoryEntry walks the directory sectors
 * in order and hands each used entry to the reader's callback. PlaceChainFile follows a cluster
 * chain with FollowChain, expands each cluster into sector places with the caller's mapping, and
 * settles the size. It then calls PlaceFile, which fills file.sectors and records the first damage
 * found. Damage already set on the file is never overwritten later.
 */
#include <algorithm>

#include "file_name.h"
#include "file_systems.h"

namespace d88 {

std::optional<std::vector<uint8_t>> ReadWholeSector(SectorIndex& sectors,
                                                    int32_t track, int32_t r,
                                                    int32_t size) {
  // The state must be kPresent, so a short sector also yields nullopt.
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (sectors.Read(track, r, size, bytes.data()).state !=
      SectorState::kPresent) {
    return std::nullopt;
  }
  return bytes;
}

void ForEachDirectoryEntry(
    SectorIndex& sectors, int32_t track, int32_t firstR, int32_t lastR,
    int32_t sectorSize, int32_t entrySize, FileSystemInfo& info,
    const std::function<void(const uint8_t* entry, int32_t index)>& visit) {
  // The index goes up in the loop header, so free entries skipped by continue still count and
  // indexes run on across sectors.
  int32_t index = 0;
  for (int32_t r = firstR; r <= lastR; ++r) {
    const std::optional<std::vector<uint8_t>> sector =
        ReadWholeSector(sectors, track, r, sectorSize);
    // The walk stops here, so sectors after a missing one are never read.
    if (!sector) {
      FileDamage damage;
      damage.kind = FileDamageKind::kMissingSector;
      damage.track = track;
      damage.r = r;
      info.directoryDamage.push_back(damage);
      return;
    }
    // Bytes left at the end of a sector that are too few for a whole entry are ignored. With
    // 256-byte sectors and 16-byte entries, each sector gives 16 entries.
    for (int32_t offset = 0; offset + entrySize <= sectorSize;
         offset += entrySize, ++index) {
      const uint8_t* entry = sector->data() + offset;
      // This return ends the whole walk, not just the current sector.
      if (entry[0] == 0xFF) return;
      if (entry[0] == 0x00) continue;
      visit(entry, index);
    }
  }
}

bool SectorsPresent(SectorIndex& sectors, int32_t track, int32_t first,
                    int32_t last, int32_t size) {
  // When first is greater than last, the loop does not run and the result is true.
  for (int32_t r = first; r <= last; ++r) {
    if (sectors.Find(track, r, size).state != SectorState::kPresent) {
      return false;
    }
  }
  return true;
}

void PlaceFile(SectorIndex& sectors, const std::vector<SectorPlace>& places,
               int32_t sectorSize, DiskFile& file) {
  file.sectors.clear();
  // The last sector takes the remainder. For size 600 and 256-byte sectors, the sectors take 256,
  // 256 and 88 bytes.
  int64_t left = file.size;
  for (const SectorPlace& place : places) {
    // Places past the file's size are not added, so file.sectors can be shorter than places.
    if (left <= 0) break;
    const auto bytes =
        static_cast<int32_t>(std::min<int64_t>(left, sectorSize));
    file.sectors.push_back({place.track, place.r, bytes});
    left -= bytes;
  }
  // file.sectors is still filled for a file that is already damaged, but its damage is kept as it
  // is.
  if (file.damage.Damaged()) return;
  if (left > 0) {
    file.damage.kind = FileDamageKind::kSizeBeyondChain;
    file.damage.have = file.size - left;
    file.damage.want = file.size;
    return;
  }
  // The whole sectorSize is checked even for a final sector that holds fewer file bytes, and only
  // the first bad sector is recorded.
  for (const FileSector& sector : file.sectors) {
    const SectorLookup found = sectors.Find(sector.track, sector.r, sectorSize);
    if (found.state == SectorState::kPresent) continue;
    file.damage.kind = found.state == SectorState::kMissing
                           ? FileDamageKind::kMissingSector
                           : FileDamageKind::kShortSector;
    file.damage.track = sector.track;
    file.damage.r = sector.r;
    if (found.state == SectorState::kShort) {
      file.damage.have = found.bytes;
      file.damage.want = sectorSize;
    }
    return;
  }
}

void PlaceChainFile(SectorIndex& sectors, ClusterTable& table, int32_t start,
                    int32_t sectorsPerCluster, int32_t sectorSize,
                    const std::function<SectorPlace(int32_t, int32_t)>& place,
                    int64_t recordedSize, DiskFile& file) {
  const ClusterChain chain = FollowChain(table, start);
  // Chain damage is copied first, so PlaceFile keeps it rather than replacing it.
  file.damage = chain.damage;
  std::vector<SectorPlace> places;
  for (const int32_t cluster : chain.clusters) {
    for (int32_t k = 0; k < sectorsPerCluster; ++k) {
      places.push_back(place(cluster, k));
    }
  }
  // allocated counts every sector of every cluster, taken before the trim below.
  file.allocated = static_cast<int64_t>(places.size()) * sectorSize;
  if (!chain.damage.Damaged() && chain.lastUsed >= 0) {
    // The sectors past the last used one belong to no file.
    const int32_t unused = sectorsPerCluster - chain.lastUsed;
    places.resize(places.size() - static_cast<size_t>(std::max(0, unused)));
  }
  const auto chainBytes = static_cast<int64_t>(places.size()) * sectorSize;
  // A recorded size wins even when it is longer than the chain; PlaceFile then marks
  // kSizeBeyondChain.
  if (recordedSize >= 0) {
    file.size = recordedSize;
    file.sizeRule = FileSizeRule::kRecorded;
  } else {
    file.size = chainBytes;
    file.sizeRule = FileSizeRule::kSectors;
  }
  PlaceFile(sectors, places, sectorSize, file);
}

void SetFileName(const std::vector<uint8_t>& name,
                 const std::vector<uint8_t>& extension, NameCharset charset,
                 DiskFile& file) {
  const NameText text = DecodeFileName(name, extension, charset);
  // The raw fields keep their padding, while name and baseName start out as the same decoded text.
  file.rawName = name;
  file.rawExtension = extension;
  file.baseName = text.text;
  file.name = text.text;
  file.nameDecoded = text.decoded;
  file.nameEscaped = text.escaped;
}

std::vector<uint8_t> Slice(const std::vector<uint8_t>& bytes, size_t offset,
                           size_t count) {
  // An offset past the end gives an empty result, and the count is cut where the bytes end.
  const size_t begin = std::min(offset, bytes.size());
  const size_t end = std::min(begin + count, bytes.size());
  return {bytes.begin() + static_cast<std::ptrdiff_t>(begin),
          bytes.begin() + static_cast<std::ptrdiff_t>(end)};
}

}  // namespace d88
