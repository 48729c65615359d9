#include <algorithm>
#include <span>

#include "char_width.h"
#include "d88_text.h"
#include "utf8.h"
#include "width_table.h"

namespace d88 {

namespace {

bool InRanges(std::span<const CodeRange> ranges, char32_t code) {
  // The first run that ends at or after `code` holds it, if any does.
  // (Emscripten's C++ library has no std::ranges algorithms.)
  const auto run = std::lower_bound(ranges.begin(), ranges.end(), code,
                                    [](const CodeRange& range, char32_t value) {
                                      return range.last < value;
                                    });
  return run != ranges.end() && run->first <= code;
}

}  // namespace

int CharWidth(char32_t code) {
  // C0 and C1 controls, and DEL, draw nothing.
  if (code < 0x20 || (code >= 0x7F && code < 0xA0)) {
    return 0;
  }
  if (InRanges({kZeroWidthRanges, kZeroWidthRangesCount}, code)) {
    return 0;
  }
  return InRanges({kWideRanges, kWideRangesCount}, code) ? 2 : 1;
}

size_t DisplayWidth(std::string_view utf8) {
  size_t columns = 0;
  for (size_t pos = 0; pos < utf8.size();) {
    columns += static_cast<size_t>(CharWidth(NextCodePoint(utf8, pos)));
  }
  return columns;
}

}  // namespace d88
