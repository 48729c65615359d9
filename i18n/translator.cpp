/*
 * Picks where each message comes from for a Translator: the platform's locale backend, the
 * built-in Japanese catalog, or the English itself. Each lookup switches on the source and falls
 * back to the English forms. The free functions hand start-up, the language choice and the UTF-8
 * question straight to the backend.
 */
#include "translator.h"

#include "backend.h"

namespace d88 {

Translator Translator::English() { return Translator(Source::kEnglish); }

Translator Translator::User() { return Translator(Source::kLocale); }

Translator Translator::ForLanguage(std::string_view code) {
  // "ja" yields Japanese only when a catalog is built in; where HaveCatalog is false (the gettext
  // build), the result is English.
  return Translator(code == "ja" && d88i18n::HaveCatalog() ? Source::kJapanese
                                                           : Source::kEnglish);
}

const char* Translator::Get(const char* english) const {
  // kEnglish leaves the switch and returns the message unchanged, which is also where any other
  // source value would end up.
  switch (source) {
    case Source::kLocale:
      return d88i18n::LocaleGet(english);
    case Source::kJapanese:
      return d88i18n::CatalogGet(english);
    case Source::kEnglish:
      break;
  }
  return english;
}

const char* Translator::GetPlural(const char* one, const char* many,
                                  uint64_t n) const {
  switch (source) {
    case Source::kLocale:
      return d88i18n::LocaleGetPlural(one, many, n);
    case Source::kJapanese:
      return d88i18n::CatalogGetPlural(one, many, n);
    case Source::kEnglish:
      break;
  }
  // English has two forms: `one` only for n == 1, so n == 0 takes `many`.
  return n == 1 ? one : many;
}

const char* Translator::GetInContext(const char* context,
                                     const char* english) const {
  switch (source) {
    case Source::kLocale:
      return d88i18n::LocaleGetInContext(context, english);
    case Source::kJapanese:
      return d88i18n::CatalogGetInContext(context, english);
    case Source::kEnglish:
      break;
  }
  return english;
}

// Only kLocale asks the backend, which answers from the locale as it stands now, so the result
// follows ChooseLanguage or the environment.
const char* Translator::Code() const {
  switch (source) {
    case Source::kLocale:
      return d88i18n::LocaleCode();
    case Source::kJapanese:
      return "ja";
    case Source::kEnglish:
      break;
  }
  return "en";
}

void StartTranslating() { d88i18n::StartLocale(); }

void ChooseLanguage(std::string_view code) { d88i18n::ChooseLocale(code); }

bool OutputIsUtf8() { return d88i18n::LocaleUtf8(); }

}  // namespace d88
