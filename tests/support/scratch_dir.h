// A fresh directory per test, removed with everything in it afterwards.
#ifndef D88CUT_TESTS_SUPPORT_SCRATCH_DIR_H_
#define D88CUT_TESTS_SUPPORT_SCRATCH_DIR_H_

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace d88 {

namespace d88test {

class ScratchDir {
 public:
  ScratchDir() {
    std::random_device seed;
    std::mt19937_64 random(seed());
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    // Picks a random name under the system temp folder and tries again while create_directory
    // returns false, which it does when that name already exists, so each fixture gets a new
    // folder.
    do {
      root = base / ("d88cut-test-" + std::to_string(random()));
    } while (!std::filesystem::create_directory(root));
  }
  ~ScratchDir() {
    // Removal errors land in this code instead of being thrown, so the destructor never throws.
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& Path() const { return root; }
  // Joins `name` onto the folder without creating anything: File("image0") gives root/image0.
  std::string File(const std::string& name) const {
    return (root / name).string();
  }

 private:
  std::filesystem::path root;
};

}  // namespace d88test

}  // namespace d88

#endif  // D88CUT_TESTS_SUPPORT_SCRATCH_DIR_H_
