// What each platform gives the Translator: the user's language through the
// C library's gettext (Linux), or through the catalog built into the
// program (Windows, the page).
#ifndef D88CUT_I18N_BACKEND_H_
#define D88CUT_I18N_BACKEND_H_

#include <cstdint>
#include <string_view>

namespace d88 {

namespace d88i18n {

// The message domain: the catalogs are d88cut.mo.
inline constexpr char kDomain[] = "d88cut";

// The user's language.
void StartLocale();
void ChooseLocale(std::string_view code);
const char* LocaleGet(const char* english);
const char* LocaleGetPlural(const char* one, const char* many, uint64_t n);
const char* LocaleGetInContext(const char* context, const char* english);
const char* LocaleCode();
bool LocaleUtf8();

// The Japanese catalog built into the program; false where there is none.
bool HaveCatalog();
const char* CatalogGet(const char* english);
const char* CatalogGetPlural(const char* one, const char* many, uint64_t n);
const char* CatalogGetInContext(const char* context, const char* english);

// A message with a context is kept under the context, the byte 4 and the
// message, in .mo files and in the catalog alike.
inline constexpr char kContextSeparator = '\004';

}  // namespace d88i18n

}  // namespace d88

#endif  // D88CUT_I18N_BACKEND_H_
