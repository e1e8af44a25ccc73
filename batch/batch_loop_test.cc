// The batch phase: the row loop over qryMain with its hooks, skipped rows,
// progress calls and messages, and the phase without a loop.
#include <gtest/gtest.h>

#include <algorithm>

#include "batch/batch_module.h"
#include "platform/codepage.h"
#include "tests/support/test_job.h"

namespace qrv::testing {
namespace {

using Calls = std::vector<std::string>;

// Fixture with its own installation and a recording job per test; job_.calls holds every hook and
// progress call of the run in order, which PhaseCalls slices.
class BatchLoopTest : public ::testing::Test {
 protected:
  // The calls of the batch phase: everything after PrepareBatch.
  Calls PhaseCalls() const {
    // Keeps what follows the first PrepareBatch; the result is empty both when PrepareBatch never
    // ran and when nothing came after it.
    auto it = std::find(job_.calls.begin(), job_.calls.end(), "PrepareBatch");
    return it == job_.calls.end() ? Calls{} : Calls(it + 1, job_.calls.end());
  }
  // The HTML run log that CloseRun saved in the installation's log directory.
  std::string Log() const { return ReadFile(inst_.LogDir() + "0001A.htm"); }
  TestInstallation inst_;
  RecordingJob job_;
};

// Four rows: ADMIN, U2 (blank after trimming), U3 (null) and U4. Step comes before the key check,
// so steps 2 and 3 appear with no hooks after them, and only ADMIN and U4 commit.
TEST_F(BatchLoopTest, RowWithABlankKeyFieldIsSkippedButStepsTheGauge) {
  inst_.ExecCompany("INSERT INTO ADMMF (MF001,MF002) VALUES ('U2','   '),('U3',NULL),('U4','x');");
  job_.main_sql = "SELECT MF001 AS A, MF002 AS B FROM $$ADMMF ORDER BY MF001";
  job_.key_fields = "A,B";
  job_.Run(Params());
  // The gauge's range 0..4 comes from RecordCount of the fully fetched query, blank rows included.
  const Calls expected = {"BeforeAllBatch",
                          "Start 批处理进度显示 批处理处理进度-[0001] 0..4",
                          "Step 1",
                          "BeforeOneBatch ADMIN",
                          "RunOneBatch ADMIN",
                          "DoOneBatch ADMIN",
                          "AfterOneBatch ADMIN",
                          "Step 2",
                          "Step 3",
                          "Step 4",
                          "BeforeOneBatch U4",
                          "RunOneBatch U4",
                          "DoOneBatch U4",
                          "AfterOneBatch U4",
                          "AfterAllBatch connected",
                          "Finished"};
  EXPECT_EQ(PhaseCalls(), expected);
  EXPECT_EQ(job_.MessageText, "Commits: 2 Records, RollBacks: 0 Records; ");
  // BatchLoop disconnects the session even after a normal end.
  EXPECT_FALSE(job_.dbBatch.Connected());
}

TEST_F(BatchLoopTest, BeforeOneBatchFalseSkipsTheTransaction) {
  inst_.ExecCompany("INSERT INTO ADMMF (MF001) VALUES ('U2');");
  job_.main_sql = "SELECT MF001 FROM $$ADMMF ORDER BY MF001";
  // ADMIN is refused, so it gets no RunOneBatch and no commit; only U2 is inserted and counted.
  job_.before_one = [this] { return job_.Row() != "ADMIN"; };
  job_.do_one = [this] { job_.InsertClass(job_.Row()); };
  job_.Run(Params());
  const Calls expected = {"BeforeAllBatch",   "Start 批处理进度显示 批处理处理进度-[0001] 0..2",
                          "Step 1",           "BeforeOneBatch ADMIN",
                          "Step 2",           "BeforeOneBatch U2",
                          "RunOneBatch U2",   "DoOneBatch U2",
                          "AfterOneBatch U2", "AfterAllBatch connected",
                          "Finished"};
  EXPECT_EQ(PhaseCalls(), expected);
  EXPECT_EQ(SqlValue(CompanyDb(inst_), "SELECT group_concat(MQ001) FROM CMSMQ"), "U2");
  EXPECT_EQ(job_.MessageText, "Commits: 1 Records, RollBacks: 0 Records; ");
}

// The message table's text for 100017 replaces the default, showing that the table is read before
// the default is used.
TEST_F(BatchLoopTest, EmptyResult) {
  inst_.ExecSystem("UPDATE MSGCHT SET MSG='表: 无数据' WHERE TYPE='B' AND ID='100017';");
  job_.main_sql = "SELECT MF001 FROM $$ADMMF WHERE 1=0";
  job_.Run(Params());
  // Eof right after First: only BeforeAllBatch runs, with no Start, Step or AfterAllBatch.
  EXPECT_EQ(PhaseCalls(), Calls{"BeforeAllBatch"});
  // The lookup message comes first; CloseRun appends the counts message after the batch phase.
  EXPECT_EQ(job_.MessageText, "表: 无数据; Commits: 0 Records, RollBacks: 0 Records; ");
  EXPECT_NE(Log().find(Gbk("\r\n表: 无数据\r\n" + std::string(69, '='))), std::string::npos);
  EXPECT_FALSE(job_.dbBatch.Connected());
}

// No main_sql, so SQLLineCount is 0 and BatchLoop returns before BeforeAllBatch; message 100016 is
// deleted, so LookupMessage falls back to the default text.
TEST_F(BatchLoopTest, NoStatement) {
  inst_.ExecSystem("DELETE FROM MSGCHT WHERE ID='100016';");
  job_.Run(Params());
  EXPECT_EQ(PhaseCalls(), Calls{});
  EXPECT_EQ(job_.MessageText, "未指定SQL命令; Commits: 0 Records, RollBacks: 0 Records; ");
  EXPECT_NE(Log().find(Gbk("\r\n未指定SQL命令\r\n" + std::string(69, '='))), std::string::npos);
  // Regression: this path used to leave the session connected with the
  // message query open, which kept other writers out of the system database.
  EXPECT_FALSE(job_.dbBatch.Connected());
  // A write to the system database right after the run shows that the closed session no longer
  // holds the message query's read.
  EXPECT_NO_THROW(inst_.ExecSystem("UPDATE CMSSY SET SY003='02' WHERE SY002='SYS015';"));
}

// A Big5 installation: the framework's own notice (used when the message
// table lacks it) goes into the run log in Traditional characters.
TEST(BatchLoopBig5Test, NoticeOfTheRunLogInTraditionalCharacters) {
  // Code page 950 makes LogText give the Traditional form of 100017's default text, and the log's
  // bytes are in that code page.
  E2EOptions options;
  options.db_code_page = "950";
  TestInstallation inst(options);
  RecordingJob job;
  inst.ExecSystem("DELETE FROM MSGCHT WHERE ID='100017';");
  job.main_sql = "SELECT MF001 FROM $$ADMMF WHERE 1=0";
  job.Run(Params());
  const std::string log = ReadFile(inst.LogDir() + "0001A.htm");
  std::string big5, bad;
  // The expected text is encoded by the same encoder the log uses; bad names whatever it could not
  // encode.
  ASSERT_TRUE(CodePageEncoder::For("950").Encode("\r\n無符合的信息!!\r\n", big5, &bad)) << bad;
  EXPECT_NE(log.find(big5), std::string::npos);
}

// ADMIN's BeforeOneBatch throws, so no transaction runs; U2 commits and then its AfterOneBatch
// throws. Both errors are caught inside the loop, and the run still reaches Finished.
TEST_F(BatchLoopTest, ExceptionInAHookIsLoggedAndTheLoopGoesOn) {
  inst_.ExecCompany("INSERT INTO ADMMF (MF001) VALUES ('U2');");
  job_.main_sql = "SELECT MF001 FROM $$ADMMF ORDER BY MF001";
  job_.before_one = [this] {
    if (job_.Row() == "ADMIN") throw Exception("before one failed");
    return true;
  };
  job_.do_one = [this] { job_.InsertClass(job_.Row()); };
  job_.after_one = [] { throw Exception("after one failed"); };
  job_.Run(Params());
  EXPECT_EQ(job_.MessageText, "Commits: 1 Records, RollBacks: 0 Records; ");
  // U2's batch was committed before its AfterOneBatch raised.
  EXPECT_EQ(SqlValue(CompanyDb(inst_), "SELECT group_concat(MQ001) FROM CMSMQ"), "U2");
  // The order in the log is ADMIN's hook error, U2's commit, U2's hook error, then CloseRun's
  // separator line.
  const std::string body =
      "\r\nBeforeOneBatch or AfterOneBatch Error!!\r\nCommit !!\r\n"
      "BeforeOneBatch or AfterOneBatch Error!!\r\n" +
      std::string(69, '=');
  EXPECT_NE(Log().find(body), std::string::npos) << Log();
  EXPECT_EQ(PhaseCalls().back(), "Finished");
}

// On ADMIN the hook leaves its own transaction open. RunOneBatch then cannot start one and raises,
// and the loop's catch logs this as a hook error, with no rollback counted.
TEST_F(BatchLoopTest, TransactionThatCannotStartIsAHookErrorNotARollback) {
  inst_.ExecCompany("INSERT INTO ADMMF (MF001) VALUES ('U2');");
  job_.main_sql = "SELECT MF001 FROM $$ADMMF ORDER BY MF001";
  // The hook leaves a transaction of its own open, so the batch's cannot start.
  job_.before_one = [this] {
    // The transaction opened here is never ended by the hook, so U2's batch fails to start in the
    // same way.
    if (job_.Row() == "ADMIN") {
      job_.dbBatch.StartTransaction();
      job_.InsertClass("OWN");
    }
    return true;
  };
  job_.do_one = [this] { job_.InsertClass(job_.Row()); };
  job_.Run(Params());
  // Nothing ran or was counted for either row: the open transaction blocks
  // U2's batch too, and AfterOneBatch is skipped for both.
  EXPECT_EQ(job_.MessageText, "Commits: 0 Records, RollBacks: 0 Records; ");
  const Calls calls = PhaseCalls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "DoOneBatch ADMIN"), 0);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "AfterOneBatch ADMIN"), 0);
  EXPECT_EQ(Log().find("RollBack !!"), std::string::npos) << Log();
  const std::string body =
      "\r\nBeforeOneBatch or AfterOneBatch Error!!\r\nBeforeOneBatch or AfterOneBatch Error!!\r\n" +
      std::string(69, '=');
  EXPECT_NE(Log().find(body), std::string::npos) << Log();
}

// Both RunInTransaction and the loop catch with (...), so an int and a string literal are handled
// like any other exception.
TEST_F(BatchLoopTest, ExceptionsOfAnyTypeAreCaught) {
  inst_.ExecCompany("INSERT INTO ADMMF (MF001) VALUES ('U2');");
  job_.main_sql = "SELECT MF001 FROM $$ADMMF ORDER BY MF001";
  // A batch that throws something not derived from std::exception is rolled
  // back and counted; a hook that does so is logged; the loop goes on.
  job_.do_one = [this] {
    job_.InsertClass(job_.Row());
    // ADMIN's insert comes before the throw and is rolled back; only U2's insert survives.
    if (job_.Row() == "ADMIN") throw 42;
  };
  job_.after_one = [this] {
    if (job_.Row() == "U2") throw "after one failed";
  };
  job_.Run(Params());
  EXPECT_EQ(job_.MessageText, "Commits: 1 Records, RollBacks: 1 Records; ");
  EXPECT_EQ(SqlValue(CompanyDb(inst_), "SELECT group_concat(MQ001) FROM CMSMQ"), "U2");
  // ADMIN's rollback, U2's commit, then U2's AfterOneBatch error: a hook error after a commit does
  // not undo it.
  const std::string body =
      "\r\nRollBack !!\r\nCommit !!\r\nBeforeOneBatch or AfterOneBatch Error!!\r\n" + std::string(69, '=');
  EXPECT_NE(Log().find(body), std::string::npos) << Log();
  EXPECT_EQ(PhaseCalls().back(), "Finished");
}

TEST_F(BatchLoopTest, FailingBatchIsRolledBackAndCounted) {
  inst_.ExecCompany("INSERT INTO ADMMF (MF001) VALUES ('U2');");
  job_.main_sql = "SELECT MF001 FROM $$ADMMF ORDER BY MF001";
  // The insert runs before the throw, so ADMIN's row must be rolled back for the table to hold
  // only U2.
  job_.do_one = [this] {
    job_.InsertClass(job_.Row());
    if (job_.Row() == "ADMIN") throw Exception("batch failed");
  };
  job_.Run(Params());
  EXPECT_EQ(job_.MessageText, "Commits: 1 Records, RollBacks: 1 Records; ");
  EXPECT_EQ(SqlValue(CompanyDb(inst_), "SELECT group_concat(MQ001) FROM CMSMQ"), "U2");
  EXPECT_NE(Log().find("\r\nRollBack !!\r\nCommit !!\r\n"), std::string::npos);
}

TEST_F(BatchLoopTest, WithoutLoop) {
  // With LoopMode off, RunBatchPhase calls RunNoLoop. Run still creates frmStatus, but Start and
  // Step are never called, and no transaction runs, so both counts stay 0.
  job_.loop_mode = false;
  job_.main_sql = "SELECT MF001 FROM $$ADMMF";
  job_.Run(Params());
  // The window is created but never shown.
  EXPECT_EQ(PhaseCalls(), (Calls{"BeforeAllBatch", "DoBatch", "AfterAllBatch connected"}));
  EXPECT_FALSE(job_.dbBatch.Connected());
  EXPECT_EQ(job_.MessageText, "Commits: 0 Records, RollBacks: 0 Records; ");
}

}  // namespace
}  // namespace qrv::testing
