// The names of the files inside an archive, as d88ls prints them and the
// page offers them: text where the bytes are text, \xNN where they are not,
// and never a byte a terminal takes as a control.
#include <gtest/gtest.h>

#include <string>

#include "entry_name.h"

namespace d88 {

namespace {

struct ShownCase {
  const char* what;
  std::string raw;
  std::string text;     // shown where the output carries UTF-8
  std::string escaped;  // shown anywhere else
};

TEST(EntryNameTest, ShownAsTextOrEscaped) {
  // ゲーム.d88: in UTF-8, and in Shift-JIS.
  const std::string gameUtf8 = "\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0.d88";
  const std::string gameShiftJis = "\x83\x51\x81\x5B\x83\x80.d88";
  const ShownCase cases[] = {
      {"ASCII", "disks/a.d88", "disks/a.d88", "disks/a.d88"},
      {"UTF-8", gameUtf8, gameUtf8,
       "\\xE3\\x82\\xB2\\xE3\\x83\\xBC\\xE3\\x83\\xA0.d88"},
      {"Shift-JIS", gameShiftJis, gameUtf8, "\\x83Q\\x81[\\x83\\x80.d88"},
      // ソ is 0x83 0x5C: its second byte is no backslash.
      {"Shift-JIS with 0x5C", "\x83\x5C.d88", "\xE3\x82\xBD.d88",
       "\\x83\\.d88"},
      {"half-width katakana", "\xB1\xB2.d88", "\xEF\xBD\xB1\xEF\xBD\xB2.d88",
       "\\xB1\\xB2.d88"},
      {"escape sequence", "a\x1B[2J.d88", "a\\x1B[2J.d88", "a\\x1B[2J.d88"},
      {"DEL", "a\x7F.d88", "a\\x7F.d88", "a\\x7F.d88"},
      // 0x9B alone is the 8-bit CSI; as UTF-8 it is U+009B.
      {"ESC and 8-bit CSI", "a\x1B\x9B.d88", "a\\x1B\\x9B.d88",
       "a\\x1B\\x9B.d88"},
      {"UTF-8 C1 control", "a\xC2\x9B.d88", "a\\xC2\\x9B.d88",
       "a\\xC2\\x9B.d88"},
      {"Shift-JIS and a control byte", "\x83\x51\x01.d88",
       "\xE3\x82\xB2\\x01.d88", "\\x83Q\\x01.d88"},
      // A Shift-JIS lead byte cut short, and bytes neither code has.
      {"neither", "\x83.d88", "\\x83.d88", "\\x83.d88"},
      {"Latin-1", "caf\xE9.d88", "caf\\xE9.d88", "caf\\xE9.d88"},
      // Invisible direction changes, by which a name displays as another
      // ("a" RLO "88d.txt" as "atxt.d88"): shown as their bytes.
      {"right-to-left override",
       "a\xE2\x80\xAE"
       "88d.txt",
       "a\\xE2\\x80\\xAE"
       "88d.txt",
       "a\\xE2\\x80\\xAE"
       "88d.txt"},
      {"embedding, isolate and marks",
       "\xE2\x80\xAA\xE2\x81\xA6\xE2\x81\xA9\xE2\x80\x8E\xE2\x80\x8F"
       "\xD8\x9C.d88",
       "\\xE2\\x80\\xAA\\xE2\\x81\\xA6\\xE2\\x81\\xA9\\xE2\\x80\\x8E"
       "\\xE2\\x80\\x8F\\xD8\\x9C.d88",
       "\\xE2\\x80\\xAA\\xE2\\x81\\xA6\\xE2\\x81\\xA9\\xE2\\x80\\x8E"
       "\\xE2\\x80\\x8F\\xD8\\x9C.d88"},
      // Their neighbours are text.
      {"the neighbours U+200D and U+2065", "\xE2\x80\x8D\xE2\x81\xA5.d88",
       "\xE2\x80\x8D\xE2\x81\xA5.d88", "\\xE2\\x80\\x8D\\xE2\\x81\\xA5.d88"},
      {"the replacement character itself", "\xEF\xBF\xBD.d88",
       "\xEF\xBF\xBD.d88", "\\xEF\\xBF\\xBD.d88"},
      {"empty", "", "", ""},
  };
  for (const ShownCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(EntryNameText(c.raw, true), c.text);
    EXPECT_EQ(EntryNameText(c.raw, false), c.escaped);
  }
}

TEST(EntryNameTest, LastPartEndsAtARealSeparator) {
  const struct {
    const char* what;
    std::string raw;
    std::string last;
  } cases[] = {
      {"no folder", "a.d88", "a.d88"},
      {"slash", "disks/old/a.d88", "a.d88"},
      {"backslash", "disks\\a.d88", "a.d88"},
      {"trailing separator", "disks/", ""},
      {"a control byte is no separator", "b\x1B.d88", "b\x1B.d88"},
      {"Shift-JIS 0x5C is a character's", "\x83\x5C\x83\x74\x83\x67.d88",
       "\x83\x5C\x83\x74\x83\x67.d88"},
      {"Shift-JIS folder", "\x83\x5C/\x83\x5C.d88", "\x83\x5C.d88"},
      {"UTF-8 folder by backslash", "\xE3\x82\xBD\\a.d88", "a.d88"},
      {"neither code: every backslash", "\x80\\a.d88", "a.d88"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(LastEntryNamePart(c.raw), c.last);
  }
}

TEST(EntryNameTest, GzipEntryIsTheFileWithoutItsSuffix) {
  const struct {
    std::string path;
    std::string entry;
  } cases[] = {
      {"a.d88.gz", "a.d88"},
      {"dir/a.d88.GZ", "a.d88"},
      {"c:\\x\\a.d88.z", "a.d88"},
      {"a.d88.Gzip", "a.d88"},
      {"a.tgz", "a.tgz"},
      {".gz", ".gz"},
      {"a", "a"},
      {"dir/", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GzipEntryName(c.path), c.entry) << c.path;
  }
}

}  // namespace

}  // namespace d88
