// Files as byte strings for the tests of ReplaceFileContents: made, read
// back, listed by folder, with paths as UTF-8 as the layer takes them.
#ifndef D88CUT_TESTS_SUPPORT_FILE_CONTENTS_H_
#define D88CUT_TESTS_SUPPORT_FILE_CONTENTS_H_

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "safe_file.h"

namespace d88 {

namespace d88test {

// `size` bytes that change from one offset to the next and with `seed`, so
// that a misplaced, missing or stale block shows.
inline std::string Pattern(size_t size, uint32_t seed) {
  std::string bytes(size, '\0');
  uint32_t state = seed;
  for (char& byte : bytes) {
    state = state * 1103515245u + 12345u;
    byte = static_cast<char>(state >> 24);
  }
  return bytes;
}

inline void WriteBytes(const std::filesystem::path& path,
                       const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << path;
}

// The file's bytes; nothing when it cannot be opened.
inline std::optional<std::string> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return std::nullopt;
  std::string bytes(static_cast<size_t>(in.tellg()), '\0');
  in.seekg(0);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

inline std::string Utf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

inline std::filesystem::path FromUtf8(const std::string& text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

// The names in `folder`, sorted.
inline std::vector<std::string> Names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(Utf8(entry.path().filename()));
  }
  std::sort(names.begin(), names.end());
  return names;
}

inline SafeWriteResult Replace(
    const std::filesystem::path& path, const std::string& bytes,
    ReadOnlyTarget readOnly = ReadOnlyTarget::kRefuse) {
  return ReplaceFileContents(Utf8(path).c_str(),
                             reinterpret_cast<const uint8_t*>(bytes.data()),
                             bytes.size(), nullptr, readOnly);
}

}  // namespace d88test

}  // namespace d88

#endif  // D88CUT_TESTS_SUPPORT_FILE_CONTENTS_H_
