/*
 * Makes host path components from names in the disk image's own file system. HostPath splits a
 * name at each '/' and passes every part through HostNamePart, which replaces control bytes, DEL
 * and the characters Windows forbids with '_', turns trailing dots and spaces into '_', and puts
 * '_' after a Windows device stem. JoinPath puts the parts back together with '/'.
 */
#include "host_name.h"

#include <cstring>

namespace d88 {

namespace {

bool Forbidden(unsigned char c) {
  // Bytes of 0x80 and up pass unchanged, so the bytes of a multibyte name are kept.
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
  std::string folded = text;
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

std::string HostNamePart(const std::string& part) {
  std::string name = part;
  for (char& c : name) {
    if (Forbidden(static_cast<unsigned char>(c))) c = '_';
  }
  // Checked before the trailing pass, so an empty part, as from "a//b", becomes "_" and never an
  // empty folder name.
  if (name.empty()) return "_";
  // Runs from the end only while it meets dots or spaces, so "name. ." becomes "name___" and "a.b"
  // is left alone.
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
  // Example: "COM1.txt" has the stem "COM1", which DeviceName matches, so the result is
  // "COM1_.txt"; for "CON .TXT" the stem trims to "CON" and the result is "CON_ .TXT".
  if (DeviceName(name.substr(0, stemLength))) name.insert(stemLength, "_");
  return name;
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
