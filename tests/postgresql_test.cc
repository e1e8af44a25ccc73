// The export from a PostgreSQL server through ODBC (psqlODBC) and through
// libpq, against a server that the tests start themselves: the files equal
// those of SQLite, exports run beside each other and beside writers, read one
// snapshot, and a connection that the server ends midway fails the run
// cleanly.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <memory>
#include <thread>

#include "demo/installation.h"
#include "demo/synthetic_ledger.h"
#include "platform/db/database.h"
#include "tests/golden_ledger.h"
#include "tests/postgresql_server.h"
#include "tests/support/e2e_installation.h"
#include "tests/support/registry_file.h"

namespace qrv::testing {
namespace {

namespace fs = std::filesystem;

const char* const kFiles[] = {"GLEX07.TXT", "KMDM.TXT", "NCYE.TXT", "PZ.TXT"};

// A process of the test's own, started through the shell; its output is read
// when it ends.
class Child {
 public:
  explicit Child(const std::string& command) : pipe_(popen((command + " 2>&1").c_str(), "r")) {}
  ~Child() {
    if (pipe_) Wait();
  }
  // Waits for the end; the exit status (-1 when it did not exit normally).
  int Wait() {
    if (!pipe_) return status_;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe_)) > 0) output_.append(buf, n);
    const int status = pclose(pipe_);
    pipe_ = nullptr;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return status_;
  }
  const std::string& Output() const { return output_; }

 private:
  FILE* pipe_;
  std::string output_;
  int status_ = -1;
};

// The export through the host; with a pause ("QUERY:N:PATH"), through the
// test build of the host, which stops at row N of the query until PATH.go exists.
std::string ExportCommand(const InstallationPaths& p, const std::string& pause = "") {
  const std::string host = pause.empty() ? "'" + HostBinary() + "'"
                                         : "'" + FaultyHostBinary() + "' --pause-at-row='" + pause + "'";
  return "QRV_REGISTRY='" + p.registry_file + "' " + host + " run '" + p.entry_file + "'";
}

std::string Read(const std::string& path) { return ReadFile(path); }

struct Files {
  std::string text[4];
};

Files ReadFiles(const std::string& dir) {
  Files f;
  for (int i = 0; i < 4; ++i) f.text[i] = Read(dir + kFiles[i]);
  return f;
}

void ExpectSameFiles(const Files& expected, const std::string& dir, const std::string& what) {
  for (int i = 0; i < 4; ++i) {
    ASSERT_FALSE(expected.text[i].empty()) << kFiles[i];
    EXPECT_TRUE(Read(dir + kFiles[i]) == expected.text[i]) << what << ": " << kFiles[i] << " differs";
  }
}

void RemoveFiles(const std::string& dir) {
  for (const char* f : kFiles) fs::remove(dir + f);
}

// Every test shares one server, started once; a server that cannot start
// fails every test.
class PostgresqlExportTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new PostgresqlServer;
    try {
      server_->Start();
    } catch (const std::exception& e) {
      start_error_ = e.what();
    }
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(server_->Running()) << "cannot start a PostgreSQL server: " << start_error_;
    work_ = fs::temp_directory_path() / ("qrvpgtest" + std::to_string(getpid()));
    fs::remove_all(work_);
    fs::create_directories(work_);
  }
  void TearDown() override { fs::remove_all(work_); }

  // An installation in work_/name whose company database `database` is loaded
  // into the server (the sample ledger when fill is empty).
  InstallationPaths ServerInstallation(const std::string& name, const std::string& company,
                                       const std::string& database, LedgerFiller fill = {},
                                       bool libpq = false) {
    InstallationOptions o;
    o.dir = (work_ / name).string();
    o.lib_dir = BuildFile("lib");
    o.company = company;
    o.database = database;
    o.fill_ledger = std::move(fill);
    o.postgresql = server_->Connection();
    o.postgresql_libpq = libpq;
    return CreateInstallation(o);
  }

  static PostgresqlServer* server_;
  static std::string start_error_;
  fs::path work_;
};

PostgresqlServer* PostgresqlExportTest::server_ = nullptr;
std::string PostgresqlExportTest::start_error_;

// The ODBC cursor through psqlODBC reads more rows than one block, NULLs of
// every kind, exact decimals, and values longer than their cells amid a
// block whole: a varchar without length (which psqlODBC describes as 255
// characters), a text and a bytea; run again with another bound value, and
// empty.
TEST_F(PostgresqlExportTest, OdbcCursorReadsRowsInBlocksWhole) {
  server_->Psql(
      "CREATE TABLE blocks (k integer PRIMARY KEY, i bigint, r double precision, d numeric(16,2), "
      "v varchar(20), u varchar, x text, y bytea);"
      "INSERT INTO blocks SELECT k, CASE WHEN k % 7 <> 0 THEN k * 3 END, CASE WHEN k % 11 <> 0 THEN k / 4.0 "
      "END, "
      "CASE WHEN k % 23 <> 0 THEN k + 0.01 END, CASE WHEN k % 13 <> 0 THEN '中' || k END, "
      "CASE WHEN k % 29 <> 0 THEN 'u' || k END, CASE WHEN k % 17 <> 0 THEN 'x' || k END, "
      "CASE WHEN k % 19 <> 0 THEN convert_to('b' || k, 'UTF8') END FROM generate_series(1, 2500) k;"
      "UPDATE blocks SET u = repeat('长', 100000) || 'E' WHERE k = 1234;"
      "UPDATE blocks SET x = repeat('x', 70000) || 'E' WHERE k = 1235;"
      "UPDATE blocks SET y = decode(repeat('00', 5000), 'hex') WHERE k = 1236;");
  ScopedRegistry registry((work_ / "registry.reg").string());
  registry.Write(
      "[HKEY_LOCAL_MACHINE\\Software\\QRV\\Aliases\\PG]\r\n\"DRIVER\"=\"ODBC\"\r\n"
      "\"CONNECTION STRING\"=" +
      RegString(server_->Connection()) + "\r\n");
  db::Session session;
  session.SetAliasName("PG");
  session.Connect();
  std::string long_u;
  for (int i = 0; i < 100000; ++i) long_u += "长";
  long_u += "E";
  db::Query q(session, "qryBlocks");
  q.AddSQL("SELECT k, i, r, d, v, u, x, y FROM blocks WHERE k > :from ORDER BY k");
  for (int from : {0, 2000, 2500}) {
    SCOPED_TRACE("from " + std::to_string(from));
    q.SetParam("from", Variant(from));
    q.Open();
    int k = from;
    for (; !q.Eof(); q.Next()) {
      ++k;
      ASSERT_EQ(q.FieldAt(0).AsInteger(), k);
      ASSERT_EQ(q.FieldAt(1).IsNull(), k % 7 == 0) << k;
      if (k % 7) {
        ASSERT_EQ(q.FieldAt(1).AsInteger(), 3 * k);
      }
      ASSERT_EQ(q.FieldAt(2).IsNull(), k % 11 == 0) << k;
      if (k % 11) {
        ASSERT_EQ(q.FieldAt(2).AsFloat(), k / 4.0);
      }
      ASSERT_EQ(q.FieldAt(3).AsString(), k % 23 ? std::to_string(k) + ".01" : "") << k;
      ASSERT_EQ(q.FieldAt(3).IsNull(), k % 23 == 0) << k;
      ASSERT_EQ(q.FieldAt(4).AsView(), k % 13 ? "中" + std::to_string(k) : "") << k;
      ASSERT_EQ(q.FieldAt(4).IsNull(), k % 13 == 0) << k;
      ASSERT_EQ(q.FieldAt(5).AsView(), k == 1234 ? long_u : k % 29 ? "u" + std::to_string(k) : "") << k;
      ASSERT_EQ(q.FieldAt(5).IsNull(), k % 29 == 0) << k;
      ASSERT_EQ(q.FieldAt(6).AsView(), k == 1235 ? std::string(70000, 'x') + "E"
                                       : k % 17  ? "x" + std::to_string(k)
                                                 : "")
          << k;
      ASSERT_EQ(q.FieldAt(6).IsNull(), k % 17 == 0) << k;
      ASSERT_EQ(q.FieldAt(7).AsView(), k == 1236 ? std::string(5000, '\0')
                                       : k % 19  ? "b" + std::to_string(k)
                                                 : "")
          << k;
      ASSERT_EQ(q.FieldAt(7).IsNull(), k % 19 == 0) << k;
    }
    EXPECT_EQ(k, 2500);
  }
}

// Accounts whose opening balances the summary rows add up: 0.1 and 0.2 (an
// exact sum on both sides), and two amounts whose sum of doubles rounds
// differently from their exact sum in the fifteenth digit.
const char kSumLedger[] = R"SQL(
INSERT INTO ACTMA (MA001,MA002,MA003,MA008,MA010,MA016,MA018,MA019,MA021,MA022,MA023) VALUES
 ('7001','07','小额合计','1','Y','Y','',1,'',1,'N'),
 ('700101','0701','甲','2','','','',1,'',2,'N'),
 ('700102','0702','乙','2','','','',1,'',2,'N'),
 ('7002','08','大额合计','1','Y','Y','',1,'',1,'N'),
 ('700201','0801','丙','2','','','',1,'',2,'N'),
 ('700202','0802','丁','2','','','',1,'',2,'N');
INSERT INTO ACTMB (MB001,MB002,MB003,MB004,MB005) VALUES
 ('700101','2003','00',0.1,0), ('700102','2003','00',0.2,0),
 ('700201','2003','00',37198417192400.74,0), ('700202','2003','00',43458082054851,0);
)SQL";

// Where the server's files may differ from SQLite's: only where a value is
// exact on the server and not in SQLite. Each case gives the text in SQLite's
// file and in the server's.
struct NumericCase {
  const char* file;
  const char* sqlite;
  const char* server;
  const char* why;
};
const NumericCase kNumericCases[] = {
    {"YE.TXT", "\"7002\"\t80656499247251.8\r\n", "\"7002\"\t80656499247251.7\r\n",
     "SQLite adds the doubles 37198417192400.74 + 43458082054851 to 80656499247251.75; numeric adds exactly "
     "to "
     "80656499247251.74, fifteen digits 80656499247251.7"},
    {"PZ.TXT", "\t5.3333\t", "\t5.33\t",
     "the foreign amount TB015 is numeric(16,2): the fixture's 5.3333 is stored as 5.33"},
};

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

TEST_F(PostgresqlExportTest, GoldenLedgerGivesTheFilesOfSqlite) {
  E2EInstallation inst;
  inst.ExecCompany(kLedger);
  inst.ExecCompany(kSumLedger);
  const Variant params = inst.ExportParams(
      "2003", "Y", Variant::ArrayOf({Variant("\x04"), Variant("20030101"), Variant("20031231")}));
  const char* const names[] = {"MS.TXT", "KM.TXT", "YE.TXT", "PZ.TXT"};
  RunOutcome sqlite = inst.Run(params);
  ASSERT_FALSE(sqlite.raised) << sqlite.error;
  std::map<std::string, std::string> expected;
  for (const char* name : names) expected[name] = Read(inst.OutputDir() + name);
  std::string expected_log = Read(inst.LogDir() + "0001A.htm");
  ASSERT_NE(expected["YE.TXT"].find(kNumericCases[0].sqlite), std::string::npos) << "the sum case moved";
  ASSERT_NE(expected["YE.TXT"].find("\"7001\"\t0.3\r\n"), std::string::npos);
  for (const NumericCase& c : kNumericCases) {
    ASSERT_NE(expected[c.file].find(c.sqlite), std::string::npos) << c.why;
    expected[c.file] = ReplaceAll(expected[c.file], c.sqlite, c.server);
    expected_log = ReplaceAll(expected_log, c.sqlite, c.server);
  }

  // Through ODBC, then through libpq (the native driver).
  for (const bool libpq : {false, true}) {
    SCOPED_TRACE(libpq ? "libpq" : "odbc");
    for (const char* name : names) fs::remove(inst.OutputDir() + name);
    fs::remove(inst.LogDir() + "0001A.htm");
    inst.MoveToPostgresql(server_->Connection(), libpq);
    RunOutcome server = inst.Run(params);
    ASSERT_FALSE(server.raised) << server.error;
    EXPECT_EQ(server.message_text, sqlite.message_text);
    EXPECT_EQ(server.result_text, sqlite.result_text);
    for (const char* name : names)
      EXPECT_TRUE(Read(inst.OutputDir() + name) == expected[name]) << name << " differs";
    // The run log too, after its title line with the time of the run.
    const std::string log = Read(inst.LogDir() + "0001A.htm");
    const size_t title = expected_log.find("DateTime: ");
    ASSERT_NE(title, std::string::npos);
    EXPECT_TRUE(log.substr(log.find("\r\n", title)) == expected_log.substr(expected_log.find("\r\n", title)))
        << "run log differs";
  }
}

TEST_F(PostgresqlExportTest, DemoCommandGivesTheFilesOfSqlite) {
  const std::string host = "'" + HostBinary() + "' demo ";
  Child sqlite(host + "'" + (work_ / "sqlite").string() + "'");
  ASSERT_EQ(sqlite.Wait(), 0) << sqlite.Output();
  const Files expected = ReadFiles((work_ / "sqlite" / "server" / "S_DATA" / "ADMIN").string() + "/");
  struct Case {
    const char* name;
    const char* flag;
    const char* driver;
  };
  for (const Case& c : {Case{"odbc", "", "ODBC"}, Case{"libpq", " --libpq", "POSTGRESQL"}}) {
    SCOPED_TRACE(c.name);
    const fs::path dir = work_ / c.name;
    Child server(host + "'" + dir.string() + "' --postgresql '" + server_->Connection() + "'" + c.flag);
    ASSERT_EQ(server.Wait(), 0) << server.Output();
    const std::string reg = Read((dir / "registry.reg").string());
    EXPECT_NE(reg.find("\"DRIVER\"=\"" + std::string(c.driver) + "\""), std::string::npos);
    EXPECT_NE(Read((dir / "server" / "QuintorS.ini").string()).find("MainDBType=POSTGRESQL"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "server" / "data" / "DEMO01.db"));
    ExpectSameFiles(expected, (dir / "server" / "S_DATA" / "ADMIN").string() + "/", "demo");
  }
}

TEST_F(PostgresqlExportTest, ExportsRunBesideEachOtherAndBesideWriters) {
  const InstallationPaths a = ServerInstallation("a", "CA", "DEMOA");
  const InstallationPaths b =
      ServerInstallation("b", "CB", "DEMOB", [](SqliteFile& db, const LedgerContext& context) {
        SyntheticLedgerSize size;
        size.accounts = 300;
        size.vouchers = 3000;
        FillSyntheticLedger(db, context, size);
      });
  // Each alone first.
  Child lone_a(ExportCommand(a));
  ASSERT_EQ(lone_a.Wait(), 0) << lone_a.Output();
  Child lone_b(ExportCommand(b));
  ASSERT_EQ(lone_b.Wait(), 0) << lone_b.Output();
  const Files files_a = ReadFiles(a.output_dir), files_b = ReadFiles(b.output_dir);
  ASSERT_NE(files_a.text[3], files_b.text[3]);

  // Both at once.
  RemoveFiles(a.output_dir);
  RemoveFiles(b.output_dir);
  {
    Child run_a(ExportCommand(a)), run_b(ExportCommand(b));
    ASSERT_EQ(run_a.Wait(), 0) << run_a.Output();
    ASSERT_EQ(run_b.Wait(), 0) << run_b.Output();
  }
  ExpectSameFiles(files_a, a.output_dir, "company A beside company B");
  ExpectSameFiles(files_b, b.output_dir, "company B beside company A");

  // Company A again while another session posts vouchers of 2004 into it,
  // one transaction each.
  const std::string script = (work_ / "insert.sql").string();
  std::ofstream(script)
      << "DO $$ BEGIN FOR i IN 1..400 LOOP\n"
         "  INSERT INTO demoa.actta (TA001,TA002,TA003,TA007,TA008,TA010,TA011,TA017)\n"
         "    VALUES ('JZ','W'||i,'20040105',10,10,'Y','Y',0);\n"
         "  INSERT INTO demoa.acttb (TB001,TB002,TB003,TB004,TB005,TB007,TB010)\n"
         "    VALUES ('JZ','W'||i,'1',1,'1001',10,'x'),('JZ','W'||i,'2',-1,'1001',10,'y');\n"
         "  COMMIT; PERFORM pg_sleep(0.01);\n"
         "END LOOP; END $$;\n";
  RemoveFiles(a.output_dir);
  Child writer(server_->PsqlFileCommand(script));
  auto posted = [] {
    return std::stoi(server_->Psql("SELECT count(*) FROM demoa.actta WHERE TA003 LIKE '2004%'"));
  };
  for (int i = 0; i < 500 && posted() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const int before = posted();
  Child run_a(ExportCommand(a));
  ASSERT_EQ(run_a.Wait(), 0) << run_a.Output();
  const int after = posted();
  EXPECT_EQ(writer.Wait(), 0) << writer.Output();
  EXPECT_GT(before, 0);
  EXPECT_GT(after, before) << "the writer was done before the export";
  EXPECT_LT(after, 400) << "the writer was done before the export";
  ExpectSameFiles(files_a, a.output_dir, "company A beside a writer");
}

TEST_F(PostgresqlExportTest, ConnectionEndedMidwayFailsTheRunAndWritesNoVoucherFile) {
  for (const bool libpq : {false, true}) {
    SCOPED_TRACE(libpq ? "libpq" : "odbc");
    const InstallationPaths a = ServerInstallation(libpq ? "libpq" : "odbc", "CA", "DEMOA", {}, libpq);
    const std::string pause = (work_ / (libpq ? "pause-libpq" : "pause-odbc")).string();
    // Row 1000 of the vouchers: past the first blocks the cursor has fetched.
    Child run(ExportCommand(a, "qryACTTA:1000:" + pause));
    for (int i = 0; i < 6000 && !fs::exists(pause + ".reached"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(pause + ".reached")) << "the export never reached voucher row 1000";
    const std::string ended = server_->Psql(
        "SELECT count(*) FROM (SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname='qrv' "
        "AND pid<>pg_backend_pid() AND backend_type='client backend') t");
    std::ofstream(pause + ".go").close();
    const int status = run.Wait();
    EXPECT_EQ(ended, "1\n");
    EXPECT_TRUE(status == 3 || status == 1) << status << "\n" << run.Output();
    // The run log says why: the session's error, naming alias and database.
    const std::string log = Read(a.run_log);
    EXPECT_NE(log.find("Alias 'QRVDEMO', query 'qryACTTA', database 'qrv'"), std::string::npos) << log;
    // The driver answers the commit on the lost connection with success; the
    // run does not count it as one.
    EXPECT_EQ(log.find("Commit !!"), std::string::npos) << log;
    EXPECT_NE(log.find("RollBack !!"), std::string::npos) << log;
    // Standard error names the cause too, whatever the log switch.
    EXPECT_NE(run.Output().find("GLEX07: Alias 'QRVDEMO', query 'qryACTTA', database 'qrv'"),
              std::string::npos)
        << run.Output();
    // Nothing of the failed run is put in place, nor left half-written.
    EXPECT_TRUE(!fs::exists(a.output_dir) || fs::is_empty(a.output_dir));
  }
}

// The export reads one snapshot: an account that another session opens while
// the export runs, with a voucher posted on it in the exported year, shows in
// none of the four files, whether it comes while the chart is read (before
// the account file) or while the vouchers are read; every voucher's account
// stays in the account file. Through ODBC and through libpq.
TEST_F(PostgresqlExportTest, ExportReadsOneSnapshotWhileAnotherSessionPosts) {
  struct Case {
    const char* name;
    bool libpq;
    const char* pause_at;  // where the other session posts
  };
  const Case cases[] = {
      {"odbc-chart", false, "qryACTMATemp:1"},
      {"odbc-vouchers", false, "qryACTTA:1000"},
      {"libpq-chart", true, "qryACTMATemp:1"},
      {"libpq-vouchers", true, "qryACTTA:1000"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string schema = "SNAP" + std::to_string(++n);
    const InstallationPaths a = ServerInstallation(c.name, "CA", schema, {}, c.libpq);
    EXPECT_NE(Read(a.registry_file).find(c.libpq ? "\"DRIVER\"=\"POSTGRESQL\"" : "\"DRIVER\"=\"ODBC\""),
              std::string::npos);
    Child lone(ExportCommand(a));
    ASSERT_EQ(lone.Wait(), 0) << lone.Output();
    const Files expected = ReadFiles(a.output_dir);
    RemoveFiles(a.output_dir);

    const std::string pause = (work_ / "pause").string();
    fs::remove(pause + ".reached");
    fs::remove(pause + ".go");
    Child run(ExportCommand(a, std::string(c.pause_at) + ":" + pause));
    for (int i = 0; i < 6000 && !fs::exists(pause + ".reached"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(pause + ".reached")) << "the export never reached " << c.pause_at;
    const std::string s = schema;
    server_->Psql(
        "BEGIN;"
        "INSERT INTO " +
        s +
        ".actma (MA001,MA002,MA003,MA008,MA010,MA016,MA018,MA019,MA021,MA022,MA023) "
        "VALUES ('9901','99','新开科目','2','','','',1,'',1,'N');"
        "INSERT INTO " +
        s +
        ".actta (TA001,TA002,TA003,TA007,TA008,TA010,TA011,TA017) "
        "VALUES ('JZ','S1','20030615',10,10,'Y','Y',0);"
        "INSERT INTO " +
        s +
        ".acttb (TB001,TB002,TB003,TB004,TB005,TB007,TB010) "
        "VALUES ('JZ','S1','1',1,'9901',10,'x'),('JZ','S1','2',-1,'9901',10,'y');"
        "COMMIT;");
    std::ofstream(pause + ".go").close();
    ASSERT_EQ(run.Wait(), 0) << run.Output();
    ExpectSameFiles(expected, a.output_dir, "beside the other session");

    Child validate("'" + HostBinary() + "' validate '" + a.output_dir + "'");
    EXPECT_EQ(validate.Wait(), 0) << validate.Output();
    EXPECT_EQ(validate.Output().find("unknown-label"), std::string::npos) << validate.Output();
    // A run after the other session's commit sees the account and its voucher.
    RemoveFiles(a.output_dir);
    Child after(ExportCommand(a));
    ASSERT_EQ(after.Wait(), 0) << after.Output();
    EXPECT_NE(Read(a.output_dir + "KMDM.TXT"), expected.text[1]);
    EXPECT_NE(Read(a.output_dir + "PZ.TXT"), expected.text[3]);
  }
}

// A server that stops answering (every process of it stopped) ends the run
// through the failure path a few seconds after the profile's timeouts, with a
// message that names the server and the wait: while connecting, and midway
// through the voucher read. Without the timeouts the run waits for the server
// to go on.
TEST_F(PostgresqlExportTest, ServerThatStopsAnsweringEndsTheRunAfterItsTimeout) {
  struct Case {
    const char* name;
    const char* pause_at;  // the row where the server stops; "": before the run starts
    std::vector<std::string> said;
  };
  const std::string server = server_->Dir();
  const Case cases[] = {
      {"connecting",
       "",
       {"Alias 'QRVDEMO': not connected", "cannot connect within the login timeout of 2 seconds",
        "connection to server on socket \"" + server}},
      {"reading",
       "qryACTTA:1000",
       {"Alias 'QRVDEMO', query 'qryACTTA', database 'qrv': no answer from the database server '" + server +
        "' within 2 seconds (statement timeout)"}},
  };
  for (const bool libpq : {false, true}) {
    SCOPED_TRACE(libpq ? "libpq" : "odbc");
    const InstallationPaths a = ServerInstallation(libpq ? "libpq" : "odbc", "CA", "DEMOA", {}, libpq);
    std::string profile = Read(a.profile_file);
    const size_t section = profile.find("[DBE Setting]\r\n");
    ASSERT_NE(section, std::string::npos);
    profile.insert(section + 15, "StatementTimeout=2\r\nLoginTimeout=2\r\n");
    WriteFile(a.profile_file, profile);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      fs::remove(a.run_log);
      const std::string pause = (work_ / "pause").string();
      fs::remove(pause + ".reached");
      fs::remove(pause + ".go");
      std::string pause_at;
      if (*c.pause_at == '\0') {
        server_->Stop();
      } else {
        pause_at = std::string(c.pause_at) + ":" + pause;
      }
      Child run(ExportCommand(a, pause_at));
      if (*c.pause_at != '\0') {
        for (int i = 0; i < 6000 && !fs::exists(pause + ".reached"); ++i)
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(fs::exists(pause + ".reached")) << "the export never reached " << c.pause_at;
        server_->Stop();
        std::ofstream(pause + ".go").close();
      }
      // A generous bound: the run is expected to end about 2 to 5 seconds
      // after the server stopped.
      const auto stopped = std::chrono::steady_clock::now();
      auto ended = std::async(std::launch::async, [&run] { return run.Wait(); });
      const bool in_time = ended.wait_for(std::chrono::seconds(90)) == std::future_status::ready;
      server_->Continue();
      const int status = ended.get();
      const auto seconds =
          std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - stopped)
              .count();
      EXPECT_TRUE(in_time) << "the run was still waiting for the server after 90 seconds";
      EXPECT_TRUE(status == 3 || status == 1) << status << "\n" << run.Output();
      const std::string said = run.Output() + (fs::exists(a.run_log) ? Read(a.run_log) : std::string());
      for (const std::string& text : c.said) {
        EXPECT_NE(said.find(text), std::string::npos)
            << text << "\n...\n"
            << said.substr(said.size() > 2000 ? said.size() - 2000 : 0);
      }
      EXPECT_FALSE(fs::exists(a.output_dir + "PZ.TXT"));
      std::printf("[ %s, %s: the run ended %lld seconds after the server stopped ]\n",
                  libpq ? "libpq" : "odbc", c.name, static_cast<long long>(seconds));
    }
  }
}

}  // namespace
}  // namespace qrv::testing
