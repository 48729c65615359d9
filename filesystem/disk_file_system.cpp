/*
 * Gives the enum values their stable words and picks the disk's file system. The constructor tries
 * each format's lister in a fixed order over one SectorIndex and keeps the first that recognises
 * the disk. ReadFile then reads back the sector list that lister recorded for a file. Each word
 * function returns its fallback ("none" or "sectors") for any value its switch does not name,
 * including numbers cast into the enum. ReadFile depends on info.sectorSize and files staying as
 * the constructor left them.
 */
#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "d88_filesystem.h"
#include "file_systems.h"

namespace d88 {

const char* FileSystemKindWord(FileSystemKind kind) {
  switch (kind) {
    case FileSystemKind::kHuBasic:
      return "hubasic";
    case FileSystemKind::kN88Basic:
      return "n88basic";
    case FileSystemKind::kFBasic:
      return "fbasic";
    case FileSystemKind::kFat12:
      return "fat12";
    case FileSystemKind::kCpm:
      return "cpm";
    case FileSystemKind::kNone:
      break;
  }
  return "none";
}

const char* FileDamageWord(FileDamageKind kind) {
  switch (kind) {
    case FileDamageKind::kCycle:
      return "cycle";
    case FileDamageKind::kOutOfRange:
      return "out-of-range";
    case FileDamageKind::kFreeCluster:
      return "free-cluster";
    case FileDamageKind::kReservedCluster:
      return "reserved-cluster";
    case FileDamageKind::kBadTableValue:
      return "bad-table-value";
    case FileDamageKind::kCrossLinked:
      return "cross-linked";
    case FileDamageKind::kMissingSector:
      return "missing-sector";
    case FileDamageKind::kShortSector:
      return "short-sector";
    case FileDamageKind::kSizeBeyondChain:
      return "size-beyond-chain";
    case FileDamageKind::kMissingExtent:
      return "missing-extent";
    case FileDamageKind::kFolderLoop:
      return "folder-loop";
    case FileDamageKind::kNone:
      break;
  }
  return "none";
}

const char* FileSizeRuleWord(FileSizeRule rule) {
  switch (rule) {
    case FileSizeRule::kRecorded:
      return "recorded";
    case FileSizeRule::kRecords:
      return "records";
    case FileSizeRule::kFolder:
      return "folder";
    case FileSizeRule::kSectors:
      break;
  }
  return "sectors";
}

// Every field is printed, so the numbers a damage kind leaves unused show as -1; snprintf cuts the
// text to the 200-byte buffer rather than writing past it.
std::string DescribeDamage(const FileDamage& damage) {
  char text[200];
  std::snprintf(text, sizeof text,
                "%s (cluster %" PRId32 ", value %" PRId32 ", track %" PRId32
                ", R %" PRId32 ", have %" PRId64 ", want %" PRId64 ")",
                FileDamageWord(damage.kind), damage.cluster, damage.value,
                damage.track, damage.r, damage.have, damage.want);
  return text;
}

DiskFileSystem::DiskFileSystem(D88Reader& reader) : sectors(reader) {
  // The strict signatures first, then CP/M's directory, then F-BASIC,
  // which has no signature and is recognised by its whole table.
  using Lister =
      bool (*)(SectorIndex&, FileSystemInfo&, std::vector<DiskFile>&);
  static constexpr Lister kListers[] = {ListHuBasic, ListFat12, ListN88Basic,
                                        ListCpm, ListFBasic};
  // A lister fills info and files as it goes, so both are reset before each attempt and a lister
  // that gives up part way leaves nothing behind; the reset after the loop leaves kind "none" with
  // no files.
  for (const Lister list : kListers) {
    info = FileSystemInfo{};
    files.clear();
    if (list(sectors, info, files)) return;
  }
  info = FileSystemInfo{};
  files.clear();
}

FileDamage DiskFileSystem::ReadFile(size_t index, std::vector<uint8_t>& bytes) {
  bytes.clear();
  if (index >= files.size()) {
    FileDamage damage;
    damage.kind = FileDamageKind::kOutOfRange;
    // An index beyond INT32_MAX is clamped, so the value field cannot wrap to a negative number.
    damage.value = static_cast<int32_t>(std::min<size_t>(index, INT32_MAX));
    return damage;
  }
  const DiskFile& file = files[index];
  if (file.isFolder) return file.damage;
  const int32_t sectorSize = info.sectorSize;
  // Each sector is read whole into this one reused buffer, and only its first place.bytes bytes
  // are appended, which is how the last sector is cut down to the file's size.
  std::vector<uint8_t> sector(static_cast<size_t>(sectorSize));
  for (const FileSector& place : file.sectors) {
    const SectorLookup found =
        sectors.Read(place.track, place.r, sectorSize, sector.data());
    if (found.state != SectorState::kPresent) {
      // Listed sectors were there; only damage already told stops here.
      if (file.damage.Damaged()) return file.damage;
      FileDamage damage;
      // Any state other than missing is reported as short-sector; have and want stay -1 here.
      damage.kind = found.state == SectorState::kMissing
                        ? FileDamageKind::kMissingSector
                        : FileDamageKind::kShortSector;
      damage.track = place.track;
      damage.r = place.r;
      return damage;
    }
    bytes.insert(bytes.end(), sector.begin(), sector.begin() + place.bytes);
  }
  // For a damaged file the listing stopped its sector list where the damage was found, so bytes
  // holds what came before it.
  return file.damage;
}

}  // namespace d88
