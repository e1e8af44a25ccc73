/*
 * Tests the os helpers against a temporary directory holding a file, a directory, links to both, a
 * dangling link and a FIFO, which SetUp creates before each test. The cases check that existence
 * follows links and counts only files or directories, that ForceDirectories builds paths but not
 * through a file, that atomic writes set the asked-for permission bits and leave no temporary
 * file, and how ExecutableDir, ToPlatformPath and TempDirectory behave.
 */
#include "platform/os.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/exception.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace qrv {
namespace {

namespace fs = std::filesystem;

class OsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Write(dir_ + "/file.txt", "content");
    fs::create_directory(dir_ + "/sub");
    fs::create_symlink(dir_ + "/file.txt", dir_ + "/link-to-file");
    fs::create_symlink(dir_ + "/sub", dir_ + "/link-to-dir");
    // A link to nothing: neither a file nor a directory.
    fs::create_symlink(dir_ + "/missing", dir_ + "/dangling");
    ASSERT_EQ(mkfifo((dir_ + "/fifo").c_str(), 0600), 0);
  }
  static void Write(const std::string& path, const std::string& bytes) { testing::WriteFile(path, bytes); }

  testing::TempDir temp_{"os"};
  const std::string dir_ = temp_.Path();
};

TEST_F(OsTest, FileAndDirectoryExistenceFollowLinksAndCountOnlyTheirKind) {
  struct Case {
    std::string name;
    bool file;
    bool directory;
  } cases[] = {
      {"file.txt", true, false},    {"sub", false, true},         {"link-to-file", true, false},
      {"link-to-dir", false, true}, {"dangling", false, false},   {"missing", false, false},
      {"fifo", false, false},       {"file.txt/x", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileExists(dir_ + "/" + c.name), c.file) << c.name;
    EXPECT_EQ(DirectoryExists(dir_ + "/" + c.name), c.directory) << c.name;
  }
  EXPECT_FALSE(FileExists(""));
  EXPECT_FALSE(DirectoryExists(""));
}

TEST_F(OsTest, ForceDirectoriesMakesEveryMissingParentAndFailsThroughAFile) {
  EXPECT_TRUE(ForceDirectories(dir_ + "/a/b/c"));
  EXPECT_TRUE(DirectoryExists(dir_ + "/a/b/c"));
  EXPECT_TRUE(ForceDirectories(dir_ + "/a/b/c"));  // already there
  EXPECT_TRUE(ForceDirectories(dir_ + "/d/e/"));   // a trailing separator
  EXPECT_TRUE(DirectoryExists(dir_ + "/d/e"));
  // The link is followed, so f is made inside sub.
  EXPECT_TRUE(ForceDirectories(dir_ + "/link-to-dir/f"));
  EXPECT_FALSE(ForceDirectories(dir_ + "/file.txt/g"));
  // An existing file is no directory, so the call fails although the path exists.
  EXPECT_FALSE(ForceDirectories(dir_ + "/file.txt"));
  EXPECT_FALSE(ForceDirectories(""));
}

TEST_F(OsTest, WriteFileAtomicallyReplacesTheFileOrRaisesNamingIt) {
  WriteFileAtomically(dir_ + "/file.txt", "new");
  EXPECT_EQ(testing::ReadFile(dir_ + "/file.txt"), "new");
  WriteFileAtomically(dir_ + "/fresh.txt", "");
  EXPECT_TRUE(FileExists(dir_ + "/fresh.txt"));
  // The permission bits asked for, whatever the file had before.
  struct stat st {};
  ASSERT_EQ(stat((dir_ + "/fresh.txt").c_str(), &st), 0);
  // 07777 keeps the permission bits with setuid, setgid and sticky, and drops the file-type bits
  // of st_mode.
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  WriteFileAtomically(dir_ + "/fresh.txt", "secret", 0600);
  ASSERT_EQ(stat((dir_ + "/fresh.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  try {
    WriteFileAtomically(dir_ + "/missing/x.txt", "lost");
    ADD_FAILURE() << "no error for a missing directory";
  } catch (const InOutError& e) {
    // The message must contain the full path of the target.
    EXPECT_NE(e.Message().find(dir_ + "/missing/x.txt"), std::string::npos) << e.Message();
  }
  // No temporary file is left behind.
  for (const auto& entry : fs::directory_iterator(dir_)) {
    EXPECT_EQ(entry.path().filename().string().find(".qrvtmp-"), std::string::npos) << entry.path();
  }
}

TEST(OsPathTest, ExecutableDirAndPathsOfThisPlatform) {
  const std::string exe_dir = ExecutableDir();
  // The same /proc/self/exe link that ExecutableDir reads.
  EXPECT_EQ(exe_dir, fs::read_symlink("/proc/self/exe").parent_path().string());
  EXPECT_TRUE(DirectoryExists(exe_dir));
  EXPECT_EQ(ToPlatformPath("D:\\Srv\\Log\\"), "D:/Srv/Log/");
  EXPECT_EQ(ToPlatformPath("/already/posix"), "/already/posix");
}

TEST(OsPathTest, TempDirectoryIsTmpdirElseTmp) {
  const char* saved = std::getenv("TMPDIR");
  const std::string kept = saved ? saved : "";
  setenv("TMPDIR", "/var/tmp/x", 1);
  EXPECT_EQ(TempDirectory(), "/var/tmp/x");
  // An empty TMPDIR counts as unset.
  setenv("TMPDIR", "", 1);
  EXPECT_EQ(TempDirectory(), "/tmp");
  unsetenv("TMPDIR");
  EXPECT_EQ(TempDirectory(), "/tmp");
  // TMPDIR is put back for the tests that follow; when it was unset before, it stays unset.
  if (saved) setenv("TMPDIR", kept.c_str(), 1);
}

}  // namespace
}  // namespace qrv
