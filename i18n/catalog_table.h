// The catalog built into the programs that have no gettext: each message's
// English (a message with a context is kept under the context, the byte 4
// and the message) and its translation; for a plural message, the English
// is the singular form, and Japanese has one form for every count.
#ifndef D88CUT_I18N_CATALOG_TABLE_H_
#define D88CUT_I18N_CATALOG_TABLE_H_

#include <cstddef>

namespace d88 {

struct CatalogEntry {
  const char* english;
  const char* translation;
  bool plural;
};

// Generated from po/ja.po at build time.
extern const CatalogEntry kJapaneseCatalog[];
extern const size_t kJapaneseCatalogSize;

}  // namespace d88

#endif  // D88CUT_I18N_CATALOG_TABLE_H_
