// Builds D88 images in memory: every image the tests, the fuzzers' seeds,
// the sample and the benchmark use. An image is a header with name, media
// type, disk size and track table, then the tracks' sector records. Every
// field can be set to a value a damaged image might hold.
#ifndef D88CUT_IMAGE_WRITER_D88_IMAGE_WRITER_H_
#define D88CUT_IMAGE_WRITER_D88_IMAGE_WRITER_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace d88 {

namespace d88image {

using Bytes = std::vector<uint8_t>;

struct SectorRecord {
  uint8_t c = 0;
  uint8_t h = 0;
  uint8_t r = 1;
  uint8_t n = 1;
  // The record's sector count field: how many records the track claims.
  uint16_t sectorCount = 16;
  Bytes data;
  // Stored in the data size field instead of data.size() when set.
  std::optional<uint16_t> dataSizeField;
  // Header bytes 6 to 13, which the reader does not interpret.
  std::array<uint8_t, 8> flags{};
};

// Recognisable contents for the sector with ID (c, h, r): a text label
// such as "C09 H1 R01 ", then bytes that differ between neighbouring
// sectors and between the positions of one sector.
Bytes SectorData(int c, int h, int r, int size);

// `count` records R = firstR, firstR + 1, ... with the same C, H and N, each
// holding SectorData of 128 << n bytes, each claiming `count` records.
std::vector<SectorRecord> MakeTrack(int c, int h, int count = 16, int n = 1,
                                    int firstR = 1);

class ImageBuilder {
 public:
  // Up to 16 raw bytes; the rest of the name field stays NUL.
  ImageBuilder& SetName(std::string_view text);
  ImageBuilder& SetMediaType(uint8_t type);
  // Header byte 26: 0x10 write-protected, 0 not.
  ImageBuilder& SetWriteProtect(uint8_t flag);
  // Keeps a track table of `count` entries instead of 164: the first track
  // is stored right after entry count - 1, inside the 688 bytes a full
  // table would take, as some images have it. Tracks must then have
  // indexes below `count`.
  ImageBuilder& SetTableEntries(int count);
  // Tracks are stored in the order they are added; the table entry of
  // `index` points at the first record. A track whose index is outside the
  // table (0 to 163) is stored without an entry.
  ImageBuilder& AddTrack(int index, std::vector<SectorRecord> records);
  // Replaces the records of the track added with `index`, where it is
  // stored, so that the tracks stored after it follow right after the new
  // records; adds the track when there is none.
  ImageBuilder& ReplaceTrack(int index, std::vector<SectorRecord> records);
  // Stores `bytes` as a track, as they are: zeros for a track that was
  // never formatted, for example.
  ImageBuilder& AddRawTrack(int index, Bytes bytes);
  // Replaces a table entry after layout (0 makes the track absent); an
  // index outside the table changes nothing.
  ImageBuilder& SetTrackOffset(int index, uint32_t offset);
  // Replaces the disk size field, which otherwise is the image's length.
  ImageBuilder& SetDiskSize(uint32_t size);

  Bytes Build() const;

 private:
  std::string name;
  uint8_t mediaType = 0;
  uint8_t writeProtect = 0;
  int tableEntries = 164;
  // Each track as records, or as raw bytes when it has none.
  struct Track {
    int index;
    std::vector<SectorRecord> records;
    Bytes raw;
  };
  std::vector<Track> tracks;
  std::vector<std::pair<int, uint32_t>> offsetOverrides;
  std::optional<uint32_t> diskSize;
};

// A double-sided double-density layout: 40 cylinders x 2 heads x 16 sectors
// of 256 bytes, track index 2 x C + H, every sector holding SectorData.
ImageBuilder Make2DImage();

void PutLe16(Bytes& bytes, size_t offset, uint16_t value);
void PutLe32(Bytes& bytes, size_t offset, uint32_t value);
void Append(Bytes& to, const Bytes& from);

// Writes `bytes` to `path`, replacing the file. False on any failure.
bool WriteFile(const std::string& path, const Bytes& bytes);
Bytes ReadFile(const std::string& path);

}  // namespace d88image

}  // namespace d88

#endif  // D88CUT_IMAGE_WRITER_D88_IMAGE_WRITER_H_
