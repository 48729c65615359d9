// The names of temporary files: ".NAME.XXXXXX" beside the file NAME they
// are to become. The letters need not be unpredictable, only unlikely to be
// taken: the create is exclusive, and a taken name makes the next one be
// tried. Header only, without allocation, so that d88cut's cut step, which
// needs the C library alone, names its files the same way.
#ifndef D88CUT_SAFE_WRITE_TEMP_NAME_H_
#define D88CUT_SAFE_WRITE_TEMP_NAME_H_

#include <cerrno>
#include <cstddef>
#include <cstdint>

namespace d88 {

// Temporary names tried before giving up.
inline constexpr int kMaxTempNames = 100;
// The target's name is cut to this many characters in the temporary file's
// name, so that with its additions it stays within the usual 255 limit.
inline constexpr size_t kMaxNameInTemp = 200;
// The letters of a temporary name on POSIX systems.
inline constexpr char kTempLetters[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// Names differ only in case to Windows, so its letters are of one case.
inline constexpr wchar_t kTempLettersOneCase[] =
    L"abcdefghijklmnopqrstuvwxyz0123456789";

// Tries up to kMaxTempNames names, the first `count` characters at
// `letters` (inside the name being made) taken from `alphabet`, one step
// of SplitMix64 from `seed` a name. `create()` makes the file under the
// name as it stands: 0 when made, EEXIST when the name is taken (the next
// is tried), any other errno value ends the tries. 0, or that errno value;
// EEXIST when every name was taken.
template <typename Char, size_t kAlphabet, typename Create>
int CreateUnderTempName(uint64_t seed, const Char (&alphabet)[kAlphabet],
                        Char* letters, int count, Create&& create) {
  uint64_t state = seed;
  for (int attempt = 0; attempt < kMaxTempNames; ++attempt) {
    state += 0x9E3779B97F4A7C15u;
    uint64_t bits = state;
    bits = (bits ^ (bits >> 30)) * 0xBF58476D1CE4E5B9u;
    bits = (bits ^ (bits >> 27)) * 0x94D049BB133111EBu;
    bits ^= bits >> 31;
    // The alphabet's final null is no letter.
    for (int i = 0; i < count; ++i, bits >>= 6) {
      letters[i] = alphabet[bits % (kAlphabet - 1)];
    }
    const int error = create();
    if (error != EEXIST) return error;
  }
  return EEXIST;
}

}  // namespace d88

#endif  // D88CUT_SAFE_WRITE_TEMP_NAME_H_
