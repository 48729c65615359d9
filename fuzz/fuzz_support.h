// Shared by the fuzzers: the input handed to code that reads files, through
// one temporary file reused by every run of the process and removed at exit;
// the parameters taken from the input; and the check that stops the fuzzer
// on a broken promise.
#ifndef D88CUT_FUZZ_FUZZ_SUPPORT_H_
#define D88CUT_FUZZ_FUZZ_SUPPORT_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <system_error>
#include <type_traits>
#include <vector>

namespace d88 {

namespace d88fuzz {

// Traps, so that libFuzzer keeps the input, unless `condition` holds.
inline void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// A name for this process's scratch files in the temporary folder.
inline std::filesystem::path ScratchPath(const char* prefix) {
  std::random_device seed;
  return std::filesystem::temp_directory_path() /
         (prefix + std::to_string(seed()) + std::to_string(seed()));
}

// Removes `path`, file or folder, when the process exits normally, as a
// fuzzer does at the end of its time.
inline void RemoveAtExit(const std::filesystem::path& path) {
  static std::vector<std::filesystem::path> leftovers;
  if (leftovers.empty()) {
    std::atexit([] {
      std::error_code ignored;
      for (const std::filesystem::path& leftover : leftovers) {
        std::filesystem::remove_all(leftover, ignored);
      }
    });
  }
  leftovers.push_back(path);
}

// Where output nobody reads goes.
inline const char* NullDevice() {
#ifdef _WIN32
  return "NUL";
#else
  return "/dev/null";
#endif
}

// The file's absolute path, made once per process.
inline const std::string& InputPath() {
  static const std::string path = [] {
    const std::filesystem::path input = ScratchPath("d88-fuzz-input-");
    return input.string();
  }();
  return path;
}

// Writes the input to InputPath(); aborts when that fails, since every later
// check would be meaningless.
inline void WriteInput(const uint8_t* data, size_t size) {
  std::FILE* file = std::fopen(InputPath().c_str(), "wb");
  if (file == nullptr ||
      (size > 0 && std::fwrite(data, 1, size, file) != size) ||
      std::fclose(file) != 0) {
    std::abort();
  }
}

// Parameters taken from the end of the input, so that a seed that is a
// plain image is a useful input too. When the input runs out, every value
// is the low end of its range.
class Parameters {
 public:
  Parameters(const uint8_t* data, size_t size) : data(data), size(size) {}

  template <typename T>
  T InRange(T low, T high) {
    static_assert(std::is_integral_v<T> && sizeof(T) <= 4);
    const uint64_t span =
        static_cast<uint64_t>(static_cast<int64_t>(high) - low) + 1;
    uint64_t value = 0;
    for (uint64_t reach = 1; reach < span && size > 0; reach <<= 8) {
      value = (value << 8) | data[--size];
    }
    return static_cast<T>(static_cast<int64_t>(low) +
                          static_cast<int64_t>(value % span));
  }

  template <typename T>
  T Any() {
    return InRange<T>(std::numeric_limits<T>::min(),
                      std::numeric_limits<T>::max());
  }

  bool Bool() { return InRange<uint8_t>(0, 1) == 1; }

 private:
  const uint8_t* data;
  size_t size;
};

}  // namespace d88fuzz

}  // namespace d88

#endif  // D88CUT_FUZZ_FUZZ_SUPPORT_H_
