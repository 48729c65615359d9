// Greedy line filling over pieces of text that must not be split, cut
// where English and Japanese line breaking allow.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "char_width.h"
#include "d88_text.h"
#include "utf8.h"

namespace d88 {

namespace {

// Characters a line may not start with (kinsoku): they belong to what
// comes before them.
constexpr std::u32string_view kNoBreakBefore =
    // ASCII closing brackets and punctuation
    U")]},.:;?!"
    // closing brackets and quotes: ）」』］｝〕〉》】〙〗｠〟’”
    U"\uFF09\u300D\u300F\uFF3D\uFF5D\u3015\u3009\u300B\u3011\u3019\u3017"
    U"\uFF60\u301F\u2019\u201D"
    // punctuation: 、。，．・：；？！‼⁇⁈⁉
    U"\u3001\u3002\uFF0C\uFF0E\u30FB\uFF1A\uFF1B\uFF1F\uFF01\u203C\u2047"
    U"\u2048\u2049"
    // the prolonged sound mark, iteration marks, voiced sound marks:
    // ーゝゞヽヾ々〻゛゜
    U"\u30FC\u309D\u309E\u30FD\u30FE\u3005\u303B\u309B\u309C"
    // small hiragana: ぁぃぅぇぉっゃゅょゎゕゖ
    U"\u3041\u3043\u3045\u3047\u3049\u3063\u3083\u3085\u3087\u308E\u3095"
    U"\u3096"
    // small katakana: ァィゥェォッャュョヮヵヶ, ㇰ-ㇿ
    U"\u30A1\u30A3\u30A5\u30A7\u30A9\u30C3\u30E3\u30E5\u30E7\u30EE\u30F5"
    U"\u30F6\u31F0\u31F1\u31F2\u31F3\u31F4\u31F5\u31F6\u31F7\u31F8\u31F9"
    U"\u31FA\u31FB\u31FC\u31FD\u31FE\u31FF"
    // hyphens and dashes: ‐–〜゠～
    U"\u2010\u2013\u301C\u30A0\uFF5E"
    // units after a number: ％‰°′″℃￠
    U"\uFF05\u2030\u00B0\u2032\u2033\u2103\uFFE0"
    // half-width forms: ｡｣､･ｰｧｨｩｪｫｬｭｮｯﾞﾟ
    U"\uFF61\uFF63\uFF64\uFF65\uFF70\uFF67\uFF68\uFF69\uFF6A\uFF6B\uFF6C"
    U"\uFF6D\uFF6E\uFF6F\uFF9E\uFF9F";

// Characters a line may not end with: they belong to what follows them.
constexpr std::u32string_view kNoBreakAfter =
    // ASCII opening brackets
    U"([{"
    // opening brackets and quotes: （「『［｛〔〈《【〘〖｟〝‘“｢
    U"\uFF08\u300C\u300E\uFF3B\uFF5B\u3014\u3008\u300A\u3010\u3018\u3016"
    U"\uFF5F\u301D\u2018\u201C\uFF62"
    // currency before a number: ￥＄￡
    U"\uFFE5\uFF04\uFFE1";

// Characters Japanese text may break beside: wide ones and half-width
// katakana.
bool IsCjk(char32_t code) {
  return CharWidth(code) == 2 || (code >= 0xFF61 && code <= 0xFF9F);
}

bool CanBreakBetween(char32_t before, char32_t after) {
  return (IsCjk(before) || IsCjk(after)) &&
         kNoBreakAfter.find(before) == std::u32string_view::npos &&
         kNoBreakBefore.find(after) == std::u32string_view::npos;
}

// A stretch of text that stays on one line; `spaced` when a space
// separates it from the piece before, which a break there drops.
struct Piece {
  std::string_view text;
  bool spaced;
};

// Splits one word (text without spaces) where Japanese text may break.
void AddWord(std::string_view word, std::vector<Piece>& pieces) {
  size_t start = 0;
  char32_t before = 0;  // the last character that takes a column, if any
  for (size_t pos = 0; pos < word.size();) {
    const size_t at = pos;
    const char32_t code = NextCodePoint(word, pos);
    // A combining mark goes with the character it marks.
    if (CharWidth(code) == 0) {
      continue;
    }
    if (before != 0 && CanBreakBetween(before, code)) {
      pieces.push_back({word.substr(start, at - start), start == 0});
      start = at;
    }
    before = code;
  }
  pieces.push_back({word.substr(start), start == 0});
}

std::vector<std::string> Fill(std::string_view first,
                              const std::vector<Piece>& pieces,
                              std::string_view indent, size_t width) {
  std::vector<std::string> lines;
  std::string line(first);
  size_t columns = DisplayWidth(first);
  bool empty = true;  // nothing of the text on this line yet
  for (const Piece& piece : pieces) {
    size_t gap = piece.spaced && !empty ? 1 : 0;
    const size_t pieceColumns = DisplayWidth(piece.text);
    if (!empty && columns + gap + pieceColumns > width) {
      lines.push_back(std::move(line));
      line = indent;
      columns = DisplayWidth(indent);
      gap = 0;
    }
    line.append(gap, ' ');
    line += piece.text;
    columns += gap + pieceColumns;
    empty = false;
  }
  lines.push_back(std::move(line));
  return lines;
}

}  // namespace

std::vector<std::string> WrapText(std::string_view first, std::string_view text,
                                  std::string_view indent, size_t width) {
  std::vector<Piece> pieces;
  // Every space separates two words, but one that ends the text.
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find(' ', start);
    if (end == std::string_view::npos) {
      end = text.size();
    }
    AddWord(text.substr(start, end - start), pieces);
    start = end + 1;
  }
  return Fill(first, pieces, indent, width);
}

std::vector<std::string> WrapList(std::string_view first,
                                  const std::vector<std::string>& items,
                                  std::string_view indent, size_t width) {
  std::vector<std::string> words = items;
  for (size_t i = 0; i + 1 < words.size(); ++i) {
    words[i] += ',';
  }
  std::vector<Piece> pieces;
  pieces.reserve(words.size());
  for (const std::string& word : words) {
    pieces.push_back({word, true});
  }
  return Fill(first, pieces, indent, width);
}

}  // namespace d88
