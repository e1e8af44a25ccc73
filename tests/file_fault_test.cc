// A write, a flush or a rename of an interface file or of the run log, or
// the removal of an earlier interface file, that the system refuses, made to
// fail through the fault-injecting Env in a run of the real plug-in: the
// previous files stay as they were, all four of them (a rename that fails
// after others succeeded puts those back), no temporary file is left, and the
// failure is reported on the failure path of what failed.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>

#include "tests/golden_ledger.h"
#include "tests/support/e2e_installation.h"
#include "tests/support/fault_env.h"
#include "tests/support/files.h"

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

  static bool AnyTempFile(const std::string& dir) {
    for (const auto& e : fs::directory_iterator(dir)) {
      if (e.path().filename().string().find(".qrvtmp-") != std::string::npos) return true;
    }
    return false;
  }
  // The files in the output directory and their contents.
  std::map<std::string, std::string> Files() const {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(inst_.OutputDir())) {
      files[e.path().filename().string()] = ReadFile(e.path().string());
    }
    return files;
  }
  // A complete set from a first run; the next run would write other files.
  std::map<std::string, std::string> PreviousSet() {
    fs::remove_all(inst_.OutputDir());
    RunOutcome outcome = inst_.Run(inst_.ExportParams("2003", "Y"));
    EXPECT_EQ(outcome.commits, 1) << outcome.message_text;
    inst_.ExecCompany(
        "UPDATE CMSML SET ML003=ML003||'X'; UPDATE ACTMA SET MA003=MA003||'X';"
        "UPDATE ACTTB SET TB010=TB010||'X';");
    return Files();
  }
  RunOutcome RunWithFault(const std::string& fault) {
    FileFault plan;
    std::string why;
    EXPECT_TRUE(ParseFileFault(fault, &plan, &why)) << why;
    env_.SetFileFault(plan);
    RunOutcome outcome = inst_.Run(inst_.ExportParams("2003", "Y"));
    env_.ClearFileFault();
    return outcome;
  }

  E2EInstallation inst_;
  // The plug-in this process loads shares the default Env.
  FaultEnv env_;
  ScopedDefaultEnv scoped_env_{&env_};
};

TEST_F(FileFaultRunTest, FailedInterfaceFileKeepsThePreviousSet) {
  // The account file is the second of four, the voucher file the last: a
  // rename of the voucher file fails after three files were put in place.
  for (const char* file : {"KM.TXT", "PZ.TXT"}) {
    for (const Fault& f : kFaults) {
      SCOPED_TRACE(std::string(f.operation) + ":" + file);
      const std::map<std::string, std::string> previous = PreviousSet();
      ASSERT_EQ(previous.size(), 4u);
      RunOutcome outcome = RunWithFault(std::string(f.operation) + ":" + file);
      ASSERT_FALSE(outcome.raised) << outcome.error;
      EXPECT_EQ(outcome.message_text, "存档失败!; Commits: 0 Records, RollBacks: 0 Records; ");
      EXPECT_TRUE(Files() == previous) << "the previous set changed";
      EXPECT_FALSE(AnyTempFile(inst_.OutputDir()));
      const std::string path = inst_.OutputDir() + file;
      const std::string log = ReadFile(inst_.LogDir() + "0001A.htm");
      EXPECT_NE(log.find(f.what + path + ": " + f.reason + "\r\nSave TXT File Error !\r\n"),
                std::string::npos)
          << log;
    }
  }
}

TEST_F(FileFaultRunTest, FailedRemovalOfAnEarlierFileIsReported) {
  // No vouchers this time: the earlier voucher file should go, and cannot;
  // the three files put in place before are put back.
  const std::map<std::string, std::string> previous = PreviousSet();
  const std::string pz = inst_.OutputDir() + "PZ.TXT";
  inst_.ExecCompany("DELETE FROM ACTTA; DELETE FROM ACTTB;");
  RunOutcome outcome = RunWithFault("remove:PZ.TXT");
  ASSERT_FALSE(outcome.raised) << outcome.error;
  EXPECT_EQ(outcome.message_text, "存档失败!; Commits: 0 Records, RollBacks: 0 Records; ");
  EXPECT_TRUE(Files() == previous) << "the previous set changed";
  EXPECT_FALSE(AnyTempFile(inst_.OutputDir()));
  const std::string log = ReadFile(inst_.LogDir() + "0001A.htm");
  EXPECT_NE(
      log.find("Cannot remove the earlier file " + pz + ": Permission denied\r\nSave TXT File Error !\r\n"),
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
