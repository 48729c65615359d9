// NEC disk BASIC's "8-bit FAT" family: 16-byte directory entries and one
// table byte per cluster, in three layouts that differ in where the
// system track lies and how clusters map to sectors.
#include "file_systems.h"

namespace d88 {

namespace {

constexpr int32_t kSectorSize = 256;
constexpr int32_t kEntrySize = 16;

// Where one layout keeps its directory and table, and how its clusters map onto tracks and
// sectors.
struct N88Layout {
  // Copied into info.layout when this layout is recognised.
  const char* word;
  int32_t directoryTrack;
  // The directory fills sectors R1 through this R of directoryTrack.
  int32_t directoryLastR;
  // The table is one sector of directoryTrack. Only this one sector is read, so the clusters must
  // fit in its 256 bytes.
  int32_t tableR;
  int32_t clusters;
  int32_t sectorsPerCluster;
  int32_t sectorsPerTrack;
  // The system track's clusters, marked 0xFE in the table.
  int32_t systemFirst;
  int32_t systemLast;
  // A 1D disk has one side: its tracks are the even indexes.
  bool oneSided;
};

// These layouts are tried in this order, and the first one that Recognise accepts is used.
constexpr N88Layout kLayouts[] = {
    {"2d", 37, 12, 14, 160, 8, 16, 74, 75, false},
    {"1d", 36, 12, 14, 80, 8, 16, 36, 37, true},
    {"2hd", 70, 22, 24, 154, 26, 26, 70, 70, false},
};

// For 2d, cluster 75 with k = 2 gives track 37, R = 8 + 3 = 11. For 1d, cluster 37 gives track 36
// and R9 to R16. For 2hd, one cluster fills a track, so the cluster number is the track.
SectorPlace ClusterPlace(const N88Layout& layout, int32_t cluster, int32_t k) {
  if (layout.sectorsPerCluster == layout.sectorsPerTrack) {
    return {cluster, k + 1};
  }
  // Two clusters per track: R1-8 and R9-16.
  const int32_t track = layout.oneSided ? 2 * (cluster / 2) : cluster / 2;
  // The track's first 8 sectors belong to the even cluster and the next 8 to the odd one, using a
  // fixed 8.
  return {track, (cluster % 2) * 8 + k + 1};
}

ClusterLink N88Link(const N88Layout& layout, const std::vector<uint8_t>& table,
                    int32_t cluster) {
  const uint8_t value = table[static_cast<size_t>(cluster)];
  if (value == 0xFF) return {ClusterLink::kFree, -1};
  if (value == 0xFE) return {ClusterLink::kReserved, -1};
  // A next-cluster value is not checked against layout.clusters here.
  if (value < 0xC0) return {ClusterLink::kNext, value};
  // 0xC3 means a last cluster with 3 sectors used. 0xC0 itself, or a count above
  // sectorsPerCluster, is kInvalid and carries the raw byte.
  const int32_t used = value - 0xC0;
  if (used >= 1 && used <= layout.sectorsPerCluster) {
    return {ClusterLink::kLast, used};
  }
  return {ClusterLink::kInvalid, value};
}

// A name's first byte: free or end marks, or a character.
bool PlausibleEntry(const uint8_t* entry) {
  // Only the first byte of the entry is checked.
  const uint8_t first = entry[0];
  return first == 0x00 || first == 0xFF || (first >= 0x20 && first <= 0x7E) ||
         (first >= 0xA1 && first <= 0xDF);
}

// Accepts a layout only when four checks pass: the directory track has exactly sectorsPerTrack
// records, each record holds at least 256 bytes, the system clusters are 0xFE in the table, and
// every entry of the first directory sector is plausible. `table` is filled only when all of these
// pass.
bool Recognise(SectorIndex& sectors, const N88Layout& layout,
               std::vector<uint8_t>& table) {
  const std::vector<D88RecordHeader>& records =
      sectors.Records(layout.directoryTrack);
  // An exact count separates 2hd (26 records) from the 16-record layouts. Between 2d and 1d, the
  // directory track and the system markers decide.
  if (static_cast<int32_t>(records.size()) != layout.sectorsPerTrack) {
    return false;
  }
  for (const D88RecordHeader& record : records) {
    if (record.dataSize < kSectorSize) return false;
  }
  std::optional<std::vector<uint8_t>> read = ReadWholeSector(
      sectors, layout.directoryTrack, layout.tableR, kSectorSize);
  if (!read) return false;
  for (int32_t c = layout.systemFirst; c <= layout.systemLast; ++c) {
    if ((*read)[static_cast<size_t>(c)] != 0xFE) return false;
  }
  const std::optional<std::vector<uint8_t>> first =
      ReadWholeSector(sectors, layout.directoryTrack, 1, kSectorSize);
  if (!first) return false;
  for (int32_t offset = 0; offset < kSectorSize; offset += kEntrySize) {
    if (!PlausibleEntry(first->data() + offset)) return false;
  }
  table = std::move(*read);
  return true;
}

// Bit 0x80 is tested first, so an attribute with both 0x80 and 0x01 reads as basic.
const char* N88Type(uint8_t attribute) {
  if ((attribute & 0x80) != 0) return "basic";
  if ((attribute & 0x01) != 0) return "binary";
  return "ascii";
}

void ListDirectory(SectorIndex& sectors, const N88Layout& layout,
                   ClusterTable& chains, FileSystemInfo& info,
                   std::vector<DiskFile>& files) {
  const auto place = [&layout](int32_t cluster, int32_t k) {
    return ClusterPlace(layout, cluster, k);
  };
  ForEachDirectoryEntry(
      sectors, layout.directoryTrack, 1, layout.directoryLastR, kSectorSize,
      kEntrySize, info, [&](const uint8_t* entry, int32_t index) {
        DiskFile file;
        file.entry = index;
        const std::vector<uint8_t> bytes(entry, entry + kEntrySize);
        SetFileName(Slice(bytes, 0, 6), Slice(bytes, 6, 3),
                    NameCharset::kJisX0201, file);
        const uint8_t attribute = entry[9];
        file.typeRaw = attribute;
        file.type = N88Type(attribute);
        if ((attribute & 0x10) != 0) {
          file.attributes.push_back("write-protected");
        }
        if ((attribute & 0x20) != 0) {
          file.attributes.push_back("read-after-write");
        }
        if ((attribute & 0x40) != 0) file.attributes.push_back("encoded");
        // The first cluster is a single entry byte, so it is 0 to 255.
        file.firstCluster = entry[10];
        // These entries give no recorded size, so -1 makes the size the chain's bytes up to its
        // last used sector.
        PlaceChainFile(sectors, chains, file.firstCluster,
                       layout.sectorsPerCluster, kSectorSize, place, -1, file);
        files.push_back(std::move(file));
      });
}

}  // namespace

bool ListN88Basic(SectorIndex& sectors, FileSystemInfo& info,
                  std::vector<DiskFile>& files) {
  for (const N88Layout& layout : kLayouts) {
    // Each layout reads a table of its own, so a layout that fails to match leaves nothing behind.
    std::vector<uint8_t> table;
    if (!Recognise(sectors, layout, table)) continue;
    info.kind = FileSystemKind::kN88Basic;
    info.layout = layout.word;
    info.sectorSize = kSectorSize;
    info.sectorsPerCluster = layout.sectorsPerCluster;
    info.clusters = layout.clusters;
    for (int32_t c = 0; c < layout.clusters; ++c) {
      // Only 0xFF counts as free, and 0xFE system clusters are not counted.
      if (table[static_cast<size_t>(c)] == 0xFF) ++info.freeClusters;
    }
    ClusterTable chains;
    chains.first = 0;
    chains.end = layout.clusters;
    // This captures the loop's table and layout by reference, so chains must not be used after
    // this iteration.
    chains.entry = [&layout, &table](int32_t cluster) {
      return N88Link(layout, table, cluster);
    };
    ListDirectory(sectors, layout, chains, info, files);
    // A layout that is recognised returns true even when its directory walk stopped on damage.
    return true;
  }
  return false;
}

}  // namespace d88
