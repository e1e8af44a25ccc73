// The batch controller: module creation and reuse, texts before and after a
// run, freeing; and the plug-in's export list.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <vector>

#include "plugin/class_vars.h"
#include "plugin/dll_bt_svr_ctrller.h"
#include "profile/alert_log.h"
#include "tests/support/test_installation.h"

// The plug-in's export (dll_svr_func.cc).
extern "C" qrv::TDLLBaseSvrController* GetSvrController() noexcept;

namespace qrv {
namespace {

// A job that counts its instances and its runs.
struct Counts {
  int created = 0, destroyed = 0, runs = 0;
};
Counts counts;

class CountingJob : public TdmBatch {
 public:
  CountingJob() {
    ++counts.created;
    progress_sink_factory = nullptr;
  }
  ~CountingJob() override { ++counts.destroyed; }
  void InitBatch() override {
    ++counts.runs;
    TdmBatch::InitBatch();
    SetBatchID("COUNT");
  }
};

class ControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    counts = {};
    dmBatchClass = [] { return std::unique_ptr<TdmBatch>(new CountingJob()); };
  }
  void TearDown() override { dmBatchClass = nullptr; }

  static Variant Params() {
    Variant job = Variant::ArrayOf({Variant("N"), Variant("")});
    return Variant::ArrayOf(
        {Variant("0001"), Variant("C1"), Variant("ADMIN"), job, Variant("DEMO01"), Variant("A")});
  }
  static std::u16string Result(TDLLBaseSvrController& c) {
    std::u16string s;
    c.GetResult(s);
    return s;
  }
  static std::u16string Message(TDLLBaseSvrController& c) {
    std::u16string s;
    c.GetMessage(s);
    return s;
  }
};

TEST_F(ControllerTest, TextsBeforeExecute) {
  std::unique_ptr<TDLLBaseSvrController> c(DLLSvrControllerClass());
  c->Reserved();
  c->FreeModule();
  EXPECT_EQ(Result(*c), u"-1");
  EXPECT_EQ(Message(*c), u"Com Does not Execute!");
  EXPECT_EQ(counts.created, 0);
}

TEST_F(ControllerTest, MissingJobClassRaisesAndLeavesNoModule) {
  dmBatchClass = nullptr;
  TDLLBTSvrCtrller c;
  try {
    c.Execute(Params());
    ADD_FAILURE() << "Execute did not raise";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "QRV DLL Internal Error :\rNot Assign \"dmBatchClass\" varible");
  }
  EXPECT_EQ(c.Module(), nullptr);
  EXPECT_EQ(Result(c), u"-1");
  EXPECT_EQ(Message(c), u"Com Does not Execute!");
}

TEST_F(ControllerTest, TwoExecutesRunOneModule) {
  testing::TestInstallation inst;
  TDLLBTSvrCtrller c;
  c.Execute(Params());
  TdmBatch* first = c.Module();
  c.Execute(Params());
  EXPECT_EQ(c.Module(), first);
  EXPECT_EQ(counts.created, 1);
  EXPECT_EQ(counts.runs, 2);
  // The second run starts from nothing.
  EXPECT_EQ(Message(c), u"未指定SQL命令; Commits: 0 Records, RollBacks: 0 Records; ");
  EXPECT_EQ(Result(c), u"E;-1; E;-1; ");
}

TEST_F(ControllerTest, RaisingRunKeepsTheModuleAndItsTexts) {
  // Without an installation the run cannot reach the database: the
  // exception reaches the caller, the module stays and answers.
  TDLLBTSvrCtrller c;
  EXPECT_THROW(c.Execute(Params()), Exception);
  ASSERT_NE(c.Module(), nullptr);
  EXPECT_EQ(Result(c), u"");
  EXPECT_EQ(Message(c), u"");
  c.Module()->MessageText = "中文 😀; ";
  EXPECT_EQ(Message(c), u"中文 😀; ");

  Variant five =
      Variant::ArrayOf({Variant("0001"), Variant("C1"), Variant("ADMIN"), Variant(), Variant("X")});
  EXPECT_THROW(c.Execute(five), VariantBoundsError);
  EXPECT_EQ(counts.created, 1);
}

TEST_F(ControllerTest, FreeModuleOnce) {
  {
    TDLLBTSvrCtrller c;
    EXPECT_THROW(c.Execute(Params()), Exception);
    c.FreeModule();
    EXPECT_EQ(c.Module(), nullptr);
    EXPECT_EQ(counts.destroyed, 1);
    c.FreeModule();
    EXPECT_EQ(Result(c), u"-1");
  }
  EXPECT_EQ(counts.destroyed, 1);
  {
    std::unique_ptr<TDLLBaseSvrController> c(DLLSvrControllerClass());
    EXPECT_THROW(c->Execute(Params()), Exception);
  }
  EXPECT_EQ(counts.created, 2);
  EXPECT_EQ(counts.destroyed, 2);
}

// GetSvrController lets no exception out to its C caller: whatever keeps it
// from making a controller, the caller gets null and the alert log the reason.
TEST_F(ControllerTest, GetSvrControllerReturnsNullAndLogsWhyWhenItCannotMakeOne) {
  struct Case {
    const char* name;
    ControllerClass controller_class;
    const char* logged;
  };
  const Case cases[] = {
      {"no controller class", nullptr, "Not Assign \"DLLSvrControllerClass\" varible"},
      {"a standard exception",
       []() -> TDLLBaseSvrController* { throw std::runtime_error("no memory for the controller"); },
       "no memory for the controller"},
      {"an exception of no standard type", []() -> TDLLBaseSvrController* { throw 42; },
       "an unknown exception"},
  };
  testing::TestInstallation inst;
  const ControllerClass saved = DLLSvrControllerClass;
  for (const Case& c : cases) {
    DLLSvrControllerClass = c.controller_class;
    TDLLBaseSvrController* controller = GetSvrController();
    DLLSvrControllerClass = saved;
    EXPECT_EQ(controller, nullptr) << c.name;
    delete controller;
    std::string log;
    for (const auto& file : std::filesystem::directory_iterator(GetInstallBasePath() + "/Log"))
      log += testing::ReadFile(file.path().string());
    EXPECT_NE(log.find(c.logged), std::string::npos) << c.name << "\n" << log;
    EXPECT_NE(log.find(" on GetSvrController "), std::string::npos) << log;
  }
  std::unique_ptr<TDLLBaseSvrController> made(GetSvrController());
  EXPECT_NE(made, nullptr);
}

// Standard output and error of a shell command; fails the test when it fails.
std::string CommandOutput(const std::string& cmd) {
  std::string out;
  EXPECT_EQ(testing::RunCommand(cmd + " 2>&1", &out), 0) << cmd << "\n" << out;
  return out;
}

// Both builds of the plug-in.
std::vector<std::string> PluginFiles() {
  return {testing::BuildFile("lib/GLEX07S.so"), testing::BuildFile("lib/second-build/GLEX07S.so")};
}

TEST(PluginExportsTest, OnlyGetSvrController) {
  for (const std::string& file : PluginFiles()) {
    EXPECT_EQ(testing::ExportedSymbols(file), std::set<std::string>{"T GetSvrController"}) << file;
  }
}

// The plug-ins run on servers without a display: they link neither Qt nor the
// language library's converter nor the UI library (they load those at run
// time when needed), directly or through another library.
TEST(PluginExportsTest, LinksNeitherQtNorOpenCC) {
  for (const std::string& file : PluginFiles()) {
    const std::string out = CommandOutput("ldd '" + file + "'");
    EXPECT_NE(out.find("libc.so"), std::string::npos) << out;
    EXPECT_EQ(out.find("Qt"), std::string::npos) << file << "\n" << out;
    EXPECT_EQ(out.find("opencc"), std::string::npos) << file << "\n" << out;
    EXPECT_EQ(out.find("qrvui"), std::string::npos) << file << "\n" << out;
  }
}

}  // namespace
}  // namespace qrv
