// printf-style formatting into a std::string, with the format checked by the
// compiler against its arguments.
#ifndef D88CUT_TEXT_TEXT_FORMAT_H_
#define D88CUT_TEXT_TEXT_FORMAT_H_

#include <string>

namespace d88 {

#if defined(__GNUC__) || defined(__clang__)
#define D88LS_PRINTF_FORMAT __attribute__((format(printf, 1, 2)))
#else
#define D88LS_PRINTF_FORMAT
#endif

std::string Format(const char* format, ...) D88LS_PRINTF_FORMAT;

}  // namespace d88

#endif  // D88CUT_TEXT_TEXT_FORMAT_H_
