// CP/M 2.2 as the X1turbo 2D disk lays it out: 256-byte sectors, 16 per
// track, 4 system tracks, then 152 blocks of 2 KiB (8 consecutive sectors
// in track and R order, no skew) with 8-bit block numbers; the directory
// is block 0, 64 entries of 32 bytes.
//
// A file is every entry with its user and name; each entry holds up to 16
// blocks, 32 KiB, so it covers two 16 KiB logical extents and EX counts
// those (the extent mask is 1).
#include <algorithm>
#include <array>
#include <map>

#include "file_systems.h"

namespace d88 {

namespace {

constexpr int32_t kSectorSize = 256;
constexpr int32_t kSectorsPerTrack = 16;
constexpr int32_t kFirstTrack = 4;
constexpr int32_t kSectorsPerBlock = 8;
constexpr int32_t kBlockSize = kSectorSize * kSectorsPerBlock;
constexpr int32_t kBlocks = 152;
constexpr int32_t kDirectoryBlocks = 1;
constexpr int32_t kEntries = 64;
constexpr int32_t kEntrySize = 32;
constexpr int32_t kExtentMask = 1;
constexpr int32_t kRecordSize = 128;
constexpr int32_t kRecordsPerExtent = 128;
constexpr uint8_t kDeleted = 0xE5;

// Blocks run through consecutive sectors from track 4 on. For example, block 3, k 5 is sector 29:
// track 4 + 29 / 16 = 5, R 29 % 16 + 1 = 14.
SectorPlace BlockSector(int32_t block, int32_t k) {
  const int32_t sector = block * kSectorsPerBlock + k;
  return {kFirstTrack + sector / kSectorsPerTrack,
          sector % kSectorsPerTrack + 1};
}

// An entry passes when it is deleted or when its user is 0 to 15, its 11 name bytes are printable
// with bit 7 dropped, the name does not start with a space, EX is below 32, and the record count
// is at most 0x80.
bool PlausibleEntry(const uint8_t* entry) {
  if (entry[0] == kDeleted) return true;
  if (entry[0] > 15) return false;
  for (int32_t i = 1; i <= 11; ++i) {
    const int32_t c = entry[i] & 0x7F;
    if (c < 0x20 || c > 0x7E) return false;
  }
  return (entry[1] & 0x7F) != 0x20 && entry[0x0C] < 32 && entry[0x0F] <= 0x80;
}

// An entry's logical extent: S2 x 32 + EX.
int32_t Extent(const uint8_t* entry) { return entry[0x0E] * 32 + entry[0x0C]; }

// bytes points into ListCpm's directory buffer, which must outlive the entry.
struct CpmEntry {
  int32_t index;
  const uint8_t* bytes;
};

// Lays out one file from its entries, sorted by extent.
void PlaceCpmFile(SectorIndex& sectors, std::vector<CpmEntry>& entries,
                  DiskFile& file) {
  // The sort is stable, so entries with the same extent keep directory order.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const CpmEntry& a, const CpmEntry& b) {
                     return Extent(a.bytes) < Extent(b.bytes);
                   });
  const uint8_t* last = entries.back().bytes;
  // For example, a last extent of 3 with a record count of 0x40 gives 3 x 128 + 64 = 448 records,
  // or 57,344 bytes.
  const int64_t records =
      static_cast<int64_t>(Extent(last)) * kRecordsPerExtent + last[0x0F];
  file.size = records * kRecordSize;
  file.sizeRule = FileSizeRule::kRecords;

  std::vector<SectorPlace> places;
  std::vector<bool> used(kBlocks, false);
  int32_t nextExtent = 0;
  for (const CpmEntry& entry : entries) {
    const int32_t extent = Extent(entry.bytes);
    // With the mask 1, extents 2 and 3 share an entry starting at 2. After extent 1, nextExtent is
    // 2, so a next entry of extent 5 (start 4) records missing extent 2, with the bytes placed so
    // far.
    const int32_t start = extent & ~kExtentMask;
    if (start > nextExtent && !file.damage.Damaged()) {
      file.damage.kind = FileDamageKind::kMissingExtent;
      file.damage.value = nextExtent;
      file.damage.have = static_cast<int64_t>(places.size()) * kSectorSize;
    }
    // An entry whose start is below nextExtent covers extents already placed, so it is skipped.
    if (start < nextExtent) continue;  // a second entry for the same extents
    nextExtent = extent + 1;
    for (int32_t slot = 0; slot < 16; ++slot) {
      const uint8_t block = entry.bytes[0x10 + slot];
      if (block == 0) continue;
      // Every nonzero block counts as allocated, even after damage.
      file.allocated += kBlockSize;
      // After the first damage no more places are added, so the placed sectors end at the damage.
      if (file.damage.Damaged()) continue;
      // Block 0 is the directory, so a block below it or at or past 152 is out of range.
      if (block >= kBlocks || block < kDirectoryBlocks) {
        file.damage.kind = FileDamageKind::kOutOfRange;
        file.damage.value = block;
        continue;
      }
      // used belongs to this file alone, so a block repeated within the file is reported as a
      // cycle.
      if (used[block]) {
        file.damage.kind = FileDamageKind::kCycle;
        file.damage.value = block;
        continue;
      }
      used[block] = true;
      for (int32_t k = 0; k < kSectorsPerBlock; ++k) {
        places.push_back(BlockSector(block, k));
      }
    }
  }
  PlaceFile(sectors, places, kSectorSize, file);
}

}  // namespace

// Reads the 8 directory sectors of block 0. An unreadable sector, any implausible entry among the
// 64, or no live entry returns false before info or files are written.
bool ListCpm(SectorIndex& sectors, FileSystemInfo& info,
             std::vector<DiskFile>& files) {
  std::vector<uint8_t> directory;
  for (int32_t k = 0; k < kSectorsPerBlock * kDirectoryBlocks; ++k) {
    const SectorPlace place = BlockSector(0, k);
    const std::optional<std::vector<uint8_t>> sector =
        ReadWholeSector(sectors, place.track, place.r, kSectorSize);
    if (!sector) return false;
    directory.insert(directory.end(), sector->begin(), sector->end());
  }
  bool anyUsed = false;
  for (int32_t i = 0; i < kEntries; ++i) {
    const uint8_t* entry =
        directory.data() + static_cast<size_t>(i) * kEntrySize;
    if (!PlausibleEntry(entry)) return false;
    anyUsed = anyUsed || entry[0] != kDeleted;
  }
  if (!anyUsed) return false;

  info.kind = FileSystemKind::kCpm;
  info.layout = "x1turbo-2d";
  info.sectorSize = kSectorSize;
  info.sectorsPerCluster = kSectorsPerBlock;
  info.clusters = kBlocks;
  // Blocks named by any live entry are marked, along with block 0 for the directory; numbers of
  // 152 or more are ignored. The blocks left unmarked give the free count.
  std::vector<bool> usedBlocks(kBlocks, false);
  usedBlocks[0] = true;

  // Files in the order of their first entry; the key is the user and the
  // name without its attribute bits.
  std::map<std::array<uint8_t, 12>, size_t> byName;
  std::vector<std::vector<CpmEntry>> extents;
  for (int32_t i = 0; i < kEntries; ++i) {
    const uint8_t* entry =
        directory.data() + static_cast<size_t>(i) * kEntrySize;
    if (entry[0] == kDeleted) continue;
    for (int32_t slot = 0; slot < 16; ++slot) {
      const uint8_t block = entry[0x10 + slot];
      if (block < kBlocks) usedBlocks[block] = true;
    }
    // The key is the user byte plus the 11 name bytes with bit 7 cleared, so entries of one file
    // whose attribute bits differ still join one file.
    std::array<uint8_t, 12> key{};
    std::copy(entry, entry + key.size(), key.begin());
    for (size_t k = 1; k < key.size(); ++k) key[k] &= 0x7F;
    // A new key gets the next file index and its own list of entries; an existing key returns that
    // file's index.
    const auto [found, added] = byName.emplace(key, files.size());
    if (added) {
      DiskFile file;
      file.entry = i;
      file.user = entry[0];
      const std::vector<uint8_t> bytes(entry, entry + kEntrySize);
      std::vector<uint8_t> name = Slice(bytes, 1, 8);
      std::vector<uint8_t> extension = Slice(bytes, 9, 3);
      // Bit 7 of the three extension bytes gives bits 0 to 2. For example, the first and third set
      // give 5: read-only and archived.
      file.typeRaw = (extension[0] >> 7) | ((extension[1] >> 7) << 1) |
                     ((extension[2] >> 7) << 2);
      if ((file.typeRaw & 1) != 0) file.attributes.push_back("read-only");
      if ((file.typeRaw & 2) != 0) file.attributes.push_back("system");
      if ((file.typeRaw & 4) != 0) file.attributes.push_back("archived");
      for (uint8_t& byte : name) byte &= 0x7F;
      for (uint8_t& byte : extension) byte &= 0x7F;
      SetFileName(name, extension, NameCharset::kJisX0201, file);
      // The raw name and extension keep their attribute bits.
      file.rawName = Slice(bytes, 1, 8);
      file.rawExtension = Slice(bytes, 9, 3);
      file.firstCluster = -1;
      files.push_back(std::move(file));
      extents.emplace_back();
    }
    extents[found->second].push_back({i, entry});
  }
  for (size_t f = 0; f < files.size(); ++f) {
    // extents[f] is still in directory order here, because PlaceCpmFile sorts it afterwards. So
    // firstCluster is the first nonzero block of the file's first directory entry.
    const uint8_t* first = extents[f].front().bytes;
    for (int32_t slot = 0; slot < 16 && files[f].firstCluster < 0; ++slot) {
      if (first[0x10 + slot] != 0) files[f].firstCluster = first[0x10 + slot];
    }
    PlaceCpmFile(sectors, extents[f], files[f]);
  }
  info.freeClusters = static_cast<int32_t>(
      std::count(usedBlocks.begin(), usedBlocks.end(), false));
  return true;
}

}  // namespace d88
