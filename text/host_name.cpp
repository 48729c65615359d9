#include "host_name.h"

#include <cstdint>
#include <cstring>

namespace d88 {

namespace {

bool Forbidden(unsigned char c) {
  return c < 0x20 || c == 0x7F || std::strchr("\\:*?\"<>|/", c) != nullptr;
}

// Windows's device names, which name the device in any folder.
bool DeviceName(const std::string& stem) {
  static constexpr const char* kDevices[] = {"con", "prn",    "aux",
                                             "nul", "conin$", "conout$"};
  const std::string folded = FoldCase(stem);
  for (const char* device : kDevices) {
    if (folded == device) return true;
  }
  if (folded.size() < 4 ||
      (folded.compare(0, 3, "com") != 0 && folded.compare(0, 3, "lpt") != 0)) {
    return false;
  }
  const std::string number = folded.substr(3);
  // A digit, or a superscript one, two or three (U+00B9, U+00B2, U+00B3).
  return (number.size() == 1 && number[0] >= '0' && number[0] <= '9') ||
         number == "\xC2\xB9" || number == "\xC2\xB2" || number == "\xC2\xB3";
}

}  // namespace

std::string FoldCase(const std::string& text) {
  // The letters a Shift-JIS name can hold in two cases: ASCII, Greek,
  // Cyrillic and full-width Latin, as code points of UTF-8.
  std::string folded;
  for (size_t i = 0; i < text.size();) {
    const auto byte = [&text](size_t at) {
      return static_cast<uint32_t>(static_cast<unsigned char>(text[at]));
    };
    uint32_t c = byte(i);
    size_t length = 1;
    if (c >= 0xC0 && c < 0xE0 && i + 1 < text.size()) {
      c = (c & 0x1F) << 6 | (byte(i + 1) & 0x3F);
      length = 2;
    } else if (c >= 0xE0 && c < 0xF0 && i + 2 < text.size()) {
      c = (c & 0x0F) << 12 | (byte(i + 1) & 0x3F) << 6 | (byte(i + 2) & 0x3F);
      length = 3;
    }
    if ((c >= 'A' && c <= 'Z') || (c >= 0x391 && c <= 0x3A9) ||
        (c >= 0x410 && c <= 0x42F) || (c >= 0xFF21 && c <= 0xFF3A)) {
      c += 0x20;
    } else if (c == 0x401) {
      c = 0x451;  // Cyrillic YO
    } else {
      folded.append(text, i, length);
      i += length;
      continue;
    }
    if (c < 0x80) {
      folded += static_cast<char>(c);
    } else if (c < 0x800) {
      folded += static_cast<char>(0xC0 | c >> 6);
      folded += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      folded += static_cast<char>(0xE0 | c >> 12);
      folded += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      folded += static_cast<char>(0x80 | (c & 0x3F));
    }
    i += length;
  }
  return folded;
}

std::string HostNamePart(const std::string& part) {
  std::string name = part;
  for (char& c : name) {
    if (Forbidden(static_cast<unsigned char>(c))) c = '_';
  }
  if (name.empty()) return "_";
  for (size_t i = name.size();
       i > 0 && (name[i - 1] == '.' || name[i - 1] == ' '); --i) {
    name[i - 1] = '_';
  }
  // Windows reads "CON .TXT" as CON too: spaces before the dot do not
  // count.
  size_t stemEnd = name.find('.');
  if (stemEnd == std::string::npos) stemEnd = name.size();
  size_t stemLength = stemEnd;
  while (stemLength > 0 && name[stemLength - 1] == ' ') --stemLength;
  if (!DeviceName(name.substr(0, stemLength))) return name;
  // Built apart: g++ 12 at -O2 warns falsely (-Wrestrict) about inserting
  // into the string in place.
  std::string safe = name.substr(0, stemLength);
  safe += '_';
  safe.append(name, stemLength, std::string::npos);
  return safe;
}

std::vector<std::string> HostPath(const std::string& name) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t slash = name.find('/', start);
    parts.push_back(HostNamePart(name.substr(start, slash == std::string::npos
                                                        ? std::string::npos
                                                        : slash - start)));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return parts;
}

std::string JoinPath(const std::vector<std::string>& parts) {
  std::string path;
  for (const std::string& part : parts) {
    if (!path.empty()) path += '/';
    path += part;
  }
  return path;
}

}  // namespace d88
