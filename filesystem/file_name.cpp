/*
 * Turns a directory entry's stored name and extension bytes into printable UTF-8 text.
 * DecodeFileName strips the trailing space padding from each part, adds a dot only when the
 * extension is not empty, and sends each part through AppendPart. Under kJisX0201, each byte
 * passes through as ASCII, becomes a half-width katakana character, or becomes a \xNN escape.
 * Under kShiftJis, each part is decoded on its own, and a part that fails to decode falls back to
 * JIS X 0201. The NameText flags build up over both parts.
 */
#include "file_name.h"

#include <string_view>

#include "d88_text.h"
#include "utf8.h"

namespace d88 {

namespace {

std::vector<uint8_t> TrimSpaces(const std::vector<uint8_t>& bytes) {
  size_t end = bytes.size();
  while (end > 0 && bytes[end - 1] == 0x20) --end;
  return {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(end)};
}

void AppendEscape(uint8_t byte, NameText& out) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out.text += "\\x";
  // The high nibble is written first: byte 0x8E becomes the four characters \x8E.
  out.text += kHex[byte >> 4];
  out.text += kHex[byte & 0x0F];
  out.escaped = true;
}

// '/' separates folders in a listed name and '\' starts an escape, so
// inside a name both are escaped.
bool IsSeparator(uint8_t byte) { return byte == '/' || byte == '\\'; }

void AppendJisX0201(const std::vector<uint8_t>& bytes, NameText& out) {
  for (const uint8_t byte : bytes) {
    if (byte >= 0x20 && byte <= 0x7E && !IsSeparator(byte)) {
      out.text += static_cast<char>(byte);
    } else if (byte >= 0xA1 && byte <= 0xDF) {
      // The katakana block maps in order onto U+FF61 onward: byte 0xB1 gives 0xFF61 + 0x10 =
      // U+FF71.
      AppendUtf8(0xFF61 + (byte - 0xA1), out.text);
      out.decoded = true;
    } else {
      AppendEscape(byte, out);
    }
  }
}

void AppendShiftJis(const std::vector<uint8_t>& bytes, NameText& out) {
  std::string utf8;
  const std::string_view view(reinterpret_cast<const char*>(bytes.data()),
                              bytes.size());
  // Any partial output from a failed decode stays in the local string and is dropped, so the part
  // is read again from its raw bytes.
  if (!DecodeShiftJis(view, utf8)) {
    AppendJisX0201(bytes, out);
    return;
  }
  // ASCII bytes in UTF-8 are whole characters, so the separators found
  // here are real ones, never part of a two-byte character.
  for (const char c : utf8) {
    const auto byte = static_cast<uint8_t>(c);
    if (IsSeparator(byte)) {
      AppendEscape(byte, out);
    } else {
      out.text += c;
      // Lead and continuation bytes of a multi-byte UTF-8 character all pass this test, so any
      // non-ASCII character sets the flag.
      if (byte >= 0x80) out.decoded = true;
    }
  }
}

void AppendPart(const std::vector<uint8_t>& bytes, NameCharset charset,
                NameText& out) {
  if (charset == NameCharset::kShiftJis) {
    AppendShiftJis(bytes, out);
  } else {
    AppendJisX0201(bytes, out);
  }
}

}  // namespace

NameText DecodeFileName(const std::vector<uint8_t>& name,
                        const std::vector<uint8_t>& extension,
                        NameCharset charset) {
  NameText out;
  AppendPart(TrimSpaces(name), charset, out);
  const std::vector<uint8_t> ext = TrimSpaces(extension);
  if (!ext.empty()) {
    out.text += '.';
    AppendPart(ext, charset, out);
  }
  return out;
}

}  // namespace d88
