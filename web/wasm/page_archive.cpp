#include "page_archive.h"

#include <string_view>

#include "entry_name.h"
#include "file_kind.h"
#include "file_kind_words.h"
#include "host_name.h"
#include "json_writer.h"
#include "text_format.h"
#include "zip_directory.h"

namespace d88 {

namespace {

// An entry of the archive last opened, as the page names it.
struct PageEntry {
  std::string name;  // ARCHIVE:ENTRY
  std::string raw;   // ENTRY as the archive stores it
  ZipEntry zip;
  bool gzip = false;
};

std::vector<PageEntry> entries;
// The archive's own name.
std::string archiveName;

// One line on a file that is not cut: an archive is to be unpacked first,
// anything else holds no image.
std::string NotImageLine(const Words& words, const std::string& name,
                         const FileKindFacts& kind) {
  if (IsArchive(kind.kind)) {
    // TRANSLATORS: the file's name, and what it looks like ("it looks like
    // a 7z archive").
    return Format(words.Tr("%s: %s; unpack it first, then open the D88 "
                           "image inside"),
                  name.c_str(), KindText(words, kind).c_str());
  }
  return NotD88Text(words, name, kind);
}

// An entry's name as the page shows it, as d88ls shows it in a UTF-8
// terminal.
std::string EntryText(std::string_view raw) { return EntryNameText(raw, true); }

std::string NoImageLine(const Words& words) {
  return Format(words.Tr("%s: the archive holds no D88 disk image"),
                archiveName.c_str());
}

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

bool EndsWith(const std::string& text, std::string_view end) {
  return text.size() >= end.size() &&
         text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The name the image is saved under as a plain D88 file: the entry's own
// name without its folders, with ".d88" unless it has a D88 suffix already.
// The folders are cut from the name as stored, before a byte of it is
// shown as \xNN, whose '\' is no folder's end.
std::string PlainImageName(const std::string& raw) {
  std::string name = EntryText(LastEntryNamePart(raw));
  const std::string lower = Lower(name);
  if (!EndsWith(lower, ".d88") && !EndsWith(lower, ".d77") &&
      !EndsWith(lower, ".d68") && !EndsWith(lower, ".88d")) {
    name += ".d88";
  }
  return SaveName(name);
}

const char* ZipProblemText(const Words& words, ZipProblem problem) {
  switch (problem) {
    case ZipProblem::kNoEnd:
      return words.Tr(
          "its directory at the end is missing (is the file cut "
          "short?)");
    case ZipProblem::kSpanned:
      return words.Tr(
          "it is one part of an archive split over several "
          "files");
    case ZipProblem::kDirectoryOutside:
    case ZipProblem::kDirectoryDamaged:
      return words.Tr("its directory is damaged");
    case ZipProblem::kNone:
      break;
  }
  return "";
}

std::string SkippedLine(const Words& words, const std::string& name,
                        ZipEntryProblem problem) {
  switch (problem) {
    case ZipEntryProblem::kEncrypted:
      return Format(words.Tr("%s: encrypted; not read"), name.c_str());
    case ZipEntryProblem::kMethod:
      return Format(words.Tr("%s: compressed in a way the page cannot "
                             "unpack (only stored and deflated files); not "
                             "read"),
                    name.c_str());
    case ZipEntryProblem::kTooLarge:
      return Format(words.Tr("%s: too large for a disk image; not read"),
                    name.c_str());
    case ZipEntryProblem::kDataOutside:
    case ZipEntryProblem::kSizeMismatch:
    case ZipEntryProblem::kNone:
      break;
  }
  return Format(words.Tr("%s: damaged in the archive; not read"), name.c_str());
}

void EntryJson(JsonWriter& json, size_t index, const PageEntry& entry,
               const Words& words) {
  json.BeginObject();
  json.Key("index").Int(static_cast<int64_t>(index));
  json.Key("name").String(entry.name);
  json.Key("save_name").String(PlainImageName(entry.raw));
  json.Key("format").String(entry.gzip ? "gzip"
                            : entry.zip.method == ZipMethod::kStored
                                ? "stored"
                                : "deflate-raw");
  json.Key("offset").Int(static_cast<int64_t>(entry.zip.dataOffset));
  json.Key("compressed_size")
      .Int(static_cast<int64_t>(entry.zip.compressedSize));
  json.Key("limit").Int(static_cast<int64_t>(entry.zip.size));
  // How many of its first bytes tell whether it may be an image. A
  // gzip-compressed file holds one file, whose size the end of the stream
  // gives only modulo 4 GiB: it is unpacked whole and looked at then.
  json.Key("probe_size")
      .Int(entry.gzip ? 0 : static_cast<int64_t>(kFileKindHeadSize));
  json.Key("damaged_line")
      .String(SkippedLine(words, entry.name, ZipEntryProblem::kDataOutside));
  // Unpacking more than the limit: past a zip file's own size the archive
  // is damaged; a gzip stream is stopped at the largest a disk image may be.
  json.Key("past_limit_line")
      .String(SkippedLine(words, entry.name,
                          entry.gzip ? ZipEntryProblem::kTooLarge
                                     : ZipEntryProblem::kDataOutside));
  json.EndObject();
}

}  // namespace

std::string SaveName(const std::string& name) { return HostNamePart(name); }

std::string OpenFileJson(const std::vector<uint8_t>& bytes,
                         const std::string& name, const Words& words) {
  entries.clear();
  archiveName = name;
  const FileKindFacts kind = RecogniseBytes(bytes.data(), bytes.size());
  JsonWriter json;
  json.BeginObject();
  if (kind.kind == FileKind::kD88) {
    json.Key("kind").String("image");
    json.EndObject();
    return json.Text();
  }
  if (kind.kind != FileKind::kZip && kind.kind != FileKind::kGzip) {
    json.Key("kind").String("other");
    json.Key("line").String(NotImageLine(words, name, kind));
    json.EndObject();
    return json.Text();
  }
  json.Key("kind").String("archive");
  std::vector<std::string> skipped;
  if (kind.kind == FileKind::kGzip) {
    PageEntry entry;
    entry.gzip = true;
    entry.raw = GzipEntryName(name);
    entry.name = name + ":" + EntryText(entry.raw);
    entry.zip.compressedSize = bytes.size();
    entry.zip.size = kMaxZipEntrySize;
    entries.push_back(entry);
  } else {
    const ZipDirectory directory = ReadZipDirectory(bytes.data(), bytes.size());
    if (directory.problem != ZipProblem::kNone) {
      json.Key("line").String(Format(words.Tr("cannot read the archive %s: %s"),
                                     name.c_str(),
                                     ZipProblemText(words, directory.problem)));
      json.EndObject();
      return json.Text();
    }
    for (const ZipEntry& zip : directory.entries) {
      PageEntry entry;
      entry.raw = zip.name;
      entry.name = name + ":" + EntryText(entry.raw);
      entry.zip = zip;
      if (zip.problem == ZipEntryProblem::kNone) {
        entries.push_back(entry);
      } else {
        skipped.push_back(SkippedLine(words, entry.name, zip.problem));
      }
    }
  }
  json.Key("entries").BeginArray();
  for (size_t i = 0; i < entries.size(); ++i) {
    EntryJson(json, i, entries[i], words);
  }
  json.EndArray();
  json.Key("skipped").BeginArray();
  for (const std::string& line : skipped) {
    json.String(line);
  }
  json.EndArray();
  json.Key("none_line").String(NoImageLine(words));
  json.EndObject();
  return json.Text();
}

bool EntryMayBeImage(int32_t index, const std::vector<uint8_t>& head) {
  if (index < 0 || static_cast<size_t>(index) >= entries.size()) {
    return false;
  }
  return PlausibleD88Header(head.data(), head.size(),
                            entries[static_cast<size_t>(index)].zip.size);
}

std::string UnpackedEntryJson(int32_t index, const std::vector<uint8_t>& bytes,
                              const Words& words) {
  JsonWriter json;
  json.BeginObject();
  if (index < 0 || static_cast<size_t>(index) >= entries.size()) {
    json.Key("line").String("");
    json.EndObject();
    return json.Text();
  }
  const PageEntry& entry = entries[static_cast<size_t>(index)];
  // The browser checks a gzip stream's own CRC and length; a zip's are in
  // its directory.
  if (!entry.gzip &&
      (bytes.size() != entry.zip.size ||
       ZipCrc32(bytes.data(), bytes.size()) != entry.zip.crc32)) {
    json.Key("line").String(
        SkippedLine(words, entry.name, ZipEntryProblem::kDataOutside));
  } else if (const FileKindFacts kind =
                 RecogniseBytes(bytes.data(), bytes.size());
             entry.gzip && IsArchive(kind.kind)) {
    // A gzip-compressed archive (a .tar.gz, a .zip.gz) holds one more
    // archive, which the page does not open in turn: it is to be unpacked
    // first, as an LHA or 7z file is, and no "no image" said of a file
    // whose images d88ls lists.
    json.Key("line").String(NotImageLine(words, archiveName, kind));
  } else if (!PlausibleD88Header(bytes.data(), bytes.size(), bytes.size())) {
    // As d88ls and d88get take an archive's entries: only what has a D88
    // header is an image (a gzip-compressed file may hold anything).
    json.Key("line").String(NoImageLine(words));
  } else {
    json.Key("ok").Bool(true);
  }
  json.EndObject();
  return json.Text();
}

}  // namespace d88
