// The columns one code point takes, for the text module's own use.
#ifndef D88CUT_TEXT_CHAR_WIDTH_H_
#define D88CUT_TEXT_CHAR_WIDTH_H_

namespace d88 {

// 0, 1 or 2, by the rules DisplayWidth (d88_text.h) tells.
int CharWidth(char32_t code);

}  // namespace d88

#endif  // D88CUT_TEXT_CHAR_WIDTH_H_
