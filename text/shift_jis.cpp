// Shift-JIS bytes to UTF-8, byte by byte from an unsigned view of each, so
// that neither the host's `char` signedness nor its locale matters.
#include <cstdint>

#include "cp932_table.h"
#include "d88_text.h"
#include "utf8.h"

namespace d88 {

namespace {

// The row of kCp932Table for a lead byte, or -1 where the byte leads no
// two-byte character.
int LeadRow(uint8_t byte) {
  if (byte >= 0x81 && byte <= 0x9F) {
    return byte - 0x81;
  }
  if (byte >= 0xE0 && byte <= 0xFC) {
    return byte - 0xE0 + (0x9F - 0x81 + 1);
  }
  return -1;
}

// The code point of a single byte, or 0 where it is no printable
// character on its own.
char32_t SingleByte(uint8_t byte) {
  if (byte >= 0x20 && byte <= 0x7E) {
    return byte;
  }
  if (byte >= 0xA1 && byte <= 0xDF) {
    return 0xFF61 + (byte - 0xA1);
  }
  return 0;
}

}  // namespace

bool DecodeShiftJis(std::string_view bytes, std::string& utf8) {
  utf8.clear();
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<uint8_t>(bytes[i]);
    char32_t code = 0;
    const int row = LeadRow(byte);
    if (row < 0) {
      code = SingleByte(byte);
    } else if (i + 1 < bytes.size()) {
      const int trail = static_cast<uint8_t>(bytes[++i]) - kCp932FirstTrail;
      if (trail >= 0 && trail < kCp932Trails) {
        code = kCp932Table[row * kCp932Trails + trail];
      }
    }
    if (code == 0) {
      utf8.clear();
      return false;
    }
    AppendUtf8(code, utf8);
  }
  return true;
}

}  // namespace d88
