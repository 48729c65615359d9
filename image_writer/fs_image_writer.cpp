/*
 * Builds disk images with a file system already laid out on them, for Hu-BASIC, three N88-BASIC
 * geometries, F-BASIC, CP/M and three FAT variants, as sector records that ImageBuilder turns into
 * a D88 image. The constructor sets the kind's geometry, fills every track with blank sectors and
 * calls Format, which writes an empty directory and allocation table. AddFile and AddFolder take a
 * free directory slot through FreeEntry and first-fit clusters through Allocate. They copy data
 * with WriteClusters, chain the clusters with LinkChain and SetTableEntry, and record each file's
 * clusters and entry in `stored`, so the returned index can later reach the file. Every sector is
 * reached through Sector, which also marks its track used, so Builder can leave out tracks nothing
 * touched.
 */
#include "fs_image_writer.h"

#include <algorithm>

namespace d88 {

namespace d88image {

namespace {

// Where each table-based layout keeps its directory and table.
struct ByteTableLayout {
  // The directory occupies sectors directoryFirstR to directoryLastR, inclusive, of
  // directoryTrack.
  int directoryTrack;
  int directoryFirstR;
  int directoryLastR;
  // The table's first copy is at R tableFirstR of tableTrack and each further copy at the next R;
  // zero copies means the kind keeps no byte table.
  int tableTrack;
  int tableFirstR;
  int tableCopies;
  // Offset of cluster 0's byte in the table sector.
  int tableStart;
};

// CP/M and the FAT kinds fall to the last case: a directory on track 4, R 1 to 8, and no table.
// The FAT kinds never use this layout, and CP/M uses only its directory part.
ByteTableLayout LayoutOf(FsKind kind) {
  switch (kind) {
    case FsKind::kHuBasic:
      return {1, 1, 16, 0, 15, 1, 0};
    case FsKind::kN88Basic2D:
      return {37, 1, 12, 37, 14, 3, 0};
    case FsKind::kN88Basic1D:
      return {36, 1, 12, 36, 14, 3, 0};
    case FsKind::kN88Basic2HD:
      return {70, 1, 22, 70, 24, 3, 0};
    case FsKind::kFBasic:
      // F-BASIC keeps table and directory on one track: the table in R 1 from byte 5, entries in R
      // 4 to 16.
      return {2, 4, 16, 2, 1, 1, 5};
    default:
      return {4, 1, 8, 0, 0, 0, 0};
  }
}

bool IsFat(FsKind kind) {
  return kind == FsKind::kFat12 || kind == FsKind::kFat12Pc98 ||
         kind == FsKind::kFatWide;
}

// Smallest N with 128 << N at least `size`: 256 gives 1, 1024 gives 3, and a size between powers
// rounds up, so 300 gives 2.
uint8_t SizeCode(int size) {
  uint8_t n = 0;
  while ((128 << n) < size) ++n;
  return n;
}

// Cuts `bytes` to `size` or pads them to it with spaces, as fixed-width name fields are filled:
// "AB" to 4 gives "AB  ".
Bytes Padded(const Bytes& bytes, size_t size) {
  Bytes out(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(
                                               std::min(bytes.size(), size)));
  out.resize(size, 0x20);
  return out;
}

// `to` must already hold offset + bytes.size() bytes; nothing grows it.
void Put(Bytes& to, size_t offset, const Bytes& bytes) {
  std::copy(bytes.begin(), bytes.end(),
            to.begin() + static_cast<std::ptrdiff_t>(offset));
}

}  // namespace

// Splits at the first dot: "GAME.BAS" gives GAME and BAS, "A.B.C" gives A and B.C, and a name
// without a dot keeps an empty extension.
FsFile MakeFsFile(std::string_view nameDotExtension, Bytes data, uint8_t type) {
  FsFile file;
  const size_t dot = nameDotExtension.find('.');
  const std::string_view name = nameDotExtension.substr(0, dot);
  file.name.assign(name.begin(), name.end());
  if (dot != std::string_view::npos) {
    const std::string_view ext = nameDotExtension.substr(dot + 1);
    file.extension.assign(ext.begin(), ext.end());
  }
  file.data = std::move(data);
  file.type = type;
  return file;
}

// The same size and seed always give the same bytes: a linear congruential generator whose top
// byte is taken for each output byte.
Bytes FileBytes(size_t size, int seed) {
  Bytes bytes(size);
  uint32_t state = 0x9E3779B9u * static_cast<uint32_t>(seed + 1);
  for (uint8_t& byte : bytes) {
    state = state * 1664525u + 1013904223u;
    byte = static_cast<uint8_t>(state >> 24);
  }
  return bytes;
}

// Only the fields that differ from their defaults are set per kind; the FAT kinds leave
// clusterCount to FormatFat, which derives it from the geometry.
FsImage::FsImage(FsKind kind) : kind(kind) {
  switch (kind) {
    case FsKind::kHuBasic:
      sectorsPerCluster = 16;
      clusterCount = 80;
      break;
    case FsKind::kN88Basic2D:
      sectorsPerCluster = 8;
      clusterCount = 160;
      entrySize = 16;
      break;
    case FsKind::kN88Basic1D:
      sectorsPerCluster = 8;
      clusterCount = 80;
      entrySize = 16;
      break;
    case FsKind::kN88Basic2HD:
      sectorsPerTrack = 26;
      sectorsPerCluster = 26;
      clusterCount = 154;
      entrySize = 16;
      d88Media = 0x20;
      break;
    case FsKind::kFBasic:
    case FsKind::kCpm:
      sectorsPerCluster = 8;
      clusterCount = 152;
      break;
    case FsKind::kFat12:
      // A 720 KB 2DD disk: 80 cylinders, 2 heads, 9 x 512-byte sectors.
      sectorSize = 512;
      sectorsPerTrack = 9;
      sectorsPerCluster = 2;
      // With one reserved sector and two tables of 3, 1,440 sectors leave 14 before the data and
      // (1440 - 14) / 2 = 713 clusters.
      fatSectorsPerTable = 3;
      fatRootSectors = 7;
      mediaByte = 0xF9;
      d88Media = 0x10;
      break;
    case FsKind::kFat12Pc98:
      // 1,232 sectors of 1,024 bytes: 1 + 2 x 2 + 6 = 11 precede the data, leaving 1,221
      // one-sector clusters.
      sectorSize = 1024;
      sectorsPerTrack = 8;
      sectorsPerCluster = 1;
      fatSectorsPerTable = 2;
      fatRootSectors = 6;
      mediaByte = 0xFE;
      d88Media = 0x20;
      break;
    case FsKind::kFatWide:
      // 4,264 sectors: 1 reserved, 2 tables of 66, 4 of root, 4,127
      // clusters of one sector.
      sectorSize = 128;
      sectorsPerTrack = 26;
      sectorsPerCluster = 1;
      fatSectorsPerTable = 66;
      fatRootSectors = 4;
      mediaByte = 0xF8;
      d88Media = 0x20;
      break;
  }
  // Every kind gets TrackCount entries; those that get no records stay empty and Builder skips
  // them.
  const int trackCount = TrackCount();
  tracks.resize(static_cast<size_t>(trackCount));
  usedTracks.assign(static_cast<size_t>(trackCount), false);
  // CP/M's blank, 0xE5, is also its free-entry mark, so a fresh CP/M directory reads as empty.
  const uint8_t fill = kind == FsKind::kCpm ? 0xE5 : 0x00;
  for (int t = 0; t < trackCount; ++t) {
    // A 1D disk has one side: its tracks are the even indexes.
    if (kind == FsKind::kN88Basic1D && t % 2 != 0) continue;
    // Track index t is 2 x C + H: track 5 is C 2, H 1, while a 1D disk's track 6 is C 3, H 0.
    const int c = t / 2;
    const int h = kind == FsKind::kN88Basic1D ? 0 : t % 2;
    for (int r = 1; r <= sectorsPerTrack; ++r) {
      SectorRecord record;
      record.c = static_cast<uint8_t>(c);
      record.h = static_cast<uint8_t>(h);
      record.r = static_cast<uint8_t>(r);
      record.n = SizeCode(sectorSize);
      record.sectorCount = static_cast<uint16_t>(sectorsPerTrack);
      record.data.assign(static_cast<size_t>(sectorSize), fill);
      tracks[static_cast<size_t>(t)].push_back(std::move(record));
    }
  }
  Format();
}

int FsImage::TrackCount() const {
  switch (kind) {
    case FsKind::kN88Basic2HD:
    case FsKind::kFat12Pc98:
      return 154;
    case FsKind::kFat12:
      return 160;
    case FsKind::kFatWide:
      return 164;
    default:
      return 80;
  }
}

// Null when the index is out of range or no record has that R, as after RemoveSector or on an odd
// track of a 1D disk. Any successful lookup, reads included, marks the track used.
Bytes* FsImage::Sector(int track, int r) {
  if (track < 0 || track >= static_cast<int>(tracks.size())) return nullptr;
  for (SectorRecord& record : tracks[static_cast<size_t>(track)]) {
    if (record.r == r) {
      usedTracks[static_cast<size_t>(track)] = true;
      return &record.data;
    }
  }
  return nullptr;
}

// Drops every record with this R and makes the survivors claim the new count, so a 16-sector track
// that loses one claims 15.
void FsImage::RemoveSector(int track, int r) {
  if (track < 0 || track >= static_cast<int>(tracks.size())) return;
  std::vector<SectorRecord>& records = tracks[static_cast<size_t>(track)];
  records.erase(
      std::remove_if(records.begin(), records.end(),
                     [r](const SectorRecord& record) { return record.r == r; }),
      records.end());
  for (SectorRecord& record : records) {
    record.sectorCount = static_cast<uint16_t>(records.size());
  }
}

// A size larger than the data pads it with zeros; a missing sector is left alone.
void FsImage::ShortenSector(int track, int r, size_t size) {
  if (Bytes* data = Sector(track, r)) data->resize(size);
}

// N88 2D puts two 8-sector clusters on a track, so cluster 75, k 0 is track 37, R 9. 1D uses only
// even tracks, so cluster 73 is track 72, R 9. CP/M's 8-sector blocks run on from track 4, R 1:
// block 3, k 2 is sector 26, so track 5, R 11.
FsSectorPlace FsImage::ClusterSector(int cluster, int k) const {
  switch (kind) {
    case FsKind::kHuBasic:
    case FsKind::kN88Basic2HD:
      return {cluster, k + 1};
    case FsKind::kN88Basic2D:
      return {cluster / 2, (cluster % 2) * 8 + k + 1};
    case FsKind::kN88Basic1D:
      return {2 * (cluster / 2), (cluster % 2) * 8 + k + 1};
    case FsKind::kFBasic:
      return {4 + cluster / 2, (cluster % 2) * 8 + k + 1};
    case FsKind::kCpm: {
      const int sector = cluster * 8 + k;
      return {4 + sector / 16, sector % 16 + 1};
    }
    case FsKind::kFat12:
    case FsKind::kFat12Pc98:
    case FsKind::kFatWide:
      break;
  }
  // FAT clusters count from 2 after the fatDataStart sectors: in the wide layout 137 sectors
  // precede the data, so cluster 2 is logical 137, track 5, R 8.
  const int logical = fatDataStart + (cluster - 2) * sectorsPerCluster + k;
  return {logical / sectorsPerTrack, logical % sectorsPerTrack + 1};
}

// These accessors take an index that AddFile returned; an unknown index makes at() throw
// std::out_of_range.
const std::vector<int>& FsImage::Clusters(int index) const {
  return stored.at(static_cast<size_t>(index)).clusters;
}

FsSectorPlace FsImage::EntrySector(int index) const {
  return stored.at(static_cast<size_t>(index)).entry.sector;
}

int FsImage::EntryOffset(int index) const {
  return stored.at(static_cast<size_t>(index)).entry.offset;
}

// `offset` counts from the entry's start; for a CP/M file spanning several entries only the first
// is reached.
void FsImage::PatchEntry(int index, int offset, const Bytes& bytes) {
  const Entry& entry = stored.at(static_cast<size_t>(index)).entry;
  Bytes* sector = Sector(entry.sector.track, entry.sector.r);
  if (sector == nullptr) return;
  // Bytes that would fall past the sector (a damaged one, cut short) are
  // dropped.
  for (size_t i = 0; i < bytes.size(); ++i) {
    const size_t at = static_cast<size_t>(entry.offset + offset) + i;
    if (at < sector->size()) (*sector)[at] = bytes[i];
  }
}

// Byte-table and CP/M directory sectors are filled with the kind's free mark, so FreeEntry finds
// every slot free; FAT roots stay at the constructor's zeros.
void FsImage::Format() {
  // FormatFat resizes this again once the FAT kinds' cluster count is known.
  usedClusters.assign(static_cast<size_t>(clusterCount), false);
  if (IsFat(kind)) {
    FormatFat();
    return;
  }
  const ByteTableLayout layout = LayoutOf(kind);
  for (int r = layout.directoryFirstR; r <= layout.directoryLastR; ++r) {
    if (Bytes* sector = Sector(layout.directoryTrack, r)) {
      std::fill(sector->begin(), sector->end(),
                kind == FsKind::kCpm ? 0xE5 : 0xFF);
    }
  }
  switch (kind) {
    // Entry 0 points at cluster 1, and 0x8F ends the chain there; by LinkChain's encoding, 0x80 |
    // used sectors - 1, all 16 sectors of cluster 1 are used.
    case FsKind::kHuBasic:
      // Clusters 0 and 1: the system and this table, then the directory.
      (*Sector(0, 15))[0] = 0x01;
      (*Sector(0, 15))[1] = 0x8F;
      usedClusters[0] = usedClusters[1] = true;
      break;
    case FsKind::kN88Basic2D:
    case FsKind::kN88Basic1D:
    case FsKind::kN88Basic2HD: {
      for (int copy = 0; copy < layout.tableCopies; ++copy) {
        Bytes& table = *Sector(layout.tableTrack, layout.tableFirstR + copy);
        std::fill(table.begin(), table.end(), 0xFF);
      }
      // Each copy starts at 0xFF, free. Then the directory track's clusters are marked 0xFE: 74
      // and 75 (track 37) on 2D, 36 and 37 (track 36) on 1D, and 70 alone on 2HD, where a cluster
      // is a whole track.
      const int first = kind == FsKind::kN88Basic2D   ? 74
                        : kind == FsKind::kN88Basic1D ? 36
                                                      : 70;
      const int last = kind == FsKind::kN88Basic2HD ? 70 : first + 1;
      for (int c = first; c <= last; ++c) {
        SetTableEntry(c, 0xFE);
        usedClusters[static_cast<size_t>(c)] = true;
      }
      break;
    }
    case FsKind::kFBasic: {
      Bytes& table = *Sector(2, 1);
      // Byte 0 keeps its zero while bytes 1 to 4 and every cluster's entry from byte 5 become
      // 0xFF.
      std::fill(table.begin() + 1, table.begin() + 5, 0xFF);
      for (int c = 0; c < clusterCount; ++c) SetTableEntry(c, 0xFF);
      // The tracks the format's recognition looks at.
      Sector(0, 1);
      break;
    }
    case FsKind::kCpm:
      // Block 0 is the directory: its eight sectors are track 4, R 1 to 8.
      usedClusters[0] = true;
      break;
    default:
      break;
  }
}

// clusterCount must be set before SetTableEntry runs, since that bounds entries by it.
void FsImage::FormatFat() {
  const int totalSectors = TrackCount() * sectorsPerTrack;
  // Root entries are 32 bytes, so 7 sectors of 512 hold 112.
  const int rootEntries = fatRootSectors * sectorSize / 32;
  fatDataStart = fatReserved + fatTables * fatSectorsPerTable + fatRootSectors;
  clusterCount = (totalSectors - fatDataStart) / sectorsPerCluster;
  firstCluster = 2;
  usedClusters.assign(static_cast<size_t>(clusterCount) + 2, false);
  usedClusters[0] = usedClusters[1] = true;
  // The PC-98 layout gets no boot sector. The others get a parameter block with 2 heads, and the
  // 0x55 0xAA signature only where the sector holds 512 bytes, which the 128-byte wide layout does
  // not.
  if (kind != FsKind::kFat12Pc98) {
    Bytes& boot = *Sector(0, 1);
    boot[0] = 0xEB;
    boot[1] = 0x3C;
    boot[2] = 0x90;
    Put(boot, 3, {'D', '8', '8', 'T', 'E', 'S', 'T', ' '});
    PutLe16(boot, 0x0B, static_cast<uint16_t>(sectorSize));
    boot[0x0D] = static_cast<uint8_t>(sectorsPerCluster);
    PutLe16(boot, 0x0E, static_cast<uint16_t>(fatReserved));
    boot[0x10] = static_cast<uint8_t>(fatTables);
    PutLe16(boot, 0x11, static_cast<uint16_t>(rootEntries));
    PutLe16(boot, 0x13, static_cast<uint16_t>(totalSectors));
    boot[0x15] = mediaByte;
    PutLe16(boot, 0x16, static_cast<uint16_t>(fatSectorsPerTable));
    PutLe16(boot, 0x18, static_cast<uint16_t>(sectorsPerTrack));
    PutLe16(boot, 0x1A, 2);
    if (boot.size() >= 512) {
      boot[0x1FE] = 0x55;
      boot[0x1FF] = 0xAA;
    }
  }
  // Entry 0 carries the media byte under all-ones high bits, 0xFF9 for the 720 KB disk and 0xFFF8
  // for the wide one.
  const int top = kind == FsKind::kFatWide ? 0xFFFF : 0xFFF;
  SetTableEntry(0, (top & ~0xFF) | mediaByte);
  SetTableEntry(1, top);
  // Tracks of the reserved, table and root sectors count as used even if nothing writes them, so
  // Builder keeps the whole system area.
  for (int s = 0; s < fatDataStart; ++s) {
    usedTracks[static_cast<size_t>(s / sectorsPerTrack)] = true;
  }
}

// Writes every copy of the entry; the FAT kinds have two more entries, for the reserved clusters 0
// and 1. CP/M and out-of-range clusters change nothing, and copies whose sector is missing or too
// short are skipped.
void FsImage::SetTableEntry(int cluster, int value) {
  const int entries = IsFat(kind) ? clusterCount + 2 : clusterCount;
  if (kind == FsKind::kCpm || cluster < 0 || cluster >= entries) return;
  if (kind == FsKind::kFatWide) {
    // Two bytes an entry, never across a sector's end.
    for (int copy = 0; copy < fatTables; ++copy) {
      const int byte = cluster * 2;
      // Cluster 100 is byte 200: sector 1 of the copy, offset 72, low byte first.
      const int l = fatReserved + copy * fatSectorsPerTable + byte / sectorSize;
      Bytes* sector = Sector(l / sectorsPerTrack, l % sectorsPerTrack + 1);
      const auto in = static_cast<size_t>(byte % sectorSize);
      if (sector == nullptr || in + 1 >= sector->size()) continue;
      (*sector)[in] = static_cast<uint8_t>(value);
      (*sector)[in + 1] = static_cast<uint8_t>(value >> 8);
    }
    return;
  }
  if (IsFat(kind)) {
    for (int copy = 0; copy < fatTables; ++copy) {
      // Entries are 12 bits, two packed into three bytes. Cluster 3 with value 0x123 starts at
      // byte 4: byte 4 keeps its low nibble and takes 3 in its high one, and byte 5 becomes 0x12.
      const int byte = cluster * 3 / 2;
      const int logical =
          fatReserved + copy * fatSectorsPerTable + byte / sectorSize;
      // An entry may straddle two sectors: each byte is put where it is.
      const auto put = [&](int at, uint8_t keepMask, uint8_t bits) {
        // l moves to the next sector once `at` crosses into it: with 512-byte sectors cluster 341
        // starts at byte 511, so its second byte lands at offset 0 of the following sector.
        const int l =
            logical + (at - (byte / sectorSize) * sectorSize) / sectorSize;
        Bytes* sector = Sector(l / sectorsPerTrack, l % sectorsPerTrack + 1);
        const auto in = static_cast<size_t>(at % sectorSize);
        if (sector == nullptr || in >= sector->size()) return;
        uint8_t& b = (*sector)[in];
        b = static_cast<uint8_t>((b & keepMask) | bits);
      };
      // An even cluster owns its first byte and the low nibble of the next; an odd one owns the
      // high nibble of its first byte and all of the next.
      if (cluster % 2 == 0) {
        put(byte, 0x00, static_cast<uint8_t>(value));
        put(byte + 1, 0xF0, static_cast<uint8_t>((value >> 8) & 0x0F));
      } else {
        put(byte, 0x0F, static_cast<uint8_t>((value << 4) & 0xF0));
        put(byte + 1, 0x00, static_cast<uint8_t>(value >> 4));
      }
    }
    return;
  }
  const ByteTableLayout layout = LayoutOf(kind);
  for (int copy = 0; copy < layout.tableCopies; ++copy) {
    Bytes* table = Sector(layout.tableTrack, layout.tableFirstR + copy);
    const size_t at =
        static_cast<size_t>(layout.tableStart) + static_cast<size_t>(cluster);
    if (table != nullptr && at < table->size()) {
      (*table)[at] = static_cast<uint8_t>(value);
    }
  }
}

// Takes the lowest free clusters from firstCluster upward. All or nothing: with fewer than `count`
// free it returns empty and marks none; a count of 0 also returns empty.
std::vector<int> FsImage::Allocate(int count) {
  std::vector<int> clusters;
  for (int c = firstCluster; c < static_cast<int>(usedClusters.size()) &&
                             static_cast<int>(clusters.size()) < count;
       ++c) {
    if (!usedClusters[static_cast<size_t>(c)]) clusters.push_back(c);
  }
  if (static_cast<int>(clusters.size()) < count) return {};
  for (const int c : clusters) usedClusters[static_cast<size_t>(c)] = true;
  return clusters;
}

// Each sector takes up to its own size. Sectors past the end of the data keep their contents, and
// a missing sector is skipped, so the data continues in the next.
void FsImage::WriteClusters(const std::vector<int>& clusters,
                            const Bytes& data) {
  size_t at = 0;
  for (const int cluster : clusters) {
    for (int k = 0; k < sectorsPerCluster; ++k) {
      const FsSectorPlace place = ClusterSector(cluster, k);
      Bytes* sector = Sector(place.track, place.r);
      if (sector == nullptr) continue;
      const size_t take =
          std::min(data.size() - std::min(at, data.size()), sector->size());
      std::copy(data.begin() + static_cast<std::ptrdiff_t>(at),
                data.begin() + static_cast<std::ptrdiff_t>(at + take),
                sector->begin());
      at += take;
    }
  }
}

// `clusters` must not be empty. `lastUsed` is the number of sectors used in the last cluster: a
// 20-sector Hu-BASIC file uses 4 in its second cluster and ends with 0x83, and a 20-sector N88 2D
// file ends with 0xC4.
void FsImage::LinkChain(const std::vector<int>& clusters, int lastUsed) {
  for (size_t i = 0; i + 1 < clusters.size(); ++i) {
    SetTableEntry(clusters[i], clusters[i + 1]);
  }
  int end = 0;
  switch (kind) {
    case FsKind::kHuBasic:
      end = 0x80 | (lastUsed - 1);
      break;
    case FsKind::kFBasic:
      end = 0xC0 | (lastUsed - 1);
      break;
    case FsKind::kFat12:
    case FsKind::kFat12Pc98:
      end = 0xFFF;
      break;
    case FsKind::kFatWide:
      end = 0xFFFF;
      break;
    default:
      end = 0xC0 + lastUsed;
      break;
  }
  SetTableEntry(clusters.back(), end);
}

// Searches the FAT root, the one cluster of a folder added under exactly this path, or the kind's
// directory sectors. A slot is free when its first byte is the kind's free mark, so a FAT entry
// starting with 0xE5 is not reused. Null when no slot is free or the folder is unknown.
std::optional<FsImage::Entry> FsImage::FreeEntry(const std::string& folder) {
  std::vector<FsSectorPlace> places;
  if (IsFat(kind)) {
    if (folder.empty()) {
      const int root = fatReserved + fatTables * fatSectorsPerTable;
      for (int s = 0; s < fatRootSectors; ++s) {
        places.push_back(
            {(root + s) / sectorsPerTrack, (root + s) % sectorsPerTrack + 1});
      }
    } else {
      const auto found = std::find_if(
          folders.begin(), folders.end(),
          [&](const auto& known) { return known.first == folder; });
      if (found == folders.end()) return std::nullopt;
      for (int k = 0; k < sectorsPerCluster; ++k) {
        places.push_back(ClusterSector(found->second, k));
      }
    }
  } else {
    const ByteTableLayout layout = LayoutOf(kind);
    for (int r = layout.directoryFirstR; r <= layout.directoryLastR; ++r) {
      places.push_back({layout.directoryTrack, r});
    }
  }
  const uint8_t freeMark = kind == FsKind::kCpm ? 0xE5
                           : IsFat(kind)        ? 0x00
                                                : 0xFF;
  for (const FsSectorPlace& place : places) {
    Bytes* sector = Sector(place.track, place.r);
    if (sector == nullptr) continue;
    for (int offset = 0; offset + entrySize <= sectorSize;
         offset += entrySize) {
      if ((*sector)[static_cast<size_t>(offset)] == freeMark) {
        return Entry{place, offset};
      }
    }
  }
  return std::nullopt;
}

// Returns -1 when no slot or not enough clusters are free. The slot is found before clusters are
// allocated and the entry is written last, so a failure leaves tables and directory unchanged.
int FsImage::AddFile(const FsFile& file) {
  if (kind == FsKind::kCpm) return AddCpmFile(file);
  if (IsFat(kind)) return AddFatFile(file);
  const std::optional<Entry> slot = FreeEntry("");
  if (!slot) return -1;
  // Every file takes at least one sector.
  const int sectors =
      std::max<int>(1, static_cast<int>((file.data.size() +
                                         static_cast<size_t>(sectorSize) - 1) /
                                        static_cast<size_t>(sectorSize)));
  // A 3,000-byte file with 256-byte sectors takes 12 sectors: with 8 per cluster that is 2
  // clusters, with 4 sectors used in the last.
  const int count = (sectors + sectorsPerCluster - 1) / sectorsPerCluster;
  const std::vector<int> clusters = Allocate(count);
  if (clusters.empty()) return -1;
  WriteClusters(clusters, file.data);
  LinkChain(clusters, sectors - (count - 1) * sectorsPerCluster);

  Bytes entry(static_cast<size_t>(entrySize), 0);
  switch (kind) {
    case FsKind::kHuBasic: {
      entry[0] = file.type;
      Put(entry, 0x01, Padded(file.name, 13));
      Put(entry, 0x0E, Padded(file.extension, 3));
      entry[0x11] = 0x20;
      // Without a recorded size, a type with bit 0x04 set records 0. The field is 16 bits, so
      // larger sizes keep only their low bits.
      const uint32_t size = file.recordedSize.value_or(
          (file.type & 0x04) != 0 ? 0
                                  : static_cast<uint32_t>(file.data.size()));
      PutLe16(entry, 0x12, static_cast<uint16_t>(size));
      PutLe16(entry, 0x14, file.loadAddress);
      PutLe16(entry, 0x16, file.runAddress);
      Put(entry, 0x18, {0x86, 0x35, 0x21, 0x12, 0x34, 0x56});
      PutLe16(entry, 0x1E, static_cast<uint16_t>(clusters.front()));
      break;
    }
    case FsKind::kFBasic:
      Put(entry, 0x00, Padded(file.name, 8));
      entry[0x0B] = file.type;
      entry[0x0C] = file.asciiFlag;
      entry[0x0D] = file.randomFlag;
      entry[0x0E] = static_cast<uint8_t>(clusters.front());
      break;
    // The N88 kinds use 16-byte entries.
    default:
      Put(entry, 0x00, Padded(file.name, 6));
      Put(entry, 0x06, Padded(file.extension, 3));
      entry[0x09] = file.type;
      entry[0x0A] = static_cast<uint8_t>(clusters.front());
      std::fill(entry.begin() + 0x0B, entry.end(), 0xFF);
      break;
  }
  Put(*Sector(slot->sector.track, slot->sector.r),
      static_cast<size_t>(slot->offset), entry);
  stored.push_back({clusters, *slot});
  return static_cast<int>(stored.size()) - 1;
}

// CP/M: 128-byte records, the last padded with 0x1A; an entry per 16
// blocks (two 16 KiB logical extents).
int FsImage::AddCpmFile(const FsFile& file) {
  // Blocks are 2,048 bytes, 16 records each: a 300-byte file is 3 records, padded to 384 bytes
  // with 0x1A, in one block. An empty file gets no block but still one entry.
  constexpr int kBlockSize = 2048;
  const int records = static_cast<int>((file.data.size() + 127) / 128);
  const int blocks = (records * 128 + kBlockSize - 1) / kBlockSize;
  const std::vector<int> clusters =
      blocks > 0 ? Allocate(blocks) : std::vector<int>{};
  if (blocks > 0 && clusters.empty()) return -1;
  Bytes data = file.data;
  data.resize(static_cast<size_t>(records) * 128, 0x1A);
  WriteClusters(clusters, data);
  const int entries = std::max(1, (blocks + 15) / 16);
  Entry first;
  for (int e = 0; e < entries; ++e) {
    // Each entry is written before the next call, so every call finds a fresh slot; the first slot
    // is the one kept in `stored`.
    const std::optional<Entry> slot = FreeEntry("");
    if (!slot) return -1;
    if (e == 0) first = *slot;
    // Each entry covers 256 records. A 300-record file needs 19 blocks and two entries: the first
    // holds 256 records, so extent 1 with 128; the second holds 44, so extent 2 with 44.
    const int inEntry = std::min(256, records - e * 256);
    // The last extent this entry reaches, and its records.
    const int extent = 2 * e + (inEntry > 0 ? (inEntry - 1) / 128 : 0);
    const int rc = inEntry - (inEntry > 0 ? (inEntry - 1) / 128 : 0) * 128;
    Bytes entry(32, 0);
    entry[0] = file.user;
    Put(entry, 1, Padded(file.name, 8));
    Put(entry, 9, Padded(file.extension, 3));
    entry[0x0C] = static_cast<uint8_t>(extent % 32);
    entry[0x0E] = static_cast<uint8_t>(extent / 32);
    entry[0x0F] = static_cast<uint8_t>(rc);
    for (int k = 0; k < 16 && e * 16 + k < blocks; ++k) {
      entry[0x10 + static_cast<size_t>(k)] = static_cast<uint8_t>(
          clusters[static_cast<size_t>(e) * 16 + static_cast<size_t>(k)]);
    }
    Put(*Sector(slot->sector.track, slot->sector.r),
        static_cast<size_t>(slot->offset), entry);
  }
  stored.push_back({clusters, first});
  return static_cast<int>(stored.size()) - 1;
}

// `file.folder` must be a path already given to AddFolder, or empty for the root. An empty file
// takes no clusters and records start cluster 0.
int FsImage::AddFatFile(const FsFile& file) {
  const std::optional<Entry> slot = FreeEntry(file.folder);
  if (!slot) return -1;
  const int clusterBytes = sectorSize * sectorsPerCluster;
  const int count = static_cast<int>(
      (file.data.size() + static_cast<size_t>(clusterBytes) - 1) /
      static_cast<size_t>(clusterBytes));
  const std::vector<int> clusters =
      count > 0 ? Allocate(count) : std::vector<int>{};
  if (count > 0 && clusters.empty()) return -1;
  if (count > 0) {
    WriteClusters(clusters, file.data);
    LinkChain(clusters, 0);
  }
  Bytes entry(32, 0);
  Put(entry, 0, Padded(file.name, 8));
  Put(entry, 8, Padded(file.extension, 3));
  // Type 0x01 is stored as attribute 0x20, the archive bit; any other type is stored as given.
  entry[0x0B] = file.type == 0x01 ? 0x20 : file.type;
  // 12:34:56 on 17 May 1990.
  PutLe16(entry, 0x16, static_cast<uint16_t>((12 << 11) | (34 << 5) | 28));
  // The time packs hours in bits 11 to 15, minutes in 5 to 10 and seconds halved in 0 to 4; the
  // date packs years since 1980 in bits 9 to 15, then month and day.
  PutLe16(entry, 0x18, static_cast<uint16_t>((10 << 9) | (5 << 5) | 17));
  PutLe16(entry, 0x1A,
          static_cast<uint16_t>(clusters.empty() ? 0 : clusters.front()));
  PutLe32(entry, 0x1C,
          file.recordedSize.value_or(static_cast<uint32_t>(file.data.size())));
  Put(*Sector(slot->sector.track, slot->sector.r),
      static_cast<size_t>(slot->offset), entry);
  stored.push_back({clusters, *slot});
  return static_cast<int>(stored.size()) - 1;
}

// "A/B" makes folder B inside A, which must already exist; a path without a slash goes in the
// root. Each folder is one cluster. False for non-FAT kinds or when no slot or cluster is free.
bool FsImage::AddFolder(std::string_view path) {
  if (!IsFat(kind)) return false;
  const size_t slash = path.rfind('/');
  const std::string parent(
      slash == std::string_view::npos ? "" : path.substr(0, slash));
  const std::string_view name =
      slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::optional<Entry> slot = FreeEntry(parent);
  if (!slot) return false;
  const std::vector<int> clusters = Allocate(1);
  if (clusters.empty()) return false;
  LinkChain(clusters, 0);
  // The root has no cluster, so ".." of a first-level folder records cluster 0.
  const int parentCluster = [&] {
    for (const auto& [known, cluster] : folders) {
      if (known == parent) return cluster;
    }
    return 0;
  }();
  // Zeroing the cluster makes every slot free under FAT's free mark, 0, before the dot entries
  // take the first two.
  for (int k = 0; k < sectorsPerCluster; ++k) {
    const FsSectorPlace place = ClusterSector(clusters.front(), k);
    Bytes& sector = *Sector(place.track, place.r);
    std::fill(sector.begin(), sector.end(), 0);
  }
  const auto dotEntry = [](const char* dots, int cluster) {
    Bytes entry(32, 0);
    Put(entry, 0,
        Padded(Bytes(dots, dots + std::char_traits<char>::length(dots)), 11));
    entry[0x0B] = 0x10;
    PutLe16(entry, 0x1A, static_cast<uint16_t>(cluster));
    return entry;
  };
  const FsSectorPlace first = ClusterSector(clusters.front(), 0);
  Bytes& sector = *Sector(first.track, first.r);
  Put(sector, 0, dotEntry(".", clusters.front()));
  Put(sector, 32, dotEntry("..", parentCluster));
  Bytes entry(32, 0);
  Put(entry, 0, Padded(Bytes(name.begin(), name.end()), 11));
  entry[0x0B] = 0x10;
  PutLe16(entry, 0x1A, static_cast<uint16_t>(clusters.front()));
  Put(*Sector(slot->sector.track, slot->sector.r),
      static_cast<size_t>(slot->offset), entry);
  // Folders are found later by this full path, so files and subfolders must name it the same way.
  folders.emplace_back(std::string(path), clusters.front());
  return true;
}

// Empty tracks are always left out; with usedTracksOnly, so are tracks never reached through
// Sector or marked by FormatFat.
ImageBuilder FsImage::Builder(bool usedTracksOnly) const {
  ImageBuilder builder;
  builder.SetName("FS TEST").SetMediaType(d88Media);
  for (size_t t = 0; t < tracks.size(); ++t) {
    if (tracks[t].empty() || (usedTracksOnly && !usedTracks[t])) continue;
    builder.AddTrack(static_cast<int>(t), tracks[t]);
  }
  return builder;
}

}  // namespace d88image

}  // namespace d88
