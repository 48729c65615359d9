/*
 * Decodes UTF-8 one code point at a time and encodes code points back into UTF-8. NextCodePoint
 * reads the lead byte to choose a length, a payload and a minimum value, then gathers the
 * continuation bytes. On malformed input it moves one byte forward and returns
 * kReplacementCharacter, so a caller's loop always advances. AppendUtf8 picks its byte count from
 * the value's range.
 */
#include "utf8.h"

#include <cstdint>

namespace d88 {

namespace {

uint8_t ByteAt(std::string_view text, size_t pos) {
  return static_cast<uint8_t>(text[pos]);
}

}  // namespace

char32_t NextCodePoint(std::string_view text, size_t& pos) {
  const uint8_t lead = ByteAt(text, pos);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  // The sequence's length, its lead byte's payload, and the smallest code
  // point that needs that length (anything below is an overlong form).
  size_t length = 0;
  char32_t code = 0;
  char32_t smallest = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1Fu;
    smallest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0Fu;
    smallest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07u;
    smallest = 0x10000;
  }
  // A lead byte from 0x80 to 0xC1 or from 0xF5 to 0xFF leaves length 0, and a sequence that runs
  // past the end also reads as a replacement.
  if (length == 0 || text.size() - pos < length) {
    ++pos;
    return kReplacementCharacter;
  }
  for (size_t i = 1; i < length; ++i) {
    const uint8_t byte = ByteAt(text, pos + i);
    if ((byte & 0xC0u) != 0x80u) {
      ++pos;
      return kReplacementCharacter;
    }
    code = (code << 6) | (byte & 0x3Fu);
  }
  // For example, E0 80 80 builds code 0, which is below 0x800, so it is an overlong form and reads
  // as one replacement.
  if (code < smallest || code > 0x10FFFF ||
      (code >= 0xD800 && code <= 0xDFFF)) {
    ++pos;
    return kReplacementCharacter;
  }
  pos += length;
  return code;
}

void AppendUtf8(char32_t code, std::string& text) {
  const auto byte = [&text](char32_t value) {
    text += static_cast<char>(static_cast<uint8_t>(value));
  };
  if (code < 0x80) {
    byte(code);
  } else if (code < 0x800) {
    byte(0xC0 | (code >> 6));
    byte(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    byte(0xE0 | (code >> 12));
    byte(0x80 | ((code >> 6) & 0x3F));
    byte(0x80 | (code & 0x3F));
  } else {
    byte(0xF0 | (code >> 18));
    byte(0x80 | ((code >> 12) & 0x3F));
    byte(0x80 | ((code >> 6) & 0x3F));
    byte(0x80 | (code & 0x3F));
  }
}

}  // namespace d88
