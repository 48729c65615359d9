// The language d88ls, d88put and the page speak: English as the code writes
// it, or Japanese from po/ja.po. On Linux the C library's gettext finds the
// catalog installed under share/locale; the Windows programs and the page
// carry the same catalog inside them, made from the same .po file at build
// time. JSON text is always English.
#ifndef D88CUT_I18N_TRANSLATOR_H_
#define D88CUT_I18N_TRANSLATOR_H_

#include <cstdint>
#include <string_view>

namespace d88 {

// Marks a string for the message template without translating it where it
// stands (the help texts, which are constants).
#define N_(text) text

class Translator {
 public:
  // Every message as the code writes it.
  static Translator English();
  // The user's language, as the locale asks for it (LANGUAGE, LC_ALL,
  // LC_MESSAGES, LANG; on Windows, with none of them set, the user's
  // display language). StartTranslating must have run.
  static Translator User();
  // A language by its code, "ja" or "en"; English for any other.
  static Translator ForLanguage(std::string_view code);

  // `english` in this language, or as it is where there is no translation.
  const char* Get(const char* english) const;
  // The form of a message for the count `n`.
  const char* GetPlural(const char* one, const char* many, uint64_t n) const;
  // `english` where it means what `context` says; the same English can
  // then have different translations.
  const char* GetInContext(const char* context, const char* english) const;

  // "ja" or "en".
  const char* Code() const;

 private:
  enum class Source { kEnglish, kLocale, kJapanese };
  explicit Translator(Source source) : source(source) {}

  Source source;
};

// Sets the program's locale from the environment and tells gettext where
// the catalogs are (beside the program: ../share/locale); on Windows, makes
// the console take UTF-8. Programs that translate call it first.
void StartTranslating();

// For a host that knows the user's language better than the environment
// (the page): from now on User() speaks `code`, "ja" or "en". Without a
// catalog inside the program (Linux), nothing changes.
void ChooseLanguage(std::string_view code);

// Whether what the program prints reaches the user as UTF-8: disk names
// are shown as text only then.
bool OutputIsUtf8();

}  // namespace d88

#endif  // D88CUT_I18N_TRANSLATOR_H_
