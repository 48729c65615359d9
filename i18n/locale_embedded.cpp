// The user's language where the C library has no gettext (Windows) or the
// host decides it (the page): read from the environment as gettext reads
// it, or from Windows' display language, and served from the catalog built
// into the program.
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "backend.h"
#include "translator.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace d88 {

namespace d88i18n {

namespace {

bool japanese = false;

bool IsJapanese(std::string_view locale) {
  return locale.substr(0, 2) == "ja" &&
         (locale.size() == 2 || locale[2] == '_' || locale[2] == '.' ||
          locale[2] == '@');
}

const char* Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0' ? value : nullptr;
}

// As the C library's gettext decides: the locale is the first of LC_ALL,
// LC_MESSAGES and LANG that is set; the locale C (or POSIX, but not
// C.UTF-8) speaks English whatever else is set; otherwise LANGUAGE, a list
// of languages, is tried in order for one that has a catalog (English has
// none, so "en:ja" gives Japanese), and without it the locale's own
// language is used.
bool EnvironmentWantsJapanese(bool& decided) {
  const char* locale = Variable("LC_ALL");
  if (locale == nullptr) locale = Variable("LC_MESSAGES");
  if (locale == nullptr) locale = Variable("LANG");
  const char* languages = Variable("LANGUAGE");
  decided = locale != nullptr || languages != nullptr;
  if (locale != nullptr &&
      (std::strcmp(locale, "C") == 0 || std::strcmp(locale, "POSIX") == 0)) {
    return false;
  }
  if (languages != nullptr && locale != nullptr) {
    std::string_view list(languages);
    while (!list.empty()) {
      const size_t end = list.find(':');
      if (IsJapanese(list.substr(0, end))) {
        return true;
      }
      list = end == std::string_view::npos ? "" : list.substr(end + 1);
    }
    return false;
  }
  return locale != nullptr && IsJapanese(locale);
}

#ifdef _WIN32
// The console's code page belongs to the console, not the program: what a
// program sets stays after it ends, and d88cut's Shift-JIS message would
// then garble. It is set back at exit.
UINT consolePage = 0;

void RestoreConsolePage() {
  if (consolePage != 0) {
    SetConsoleOutputCP(consolePage);
  }
}
#endif

}  // namespace

void StartLocale() {
#ifdef _WIN32
  // The console shows what the programs print, UTF-8, as text.
  consolePage = GetConsoleOutputCP();
  if (consolePage != 0 && consolePage != CP_UTF8 &&
      SetConsoleOutputCP(CP_UTF8)) {
    std::atexit(RestoreConsolePage);
  } else {
    consolePage = 0;
  }
#endif
  bool decided = false;
  japanese = EnvironmentWantsJapanese(decided);
#ifdef _WIN32
  if (!decided) {
    japanese = PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE;
  }
#endif
}

void ChooseLocale(std::string_view code) { japanese = IsJapanese(code); }

const char* LocaleGet(const char* english) {
  return japanese ? CatalogGet(english) : english;
}

const char* LocaleGetPlural(const char* one, const char* many, uint64_t n) {
  return japanese ? CatalogGetPlural(one, many, n) : (n == 1 ? one : many);
}

const char* LocaleGetInContext(const char* context, const char* english) {
  return japanese ? CatalogGetInContext(context, english) : english;
}

const char* LocaleCode() { return japanese ? "ja" : "en"; }

bool LocaleUtf8() { return true; }

}  // namespace d88i18n

}  // namespace d88
