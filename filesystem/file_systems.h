// The five file systems' readers, and what they share. Each List function
// returns false, filling nothing, when the selected image does not hold
// its file system; otherwise true, with the layout and the files.
#ifndef D88CUT_FILESYSTEM_FILE_SYSTEMS_H_
#define D88CUT_FILESYSTEM_FILE_SYSTEMS_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "cluster_chain.h"
#include "d88_filesystem.h"
#include "file_name.h"
#include "sector_index.h"

namespace d88 {

bool ListHuBasic(SectorIndex& sectors, FileSystemInfo& info,
                 std::vector<DiskFile>& files);
bool ListN88Basic(SectorIndex& sectors, FileSystemInfo& info,
                  std::vector<DiskFile>& files);
bool ListFBasic(SectorIndex& sectors, FileSystemInfo& info,
                std::vector<DiskFile>& files);
bool ListCpm(SectorIndex& sectors, FileSystemInfo& info,
             std::vector<DiskFile>& files);
bool ListFat12(SectorIndex& sectors, FileSystemInfo& info,
               std::vector<DiskFile>& files);

// A sector's place: track index and R.
struct SectorPlace {
  int32_t track = 0;
  int32_t r = 0;
};

// Reads a whole sector of `size` bytes; nullopt when it is missing or
// short.
std::optional<std::vector<uint8_t>> ReadWholeSector(SectorIndex& sectors,
                                                    int32_t track, int32_t r,
                                                    int32_t size);

// Calls `visit(entry, index)` with each used entry of a directory held in
// sectors firstR .. lastR of `track`, `entrySize` bytes each; `index`
// counts every entry from 0, free ones included. The three BASICs mark a
// free entry with 0x00 in its first byte and the directory's end with
// 0xFF. A missing or short directory sector ends the walk, noted in
// info.directoryDamage: the entries after it cannot be told.
void ForEachDirectoryEntry(
    SectorIndex& sectors, int32_t track, int32_t firstR, int32_t lastR,
    int32_t sectorSize, int32_t entrySize, FileSystemInfo& info,
    const std::function<void(const uint8_t* entry, int32_t index)>& visit);

// Whether sectors first .. last of `track` all hold `size` bytes.
bool SectorsPresent(SectorIndex& sectors, int32_t track, int32_t first,
                    int32_t last, int32_t size);

// Lays the file's `size` bytes over `places` (sectors of `sectorSize`
// bytes) into file.sectors. Unless the file is damaged already, marks it
// damaged when the places hold fewer bytes than `size`, or when one of the
// sectors it takes is missing or short.
void PlaceFile(SectorIndex& sectors, const std::vector<SectorPlace>& places,
               int32_t sectorSize, DiskFile& file);

// Follows the chain from `start` and places the file on it. The clusters'
// sectors come from `place(cluster, k)`, k from 0 to `sectorsPerCluster` -
// 1. The size is `recordedSize` when that is 0 or more, else the bytes up
// to the last used sector (all the chain's bytes for a damaged chain).
void PlaceChainFile(SectorIndex& sectors, ClusterTable& table, int32_t start,
                    int32_t sectorsPerCluster, int32_t sectorSize,
                    const std::function<SectorPlace(int32_t, int32_t)>& place,
                    int64_t recordedSize, DiskFile& file);

// The name fields as text, set into file.name and file.baseName.
void SetFileName(const std::vector<uint8_t>& name,
                 const std::vector<uint8_t>& extension, NameCharset charset,
                 DiskFile& file);

// Bytes [offset, offset + count) of `bytes`.
std::vector<uint8_t> Slice(const std::vector<uint8_t>& bytes, size_t offset,
                           size_t count);

}  // namespace d88

#endif  // D88CUT_FILESYSTEM_FILE_SYSTEMS_H_
