#include "json_listing.h"

#include <nlohmann/json.hpp>

#include "cut_table.h"
#include "text_format.h"
#include "text_listing.h"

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

Json TrackJson(const TrackFacts& track) {
  Json ids = Json::array();
  Json records = Json::array();
  for (const D88RecordHeader& record : track.records) {
    ids.push_back({record.c, record.h, record.r, record.n});
    records.push_back({{"offset", record.offset},
                       {"claims", record.sectorCount},
                       {"data_size", record.dataSize},
                       {"flags", Hex(record.flags, sizeof record.flags)}});
  }
  Json notes = Json::array();
  for (const TrackNote& note : track.notes) {
    notes.push_back({{"kind", note.kind}, {"text", note.text}});
  }
  return {{"track", track.track},
          {"offset", static_cast<uint32_t>(track.offset)},
          {"ids", std::move(ids)},
          {"groups", IdGroups(track.records)},
          {"records", std::move(records)},
          {"truncated", track.truncated},
          {"notes", std::move(notes)}};
}

Json ImageJson(const ImageFacts& image) {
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
  json["media_type"] = image.mediaType;
  json["media_name"] = MediaTypeName(image.mediaType);
  json["disk_size"] = static_cast<uint32_t>(image.diskSize);
  Json tracks = Json::array();
  for (const TrackFacts& track : image.tracks) {
    tracks.push_back(TrackJson(track));
  }
  json["tracks"] = std::move(tracks);
  return json;
}

Json CutJson(const CutFacts& cut, const CutEntry& entry) {
  Json stop = nullptr;
  if (cut.stopped) {
    const StopFacts& at = cut.stop;
    stop = {{"track", at.track},
            {"id", {at.c, at.h, at.r, at.n}},
            {"reason", at.kind},
            {"text", at.text}};
  }
  return {{"name", cut.name},
          {"first", {entry.track, entry.c, entry.h, entry.r, entry.n}},
          {"tracks", cut.tracks},
          {"sectors", cut.sectors},
          {"of", cut.of},
          {"written", cut.written},
          {"stop", std::move(stop)},
          {"summary", CutSummary(cut)}};
}

}  // namespace

std::string ToJson(const ListingFacts& facts) {
  Json images = Json::array();
  for (const ImageFacts& image : facts.images) {
    images.push_back(ImageJson(image));
  }
  Json cuts = Json::array();
  for (size_t i = 0; i < facts.cuts.size(); ++i) {
    cuts.push_back(CutJson(facts.cuts[i], kCutTable[i]));
  }
  Json json = {{"images", std::move(images)}, {"cuts", std::move(cuts)}};
  // Replacing any byte that is not UTF-8 is only a safeguard: every string
  // above is ASCII.
  return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}
