// MS-DOS FAT: the parameter block in the boot sector (track 0 R1), or the
// PC-98 1.2 MB 2HD layout, which has none. Logical sector L is sector
// L mod (sectors per track) + 1 of track index L / (sectors per track): the
// image's tracks in table order, both sides included.
#include <algorithm>
#include <set>

#include "file_systems.h"

namespace d88 {

namespace {

// Directory entries are 32 bytes: 16 to a 512-byte sector, 32 to a 1,024-byte one.
constexpr int32_t kEntrySize = 32;
// Folders inside folders deeper than this are not entered.
constexpr int32_t kMaxDepth = 32;

// The fields up to sectorsPerTrack come from the parameter block or the PC-98 constants; the
// derived ones are valid only after Complete returns true; word is the layout word given to info.
struct FatLayout {
  const char* word = "bpb";
  int32_t sectorSize = 0;
  int32_t sectorsPerCluster = 0;
  int32_t reserved = 0;
  int32_t tables = 0;
  int32_t rootEntries = 0;
  int64_t totalSectors = 0;
  int32_t media = 0;
  int32_t sectorsPerTable = 0;
  int32_t sectorsPerTrack = 0;
  // Derived.
  int32_t rootStart = 0;
  int32_t rootSectors = 0;
  int64_t dataStart = 0;
  int32_t clusters = 0;
  // True from 4,085 clusters on, when each table entry is two bytes; otherwise 12-bit entries are
  // packed two to every three bytes.
  bool wideEntries = false;
};

// value & (value - 1) clears the lowest set bit: 512 & 511 is 0, but 384 & 383 is 256; value > 0
// turns away 0 and negatives.
bool PowerOfTwo(int32_t value) {
  return value > 0 && (value & (value - 1)) == 0;
}

// With 8 sectors per track, logical sector 19 is track 2, R 4 (19 / 8 = 2, 19 mod 8 + 1 = 4).
SectorPlace Logical(const FatLayout& layout, int64_t sector) {
  const int64_t track = sector / layout.sectorsPerTrack;
  // A sector past the table's tracks is looked up as missing.
  return {static_cast<int32_t>(std::min<int64_t>(track, kTrackCount)),
          static_cast<int32_t>(sector % layout.sectorsPerTrack) + 1};
}

std::optional<std::vector<uint8_t>> ReadLogical(SectorIndex& sectors,
                                                const FatLayout& layout,
                                                int64_t sector) {
  const SectorPlace place = Logical(layout, sector);
  return ReadWholeSector(sectors, place.track, place.r, layout.sectorSize);
}

// Finds R1 on track 0 by its record header, reads it at its own size and takes the fields at their
// fixed offsets; the 128-byte minimum keeps every offset up to 0x23 inside the sector.
bool FromParameterBlock(SectorIndex& sectors, FatLayout& layout) {
  const std::vector<D88RecordHeader>& track0 = sectors.Records(0);
  const D88RecordHeader* boot = nullptr;
  for (const D88RecordHeader& record : track0) {
    if (record.r == 1) {
      boot = &record;
      break;
    }
  }
  if (boot == nullptr || boot->dataSize < 128) return false;
  const int32_t size = boot->dataSize;
  const std::optional<std::vector<uint8_t>> read =
      ReadWholeSector(sectors, 0, 1, size);
  if (!read) return false;
  const uint8_t* b = read->data();
  layout.sectorSize = ReadLe16(b + 0x0B);
  layout.sectorsPerCluster = b[0x0D];
  layout.reserved = ReadLe16(b + 0x0E);
  layout.tables = b[0x10];
  layout.rootEntries = ReadLe16(b + 0x11);
  layout.totalSectors = ReadLe16(b + 0x13);
  // A 16-bit total of 0 means the count is in the 32-bit field at 0x20.
  if (layout.totalSectors == 0) {
    layout.totalSectors = static_cast<uint32_t>(ReadLe32(b + 0x20));
  }
  layout.media = b[0x15];
  layout.sectorsPerTable = ReadLe16(b + 0x16);
  layout.sectorsPerTrack = ReadLe16(b + 0x18);
  const int32_t heads = ReadLe16(b + 0x1A);
  // The block's sector size must equal the sector's real size. The power-of-two and nonzero tests
  // also matter downstream: Logical divides by sectorsPerTrack, and Complete divides by sectorSize
  // and sectorsPerCluster.
  return layout.sectorSize == size && PowerOfTwo(layout.sectorSize) &&
         PowerOfTwo(layout.sectorsPerCluster) && layout.reserved >= 1 &&
         (layout.tables == 1 || layout.tables == 2) && layout.rootEntries > 0 &&
         layout.totalSectors > 0 && layout.media >= 0xF0 &&
         layout.sectorsPerTable > 0 && layout.sectorsPerTrack > 0 &&
         layout.sectorsPerTrack <= 255 && (heads == 1 || heads == 2);
}

// PC-98 1.2 MB: 8 sectors of 1,024 bytes per track, 1 sector per cluster,
// 1 reserved sector, 2 tables of 2 sectors, 192 root entries, 1,232
// sectors.
bool Pc98Layout(SectorIndex& sectors, FatLayout& layout) {
  // Track 0 must hold sectors 1 to 8 of 1,024 bytes; the media byte Complete checks in the table
  // decides the rest.
  if (!SectorsPresent(sectors, 0, 1, 8, 1024)) return false;
  // FromParameterBlock may have filled some fields before failing, so the layout starts over.
  layout = FatLayout{};
  layout.word = "pc98-2hd";
  layout.sectorSize = 1024;
  layout.sectorsPerCluster = 1;
  layout.reserved = 1;
  layout.tables = 2;
  layout.rootEntries = 192;
  layout.totalSectors = 1232;
  layout.media = 0xFE;
  layout.sectorsPerTable = 2;
  layout.sectorsPerTrack = 8;
  return true;
}

// The numbers that follow from the parameters, and the table's first
// bytes: the media byte, then 0xFF 0xFF.
bool Complete(SectorIndex& sectors, FatLayout& layout,
              std::vector<uint8_t>& table) {
  // For PC-98: rootStart = 1 + 2 × 2 = 5, rootSectors = (192 × 32 + 1023) / 1024 = 6, dataStart =
  // 11, clusters = (1232 − 11) / 1 = 1,221 (12-bit entries).
  layout.rootStart = layout.reserved + layout.tables * layout.sectorsPerTable;
  layout.rootSectors =
      (layout.rootEntries * kEntrySize + layout.sectorSize - 1) /
      layout.sectorSize;
  layout.dataStart =
      static_cast<int64_t>(layout.rootStart) + layout.rootSectors;
  if (layout.totalSectors <= layout.dataStart) return false;
  const int64_t clusters =
      (layout.totalSectors - layout.dataStart) / layout.sectorsPerCluster;
  if (clusters < 1 || clusters > 65524) return false;
  layout.wideEntries = clusters >= 4085;
  // A table too small for the clusters the size claims limits them.
  const int64_t tableBytes =
      static_cast<int64_t>(layout.sectorsPerTable) * layout.sectorSize;
  const int64_t entries =
      layout.wideEntries ? tableBytes / 2 : tableBytes * 2 / 3;
  // Entries 0 and 1 hold the media byte and its marks, and clusters are numbered from 2. This cap
  // keeps every cluster below 2 + clusters inside the table, at + 1 included. PC-98: 2,048 table
  // bytes give 1,365 entries, so min(1221, 1363) = 1,221.
  layout.clusters = static_cast<int32_t>(std::min(clusters, entries - 2));
  if (layout.clusters < 1) return false;

  table.clear();
  // The table is built sector by sector, trying copy 0 and then copy 1. The first sector is
  // required because it holds the signature bytes. A later sector missing from both copies becomes
  // zeros, so its clusters read as free.
  for (int32_t s = 0; s < layout.sectorsPerTable; ++s) {
    std::optional<std::vector<uint8_t>> sector;
    // A missing sector of the first table is taken from the second.
    for (int32_t copy = 0; copy < layout.tables && !sector; ++copy) {
      sector = ReadLogical(sectors, layout,
                           layout.reserved + copy * layout.sectorsPerTable + s);
    }
    if (!sector) {
      if (s == 0) return false;
      sector = std::vector<uint8_t>(static_cast<size_t>(layout.sectorSize), 0);
    }
    table.insert(table.end(), sector->begin(), sector->end());
  }
  return table[0] == layout.media && table[1] == 0xFF && table[2] == 0xFF;
}

// For 12-bit entries, cluster 2 (even) is at byte 3: table[3] plus the low nibble of table[4] as
// bits 8-11. Cluster 3 (odd) is the high nibble of table[4] plus table[5] shifted up 4. Top
// values: 0xFF8-0xFFF end a chain, 0xFF0-0xFF7 are reserved or bad (the same with 0xFFFF for wide
// entries).
ClusterLink FatLink(const FatLayout& layout, const std::vector<uint8_t>& table,
                    int32_t cluster) {
  int32_t value = 0;
  int32_t top = 0;
  const auto n = static_cast<size_t>(cluster);
  if (layout.wideEntries) {
    value = ReadLe16(table.data() + 2 * n);
    top = 0xFFFF;
  } else {
    const size_t at = n * 3 / 2;
    value = (n % 2) == 0 ? table[at] | ((table[at + 1] & 0x0F) << 8)
                         : (table[at] >> 4) | (table[at + 1] << 4);
    top = 0xFFF;
  }
  if (value == 0) return {ClusterLink::kFree, -1};
  if (value >= top - 7) return {ClusterLink::kLast, -1};
  if (value >= top - 15) return {ClusterLink::kReserved, -1};
  return {ClusterLink::kNext, value};
}

// The packed time is hour in bits 15-11, minute in bits 10-5 and two-second units in bits 4-0, so
// 0x8C45 is 17:34:10. A date word of 0 means no date is recorded.
std::optional<FileDate> FatDate(const uint8_t* entry) {
  const int32_t time = ReadLe16(entry + 0x16);
  const int32_t day = ReadLe16(entry + 0x18);
  if (day == 0) return std::nullopt;
  FileDate date;
  date.year = 1980 + (day >> 9);
  date.month = (day >> 5) & 0x0F;
  date.day = day & 0x1F;
  date.hour = time >> 11;
  date.minute = (time >> 5) & 0x3F;
  date.second = (time & 0x1F) * 2;
  return date;
}

// Lists the root, then each folder depth first as it is met, appending to files; chains hands
// clusters 2 to 2 + clusters − 1 to the shared chain follower.
class FatLister {
 public:
  FatLister(SectorIndex& sectors, const FatLayout& layout,
            const std::vector<uint8_t>& table, FileSystemInfo& info,
            std::vector<DiskFile>& files)
      : sectors(sectors), layout(layout), info(info), files(files) {
    chains.first = 2;
    chains.end = 2 + layout.clusters;
    // The lambda refers to ListFat12's layout and table through the constructor's references, so
    // the lister must not outlive them.
    chains.entry = [&layout, &table](int32_t cluster) {
      return FatLink(layout, table, cluster);
    };
  }

  // The root is a fixed run of sectors rather than a chain: for PC-98, logical 5-10, which is
  // track 0 R6-R8 and track 1 R1-R3.
  void ListRoot() {
    std::vector<SectorPlace> places;
    places.reserve(static_cast<size_t>(layout.rootSectors));
    for (int32_t s = 0; s < layout.rootSectors; ++s) {
      places.push_back(Logical(layout, layout.rootStart + s));
    }
    ListFolder(places, -1, "", 0);
  }

 private:
  // Cluster 2 is the first data cluster: for PC-98, cluster 2 sector 0 is logical 11, which is
  // track 1 R4.
  SectorPlace ClusterSector(int32_t cluster, int32_t k) const {
    return Logical(
        layout,
        layout.dataStart +
            static_cast<int64_t>(cluster - 2) * layout.sectorsPerCluster + k);
  }

  // index keeps counting across sectors, so entry numbers run on through the whole folder. A
  // missing sector ends the folder and is recorded in directoryDamage, and a first byte of 0x00
  // marks the end of the directory.
  void ListFolder(const std::vector<SectorPlace>& places, int32_t parent,
                  const std::string& prefix, int32_t depth) {
    int32_t index = 0;
    for (const SectorPlace& place : places) {
      const std::optional<std::vector<uint8_t>> sector =
          ReadWholeSector(sectors, place.track, place.r, layout.sectorSize);
      if (!sector) {
        FileDamage damage;
        damage.kind = FileDamageKind::kMissingSector;
        damage.track = place.track;
        damage.r = place.r;
        info.directoryDamage.push_back(damage);
        return;
      }
      for (int32_t offset = 0; offset + kEntrySize <= layout.sectorSize;
           offset += kEntrySize, ++index) {
        const uint8_t* entry = sector->data() + offset;
        if (entry[0] == 0x00) return;
        ListEntry(entry, index, parent, prefix, depth);
      }
    }
  }

  // Adds the entry when it is a file or a folder.
  void ListEntry(const uint8_t* entry, int32_t index, int32_t parent,
                 const std::string& prefix, int32_t depth) {
    const uint8_t attribute = entry[0x0B];
    // First byte 0xE5 marks a deleted entry, attribute 0x0F marks a long-name piece, and bit 0x08
    // marks a volume label.
    if (entry[0] == 0xE5 || attribute == 0x0F || (attribute & 0x08) != 0) {
      return;
    }
    // "." and ".." lead to the folder itself and its parent.
    if (entry[0] == '.' && (entry[1] == ' ' || entry[1] == '.')) return;
    DiskFile file;
    file.entry = index;
    file.parent = parent;
    const std::vector<uint8_t> bytes(entry, entry + kEntrySize);
    std::vector<uint8_t> name = Slice(bytes, 0, 8);
    // 0x05 stands for a first byte of 0xE5, which would mark the entry
    // deleted.
    if (name[0] == 0x05) name[0] = 0xE5;
    SetFileName(name, Slice(bytes, 8, 3), NameCharset::kShiftJis, file);
    // rawName keeps the stored bytes, 0x05 included; only the decoded name gets 0xE5 back.
    file.rawName = Slice(bytes, 0, 8);
    // prefix is the parent's full name plus '/', so the names build up along the walk.
    file.name = prefix + file.baseName;
    file.typeRaw = attribute;
    if ((attribute & 0x01) != 0) file.attributes.push_back("read-only");
    if ((attribute & 0x02) != 0) file.attributes.push_back("hidden");
    if ((attribute & 0x04) != 0) file.attributes.push_back("system");
    if ((attribute & 0x20) != 0) file.attributes.push_back("archived");
    file.date = FatDate(entry);
    file.firstCluster = ReadLe16(entry + 0x1A);
    if ((attribute & 0x10) != 0) {
      file.isFolder = true;
      file.type = "folder";
      file.sizeRule = FileSizeRule::kFolder;
      // The folder is appended before its contents so that self is its index and its children's
      // parent points at it.
      const auto self = static_cast<int32_t>(files.size());
      files.push_back(file);
      EnterFolder(self, depth);
      return;
    }
    file.type = "file";
    const auto recorded = static_cast<uint32_t>(ReadLe32(entry + 0x1C));
    // A recorded size of 0 follows no chain, though firstCluster is kept as stored; any other size
    // is handed to PlaceChainFile with the cluster-to-sector mapping.
    if (recorded == 0) {
      file.sizeRule = FileSizeRule::kRecorded;
    } else {
      PlaceChainFile(
          sectors, chains, file.firstCluster, layout.sectorsPerCluster,
          layout.sectorSize,
          [this](int32_t cluster, int32_t k) {
            return ClusterSector(cluster, k);
          },
          recorded, file);
    }
    files.push_back(std::move(file));
  }

  // Lists the folder files[self] names, after it. A folder whose first
  // cluster starts a folder read already (one that holds itself, or one
  // reached twice) is a loop; a chain can take each cluster only once.
  void EnterFolder(int32_t self, int32_t depth) {
    DiskFile& folder = files[static_cast<size_t>(self)];
    // Past the depth limit the folder is still listed, with no contents and no damage.
    if (depth >= kMaxDepth) return;
    if (folderClusters.count(folder.firstCluster) != 0) {
      folder.damage.kind = FileDamageKind::kFolderLoop;
      folder.damage.value = folder.firstCluster;
      return;
    }
    const ClusterChain chain = FollowChain(chains, folder.firstCluster);
    // The chain's damage goes on the folder, and whatever clusters the chain gave are still read.
    folder.damage = chain.damage;
    std::vector<SectorPlace> places;
    for (const int32_t cluster : chain.clusters) {
      // Every cluster of the chain is remembered, not only the first, so a folder that starts
      // inside another folder's chain is caught as a loop.
      folderClusters.insert(cluster);
      for (int32_t k = 0; k < layout.sectorsPerCluster; ++k) {
        places.push_back(ClusterSector(cluster, k));
      }
    }
    folder.allocated = static_cast<int64_t>(places.size()) * layout.sectorSize;
    // The prefix is copied before ListFolder because the children it appends can move files and
    // leave folder dangling.
    const std::string prefix = folder.name + "/";
    ListFolder(places, self, prefix, depth + 1);
  }

  SectorIndex& sectors;
  const FatLayout& layout;
  FileSystemInfo& info;
  std::vector<DiskFile>& files;
  ClusterTable chains;
  std::set<int32_t> folderClusters;
};

}  // namespace

bool ListFat12(SectorIndex& sectors, FileSystemInfo& info,
               std::vector<DiskFile>& files) {
  FatLayout layout;
  std::vector<uint8_t> table;
  if (!(FromParameterBlock(sectors, layout) &&
        Complete(sectors, layout, table))) {
    // The PC-98 layout is tried only when the parameter block fails, or when its numbers fail
    // Complete.
    if (!(Pc98Layout(sectors, layout) && Complete(sectors, layout, table))) {
      return false;
    }
  }
  info.kind = FileSystemKind::kFat12;
  info.layout = layout.word;
  info.sectorSize = layout.sectorSize;
  info.sectorsPerCluster = layout.sectorsPerCluster;
  info.clusters = layout.clusters;
  // Free clusters are counted over 2 to 2 + clusters − 1 from the assembled table, so zeroed
  // missing table sectors count as free.
  for (int32_t c = 2; c < 2 + layout.clusters; ++c) {
    if (FatLink(layout, table, c).kind == ClusterLink::kFree) {
      ++info.freeClusters;
    }
  }
  FatLister lister(sectors, layout, table, info, files);
  lister.ListRoot();
  return true;
}

}  // namespace d88
