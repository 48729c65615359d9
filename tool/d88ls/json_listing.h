// d88ls --json: the same facts as the text listing, as one JSON document.
//
//   {"images": [{"index", "readable", "name" (printable ASCII names only),
//                "name_hex", "name_text" (as the text listing shows it),
//                "media_type", "media_name", "disk_size",
//                "tracks": [{"track", "offset", "ids": [[C, H, R, N], ...],
//                            "groups": the IDs folded as the text shows them,
//                            "records": [{"offset", "claims", "data_size",
//                                         "flags"}, ...],
//                            "truncated", "notes": [{"kind", "text"}]}]}],
//    "cuts": [{"name", "first": [track, C, H, R, N], "tracks", "sectors",
//              "of", "written", "stop": null or {"track", "id", "reason",
//              "text"}, "summary" (the cut's line of the text listing)}]}
//
// Every string in it is printable ASCII, so the document is valid UTF-8
// whatever bytes the image holds.
#ifndef D88CUT_TOOL_D88LS_JSON_LISTING_H_
#define D88CUT_TOOL_D88LS_JSON_LISTING_H_

#include <string>

#include "listing_facts.h"

std::string ToJson(const ListingFacts& facts);

#endif  // D88CUT_TOOL_D88LS_JSON_LISTING_H_
