// A disk file's name as a file name on the host, as d88get writes it and
// the page saves it: nothing that leaves the folder, nothing Windows reads
// as something else, and the rest kept byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "host_name.h"

namespace d88 {

namespace {

struct NameCase {
  const char* what;
  std::string given;
  std::string safe;
};

TEST(HostNameTest, EachPartIsSafe) {
  const NameCase cases[] = {
      {"plain", "GAME.BAS", "GAME.BAS"},
      {"Japanese kept", "\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0.BAS",
       "\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0.BAS"},
      {"separators", "A/B\\C", "A_B_C"},
      {"drive colon and wildcards", "C:*?\"<>|", "C_______"},
      {"control bytes", std::string("A\x01\x1F\x7F", 4), "A___"},
      {"empty", "", "_"},
      {"dot", ".", "_"},
      {"dot dot", "..", "__"},
      {"trailing dot and space", "NAME. ", "NAME__"},
      {"device", "CON", "CON_"},
      {"device with extension", "con.txt", "con_.txt"},
      {"device, spaces before the dot", "NUL .BAS", "NUL_ .BAS"},
      {"numbered device", "LPT9.X", "LPT9_.X"},
      {"superscript numbered device", "COM\xC2\xB9", "COM\xC2\xB9_"},
      {"not a device", "CONSOLE", "CONSOLE"},
      {"COM without a digit", "COMA", "COMA"},
  };
  for (const NameCase& c : cases) {
    EXPECT_EQ(HostNamePart(c.given), c.safe) << c.what;
  }
}

TEST(HostNameTest, PathsSplitAtSlashAndJoinAgain) {
  EXPECT_EQ(JoinPath(HostPath("DIR/../CON.TXT")), "DIR/__/CON_.TXT");
  EXPECT_EQ(JoinPath(HostPath("/A")), "_/A");
}

TEST(HostNameTest, FoldCaseJoinsTheCasesShiftJisHas) {
  // ASCII, full-width Latin (U+FF21 A), Greek (U+0391) and Cyrillic
  // (U+0401 YO, U+0410 A); kana and kanji are left alone.
  EXPECT_EQ(FoldCase("ReadMe"), "readme");
  EXPECT_EQ(FoldCase("\xEF\xBC\xA1"), "\xEF\xBD\x81");
  EXPECT_EQ(FoldCase("\xCE\x91"), "\xCE\xB1");
  EXPECT_EQ(FoldCase("\xD0\x81\xD0\x90"), "\xD1\x91\xD0\xB0");
  EXPECT_EQ(FoldCase("\xE3\x82\xA2"), "\xE3\x82\xA2");
}

}  // namespace

}  // namespace d88
