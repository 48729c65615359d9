#include "json_writer.h"

#include <cinttypes>
#include <cstdio>

#include "utf8.h"

namespace d88 {

namespace {

// \uXXXX for a code unit of UTF-16. The room is for any unsigned value:
// the compiler cannot see that callers pass at most 0xFFFF.
void Escape(uint32_t unit, std::string& out) {
  char text[16];
  std::snprintf(text, sizeof text, "\\u%04x", static_cast<unsigned>(unit));
  out += text;
}

}  // namespace

// Key runs this for its own comma and then sets afterKey, so the value after the key clears the
// flag and writes no comma between them.
void JsonWriter::BeforeValue() {
  if (afterKey) {
    afterKey = false;
    return;
  }
  if (!filled.empty()) {
    if (filled.back()) {
      out += ',';
    }
    // The top flag is only set here, so the first value of an array or object writes no comma and
    // each later one writes one.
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
    char32_t code = NextCodePoint(utf8, at);
    if (code >= 0x80) {
      // Example: U+1F600 less 0x10000 is 0xF600. Its top bits 0x3D give 0xD83D and its low ten
      // bits 0x200 give 0xDE00.
      if (code > 0xFFFF) {
        code -= 0x10000;
        Escape(0xD800 + (code >> 10), out);
        Escape(0xDC00 + (code & 0x3FF), out);
      } else {
        Escape(code, out);
      }
      continue;
    }
    const auto byte = static_cast<uint8_t>(code);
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

}  // namespace d88
