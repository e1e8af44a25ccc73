// The file layer's fault seam, through the temporary file that every output
// file and the run log are written with: a failed write, flush or rename
// raises an error that names the file and the system's reason, leaves the
// previous file as it was and no temporary file behind.
#include "platform/file_layer.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/exception.h"
#include "platform/os.h"
#include "platform/temp_file.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace qrv {
namespace {

namespace fs = std::filesystem;

class FileFaultTest : public ::testing::Test {
 protected:
  void TearDown() override { unsetenv("QRV_TEST_FILE_FAULT"); }
  std::string Path(const std::string& name) const { return dir_.File(name); }
  static std::string Read(const std::string& path) { return testing::ReadFile(path); }
  // The names in the directory, so that a temporary file left over shows.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_.Path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // The message of the InOutError that `replace` raises; "" when it raises none.
  template <typename F>
  static std::string ErrorOf(F replace) {
    try {
      replace();
    } catch (const InOutError& e) {
      return e.what();
    }
    return "";
  }
  testing::TempDir dir_{"fault"};
};

TEST_F(FileFaultTest, FailedWriteFlushOrRenameLeavesThePreviousFileAndIsReported) {
  struct Case {
    const char* fault;
    const char* message;
  };
  const Case cases[] = {
      {"write:KM.TXT", "Cannot write file {D}/KM.TXT: No space left on device"},
      {"flush:KM.TXT", "Cannot write file {D}/KM.TXT: Input/output error"},
      {"rename:KM.TXT", "Cannot replace file {D}/KM.TXT: Permission denied"},
  };
  const std::string big(3 << 20, 'x');  // larger than the buffer: written straight through
  for (const Case& c : cases) {
    for (const std::string* bytes : {&big, static_cast<const std::string*>(nullptr)}) {
      SCOPED_TRACE(std::string(c.fault) + (bytes ? " (large file)" : " (small file)"));
      WriteFileAtomically(Path("KM.TXT"), "previous\r\n");
      setenv("QRV_TEST_FILE_FAULT", c.fault, 1);
      std::string expected = c.message;
      expected.replace(expected.find("{D}"), 3, dir_.Path());
      EXPECT_EQ(ErrorOf([&] {
                  TempFile file(Path("KM.TXT"));
                  file.Write(bytes ? *bytes : std::string("new\r\n"));
                  file.RenameIntoPlace();
                }),
                expected);
      // The whole-file write, used for the run log, goes the same way.
      EXPECT_EQ(ErrorOf([&] { WriteFileAtomically(Path("KM.TXT"), "new\r\n"); }), expected);
      unsetenv("QRV_TEST_FILE_FAULT");
      EXPECT_EQ(Read(Path("KM.TXT")), "previous\r\n");
      EXPECT_EQ(Names(), std::vector<std::string>{"KM.TXT"});
    }
  }
}

TEST_F(FileFaultTest, FaultHitsOnlyTheNamedFileAndOperationFromTheNthOn) {
  // Another file and another operation on the named file are untouched.
  setenv("QRV_TEST_FILE_FAULT", "rename:KM.TXT", 1);
  WriteFileAtomically(Path("YE.TXT"), "ye");
  EXPECT_EQ(Read(Path("YE.TXT")), "ye");
  {
    TempFile file(Path("KM.TXT"));
    file.Write("km");
    EXPECT_NO_THROW(file.Finish());  // written and flushed
    EXPECT_THROW(file.RenameIntoPlace(), InOutError);
  }
  // A piece larger than the buffer is written at once: the first write goes
  // through, the second fails.
  setenv("QRV_TEST_FILE_FAULT", "write:PZ.TXT:2", 1);
  TempFile file(Path("PZ.TXT"));
  const std::string block(3 << 20, 'p');
  EXPECT_NO_THROW(file.Write(block));
  EXPECT_THROW(file.Write(block), InOutError);
  EXPECT_EQ(file.Size(), static_cast<int64_t>(block.size()));
  EXPECT_FALSE(fs::exists(Path("PZ.TXT")));
}

TEST_F(FileFaultTest, FailedFlushOfTheDirectoryIsReported) {
  setenv("QRV_TEST_FILE_FAULT", ("flush:" + fs::path(dir_.Path()).filename().string()).c_str(), 1);
  EXPECT_EQ(ErrorOf([&] { SyncDirectory(dir_.Path() + "/"); }), "Cannot flush directory " + dir_.Path() + "/: Input/output error");
}

TEST(WriteAllTest, WritesEverythingThroughAPipeAndReportsARefusal) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  EXPECT_TRUE(WriteAll(fds[1], "abc"));
  char buf[4] = {};
  EXPECT_EQ(read(fds[0], buf, sizeof buf), 3);
  EXPECT_STREQ(buf, "abc");
  close(fds[0]);
  close(fds[1]);
  errno = 0;
  EXPECT_FALSE(WriteAll(fds[1], "abc"));  // closed
  EXPECT_EQ(errno, EBADF);
}

}  // namespace
}  // namespace qrv
