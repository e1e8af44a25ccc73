/*
 * Tests the bounded reading of named files against a fixture directory holding a small file, a
 * 17-byte file, a subdirectory, a link to the file, a dangling link and a FIFO with no writer. One
 * table-driven test passes each path and bound to ReadRegularFile and checks the problem, the
 * exact reason text, and that the output is the content on success or emptied otherwise. A second
 * test opens a file for streaming and checks the mode and size it reports. A third checks the unit
 * that ByteCountText picks.
 */
#include "platform/regular_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace qrv {
namespace {

namespace fs = std::filesystem;

class RegularFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::WriteFile(dir_ + "/file.txt", "content");
    testing::WriteFile(dir_ + "/seventeen.txt", std::string(17, 'x'));
    fs::create_directory(dir_ + "/sub");
    fs::create_symlink(dir_ + "/file.txt", dir_ + "/link-to-file");
    fs::create_symlink(dir_ + "/missing", dir_ + "/dangling");
    // mkfifo only creates the FIFO and nothing opens it for writing, so a reader that waited for a
    // writer would hang the test here.
    ASSERT_EQ(mkfifo((dir_ + "/fifo").c_str(), 0600), 0);
  }

  testing::TempDir temp_{"regular"};
  // Initialised from temp_ because members are built in declaration order; declaring dir_ first
  // would call Path() on an unbuilt TempDir.
  const std::string dir_ = temp_.Path();
};

// Everything that is not a whole regular file within the bound is refused
// with its reason, at once: a FIFO without a writer and an endless device
// included.
TEST_F(RegularFileTest, ReadsOnlyWholeRegularFilesWithinTheBound) {
  // The bound is inclusive: the 17-byte file is read with bound 17 and refused with bound 16.
  struct Case {
    std::string path;
    int64_t bound;
    FileProblem problem;
    std::string reason;  // empty: read
  } cases[] = {
      {dir_ + "/file.txt", 16, FileProblem::kNone, ""},
      {dir_ + "/link-to-file", 16, FileProblem::kNone, ""},
      {dir_ + "/seventeen.txt", 17, FileProblem::kNone, ""},
      {dir_ + "/seventeen.txt", 16, FileProblem::kTooLarge, "it is larger than 16 bytes"},
      {dir_ + "/missing", 16, FileProblem::kMissing, "No such file or directory"},
      {dir_ + "/dangling", 16, FileProblem::kMissing, "No such file or directory"},
      {dir_ + "/file.txt/x", 16, FileProblem::kMissing, "Not a directory"},
      {dir_ + "/sub", 16, FileProblem::kNotRegular, "it is not a regular file (a directory)"},
      {dir_ + "/fifo", 16, FileProblem::kNotRegular, "it is not a regular file (a FIFO)"},
      {"/dev/zero", 16, FileProblem::kNotRegular, "it is not a regular file (a character device)"},
      // States a size of 0 and has more: the bound holds on what is read.
      {"/proc/self/status", 16, FileProblem::kTooLarge, "it is larger than 16 bytes"},
      // A read that fails part-way (this process's memory at address 0) is no
      // empty file.
      {"/proc/self/mem", 16, FileProblem::kUnreadable, "Input/output error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " within " + std::to_string(c.bound));
    // Starts non-empty so that the check below proves a refusal empties out rather than leaving it
    // as it was.
    std::string out = "stale";
    const FileCheck read = ReadRegularFile(c.path, c.bound, out);
    EXPECT_EQ(read.problem, c.problem);
    EXPECT_EQ(read.reason, c.reason);
    EXPECT_EQ(read.ok(), c.reason.empty());
    if (read.ok()) {
      // For the link this is the content of file.txt, reached through the link.
      EXPECT_EQ(out, testing::ReadFile(c.path));
    } else {
      EXPECT_EQ(out, "");
    }
  }
}

TEST_F(RegularFileTest, OpenedFileCanBeStreamedAndTellsItsMode) {
  // Set explicitly so that the expected mode does not depend on the process's umask.
  ASSERT_EQ(chmod((dir_ + "/file.txt").c_str(), 0640), 0);
  FileCheck check;
  const std::unique_ptr<ReadableFile> file = OpenRegularFile(dir_ + "/file.txt", 1 << 20, check);
  ASSERT_NE(file, nullptr) << check.reason;
  EXPECT_TRUE(check.ok());
  EXPECT_EQ(check.mode, 0640u);
  // 7 is the length of "content", written in SetUp.
  EXPECT_EQ(check.size, 7);
  char buf[16];
  size_t n = 0;
  // A 16-byte buffer with only 7 bytes in the file gives n == 7; 0 is Read's success return.
  EXPECT_EQ(file->Read(buf, sizeof buf, &n), 0);
  EXPECT_EQ(n, 7u);

  EXPECT_EQ(OpenRegularFile(dir_ + "/fifo", 1 << 20, check), nullptr);
  EXPECT_EQ(check.problem, FileProblem::kNotRegular);
  // The refused open resets mode to 0, although the same FileCheck held 0640 from the call above.
  EXPECT_EQ(check.mode, 0u);
  EXPECT_EQ(CheckRegularFile(dir_ + "/file.txt", 1 << 20).mode, 0640u);
}

TEST(ByteCountTextTest, NamesTheLargestWholeUnit) {
  EXPECT_EQ(ByteCountText(int64_t{64} << 20), "64 MiB");
  EXPECT_EQ(ByteCountText(16384), "16 KiB");
  EXPECT_EQ(ByteCountText(1000), "1000 bytes");
  // A count of one takes the singular form.
  EXPECT_EQ(ByteCountText(1), "1 byte");
}

}  // namespace
}  // namespace qrv
