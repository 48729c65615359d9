// d88ls --json: the same facts as the text listing, as one JSON document.
//
//   {"path" (the file's name, when asked for: d88ls with many files),
//    "images": [{"index", "readable",
//                "line" (the image's line of the text listing),
//                "name" (the name where it is printable ASCII, else
//                null),
//                "name_hex", "name_text" (the bytes, escaped as \xNN
//                outside printable ASCII), "name_utf8" (the name decoded
//                from Shift-JIS, or null where it is not valid Shift-JIS),
//                "media_type", "media_name", "write_protected" (true,
//                false, or "0xNN" for another byte), "write_protect_text",
//                "disk_size", "table_entries", "notes": [{"kind", "text"}],
//                "summary" (tracks and unused table entries, in words),
//                "tracks": [{"track", "offset", "label",
//                            "sectors_text" ("16 sectors", "unformatted"),
//                            "ids": [[C, H, R, N], ...] in stored order,
//                            "groups": the IDs folded as the text shows them,
//                            "records": [{"offset", "claims", "data_size",
//                                         "flags", "density", "deleted",
//                                         "status", "status_text",
//                                         "marked" (status not ok, or
//                                         deleted)}, ...],
//                            "truncated", "unformatted",
//                            "notes": [{"kind", "text"}]}],
//                "filesystem": null (none recognised) or
//                  {"kind" ("hubasic", "n88basic", "fbasic", "fat12",
//                   "cpm"), "layout", "name" (in words, with the layout),
//                   "heading", "sector_size", "sectors_per_cluster",
//                   "clusters", "free_clusters",
//                   "directory_damage": [damage, ...],
//                   "files": [{"name" (UTF-8, folders before it as
//                              "A/B/NAME.EXT"), "base_name", "parent",
//                              "name_decoded", "name_escaped" (bytes shown
//                              as \xNN), "name_hex", "extension_hex",
//                              "entry", "directory" (a folder), "size",
//                              "size_rule", "allocated", "type",
//                              "type_raw", "type_text", "attributes",
//                              "load", "run" (null where not recorded),
//                              "date" (null or {"year", ..., "second",
//                              "two_digit_year", "text"}), "first_cluster",
//                              "user" (CP/M), "size_text", "line",
//                              "damaged": null or damage}, ...] in
//                   directory order, a folder's files after it},
//                  damage being {"kind", "text", "cluster", "value",
//                  "track", "r", "have", "want"},
//                "filesystem_text" (the file system's heading line)}],
//    "trailing_bytes",
//    "trailing_text" (when bytes follow the last image),
//    "no_image_text" (when the file holds no complete image),
//    "cuts": [{"name", "first": [track, C, H, R, N], "tracks",
//              "cut_tracks" (the tracks its file's bytes come from),
//              "sectors", "of", "written", "partial_bytes",
//              "marked": [{"track", "id", "status", "deleted", "text"}],
//              "stop": null or {"track", "id", "reason", "text"},
//              "summary" (the cut's line of the text listing),
//              "file_text" (what the written file holds)}],
//    "header_size" (bytes of an image header with a full track table),
//    "track_count" (entries of a full track table),
//    "map": {"rows": [{"label", "head", "tracks": [index, ...]}]}: the
//           track indexes as a map draws them, a row per head and run of
//           cylinders}
//
// Every string in it is ASCII, so the document is valid UTF-8 whatever
// bytes the image holds. The words are those of `words`: d88ls always
// writes English, so that programs can rely on them.
#ifndef D88CUT_LISTING_JSON_LISTING_H_
#define D88CUT_LISTING_JSON_LISTING_H_

#include <string>
#include <string_view>
#include <vector>

#include "listing_facts.h"
#include "words.h"

namespace d88 {

std::string ToJson(const ListingFacts& facts, const Words& words,
                   std::string_view path = {});

// {"cuts": [...]}, the cuts alone as ToJson writes them: what a page shows
// first, before the whole listing is made.
std::string CutsJson(const std::vector<CutFacts>& cuts, const Words& words);

// "double", "single", or "0xNN".
std::string DensityWord(uint8_t density);
// "ok", "deleted-data", "id-crc-error", "data-crc-error",
// "no-address-mark", "no-data-mark", or "0xNN".
std::string StatusWord(uint8_t status);

}  // namespace d88

#endif  // D88CUT_LISTING_JSON_LISTING_H_
