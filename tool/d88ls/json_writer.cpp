/*
 * Builds JSON text in `out` one value at a time and places the commas itself. Each open object or
 * array pushes an entry on `filled`, which BeforeValue sets at the first member, so every later
 * member gets a comma first. Key writes the name and a colon and sets `afterKey`, so the value
 * after it gets no comma. Strings have control characters and every non-ASCII code point escaped,
 * so the output is ASCII. Begin and End calls must pair.
 */
#include "json_writer.h"

#include <cinttypes>
#include <cstdio>

namespace {

void Escape(uint32_t code, std::string& out) {
  char text[8];
  std::snprintf(text, sizeof text, "\\u%04x", static_cast<unsigned>(code));
  out += text;
}

// The code point of the UTF-8 sequence at `at`, and its length; 0 for a
// byte that starts no well-formed sequence.
size_t Decode(std::string_view text, size_t at, uint32_t& code) {
  const auto byte = [&](size_t k) {
    return static_cast<uint8_t>(text[at + k]);
  };
  const uint8_t lead = byte(0);
  size_t length = 0;
  uint32_t lowest = 0;
  // Leads 0xC0 and 0xC1 could only encode values below 0x80, so they start no sequence; `lowest`
  // catches other overlong forms, such as E0 80 80 decoding to 0.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
    lowest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
    lowest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
    lowest = 0x10000;
  } else {
    return 0;
  }
  if (at + length > text.size()) {
    return 0;
  }
  for (size_t k = 1; k < length; ++k) {
    if ((byte(k) & 0xC0) != 0x80) {
      return 0;
    }
    code = (code << 6) | (byte(k) & 0x3F);
  }
  // This also refuses directly encoded surrogates and values past U+10FFFF, such as F4 90 80 80
  // giving 0x110000.
  if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    return 0;
  }
  return length;
}

}  // namespace

void JsonWriter::BeforeValue() {
  // A value after a key belongs to that member, which already got its comma.
  if (afterKey) {
    afterKey = false;
    return;
  }
  if (!filled.empty()) {
    if (filled.back()) {
      out += ',';
    }
    filled.back() = true;
  }
}

void JsonWriter::BeginObject() {
  BeforeValue();
  out += '{';
  filled.push_back(false);
}

void JsonWriter::EndObject() {
  out += '}';
  filled.pop_back();
}

void JsonWriter::BeginArray() {
  BeforeValue();
  out += '[';
  filled.push_back(false);
}

void JsonWriter::EndArray() {
  out += ']';
  filled.pop_back();
}

JsonWriter& JsonWriter::Key(std::string_view name) {
  BeforeValue();
  Quoted(name);
  out += ':';
  afterKey = true;
  return *this;
}

void JsonWriter::String(std::string_view utf8) {
  BeforeValue();
  Quoted(utf8);
}

void JsonWriter::Quoted(std::string_view utf8) {
  out += '"';
  for (size_t at = 0; at < utf8.size();) {
    const auto byte = static_cast<uint8_t>(utf8[at]);
    if (byte >= 0x80) {
      uint32_t code = 0;
      const size_t length = Decode(utf8, at, code);
      if (length == 0) {
        Escape(0xFFFD, out);
        // Only this byte is skipped, and each following byte is judged again, so one broken
        // sequence can give several U+FFFD.
        ++at;
        continue;
      }
      if (code > 0xFFFF) {
        code -= 0x10000;
        Escape(0xD800 + (code >> 10), out);
        Escape(0xDC00 + (code & 0x3FF), out);
      } else {
        Escape(code, out);
      }
      at += length;
      continue;
    }
    switch (byte) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        // DEL is a control character too.
        if (byte < 0x20 || byte == 0x7F) {
          Escape(byte, out);
        } else {
          out += static_cast<char>(byte);
        }
        break;
    }
    ++at;
  }
  out += '"';
}

void JsonWriter::Int(int64_t value) {
  BeforeValue();
  char text[24];
  std::snprintf(text, sizeof text, "%" PRId64, value);
  out += text;
}

void JsonWriter::Bool(bool value) {
  BeforeValue();
  out += value ? "true" : "false";
}

void JsonWriter::Null() {
  BeforeValue();
  out += "null";
}
