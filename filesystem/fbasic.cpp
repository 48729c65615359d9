// FM-7 F-BASIC on a 2D disk. The format has no signature, so it is
// recognised only when its whole table and its first directory sector
// hold nothing but values the format uses: screen data and other systems'
// disks otherwise pass for it.
#include "file_systems.h"

namespace d88 {

namespace {

constexpr int32_t kSectorSize = 256;
constexpr int32_t kClusters = 152;
constexpr int32_t kSectorsPerCluster = 8;
constexpr int32_t kSystemTrack = 2;
constexpr int32_t kTableR = 1;
constexpr int32_t kDirectoryFirstR = 4;
constexpr int32_t kDirectoryLastR = 16;
constexpr int32_t kEntrySize = 32;
// Cluster n's byte is at 5 + n; bytes 1 to 4 are 0xFF.
constexpr size_t kTableStart = 5;

bool ValidTableValue(uint8_t value) {
  return value < kClusters || (value >= 0xC0 && value <= 0xC7) || value >= 0xFD;
}

ClusterLink FBasicLink(const std::vector<uint8_t>& table, int32_t cluster) {
  const uint8_t value = table[kTableStart + static_cast<size_t>(cluster)];
  if (value == 0xFF) return {ClusterLink::kFree, -1};
  if (value == 0xFD || value == 0xFE) return {ClusterLink::kReserved, -1};
  if (value >= 0xC0 && value <= 0xC7) {
    return {ClusterLink::kLast, (value & 0x07) + 1};
  }
  if (value < kClusters) return {ClusterLink::kNext, value};
  return {ClusterLink::kInvalid, value};
}

bool ValidEntry(const uint8_t* entry) {
  if (entry[0] == 0x00 || entry[0] == 0xFF) return true;
  return entry[0x0B] <= 2 && (entry[0x0C] == 0x00 || entry[0x0C] == 0xFF) &&
         (entry[0x0D] == 0x00 || entry[0x0D] == 0xFF) &&
         entry[0x0E] < kClusters;
}

bool Recognise(SectorIndex& sectors, std::vector<uint8_t>& table) {
  if (!SectorsPresent(sectors, 0, 1, 16, kSectorSize) ||
      !SectorsPresent(sectors, kSystemTrack, 1, 16, kSectorSize)) {
    return false;
  }
  std::optional<std::vector<uint8_t>> read =
      ReadWholeSector(sectors, kSystemTrack, kTableR, kSectorSize);
  if (!read) return false;
  for (size_t i = 1; i <= 4; ++i) {
    if ((*read)[i] != 0xFF) return false;
  }
  for (int32_t c = 0; c < kClusters; ++c) {
    if (!ValidTableValue((*read)[kTableStart + static_cast<size_t>(c)])) {
      return false;
    }
  }
  const std::optional<std::vector<uint8_t>> first =
      ReadWholeSector(sectors, kSystemTrack, kDirectoryFirstR, kSectorSize);
  if (!first) return false;
  // A disk of 0xFF bytes (a blank or erased one, or a white screen) passes
  // every test above: one file at least must be there, so an empty
  // F-BASIC disk goes unrecognised.
  bool anyFile = false;
  for (int32_t offset = 0; offset < kSectorSize; offset += kEntrySize) {
    const uint8_t* entry = first->data() + offset;
    if (entry[0] == 0xFF) break;
    if (!ValidEntry(entry)) return false;
    anyFile = anyFile || entry[0] != 0x00;
  }
  if (!anyFile) return false;
  table = std::move(*read);
  return true;
}

const char* FBasicType(uint8_t type) {
  switch (type) {
    case 0:
      return "basic";
    case 1:
      return "data";
    case 2:
      return "binary";
    default:
      return "file";
  }
}

}  // namespace

bool ListFBasic(SectorIndex& sectors, FileSystemInfo& info,
                std::vector<DiskFile>& files) {
  std::vector<uint8_t> table;
  if (!Recognise(sectors, table)) return false;
  info.kind = FileSystemKind::kFBasic;
  info.layout = "2d";
  info.sectorSize = kSectorSize;
  info.sectorsPerCluster = kSectorsPerCluster;
  info.clusters = kClusters;
  for (int32_t c = 0; c < kClusters; ++c) {
    if (table[kTableStart + static_cast<size_t>(c)] == 0xFF) {
      ++info.freeClusters;
    }
  }
  ClusterTable chains;
  chains.first = 0;
  chains.end = kClusters;
  chains.entry = [&table](int32_t cluster) {
    return FBasicLink(table, cluster);
  };
  // Cluster n is half of track 4 + n / 2.
  const auto place = [](int32_t cluster, int32_t k) {
    return SectorPlace{4 + cluster / 2, (cluster % 2) * 8 + k + 1};
  };

  ForEachDirectoryEntry(
      sectors, kSystemTrack, kDirectoryFirstR, kDirectoryLastR, kSectorSize,
      kEntrySize, info, [&](const uint8_t* entry, int32_t index) {
        DiskFile file;
        file.entry = index;
        const std::vector<uint8_t> bytes(entry, entry + kEntrySize);
        SetFileName(Slice(bytes, 0, 8), {}, NameCharset::kJisX0201, file);
        file.typeRaw = entry[0x0B];
        file.type = FBasicType(entry[0x0B]);
        if (entry[0x0C] == 0xFF) file.attributes.push_back("ascii");
        if (entry[0x0D] == 0xFF) file.attributes.push_back("random");
        file.firstCluster = entry[0x0E];
        PlaceChainFile(sectors, chains, file.firstCluster, kSectorsPerCluster,
                       kSectorSize, place, -1, file);
        files.push_back(std::move(file));
      });
  return true;
}

}  // namespace d88
