/*
 * Renders what a listing says of a disk's file system. It gives the file system's name and
 * heading, then for each file a head (shown name, type word, size) followed by its details on one
 * line. Stable English words from the facts (types, attributes, layouts) are mapped to translated
 * or display names through small tables, and a word missing from a table is shown as it is.
 * FileLine sits at the top: it calls FileHead and FileDetails, which call the smaller name and
 * text helpers.
 */
#include "fs_listing_words.h"

#include <cinttypes>
#include <cstring>

#include "text_format.h"

namespace d88 {

namespace {

// Pairs the stable word the facts carry with the message marked by N_. The translation happens
// only at lookup, in NameOf.
struct WordName {
  const char* word;
  const char* name;
};

// The stable words of types and attributes, as the listing says them.
constexpr WordName kTypeNames[] = {
    {"binary", N_("binary")}, {"basic", N_("BASIC")}, {"ascii", N_("ASCII")},
    {"data", N_("data")},     {"file", N_("file")},   {"folder", N_("folder")},
};

// "ascii" is a key here and in kTypeNames with different names, so each lookup must use the right
// table.
constexpr WordName kAttributeNames[] = {
    {"hidden", N_("hidden")},
    {"read-only", N_("read-only")},
    {"system", N_("system")},
    {"archived", N_("archived")},
    {"password", N_("password")},
    // TRANSLATORS: an F-BASIC file saved as text.
    {"ascii", N_("saved as ASCII")},
    {"random", N_("random access")},
    {"write-protected", N_("write-protected")},
    // TRANSLATORS: disk BASIC's attribute: each write is read back.
    {"read-after-write", N_("verified writes")},
    // TRANSLATORS: disk BASIC's attribute of a program saved encoded
    // (SAVE ... ,P): it cannot be listed.
    {"encoded", N_("encoded")},
};

// A linear search by string equality over a fixed table, with n taken from the array type. The
// first match is translated, and an unknown word comes back untranslated as it is.
template <size_t n>
std::string NameOf(const Words& words, const WordName (&table)[n],
                   const char* word) {
  for (const WordName& entry : table) {
    if (std::strcmp(entry.word, word) == 0) {
      return words.Tr(entry.name);
    }
  }
  return word;
}

// Maps a layout word to its display name. Three words are known, and any other word is
// upper-cased, e.g. "2hd" becomes "2HD".
std::string LayoutName(const Words& words, const char* layout) {
  if (std::strcmp(layout, "bpb") == 0) {
    return words.Tr("boot sector parameters");
  }
  if (std::strcmp(layout, "pc98-2hd") == 0) {
    return "PC-98 2HD";
  }
  if (std::strcmp(layout, "x1turbo-2d") == 0) {
    return "X1turbo 2D";
  }
  // "2d", "1d", "2hd": the media's own name.
  std::string name = layout;
  // Upper-cases ASCII letters by hand, so the result does not depend on the C locale.
  for (char& character : name) {
    if (character >= 'a' && character <= 'z') {
      character = static_cast<char>(character - 'a' + 'A');
    }
  }
  return name;
}

}  // namespace

std::string FileSystemName(const Words& words, const FileSystemInfo& info) {
  const char* name = "";
  switch (info.kind) {
    case FileSystemKind::kNone:
      return {};
    case FileSystemKind::kHuBasic:
      name = "X1 Hu-BASIC";
      break;
    case FileSystemKind::kN88Basic:
      // Only disk BASIC's name goes through translation; the others are kept as written.
      name = words.Tr("disk BASIC");
      break;
    case FileSystemKind::kFBasic:
      name = "F-BASIC";
      break;
    case FileSystemKind::kFat12:
      name = "FAT12";
      break;
    case FileSystemKind::kCpm:
      name = "CP/M";
      break;
  }
  // Without a layout the name stands alone. With one, e.g. layout "2d" for kHuBasic, the result is
  // "X1 Hu-BASIC (2D)".
  if (info.layout == nullptr || info.layout[0] == '\0') {
    return name;
  }
  return Format("%s (%s)", name, LayoutName(words, info.layout).c_str());
}

std::string FileSystemHeading(const Words& words, const FileSystemFacts& fs) {
  if (fs.info.kind == FileSystemKind::kNone) {
    return words.Tr("no file system recognised");
  }
  // The entry count is cast to int64_t to match PRId64 and to pick the plural, e.g. 1 gives "1
  // entry" and 3 gives "3 entries".
  const auto entries = static_cast<int64_t>(fs.files.size());
  return Format(words.TrN("file system: %s, %" PRId64 " entry",
                          "file system: %s, %" PRId64 " entries", entries),
                FileSystemName(words, fs.info).c_str(), entries);
}

std::string FileTypeName(const Words& words, const char* type) {
  return NameOf(words, kTypeNames, type);
}

std::string FileAttributeName(const Words& words, const char* attribute) {
  return NameOf(words, kAttributeNames, attribute);
}

std::string FileDateText(const FileDate& date) {
  // Only the year's width changes: two digits or four, zero-padded.
  if (date.twoDigitYear) {
    return Format("%02d-%02d-%02d %02d:%02d:%02d", date.year, date.month,
                  date.day, date.hour, date.minute, date.second);
  }
  return Format("%04d-%02d-%02d %02d:%02d:%02d", date.year, date.month,
                date.day, date.hour, date.minute, date.second);
}

std::string ShownFileName(const Words& words, const DiskFile& file) {
  std::string name;
  // With text names, the name's bytes pass through unchanged. Otherwise each byte above 0x7E
  // becomes \xNN, e.g. 0xB1 gives "\xB1".
  if (words.TextNames()) {
    name = file.name;
  } else {
    for (const char character : file.name) {
      const auto byte = static_cast<unsigned char>(character);
      name += byte > 0x7E ? Format("\\x%02X", byte) : std::string(1, character);
    }
  }
  if (file.isFolder) {
    // The slash is added after any escaping, so it is never escaped.
    name += '/';
  }
  return name;
}

std::string FileSizeText(const Words& words, const DiskFile& file) {
  if (file.isFolder) {
    // A folder shows its type word in place of a size.
    return FileTypeName(words, "folder");
  }
  return Format(words.TrN("%" PRId64 " byte", "%" PRId64 " bytes", file.size),
                file.size);
}

std::vector<std::string> FileDetails(const Words& words, const DiskFile& file) {
  std::vector<std::string> details;
  // The load and run addresses are optional, and each is shown only when present, in at least four
  // hex digits.
  if (file.loadAddress) {
    details.push_back(Format(words.Tr("load 0x%04" PRIX32), *file.loadAddress));
  }
  if (file.runAddress) {
    details.push_back(Format(words.Tr("run 0x%04" PRIX32), *file.runAddress));
  }
  if (file.date) {
    details.push_back(FileDateText(*file.date));
  }
  // User 0 is where every file goes unless asked otherwise.
  if (file.user > 0) {
    details.push_back(Format(words.Tr("user %d"), file.user));
  }
  // Attributes keep the order the entry records them in.
  for (const char* attribute : file.attributes) {
    details.push_back(FileAttributeName(words, attribute));
  }
  return details;
}

std::string FileHead(const Words& words, const DiskFile& file) {
  std::string head = ShownFileName(words, file);
  // A folder's head leaves out the type, since its size text already says "folder".
  if (!file.isFolder) {
    head += "  " + FileTypeName(words, file.type);
  }
  return head + "  " + FileSizeText(words, file);
}

std::string FileLine(const Words& words, const DiskFile& file) {
  std::string line = FileHead(words, file);
  const std::vector<std::string> details = FileDetails(words, file);
  // The first detail is set off by two spaces, like the head's parts, and the rest by commas, e.g.
  // "PROG  binary  1234 bytes  load 0x1000, run 0x1000".
  for (size_t i = 0; i < details.size(); ++i) {
    line += (i == 0 ? "  " : ", ") + details[i];
  }
  return line;
}

}  // namespace d88
