// The batch framework as the second build holds it (this test binary links
// the second build's constant): the stamp time is the run date, bit 1 starts
// the variable manager and reads the system information from it, bit 2
// starts the tally service without reading.
#include <gtest/gtest.h>

#include <string>

#include "batch/this_build.h"
#include "platform/codepage.h"
#include "tests/support/test_job.h"

namespace qrv::testing {
namespace {

TEST(SecondBuildFrameworkTest, IsTheSecondBuild) { EXPECT_EQ(ThisBuild().build, Build::kSecond); }

TEST(SecondBuildFrameworkTest, StampTimeIsTheRunDate) {
  TestInstallation inst;
  RecordingJob job;
  job.main_sql = "SELECT MF001 FROM $$ADMMF";
  job.do_one = [&job] { job.InsertClass("Z1"); };
  job.Run(Params());
  ASSERT_EQ(job.CommitCount, 1) << job.MessageText;
  ASSERT_EQ(job.RunDate.size(), 8u);
  EXPECT_EQ(SqlValue(CompanyDb(inst), "SELECT CREATE_DATE FROM CMSMQ WHERE MQ001='Z1'"), job.RunDate);
  EXPECT_NE(
      job.StampSQL("UPDATE $$ACTMA SET MA003='x' WHERE MA001='1'").find("MODI_DATE='" + job.RunDate + "'"),
      std::string::npos);
  job.StampDate = "20991231";
  EXPECT_NE(job.StampSQL("UPDATE $$ACTMA SET MA003='x'").find("MODI_DATE='20991231'"), std::string::npos);
}

TEST(SecondBuildFrameworkTest, ServiceBitsStartTheVariableManagerAndTheTallyService) {
  struct Case {
    unsigned flags;
    bool var_held, tally_held;
    const char* sys015;
  };
  const Case cases[] = {
      {kServiceTally, true, false, "01"},
      {kServiceTally2, false, true, ""},  // started, but the information comes from the variable manager only
      {kServiceTally | kServiceTally2, true, true, "01"},
  };
  TestInstallation inst;
  for (const Case& c : cases) {
    RecordingJob job;
    job.flags = c.flags;
    job.Run(Params());
    EXPECT_EQ(job.MessageText, "未指定SQL命令; Commits: 0 Records, RollBacks: 0 Records; ") << c.flags;
    EXPECT_EQ(!job.VarServer.Empty(), c.var_held) << c.flags;
    EXPECT_EQ(!job.TallyServer.Empty(), c.tally_held) << c.flags;
    EXPECT_EQ(job.GetSysValue("SYS015"), c.sys015) << c.flags;
  }
}

TEST(SecondBuildFrameworkTest, FailedStartsAddTheirMessages) {
  E2EOptions options;
  options.register_services = false;
  TestInstallation inst(options);
  // The tally service alone does not serve bit 1.
  RegisterProgId(inst, "TallyS.Class1", ServicesLibrary());
  struct Case {
    unsigned flags;
    const char* messages;
  };
  const Case cases[] = {
      {kServiceTally, "无法启动后端变量管理员(FirmKeepS); "},
      {kServiceTally | kServiceTally2, "无法启动后端变量管理员(FirmKeepS); "},
  };
  for (const Case& c : cases) {
    RecordingJob job;
    job.flags = c.flags;
    job.Run(Params());
    EXPECT_EQ(job.MessageText, std::string(c.messages) + "Commits: 0 Records, RollBacks: 0 Records; ")
        << c.flags;
    EXPECT_TRUE(job.VarServer.Empty());
    EXPECT_EQ(job.GetSysValue("SYS015"), "");
  }
  TestInstallation bare(options);
  RecordingJob job;
  job.flags = kServiceTally | kServiceTally2;
  job.Run(Params());
  EXPECT_EQ(job.MessageText,
            "无法启动后端变量管理员(FirmKeepS); 无法启动后端柜台(Tally); Commits: 0 Records, RollBacks: 0 "
            "Records; ");
}

// A Big5 installation whose language object cannot be created: the run
// log, a record of the run, keeps its own notice in Simplified characters
// after the reason (where a file's fixed text fails its writer).
TEST(SecondBuildFrameworkTest, RunLogGivesTheReasonWhenItsNoticeStaysSimplified) {
  E2EOptions options;
  options.db_code_page = "950";
  options.register_services = false;
  TestInstallation inst(options);
  inst.ExecSystem("DELETE FROM MSGCHT WHERE ID='100017';");
  RecordingJob job;
  job.main_sql = "SELECT MF001 FROM $$ADMMF WHERE 1=0";
  job.Run(Params());
  EXPECT_EQ(job.MessageText, "无符合的信息!!; Commits: 0 Records, RollBacks: 0 Records; ");
  const std::string log = ReadFile(inst.LogDir() + "0001A.htm");
  std::string notice, bad;
  // "无" has no Big5 form: the log writes it as a character reference.
  ASSERT_TRUE(CodePageEncoder::For("950").Encode("&#26080;符合的信息!!\r\n", notice, &bad)) << bad;
  const size_t reason = log.find("LingoS.Class1");
  ASSERT_NE(reason, std::string::npos) << log;
  EXPECT_LT(reason, log.find(notice)) << log;
}

}  // namespace
}  // namespace qrv::testing
