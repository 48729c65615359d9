// Text for people: Shift-JIS disk names as UTF-8, the columns a terminal
// gives UTF-8 text, and lines wrapped to a width where English and Japanese
// text may be broken. The bytes alone decide every result: nothing here
// reads the locale, iconv or the host's character set, so Linux, Windows
// and the browser page show the same text.
#ifndef D88CUT_TEXT_D88_TEXT_H_
#define D88CUT_TEXT_D88_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace d88 {

// Decodes Shift-JIS as Windows code page 932 reads it into `utf8`. True
// when every byte belongs to a printable character:
// - ASCII 0x20-0x7E, where 0x5C is the backslash and 0x7E the tilde (not
//   the yen sign and overline of JIS X 0201);
// - half-width katakana 0xA1-0xDF (U+FF61-U+FF9F);
// - the two-byte characters of JIS X 0208 and the extensions Windows adds:
//   NEC's special characters (row 13, e.g. 0x8740 = U+2460), the
//   NEC-selected IBM extensions (0xED40-0xEEFC) and IBM's (0xFA40-0xFC4B).
// False, with `utf8` empty, for anything else: control characters (a
// NUL-padded name is to be cut at its first NUL first), a lead byte without
// its trail byte (a name cut inside a character), an invalid trail byte, an
// unassigned code, the user-defined area 0xF040-0xF9FC (it means whatever
// the machine that wrote it meant), and the single bytes 0x80, 0xA0 and
// 0xFD-0xFF. Empty bytes are empty text.
bool DecodeShiftJis(std::string_view bytes, std::string& utf8);

// The terminal columns `utf8` takes: 2 for East Asian Wide and Fullwidth
// characters (kanji, kana, CJK punctuation, full-width forms), 0 for
// combining marks, invisible format characters and control characters, 1
// for the rest, half-width katakana and ASCII included.
//
// East Asian "Ambiguous" characters (Greek, Cyrillic, box drawing, ○, ※,
// ①, §, ×, “” ...) count 1: Unicode's advice outside East Asian legacy
// encodings, glibc's wcwidth, and how terminals draw them unless set
// otherwise. A terminal set to draw them wide shows such text one column
// longer for each; the program's own Japanese text avoids them.
//
// A byte that starts no well-formed UTF-8 sequence counts 1, like the
// replacement character a terminal shows for it.
size_t DisplayWidth(std::string_view utf8);

// `first` followed by `text`, wrapped into lines of at most `width`
// columns where they can be. `first` ends with whatever separates it from
// the text; each continuation line starts with `indent`.
//
// Lines break at a space, which the break drops, and between two
// characters at least one of which is CJK (wide or half-width katakana),
// except where Japanese line breaking (kinsoku) forbids it: never before
// closing punctuation, small kana, the prolonged sound mark or an
// iteration mark (、。，．・：；？！ー）」』］｝〕〉》】ゝゞ々ぁっャ ...,
// their half-width and ASCII forms ｡､･ｰｯ ) ] } , . : ; ? ! and the
// voiced sound marks ﾞﾟ), never after an opening bracket (（「『［｛〔〈《【
// and ｢ ( [ {), never before a combining mark. So a run of ASCII letters,
// digits and punctuation ("R1-16", "N1,") stays whole. A piece longer than
// the width stands on a line of its own; the first piece always stays on
// the first line. A space that ends `text` is dropped as well; other
// spaces stay as written. Text of ASCII words thus wraps word by word,
// exactly as d88ls's listing has always wrapped.
std::vector<std::string> WrapText(std::string_view first, std::string_view text,
                                  std::string_view indent, size_t width);

// `items` as a list "a, b, c" after `first`, wrapped like WrapText but
// only after the commas: each item stays whole on one line, its comma
// with it.
std::vector<std::string> WrapList(std::string_view first,
                                  const std::vector<std::string>& items,
                                  std::string_view indent, size_t width);

}  // namespace d88

#endif  // D88CUT_TEXT_D88_TEXT_H_
