// The Japanese catalog built into the program: a table made from po/ja.po
// at build time (i18n/make_catalog.cmake), looked up by the English.
#include <string>
#include <string_view>
#include <unordered_map>

#include "backend.h"
#include "catalog_table.h"

namespace d88 {

namespace d88i18n {

namespace {

// Singular and plural messages are looked up separately; a plural entry is keyed by its singular
// English. The keys view the table's own text rather than copying it.
struct Catalog {
  std::unordered_map<std::string_view, const char*> singular;
  std::unordered_map<std::string_view, const char*> plural;
};

// Built once, on the first lookup. If the table holds the same English twice, the later
// translation overwrites the earlier one.
const Catalog& Japanese() {
  static const Catalog catalog = [] {
    Catalog built;
    for (size_t i = 0; i < kJapaneseCatalogSize; ++i) {
      const CatalogEntry& entry = kJapaneseCatalog[i];
      (entry.plural ? built.plural : built.singular)[entry.english] =
          entry.translation;
    }
    return built;
  }();
  return catalog;
}

// A null result tells callers to fall back to the English they were given.
const char* Find(const std::unordered_map<std::string_view, const char*>& in,
                 std::string_view english) {
  const auto found = in.find(english);
  return found != in.end() ? found->second : nullptr;
}

}  // namespace

bool HaveCatalog() { return true; }

const char* CatalogGet(const char* english) {
  const char* found = Find(Japanese().singular, english);
  return found != nullptr ? found : english;
}

// The key has the table's layout, for example "menu", the byte 4, then "Open".
const char* CatalogGetInContext(const char* context, const char* english) {
  std::string key = context;
  key += kContextSeparator;
  key += english;
  const char* found = Find(Japanese().singular, key);
  return found != nullptr ? found : english;
}

// Japanese has one form for every count, so a found translation serves whatever n is; without one,
// the English rule picks `one` only for n == 1.
const char* CatalogGetPlural(const char* one, const char* many, uint64_t n) {
  const char* found = Find(Japanese().plural, one);
  if (found != nullptr) {
    return found;
  }
  return n == 1 ? one : many;
}

}  // namespace d88i18n

}  // namespace d88
