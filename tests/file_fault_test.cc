// A write, a flush or a rename of an interface file or of the run log, or
// the removal of an earlier interface file, that the system refuses, made to fail through the file layer's seam in a run of
// the real plug-in: the previous file stays as it was, no temporary file is
// left, and the failure is reported on the failure path of what failed.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>

#include "tests/support/e2e_installation.h"
#include "tests/support/files.h"
#include "tests/golden_ledger.h"

namespace qrv::testing {
namespace {

namespace fs = std::filesystem;

struct Fault {
  const char* operation;
  const char* reason;  // the system's text for the error the seam gives
  const char* what;    // how the temporary file reports it
};
const Fault kFaults[] = {
    {"write", "No space left on device", "Cannot write file "},
    {"flush", "Input/output error", "Cannot write file "},
    {"rename", "Permission denied", "Cannot replace file "},
};

class FileFaultRunTest : public ::testing::Test {
 protected:
  void SetUp() override { inst_.ExecCompany(kLedger); }
  void TearDown() override { unsetenv("QRV_TEST_FILE_FAULT"); }

  static bool AnyTempFile(const std::string& dir) {
    for (const auto& e : fs::directory_iterator(dir)) {
      if (e.path().filename().string().find(".tmp-") != std::string::npos) return true;
    }
    return false;
  }
  RunOutcome RunWithFault(const std::string& fault) {
    setenv("QRV_TEST_FILE_FAULT", fault.c_str(), 1);
    RunOutcome outcome = inst_.Run(inst_.ExportParams("2003", "Y"));
    unsetenv("QRV_TEST_FILE_FAULT");
    return outcome;
  }

  E2EInstallation inst_;
};

TEST_F(FileFaultRunTest, FailedInterfaceFileKeepsThePreviousOneAndFailsTheWriter) {
  for (const Fault& f : kFaults) {
    SCOPED_TRACE(f.operation);
    const std::string km = inst_.OutputDir() + "KM.TXT";
    WriteFile(km, "previous KM.TXT\r\n");
    RunOutcome outcome = RunWithFault(std::string(f.operation) + ":KM.TXT");
    ASSERT_FALSE(outcome.raised) << outcome.error;
    EXPECT_EQ(outcome.message_text, "存档失败!; Commits: 0 Records, RollBacks: 0 Records; ");
    EXPECT_EQ(ReadFile(km), "previous KM.TXT\r\n");
    // The description file before it is in place; no file after it is.
    EXPECT_TRUE(Exists(inst_.OutputDir() + "MS.TXT"));
    EXPECT_FALSE(Exists(inst_.OutputDir() + "YE.TXT"));
    EXPECT_FALSE(AnyTempFile(inst_.OutputDir()));
    const std::string log = ReadFile(inst_.LogDir() + "0001A.htm");
    EXPECT_NE(log.find(f.what + km + ": " + f.reason + "\r\nSave TXT File Error !\r\n"), std::string::npos) << log;
    fs::remove_all(inst_.OutputDir());
  }
}

TEST_F(FileFaultRunTest, FailedRemovalOfAnEarlierFileIsReported) {
  // No vouchers this time: the earlier voucher file should go, and cannot.
  const std::string pz = inst_.OutputDir() + "PZ.TXT";
  WriteFile(pz, "previous PZ.TXT\r\n");
  inst_.ExecCompany("DELETE FROM ACTTA; DELETE FROM ACTTB;");
  RunOutcome outcome = RunWithFault("remove:PZ.TXT");
  ASSERT_FALSE(outcome.raised) << outcome.error;
  EXPECT_EQ(outcome.message_text, "存档失败!; Commits: 0 Records, RollBacks: 0 Records; ");
  EXPECT_EQ(ReadFile(pz), "previous PZ.TXT\r\n");
  const std::string log = ReadFile(inst_.LogDir() + "0001A.htm");
  EXPECT_NE(log.find("Cannot remove the earlier file " + pz + ": Permission denied\r\nSave TXT File Error !\r\n"),
            std::string::npos)
      << log;
}

TEST_F(FileFaultRunTest, FailedRunLogKeepsThePreviousOneAndIsAWriteError) {
  for (const Fault& f : kFaults) {
    SCOPED_TRACE(f.operation);
    const std::string log = inst_.LogDir() + "0001A.htm";
    WriteFile(log, "previous log\r\n");
    ::testing::internal::CaptureStderr();
    RunOutcome outcome = RunWithFault(std::string(f.operation) + ":0001A.htm");
    const std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_FALSE(outcome.raised) << outcome.error;
    EXPECT_EQ(outcome.message_text, "Commits: 1 Records, RollBacks: 0 Records; Write To LogFile Error!!; ");
    EXPECT_EQ(ReadFile(log), "previous log\r\n");
    EXPECT_FALSE(AnyTempFile(inst_.LogDir()));
    EXPECT_NE(err.find("the run log " + log + " cannot be written: " + f.what + log + ": " + f.reason),
              std::string::npos)
        << err;
    // The interface files do not depend on the log.
    EXPECT_TRUE(Exists(inst_.OutputDir() + "PZ.TXT"));
  }
}

}  // namespace
}  // namespace qrv::testing
