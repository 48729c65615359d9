#include "json_listing.h"

#include <nlohmann/json.hpp>

#include "d88_text.h"
#include "id_groups.h"
#include "text_format.h"

namespace {

using Json = nlohmann::ordered_json;

std::string Hex(const uint8_t* bytes, size_t size) {
  std::string text;
  for (size_t i = 0; i < size; ++i) {
    text += Format("%02x", bytes[i]);
  }
  return text;
}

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

Json TrackJson(const Words& words, const TrackFacts& track) {
  Json ids = Json::array();
  Json records = Json::array();
  for (const D88RecordHeader& record : track.records) {
    ids.push_back({record.c, record.h, record.r, record.n});
    records.push_back({{"offset", record.offset},
                       {"claims", record.sectorCount},
                       {"data_size", record.dataSize},
                       {"flags", Hex(record.flags, sizeof record.flags)},
                       {"density", DensityWord(record.Density())},
                       {"deleted", record.DeletedMark() == kDeletedMark},
                       {"status", StatusWord(record.Status())}});
  }
  Json groups = Json::array();
  if (!track.unformatted) {
    for (const IdGroup& group : FoldIds(track.records)) {
      groups.push_back(words.Group(group));
    }
  }
  return {{"track", track.track},
          {"offset", static_cast<uint32_t>(track.offset)},
          {"label", words.TrackLabel(track)},
          {"ids", std::move(ids)},
          {"groups", std::move(groups)},
          {"records", std::move(records)},
          {"truncated", track.truncated},
          {"unformatted", track.unformatted},
          {"notes", NotesJson(words, track.notes)}};
}

Json ImageJson(const Words& words, const ImageFacts& image) {
  Json json = {{"index", image.index}, {"readable", image.readable}};
  if (!image.readable) {
    return json;
  }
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
  if (image.writeProtect == 0 || image.writeProtect == kWriteProtected) {
    json["write_protected"] = image.writeProtect == kWriteProtected;
  } else {
    json["write_protected"] = Format("0x%02X", image.writeProtect);
  }
  json["disk_size"] = static_cast<uint32_t>(image.diskSize);
  json["table_entries"] = image.tableEntries;
  Json notes = Json::array();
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
  Json stop = nullptr;
  if (cut.stopped) {
    const StopFacts& at = cut.stop;
    stop = {{"track", at.track},
            {"id", {at.c, at.h, at.r, at.n}},
            {"reason", StopWord(at.reason)},
            {"text", words.Stop(at)}};
  }
  Json marked = Json::array();
  for (const MarkedSector& sector : cut.marked) {
    marked.push_back({{"track", sector.track},
                      {"id", {sector.c, sector.h, sector.r, sector.n}},
                      {"status", StatusWord(sector.status)},
                      {"deleted", sector.deleted}});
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

}  // namespace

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

std::string ToJson(const ListingFacts& facts, const Words& words) {
  Json images = Json::array();
  for (const ImageFacts& image : facts.images) {
    images.push_back(ImageJson(words, image));
  }
  Json cuts = Json::array();
  for (const CutFacts& cut : facts.cuts) {
    cuts.push_back(CutJson(words, cut));
  }
  Json json = {{"images", std::move(images)},
               {"trailing_bytes", facts.trailingBytes},
               {"cuts", std::move(cuts)}};
  // Every character past ASCII is written as a \u escape, so the document
  // is ASCII in any language; replacing bytes that are not UTF-8 is only a
  // safeguard, as names are escaped before they get here.
  return json.dump(-1, ' ', true, Json::error_handler_t::replace);
}
