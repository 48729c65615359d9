// Stepping through UTF-8 and writing it: the text module and the JSON
// writer read text this way, so both take the same bytes for the same
// characters.
#ifndef D88CUT_TEXT_UTF8_H_
#define D88CUT_TEXT_UTF8_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace d88 {

// What a byte that starts no well-formed sequence reads as.
inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// The code point that starts at `pos` in `text`, with `pos` moved past it.
// A byte that starts no well-formed sequence (a stray continuation byte, a
// sequence cut short, an overlong form, a surrogate, a value past
// U+10FFFF) reads alone as kReplacementCharacter. `pos` < text.size().
char32_t NextCodePoint(std::string_view text, size_t& pos);

// Appends `code` (at most U+10FFFF, no surrogate) as UTF-8.
void AppendUtf8(char32_t code, std::string& text);

}  // namespace d88

#endif  // D88CUT_TEXT_UTF8_H_
