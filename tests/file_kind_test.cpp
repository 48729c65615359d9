// What a file looks like, from its first bytes and its size: a tar archive
// is known by the magic in its first header, 257 bytes in, where a D88
// image keeps its track table; the disk's own header decides which it is.
#include "file_kind.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "d88_image_writer.h"

namespace d88 {
namespace {

using d88image::Bytes;

// A tar archive of one file: a 512-byte header (name, octal numbers, the
// magic at 257), the data, padded to 512 bytes, and two empty blocks.
Bytes TarOf(const std::string& name, const Bytes& data, bool gnu) {
  Bytes tar(512, 0);
  const auto put = [&tar](size_t at, const std::string& text) {
    std::copy(text.begin(), text.end(), tar.begin() + static_cast<long>(at));
  };
  char size[13];
  std::snprintf(size, sizeof size, "%011llo",
                static_cast<unsigned long long>(data.size()));
  put(0, name);
  put(100, "0000644");
  put(108, "0000000");
  put(116, "0000000");
  put(124, size);
  put(136, "00000000000");
  put(156, "0");
  // POSIX: "ustar", NUL, version "00"; older GNU: "ustar", two spaces, NUL.
  put(257, gnu ? std::string("ustar  \0", 8) : std::string("ustar\00000", 8));
  put(148, "        ");
  unsigned sum = 0;
  for (const uint8_t byte : tar) sum += byte;
  char checksum[8];
  std::snprintf(checksum, sizeof checksum, "%06o", sum);
  put(148, std::string(checksum, 7));
  tar.insert(tar.end(), data.begin(), data.end());
  tar.resize((tar.size() + 511) / 512 * 512 + 1024, 0);
  return tar;
}

FileKind KindOf(const Bytes& bytes) {
  return RecogniseFile(bytes.data(), std::min(bytes.size(), kFileKindHeadSize),
                       bytes.size())
      .kind;
}

TEST(FileKindTest, ATarIsKnownByItsMagicAndAD88ImageStaysOne) {
  const Bytes image = d88image::Make2DImage().Build();
  // A D88 image whose track table holds the bytes of a tar's magic: two
  // wild entries among eighty, and a disk that fits in the file.
  Bytes magicInTable = image;
  const std::string magic("ustar\0", 6);
  std::copy(magic.begin(), magic.end(), magicInTable.begin() + 257);
  Bytes cut = TarOf("a.d88", image, false);
  cut.resize(262);
  Bytes text(2000, 'x');
  std::copy(magic.begin(), magic.end() - 1, text.begin() + 257);
  struct Case {
    const char* label;
    Bytes bytes;
    FileKind kind;
  };
  const Case cases[] = {
      {"a POSIX tar of a D88 image", TarOf("a.d88", image, false),
       FileKind::kTar},
      {"a GNU tar of a D88 image", TarOf("a.d88", image, true), FileKind::kTar},
      {"a tar of a D88 image under a long name",
       TarOf(std::string(90, 'n') + ".d88", image, false), FileKind::kTar},
      {"a tar of a text file", TarOf("readme.txt", Bytes(40, 'x'), false),
       FileKind::kTar},
      {"a tar header cut before its magic ends", cut, FileKind::kD88},
      {"a D88 image with a tar's magic in its track table", magicInTable,
       FileKind::kD88},
      {"text with \"ustar\" 257 bytes in", text, FileKind::kText},
      {"a D88 image", image, FileKind::kD88},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.label);
    EXPECT_EQ(KindOf(test.bytes), test.kind);
  }
  EXPECT_TRUE(IsArchive(FileKind::kTar));
}

}  // namespace
}  // namespace d88
