/*
 * Tests the data access layer: first its pure helpers (parameter markers, ODBC connection strings,
 * server timeouts), then Session and Query behaviour run once through the SQLite alias and once
 * through the ODBC alias on the same file, then SQLite-only matters such as company databases,
 * locks and LEN. Each fixture builds a fresh DbEnv: a temporary directory, databases made from the
 * demo schema, and a registry file that the session resolves aliases through. Checks of what
 * reached the disk go through RawExec and RawCount, which bypass the layer and use the C API
 * directly.
 */
#include "platform/db/database.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/db/backend.h"
#include "platform/float_format.h"
#include "platform/os.h"
#include "tests/support/fault_env.h"
#include "tests/support/files.h"
#include "tests/support/registry_file.h"
#include "tests/support/temp_dir.h"

namespace qrv::db {
namespace {

using ::testing::HasSubstr;

using testing::ReadFile;

// QRV_SCHEMA wins when set and non-empty; otherwise the schema is read from the demo directory
// under QRV_SOURCE_DIR, or under the current directory when that is unset.
std::string SchemaText() {
  const char* p = std::getenv("QRV_SCHEMA");
  std::string path = p && *p ? p : "";
  if (path.empty()) {
    const char* src = std::getenv("QRV_SOURCE_DIR");
    path = std::string(src ? src : ".") + "/demo/erp-schema.sql";
  }
  return ReadFile(path);
}

// Runs SQL on a file through the C API directly: the independent side of
// every check that something really reached (or did not reach) the disk.
void RawExec(const std::string& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* err = nullptr;
  // The message is copied before sqlite3_free, and the handle is closed before the assertion,
  // because a failing ASSERT returns from this helper and would otherwise leak both.
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
  std::string msg = err ? err : "";
  sqlite3_free(err);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << msg;
}

// Returns the first column of the first row, or -1 when the statement fails to prepare or yields
// no row. Opening read-only, without the create flag, keeps a check from creating a missing file.
int64_t RawCount(const std::string& file, const std::string& sql) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* st = nullptr;
  int64_t n = -1;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
    n = sqlite3_column_int64(st, 0);
  sqlite3_finalize(st);
  sqlite3_close(db);
  return n;
}

// A temporary installation: a system database and a company database C01
// made from the schema plus a small table of typed values, and a registry
// file with an SQLite alias ERP and an ODBC alias ERPODBC on the same file.
class DbEnv {
 public:
  DbEnv() {
    sys_ = dir_ + "/sys.db";
    const std::string schema = SchemaText();
    // Each row of T targets one conversion: row 2 has numeric text and a compact date, row 3 has
    // text padded with blanks and an unparsable date, row 4 has a REAL needing 17 digits and a
    // NULL date, and row 5 is all NULL.
    const std::string extra =
        "CREATE TABLE T (I INTEGER, R REAL, S TEXT, D TEXT);"
        "INSERT INTO T VALUES (1, 2.5, 'one', '2024-02-29 12:00:00');"
        "INSERT INTO T VALUES (2, 3.5, '42', '20240301');"
        "INSERT INTO T VALUES (3, -2.5, ' 1.25 ', 'x');"
        "INSERT INTO T VALUES (4, 0.30000000000000004, 'abc', NULL);"
        "INSERT INTO T VALUES (NULL, NULL, NULL, NULL);";
    RawExec(sys_, schema + extra);
    // Company database C01 sits beside the system database, holding one account that the attach
    // test reads back.
    RawExec(dir_ + "/C01.db", schema + "INSERT INTO ACTMA (MA001, MA003) VALUES ('1001', 'Cash');");
    // May be empty when the driver is absent. The ERPODBC alias is still written, and the
    // parameterized fixture skips its ODBC runs.
    odbc_driver_ = testing::SqliteOdbcDriver();
    WriteRegistry();
  }

  // Rewrites the whole file on each call, so aliases added through an earlier extra are dropped by
  // the next call.
  void WriteRegistry(const std::string& extra = "") {
    std::string reg = testing::kRegistryHeader;
    reg += "[HKEY_LOCAL_MACHINE\\Software\\QRV\\Aliases\\ERP]\r\n\"DRIVER\"=\"SQLITE\"\r\n\"PATH\"=\"" +
           sys_ + "\"\r\n\"BUSY TIMEOUT\"=\"200\"\r\n\r\n";
    reg +=
        "[HKEY_LOCAL_MACHINE\\Software\\QRV\\Aliases\\ERPODBC]\r\n\"DRIVER\"=\"ODBC\"\r\n"
        "\"CONNECTION STRING\"=\"DRIVER=" +
        odbc_driver_ + ";Database=" + sys_ + ";Timeout=200\"\r\n\r\n";
    reg += extra;
    WriteFileAtomically(registry_.Path(), reg);
  }

  const std::string& dir() const { return dir_; }
  const std::string& sys() const { return sys_; }
  const std::string& odbc_driver() const { return odbc_driver_; }

 private:
  // Declaration order matters: temp_ must exist before dir_ takes its path, and registry_ is built
  // from dir_.
  testing::TempDir temp_{"qrvdb"};
  std::string dir_ = temp_.Path();
  testing::ScopedRegistry registry_{dir_ + "/registry.reg"};
  std::string sys_, odbc_driver_;
};

// ---------------------------------------------------------------------------
// Parameter markers

TEST(ParseSqlParamsTest, MarkersOutsideLiteralsAndComments) {
  // A marker is a colon followed by an identifier. Markers inside single quotes, double quotes,
  // line comments or block comments are ignored, as are "::", a bare colon and a colon before a
  // space. Each occurrence gets its own position, keeping its case, even when names repeat.
  struct Case {
    const char* sql;
    const char* text;
    std::vector<std::string> names;
  } cases[] = {
      {"SELECT * FROM T WHERE A=:a AND B=:b_2", "SELECT * FROM T WHERE A=? AND B=?", {"a", "b_2"}},
      {"WHERE A=:x OR B=:X OR C=:x", "WHERE A=? OR B=? OR C=?", {"x", "X", "x"}},
      {"WHERE A=':no' AND B=:yes", "WHERE A=':no' AND B=?", {"yes"}},
      {"WHERE A='it''s :no' AND B=:yes", "WHERE A='it''s :no' AND B=?", {"yes"}},
      {"SELECT \"a:\"\"b:c\" FROM T WHERE X=:p", "SELECT \"a:\"\"b:c\" FROM T WHERE X=?", {"p"}},
      {"SELECT 1 -- :comment\r\nWHERE X=:p", "SELECT 1 -- :comment\r\nWHERE X=?", {"p"}},
      {"SELECT /* :c */ :p", "SELECT /* :c */ ?", {"p"}},
      {"SELECT a::int, b, ':' || :p", "SELECT a::int, b, ':' || ?", {"p"}},
      {"SELECT '12:30', : x, :", "SELECT '12:30', : x, :", {}},
      {"WHERE A=':unterminated", "WHERE A=':unterminated", {}},
      {"A=:p1,:p2)", "A=?,?)", {"p1", "p2"}},
  };
  for (const Case& c : cases) {
    ParsedSql p = ParseSqlParams(c.sql);
    EXPECT_EQ(p.text, c.text) << c.sql;
    EXPECT_EQ(p.names, c.names) << c.sql;
  }
  // PostgreSQL's numbered markers, where a "?" stands outside literals and
  // comments.
  EXPECT_EQ(NumberedParamMarks("SELECT '?', \"?\" /* ? */ FROM T WHERE A=? AND B=? -- ?\r\nOR C=?"),
            "SELECT '?', \"?\" /* ? */ FROM T WHERE A=$1 AND B=$2 -- ?\r\nOR C=$3");
}

// A value containing ';' or '}' is wrapped in braces with '}' doubled, an empty DATABASE NAME is
// left out, and the DSN argument is used only when no connection string is given. With neither,
// the error names the alias.
TEST(OdbcConnectionStringTest, ParametersBecomeAttributes) {
  StringList params;
  params.Add("USER NAME=sa");
  params.Add("PASSWORD=p;w}d");
  params.Add("DATABASE NAME=");
  EXPECT_EQ(OdbcConnectionString("A", "", "erp", params), "DSN=erp;UID=sa;PWD={p;w}}d}");
  params.SetValue("DATABASE NAME", "ERP01");
  params.SetValue("PASSWORD", "secret");
  EXPECT_EQ(OdbcConnectionString("A", "DRIVER=x;SERVER=s;", "ignored", params),
            "DRIVER=x;SERVER=s;UID=sa;PWD=secret;DATABASE=ERP01");
  EXPECT_EQ(OdbcConnectionString("A", "DSN=x", "", StringList()), "DSN=x");
  try {
    OdbcConnectionString("NODSN", "", "", params);
    FAIL();
  } catch (const DBEngineError& e) {
    EXPECT_THAT(e.what(), HasSubstr("Alias 'NODSN'"));
  }
}

// Missing parameters give the defaults and 0 is accepted. Negative values, units and leading
// blanks are rejected, with the alias named in the error.
TEST(ServerTimeoutsTest, SessionParametersOrDefaults) {
  StringList params;
  ServerTimeouts t = ServerTimeoutsOf("A", params);
  EXPECT_EQ(t.statement_seconds, kDefaultStatementTimeoutSeconds);
  EXPECT_EQ(t.login_seconds, kDefaultLoginTimeoutSeconds);
  params.Add("STATEMENT TIMEOUT=0");
  params.Add("LOGIN TIMEOUT=7");
  t = ServerTimeoutsOf("A", params);
  EXPECT_EQ(t.statement_seconds, 0);
  EXPECT_EQ(t.login_seconds, 7);
  for (const char* bad : {"-1", "5s", " 5"}) {
    params.SetValue("STATEMENT TIMEOUT", bad);
    try {
      ServerTimeoutsOf("ERP", params);
      ADD_FAILURE() << bad;
    } catch (const DBEngineError& e) {
      EXPECT_THAT(e.what(), HasSubstr("Alias 'ERP': STATEMENT TIMEOUT '")) << bad;
    }
  }
}

// ---------------------------------------------------------------------------
// Tests that run once through SQLite and once through ODBC.

class SessionTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    ASSERT_FALSE(env_.dir().empty());
    // GTEST_SKIP in SetUp skips the test body, so ODBC runs pass silently on machines without the
    // driver.
    if (IsOdbc() && env_.odbc_driver().empty())
      GTEST_SKIP() << "SQLite ODBC driver (libsqlite3odbc.so, Debian package libsqliteodbc) not found";
    session_.SetAliasName(IsOdbc() ? "ERPODBC" : "ERP");
    session_.Connect();
  }
  bool IsOdbc() const { return std::string(GetParam()) == "ODBC"; }

  DbEnv env_;
  // Declared after env_, so the session is destroyed first and closes its connection before the
  // temporary directory goes.
  Session session_;
};

TEST_P(SessionTest, ConnectsThroughTheRegistryAlias) {
  EXPECT_TRUE(session_.Connected());
  // DriverName equals the instantiation parameter, "SQLITE" or "ODBC", and becomes empty after
  // Disconnect.
  EXPECT_EQ(session_.DriverName(), GetParam());
  session_.Disconnect();
  EXPECT_FALSE(session_.Connected());
  EXPECT_EQ(session_.DriverName(), "");
}

TEST_P(SessionTest, FieldsAsTextIntegerFloatAndNull) {
  Query q(session_, "qryT");
  // "I IS NULL" sorts false before true, which puts the all-NULL row last.
  q.AddSQL("SELECT I, R, S, D FROM T ORDER BY I IS NULL, I");
  q.Open();
  ASSERT_FALSE(q.Eof());
  ASSERT_EQ(q.FieldCount(), 4);
  // Field lookup ignores case. FieldIndex returns -1 for an unknown name, whereas FieldByName
  // throws.
  EXPECT_EQ(q.FieldIndex("s"), 2);
  EXPECT_EQ(q.FieldIndex("nope"), -1);
  EXPECT_EQ(q.FieldByName("i").AsString(), "1");
  EXPECT_EQ(q.FieldByName("R").AsString(), "2.5");
  EXPECT_EQ(q.FieldByName("S").AsString(), "one");
  EXPECT_EQ(q.FieldByName("R").AsFloat(), 2.5);
  EXPECT_EQ(q.FieldByName("I").AsFloat(), 1.0);
  // Halves round to even: 2.5 gives 2 here, 3.5 gives 4 and -2.5 gives -2 below.
  EXPECT_EQ(q.FieldByName("R").AsInteger(), 2);  // halves round to even
  // A date-time reads as a day count with the time as a fraction: noon adds 0.5, and the compact
  // '20240301' reads one day later as 45352.0.
  EXPECT_DOUBLE_EQ(q.FieldByName("D").AsDateTime(), 45351.5);
  std::string line;
  for (int i = 0; i < 3; ++i) {
    q.FieldAt(i).AppendTo(line);
    line += '|';
  }
  EXPECT_EQ(line, "1|2.5|one|");
  EXPECT_EQ(q.FieldAt(1).AsView(), "2.5");
  q.Next();
  EXPECT_EQ(q.FieldByName("R").AsInteger(), 4);
  EXPECT_EQ(q.FieldByName("S").AsInteger(), 42);
  EXPECT_EQ(q.FieldByName("S").AsFloat(), 42.0);
  EXPECT_DOUBLE_EQ(q.FieldByName("D").AsDateTime(), 45352.0);
  q.Next();
  EXPECT_EQ(q.FieldByName("R").AsInteger(), -2);
  // Padded text converts to a float, but AsInteger rejects it because 1.25 is not a whole number,
  // and the error names the field.
  EXPECT_EQ(q.FieldByName("S").AsFloat(), 1.25);
  try {
    q.FieldByName("S").AsInteger();
    FAIL() << "' 1.25 ' read as a whole number";
  } catch (const DBEngineError& e) {
    EXPECT_THAT(e.what(), HasSubstr("field 'S'"));
  }
  EXPECT_THROW(q.FieldByName("D").AsDateTime(), DBEngineError);
  q.Next();
  // The general number format prints this value as "0.3", not in its 17-digit form, and AsString
  // agrees with FloatToStr.
  EXPECT_EQ(q.FieldByName("R").AsString(), FloatToStr(0.30000000000000004));
  EXPECT_EQ(q.FieldByName("R").AsString(), "0.3");
  try {
    q.FieldByName("S").AsFloat();
    FAIL() << "'abc' read as a number";
  } catch (const DBEngineError& e) {
    EXPECT_THAT(e.what(), HasSubstr("field 'S'"));
    EXPECT_THAT(e.what(), HasSubstr("'abc'"));
  }
  q.Next();
  // Every accessor reads NULL as empty text or zero rather than throwing.
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(q.FieldAt(i).IsNull());
    EXPECT_EQ(q.FieldAt(i).AsString(), "");
    EXPECT_EQ(q.FieldAt(i).AsInteger(), 0);
    EXPECT_EQ(q.FieldAt(i).AsFloat(), 0.0);
    EXPECT_EQ(q.FieldAt(i).AsDateTime(), 0.0);
  }
  q.Next();
  EXPECT_TRUE(q.Eof());
  // Past the last row, fields read as NULL.
  EXPECT_TRUE(q.FieldAt(0).IsNull());
  try {
    q.FieldByName("MISSING");
    FAIL();
  } catch (const DBEngineError& e) {
    EXPECT_THAT(e.what(), HasSubstr("Field 'MISSING' not found"));
  }
}

TEST_P(SessionTest, ParametersByNameAndPosition) {
  Query q(session_, "qryP");
  q.AddSQL("SELECT COUNT(*) AS N FROM T");
  q.AddSQL("WHERE (S = :s OR D = :S) AND S <> ':s' -- :comment");
  q.AddSQL("  AND (I = :i OR :i IS NULL)");
  // Four markers, one per occurrence (:s, :S, :i, :i). The ':s' inside the literal and the one in
  // the comment do not count.
  ASSERT_EQ(q.ParamCount(), 4);
  EXPECT_EQ(q.ParamName(1), "S");
  // Setting by name fills every occurrence regardless of case: "s" fills both :s and :S, and "I"
  // fills both :i, so only row 1 (S='one', I=1) matches.
  q.SetParam("s", Variant("one"));
  q.SetParam("I", Variant(1));
  q.Open();
  EXPECT_EQ(q.FieldByName("N").AsInteger(), 1);
  // Only the second occurrence changes: no row has S='one' and D='x'.
  q.SetParam(1, Variant("x"));
  q.SetParam(0, Variant("nothing"));
  q.Open();
  EXPECT_EQ(q.FieldByName("N").AsInteger(), 0);
  // NULL for :i (both occurrences) admits every I.
  q.SetParam("s", Variant("abc"));
  q.SetParam("i", Variant::Null());
  q.Open();
  EXPECT_EQ(q.FieldByName("N").AsInteger(), 1);
  EXPECT_THROW(q.SetParam("missing", Variant(1)), DBEngineError);
  // Positions run from 0 to 3.
  EXPECT_THROW(q.SetParam(4, Variant(1)), DBEngineError);
  // A statement change drops the values: unbound parameters are NULL.
  q.SetSQLLine(0, "SELECT COUNT(*) AS N FROM T");
  q.Open();
  EXPECT_EQ(q.FieldByName("N").AsInteger(), 0);
}

TEST_P(SessionTest, ValuesBindByVariantType) {
  Query ins(session_, "qryIns");
  ins.AddSQL("INSERT INTO T (I, R, S, D) VALUES (:i, :r, :s, :d)");
  struct Case {
    Variant i, r, s, d;
    const char *ti, *tr, *ts, *td;
  } cases[] = {
      {Variant(int64_t{9007199254740993}), Variant(0.1), Variant("中文"), Variant::Date(45351.25),
       "9007199254740993", "0.1", "中文", "2024-02-29 06:00:00"},
      {Variant::SmallInt(-5), Variant::Currency(12345), Variant(""), Variant(),  //
       "-5", "1.2345", "", ""},
      {Variant(true), Variant::Single(0.5f), Variant("a'b"), Variant::Null(),  //
       "1", "0.5", "a'b", ""},
  };
  Query sel(session_, "qrySel");
  sel.AddSQL("SELECT I, R, S, D FROM T WHERE I = :i AND S = :s");
  // Prepared once; each Open below reruns it with new values, and the query stays prepared
  // throughout.
  sel.Prepare();
  for (const Case& c : cases) {
    ins.SetParam("i", c.i);
    ins.SetParam("r", c.r);
    ins.SetParam("s", c.s);
    ins.SetParam("d", c.d);
    EXPECT_EQ(ins.ExecSQL(), 1);
    sel.SetParam(0, c.i);
    sel.SetParam(1, c.s);
    sel.Open();
    ASSERT_FALSE(sel.Eof()) << c.ti;
    EXPECT_EQ(sel.FieldAt(0).AsString(), c.ti);
    EXPECT_EQ(sel.FieldAt(1).AsString(), c.tr);
    EXPECT_EQ(sel.FieldAt(2).AsString(), c.ts);
    EXPECT_EQ(sel.FieldAt(3).AsString(), c.td);
    EXPECT_EQ(sel.FieldAt(3).IsNull(), std::string(c.td).empty());
    EXPECT_TRUE(sel.Prepared());
  }
}

TEST_P(SessionTest, StreamingFetchAllAndFirst) {
  Query q(session_, "qryRows");
  q.AddSQL("SELECT I FROM T WHERE I IS NOT NULL ORDER BY I");
  q.Open();
  // While streaming, RecordCount counts only the rows read so far.
  EXPECT_EQ(q.RecordCount(), 1);  // streaming: rows read so far
  q.First();                      // right after Open: nothing to do
  EXPECT_EQ(q.FieldAt(0).AsInteger(), 1);
  q.Next();
  EXPECT_EQ(q.RecordCount(), 2);
  // FetchAll buffers the remaining rows without moving the current row.
  q.FetchAll();
  EXPECT_EQ(q.RecordCount(), 4);
  EXPECT_EQ(q.FieldAt(0).AsInteger(), 2);  // FetchAll keeps the position
  // Row 1 was read before buffering began, so First has to rerun the statement, which yields the
  // same count of 4.
  q.First();                               // row 1 was not buffered: runs again
  EXPECT_EQ(q.FieldAt(0).AsInteger(), 1);
  EXPECT_EQ(q.RecordCount(), 4);
  std::vector<int64_t> seen;
  for (; !q.Eof(); q.Next()) seen.push_back(q.FieldAt(0).AsInteger());
  EXPECT_EQ(seen, (std::vector<int64_t>{1, 2, 3, 4}));
  q.First();  // from the buffer
  EXPECT_EQ(q.FieldAt(0).AsInteger(), 1);

  // Streaming First re-runs the statement.
  q.Open();
  q.Next();
  q.Next();
  q.First();
  EXPECT_EQ(q.FieldAt(0).AsInteger(), 1);

  Query empty(session_, "qryEmpty");
  empty.AddSQL("SELECT I FROM T WHERE I = 99");
  empty.Open();
  EXPECT_TRUE(empty.Eof());
  EXPECT_EQ(empty.RecordCount(), 0);
  empty.FetchAll();
  EXPECT_EQ(empty.RecordCount(), 0);
  EXPECT_TRUE(empty.Eof());
}

// Each row a streaming read stands on is reported to the default Env under
// the query's name, where a test stops a run; rows read at once are not.
TEST_P(SessionTest, StreamedRowsAreReportedToTheEnv) {
  testing::FaultEnv env;
  testing::ScopedDefaultEnv scoped(&env);
  Query q(session_, "qryRows");
  int first = 0;
  int64_t third = 0;
  // Names match regardless of case. The row-1 hook fires inside Open, and the row-3 hook on the
  // second Next, while that row is current.
  env.AtRow("QRYROWS", 1, [&] { ++first; });
  env.AtRow("qryRows", 3, [&] { third = q.FieldAt(0).AsInteger(); });
  q.AddSQL("SELECT I FROM T WHERE I IS NOT NULL ORDER BY I");
  q.Open();
  EXPECT_EQ(first, 1);
  q.Next();
  EXPECT_EQ(third, 0);
  q.Next();
  EXPECT_EQ(third, 3);
  third = 0;
  q.Open();
  // The rerun reports row 1 again through Open (first becomes 2), but rows read together by
  // FetchAll are not reported, so third stays 0.
  q.FetchAll();
  EXPECT_EQ(first, 2);
  EXPECT_EQ(third, 0);
}

TEST_P(SessionTest, PreparedQueryReopensWithNewValues) {
  Query q(session_, "qryOne");
  q.AddSQL("SELECT S FROM T WHERE I = :i");
  q.Prepare();
  for (int round = 0; round < 3; ++round) {
    for (int i = 1; i <= 4; ++i) {
      // Close precedes SetParam on each round.
      q.Close();
      q.SetParam("i", Variant(i));
      q.Open();
      ASSERT_FALSE(q.Eof());
      EXPECT_EQ(q.FieldAt(0).AsString(), (std::vector<std::string>{"one", "42", " 1.25 ", "abc"}[i - 1]));
    }
  }
  EXPECT_TRUE(q.Prepared());
  q.Unprepare();
  EXPECT_FALSE(q.Prepared());
  // Unprepare keeps the last value, i=4, so the row read is 'abc'.
  q.Open();  // values survive Unprepare
  EXPECT_EQ(q.FieldAt(0).AsString(), "abc");
  q.AddSQL("");  // a statement change closes and unprepares
  EXPECT_FALSE(q.Active());
  EXPECT_FALSE(q.Prepared());
}

// More rows than the ODBC cursor fetches at once, with NULLs of every kind
// and, amid them, values far longer than their declared size or their cell
// (SQLite enforces no VARCHAR length): a 10,000,000-character text in a
// VARCHAR(20), a text of 9,000 bytes, a blob of 5,000. Every value arrives
// whole, run again with another bound value, and empty. Through the SQLite
// ODBC driver, which cannot read a value of a block again, the result of
// numbers comes in blocks and the one with texts a row at a time.
TEST_P(SessionTest, ManyRowsArriveWholeWithNullsAndLongValues) {
  // Nulls fall on multiples of 7, 11, 13, 17 and 19. K=1234: the hex of 5,000,000 zero bytes is
  // 10,000,000 '0's; substr from position 3 drops two, and 'B' and 'E' add two, giving 10,000,000
  // characters. K=1235: 3000 '00' pairs become 3000 '文', which is 9000 UTF-8 bytes. K=1236: 5000
  // zero bytes.
  RawExec(env_.sys(),
          "CREATE TABLE B (K INTEGER PRIMARY KEY, I INTEGER, R REAL, S VARCHAR(20), X TEXT, Y BLOB);"
          "WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 2500) "
          "INSERT INTO B SELECT k, CASE WHEN k % 7 THEN k * 3 END, CASE WHEN k % 11 THEN k / 4.0 END, "
          "CASE WHEN k % 13 THEN 'S' || k END, CASE WHEN k % 17 THEN '中' || k END, "
          "CASE WHEN k % 19 THEN CAST('b' || k AS BLOB) END FROM n;"
          "UPDATE B SET S = 'B' || substr(hex(zeroblob(5000000)), 3) || 'E' WHERE K = 1234;"
          "UPDATE B SET X = replace(hex(zeroblob(3000)), '00', '文') WHERE K = 1235;"
          "UPDATE B SET Y = zeroblob(5000) WHERE K = 1236;");
  const std::string long_x = [] {
    std::string s;
    for (int i = 0; i < 3000; ++i) s += "文";
    return s;
  }();
  Query all(session_, "qryAll"), numbers(session_, "qryNumbers");
  all.AddSQL("SELECT K, I, R, S, X, Y FROM B WHERE K > :from ORDER BY K");
  numbers.AddSQL("SELECT K, I, R FROM B WHERE K > :from ORDER BY K");
  for (Query* q : {&all, &numbers}) {
    // A full run, a partial run and an empty run (no K exceeds 2500). Because k starts at from, it
    // ends at 2500 in all three.
    for (int from : {0, 2000, 2500}) {
      SCOPED_TRACE(q->Name() + " from " + std::to_string(from));
      q->SetParam("from", Variant(from));
      q->Open();
      int k = from;
      for (; !q->Eof(); q->Next()) {
        ++k;
        ASSERT_EQ(q->FieldAt(0).AsInteger(), k);
        ASSERT_EQ(q->FieldAt(1).IsNull(), k % 7 == 0) << k;
        if (k % 7) {
          ASSERT_EQ(q->FieldAt(1).AsInteger(), 3 * k);
        }
        ASSERT_EQ(q->FieldAt(2).IsNull(), k % 11 == 0) << k;
        if (k % 11) {
          ASSERT_EQ(q->FieldAt(2).AsFloat(), k / 4.0);
        }
        // The numbers query has only the first three columns.
        if (q == &numbers) continue;
        const std::string_view s = q->FieldAt(3).AsView(), x = q->FieldAt(4).AsView(),
                               y = q->FieldAt(5).AsView();
        if (k == 1234) {
          ASSERT_EQ(s.size(), 10000000u);
          EXPECT_EQ(s.substr(0, 3), "B00");
          EXPECT_EQ(s.substr(s.size() - 3), "00E");
        } else {
          ASSERT_EQ(q->FieldAt(3).IsNull(), k % 13 == 0) << k;
          ASSERT_EQ(s, k % 13 ? "S" + std::to_string(k) : "") << k;
        }
        ASSERT_EQ(q->FieldAt(4).IsNull(), k % 17 == 0) << k;
        ASSERT_EQ(x, k == 1235 ? long_x : k % 17 ? "中" + std::to_string(k) : "") << k;
        ASSERT_EQ(q->FieldAt(5).IsNull(), k % 19 == 0) << k;
        // AsView of a blob returns the raw bytes, including embedded zero bytes.
        ASSERT_EQ(y, k == 1236 ? std::string(5000, '\0') : k % 19 ? "b" + std::to_string(k) : "") << k;
      }
      EXPECT_EQ(k, 2500);
    }
  }
}

TEST_P(SessionTest, TransactionsReachTheFileOnlyWhenCommitted) {
  Query q(session_, "qryIns");
  q.AddSQL("INSERT INTO CMSSY (SY001, SY002, SY003) VALUES (:c, :n, 'v')");
  const std::string count = "SELECT COUNT(*) FROM CMSSY";

  session_.StartTransaction();
  EXPECT_TRUE(session_.InTransaction());
  // No nested transaction: a second StartTransaction throws.
  EXPECT_THROW(session_.StartTransaction(), DBEngineError);
  q.SetParam("c", Variant("C01"));
  q.SetParam("n", Variant("A"));
  q.ExecSQL();
  session_.Rollback();
  EXPECT_FALSE(session_.InTransaction());
  // RawCount opens its own connection, so it sees only committed rows.
  EXPECT_EQ(RawCount(env_.sys(), count), 0);

  session_.StartTransaction();
  // The values "C01" and "A" set before the rollback still hold, so the first committed row is
  // C01/A.
  q.ExecSQL();
  q.SetParam("n", Variant("B"));
  q.ExecSQL();
  session_.Commit();
  EXPECT_EQ(RawCount(env_.sys(), count), 2);
  EXPECT_THROW(session_.Commit(), DBEngineError);

  // Disconnect rolls back what is still open.
  session_.StartTransaction();
  q.SetParam("n", Variant("C"));
  q.ExecSQL();
  session_.Disconnect();
  EXPECT_EQ(RawCount(env_.sys(), count), 2);

  // Rows affected by UPDATE and DELETE.
  session_.Connect();
  Query u(session_, "qryUpd");
  u.AddSQL("UPDATE CMSSY SET SY003 = 'w' WHERE SY001 = 'C01'");
  // Both committed rows have SY001 'C01'; the row inserted before the disconnect was rolled back.
  EXPECT_EQ(u.ExecSQL(), 2);
  u.ClearSQL();
  u.AddSQL("DELETE FROM CMSSY WHERE SY001 = 'none'");
  EXPECT_EQ(u.ExecSQL(), 0);
}

TEST_P(SessionTest, CloseDatasetsAndSessionLifetime) {
  Query a(session_, "qryA"), b(session_, "qryB");
  a.AddSQL("SELECT I FROM T");
  b.AddSQL("SELECT S FROM T");
  a.Open();
  b.Open();
  EXPECT_EQ(session_.ActiveDatasetCount(), 2);
  session_.CloseDatasets();
  EXPECT_EQ(session_.ActiveDatasetCount(), 0);
  EXPECT_FALSE(a.Active());
  a.Open();
  session_.Disconnect();
  EXPECT_FALSE(a.Active());
  // Disconnect closes the query but keeps its statement; Open then fails until a new connection
  // exists.
  EXPECT_THROW(a.Open(), DBEngineError);  // not connected
  session_.Connect();
  a.Open();  // prepared again on the new connection
  EXPECT_FALSE(a.Eof());

  // A session that goes first leaves its queries detached, not dangling.
  auto s = std::make_unique<Session>();
  s->SetAliasName(session_.AliasName());
  s->Connect();
  auto orphan = std::make_unique<Query>(*s, "qryOrphan");
  orphan->AddSQL("SELECT I FROM T");
  orphan->Open();
  s.reset();
  // Destroying the session closes and detaches its queries, so a later Open throws instead of
  // touching a freed session.
  EXPECT_FALSE(orphan->Active());
  EXPECT_THROW(orphan->Open(), DBEngineError);
  orphan.reset();
}

TEST_P(SessionTest, ErrorsNameAliasAndQuery) {
  const std::string alias = session_.AliasName();
  Query q(session_, "qryBad");
  q.AddSQL("SELECT * FROM NO_SUCH_TABLE");
  try {
    // Errors carry the alias, the query name and the server's message, which also appears in the
    // first entry.
    q.Open();
    FAIL() << "a missing table opened";
  } catch (const DBEngineError& e) {
    EXPECT_THAT(e.what(), HasSubstr("Alias '" + alias + "'"));
    EXPECT_THAT(e.what(), HasSubstr("qryBad"));
    EXPECT_THAT(e.what(), HasSubstr("NO_SUCH_TABLE"));
    ASSERT_FALSE(e.Entries().empty());
    EXPECT_THAT(e.Entries()[0].message, HasSubstr("NO_SUCH_TABLE"));
  }
  EXPECT_FALSE(q.Active());

  // Open needs result columns; nothing is run.
  Query ins(session_, "qryIns");
  ins.AddSQL("INSERT INTO CMSSY (SY001, SY002) VALUES ('X', 'Y')");
  // Open refuses a statement without result columns before executing it, so the count stays 0.
  EXPECT_THROW(ins.Open(), DBEngineError);
  EXPECT_EQ(RawCount(env_.sys(), "SELECT COUNT(*) FROM CMSSY"), 0);

  // A key violation.
  ins.ExecSQL();
  try {
    ins.ExecSQL();
    FAIL() << "a duplicate key was inserted";
  } catch (const DBEngineError& e) {
    EXPECT_THAT(e.what(), HasSubstr("Alias '" + alias + "'"));
    EXPECT_THAT(e.what(), HasSubstr("UNIQUE"));
  }

  if (!IsOdbc()) {
    Query two(session_, "qryTwo");
    two.AddSQL("DELETE FROM CMSSY; DELETE FROM T");
    // A second statement in one text is rejected on the SQLite alias, and the first statement is
    // not run either: one row remains.
    EXPECT_THROW(two.ExecSQL(), DBEngineError);
    EXPECT_EQ(RawCount(env_.sys(), "SELECT COUNT(*) FROM CMSSY"), 1);
    two.ClearSQL();
    // A comment after the final semicolon is not a second statement. Each test builds a fresh
    // DbEnv, so T holds its 5 seed rows.
    two.AddSQL("SELECT COUNT(*) FROM T; -- trailing comment");
    two.Open();
    EXPECT_EQ(two.FieldAt(0).AsInteger(), 5);
  }

  Query none(session_, "qryNone");
  EXPECT_THROW(none.Open(), DBEngineError);  // no statement
  EXPECT_THROW(none.Next(), DBEngineError);  // not open
}

// The parameter strings become the test name suffixes and also the expected DriverName.
INSTANTIATE_TEST_SUITE_P(Backends, SessionTest, ::testing::Values("SQLITE", "ODBC"),
                         [](const auto& info) { return std::string(info.param); });

// ---------------------------------------------------------------------------
// SQLite only: files, company databases, locks, LEN.

class SqliteSessionTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(env_.dir().empty()); }
  // Returns the connect error's message, or "(connected)" when Connect succeeds.
  static std::string ConnectError(Session& s) {
    try {
      s.Connect();
    } catch (const DBEngineError& e) {
      return e.what();
    }
    return "(connected)";
  }
  DbEnv env_;
};

TEST_F(SqliteSessionTest, UnknownAliasAndBadFiles) {
  Session s;
  s.SetAliasName("NOPE");
  std::string err = ConnectError(s);
  EXPECT_THAT(err, HasSubstr("Alias 'NOPE'"));
  EXPECT_THAT(err, HasSubstr("not found"));

  const std::string missing = env_.dir() + "/missing.db";
  const std::string corrupt = env_.dir() + "/corrupt.db";
  // 4096 bytes of 'x' have no valid SQLite header, so connecting reports "not a database".
  WriteFileAtomically(corrupt, std::string(4096, 'x'));
  env_.WriteRegistry(
      "[HKEY_LOCAL_MACHINE\\Software\\QRV\\Aliases\\GONE]\r\n\"PATH\"=\"" + missing +
      "\"\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\QRV\\Aliases\\BAD]\r\n\"PATH\"=\"" + corrupt +
      "\"\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\QRV\\Aliases\\ODD]\r\n\"DRIVER\"=\"ORACLE\"\r\n");
  s.SetAliasName("GONE");
  err = ConnectError(s);
  EXPECT_THAT(err, HasSubstr("Alias 'GONE'"));
  EXPECT_THAT(err, HasSubstr(missing));
  // Connecting to a missing file fails rather than creating an empty database.
  EXPECT_FALSE(FileExists(missing));  // nothing created by accident

  s.SetAliasName("BAD");
  err = ConnectError(s);
  EXPECT_THAT(err, HasSubstr("Alias 'BAD'"));
  EXPECT_THAT(err, HasSubstr("not a database"));
  EXPECT_FALSE(s.Connected());

  s.SetAliasName("ODD");
  EXPECT_THAT(ConnectError(s), HasSubstr("ORACLE"));
}

TEST_F(SqliteSessionTest, CompanyDatabaseIsAttachedBesideTheSystemDatabase) {
  Session s;
  s.SetAliasName("ERP");
  s.Connect();
  s.UseCompanyDatabase("C01");
  // Repeating the name in another case does not attach the database a second time.
  s.UseCompanyDatabase("c01");  // once only
  Query q(s, "qryAcc");
  q.AddSQL("SELECT MA003 FROM C01.ACTMA WHERE MA001 = :a");
  q.SetParam("a", Variant("1001"));
  q.Open();
  EXPECT_EQ(q.FieldAt(0).AsString(), "Cash");

  try {
    s.UseCompanyDatabase("C02");
    FAIL() << "a missing company database was attached";
  } catch (const DBEngineError& e) {
    EXPECT_THAT(e.what(), HasSubstr("Alias 'ERP'"));
    EXPECT_THAT(e.what(), HasSubstr(env_.dir() + "/C02.db"));
  }
  EXPECT_FALSE(FileExists(env_.dir() + "/C02.db"));
  // Names that are empty, contain punctuation, path separators or spaces, or carry an extension
  // are rejected before any file is touched.
  for (const char* bad : {"", "C01;DROP", "../C01", "C 01", "C01.db"})
    EXPECT_THROW(s.UseCompanyDatabase(bad), DBEngineError) << bad;
}

TEST_F(SqliteSessionTest, LockedDatabaseFailsAfterTheBusyTimeout) {
  Session s;
  s.SetAliasName("ERP");
  s.Connect();
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(env_.sys().c_str(), &other), SQLITE_OK);
  // BEGIN IMMEDIATE takes the write lock on the other connection and holds it until the COMMIT
  // below.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; INSERT INTO CMSSY VALUES ('L', 'L', 'L');", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  Query q(s, "qryWrite");
  q.AddSQL("INSERT INTO CMSSY VALUES ('M', 'M', 'M')");
  try {
    // The write waits out the alias's BUSY TIMEOUT of 200 and then fails with SQLite's "database
    // is locked".
    q.ExecSQL();
    FAIL() << "wrote through another connection's write lock";
  } catch (const DBEngineError& e) {
    EXPECT_THAT(e.what(), HasSubstr("Alias 'ERP'"));
    EXPECT_THAT(e.what(), HasSubstr("database is locked"));
  }
  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_EQ(q.ExecSQL(), 1);  // the lock is gone
}

TEST_F(SqliteSessionTest, LenCountsCharactersWithoutTrailingBlanks) {
  Session s;
  s.SetAliasName("ERP");
  s.Connect();
  Query q(s, "qryLen");
  // LEN counts characters, not bytes, and drops trailing blanks but keeps leading ones. NULL stays
  // NULL, and a number counts its digits: 1234 gives 4.
  q.AddSQL("SELECT LEN('ab  '), LEN('  ab'), LEN('中文 '), LEN(''), LEN(NULL), LEN(1234)");
  q.Open();
  EXPECT_EQ(q.FieldAt(0).AsInteger(), 2);
  EXPECT_EQ(q.FieldAt(1).AsInteger(), 4);
  EXPECT_EQ(q.FieldAt(2).AsInteger(), 2);
  EXPECT_EQ(q.FieldAt(3).AsInteger(), 0);
  EXPECT_TRUE(q.FieldAt(4).IsNull());
  EXPECT_EQ(q.FieldAt(5).AsInteger(), 4);
}

}  // namespace
}  // namespace qrv::db
