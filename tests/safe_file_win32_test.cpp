// ReplaceFileContents on Windows: the attributes a file keeps, and the
// targets Windows itself will not let go of.
#include <windows.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "file_contents.h"
#include "safe_file.h"
#include "scratch_dir.h"

namespace d88 {

namespace {

namespace fs = std::filesystem;
using d88test::Names;
using d88test::ReadBytes;
using d88test::Replace;

class SafeFileWin32Test : public testing::Test {
 protected:
  void SetUp() override { d88test::WriteBytes(target, "old"); }

  // The target still holds the old bytes, alone in its folder.
  void ExpectUntouched() {
    EXPECT_EQ(ReadBytes(target), "old");
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"disk.d88"});
  }

  d88test::ScratchDir dir;
  const fs::path target = dir.Path() / "disk.d88";
};

TEST_F(SafeFileWin32Test, HiddenAttributeIsKept) {
  ASSERT_NE(SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_HIDDEN), 0);

  ASSERT_TRUE(Replace(target, "new").ok);
  EXPECT_EQ(ReadBytes(target), "new");
  EXPECT_NE(GetFileAttributesW(target.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
}

TEST_F(SafeFileWin32Test, ReadOnlyFileIsNotReplaced) {
  ASSERT_NE(SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY), 0);

  const SafeWriteResult result = Replace(target, "new");
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, EACCES);
  ExpectUntouched();
  SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Asked to, a read-only file is replaced, and the new one is read-only
// (and hidden) as the old one was; a plain file stays writable.
TEST_F(SafeFileWin32Test, ReadOnlyFileIsReplacedWhenAskedAndStaysReadOnly) {
  struct Case {
    DWORD before;
    DWORD after;
  };
  for (const Case c : {Case{FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_READONLY},
                       Case{FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN,
                            FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN},
                       Case{FILE_ATTRIBUTE_NORMAL, 0}}) {
    SCOPED_TRACE(c.before);
    SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    d88test::WriteBytes(target, "old");
    ASSERT_NE(SetFileAttributesW(target.c_str(), c.before), 0);

    const SafeWriteResult result =
        Replace(target, "new", ReadOnlyTarget::kReplace);
    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_EQ(ReadBytes(target), "new");
    EXPECT_EQ(GetFileAttributesW(target.c_str()) &
                  (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN),
              c.after);
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"disk.d88"});
  }
  SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A caller that forgot to close the target: the rename fails once the
// written file is complete, which must then go. A read-only target that was
// to be replaced all the same is read-only again.
TEST_F(SafeFileWin32Test, OpenReadOnlyFileThatWouldBeReplacedStaysReadOnly) {
  ASSERT_NE(SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY), 0);
  const HANDLE open =
      CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(open, INVALID_HANDLE_VALUE);

  const SafeWriteResult result =
      Replace(target, "new", ReadOnlyTarget::kReplace);
  CloseHandle(open);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.step, SafeWriteStep::kRename);
  EXPECT_EQ(result.error, EACCES);
  EXPECT_NE(GetFileAttributesW(target.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
  ExpectUntouched();
}

// A caller that forgot to close the target: the rename fails once the
// written file is complete, which must then go.
TEST_F(SafeFileWin32Test, OpenFileIsNotReplacedAndNothingIsLeft) {
  const HANDLE open =
      CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(open, INVALID_HANDLE_VALUE);

  const SafeWriteResult result = Replace(target, "new");
  CloseHandle(open);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.step, SafeWriteStep::kRename);
  EXPECT_EQ(result.error, EACCES);
  ExpectUntouched();
}

}  // namespace

}  // namespace d88
