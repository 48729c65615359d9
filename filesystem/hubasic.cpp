// X1 Hu-BASIC on a 2D disk. A cluster is a whole track of 16 x 256-byte
// sectors, numbered like the track index; the table is track 0 R15, one
// byte per cluster, and the directory track 1 R1-R16.
#include "file_systems.h"

namespace d88 {

namespace {

constexpr int32_t kSectorSize = 256;
constexpr int32_t kSectorsPerTrack = 16;
constexpr int32_t kClusters = 80;
constexpr int32_t kTableTrack = 0;
constexpr int32_t kTableR = 15;
constexpr int32_t kDirectoryTrack = 1;
constexpr int32_t kEntrySize = 32;

ClusterLink HuLink(const std::vector<uint8_t>& table, int32_t cluster) {
  // Clusters 0 and 1 hold the system and this table.
  if (cluster < 2) return {ClusterLink::kReserved, -1};
  const uint8_t value = table[static_cast<size_t>(cluster)];
  if (value == 0x00) return {ClusterLink::kFree, -1};
  if (value >= 0x80 && value <= 0x8F) {
    return {ClusterLink::kLast, (value & 0x0F) + 1};
  }
  return {ClusterLink::kNext, value};
}

// An entry as Hu-BASIC writes one: free, the end, or a mode with a type.
bool PlausibleEntry(const uint8_t* entry) {
  const uint8_t mode = entry[0];
  if (mode == 0x00 || mode == 0xFF) return true;
  return (mode & 0x87) != 0 && (mode & 0x08) == 0;
}

int32_t FromBcd(uint8_t byte) {
  if ((byte >> 4) > 9 || (byte & 0x0F) > 9) return -1;
  return (byte >> 4) * 10 + (byte & 0x0F);
}

// Year, month (high nibble; the low one is the weekday), day, hour,
// minute, second, in BCD but the month.
std::optional<FileDate> HuDate(const uint8_t* bytes) {
  FileDate date;
  date.twoDigitYear = true;
  date.year = FromBcd(bytes[0]);
  date.month = bytes[1] >> 4;
  date.day = FromBcd(bytes[2]);
  date.hour = FromBcd(bytes[3]);
  date.minute = FromBcd(bytes[4]);
  date.second = FromBcd(bytes[5]);
  if (date.year < 0 || date.month < 1 || date.month > 12 || date.day < 1 ||
      date.day > 31 || date.hour < 0 || date.hour > 23 || date.minute < 0 ||
      date.minute > 59 || date.second < 0 || date.second > 59) {
    return std::nullopt;
  }
  return date;
}

const char* HuType(uint8_t mode) {
  if ((mode & 0x80) != 0) return "folder";
  if ((mode & 0x01) != 0) return "binary";
  if ((mode & 0x02) != 0) return "basic";
  if ((mode & 0x04) != 0) return "ascii";
  return "file";
}

}  // namespace

bool ListHuBasic(SectorIndex& sectors, FileSystemInfo& info,
                 std::vector<DiskFile>& files) {
  const std::optional<std::vector<uint8_t>> table =
      ReadWholeSector(sectors, kTableTrack, kTableR, kSectorSize);
  if (!table || (*table)[0] != 0x01 || (*table)[1] != 0x8F) return false;
  const std::optional<std::vector<uint8_t>> first =
      ReadWholeSector(sectors, kDirectoryTrack, 1, kSectorSize);
  if (!first) return false;
  for (int32_t offset = 0; offset < kSectorSize; offset += kEntrySize) {
    if (!PlausibleEntry(first->data() + offset)) return false;
  }

  info.kind = FileSystemKind::kHuBasic;
  info.layout = "2d";
  info.sectorSize = kSectorSize;
  info.sectorsPerCluster = kSectorsPerTrack;
  info.clusters = kClusters;
  for (int32_t c = 2; c < kClusters; ++c) {
    if ((*table)[static_cast<size_t>(c)] == 0x00) ++info.freeClusters;
  }

  ClusterTable chains;
  chains.first = 0;
  chains.end = kClusters;
  chains.entry = [&table](int32_t cluster) { return HuLink(*table, cluster); };
  const auto place = [](int32_t cluster, int32_t k) {
    return SectorPlace{cluster, k + 1};
  };

  ForEachDirectoryEntry(
      sectors, kDirectoryTrack, 1, kSectorsPerTrack, kSectorSize, kEntrySize,
      info, [&](const uint8_t* entry, int32_t index) {
        DiskFile file;
        file.entry = index;
        const std::vector<uint8_t> bytes(entry, entry + kEntrySize);
        SetFileName(Slice(bytes, 0x01, 13), Slice(bytes, 0x0E, 3),
                    NameCharset::kJisX0201, file);
        file.typeRaw = entry[0];
        file.type = HuType(entry[0]);
        if ((entry[0] & 0x10) != 0) file.attributes.push_back("hidden");
        if ((entry[0] & 0x40) != 0) file.attributes.push_back("read-only");
        if (entry[0x11] != 0x20) file.attributes.push_back("password");
        file.date = HuDate(entry + 0x18);
        file.firstCluster = ReadLe16(entry + 0x1E);
        if ((entry[0] & 0x80) != 0) {
          // Sub-directories are rare; they are listed, not entered.
          file.isFolder = true;
          file.sizeRule = FileSizeRule::kFolder;
          files.push_back(std::move(file));
          return;
        }
        if ((entry[0] & 0x01) != 0) {
          file.loadAddress = static_cast<uint32_t>(ReadLe16(entry + 0x14));
          file.runAddress = static_cast<uint32_t>(ReadLe16(entry + 0x16));
        }
        // ASCII files record 0 and run to their last used sector.
        const int32_t recorded = ReadLe16(entry + 0x12);
        PlaceChainFile(sectors, chains, file.firstCluster, kSectorsPerTrack,
                       kSectorSize, place, recorded > 0 ? recorded : -1, file);
        files.push_back(std::move(file));
      });
  return true;
}

}  // namespace d88
