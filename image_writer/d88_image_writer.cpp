/*
 * Builds D88 disk images byte by byte, intact or deliberately damaged, and reads and writes them
 * as files. An ImageBuilder collects a name, flags, tracks (sector records or raw bytes), table
 * offset overrides and a disk size; Build then lays out the header, appends the tracks in the
 * order they were added while recording each track's start in the table, applies the overrides,
 * and finally writes the disk size. MakeTrack and SectorData give each sector recognisable
 * contents, and Make2DImage composes them into a whole sample disk.
 */
#include "d88_image_writer.h"

#include <algorithm>
#include <cstdio>

#include "d88reader/d88_format.h"

namespace d88 {

namespace d88image {

namespace {

// Where track `index`'s entry lies in the image header.
size_t TableEntry(int index) {
  // Each entry takes 4 bytes: index 2 lies at kTrackTableOffset + 8.
  return static_cast<size_t>(kTrackTableOffset) +
         4 * static_cast<size_t>(index);
}

// Tracks outside the table are written but have no entry: an index of 164
// would otherwise land on the first record's header.
bool InTable(int index) { return index >= 0 && index < kTrackCount; }

}  // namespace

// The data opens with a readable label such as "C01 H0 R03 " and continues with a pattern that the
// byte cast wraps at 256; for c=1, h=0, r=3 and i=20 the byte is 29+0+21+60+0 = 110. The (i >> 8)
// term makes each 256-byte block differ. A size shorter than the label keeps only part of it.
Bytes SectorData(int c, int h, int r, int size) {
  Bytes data(static_cast<size_t>(size));
  char label[32];
  const int labelSize =
      std::snprintf(label, sizeof label, "C%02d H%d R%02d ", c, h, r);
  for (int i = 0; i < size; ++i) {
    data[static_cast<size_t>(i)] =
        i < labelSize
            ? static_cast<uint8_t>(label[i])
            : static_cast<uint8_t>(c * 29 + h * 101 + r * 7 + i * 3 + (i >> 8));
  }
  return data;
}

// Sectors are numbered from firstR in a row, each holding 128 << n bytes (n=1 gives 256), and
// every record gives the whole track's count as its sector count.
std::vector<SectorRecord> MakeTrack(int c, int h, int count, int n,
                                    int firstR) {
  std::vector<SectorRecord> records;
  for (int k = 0; k < count; ++k) {
    SectorRecord record;
    record.c = static_cast<uint8_t>(c);
    record.h = static_cast<uint8_t>(h);
    record.r = static_cast<uint8_t>(firstR + k);
    record.n = static_cast<uint8_t>(n);
    record.sectorCount = static_cast<uint16_t>(count);
    record.data = SectorData(c, h, firstR + k, 128 << n);
    records.push_back(std::move(record));
  }
  return records;
}

ImageBuilder& ImageBuilder::SetName(std::string_view text) {
  // At most the first 16 bytes of the text are kept.
  name = std::string(text.substr(0, 16));
  return *this;
}

ImageBuilder& ImageBuilder::SetMediaType(uint8_t type) {
  mediaType = type;
  return *this;
}

ImageBuilder& ImageBuilder::SetWriteProtect(uint8_t flag) {
  writeProtect = flag;
  return *this;
}

ImageBuilder& ImageBuilder::SetTableEntries(int count) {
  tableEntries = count;
  return *this;
}

ImageBuilder& ImageBuilder::AddTrack(int index,
                                     std::vector<SectorRecord> records) {
  // An earlier track with the same index is kept: both are written, and the later one's table
  // entry wins.
  tracks.push_back({index, std::move(records), {}});
  return *this;
}

// Swaps the records of the first track with this index and drops its raw bytes; with no such
// track, it appends a new one.
ImageBuilder& ImageBuilder::ReplaceTrack(int index,
                                         std::vector<SectorRecord> records) {
  for (Track& track : tracks) {
    if (track.index == index) {
      track.records = std::move(records);
      track.raw.clear();
      return *this;
    }
  }
  return AddTrack(index, std::move(records));
}

ImageBuilder& ImageBuilder::AddRawTrack(int index, Bytes bytes) {
  tracks.push_back({index, {}, std::move(bytes)});
  return *this;
}

// Applied after layout, in the order added, so these values overwrite the offsets Build computed.
ImageBuilder& ImageBuilder::SetTrackOffset(int index, uint32_t offset) {
  offsetOverrides.emplace_back(index, offset);
  return *this;
}

ImageBuilder& ImageBuilder::SetDiskSize(uint32_t size) {
  diskSize = size;
  return *this;
}

Bytes ImageBuilder::Build() const {
  // A short table ends the header early; the first track's bytes then take
  // the place of the entries past it.
  const size_t headerSize = tableEntries < kTrackCount
                                ? TableEntry(tableEntries)
                                : static_cast<size_t>(kImageHeaderSize);
  // Filled in a full-size buffer so that every field offset lies inside it, then cut to
  // headerSize.
  Bytes image(std::max(headerSize, static_cast<size_t>(kImageHeaderSize)), 0);
  for (size_t i = 0; i < name.size(); ++i) {
    image[kNameOffset + i] = static_cast<uint8_t>(name[i]);
  }
  image[kWriteProtectOffset] = writeProtect;
  image[kMediaTypeOffset] = mediaType;
  image.resize(headerSize);
  for (const auto& [index, records, raw] : tracks) {
    if (InTable(index)) {
      // The track starts where the image ends now, before its raw bytes and records.
      PutLe32(image, TableEntry(index), static_cast<uint32_t>(image.size()));
    }
    Append(image, raw);
    for (const SectorRecord& record : records) {
      Bytes header(static_cast<size_t>(kSectorHeaderSize), 0);
      header[0] = record.c;
      header[1] = record.h;
      header[2] = record.r;
      header[3] = record.n;
      PutLe16(header, kSectorCountOffset, record.sectorCount);
      std::copy(record.flags.begin(), record.flags.end(),
                header.begin() + kSectorFlagsOffset);
      // A set dataSizeField lets a record claim a size its data does not have; otherwise the
      // data's own length is used.
      PutLe16(header, kDataSizeOffset,
              record.dataSizeField.value_or(
                  static_cast<uint16_t>(record.data.size())));
      Append(image, header);
      Append(image, record.data);
    }
  }
  for (const auto& [index, offset] : offsetOverrides) {
    if (InTable(index)) {
      PutLe32(image, TableEntry(index), offset);
    }
  }
  // An image shorter than a full header (a short table and no tracks) is padded to one.
  if (image.size() < static_cast<size_t>(kImageHeaderSize)) {
    image.resize(kImageHeaderSize, 0);
  }
  // By default the disk size is the final length, padding included.
  PutLe32(image, kDiskSizeOffset,
          diskSize.value_or(static_cast<uint32_t>(image.size())));
  return image;
}

// 40 cylinders of 2 heads give 80 tracks; track index is 2c+h, so c=3, h=1 is track 7.
ImageBuilder Make2DImage() {
  ImageBuilder builder;
  builder.SetName("SAMPLE 2D").SetMediaType(0x00);
  for (int c = 0; c < 40; ++c) {
    for (int h = 0; h < 2; ++h) {
      builder.AddTrack(2 * c + h, MakeTrack(c, h));
    }
  }
  return builder;
}

void PutLe16(Bytes& bytes, size_t offset, uint16_t value) {
  // Using at() means an offset past the end throws std::out_of_range instead of writing outside
  // the buffer.
  bytes.at(offset) = static_cast<uint8_t>(value);
  bytes.at(offset + 1) = static_cast<uint8_t>(value >> 8);
}

void PutLe32(Bytes& bytes, size_t offset, uint32_t value) {
  for (size_t i = 0; i < 4; ++i) {
    bytes.at(offset + i) = static_cast<uint8_t>(value >> (8 * i));
  }
}

void Append(Bytes& to, const Bytes& from) {
  to.insert(to.end(), from.begin(), from.end());
}

bool WriteFile(const std::string& path, const Bytes& bytes) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) {
    return false;
  }
  // An empty image counts as written without calling fwrite; a failed fclose, which flushes
  // buffered bytes, also makes the result false.
  const bool written =
      bytes.empty() ||
      std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  return std::fclose(out) == 0 && written;
}

// Gives an empty result when the file cannot be opened, the same as for an empty file; a read
// error just ends the loop.
Bytes ReadFile(const std::string& path) {
  Bytes bytes;
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) {
    return bytes;
  }
  uint8_t chunk[4096];
  size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0) {
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  std::fclose(in);
  return bytes;
}

}  // namespace d88image

}  // namespace d88
