// The image writer that every test image comes from: its layout, read back
// byte by byte, and its guard on the track table.
#include "d88_image_writer.h"

#include <gtest/gtest.h>

#include "d88reader/d88_format.h"

namespace d88 {

namespace {

using d88image::Bytes;
using d88image::ImageBuilder;
using d88image::MakeTrack;

TEST(ImageWriterTest, LaysOutHeaderTableAndRecords) {
  std::vector<d88image::SectorRecord> track = MakeTrack(3, 1, 2, 0);
  track[1].flags[2] = 0xA0;
  const Bytes image = ImageBuilder()
                          .SetName("NAME")
                          .SetMediaType(0x20)
                          .AddTrack(7, track)
                          .Build();
  ASSERT_EQ(image.size(), 688u + 2 * (16 + 128));
  EXPECT_EQ(Bytes(image.begin(), image.begin() + 5),
            Bytes({'N', 'A', 'M', 'E', 0}));
  EXPECT_EQ(image[kMediaTypeOffset], 0x20);
  EXPECT_EQ(ReadLe32(image.data() + kDiskSizeOffset), 688 + 2 * 144);
  EXPECT_EQ(ReadLe32(image.data() + kTrackTableOffset + 28), 688);  // track 7
  const uint8_t* second = image.data() + 688 + 144;
  EXPECT_EQ(Bytes(second, second + 4), Bytes({3, 1, 2, 0}));
  EXPECT_EQ(ReadLe16(second + kSectorCountOffset), 2);
  EXPECT_EQ(second[kSectorFlagsOffset + 2], 0xA0);
  EXPECT_EQ(ReadLe16(second + kDataSizeOffset), 128);
}

TEST(ImageWriterTest, EntriesOutsideTheTableChangeNothing) {
  const Bytes plain = ImageBuilder().AddTrack(0, MakeTrack(0, 0, 1)).Build();
  for (const int index : {-1, 164, 165, 1000}) {
    SCOPED_TRACE(index);
    // 164 would be header offset 688: the first record's ID.
    EXPECT_EQ(ImageBuilder()
                  .AddTrack(0, MakeTrack(0, 0, 1))
                  .SetTrackOffset(index, 0xFFFFFFFFu)
                  .Build(),
              plain);
  }
}

}  // namespace

}  // namespace d88
