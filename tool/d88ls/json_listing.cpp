/*
 * Turns the gathered listing facts into a JSON document: each image with its header fields, notes
 * and tracks, each track with its IDs, folded groups and full record headers, the results for the
 * cut table, and the layout of the track map. Stable words for programs come from the Word
 * functions, and every sentence comes from Words, so translated texts sit beside fixed values.
 * ordered_json keeps keys in insertion order, and Dump writes the whole document as one line of
 * ASCII.
 */
#include "json_listing.h"

#include <algorithm>
#include <cinttypes>

#include <nlohmann/json.hpp>

#include "d88_text.h"
#include "id_groups.h"
#include "text_format.h"

namespace {

using Json = nlohmann::ordered_json;

// Cylinders in one row of the track map. A track index is 2 x C + H, so
// the 164 entries are 82 cylinders of two heads: two rows of 41 cylinders
// keep every cell big enough to point at.
constexpr int32_t kMapCylindersPerRow = 41;
constexpr int32_t kMapHeads = 2;

// Lowercase, two digits per byte, high nibble first: the bytes 0x0A 0xFF give "0aff".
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

// An empty text counts as printable.
bool PrintableAscii(const std::string& text) {
  for (const char character : text) {
    const auto byte = static_cast<unsigned char>(character);
    if (byte < 0x20 || byte > 0x7E) {
      return false;
    }
  }
  return true;
}

Json NotesJson(const Words& words, const std::vector<TrackNote>& notes) {
  Json json = Json::array();
  for (const TrackNote& note : notes) {
    json.push_back({{"kind", NoteWord(note.kind)}, {"text", words.Note(note)}});
  }
  return json;
}

// "16 sectors", "256+ sectors" (the list is cut), "unformatted" or "no
// records": the count the text listing puts after a track's index.
std::string SectorsText(const Words& words, const TrackFacts& track) {
  // An unformatted track is named so before its record count is looked at.
  if (track.unformatted) {
    return words.Tr("unformatted");
  }
  const auto listed = static_cast<int32_t>(track.records.size());
  if (listed == 0) {
    return words.Tr("no records");
  }
  // A cut list shows its count with a plus: 256 listed gives "256+ sectors".
  if (track.truncated) {
    return Format(words.Tr("%d+ sectors"), listed);
  }
  return Format(words.TrN("%d sector", "%d sectors", listed), listed);
}

Json TrackJson(const Words& words, const TrackFacts& track) {
  Json ids = Json::array();
  Json records = Json::array();
  // Built member by member: an initializer list copies every value, and a
  // high-density disk has over a thousand records.
  for (const D88RecordHeader& record : track.records) {
    // Each ID is an array of four numbers [C, H, R, N], in stored order.
    Json& id = ids.emplace_back(Json::array());
    for (const uint8_t part : {record.c, record.h, record.r, record.n}) {
      id.push_back(part);
    }
    Json& json = records.emplace_back(Json::object());
    // Room for the nine members set below.
    json.get_ref<Json::object_t&>().reserve(9);
    json["offset"] = record.offset;
    json["claims"] = record.sectorCount;
    json["data_size"] = record.dataSize;
    json["flags"] = Hex(record.flags, sizeof record.flags);
    json["density"] = DensityWord(record.Density());
    json["deleted"] = record.DeletedMark() == kDeletedMark;
    json["status"] = StatusWord(record.Status());
    json["status_text"] = words.StatusName(record.Status());
    json["marked"] = IsMarked(record);
  }
  Json groups = Json::array();
  // An unformatted track gets an empty group list, though its records are still written.
  if (!track.unformatted) {
    for (const IdGroup& group : FoldIds(track.records)) {
      groups.push_back(words.Group(group));
    }
  }
  return {{"track", track.track},
          {"offset", static_cast<uint32_t>(track.offset)},
          {"label", words.TrackLabel(track)},
          {"sectors_text", SectorsText(words, track)},
          {"ids", std::move(ids)},
          {"groups", std::move(groups)},
          {"records", std::move(records)},
          {"truncated", track.truncated},
          {"unformatted", track.unformatted},
          {"notes", NotesJson(words, track.notes)}};
}

std::string WriteProtectText(const Words& words, const ImageFacts& image) {
  if (image.writeProtect == kWriteProtected) {
    return words.Tr("write-protected");
  }
  if (image.writeProtect == 0) {
    return words.Tr("not write-protected");
  }
  return Format(words.Tr("write-protect byte 0x%02X"), image.writeProtect);
}

Json ImageJson(const Words& words, const ImageFacts& image) {
  // An unreadable image carries only its index, the flag and the line that says so.
  Json json = {{"index", image.index}, {"readable", image.readable}};
  if (!image.readable) {
    json["line"] = words.ImageUnreadable(image);
    return json;
  }
  json["line"] = words.ImageLine(image);
  // The plain name appears only when every byte is printable ASCII; name_hex and name_text are
  // written for every readable image.
  if (PrintableAscii(image.name)) {
    json["name"] = image.name;
  }
  json["name_hex"] = Hex(reinterpret_cast<const uint8_t*>(image.name.data()),
                         image.name.size());
  json["name_text"] = EscapeName(image.name);
  // The name as text where it is valid Shift-JIS, written with \u escapes
  // like every character past ASCII.
  if (std::string text; DecodeShiftJis(image.name, text)) {
    json["name_utf8"] = text;
  } else {
    json["name_utf8"] = nullptr;
  }
  json["media_type"] = image.mediaType;
  json["media_name"] = words.MediaName(image.mediaType);
  // A byte that is neither 0 nor kWriteProtected is kept as hex, so 0x10 gives the string "0x10"
  // instead of a boolean.
  if (image.writeProtect == 0 || image.writeProtect == kWriteProtected) {
    json["write_protected"] = image.writeProtect == kWriteProtected;
  } else {
    json["write_protected"] = Format("0x%02X", image.writeProtect);
  }
  json["write_protect_text"] = WriteProtectText(words, image);
  json["disk_size"] = static_cast<uint32_t>(image.diskSize);
  json["table_entries"] = image.tableEntries;
  Json notes = Json::array();
  // A table with fewer entries than kTrackCount gets a short-table note; both notes can appear
  // together.
  if (image.tableEntries < kTrackCount) {
    notes.push_back(
        {{"kind", "short-table"}, {"text", words.ShortTable(image)}});
  }
  if (image.mediaMismatch != MediaMismatch::kNone) {
    notes.push_back(
        {{"kind", "media-mismatch"}, {"text", words.MediaNote(image)}});
  }
  json["notes"] = std::move(notes);
  json["summary"] = words.Summary(image);
  Json tracks = Json::array();
  for (const TrackFacts& track : image.tracks) {
    tracks.push_back(TrackJson(words, track));
  }
  json["tracks"] = std::move(tracks);
  return json;
}

Json CutJson(const Words& words, const CutFacts& cut) {
  // Stays null unless the run stopped short.
  Json stop = nullptr;
  if (cut.stopped) {
    const StopFacts& at = cut.stop;
    stop = {{"track", at.track},
            {"id", {at.c, at.h, at.r, at.n}},
            {"reason", StopWord(at.reason)},
            {"text", words.Stop(at)}};
  }
  Json marked = Json::array();
  // Each marked sector is written with its track, ID, status word, deleted flag and a short text
  // naming its track and ID.
  for (const MarkedSector& sector : cut.marked) {
    marked.push_back(
        {{"track", sector.track},
         {"id", {sector.c, sector.h, sector.r, sector.n}},
         {"status", StatusWord(sector.status)},
         {"deleted", sector.deleted},
         {"text", Format(words.Tr("track %d, C%d H%d R%d"), sector.track,
                         sector.c, sector.h, sector.r)}});
  }
  return {{"name", cut.name},
          {"first", cut.first},
          {"tracks", cut.tracks},
          {"sectors", cut.sectors},
          {"of", cut.of},
          {"written", cut.written},
          {"partial_bytes", cut.partialBytes},
          {"marked", std::move(marked)},
          {"stop", std::move(stop)},
          {"summary", words.CutSummary(cut)},
          {"file_text", words.CutFileText(cut)}};
}

// The track map as the page draws it: rows of cylinders, head 0's row above
// head 1's, each row the track indexes in cylinder order.
Json MapJson(const Words& words) {
  Json rows = Json::array();
  const int32_t cylinders = kTrackCount / kMapHeads;
  // Two rows for each block of 41 cylinders: for cylinders 0 to 40, head 0's row lists tracks 0,
  // 2, ..., 80 and head 1's row lists 1, 3, ..., 81.
  for (int32_t first = 0; first < cylinders; first += kMapCylindersPerRow) {
    // The last block is clamped to the final cylinder, so a cylinder count that is not a multiple
    // of 41 gives shorter final rows.
    const int32_t last = std::min(first + kMapCylindersPerRow, cylinders) - 1;
    for (int32_t head = 0; head < kMapHeads; ++head) {
      Json tracks = Json::array();
      for (int32_t c = first; c <= last; ++c) {
        tracks.push_back(kMapHeads * c + head);
      }
      rows.push_back({{"label", Format(words.Tr("head %d, cylinders %d to %d"),
                                       head, first, last)},
                      {"head", head},
                      {"tracks", std::move(tracks)}});
    }
  }
  return {{"rows", std::move(rows)}};
}

// Said of a file that holds no complete disk image.
std::string NoImageText(const Words& words, const ListingFacts& facts) {
  // A negative count gets the sentence without the file's size.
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

// Any other density byte is written as hex, like "0x80".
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

// A status outside the known ones is written as hex, so an unexpected value still shows.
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

namespace {

Json CutsArray(const std::vector<CutFacts>& cuts, const Words& words) {
  Json json = Json::array();
  for (const CutFacts& cut : cuts) {
    json.push_back(CutJson(words, cut));
  }
  return json;
}

// Every character past ASCII is written as a \u escape, so the document is
// ASCII in any language; replacing bytes that are not UTF-8 is only a
// safeguard, as names are escaped before they get here.
std::string Dump(const Json& json) {
  // An indent of -1 writes no line breaks, so the document is one line.
  return json.dump(-1, ' ', true, Json::error_handler_t::replace);
}

}  // namespace

// Only the cut results, without images or the map.
std::string CutsJson(const std::vector<CutFacts>& cuts, const Words& words) {
  return Dump({{"cuts", CutsArray(cuts, words)}});
}

std::string ToJson(const ListingFacts& facts, const Words& words) {
  Json images = Json::array();
  for (const ImageFacts& image : facts.images) {
    images.push_back(ImageJson(words, image));
  }
  Json json = {{"images", std::move(images)},
               {"trailing_bytes", facts.trailingBytes},
               {"cuts", CutsArray(facts.cuts, words)},
               {"header_size", kImageHeaderSize},
               {"track_count", kTrackCount},
               {"map", MapJson(words)}};
  // At most one of the two texts is added: no_image_text when there are no images, trailing_text
  // only when there are images and trailingBytes is positive.
  if (facts.images.empty()) {
    json["no_image_text"] = NoImageText(words, facts);
  } else if (facts.trailingBytes > 0) {
    json["trailing_text"] = words.TrailingBytes(facts.trailingBytes);
  }
  return Dump(json);
}
