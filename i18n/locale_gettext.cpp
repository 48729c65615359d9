// The user's language on systems whose C library has gettext: the locale
// from the environment, and the catalogs beside the program.
#include <langinfo.h>
#include <libintl.h>
#include <unistd.h>

#include <sys/stat.h>
#include <clocale>
#include <cstring>
#include <string>

#include "backend.h"

namespace d88 {

namespace d88i18n {

namespace {

// Where the catalogs are, found from where the program is, so that an
// install moved or unpacked anywhere finds its own: PREFIX/bin/d88ls reads
// PREFIX/share/locale; a program in a build folder reads its locale/.
std::string CatalogFolder() {
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) {
    return "";
  }
  path[length] = '\0';
  std::string folder(path);
  folder.erase(folder.rfind('/') + 1);
  for (const char* candidate : {"../share/locale", "locale"}) {
    std::string catalogs = folder + candidate;
    struct stat info {};
    if (stat((catalogs + "/ja/LC_MESSAGES/" + kDomain + ".mo").c_str(),
             &info) == 0) {
      return catalogs;
    }
  }
  return "";
}

}  // namespace

void StartLocale() {
  // Only what the words need: the language of the messages, and the
  // character set they are written in. The other categories would cost a
  // file each to load, and change nothing the programs print.
  std::setlocale(LC_CTYPE, "");
  std::setlocale(LC_MESSAGES, "");
  const std::string folder = CatalogFolder();
  if (!folder.empty()) {
    bindtextdomain(kDomain, folder.c_str());
  }
}

// gettext follows the environment alone.
void ChooseLocale(std::string_view /*code*/) {}

const char* LocaleGet(const char* english) {
  return dgettext(kDomain, english);
}

const char* LocaleGetPlural(const char* one, const char* many, uint64_t n) {
  return dngettext(kDomain, one, many, static_cast<unsigned long>(n));
}

const char* LocaleCode() {
  // The catalog's header names its language; with no catalog in use,
  // gettext gives back the empty msgid.
  const char* header = dgettext(kDomain, "");
  return header[0] != '\0' && std::strstr(header, "Language: ja") != nullptr
             ? "ja"
             : "en";
}

const char* LocaleGetInContext(const char* context, const char* english) {
  const std::string key = std::string(context) + kContextSeparator + english;
  const char* found = dgettext(kDomain, key.c_str());
  // gettext answers a message it has no translation for with the message.
  return found == key.c_str() ? english : found;
}

bool LocaleUtf8() { return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0; }

// The programs built here have no catalog inside them.
bool HaveCatalog() { return false; }

const char* CatalogGet(const char* english) { return english; }

const char* CatalogGetPlural(const char* one, const char* many, uint64_t n) {
  return n == 1 ? one : many;
}

const char* CatalogGetInContext(const char* /*context*/, const char* english) {
  return english;
}

}  // namespace d88i18n

}  // namespace d88
