// The run template, the parameter gate, messages, the log switch and the run
// log file, on a real installation (registry file, profile, SQLite databases).
#include "batch/batch_module.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/datetime.h"
#include "tests/support/fault_env.h"
#include "tests/support/test_job.h"

namespace qrv::testing {
namespace {

using Calls = std::vector<std::string>;

// Each test gets a fresh installation, a RecordingJob whose calls vector records every template
// step it passes, and a FaultEnv installed as the default environment for the test's lifetime.
class RunTest : public ::testing::Test {
 protected:
  explicit RunTest(E2EOptions options = {}) : inst_(options) {}
  // The log name is QueueID + LogSuffix + ".htm", so the default parameters give "0001A.htm" and
  // an empty suffix gives "0001.htm" (see LogFileNameWithoutSuffix).
  std::string LogFile(const std::string& name = "0001A.htm") const { return inst_.LogDir() + name; }
  bool AnyLogFile() const {
    // The existence check comes first because the throwing std::filesystem::is_empty raises an
    // error on a missing path, and a closed gate may never create the directory at all.
    return std::filesystem::exists(inst_.LogDir()) && !std::filesystem::is_empty(inst_.LogDir());
  }
  TestInstallation inst_;
  RecordingJob job_;
  FaultEnv env_;  // the clock, for a test that sets one
  // Declared after env_, so it is built after it and destroyed before it, and never points at a
  // destroyed environment.
  ScopedDefaultEnv scoped_env_{&env_};
};

TEST_F(RunTest, OneRowRunsTheTemplateThenTheLoopInOrder) {
  job_.main_sql = "SELECT MF001 FROM $$ADMMF";
  job_.do_one = [this] { job_.InsertClass("K1"); };
  job_.Run(Params());
  // The progress range 0..1 comes from the single row of main_sql. "AfterAllBatch connected" shows
  // the batch connection is still open in AfterAllBatch; it is closed only afterwards.
  const Calls expected = {"InitBatch",
                          "StartServices",
                          "CheckParams",
                          "CheckJobParams",
                          "StartCaseService",
                          "PrepareBatch",
                          "BeforeAllBatch",
                          "Start 批处理进度显示 批处理处理进度-[0001] 0..1",
                          "Step 1",
                          "BeforeOneBatch ADMIN",
                          "RunOneBatch ADMIN",
                          "DoOneBatch ADMIN",
                          "AfterOneBatch ADMIN",
                          "AfterAllBatch connected",
                          "Finished"};
  EXPECT_EQ(job_.calls, expected);
  EXPECT_FALSE(job_.dbBatch.Connected());
  EXPECT_EQ(job_.MessageText, "Commits: 1 Records, RollBacks: 0 Records; ");
  // ResultText gains one "E;-1; " per message entry, and the commit summary is the only entry
  // here.
  EXPECT_EQ(job_.ResultText, "E;-1; ");
  // The group comes from the user's MF004 in ADMMF (compare UserIdIsBoundNotPasted, which inserts
  // 'G2').
  EXPECT_EQ(job_.UserGroup, "G1");
  // The stamped INSERT really reached the company database, with its stamps.
  EXPECT_EQ(SqlValue(CompanyDb(inst_), "SELECT COMPANY||'/'||CREATOR||'/'||USR_GROUP||'/'||FLAG FROM CMSMQ"),
            "C1/ADMIN/G1/1");
}

// A blank user and a whitespace-only batch id are each reported, and the gate stops the run right
// after CheckParams.
TEST_F(RunTest, MissingUserAndBatchCloseTheGate) {
  ParamValues p;
  p.user = "";
  job_.batch_id = "  ";
  job_.main_sql = "SELECT MF001 FROM $$ADMMF";
  job_.Run(Params(p));
  EXPECT_EQ(job_.MessageText, "No UserID !!; No BatchID !!; Commits: 0 Records, RollBacks: 0 Records; ");
  // There are three entries, one for each missing value and one for the summary, and each adds
  // "E;-1; ".
  EXPECT_EQ(job_.ResultText, "E;-1; E;-1; E;-1; ");
  // Neither the job's parameter check nor its preparation nor the batch phase.
  EXPECT_EQ(job_.calls, (Calls{"InitBatch", "StartServices", "CheckParams"}));
  EXPECT_FALSE(job_.dbBatch.Connected());
  EXPECT_FALSE(AnyLogFile());
}

TEST_F(RunTest, JobParameterCheckFailingClosesTheGate) {
  // CheckJobParams fails without a message of its own, so only the summary appears.
  job_.job_params_ok = false;
  job_.Run(Params());
  EXPECT_EQ(job_.calls, (Calls{"InitBatch", "StartServices", "CheckParams", "CheckJobParams"}));
  EXPECT_EQ(job_.MessageText, "Commits: 0 Records, RollBacks: 0 Records; ");
  EXPECT_FALSE(AnyLogFile());
}

class RunWithoutServicesTest : public RunTest {
 protected:
  // The installation registers no services, so a job that asks for the checker cannot start it.
  RunWithoutServicesTest() : RunTest(NoServices()) {}
  static E2EOptions NoServices() {
    E2EOptions o;
    o.register_services = false;
    return o;
  }
};

TEST_F(RunWithoutServicesTest, FailedServiceStartClosesTheGate) {
  job_.flags = kServiceChecker;
  job_.main_sql = "SELECT MF001 FROM $$ADMMF";
  job_.Run(Params());
  EXPECT_EQ(job_.calls, (Calls{"InitBatch", "StartServices", "CheckParams"}));
  // The service failure is reported during CheckParams, ahead of the summary.
  EXPECT_EQ(job_.MessageText, "无法启动后端检查员(Checker); Commits: 0 Records, RollBacks: 0 Records; ");
  EXPECT_FALSE(job_.dbBatch.Connected());
  EXPECT_FALSE(AnyLogFile());
}

TEST(CheckParamsTest, EveryMissingValueIsReported) {
  TdmBatch m;
  // SQLite's dialect has an empty version_query, so only the missing values can fail.
  m.DBType = kSQLite;  // no version query
  m.LogEnabled = true;
  m.OpenLog();
  EXPECT_FALSE(m.CheckParams());
  EXPECT_EQ(m.MessageText,
            "No UserID !!; No DataBaseName !!; No CompanyID !!; No BatchID !!; No QueueID !!; ");
  EXPECT_EQ(m.ResultText.size(), 5 * std::string("E;-1; ").size());
  // The head has 5 lines, then the title and the separator, which makes 7 (indexes 0..6), then 5
  // messages: 12 in all, with the first message at index 7.
  ASSERT_EQ(m.LogLines->Count(), 12);
  EXPECT_EQ((*m.LogLines)[7], "No UserID !!");
}

TEST(CheckParamsTest, VersionQueryFailureOnMSSQL) {
  // SQL Server does have a version query; with no session it fails, and CheckParams returns false.
  TdmBatch m;  // no session: the version query cannot run
  m.DBType = kMSSQL;
  m.UserID = m.DataBaseName = m.CompanyID = m.BatchID = m.QueueID = "x";
  m.LogEnabled = true;
  m.OpenLog();
  EXPECT_FALSE(m.CheckParams());
  EXPECT_EQ(m.MessageText, "Can not find @@version !!; ");
  // The log line is matched exactly, with its two spaces before "!!", separately from the message
  // text.
  EXPECT_EQ(m.LogLines->Lines().back(), "Can not find @@version  !!");
  EXPECT_EQ(m.SQLVersion, "");
}

// A quote in the user id matches literally, and an id shaped like a condition matches no row, so
// UserGroup stays empty.
TEST_F(RunTest, UserIdIsBoundNotPasted) {
  inst_.ExecCompany("INSERT INTO ADMMF (MF001,MF004) VALUES ('O''Brien','G2');");
  ParamValues p;
  p.user = "O'Brien";
  job_.Run(Params(p));
  EXPECT_EQ(job_.UserGroup, "G2");
  p.user = "x' OR '1'='1";
  job_.Run(Params(p));
  EXPECT_EQ(job_.UserGroup, "");
}

// AddMessage trims its text, skips any text already contained in MessageText and appends "; ".
// ResultText still gains an entry for each of the 4 calls, skipped ones included. A
// whitespace-only text clears both.
TEST(AddMessageTest, EntriesDedupAndClear) {
  TdmBatch m;
  m.AddMessage("  first  ");
  m.AddMessage("second");
  m.AddMessage("first");
  m.AddMessage("irst");  // contained in the text already: not repeated
  EXPECT_EQ(m.MessageText, "first; second; ");
  EXPECT_EQ(m.ResultText, "E;-1; E;-1; E;-1; E;-1; ");
  m.AddMessage(" \t\r\n");
  EXPECT_EQ(m.MessageText, "");
  EXPECT_EQ(m.ResultText, "");
}

// Element 0 of JobParams is the switch and element 1 is reserved. Only a trimmed, upper-case "N"
// turns the log off; "n" and "" keep it on. Any shape other than an array of two scalars turns it
// off, and InitBatch always zeroes ServiceFlags.
TEST(InitBatchTest, LogSwitch) {
  struct Case {
    const char* name;
    Variant job;
    bool log;
  };
  const Case cases[] = {
      {"N with blanks", JobArray(" N "), false},
      {"lower-case n", JobArray("n"), true},
      {"Y", JobArray("Y"), true},
      {"empty", JobArray(""), true},
      {"not an array", Variant("N"), false},
      {"empty variant", Variant(), false},
      {"one element", Variant::ArrayOf({Variant("Y")}), false},
      {"switch is null", Variant::ArrayOf({Variant::Null(), Variant("")}), false},
      {"reserved is an array", Variant::ArrayOf({Variant("Y"), Variant::ArrayOf({Variant("")})}), false},
  };
  for (const Case& c : cases) {
    TdmBatch m;
    m.ServiceFlags = 15;
    // Starting from the opposite of the expected value proves InitBatch sets it in every case.
    m.LogEnabled = !c.log;
    m.JobParams = c.job;
    m.InitBatch();
    EXPECT_EQ(m.LogEnabled, c.log) << c.name;
    EXPECT_EQ(m.ServiceFlags, 0u) << c.name;
  }
}

TEST_F(RunTest, TwoRunsOnOneModuleStartFromZero) {
  job_.main_sql = "SELECT MF001 FROM $$ADMMF";
  int n = 0;
  // Each pass inserts a distinct key (K1, then K2), so both rows can be stored.
  job_.do_one = [&] { job_.InsertClass("K" + std::to_string(++n)); };
  job_.Run(Params());
  job_.Run(Params());
  // The second run's summary counts 1 commit, not 2, so the counters restart; the table still
  // holds both rows.
  EXPECT_EQ(job_.MessageText, "Commits: 1 Records, RollBacks: 0 Records; ");
  EXPECT_EQ(job_.ResultText, "E;-1; ");
  EXPECT_EQ(SqlValue(CompanyDb(inst_), "SELECT COUNT(*) FROM CMSMQ"), "2");
}

TEST_F(RunTest, ShortParameterArrayRaisesBeforeTheTemplate) {
  Variant five =
      Variant::ArrayOf({Variant("0001"), Variant("C1"), Variant("ADMIN"), JobArray(), Variant("DEMO01")});
  // Reading a missing element of the parameter array throws before InitBatch, so nothing is
  // recorded, messaged or logged.
  EXPECT_THROW(job_.Run(five), VariantBoundsError);
  EXPECT_TRUE(job_.calls.empty());
  EXPECT_EQ(job_.MessageText, "");
  EXPECT_EQ(job_.ResultText, "");
  EXPECT_FALSE(AnyLogFile());
}

TEST_F(RunTest, ExceptionInTheBatchPhaseStillClosesTheRun) {
  job_.main_sql = "SELECT MF001 FROM $$ADMMF";
  job_.before_all = [] { throw Exception("before all failed"); };
  // The batch phase still writes the summary, disconnects and saves the log before rethrowing.
  EXPECT_THROW(job_.Run(Params()), Exception);
  EXPECT_EQ(job_.MessageText, "Commits: 0 Records, RollBacks: 0 Records; ");
  EXPECT_FALSE(job_.dbBatch.Connected());
  std::string log = ReadFile(LogFile());
  // The summary is the last log line before the footer.
  EXPECT_NE(log.find("Commits: 0 Records, RollBacks: 0 Records; \r\n</PRE>"), std::string::npos);
}

TEST_F(RunTest, ExceptionInTheTemplateEndsTheRunWithoutClosing) {
  job_.prepare = [this] {
    job_.WriteLog("from the failed run");
    throw Exception("prepare failed");
  };
  // A failure in PrepareBatch propagates without a summary or a log, and the batch phase never
  // starts.
  EXPECT_THROW(job_.Run(Params()), Exception);
  EXPECT_EQ(job_.MessageText, "");
  EXPECT_FALSE(AnyLogFile());
  EXPECT_EQ(std::find(job_.calls.begin(), job_.calls.end(), "BeforeAllBatch"), job_.calls.end());

  // The failed run's buffer is gone: a next run whose gate stays closed
  // writes no log at all.
  job_.prepare = nullptr;
  // With the gate closed, nothing written in the failed run may surface in a new log file.
  job_.job_params_ok = false;
  job_.Run(Params());
  EXPECT_EQ(job_.MessageText, "Commits: 0 Records, RollBacks: 0 Records; ");
  EXPECT_FALSE(AnyLogFile());
}

// ---- the run log file ------------------------------------------------------

DateTime At20240506_070809() {
  DateTime d = 0;
  TryEncodeDate(2024, 5, 6, d);
  // DateTime counts days; the time of day is added as a fraction: 7*3600+8*60+9 = 25689 seconds
  // out of 86400.
  return d + (7 * 3600 + 8 * 60 + 9) / 86400.0;
}

TEST_F(RunTest, LogFileBytes) {
  env_.SetClock([] { return At20240506_070809(); });
  job_.main_sql = "SELECT MF001 FROM $$ADMMF";
  job_.do_one = [this] {
    job_.WriteLog("first\r\nsecond");
    job_.WriteLog("中文 😀");
  };
  job_.Run(Params());
  // A text holding "\r\n" stays one entry and is written as-is. GBK holds the first characters;
  // the emoji it cannot hold becomes a decimal character reference. "Commit !!" follows the loop.
  const std::string expected =
      "<HTML>\r\n<BODY>\r\n<BODY BGCOLOR=\"#FFFFFF\" TEXT=\"#0000FF\" BACKGROUND=\"rightbg.gif\">\r\n"
      "<FONT SIZE=3>\r\n<PRE>\r\nLogFile of TESTJOB User :ADMIN DateTime: 2024-05-06 07:08:09\r\n" +
      std::string(69, '=') + "\r\nfirst\r\nsecond\r\n" + Gbk("中文 ") + "&#128512;\r\nCommit !!\r\n" +
      std::string(69, '=') +
      "\r\nCommits: 1 Records, RollBacks: 0 Records; \r\n</PRE>\r\n<CENTER>\r\n"
      "<A HREF=\"https://www.korvanta.com/\"><IMG SRC=\"logos64.gif\" ALT=\"Korvanta\" border=0></A>\r\n"
      "</CENTER>\r\n</BODY>\r\n</HTML>\r\n";
  EXPECT_EQ(ReadFile(LogFile()), expected);
  // A successful save resets the log, so no buffer is left.
  EXPECT_EQ(job_.LogLines, nullptr);
}

TEST_F(RunTest, LogFileNameWithoutSuffix) {
  ParamValues p;
  p.suffix = "";
  job_.Run(Params(p));
  EXPECT_TRUE(Exists(LogFile("0001.htm")));
  EXPECT_FALSE(Exists(LogFile("0001A.htm")));
}

TEST_F(RunTest, LogSwitchNWritesNoFileAndNoMessage) {
  ParamValues p;
  p.job = JobArray("N");
  job_.main_sql = "SELECT MF001 FROM $$ADMMF";
  job_.Run(Params(p));
  // With the switch at N, saving neither writes a file nor reports a write error.
  EXPECT_EQ(job_.MessageText, "Commits: 1 Records, RollBacks: 0 Records; ");
  EXPECT_FALSE(AnyLogFile());
}

// The suffix makes the name fail IsPlainFileName, so the log is refused and nothing lands outside
// the log directory. The first message is the one a job with no main_sql gives.
TEST_F(RunTest, SuffixWithAPathSeparatorIsAWriteError) {
  ParamValues p;
  p.suffix = "/../../escape";
  job_.Run(Params(p));
  EXPECT_EQ(job_.MessageText,
            "未指定SQL命令; Commits: 0 Records, RollBacks: 0 Records; Write To LogFile Error!!; ");
  EXPECT_FALSE(Exists(inst_.Root() + "/escape.htm"));
  EXPECT_FALSE(Exists(inst_.ServerPath() + "escape.htm"));
}

TEST_F(RunTest, LogFileThatCannotBeWrittenIsAWriteError) {
  // A directory in the file's place makes the final write fail.
  std::filesystem::create_directories(LogFile());  // a directory in the file's place
  job_.Run(Params());
  EXPECT_EQ(job_.MessageText,
            "未指定SQL命令; Commits: 0 Records, RollBacks: 0 Records; Write To LogFile Error!!; ");
  // Refusing resets the log, so no buffer survives a failed save either.
  EXPECT_EQ(job_.LogLines, nullptr);
}

TEST_F(RunTest, LogDirectoryThatCannotBeCreatedIsAWriteError) {
  // A file stands where the log directory should be.
  std::filesystem::create_directories(inst_.ServerPath());
  {
    std::FILE* f = std::fopen((inst_.ServerPath() + "BatchLog").c_str(), "wb");
    // The "wb" mode creates an empty file, which keeps ForceDirectories from making the log
    // directory.
    std::fclose(f);
  }
  job_.Run(Params());
  // Only the write-error entry is asserted, since the rest of the message is not the concern here.
  EXPECT_NE(job_.MessageText.find("Write To LogFile Error!!; "), std::string::npos);
}

class RunWithoutLogPathTest : public RunTest {
 protected:
  RunWithoutLogPathTest() : RunTest(NoLogPath()) {}
  static E2EOptions NoLogPath() {
    E2EOptions o;
    // Without a log path the installation leaves LogDir empty.
    o.log_path = false;
    return o;
  }
};

TEST_F(RunWithoutLogPathTest, EmptyLogDirIsAWriteError) {
  job_.main_sql = "SELECT MF001 FROM $$ADMMF";
  job_.Run(Params());
  EXPECT_EQ(job_.LogDir, "");
  EXPECT_EQ(job_.MessageText, "Commits: 1 Records, RollBacks: 0 Records; Write To LogFile Error!!; ");
  // There are two entries, the summary and the write error, so there are two "E;-1; ".
  EXPECT_EQ(job_.ResultText, "E;-1; E;-1; ");
}

TEST_F(RunWithoutLogPathTest, LogOffNeedsNoDirectory) {
  ParamValues p;
  p.job = JobArray("N");
  job_.main_sql = "SELECT MF001 FROM $$ADMMF";
  job_.Run(Params(p));
  // With logging off, SaveLog returns before it ever looks at LogDir.
  EXPECT_EQ(job_.MessageText, "Commits: 1 Records, RollBacks: 0 Records; ");
}

}  // namespace
}  // namespace qrv::testing
