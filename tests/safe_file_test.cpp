// ReplaceFileContents in-process, on every system: what the target holds
// afterwards, and that nothing but the target is left in its folder.
#include "safe_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "file_contents.h"
#include "read_file.h"
#include "scratch_dir.h"

namespace d88 {

namespace {

namespace fs = std::filesystem;
using d88test::Names;
using d88test::Pattern;
using d88test::ReadBytes;
using d88test::Replace;

struct ContentCase {
  const char* name;
  std::optional<std::string> old;
  std::string bytes;
};

class SafeFileContentTest : public testing::TestWithParam<ContentCase> {};

TEST_P(SafeFileContentTest, TargetHoldsExactlyTheNewBytes) {
  const ContentCase& c = GetParam();
  d88test::ScratchDir dir;
  const fs::path target = dir.Path() / "disk.d88";
  if (c.old) d88test::WriteBytes(target, *c.old);

  const SafeWriteResult result = Replace(target, c.bytes);
  ASSERT_TRUE(result.ok) << SafeWriteReason(result);
  EXPECT_EQ(result.step, SafeWriteStep::kDone);
  EXPECT_EQ(result.error, 0);
  EXPECT_STREQ(SafeWriteReason(result), "");
  EXPECT_EQ(ReadBytes(target), c.bytes);
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"disk.d88"});
}

INSTANTIATE_TEST_SUITE_P(
    Contents, SafeFileContentTest,
    testing::Values(
        ContentCase{"NewFile", std::nullopt, Pattern(1000, 1)},
        ContentCase{"NewEmptyFile", std::nullopt, ""},
        ContentCase{"LongerThanTheOld", Pattern(300, 2), Pattern(100000, 3)},
        // A file rewritten in place without truncation keeps its old tail.
        ContentCase{"ShorterThanTheOld", Pattern(100000, 4), Pattern(300, 5)},
        ContentCase{"Emptied", Pattern(5000, 6), ""},
        ContentCase{"ThreeMebibytes", Pattern(10, 7), Pattern(3 << 20, 8)}),
    [](const testing::TestParamInfo<ContentCase>& info) {
      return std::string(info.param.name);
    });

TEST(SafeFileTest, UnicodeNameIsKeptWhole) {
  d88test::ScratchDir dir;
  // "disk" in Japanese: on Windows the UTF-8 must reach the system whole.
  const std::string name =
      "\xE3\x83\x87\xE3\x82\xA3\xE3\x82\xB9\xE3\x82\xAF.d88";
  const fs::path target = dir.Path() / d88test::FromUtf8(name);
  const std::string bytes = Pattern(64, 9);

  const SafeWriteResult result = Replace(target, bytes);
  ASSERT_TRUE(result.ok) << SafeWriteReason(result);
  EXPECT_EQ(ReadBytes(target), bytes);
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{name});
}

struct RefusedCase {
  const char* name;
  // Where to write, in the scratch folder; "" for an empty path.
  const char* path;
  int error;
};

class SafeFileRefusedTest : public testing::TestWithParam<RefusedCase> {};

// Each fails before anything is made, with the reason a user should read.
TEST_P(SafeFileRefusedTest, FailsAndMakesNothing) {
  const RefusedCase& c = GetParam();
  d88test::ScratchDir dir;
  fs::create_directory(dir.Path() / "folder");
  const fs::path path = *c.path == '\0' ? fs::path() : dir.Path() / c.path;

  const SafeWriteResult result = Replace(path, "new");
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, c.error);
  EXPECT_STREQ(SafeWriteReason(result), std::strerror(c.error));
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"folder"});
  EXPECT_TRUE(fs::is_empty(dir.Path() / "folder"));
}

INSTANTIATE_TEST_SUITE_P(
    Targets, SafeFileRefusedTest,
    testing::Values(RefusedCase{"MissingFolder", "no-such-folder/disk.d88",
                                ENOENT},
                    RefusedCase{"Folder", "folder", EISDIR},
                    RefusedCase{"EmptyPath", "", ENOENT}),
    [](const testing::TestParamInfo<RefusedCase>& info) {
      return std::string(info.param.name);
    });

// A caller that read the file and writes it back passes the identity it
// read it with: a change another program made meanwhile, even at the last
// moment before the rename, is kept, and the new bytes are not written.
struct ChangeCase {
  const char* name;
  // What the other program does to the target; when `late`, at the last
  // moment (the test hook), else before the call.
  void (*change)(const fs::path& target);
  bool late;
};

class SafeFileExpectedTest : public testing::TestWithParam<ChangeCase> {};

fs::path hookTarget;
void (*hookChange)(const fs::path& target) = nullptr;

void ChangeAtTheLastMoment(const char* /*target*/) {
  if (hookChange != nullptr) hookChange(hookTarget);
}

TEST_P(SafeFileExpectedTest, AChangeMeanwhileIsKept) {
  const ChangeCase& c = GetParam();
  d88test::ScratchDir dir;
  const fs::path target = dir.Path() / "disk.d88";
  const std::string old = Pattern(5000, 1);
  d88test::WriteBytes(target, old);
  // Saved a while ago, as an image usually is.
  fs::last_write_time(target,
                      fs::last_write_time(target) - std::chrono::hours(1));
  std::vector<uint8_t> read;
  int64_t size = 0;
  FileIdentity identity;
  ASSERT_EQ(ReadRegularFile(d88test::Utf8(target).c_str(), 1 << 20, read, size,
                            &identity),
            0);
  ASSERT_EQ(size, 5000);
  const std::string bytes = Pattern(5000, 2);
  auto put = [&] {
    return ReplaceFileContents(d88test::Utf8(target).c_str(),
                               reinterpret_cast<const uint8_t*>(bytes.data()),
                               bytes.size(), &identity);
  };
  if (c.change == nullptr) {
    const SafeWriteResult result = put();
    ASSERT_TRUE(result.ok) << SafeWriteReason(result);
    EXPECT_EQ(ReadBytes(target), bytes);
    return;
  }
  if (c.late) {
    hookTarget = target;
    hookChange = c.change;
    SetSafeWriteTestHook(ChangeAtTheLastMoment);
  } else {
    c.change(target);
  }
  const std::optional<std::string> before = ReadBytes(target);
  const SafeWriteResult result = put();
  SetSafeWriteTestHook(nullptr);
  hookChange = nullptr;
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.step, SafeWriteStep::kTargetChanged);
  EXPECT_EQ(result.error, ECANCELED);
  const std::optional<std::string> after = ReadBytes(target);
  if (!c.late) {
    EXPECT_EQ(after, before);
  }
  EXPECT_NE(after, std::optional<std::string>(bytes));
  EXPECT_NE(after, std::optional<std::string>(old));
  const std::vector<std::string> names = Names(dir.Path());
  EXPECT_LE(names.size(), 1u) << "a temporary file is left";
}

// The other program's save: the same length, other bytes, in place.
void SaveInPlace(const fs::path& target) {
  std::FILE* file = std::fopen(d88test::Utf8(target).c_str(), "r+b");
  ASSERT_NE(file, nullptr);
  std::fseek(file, 100, SEEK_SET);
  std::fputs("EMULATOR-SAVE", file);
  std::fclose(file);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, SafeFileExpectedTest,
    testing::Values(
        ChangeCase{"Unchanged", nullptr, false},
        ChangeCase{"SavedBefore", SaveInPlace, false},
        ChangeCase{"SavedAtTheLastMoment", SaveInPlace, true},
        ChangeCase{"GrownAtTheLastMoment",
                   [](const fs::path& target) {
                     d88test::WriteBytes(target, Pattern(6000, 1));
                   },
                   true},
        ChangeCase{"ReplacedAtTheLastMoment",
                   [](const fs::path& target) {
                     const fs::path other = target.string() + ".new";
                     d88test::WriteBytes(other, Pattern(5000, 3));
                     fs::rename(other, target);
                   },
                   true},
        ChangeCase{"RemovedAtTheLastMoment",
                   [](const fs::path& target) { fs::remove(target); }, true}),
    [](const testing::TestParamInfo<ChangeCase>& info) {
      return std::string(info.param.name);
    });

}  // namespace

}  // namespace d88
