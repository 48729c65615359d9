// The page's own words: every text the page shows that the listing and the
// tools do not say. They live here, marked for gettext, so that po/ja.po
// translates them together with d88ls's and d88put's messages.
#ifndef D88CUT_WEB_WASM_PAGE_WORDS_H_
#define D88CUT_WEB_WASM_PAGE_WORDS_H_

#include <string>
#include <string_view>

namespace d88 {

// {"key": "text", ...} in the language `code` ("en", "ja"; English for any
// other), in the order of the table. A text that takes values says where,
// with printf's %s and %d, in the order the page passes them; "%%" is a
// percent sign.
std::string PageWordsJson(std::string_view code);

}  // namespace d88

#endif  // D88CUT_WEB_WASM_PAGE_WORDS_H_
