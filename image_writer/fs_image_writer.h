// Formats the file systems the file-system layer reads, and stores files in
// them, for the tests and the fuzzer's seeds: Hu-BASIC 2D, disk BASIC 2D,
// 1D and 2HD, F-BASIC 2D, CP/M on the X1turbo 2D layout, and FAT12 with a
// parameter block (a 720 KB 2DD disk) or in the PC-98 1.2 MB layout
// without one, and a FAT with 16-bit table entries. The disk is kept as sectors
// until Builder() lays it out as a D88 image, so a test can damage any part of
// it first: a table entry, a directory entry, a sector's bytes, a sector taken
// away or cut short.
#ifndef D88CUT_IMAGE_WRITER_FS_IMAGE_WRITER_H_
#define D88CUT_IMAGE_WRITER_FS_IMAGE_WRITER_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "d88_image_writer.h"

namespace d88 {

namespace d88image {

enum class FsKind : int32_t {
  kHuBasic = 0,
  kN88Basic2D,
  kN88Basic1D,
  kN88Basic2HD,
  kFBasic,
  kCpm,
  kFat12,
  kFat12Pc98,
  // A FAT disk of more than 4,085 clusters, whose table entries take 16
  // bits: 164 tracks of 26 x 128-byte sectors, a cluster a sector.
  kFatWide,
};

// A file to store. The name and extension are padded with spaces to their
// fields (and cut to them); `type` is the format's own byte.
struct FsFile {
  Bytes name;
  Bytes extension;
  Bytes data;
  // Hu-BASIC: the mode (0x01 binary, 0x02 BASIC, 0x04 ASCII); disk BASIC:
  // the attribute; F-BASIC: the file type (0 BASIC, 1 data, 2 machine
  // code); FAT: the attribute, where the default 0x01 stands for 0x20
  // (archived). CP/M: unused.
  uint8_t type = 0x01;
  // F-BASIC's ASCII and random-access flags (0x00 or 0xFF).
  uint8_t asciiFlag = 0x00;
  uint8_t randomFlag = 0x00;
  // Hu-BASIC and FAT: the size stored instead of data.size(). Hu-BASIC
  // stores 0 for ASCII files unless this says otherwise.
  std::optional<uint32_t> recordedSize;
  uint16_t loadAddress = 0;
  uint16_t runAddress = 0;
  // FAT: the folder the file goes into, "DIR" or "DIR/SUB", made by
  // AddFolder; "" for the root.
  std::string folder;
  // CP/M: the user number.
  uint8_t user = 0;
};

// A file named `name` (up to the first '.') and extension (after it).
FsFile MakeFsFile(std::string_view nameDotExtension, Bytes data,
                  uint8_t type = 0x01);

// `size` bytes that differ from file to file (`seed`).
Bytes FileBytes(size_t size, int seed);

struct FsSectorPlace {
  int track = 0;
  int r = 0;
};

class FsImage {
 public:
  explicit FsImage(FsKind kind);

  FsKind Kind() const { return kind; }
  int SectorSize() const { return sectorSize; }
  int SectorsPerCluster() const { return sectorsPerCluster; }

  // Stores a file: its index for the calls below, or -1 when the disk or
  // its directory is full (or, for FAT, the folder does not exist).
  int AddFile(const FsFile& file);
  // FAT: makes folder `path` ("DIR", or "DIR/SUB" inside an existing
  // "DIR"), one cluster long. False elsewhere, or when it cannot.
  bool AddFolder(std::string_view path);

  // The clusters (CP/M: blocks) file `index` was given, in order.
  const std::vector<int>& Clusters(int index) const;
  // Where sector k of cluster (CP/M: block) `cluster` lies.
  FsSectorPlace ClusterSector(int cluster, int k) const;
  // Where file `index`'s directory entry lies: its sector and offset.
  FsSectorPlace EntrySector(int index) const;
  int EntryOffset(int index) const;

  // Damage. Writes `value` as cluster `cluster`'s table entry, in every
  // copy of the table (not for CP/M, which has no table).
  void SetTableEntry(int cluster, int value);
  // Overwrites bytes of file `index`'s directory entry from `offset`.
  void PatchEntry(int index, int offset, const Bytes& bytes);
  // The sector's bytes, to change; nullptr when there is no such sector.
  Bytes* Sector(int track, int r);
  void RemoveSector(int track, int r);
  void ShortenSector(int track, int r, size_t size);

  // The disk as a D88 image. With `usedTracksOnly`, tracks that hold no
  // system data and no file are left out, for small fuzz inputs.
  ImageBuilder Builder(bool usedTracksOnly = false) const;
  Bytes Build() const { return Builder().Build(); }

 private:
  struct Entry {
    FsSectorPlace sector;
    int offset = 0;
  };
  struct Stored {
    std::vector<int> clusters;
    Entry entry;
  };

  void Format();
  void FormatFat();
  int TrackCount() const;
  // The first `count` free clusters, marked used; empty when there are
  // not enough.
  std::vector<int> Allocate(int count);
  void WriteClusters(const std::vector<int>& clusters, const Bytes& data);
  // A free directory entry: in the root, or in FAT folder `folder`.
  std::optional<Entry> FreeEntry(const std::string& folder);
  void LinkChain(const std::vector<int>& clusters, int lastUsedSectors);
  int AddCpmFile(const FsFile& file);
  int AddFatFile(const FsFile& file);

  FsKind kind;
  int sectorSize = 256;
  int sectorsPerTrack = 16;
  int sectorsPerCluster = 16;
  int firstCluster = 0;
  int clusterCount = 0;
  int entrySize = 32;
  // FAT's numbers.
  int fatReserved = 1;
  int fatTables = 2;
  int fatSectorsPerTable = 0;
  int fatRootSectors = 0;
  int fatDataStart = 0;
  uint8_t mediaByte = 0;
  uint8_t d88Media = 0;
  std::vector<std::vector<SectorRecord>> tracks;
  std::vector<bool> usedClusters;
  std::vector<bool> usedTracks;
  std::vector<Stored> stored;
  // FAT folders: path and first cluster.
  std::vector<std::pair<std::string, int>> folders;
};

}  // namespace d88image

}  // namespace d88

#endif  // D88CUT_IMAGE_WRITER_FS_IMAGE_WRITER_H_
