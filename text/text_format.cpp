#include "text_format.h"

#include <cstdarg>
#include <cstdio>

namespace d88 {

// clang-analyzer (14) takes the va_list as uninitialized at vsnprintf
// despite the va_start before it; the calls below are the textbook pattern.
// NOLINTBEGIN(clang-analyzer-valist.Uninitialized)
std::string Format(const char* format, ...) {
  // Most texts fit here; a longer one is formatted again at its size.
  char small[256];
  va_list args;
  va_start(args, format);
  const int size = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  if (size < 0) {
    return std::string();
  }
  if (static_cast<size_t>(size) < sizeof small) {
    return std::string(small, static_cast<size_t>(size));
  }
  std::string text(static_cast<size_t>(size) + 1, '\0');
  va_start(args, format);
  std::vsnprintf(text.data(), text.size(), format, args);
  va_end(args);
  text.resize(static_cast<size_t>(size));
  return text;
}
// NOLINTEND(clang-analyzer-valist.Uninitialized)

}  // namespace d88
