#include "entry_name.h"

#include "d88_text.h"
#include "utf8.h"

namespace d88 {

namespace {

bool IsControlByte(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

void AppendHex(unsigned char byte, std::string& shown) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  shown += "\\x";
  shown += kHex[byte >> 4];
  shown += kHex[byte & 0x0F];
}

void AppendHexBytes(std::string_view bytes, std::string& shown) {
  for (const char c : bytes) {
    AppendHex(static_cast<unsigned char>(c), shown);
  }
}

// A character that changes the direction of the text around it without
// being seen: "a\u202E88d.txt" would display as "atxt.d88", a name that
// passes for another. Shown as its bytes, as a control is.
bool IsDirectionControl(char32_t code) {
  return code == 0x061C ||                      // Arabic letter mark
         code == 0x200E || code == 0x200F ||    // left-to-right, right-to-left
         (code >= 0x202A && code <= 0x202E) ||  // embeddings, overrides
         (code >= 0x2066 && code <= 0x2069);    // isolates
}

// `raw` shown as UTF-8; false when it is not well-formed UTF-8.
bool ShowAsUtf8(std::string_view raw, std::string& shown) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  for (size_t at = 0; at < raw.size();) {
    const size_t start = at;
    const char32_t code = NextCodePoint(raw, at);
    const std::string_view bytes = raw.substr(start, at - start);
    if (code == kReplacementCharacter && bytes != kReplacement) {
      return false;
    }
    if (code < 0x20 || (code >= 0x7F && code <= 0x9F) ||
        IsDirectionControl(code)) {
      AppendHexBytes(bytes, shown);
    } else {
      shown += bytes;
    }
  }
  return true;
}

// `raw` shown as Shift-JIS; false when a run of it between control bytes
// does not decode. (A control byte is never part of a Shift-JIS character,
// so the runs are the characters.)
bool ShowAsShiftJis(std::string_view raw, std::string& shown) {
  std::string text;
  size_t start = 0;
  for (size_t at = 0; at <= raw.size(); ++at) {
    if (at < raw.size() &&
        !IsControlByte(static_cast<unsigned char>(raw[at]))) {
      continue;
    }
    if (!DecodeShiftJis(raw.substr(start, at - start), text)) {
      return false;
    }
    shown += text;
    if (at < raw.size()) {
      AppendHex(static_cast<unsigned char>(raw[at]), shown);
    }
    start = at + 1;
  }
  return true;
}

// A byte that starts a two-byte Shift-JIS character.
bool IsShiftJisLead(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

}  // namespace

std::string EntryNameText(std::string_view raw, bool asText) {
  std::string shown;
  if (asText && ShowAsUtf8(raw, shown)) {
    return shown;
  }
  shown.clear();
  if (asText && ShowAsShiftJis(raw, shown)) {
    return shown;
  }
  shown.clear();
  for (const char c : raw) {
    const auto byte = static_cast<unsigned char>(c);
    if (IsControlByte(byte) || byte >= 0x80) {
      AppendHex(byte, shown);
    } else {
      shown += c;
    }
  }
  return shown;
}

std::string_view LastEntryNamePart(std::string_view raw) {
  std::string ignored;
  const bool shiftJis =
      !ShowAsUtf8(raw, ignored) && ShowAsShiftJis(raw, ignored);
  size_t start = 0;
  for (size_t at = 0; at < raw.size(); ++at) {
    const auto byte = static_cast<unsigned char>(raw[at]);
    if (shiftJis && IsShiftJisLead(byte)) {
      ++at;  // its second byte is no separator
    } else if (byte == '/' || byte == '\\') {
      start = at + 1;
    }
  }
  return raw.substr(start);
}

std::string GzipEntryName(std::string_view path) {
  const size_t slash = path.find_last_of("/\\");
  std::string name(slash == std::string_view::npos ? path
                                                   : path.substr(slash + 1));
  const size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0) {
    std::string suffix = name.substr(dot);
    for (char& c : suffix) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (suffix == ".gz" || suffix == ".z" || suffix == ".gzip") {
      name.erase(dot);
    }
  }
  return name;
}

}  // namespace d88
