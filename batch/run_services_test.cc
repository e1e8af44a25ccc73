// The back-end service objects started by the run template, and sibling
// plug-ins loaded from the work directories.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>

#include "batch/batch_module.h"
#include "tests/support/test_job.h"

namespace qrv::testing {
namespace {

// An installation whose service classes are not registered, so every CreateOleObject in
// StartServices throws and takes its catch branch.
E2EOptions WithoutServices() {
  E2EOptions o;
  o.register_services = false;
  return o;
}

// Replaces the whole registry file of the installation, which decides which service classes can be
// created.
void WriteRegistry(const TestInstallation& inst, const std::string& text) {
  WriteFile(inst.Root() + "/registry.reg", text);
}

// The read items are looked up by name regardless of letter case ("sys016" finds its row), and a
// name the answer lacks gives "". With both tally bits set, the message text carries no start
// failure.
TEST(StartServicesTest, TallyServiceReadsTheSystemInformation) {
  TestInstallation inst;
  RecordingJob job;
  job.flags = kServiceTally | kServiceTally2;
  job.Run(Params());
  EXPECT_EQ(job.GetSysValue("SYS015"), "01");
  EXPECT_EQ(job.GetSysValue("sys016"), "1");
  EXPECT_EQ(job.GetSysValue("SYS999"), "");
  EXPECT_EQ(job.MessageText, "未指定SQL命令; Commits: 0 Records, RollBacks: 0 Records; ");
}

// Each case runs a fresh job. A failed start clears its server object and adds its message once,
// and GetSysValue answers "" because its source object is empty.
TEST(StartServicesTest, FailedStartsAddTheirMessage) {
  struct Case {
    unsigned flags;
    const char* message;
  };
  const Case cases[] = {
      // Both tally bits: one start, one message.
      {kServiceTally | kServiceTally2, "无法启动后端柜台(Tally)"},
      {kServiceTally2, "无法启动后端柜台(Tally)"},
      {kServiceTxn, "无法启动后端审核员(TxnHub)"},
      {kServiceChecker, "无法启动后端检查员(Checker)"},
  };
  TestInstallation inst(WithoutServices());
  for (const Case& c : cases) {
    RecordingJob job;
    job.flags = c.flags;
    job.Run(Params());
    EXPECT_EQ(job.MessageText, std::string(c.message) + "; Commits: 0 Records, RollBacks: 0 Records; ")
        << c.flags;
    EXPECT_EQ(job.ResultText, "E;-1; E;-1; ") << c.flags;
    EXPECT_EQ(job.GetSysValue("SYS015"), "") << c.flags;
    EXPECT_TRUE(job.TallyServer.Empty() && job.TxnServer.Empty() && job.CheckerServer.Empty()) << c.flags;
  }
}

// StartServices creates a service object only while it is empty, but reads the system information
// again on every run.
TEST(StartServicesTest, SecondRunKeepsTheTallyServiceAndReadsAgain) {
  TestInstallation inst(WithoutServices());
  // The unregistered registry text is kept so that the registration can be taken back after the
  // first run.
  const std::string unregistered = ReadFile(inst.Root() + "/registry.reg");
  RegisterProgId(inst, "TallyS.Class1", ServicesLibrary());
  RecordingJob job;
  job.flags = kServiceTally;
  job.Run(Params());
  ASSERT_EQ(job.GetSysValue("SYS015"), "01");

  // Without the registration a new start would fail; the held object serves.
  WriteRegistry(inst, unregistered);
  // The changed value shows that the second run read the information again rather than keeping the
  // first run's list.
  inst.ExecSystem("UPDATE CMSSY SET SY003='02' WHERE SY002='SYS015';");
  job.Run(Params());
  EXPECT_EQ(job.GetSysValue("SYS015"), "02");
  EXPECT_EQ(job.MessageText, "未指定SQL命令; Commits: 0 Records, RollBacks: 0 Records; ");

  // A new job holds no object, so its start meets the unregistered class and fails.
  RecordingJob fresh;
  fresh.flags = kServiceTally;
  fresh.Run(Params());
  EXPECT_EQ(fresh.MessageText, "无法启动后端柜台(Tally); Commits: 0 Records, RollBacks: 0 Records; ");
}

// The job's CaseKey "K1" is matched against MC005. A found row replaces the key with MC004 and
// gives MC003 as the class to create. Without a row the key stays, no class is named and TxnServer
// stays empty.
TEST(StartCaseServiceTest, CaseKeyLookup) {
  struct Case {
    const char* row;  // QRVMC row, or nullptr
    std::string message;
    std::string case_key, prog_id;
    bool held;
  };
  const Case cases[] = {
      {nullptr, "", "K1", "", false},
      {"('Nope.Class1','K2','K1')", "无法启动个案后端审核员(Nope.Class1); ", "K2", "Nope.Class1", false},
      {"('CheckerS.Class1','K3','K1')", "", "K3", "CheckerS.Class1", true},
  };
  for (const Case& c : cases) {
    TestInstallation inst;
    // The values go to MC003 (class), MC004 (new key) and MC005 (looked-up key) in that order.
    if (c.row) inst.ExecSystem(std::string("INSERT INTO QRVMC (MC003,MC004,MC005) VALUES ") + c.row + ";");
    RecordingJob job;
    job.case_key = "K1";
    job.main_sql = "SELECT MF001 FROM $$ADMMF";
    job.Run(Params());
    EXPECT_EQ(job.MessageText, c.message + "Commits: 1 Records, RollBacks: 0 Records; ") << c.case_key;
    EXPECT_EQ(job.CaseKey, c.case_key);
    EXPECT_EQ(job.CaseProgID, c.prog_id);
    EXPECT_EQ(!job.TxnServer.Empty(), c.held) << c.case_key;
    // The lookup leaves qryMain to the job.
    EXPECT_NE(std::find(job.calls.begin(), job.calls.end(), "PrepareBatch"), job.calls.end());
  }
}

// ---- sibling plug-ins ---------------------------------------------------------

class LoadServerModuleTest : public ::testing::Test {
 protected:
  // Each directory ends in a separator because FindModuleFile joins directory and file name
  // directly.
  void SetUp() override {
    std::filesystem::create_directories(root_ + "/A");
    std::filesystem::create_directories(root_ + "/B");
    m_.WorkDLLPaths->Add(root_ + "/A/");
    m_.WorkDLLPaths->Add(root_ + "/B/");
  }

  static std::string BuildLib(const std::string& name) { return BuildFile("lib/" + name); }
  // Copies a real built sibling plug-in to the given path under root_.
  void Plugin(const std::string& rel) {
    std::filesystem::copy_file(BuildLib("GLEX07S.so"), root_ + "/" + rel);
  }
  void Garbage(const std::string& rel) { WriteFile(root_ + "/" + rel, "not a library"); }

  TempDir temp_{"qrvsib"};
  // Declared after temp_, so it is initialised once the temporary directory exists.
  std::string root_ = temp_.Path();
  TdmBatch m_;
  std::unique_ptr<TBTSvr> server_;
};

// "GLEX07" becomes "GLEX07S.so", found only in B after A has none.
TEST_F(LoadServerModuleTest, LoadsTheSiblingAndTakesItsController) {
  Plugin("B/GLEX07S.so");
  ASSERT_TRUE(m_.LoadServerModule("GLEX07", server_));
  ASSERT_NE(server_, nullptr);
  ASSERT_NE(server_->Controller, nullptr);
  EXPECT_TRUE(server_->Plugin.library.Loaded());
  std::u16string text;
  // The untouched plug-in answers "-1" and its default message.
  server_->Controller->GetResult(text);
  EXPECT_EQ(text, u"-1");
  server_->Controller->GetMessage(text);
  EXPECT_EQ(text, u"Com Does not Execute!");
  server_.reset();  // the controller goes, then the library
}

TEST_F(LoadServerModuleTest, SearchOrder) {
  struct Case {
    const char* name;
    std::vector<std::string> plugins, garbage;
    bool loaded;
  };
  const std::vector<Case> cases = {
      // The first directory that has the file wins, even when it does not load.
      {"first directory", {"A/GLEX07S.so"}, {"B/GLEX07S.so"}, true},
      {"first directory unloadable", {"B/GLEX07S.so"}, {"A/GLEX07S.so"}, false},
      // Within a directory the exact name comes before other letter cases.
      {"exact name first", {"A/GLEX07S.so"}, {"A/glex07s.so", "A/Glex07S.SO"}, true},
      {"other letter case", {"B/glex07s.SO"}, {}, true},
      {"nothing", {}, {"A/GLEX07.so", "B/GLEX07S.dll"}, false},
  };
  for (const Case& c : cases) {
    // Each case starts from two empty directories, so no file from an earlier case is found.
    std::filesystem::remove_all(root_ + "/A");
    std::filesystem::remove_all(root_ + "/B");
    std::filesystem::create_directories(root_ + "/A");
    std::filesystem::create_directories(root_ + "/B");
    for (const std::string& p : c.plugins) Plugin(p);
    for (const std::string& g : c.garbage) Garbage(g);
    // Reset so that a success left from the case before cannot pass for this one.
    server_.reset();
    EXPECT_EQ(m_.LoadServerModule("GLEX07", server_), c.loaded) << c.name;
    EXPECT_EQ(server_ != nullptr, c.loaded) << c.name;
  }
}

TEST_F(LoadServerModuleTest, RefusesWhatIsNotASiblingPlugin) {
  // A library without the export.
  std::filesystem::copy_file(BuildLib("qrvservices.so"), root_ + "/A/SVCS.so");
  EXPECT_FALSE(m_.LoadServerModule("SVC", server_));
  // A name is a code, never a path.
  Plugin("GLEX07S.so");
  EXPECT_FALSE(m_.LoadServerModule("../GLEX07", server_));
  EXPECT_FALSE(m_.LoadServerModule("", server_));
  EXPECT_EQ(server_, nullptr);
  // With no work directories nothing is searched, so the plug-in in B is not found.
  m_.WorkDLLPaths->Clear();
  Plugin("B/GLEX07S.so");
  EXPECT_FALSE(m_.LoadServerModule("GLEX07", server_));
}

}  // namespace
}  // namespace qrv::testing
