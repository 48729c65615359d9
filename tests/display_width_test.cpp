// The columns a terminal gives UTF-8 text.
#include <gtest/gtest.h>

#include <string>

#include "d88_text.h"

namespace d88 {

namespace {

// Each case pairs a text with the columns DisplayWidth must give it. For example, "ゲーム DISK 1 ｳﾗ"
// gets 6 for its three full-width kana, 8 for " DISK 1 " and 2 for its half-width pair, 16 in all.
TEST(DisplayWidthTest, CountsColumnsNotBytes) {
  struct Case {
    const char* what;
    std::string text;
    size_t columns;
  };
  // Tab, DEL and newline add no column. Each byte that starts no valid character adds one, so the
  // cut-short pair gives 2 and the overlong slashes give 5.
  const Case cases[] = {
      {"empty", "", 0},
      {"ASCII", "GAME DISK 1", 11},
      {"kanji", "日本語", 6},
      {"hiragana and katakana", "さんぷるサンプル", 16},
      {"half-width katakana", "ｻﾝﾌﾟﾙ", 5},
      {"full-width space, punctuation and letters", "　「ＡＢ」。", 12},
      {"mixed", "ゲーム DISK 1 ｳﾗ", 16},
      {"combining acute accent", "e\u0301", 1},
      {"combining voiced sound mark after kana", "か\u3099", 2},
      {"spacing voiced sound mark", "か゛", 4},
      {"zero width space", "A\u200BB", 2},
      {"ambiguous: Greek, Cyrillic, box drawing, symbols", "ΑΩАЯ─┼○※①", 9},
      {"Hangul syllable", "한", 2},
      {"ideograph outside the BMP", "\U0002000B", 2},
      {"emoji", "\U0001F600", 2},
      {"control characters", "A\tB\x7F\n", 2},
      {"a byte that starts no character", "A\xFF", 2},
      {"a character cut short", "\xE6\x97", 2},
      {"overlong forms of the slash", "\xC0\xAF\xE0\x80\xAF", 5},
      {"a surrogate", "\xED\xA0\x80", 3},
  };
  for (const Case& test : cases) {
    // The label names the failing case.
    EXPECT_EQ(DisplayWidth(test.text), test.columns) << test.what;
  }
}

}  // namespace

}  // namespace d88
