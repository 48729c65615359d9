// Writes the page's words.js at build time: the page's words in each
// language it speaks, as PageWordsJson gives them. The page needs its words
// before its WebAssembly has loaded, and to say why it cannot load, so
// they are made here, by the same C++ and catalog, rather than asked for.
//
//   page_words_js OUTPUT.js    (run by node: the file system is the host's)
#include <cstdio>
#include <string>

#include "page_words.h"

using namespace d88;  // NOLINT(google-build-using-namespace)

namespace {

// The languages the page offers, the first the one it falls back to.
constexpr const char* kLanguages[] = {"en", "ja"};

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fputs("Usage: page_words_js OUTPUT.js\n", stderr);
    return 1;
  }
  std::string text =
      "// The page's words, made at build time from web/wasm/page_words.cpp\n"
      "// and po/ja.po: do not edit. Keyed by language, then by word.\n"
      "// eslint-disable-next-line no-unused-vars\n"
      "const pageWords = {\n";
  for (const char* language : kLanguages) {
    text += "  \"";
    text += language;
    text += "\": ";
    text += PageWordsJson(language);
    text += ",\n";
  }
  text += "};\n";
  std::FILE* file = std::fopen(argv[1], "wb");
  if (file == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  const bool wrote =
      std::fwrite(text.data(), 1, text.size(), file) == text.size();
  if (std::fclose(file) != 0 || !wrote) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
