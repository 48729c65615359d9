// Wrapping text to a width in columns: ASCII as d88ls has always wrapped
// it, Japanese between characters where its line breaking rules allow.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "d88_text.h"

namespace d88 {

namespace {

using Lines = std::vector<std::string>;

// The lines, each ended by a newline, to compare with text as printed.
std::string Printed(const Lines& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line + "\n";
  }
  return text;
}

// Lines d88ls printed before it measured columns: a note, a cut that stops
// early, and a track's folded ID groups.
TEST(WrapTextTest, AsciiWrapsAsD88lsAlwaysDid) {
  EXPECT_EQ(
      Printed(WrapText(
          "       note: ",
          "the record count of record 3 (16) differs from the number of "
          "records before the track's end (20), so the listing stops at the "
          "first record that is not whole",
          "       ", 78)),
      "       note: the record count of record 3 (16) differs from the number "
      "of\n"
      "       records before the track's end (20), so the listing stops at the "
      "first\n"
      "       record that is not whole\n");
  EXPECT_EQ(Printed(WrapText("  PROG2  32 of 96 sectors, ",
                             "written; stops at track 27, C13 H1 R1 N1: the "
                             "track is absent (its table entry is 0)",
                             "    ", 78)),
            "  PROG2  32 of 96 sectors, written; stops at track 27, C13 H1 R1 "
            "N1: the track\n"
            "    is absent (its table entry is 0)\n");
  EXPECT_EQ(WrapText("  PROG  96 of 96 sectors, ", "written", "    ", 78),
            Lines{"  PROG  96 of 96 sectors, written"});
  EXPECT_EQ(WrapText("first  ", "", "  ", 78), Lines{"first  "});

  std::vector<std::string> groups;
  groups.reserve(20);
  for (int i = 0; i < 20; ++i) {
    groups.push_back("C" + std::to_string(i) + " H" + std::to_string(i % 2) +
                     " R" + std::to_string(i + 1) + " N1" +
                     (i == 7 ? " (128 bytes)" : ""));
  }
  EXPECT_EQ(
      Printed(WrapList("155  20+ sectors  ", groups, "       ", 78)),
      "155  20+ sectors  C0 H0 R1 N1, C1 H1 R2 N1, C2 H0 R3 N1, C3 H1 R4 N1,\n"
      "       C4 H0 R5 N1, C5 H1 R6 N1, C6 H0 R7 N1, C7 H1 R8 N1 (128 bytes),\n"
      "       C8 H0 R9 N1, C9 H1 R10 N1, C10 H0 R11 N1, C11 H1 R12 N1, C12 H0 "
      "R13 N1,\n"
      "       C13 H1 R14 N1, C14 H0 R15 N1, C15 H1 R16 N1, C16 H0 R17 N1,\n"
      "       C17 H1 R18 N1, C18 H0 R19 N1, C19 H1 R20 N1\n");
}

TEST(WrapTextTest, JapaneseBreaksWhereKinsokuAllows) {
  struct Case {
    const char* what;
    const char* text;
    size_t width;
    Lines lines;
  };
  const Case cases[] = {
      {"no line starts with 、 or 。",
       "これは、日本語の文章です。",
       6,
       {"これ", "は、日", "本語の", "文章で", "す。"}},
      {"no line ends with 「, none starts with 」 or っ",
       "彼は「テスト」と言った。",
       6,
       {"彼は", "「テス", "ト」と", "言っ", "た。"}},
      {"small kana and ー stay with the kana before; a piece wider than the "
       "line stands alone",
       "チャットとデータ",
       4,
       {"チャッ", "トと", "デー", "タ"}},
      {"half-width katakana, with ﾞﾟ and ｰ",
       "ｻﾝﾌﾟﾙﾃﾞｰﾀ",
       3,
       {"ｻﾝ", "ﾌﾟﾙ", "ﾃﾞｰ", "ﾀ"}},
      {"full-width brackets", "（注）漢字", 4, {"（注）", "漢字"}},
      {"ASCII brackets next to kanji",
       "日本(注)です",
       5,
       {"日本", "(注)", "です"}},
      {"ASCII words stay whole",
       "PROG2を書けません",
       8,
       {"PROG2を", "書けませ", "ん"}},
      {"a combining voiced sound mark stays with its kana",
       "か\u3099っき",
       3,
       {"か\u3099っ", "き"}},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(WrapText("", test.text, "", test.width), test.lines) << test.what;
  }
}

TEST(WrapTextTest, MixedTextMeasuresColumnsAndBreaksAtSpaces) {
  EXPECT_EQ(
      WrapText("注: ", "トラック19のC9 H1 R1-16 N1は読めません。", "    ", 20),
      (Lines{"注: トラック19のC9", "    H1 R1-16 N1は読", "    めません。"}));
  // A word longer than the line stands alone; the first word always stays
  // on the first line.
  EXPECT_EQ(WrapText("ab ", "x verylongword y", "  ", 8),
            (Lines{"ab x", "  verylongword", "  y"}));
  EXPECT_EQ(WrapText("a long first part ", "word", "", 10),
            Lines{"a long first part word"});
  // A list breaks after its commas only, whatever the items hold.
  EXPECT_EQ(WrapList("", {"日本語", "テスト"}, "", 8),
            (Lines{"日本語,", "テスト"}));
}

// Over every width: no line is wider than it (no piece here is), the lines
// hold the text, and the kinsoku rules hold at every break.
TEST(WrapTextTest, JapaneseParagraphFitsEveryWidth) {
  const std::string text =
      "ディスクイメージの名前は、多くの場合シフトJISで書かれています。"
      "「（株）テスト」のように括弧を含むこともあります。";
  const std::string first = "名前: ";
  const std::string indent = "  ";
  for (size_t width = 12; width <= 40; ++width) {
    const Lines lines = WrapText(first, text, indent, width);
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::string& line = lines[i];
      EXPECT_LE(DisplayWidth(line), width) << line;
      const std::string body =
          line.substr(i == 0 ? first.size() : indent.size());
      for (const char* closing : {"、", "。", "」", "）", "ー", "ッ"}) {
        EXPECT_NE(body.rfind(closing, 0), 0u) << width << ": " << line;
      }
      for (const char* opening : {"「", "（"}) {
        EXPECT_FALSE(body.ends_with(opening)) << width << ": " << line;
      }
      joined += body;
    }
    EXPECT_EQ(joined, text) << width;
  }
}

}  // namespace

}  // namespace d88
