// The SQL services: statement stamping, the table prefix, positional
// parameters, message look-up and the counted transactions around a batch.
#include <gtest/gtest.h>

#include "batch/batch_module.h"
#include "platform/datetime.h"
#include "tests/support/fault_env.h"
#include "tests/support/test_job.h"

namespace qrv::testing {
namespace {

// A module with the run values stamping reads; no session is needed.
void SetStampValues(TdmBatch& m, DBKind db_type) {
  // Stamping reads only these fields, so a bare module with them set is enough. The StampDate "T"
  // keeps the clock out of the expected strings.
  m.DBType = db_type;
  m.CompanyID = "C01";
  m.UserID = "U1";
  m.UserGroup = "G1";
  m.StampDate = "T";
}

// Each case stamps one statement and compares the whole text. An UPDATE gets COMPANY, MODIFIER,
// MODI_DATE and a FLAG step inserted after its upper-case " SET ", with the FLAG expression
// spelled for each database kind. An INSERT is trimmed and gets COMPANY, CREATOR, USR_GROUP,
// CREATE_DATE and FLAG 1 added to its column list, and also to its VALUES list or just before the
// FROM of its SELECT.
TEST(StampSQLTest, Forms) {
  struct Case {
    DBKind db_type;
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      // UPDATE, per database kind.
      {kMSSQL, "UPDATE $$ACTMA SET MA003='x' WHERE MA001='1'",
       "UPDATE $$ACTMA SET COMPANY='C01', MODIFIER='U1', MODI_DATE='T',  "
       "FLAG=(convert(int,$$ACTMA.FLAG))%999+1,"
       "MA003='x' WHERE MA001='1'"},
      {kOracle, "UPDATE $$ACTMA SET MA003='x' WHERE MA001='1'",
       "UPDATE $$ACTMA SET COMPANY='C01', MODIFIER='U1', MODI_DATE='T',  FLAG=MOD($$ACTMA.FLAG+1,1000), "
       "MA003='x' WHERE MA001='1'"},
      {kSQLite, "UPDATE $$ACTMA SET MA003='x' WHERE MA001='1'",
       "UPDATE $$ACTMA SET COMPANY='C01', MODIFIER='U1', MODI_DATE='T',  FLAG=(CAST($$ACTMA.FLAG AS "
       "INTEGER))%999+1,"
       "MA003='x' WHERE MA001='1'"},
      {kPostgreSQL, "UPDATE $$ACTMA SET MA003='x' WHERE MA001='1'",
       "UPDATE $$ACTMA SET COMPANY='C01', MODIFIER='U1', MODI_DATE='T',  FLAG=(CAST($$ACTMA.FLAG AS "
       "INTEGER))%999+1,"
       "MA003='x' WHERE MA001='1'"},
      // A lower-case " set " is not split at: the stamp lands at the end.
      {kMSSQL, "UPDATE $$ACTMA set MA003='x'",
       "UPDATE $$ACTMA set MA003='x' SET COMPANY='C01', MODIFIER='U1', MODI_DATE='T',  "
       "FLAG=(convert(int,$$ACTMA.FLAG))%999+1,"},
      // INSERT with VALUES, and with SELECT ... FROM.
      {kMSSQL, "  INSERT INTO $$T (A,B) VALUES ('1',:B)  ",
       "INSERT INTO $$T (A,B,COMPANY,CREATOR,USR_GROUP,CREATE_DATE,FLAG) VALUES "
       "('1',:B,'C01','U1','G1','T',1)"},
      {kOracle, "INSERT INTO $$T (A,B) SELECT A,B FROM $$S WHERE X=1",
       "INSERT INTO $$T (A,B,COMPANY,CREATOR,USR_GROUP,CREATE_DATE,FLAG) SELECT A,B ,'C01','U1','G1','T',1 "
       "FROM  "
       "$$S WHERE X=1"},
  };
  // A fresh module per case, so no stamp value carries over from the case before.
  for (const Case& c : cases) {
    TdmBatch m;
    SetStampValues(m, c.db_type);
    EXPECT_EQ(m.StampSQL(c.in), c.out) << c.db_type << " " << c.in;
  }
}

// A non-blank override replaces the run's value. Every value is quoted with its single quotes
// doubled, so O'Neil becomes 'O''Neil' and 2024' becomes '2024'''.
TEST(StampSQLTest, OverridesAndQuotes) {
  TdmBatch m;
  SetStampValues(m, kMSSQL);
  m.StampCompany = "  ";  // blank: the run's own company
  m.StampUser = "O'Neil";
  m.StampGroup = "SG";
  m.StampDate = "2024'";
  EXPECT_EQ(m.StampSQL("INSERT INTO T (A) VALUES (1)"),
            "INSERT INTO T (A,COMPANY,CREATOR,USR_GROUP,CREATE_DATE,FLAG) VALUES "
            "(1,'C01','O''Neil','SG','2024''',1)");
}

// With StampDate empty, the stamp takes the time as year, month, day, hours, minutes, seconds and
// milliseconds.
TEST(StampSQLTest, TimeComesFromTheClockWithoutAStampDate) {
  DateTime d = 0;
  TryEncodeDate(2024, 5, 6, d);
  FaultEnv env;
  ScopedDefaultEnv scoped_env(&env);
  // The clock returns the day plus 7 h 8 min 9 s and 0.123 s, each as a fraction of a day, so the
  // stamp reads 20240506, then 070809, then 123.
  env.SetClock([d] { return d + (7 * 3600 + 8 * 60 + 9) / 86400.0 + 0.123 / 86400; });
  for (DBKind kind : {kMSSQL, kSQLite, kPostgreSQL}) {
    // No session: the server-time query fails and the local time stands.
    TdmBatch m;
    SetStampValues(m, kind);
    m.StampDate = "";
    EXPECT_EQ(m.StampSQL("INSERT INTO T (A) VALUES (1)"),
              "INSERT INTO T (A,COMPANY,CREATOR,USR_GROUP,CREATE_DATE,FLAG) VALUES "
              "(1,'C01','U1','G1','20240506070809123',1)")
        << kind;
    // The time used is kept in RunDate as the same 17-digit text.
    EXPECT_EQ(m.RunDate, "20240506070809123");
  }
}

// SetSQL stores the text as the query's single line. It stamps that line only when StampStatements
// is set and the first word, in any case and after leading blanks, contains INSERT or UPDATE. An
// UPDATE later in the statement does not count.
TEST(SetSQLTest, StampsByTheFirstWord) {
  struct Case {
    const char* in;
    bool stamp_statements;
    bool stamped;
  };
  const Case cases[] = {
      {"SELECT * FROM $$ACTMA", true, false}, {" insert into T (A) values (1)", true, true},
      {"UPDATED_VIEW SET A=1", true, true},  // containment, not equality
      {"UPDATE T SET A=1", false, false},     {"DELETE FROM T WHERE A IN (SELECT 'UPDATE')", true, false},
  };
  for (const Case& c : cases) {
    TdmBatch m;
    SetStampValues(m, kMSSQL);
    m.StampStatements = c.stamp_statements;
    EXPECT_TRUE(m.SetSQL(*m.qryOther, c.in));
    ASSERT_EQ(m.qryOther->SQLLineCount(), 1) << c.in;
    // The expected stamped form comes from StampSQL itself, so this test checks only which
    // statements are stamped.
    EXPECT_EQ(m.qryOther->SQLLine(0), c.stamped ? m.StampSQL(c.in) : std::string(c.in)) << c.in;
  }
}

// ---- the table prefix ------------------------------------------------------

TEST(ApplyTablePrefixTest, PrefixPerKindAndName) {
  struct Case {
    DBKind db_type;
    const char* database;
    const char* line;
    const char* expected;
  };
  // A $$ before a table name becomes the database name plus ".." on MSSQL, or plus "." on Oracle,
  // DB2 and PostgreSQL. With a blank name only the marker is dropped and the line is trimmed. A
  // line without $$ is kept exactly as it was.
  const Case cases[] = {
      {kMSSQL, "ERP01", "SELECT * FROM $$ACTMA A JOIN $$ACTMB B",
       "SELECT * FROM ERP01..ACTMA A JOIN ERP01..ACTMB B"},
      {kOracle, "ERP01", "SELECT * FROM $$ACTMA A JOIN $$ACTMB B",
       "SELECT * FROM ERP01.ACTMA A JOIN ERP01.ACTMB B"},
      {kDB2, "ERP01", "SELECT * FROM $$ACTMA", "SELECT * FROM ERP01.ACTMA"},
      {kMSSQL, "", "  SELECT * FROM $$ACTMA  ", "SELECT * FROM ACTMA"},
      {kOracle, "   ", "  SELECT * FROM $$ACTMA  ", "SELECT * FROM ACTMA"},
      // The name as checked, without the blanks around it.
      {kMSSQL, " ERP01\t", "SELECT * FROM $$ACTMA", "SELECT * FROM ERP01..ACTMA"},
      {kPostgreSQL, "  ERP01  ", "SELECT * FROM $$ACTMA", "SELECT * FROM ERP01.ACTMA"},
      {kMSSQL, "ERP01", "  WHERE A='$'  ", "  WHERE A='$'  "},  // no marker: untouched, not trimmed
      // The stamped UPDATE of the documented example, prefixed in both places.
      {kMSSQL, "ERP01",
       "UPDATE $$ACTMA SET COMPANY='C01', MODIFIER='U1', MODI_DATE='T',  "
       "FLAG=(convert(int,$$ACTMA.FLAG))%999+1,"
       "MA003='x' WHERE MA001='1'",
       "UPDATE ERP01..ACTMA SET COMPANY='C01', MODIFIER='U1', MODI_DATE='T',  "
       "FLAG=(convert(int,ERP01..ACTMA.FLAG))%999+1,MA003='x' WHERE MA001='1'"},
  };
  for (const Case& c : cases) {
    TdmBatch m;
    m.DBType = c.db_type;
    m.DataBaseName = c.database;
    m.qryMain->AddSQL(c.line);
    // "All" walks every query the session owns; here only qryMain holds a line.
    m.ApplyTablePrefix("All");
    EXPECT_EQ(m.qryMain->SQLLine(0), c.expected) << c.db_type << " " << c.line;
  }
}

// The name picks queries without regard to case. A query's own name selects just that query, an
// unknown name selects none, and "all" selects every query the session owns, including one the job
// added.
TEST(ApplyTablePrefixTest, QueryNameSelectsTheQueries) {
  struct Case {
    const char* name;
    bool main, other, job;
  };
  const Case cases[] = {
      {"qrymain", true, false, false},
      {"QRYOTHER", false, true, false},
      {"qryNothing", false, false, false},
      {"all", true, true, true},
  };
  for (const Case& c : cases) {
    TdmBatch m;
    m.DataBaseName = "X";
    db::Query& job_query = m.AddQuery("qryJob");
    for (db::Query* q : {m.qryMain, m.qryOther, &job_query}) {
      q->AddSQL("SELECT 1");
      q->AddSQL("FROM $$T");
    }
    m.ApplyTablePrefix(c.name);
    EXPECT_EQ(m.qryMain->SQLLine(1), c.main ? "FROM X..T" : "FROM $$T") << c.name;
    EXPECT_EQ(m.qryOther->SQLLine(1), c.other ? "FROM X..T" : "FROM $$T") << c.name;
    EXPECT_EQ(job_query.SQLLine(1), c.job ? "FROM X..T" : "FROM $$T") << c.name;
    // A line without the marker stays as it is, whichever queries were picked.
    EXPECT_EQ(m.qryMain->SQLLine(0), "SELECT 1");
  }
}

// A database name with two dots, a semicolon, a blank or a quote inside raises. It is rejected
// before any line is rewritten, so the marker remains.
TEST(ApplyTablePrefixTest, DatabaseNameThatIsNotAnIdentifierRaises) {
  for (const char* name : {"X..Y", "X;DROP TABLE T", "X Y", "X'"}) {
    TdmBatch m;
    m.DataBaseName = name;
    m.qryMain->AddSQL("SELECT * FROM $$T");
    EXPECT_THROW(m.ApplyTablePrefix("All"), Exception) << name;
    EXPECT_EQ(m.qryMain->SQLLine(0), "SELECT * FROM $$T") << name;
  }
}

// ---- on the installation's databases ----------------------------------------

class ConnectedTest : public ::testing::Test {
 protected:
  // Each test runs on the company database DEMO01 as ADMIN of company C1. The asserts stop any
  // test whose session did not connect or is not SQLite, since the SQL below is written for
  // SQLite.
  void SetUp() override {
    job_.DataBaseName = "DEMO01";
    job_.UserID = "ADMIN";
    job_.SetCompanyID("C1");
    ASSERT_TRUE(job_.dbBatch.Connected());
    ASSERT_EQ(job_.DBType, kSQLite);
    job_.UserGroup = "G1";
    job_.LogEnabled = true;
    job_.OpenLog();
  }
  // The log lines written after the head.
  std::vector<std::string> Body() const {
    const std::vector<std::string>& lines = job_.LogLines->Lines();
    // The first seven lines are the head that OpenLog writes, so a test's own lines start at index
    // 7; this expects at least seven lines.
    return std::vector<std::string>(lines.begin() + 7, lines.end());
  }
  std::string Classes(const std::string& code) const {
    // How many CMSMQ rows of the company database carry the code in MQ001, as text: "1" when the
    // row was kept, "0" when it was not.
    return SqlValue(CompanyDb(inst_), "SELECT COUNT(*) FROM CMSMQ WHERE MQ001='" + code + "'");
  }
  TestInstallation inst_;
  RecordingJob job_;
};

// OpenWithParams binds the array's values to the parameters in the order they appear in the SQL,
// :A first.
TEST_F(ConnectedTest, OpenWithParamsBindsInOrder) {
  db::Query& q = *job_.qryOther;
  job_.SetSQL(q, "SELECT MF001, MF004 FROM $$ADMMF WHERE MF001=:A AND MF004=:B");
  // The prefix is applied after SetSQL, by the query's own name, so $$ADMMF resolves to the
  // session's table.
  job_.ApplyTablePrefix("qryOther");
  EXPECT_TRUE(job_.OpenWithParams(q, Variant::ArrayOf({Variant("ADMIN"), Variant("G1")})));
  ASSERT_FALSE(q.Eof());
  EXPECT_EQ(q.FieldByName("MF001").AsString(), "ADMIN");

  // Surplus values are ignored.
  EXPECT_TRUE(job_.OpenWithParams(q, Variant::ArrayOf({Variant("ADMIN"), Variant("G1"), Variant("more")})));
  EXPECT_FALSE(q.Eof());

  // One value too few: a notice, false, and the open query is left alone.
  EXPECT_FALSE(job_.OpenWithParams(q, Variant::ArrayOf({Variant("ADMIN")})));
  EXPECT_TRUE(q.Active());
  EXPECT_EQ(q.FieldByName("MF004").AsString(), "G1");
  // The notice goes to MessageText with "; " after it, and to the log as a line of its own.
  EXPECT_EQ(job_.MessageText, "注意 !! Sql 参数值传不够 .....; ");
  EXPECT_EQ(Body(), std::vector<std::string>{"注意 !! Sql 参数值传不够 ....."});
  EXPECT_FALSE(job_.OpenWithParams(q, Variant("not an array")));
}

// The bind type follows the variant type: small integers and bytes bind as integers, currency and
// single as reals, and a date as its text. SQLite's typeof shows what arrived.
TEST_F(ConnectedTest, OpenWithParamsBindsByVariantType) {
  db::Query& q = *job_.qryTemp;
  job_.SetSQL(
      q,
      "SELECT typeof(:A) AS TA, typeof(:B) AS TB, typeof(:C) AS TC, typeof(:D) AS TD, typeof(:E) AS TE, "
      ":F AS F");
  DateTime d = 0;
  TryEncodeDate(2003, 1, 31, d);
  ASSERT_TRUE(job_.OpenWithParams(
      q, Variant::ArrayOf({Variant::SmallInt(3), Variant::Byte(7), Variant::Currency(15000),
                           Variant::Single(1.5f), Variant(true), Variant::Date(d)})));
  EXPECT_EQ(q.FieldByName("TA").AsString(), "integer");
  EXPECT_EQ(q.FieldByName("TB").AsString(), "integer");
  EXPECT_EQ(q.FieldByName("TC").AsString(), "real");
  EXPECT_EQ(q.FieldByName("TD").AsString(), "real");
  EXPECT_EQ(q.FieldByName("TE").AsString(), "text");  // any other type goes as its text
  // A date without a time comes back with a time part of zeros.
  EXPECT_EQ(q.FieldByName("F").AsString(), "2003-01-31 00:00:00");
}

// A statement that is not a SELECT is executed, not opened, so the query is inactive afterwards.
// Stamping is off, so the INSERT runs with only its two columns.
TEST_F(ConnectedTest, OpenWithParamsExecutesWhatIsNotASelect) {
  job_.StampStatements = false;
  db::Query& q = *job_.qryOther;
  job_.SetSQL(q, "INSERT INTO $$CMSMQ (MQ001,MQ002) VALUES (:A,:B)");
  job_.ApplyTablePrefix("qryOther");
  EXPECT_TRUE(job_.OpenWithParams(q, Variant::ArrayOf({Variant("Z1"), Variant("z")})));
  EXPECT_FALSE(q.Active());
  EXPECT_EQ(Classes("Z1"), "1");
}

// The stamped INSERT writes the run's company C1, user ADMIN, group G1, the StampDate and FLAG 1.
// The UPDATE then sets MODIFIER to the changed user U2 on both rows.
TEST_F(ConnectedTest, StampedStatementsRunOnSQLite) {
  job_.StampDate = "20240506";
  job_.InsertClass("S1");
  EXPECT_EQ(SqlValue(CompanyDb(inst_),
                     "SELECT COMPANY||'/'||CREATOR||'/'||USR_GROUP||'/'||CREATE_DATE||'/'||FLAG FROM CMSMQ"),
            "C1/ADMIN/G1/20240506/1");
  // S2 is inserted outside the job with FLAG 999, to show how the step wraps.
  inst_.ExecCompany("INSERT INTO CMSMQ (MQ001,FLAG) VALUES ('S2',999);");
  job_.UserID = "U2";
  job_.SetSQL(*job_.qryOther, "UPDATE $$CMSMQ SET MQ002='new' WHERE MQ001 IN ('S1','S2')");
  job_.ApplyTablePrefix("qryOther");
  job_.qryOther->ExecSQL();
  // FLAG runs 1..999: 1 -> 2, 999 -> 1.
  EXPECT_EQ(SqlValue(CompanyDb(inst_),
                     "SELECT group_concat(MQ001||':'||FLAG||':'||MODIFIER||':'||MQ002) FROM "
                     "(SELECT * FROM CMSMQ ORDER BY MQ001)"),
            "S1:2:U2:new,S2:1:U2:new");
}

// Look-up order: the message table's text for the type and code; else the default, trimmed; else,
// when the default is blank, a text naming the type and code. None of these sets MessageText.
TEST_F(ConnectedTest, LookupMessageFallbacks) {
  // 900001 is added and 100017 removed, so the three calls hit a found row, a missing row with a
  // default, and a missing row with a blank default.
  inst_.ExecSystem(
      "INSERT INTO MSGCHT VALUES ('B','900001','表中文字'); DELETE FROM MSGCHT WHERE ID='100017';");
  std::string text;
  job_.LookupMessage("B", "900001", text, "default");
  EXPECT_EQ(text, "表中文字");
  job_.LookupMessage("B", "900002", text, "  默认文字  ");
  EXPECT_EQ(text, "默认文字");
  job_.LookupMessage("B", "100017", text, " ");
  EXPECT_EQ(text, "MessageType: B\rMessageCode: 100017");
  EXPECT_EQ(job_.MessageText, "");
}

// When the look-up itself fails, the text is emptied rather than left stale or set to the default.
// The error goes to MessageText in parentheses ending "); ", and ResultText becomes "E;-1; ".
TEST(LookupMessageTest, FailureBecomesAMessage) {
  TdmBatch m;  // never connected: the message query cannot run
  std::string text = "stale";
  m.LookupMessage("B", "100016", text, "未指定SQL命令");
  EXPECT_EQ(text, "");
  ASSERT_GE(m.MessageText.size(), 4u);
  EXPECT_EQ(m.MessageText.front(), '(');
  EXPECT_EQ(m.MessageText.substr(m.MessageText.size() - 3), "); ");
  EXPECT_EQ(m.ResultText, "E;-1; ");
}

// ---- counted transactions -----------------------------------------------------

TEST_F(ConnectedTest, RunOneBatchAndRunSingleBatch) {
  // Each body inserts its code, then may request a rollback, raise, or both.
  enum Work { kCommit, kRaise, kRequest, kRequestThenRaise };
  struct Case {
    const char* code;
    bool single;
    bool count_commits;
    Work body;
    bool result;  // of RunSingleBatch
    int64_t commits, rollbacks;
    bool kept;
    std::vector<std::string> log;
  };
  // RunOneBatch: with CountCommits on, a commit and a rollback after a raise are both counted and
  // logged; with it off, the commit is silent. A requested rollback is neither counted nor logged.
  // RunSingleBatch counts and logs its commit even with CountCommits off, returns false after a
  // raise, and returns true after a requested rollback, which is also neither counted nor logged.
  const Case cases[] = {
      {"A1", false, false, kCommit, true, 0, 0, true, {}},
      {"A2", false, true, kCommit, true, 1, 0, true, {"Commit !!"}},
      {"A3", false, true, kRaise, true, 0, 1, false, {"RollBack !!"}},
      {"A4", false, true, kRequest, true, 0, 0, false, {}},
      {"A5", false, true, kRequestThenRaise, true, 0, 1, false, {"RollBack !!"}},
      {"B1", true, false, kCommit, true, 1, 0, true, {"Commit !!"}},
      {"B2", true, false, kRaise, false, 0, 1, false, {"RollBack !!"}},
      {"B3", true, false, kRequest, true, 0, 0, false, {}},
  };
  for (const Case& c : cases) {
    // The counters are reset and the log reopened for each case, so the counts and Body hold only
    // this case's work.
    job_.CommitCount = job_.RollbackCount = 0;
    job_.CountCommits = c.count_commits;
    job_.OpenLog();
    auto body = [&] {
      job_.InsertClass(c.code);
      if (c.body == kRequest || c.body == kRequestThenRaise) job_.RollbackRequested = true;
      // The insert comes before the raise, so a kept row proves a commit and a missing row proves
      // a rollback.
      if (c.body == kRaise || c.body == kRequestThenRaise) throw Exception("batch failed");
    };
    bool result = true;
    if (c.single) {
      job_.do_single = body;
      result = job_.RunSingleBatch();
    } else {
      job_.do_one = body;
      job_.RunOneBatch();
    }
    EXPECT_EQ(result, c.result) << c.code;
    EXPECT_EQ(job_.CommitCount, c.commits) << c.code;
    EXPECT_EQ(job_.RollbackCount, c.rollbacks) << c.code;
    EXPECT_EQ(Classes(c.code), c.kept ? "1" : "0") << c.code;
    EXPECT_EQ(Body(), c.log) << c.code;
    // Whatever the outcome, no transaction is left open for the next case.
    EXPECT_FALSE(job_.dbBatch.InTransaction()) << c.code;
    // Regression: a batch that asked for rollback and then raised used to
    // leave its request behind, so the next batch was rolled back silently.
    EXPECT_FALSE(job_.RollbackRequested) << c.code;
  }
}

}  // namespace
}  // namespace qrv::testing
