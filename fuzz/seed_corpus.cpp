#include "seed_corpus.h"

#include "d88_image_writer.h"
#include "fs_image_writer.h"
#include "zip_directory.h"

namespace d88 {

namespace d88fuzz {

namespace {

using d88image::Bytes;
using d88image::ImageBuilder;
using d88image::MakeTrack;

// Only the tracks d88cut reads: small enough to mutate quickly.
ImageBuilder CutTracks() {
  ImageBuilder image;
  image.SetName("CUT TRACKS");
  for (int t = 19; t <= 30; ++t) image.AddTrack(t, MakeTrack(t / 2, t % 2));
  image.AddTrack(44, MakeTrack(22, 0));
  return image;
}

ImageBuilder SmallImage(const char* name, uint8_t mediaType) {
  ImageBuilder image;
  image.SetName(name).SetMediaType(mediaType);
  image.AddTrack(0, MakeTrack(0, 0, 4));
  image.AddTrack(1, MakeTrack(0, 1, 4, 2));
  image.AddTrack(2, MakeTrack(1, 0, 8, 0));
  return image;
}

// A disk of each file system the file-system layer reads, with a small
// and a larger file, only its used tracks kept.
void AddFileSystemSeeds(std::vector<Seed>& seeds) {
  using d88image::FsImage;
  using d88image::FsKind;
  const std::pair<const char*, FsKind> kinds[] = {
      {"fs-hubasic", FsKind::kHuBasic},
      {"fs-n88basic-2d", FsKind::kN88Basic2D},
      {"fs-n88basic-1d", FsKind::kN88Basic1D},
      {"fs-n88basic-2hd", FsKind::kN88Basic2HD},
      {"fs-fbasic", FsKind::kFBasic},
      {"fs-cpm", FsKind::kCpm},
      {"fs-fat12", FsKind::kFat12},
      {"fs-fat12-pc98", FsKind::kFat12Pc98},
      {"fs-fat-wide", FsKind::kFatWide}};
  uint8_t index = 0;
  for (const auto& [name, kind] : kinds) {
    FsImage image(kind);
    image.AddFile(
        d88image::MakeFsFile("SMALL.BIN", d88image::FileBytes(300, 1)));
    image.AddFile(
        d88image::MakeFsFile("LARGE.DAT", d88image::FileBytes(9000, 2)));
    if (image.AddFolder("SUB")) {
      d88image::FsFile inner =
          d88image::MakeFsFile("IN.TXT", d88image::FileBytes(2000, 3));
      inner.folder = "SUB";
      image.AddFile(inner);
    }
    seeds.emplace_back(name, image.Builder(true).Build());
    // The same disk as a recipe for the file-system fuzzer (shorter than
    // an image header): the kind, three files, then damage to the first
    // file's chain and a sector of it taken away.
    seeds.emplace_back(
        std::string(name) + "-recipe",
        Bytes{index, 3,   0,   0x2C, 0x01, 0, 'A', 'B', 'C', 0x28, 0x23, 1,
              'D',   'E', 'F', 0x00, 0x10, 2, 'G', 'H', 'I', 0,    0,    3,
              0,     2,   0,   2,    0,    0, 1,   3,   1,   5,    40});
    ++index;
  }
}

// A zip archive of stored files (dated 1 January 1980), as the page opens
// one: a local header and the bytes of each file, then the central
// directory and its end record.
Bytes StoredZip(const std::vector<std::pair<std::string, Bytes>>& files) {
  Bytes zip;
  Bytes directory;
  const auto put16 = [](Bytes& to, uint32_t value) {
    to.push_back(static_cast<uint8_t>(value));
    to.push_back(static_cast<uint8_t>(value >> 8));
  };
  const auto put32 = [&put16](Bytes& to, uint32_t value) {
    put16(to, value & 0xFFFF);
    put16(to, value >> 16);
  };
  for (const auto& [name, data] : files) {
    const uint32_t crc = ZipCrc32(data.data(), data.size());
    const auto size = static_cast<uint32_t>(data.size());
    const auto offset = static_cast<uint32_t>(zip.size());
    put32(zip, 0x04034B50);
    for (const uint32_t field : {20u, 0u, 0u, 0u, 0x21u}) put16(zip, field);
    put32(zip, crc);
    put32(zip, size);
    put32(zip, size);
    put16(zip, static_cast<uint32_t>(name.size()));
    put16(zip, 0);
    zip.insert(zip.end(), name.begin(), name.end());
    zip.insert(zip.end(), data.begin(), data.end());

    put32(directory, 0x02014B50);
    for (const uint32_t field : {20u, 20u, 0u, 0u, 0u, 0x21u}) {
      put16(directory, field);
    }
    put32(directory, crc);
    put32(directory, size);
    put32(directory, size);
    put16(directory, static_cast<uint32_t>(name.size()));
    for (const uint32_t field : {0u, 0u, 0u, 0u}) put16(directory, field);
    put32(directory, 0);
    put32(directory, offset);
    directory.insert(directory.end(), name.begin(), name.end());
  }
  const auto directoryOffset = static_cast<uint32_t>(zip.size());
  zip.insert(zip.end(), directory.begin(), directory.end());
  put32(zip, 0x06054B50);
  put16(zip, 0);
  put16(zip, 0);
  put16(zip, static_cast<uint32_t>(files.size()));
  put16(zip, static_cast<uint32_t>(files.size()));
  put32(zip, static_cast<uint32_t>(directory.size()));
  put32(zip, directoryOffset);
  put16(zip, 0);
  return zip;
}

}  // namespace

std::vector<Seed> Seeds() {
  std::vector<Seed> seeds;
  seeds.emplace_back("complete-2d", d88image::Make2DImage().Build());
  seeds.emplace_back("cut-tracks", CutTracks().Build());

  Bytes three = SmallImage("FIRST", 0x00).Build();
  d88image::Append(three, SmallImage("SECOND", 0x10).Build());
  d88image::Append(three, SmallImage("THIRD", 0x20).Build());
  seeds.emplace_back("three-images", three);

  Bytes truncated = CutTracks().Build();
  truncated.resize(truncated.size() - 300);
  seeds.emplace_back("truncated-in-sector", truncated);

  Bytes zeroSize = SmallImage("ZERO", 0).Build();
  d88image::PutLe32(zeroSize, 28, 0);
  seeds.emplace_back("zero-disk-size", zeroSize);

  Bytes hugeSize = SmallImage("HUGE", 0).Build();
  d88image::PutLe32(hugeSize, 28, 0xFFFFFFF0u);
  d88image::PutLe32(hugeSize, 32 + 8, 0x80000000u);
  seeds.emplace_back("huge-sizes", hugeSize);

  std::vector<d88image::SectorRecord> odd = MakeTrack(0, 0, 6);
  odd[1].sectorCount = 0;
  odd[2].dataSizeField = 0xFFFF;
  odd[3].sectorCount = 60000;
  odd[4].data.resize(128);
  seeds.emplace_back("odd-records", ImageBuilder().AddTrack(0, odd).Build());

  ImageBuilder outside = SmallImage("OUTSIDE", 0);
  outside.SetTrackOffset(3, 100000).SetTrackOffset(4, 688);
  seeds.emplace_back("offsets-outside", outside.Build());

  // The cut tracks all lead into one chain of empty records whose counts
  // never end a walk, before their sectors.
  ImageBuilder chain;
  std::vector<d88image::SectorRecord> links(300);
  for (d88image::SectorRecord& link : links) link.sectorCount = 65535;
  for (int t = 19; t <= 30; ++t) {
    std::vector<d88image::SectorRecord> track = MakeTrack(t / 2, t % 2);
    links.insert(links.end(), track.begin(), track.end());
  }
  chain.AddTrack(19, links);
  for (int t = 20; t <= 30; ++t) chain.SetTrackOffset(t, 688);
  seeds.emplace_back("endless-chain", chain.Build());

  seeds.emplace_back("short-header", Bytes(687, 0));
  AddFileSystemSeeds(seeds);

  // Zip archives, for the page's reading of a zip's directory.
  const Bytes small = SmallImage("ZIPPED", 0).Build();
  seeds.emplace_back("stored.zip", StoredZip({{"disk.d88", small}}));
  seeds.emplace_back("several.zip",
                     StoredZip({{"readme.txt", Bytes(40, 'x')},
                                {"a.d88", small},
                                {"dir/b.d88", CutTracks().Build()}}));
  return seeds;
}

}  // namespace d88fuzz

}  // namespace d88
