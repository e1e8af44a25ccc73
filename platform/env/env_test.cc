// The POSIX Env on the real disk: what the seam promises its callers (error
// numbers, never waiting on a FIFO, one lock per directory, names without "."
// and ".."), and the default that a program can replace for the whole process.
#include "platform/env/env.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "tests/support/fault_env.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace qrv {
namespace {

// The template's six X's are replaced in place, so path then holds the created name. The mode is
// compared after masking to the permission bits.
TEST(PosixEnvTest, UniqueFileIsWrittenCutFlushedAndClosed) {
  testing::TempDir dir("env");
  Env* env = Env::Default();
  std::string path = dir.File("out.XXXXXX");
  std::unique_ptr<WritableFile> file;
  ASSERT_EQ(env->NewUniqueFile(&path, 0640, &file), 0);
  EXPECT_EQ(path.find("XXXXXX"), std::string::npos) << path;
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(file->Append("first line\r\n"), 0);
  // Truncate(5) cuts "first line\r\n" to "first" and moves the offset to 5, so the next Append
  // lands there and gives "first!".
  EXPECT_EQ(file->Truncate(5), 0);
  EXPECT_EQ(file->Append("!"), 0);
  EXPECT_EQ(file->Sync(), 0);
  EXPECT_EQ(file->Close(), 0);
  // After Close the object is marked closed, so every later call reports EBADF instead of using
  // the old descriptor number.
  EXPECT_EQ(file->Append("late"), EBADF);
  EXPECT_EQ(testing::ReadFile(path), "first!");

  std::string missing = dir.File("no/such/dir/out.XXXXXX");
  // A missing directory on the template's path makes creation fail with ENOENT, and that error
  // number comes back unchanged.
  EXPECT_EQ(env->NewUniqueFile(&missing, 0644, &file), ENOENT);
}

TEST(PosixEnvTest, NamesKindsRenamesLinksAndRemovals) {
  testing::TempDir dir("env");
  Env* env = Env::Default();
  testing::WriteFile(dir.File("a"), "a");
  ASSERT_EQ(env->CreateDir(dir.File("d")), 0);
  EXPECT_EQ(env->CreateDir(dir.File("d")), EEXIST);
  // A relative link to "a" in the same directory: KindOf without following reports the link
  // itself, and with following reports its target.
  ASSERT_EQ(symlink("a", dir.File("link").c_str()), 0);

  std::vector<std::string> names;
  ASSERT_EQ(env->GetChildren(dir.Path(), &names), 0);
  // GetChildren drops "." and ".." and returns entries in directory order, hence the sort.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a", "d", "link"}));
  EXPECT_EQ(env->GetChildren(dir.File("none"), &names), ENOENT);

  EXPECT_EQ(env->KindOf(dir.File("a"), false), FileKind::kRegular);
  EXPECT_EQ(env->KindOf(dir.File("d"), false), FileKind::kDirectory);
  EXPECT_EQ(env->KindOf(dir.File("link"), false), FileKind::kSymlink);
  EXPECT_EQ(env->KindOf(dir.File("link"), true), FileKind::kRegular);
  // Any failed stat, not only a missing name, reads as kMissing.
  EXPECT_EQ(env->KindOf(dir.File("none"), true), FileKind::kMissing);

  EXPECT_EQ(env->LinkFile(dir.File("a"), dir.File("b")), 0);
  // A second hard link onto an existing name fails with EEXIST instead of replacing it.
  EXPECT_EQ(env->LinkFile(dir.File("a"), dir.File("b")), EEXIST);
  testing::WriteFile(dir.File("c"), "c");
  // rename replaces "b", which was a second name of "a", so only that name changes and "a" still
  // reads "a".
  EXPECT_EQ(env->RenameFile(dir.File("c"), dir.File("b")), 0);
  EXPECT_EQ(testing::ReadFile(dir.File("b")), "c");
  EXPECT_EQ(testing::ReadFile(dir.File("a")), "a");
  EXPECT_EQ(env->RemoveFile(dir.File("b")), 0);
  EXPECT_EQ(env->RemoveFile(dir.File("b")), ENOENT);
  // unlink refuses a directory, which Linux reports as EISDIR.
  EXPECT_EQ(env->RemoveFile(dir.File("d")), EISDIR);
}

TEST(PosixEnvTest, FifoIsOpenedWithoutWaiting) {
  testing::TempDir dir("env");
  Env* env = Env::Default();
  const std::string fifo = dir.File("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  std::unique_ptr<ReadableFile> in;
  // The open returns at once with no writer, because the readable file is opened non-blocking.
  ASSERT_EQ(env->NewReadableFile(fifo, &in), 0);
  FileInfo info;
  ASSERT_EQ(in->Stat(&info), 0);
  EXPECT_EQ(info.kind, FileKind::kFifo);
  // A writer with no reader on the other side fails at once.
  in.reset();
  std::unique_ptr<WritableFile> out;
  EXPECT_EQ(env->NewAppendableFile(fifo, &out), ENXIO);

  testing::WriteFile(dir.File("log"), "one\n");
  // Opening for append keeps "one\n" and adds "two\n" after it: 4 + 4 = 8 bytes.
  ASSERT_EQ(env->NewAppendableFile(dir.File("log"), &out), 0);
  EXPECT_EQ(out->Append("two\n"), 0);
  EXPECT_EQ(out->Close(), 0);
  ASSERT_EQ(env->NewReadableFile(dir.File("log"), &in), 0);
  ASSERT_EQ(in->Stat(&info), 0);
  EXPECT_EQ(info.kind, FileKind::kRegular);
  EXPECT_EQ(info.size, 8);
  char buf[16];
  size_t n = 0;
  ASSERT_EQ(in->Read(buf, sizeof buf, &n), 0);
  EXPECT_EQ(std::string(buf, n), "one\ntwo\n");
  // A successful Read with a count of 0 marks the end of the file.
  ASSERT_EQ(in->Read(buf, sizeof buf, &n), 0);
  EXPECT_EQ(n, 0u);
}

TEST(PosixEnvTest, DirectoryLockIsHeldByOneObjectAtATime) {
  testing::TempDir dir("env");
  Env* env = Env::Default();
  std::unique_ptr<Directory> first, second;
  ASSERT_EQ(env->OpenDirectory(dir.Path(), &first), 0);
  ASSERT_EQ(env->OpenDirectory(dir.Path(), &second), 0);
  EXPECT_EQ(first->TryLock(), 0);
  // flock locks belong to each open of the directory, so two opens in one process still compete;
  // LOCK_NB makes the loser get EWOULDBLOCK at once.
  EXPECT_EQ(second->TryLock(), EWOULDBLOCK);
  EXPECT_EQ(first->Sync(), 0);
  // Destroying first closes its descriptor, which releases the lock for second.
  first.reset();
  EXPECT_EQ(second->TryLock(), 0);
  testing::WriteFile(dir.File("file"), "x");
  // Opening with O_DIRECTORY makes a regular file fail with ENOTDIR.
  EXPECT_EQ(env->OpenDirectory(dir.File("file"), &first), ENOTDIR);
}

TEST(PosixEnvTest, WriteAllWritesEverythingThroughAPipeAndReportsARefusal) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  EXPECT_EQ(WriteAll(fds[1], "abc"), 0);
  char buf[4] = {};
  EXPECT_EQ(read(fds[0], buf, sizeof buf), 3);
  EXPECT_STREQ(buf, "abc");
  close(fds[0]);
  close(fds[1]);
  EXPECT_EQ(WriteAll(fds[1], "abc"), EBADF);  // closed
}

TEST(DefaultEnvTest, InstalledEnvServesTheProcessUntilRemoved) {
  Env* posix = Env::Default();
  {
    testing::FaultEnv fault;
    // The scoped install lasts only to the end of the block, after which the earlier default
    // serves again.
    testing::ScopedDefaultEnv scoped(&fault);
    EXPECT_EQ(Env::Default(), &fault);
  }
  EXPECT_EQ(Env::Default(), posix);
  testing::FaultEnv other;
  // SetDefaultEnv replaces the default for the whole process; nullptr brings back the POSIX Env,
  // which is the same object before and after.
  SetDefaultEnv(&other);
  EXPECT_EQ(Env::Default(), &other);
  SetDefaultEnv(nullptr);
  EXPECT_EQ(Env::Default(), posix);
}

}  // namespace
}  // namespace qrv
