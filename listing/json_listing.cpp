/*
 * Turns a listing's facts into one JSON document through JsonWriter, or writes the cuts alone.
 * ToJson writes the images through WriteImage, which goes on to tracks, the file system, files and
 * damage. After the images come the cuts, the fixed sizes and the track map. Each Write helper
 * writes exactly one value (an object, an array or null), so its caller writes the key first and
 * then calls the helper. Words supplies every sentence and label, while the *Word functions give
 * stable words, with bytes they don't know written as 0xNN.
 */
#include "json_listing.h"

#include <algorithm>
#include <cinttypes>
#include <initializer_list>
#include <optional>

#include "d88_text.h"
#include "fs_listing_words.h"
#include "fs_words.h"
#include "id_groups.h"
#include "json_writer.h"
#include "records.h"
#include "text_format.h"

namespace d88 {

namespace {

// Cylinders in one row of the track map. A track index is 2 x C + H, so
// the 164 entries are 82 cylinders of two heads: two rows of 41 cylinders
// keep every cell big enough to point at.
constexpr int32_t kMapCylindersPerRow = 41;
constexpr int32_t kMapHeads = 2;

// Two lowercase digits per byte, high nibble first: the bytes 0x1F 0xA0 give "1fa0". No bytes give
// an empty string.
std::string Hex(const uint8_t* bytes, size_t size) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(2 * size);
  for (size_t i = 0; i < size; ++i) {
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 0x0F];
  }
  return text;
}

// True for empty text. Only bytes 0x20 to 0x7E pass, so a name with any control byte or 8-bit byte
// fails.
bool PrintableAscii(const std::string& text) {
  for (const char character : text) {
    const auto byte = static_cast<unsigned char>(character);
    if (byte < 0x20 || byte > 0x7E) {
      return false;
    }
  }
  return true;
}

// One {"kind", "text"} object. Callers pass the stable word as kind and a Words sentence as text.
void WriteNote(JsonWriter& json, const char* kind, const std::string& text) {
  json.BeginObject();
  json.Key("kind").String(kind);
  json.Key("text").String(text);
  json.EndObject();
}

// The notes go out in the order the track holds them, each with the stable word from NoteWord and
// the sentence from Words.
void WriteNotes(JsonWriter& json, const Words& words,
                const std::vector<TrackNote>& notes) {
  json.BeginArray();
  for (const TrackNote& note : notes) {
    WriteNote(json, NoteWord(note.kind), words.Note(note));
  }
  json.EndArray();
}

// A short array of numbers. The uint8_t ID fields widen to int32_t in the braced list, so an ID is
// written as [C, H, R, N].
void WriteInts(JsonWriter& json, std::initializer_list<int32_t> values) {
  json.BeginArray();
  for (const int32_t value : values) {
    json.Int(value);
  }
  json.EndArray();
}

// "16 sectors", "256+ sectors" (the list is cut), "unformatted" or "no
// records": the count the text listing puts after a track's index.
std::string SectorsText(const Words& words, const TrackFacts& track) {
  // Checked before the record count, so an unformatted track reads "unformatted" whatever records
  // it lists.
  if (track.unformatted) {
    return words.Tr("unformatted");
  }
  const auto listed = static_cast<int32_t>(track.records.size());
  if (listed == 0) {
    return words.Tr("no records");
  }
  // With the list cut short, the count is only a lower bound: 256 listed records give "256+
  // sectors".
  if (track.truncated) {
    return Format(words.Tr("%d+ sectors"), listed);
  }
  // TrN picks the singular or the plural form by the count, and Format puts the count in.
  return Format(words.TrN("%d sector", "%d sectors", listed), listed);
}

void WriteTrack(JsonWriter& json, const Words& words, const TrackFacts& track) {
  json.BeginObject();
  json.Key("track").Int(track.track);
  // The cast to uint32_t happens before Int widens the value to int64_t, so a value held as a
  // negative 32-bit number is written as its unsigned value.
  json.Key("offset").Int(static_cast<uint32_t>(track.offset));
  json.Key("label").String(words.TrackLabel(track));
  json.Key("sectors_text").String(SectorsText(words, track));
  // IDs are listed for every track, unformatted or not, in the order the records are stored.
  json.Key("ids").BeginArray();
  for (const D88RecordHeader& record : track.records) {
    WriteInts(json, {record.c, record.h, record.r, record.n});
  }
  json.EndArray();
  json.Key("groups").BeginArray();
  // On an unformatted track, groups stays an empty array while ids and records still list what the
  // track holds.
  if (!track.unformatted) {
    for (const IdGroup& group : FoldIds(track.records)) {
      json.String(words.Group(group));
    }
  }
  json.EndArray();
  json.Key("records").BeginArray();
  for (const D88RecordHeader& record : track.records) {
    json.BeginObject();
    json.Key("offset").Int(record.offset);
    json.Key("claims").Int(record.sectorCount);
    json.Key("data_size").Int(record.dataSize);
    json.Key("flags").String(Hex(record.flags, sizeof record.flags));
    json.Key("density").String(DensityWord(record.Density()));
    json.Key("deleted").Bool(record.DeletedMark() == kDeletedMark);
    json.Key("status").String(StatusWord(record.Status()));
    json.Key("status_text").String(words.StatusName(record.Status()));
    json.Key("marked").Bool(IsMarked(record));
    json.EndObject();
  }
  json.EndArray();
  json.Key("truncated").Bool(track.truncated);
  json.Key("unformatted").Bool(track.unformatted);
  // Only the key is written here. WriteNotes then supplies the array as its value, and afterKey
  // keeps a comma out between them.
  json.Key("notes");
  WriteNotes(json, words, track.notes);
  json.EndObject();
}

// Writes null where the address is absent, so the "load" and "run" keys are always present.
void WriteOptional(JsonWriter& json, const std::optional<uint32_t>& value) {
  if (value) {
    json.Int(*value);
  } else {
    json.Null();
  }
}

// null, or {"kind": the stable word, "text": the sentence, and the
// numbers the kind names (-1 where it names none)}.
void WriteDamage(JsonWriter& json, const Words& words, const FileDamage& damage,
                 FileSystemKind kind) {
  if (!damage.Damaged()) {
    json.Null();
    return;
  }
  json.BeginObject();
  json.Key("kind").String(FileDamageWord(damage.kind));
  json.Key("text").String(DamageText(words, damage, kind));
  json.Key("cluster").Int(damage.cluster);
  json.Key("value").Int(damage.value);
  json.Key("track").Int(damage.track);
  json.Key("r").Int(damage.r);
  json.Key("have").Int(damage.have);
  json.Key("want").Int(damage.want);
  json.EndObject();
}

void WriteFile(JsonWriter& json, const Words& words, const DiskFile& file,
               FileSystemKind kind) {
  json.BeginObject();
  json.Key("name").String(file.name);
  json.Key("base_name").String(file.baseName);
  json.Key("parent").Int(file.parent);
  json.Key("name_decoded").Bool(file.nameDecoded);
  json.Key("name_escaped").Bool(file.nameEscaped);
  json.Key("name_hex").String(Hex(file.rawName.data(), file.rawName.size()));
  json.Key("extension_hex")
      .String(Hex(file.rawExtension.data(), file.rawExtension.size()));
  json.Key("entry").Int(file.entry);
  json.Key("directory").Bool(file.isFolder);
  json.Key("size").Int(file.size);
  json.Key("size_rule").String(FileSizeRuleWord(file.sizeRule));
  json.Key("allocated").Int(file.allocated);
  json.Key("type").String(file.type);
  json.Key("type_raw").Int(file.typeRaw);
  json.Key("type_text").String(FileTypeName(words, file.type));
  json.Key("attributes").BeginArray();
  for (const char* attribute : file.attributes) {
    json.String(attribute);
  }
  json.EndArray();
  json.Key("load");
  WriteOptional(json, file.loadAddress);
  json.Key("run");
  WriteOptional(json, file.runAddress);
  // Like "load" and "run", "date" is always written: as null or as an object that also carries the
  // date as text.
  if (file.date) {
    const FileDate& date = *file.date;
    json.Key("date").BeginObject();
    json.Key("year").Int(date.year);
    json.Key("month").Int(date.month);
    json.Key("day").Int(date.day);
    json.Key("hour").Int(date.hour);
    json.Key("minute").Int(date.minute);
    json.Key("second").Int(date.second);
    json.Key("two_digit_year").Bool(date.twoDigitYear);
    json.Key("text").String(FileDateText(date));
    json.EndObject();
  } else {
    json.Key("date").Null();
  }
  json.Key("first_cluster").Int(file.firstCluster);
  // A negative user leaves the key out altogether instead of writing null.
  if (file.user >= 0) {
    json.Key("user").Int(file.user);
  }
  json.Key("size_text").String(FileSizeText(words, file));
  json.Key("line").String(FileLine(words, file));
  json.Key("damaged");
  WriteDamage(json, words, file.damage, kind);
  json.EndObject();
}

void WriteFileSystem(JsonWriter& json, const Words& words,
                     const FileSystemFacts& fs) {
  // A disk with no recognised file system is written as null, not as an object.
  if (fs.info.kind == FileSystemKind::kNone) {
    json.Null();
    return;
  }
  const FileSystemInfo& info = fs.info;
  json.BeginObject();
  json.Key("kind").String(FileSystemKindWord(info.kind));
  json.Key("layout").String(info.layout);
  json.Key("name").String(FileSystemName(words, info));
  json.Key("heading").String(FileSystemHeading(words, fs));
  json.Key("sector_size").Int(info.sectorSize);
  json.Key("sectors_per_cluster").Int(info.sectorsPerCluster);
  json.Key("clusters").Int(info.clusters);
  json.Key("free_clusters").Int(info.freeClusters);
  json.Key("directory_damage").BeginArray();
  for (const FileDamage& damage : info.directoryDamage) {
    // Each entry goes through WriteDamage, so an entry that is not Damaged() is written as null in
    // the array.
    WriteDamage(json, words, damage, info.kind);
  }
  json.EndArray();
  json.Key("files").BeginArray();
  for (const DiskFile& file : fs.files) {
    WriteFile(json, words, file, info.kind);
  }
  json.EndArray();
  json.EndObject();
}

void WriteImage(JsonWriter& json, const Words& words, const ImageFacts& image) {
  json.BeginObject();
  json.Key("index").Int(image.index);
  json.Key("readable").Bool(image.readable);
  // An unreadable image gets only index, readable, line and a null filesystem, so a reader must
  // check readable before looking for any other key.
  if (!image.readable) {
    json.Key("line").String(words.ImageUnreadable(image));
    json.Key("filesystem").Null();
    json.EndObject();
    return;
  }
  json.Key("line").String(words.ImageLine(image));
  // Always present, so that a program can read it without asking first.
  if (PrintableAscii(image.name)) {
    json.Key("name").String(image.name);
  } else {
    json.Key("name").Null();
  }
  // name_hex holds every byte of the name, so a name written as null can still be recovered.
  json.Key("name_hex")
      .String(Hex(reinterpret_cast<const uint8_t*>(image.name.data()),
                  image.name.size()));
  json.Key("name_text").String(EscapeName(image.name));
  // The name as text where it is valid Shift-JIS, written with \u escapes
  // like every character past ASCII.
  if (std::string text; DecodeShiftJis(image.name, text)) {
    json.Key("name_utf8").String(text);
  } else {
    json.Key("name_utf8").Null();
  }
  json.Key("media_type").Int(image.mediaType);
  json.Key("media_name").String(words.MediaName(image.mediaType));
  // Only 0 and kWriteProtected become booleans. Any other byte is kept as its uppercase hex
  // string, so it is never read as either boolean.
  if (image.writeProtect == 0 || image.writeProtect == kWriteProtected) {
    json.Key("write_protected").Bool(image.writeProtect == kWriteProtected);
  } else {
    json.Key("write_protected").String(Format("0x%02X", image.writeProtect));
  }
  json.Key("write_protect_text")
      .String(words.WriteProtectName(image.writeProtect));
  json.Key("disk_size").Int(static_cast<uint32_t>(image.diskSize));
  json.Key("table_entries").Int(image.tableEntries);
  json.Key("notes").BeginArray();
  // A table with fewer than kTrackCount entries gets a "short-table" note. The array stays empty
  // when neither note applies.
  if (image.tableEntries < kTrackCount) {
    WriteNote(json, "short-table", words.ShortTable(image));
  }
  if (image.mediaMismatch != MediaMismatch::kNone) {
    WriteNote(json, "media-mismatch", words.MediaNote(image));
  }
  json.EndArray();
  json.Key("summary").String(words.Summary(image));
  json.Key("tracks").BeginArray();
  for (const TrackFacts& track : image.tracks) {
    WriteTrack(json, words, track);
  }
  json.EndArray();
  json.Key("filesystem");
  WriteFileSystem(json, words, image.fileSystem);
  // Written even when filesystem is null, from the same facts passed to FileSystemHeading.
  json.Key("filesystem_text")
      .String(FileSystemHeading(words, image.fileSystem));
  json.EndObject();
}

void WriteCut(JsonWriter& json, const Words& words, const CutFacts& cut) {
  json.BeginObject();
  json.Key("name").String(cut.name);
  json.Key("first").BeginArray();
  for (const int32_t value : cut.first) {
    json.Int(value);
  }
  json.EndArray();
  json.Key("tracks").BeginArray();
  for (const int32_t track : cut.tracks) {
    json.Int(track);
  }
  json.EndArray();
  json.Key("cut_tracks").BeginArray();
  for (const int32_t track : cut.cutTracks) {
    json.Int(track);
  }
  json.EndArray();
  json.Key("sectors").Int(cut.sectors);
  json.Key("of").Int(cut.of);
  json.Key("written").Bool(cut.written);
  json.Key("partial_bytes").Int(cut.partialBytes);
  json.Key("marked").BeginArray();
  for (const MarkedSector& sector : cut.marked) {
    json.BeginObject();
    json.Key("track").Int(sector.track);
    json.Key("record").Int(sector.record);
    json.Key("id");
    WriteInts(json, {sector.c, sector.h, sector.r, sector.n});
    json.Key("status").String(StatusWord(sector.status));
    json.Key("deleted").Bool(sector.deleted);
    json.Key("text").String(Format(words.Tr("track %d, C%d H%d R%d"),
                                   sector.track, sector.c, sector.h, sector.r));
    json.EndObject();
  }
  json.EndArray();
  // Without a stop, "stop" is null, so the key is always present.
  if (cut.stopped) {
    const StopFacts& at = cut.stop;
    json.Key("stop").BeginObject();
    json.Key("track").Int(at.track);
    json.Key("id");
    WriteInts(json, {at.c, at.h, at.r, at.n});
    json.Key("reason").String(KindWord(at.reason));
    json.Key("text").String(words.Stop(at));
    json.EndObject();
  } else {
    json.Key("stop").Null();
  }
  json.Key("summary").String(words.CutSummary(cut));
  json.Key("file_text").String(words.CutFileText(cut));
  json.EndObject();
}

void WriteCuts(JsonWriter& json, const Words& words,
               const std::vector<CutFacts>& cuts) {
  json.BeginArray();
  for (const CutFacts& cut : cuts) {
    WriteCut(json, words, cut);
  }
  json.EndArray();
}

// The track map as the page draws it: rows of cylinders, head 0's row above
// head 1's, each row the track indexes in cylinder order.
void WriteMap(JsonWriter& json, const Words& words) {
  json.BeginObject();
  json.Key("rows").BeginArray();
  // cylinders is kTrackCount / kMapHeads. first steps by kMapCylindersPerRow and last is clamped
  // to the final cylinder, so 82 cylinders give the runs 0 to 40 and 41 to 81. Each run is written
  // once per head, head 0 first.
  const int32_t cylinders = kTrackCount / kMapHeads;
  for (int32_t first = 0; first < cylinders; first += kMapCylindersPerRow) {
    const int32_t last = std::min(first + kMapCylindersPerRow, cylinders) - 1;
    for (int32_t head = 0; head < kMapHeads; ++head) {
      json.BeginObject();
      json.Key("label").String(
          Format(words.Tr("head %d, cylinders %d to %d"), head, first, last));
      json.Key("head").Int(head);
      json.Key("tracks").BeginArray();
      for (int32_t c = first; c <= last; ++c) {
        // A track index is kMapHeads x C + head: head 1 at cylinder 41 gives index 83.
        json.Int(kMapHeads * c + head);
      }
      json.EndArray();
      json.EndObject();
    }
  }
  json.EndArray();
  json.EndObject();
}

// Said of a file that holds no complete disk image.
std::string NoImageText(const Words& words, const ListingFacts& facts) {
  // A negative trailingBytes gives the short sentence with no byte count. Otherwise the count and
  // kImageHeaderSize fill the longer sentence, singular or plural by the count.
  if (facts.trailingBytes < 0) {
    return words.Tr("the file holds no complete disk image");
  }
  return Format(
      words.TrN("the file holds no complete disk image: it has %" PRId64
                " byte, and a disk image starts with a %d-byte "
                "header that gives its size",
                "the file holds no complete disk image: it has %" PRId64
                " bytes, and a disk image starts with a %d-byte "
                "header that gives its size",
                facts.trailingBytes),
      facts.trailingBytes, kImageHeaderSize);
}

}  // namespace

// An unknown density byte, for example 0x3C, comes out as "0x3C": two uppercase hex digits.
std::string DensityWord(uint8_t density) {
  switch (density) {
    case kDensityDouble:
      return "double";
    case kDensitySingle:
      return "single";
    default:
      return Format("0x%02X", density);
  }
}

// Each status constant maps to one stable word. Any other byte comes out as its two-digit
// uppercase hex string.
std::string StatusWord(uint8_t status) {
  switch (status) {
    case kStatusOk:
      return "ok";
    case kStatusDeletedData:
      return "deleted-data";
    case kStatusIdCrcError:
      return "id-crc-error";
    case kStatusDataCrcError:
      return "data-crc-error";
    case kStatusNoAddressMark:
      return "no-address-mark";
    case kStatusNoDataMark:
      return "no-data-mark";
    default:
      return Format("0x%02X", status);
  }
}

// Uses the same WriteCuts as ToJson, so this array matches the "cuts" value of the full document.
std::string CutsJson(const std::vector<CutFacts>& cuts, const Words& words) {
  JsonWriter json;
  json.BeginObject();
  json.Key("cuts");
  WriteCuts(json, words, cuts);
  json.EndObject();
  return json.Text();
}

std::string ToJson(const ListingFacts& facts, const Words& words,
                   std::string_view path) {
  JsonWriter json;
  json.BeginObject();
  // An empty path leaves the "path" key out.
  if (!path.empty()) {
    json.Key("path").String(path);
  }
  json.Key("images").BeginArray();
  for (const ImageFacts& image : facts.images) {
    WriteImage(json, words, image);
  }
  json.EndArray();
  json.Key("trailing_bytes").Int(facts.trailingBytes);
  json.Key("cuts");
  WriteCuts(json, words, facts.cuts);
  json.Key("header_size").Int(kImageHeaderSize);
  json.Key("track_count").Int(kTrackCount);
  json.Key("map");
  WriteMap(json, words);
  // no_image_text appears only when there are no images. trailing_text appears only when there are
  // images and bytes follow them, so the two never appear together.
  if (facts.images.empty()) {
    json.Key("no_image_text").String(NoImageText(words, facts));
  } else if (facts.trailingBytes > 0) {
    json.Key("trailing_text").String(words.TrailingBytes(facts.trailingBytes));
  }
  json.EndObject();
  return json.Text();
}

}  // namespace d88
