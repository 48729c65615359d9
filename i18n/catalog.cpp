// The Japanese catalog built into the program: po/ja.po as JSON (made at
// build time by Debian's po2json, raw format: each msgid maps to
// [msgid_plural or null, msgstr, ...]), read once with the JSON library.
#include <cinttypes>
#include <string>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "backend.h"

// Generated from po/ja.po.
extern const char kJapaneseCatalog[];

namespace d88i18n {

namespace {

struct Catalog {
  std::unordered_map<std::string, std::string> singular;
  // Japanese has one form for every count: msgstr[0].
  std::unordered_map<std::string, std::string> plural;
};

// xgettext writes the <inttypes.h> macros of a format as "%<PRId64>"; the
// program asks with what the macro stands for here.
std::string WithMacros(std::string text) {
  static const std::string macro = "<PRId64>";
  for (size_t at = text.find(macro); at != std::string::npos;
       at = text.find(macro, at)) {
    text.replace(at, macro.size(), PRId64);
  }
  return text;
}

Catalog Load() {
  Catalog catalog;
  const nlohmann::json json =
      nlohmann::json::parse(kJapaneseCatalog, nullptr, false);
  if (!json.is_object()) {
    return catalog;
  }
  for (const auto& [msgid, entry] : json.items()) {
    if (msgid.empty() || !entry.is_array() || entry.size() < 2 ||
        !entry[1].is_string() || entry[1].get<std::string>().empty()) {
      continue;
    }
    (entry[0].is_null() ? catalog.singular
                        : catalog.plural)[WithMacros(msgid)] =
        WithMacros(entry[1].get<std::string>());
  }
  return catalog;
}

const Catalog& Japanese() {
  static const Catalog catalog = Load();
  return catalog;
}

}  // namespace

bool HaveCatalog() { return true; }

const char* CatalogGet(const char* english) {
  const auto found = Japanese().singular.find(english);
  return found != Japanese().singular.end() ? found->second.c_str() : english;
}

const char* CatalogGetInContext(const char* context, const char* english) {
  const auto found = Japanese().singular.find(std::string(context) +
                                              kContextSeparator + english);
  return found != Japanese().singular.end() ? found->second.c_str() : english;
}

const char* CatalogGetPlural(const char* one, const char* many, uint64_t n) {
  const auto found = Japanese().plural.find(one);
  if (found != Japanese().plural.end()) {
    return found->second.c_str();
  }
  return n == 1 ? one : many;
}

}  // namespace d88i18n
