// Faults of the system under the temporary file that every output file and
// the run log are written with, injected through the fault-injecting Env: a
// failed write, flush or rename raises an error that names the file and the
// system's reason, leaves the previous file as it was and no temporary file
// behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/exception.h"
#include "platform/os.h"
#include "platform/temp_file.h"
#include "tests/support/fault_env.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace qrv {
namespace {

namespace fs = std::filesystem;

class FileFaultTest : public ::testing::Test {
 protected:
  // Fails the operation named by text ("OPERATION:NAME[:N]") from then on.
  void Fail(const std::string& text) {
    testing::FileFault fault;
    std::string why;
    ASSERT_TRUE(testing::ParseFileFault(text, &fault, &why)) << why;
    env_.SetFileFault(fault);
  }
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
  testing::FaultEnv env_;
  testing::ScopedDefaultEnv scoped_env_{&env_};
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
      Fail(c.fault);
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
      env_.ClearFileFault();
      EXPECT_EQ(Read(Path("KM.TXT")), "previous\r\n");
      EXPECT_EQ(Names(), std::vector<std::string>{"KM.TXT"});
    }
  }
}

TEST_F(FileFaultTest, FaultHitsOnlyTheNamedFileAndOperationFromTheNthOn) {
  // Another file and another operation on the named file are untouched.
  Fail("rename:KM.TXT");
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
  Fail("write:PZ.TXT:2");
  TempFile file(Path("PZ.TXT"));
  const std::string block(3 << 20, 'p');
  EXPECT_NO_THROW(file.Write(block));
  EXPECT_THROW(file.Write(block), InOutError);
  EXPECT_EQ(file.Size(), static_cast<int64_t>(block.size()));
  EXPECT_FALSE(fs::exists(Path("PZ.TXT")));
}

TEST_F(FileFaultTest, FailedFlushOfTheDirectoryIsReported) {
  Fail("flush:" + fs::path(dir_.Path()).filename().string());
  EXPECT_EQ(ErrorOf([&] { SyncDirectory(dir_.Path() + "/"); }),
            "Cannot flush directory " + dir_.Path() + "/: Input/output error");
}

}  // namespace
}  // namespace qrv
