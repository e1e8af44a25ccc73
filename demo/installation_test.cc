/*
 * Exercises CreateInstallation in a temporary directory: files and rows written, consistency and
 * determinism of the sample ledger, reading back through the profile and database readers,
 * replacement and failure behaviour, option rejection, and synthetic ledger sizes. The fixture
 * points dir and lib_dir under the temporary root. CreateSample installs a filler that keeps the
 * sample ledger's counts, so later checks can compare table sizes with them. TearDown clears
 * QRV_REGISTRY, which one test sets.
 */
#include "demo/installation.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "demo/sample_ledger.h"
#include "demo/sqlite_file.h"
#include "demo/synthetic_ledger.h"
#include "platform/db/database.h"
#include "platform/exception.h"
#include "platform/os.h"
#include "profile/quintor_ini.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace qrv {
namespace {

namespace fs = std::filesystem;

using testing::ReadFile;

// Opens the file afresh for each query, so it sees only what is committed on disk, and returns the
// single integer the query yields.
int64_t Count(const std::string& db_path, const std::string& sql) {
  SqliteFile db(db_path);
  return db.QueryInt(sql);
}

class InstallationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    options_.dir = root_ + "/inst";
    options_.lib_dir = root_ + "/lib";
  }
  // Creating an installation points QRV_REGISTRY at its registry file.
  void TearDown() override { unsetenv("QRV_REGISTRY"); }

  // The sample ledger, its counts kept for the checks.
  InstallationPaths CreateSample() {
    // The filler captures this and stores the counts as a side effect. counts_ is therefore valid
    // only after a CreateSample call.
    options_.fill_ledger = [this](SqliteFile& db, const LedgerContext& context) {
      counts_ = FillSampleLedger(db, context);
    };
    return CreateInstallation(options_);
  }

  // temp_ is declared before root_, so the directory exists before root_ is initialised from its
  // path; swapping the two would read an unconstructed member.
  testing::TempDir temp_{"qrvdemo"};
  std::string root_ = temp_.Path();
  InstallationOptions options_;
  LedgerCounts counts_;
};

TEST_F(InstallationTest, WritesEveryFileWithTheExpectedRows) {
  const InstallationPaths p = CreateSample();
  EXPECT_EQ(p.server_path, root_ + "/inst/server/");
  EXPECT_EQ(p.output_dir, root_ + "/inst/server/S_DATA/ADMIN/");
  for (const std::string& f : {p.registry_file, p.profile_file, p.system_db, p.company_db, p.entry_file}) {
    EXPECT_TRUE(FileExists(f)) << f;
  }
  EXPECT_TRUE(DirectoryExists(p.output_dir));
  EXPECT_TRUE(DirectoryExists(p.log_dir));
  // No ".new" file may remain after a successful SQLite installation.
  EXPECT_FALSE(FileExists(p.company_db + ".new"));

  EXPECT_EQ(
      Count(p.system_db, "SELECT COUNT(*) FROM MSGCHT WHERE TYPE='B' AND ID IN ('100016','100017','100050')"),
      3);
  EXPECT_EQ(
      Count(p.system_db, "SELECT COUNT(*) FROM CMSSY WHERE SY001='DEMO01' AND SY002='SYS015' AND SY003='06'"),
      1);
  EXPECT_EQ(Count(p.system_db, "SELECT COUNT(*) FROM CMSSY WHERE SY002='SYS016' AND SY003='1'"), 1);

  const std::string& c = p.company_db;
  EXPECT_EQ(Count(c, "SELECT COUNT(*) FROM ADMMF WHERE MF001='ADMIN' AND MF004<>''"), 1);
  EXPECT_EQ(Count(c, "SELECT COUNT(*) FROM CMSML"), 1);
  EXPECT_EQ(Count(c, "SELECT COUNT(*) FROM ACTMG WHERE MG001='2003' AND MG002='20030101'"), 1);
  EXPECT_EQ(Count(c, "SELECT COUNT(*) FROM ACTMH WHERE MH001='2003'"), 12);
  // 2003 is not a leap year, so February ends on the 28th.
  EXPECT_EQ(Count(c, "SELECT COUNT(*) FROM ACTMH WHERE MH002='02' AND MH003='20030201' AND MH004='20030228'"),
            1);
  EXPECT_EQ(Count(c, "SELECT COUNT(*) FROM ACTMA"), counts_.accounts);
  EXPECT_EQ(Count(c, "SELECT COUNT(*) FROM ACTMB"), counts_.balances);
  EXPECT_EQ(Count(c, "SELECT COUNT(*) FROM CMSMQ"), counts_.voucher_types);
  EXPECT_EQ(Count(c, "SELECT COUNT(*) FROM ACTTA"), counts_.vouchers);
  EXPECT_EQ(Count(c, "SELECT COUNT(*) FROM ACTTB"), counts_.lines);
  EXPECT_GE(counts_.accounts, 140);
  EXPECT_LE(counts_.accounts, 200);
  EXPECT_GE(counts_.vouchers, 2000);
  EXPECT_LE(counts_.vouchers, 5000);
}

// What the export relies on: a consistent chart, balanced vouchers, the odd rows.
TEST_F(InstallationTest, SampleLedgerIsConsistent) {
  const std::string c = CreateSample().company_db;
  enum Cmp { kEqual, kAtLeast };
  struct Check {
    const char* sql;
    Cmp cmp;
    int64_t value;
  };
  // Each query yields one integer, compared as equal or at least. Any failing query is printed
  // with its SQL. The rules cover the account tree, which has four characters at level 1 and two
  // more per level, plus balancing opening balances, balancing vouchers and the deliberately odd
  // rows: an impossible date and summaries with a quote, a tab, CR LF and a bare LF.
  const Check checks[] = {
      // Every account but the top level has its parent, keyed by MA002 plus two characters.
      {"SELECT COUNT(*) FROM ACTMA B WHERE MA022>1 AND NOT EXISTS (SELECT 1 FROM ACTMA A WHERE "
       "A.MA002=SUBSTR(B.MA002,1,LENGTH(B.MA002)-2) AND A.MA022=B.MA022-1)",
       kEqual, 0},
      {"SELECT MAX(MA022) FROM ACTMA", kEqual, 4},
      {"SELECT COUNT(*) FROM ACTMA WHERE LENGTH(MA001)<>2+2*MA022", kEqual, 0},
      // Summaries are exactly the accounts with sub-accounts, memo accounts aside.
      {"SELECT COUNT(*) FROM ACTMA A WHERE MA008<>'4' AND (MA008='1') <> EXISTS (SELECT 1 FROM "
       "ACTMA B WHERE B.MA001 LIKE A.MA001||'__')",
       kEqual, 0},
      {"SELECT COUNT(*) FROM ACTMA WHERE MA008='4' AND MA022=1 AND EXISTS (SELECT 1 FROM ACTMA B "
       "WHERE B.MA001 LIKE ACTMA.MA001||'__')",
       kEqual, 1},
      {"SELECT COUNT(*) FROM ACTMA WHERE MA008='1' AND MA010='N'", kAtLeast, 1},
      {"SELECT COUNT(*) FROM ACTMA WHERE MA023='Y' AND SUBSTR(MA001,1,4) NOT IN ('1001','1002')", kEqual, 0},
      {"SELECT COUNT(*) FROM ACTMA WHERE MA018='USD'", kAtLeast, 3},
      {"SELECT COUNT(*) FROM ACTMA WHERE SUBSTR(MA001,1,1)='6'", kAtLeast, 2},
      // The opening balances of the year balance.
      {"SELECT CAST(ROUND(SUM(MB004-MB005)*100) AS INTEGER) FROM ACTMB WHERE MB002='2003' AND MB003='00'",
       kEqual, 0},
      // Every voucher balances, and its header totals match its lines.
      {"SELECT COUNT(*) FROM ACTTA WHERE ROUND(TA007*100) <> ROUND((SELECT SUM(TB007) FROM ACTTB "
       "WHERE TB001=TA001 AND TB002=TA002 AND (TB004=1 OR TA001='SK'))*100) "
       "OR ROUND(TA007*100)<>ROUND(TA008*100)",
       kEqual, 0},
      {"SELECT COUNT(*) FROM ACTTA WHERE TA001='JZ' AND ROUND((SELECT SUM(TB007*TB004) FROM ACTTB "
       "WHERE TB001=TA001 AND TB002=TA002)*100)<>0",
       kEqual, 0},
      {"SELECT COUNT(*) FROM ACTTA WHERE TA001 IN ('SK','FK') AND TA004 NOT IN (SELECT MA001 "
       "FROM ACTMA WHERE MA023='Y')",
       kEqual, 0},
      {"SELECT COUNT(*) FROM ACTTB WHERE TB005 NOT IN (SELECT MA001 FROM ACTMA WHERE MA008 IN ('2','3'))",
       kEqual, 0},
      {"SELECT COUNT(DISTINCT MQ003) FROM CMSMQ", kEqual, 3},
      {"SELECT COUNT(*) FROM ACTTA WHERE TA001 NOT IN (SELECT MQ001 FROM CMSMQ)", kAtLeast, 1},
      {"SELECT COUNT(*) FROM ACTTA WHERE TA010<>'Y' OR TA011<>'Y'", kAtLeast, 1},
      {"SELECT COUNT(*) FROM ACTTB WHERE TB019<>0", kAtLeast, 100},
      {"SELECT COUNT(*) FROM ACTTB WHERE TB013='USD' AND TB015<>0 AND TB014>8", kAtLeast, 10},
      {"SELECT COUNT(*) FROM ACTTA WHERE TA003='20030230'", kEqual, 1},
      // One summary each with a quote, a tab, a CR LF and a bare LF.
      {"SELECT COUNT(*) FROM ACTTB WHERE TB010 LIKE '%\"%'", kEqual, 1},
      {"SELECT COUNT(*) FROM ACTTB WHERE TB010 LIKE '%\t%'", kEqual, 1},
      {"SELECT COUNT(*) FROM ACTTB WHERE TB010 LIKE '%\r\n%'", kEqual, 1},
      {"SELECT COUNT(*) FROM ACTTB WHERE INSTR(TB010, char(10))>0 AND INSTR(TB010, char(13))=0", kEqual, 1},
      // Posted movements are in the period rows.
      {"SELECT COUNT(DISTINCT MB003) FROM ACTMB WHERE MB002='2003' AND MB003<>'00'", kEqual, 12},
  };
  for (const Check& check : checks) {
    const int64_t n = Count(c, check.sql);
    if (check.cmp == kEqual) {
      EXPECT_EQ(n, check.value) << check.sql;
    } else {
      EXPECT_GE(n, check.value) << check.sql;
    }
  }
}

// The two installations differ only in directory. The company files must match byte for byte, so
// neither the fill nor the stamps may depend on time, randomness or the path.
TEST_F(InstallationTest, SampleLedgerIsDeterministic) {
  const InstallationPaths p = CreateSample();
  const std::string first = ReadFile(p.company_db);
  options_.dir = root_ + "/second";
  const std::string second = ReadFile(CreateSample().company_db);
  EXPECT_EQ(first, second);
}

// The files are read by the real readers: profile, password, alias, entry.
TEST_F(InstallationTest, ProfileAndAliasWorkThroughTheRealReaders) {
  const InstallationPaths p = CreateSample();
  // The profile reader finds the registry through QRV_REGISTRY. The checked cells are the alias
  // name, the password decoded back to "demo", the database name and the alias's server name.
  setenv("QRV_REGISTRY", p.registry_file.c_str(), 1);
  TQuintorIniS ini;
  ASSERT_EQ(ini.ErrorCode, "");
  ASSERT_TRUE(ini.DBSettings.IsArray());
  EXPECT_EQ(ini.ServerPath, p.server_path);
  EXPECT_EQ(ini.DBSettings.At(0, 0).ToText(), "QRVDEMO");
  EXPECT_EQ(ini.DBSettings.At(0, 2).ToText(), "demo");
  EXPECT_EQ(ini.DBSettings.At(0, 4).ToText(), "DEMO01");
  EXPECT_EQ(ini.DBSettings.At(0, 5).ToText(), "localhost");
  EXPECT_EQ(ini.DBType, 3);
  EXPECT_EQ(ini.ProductVersion, "7.0");
  ASSERT_EQ(ini.WorkDLLPaths.Count(), 1);
  // The library directory is stored without a trailing slash; the reader returns it with one.
  EXPECT_EQ(ini.WorkDLLPaths[0], root_ + "/lib/");

  db::Session session;
  session.SetAliasName("QRVDEMO");
  session.Params().Add("DATABASE NAME=DEMO01");
  session.Connect();
  session.UseCompanyDatabase("DEMO01");
  db::Query q(session, "q");
  // MSGCHT has exactly one row with ID 100050, so the cross join counts each company voucher once.
  // This proves that the schema-qualified company table and the system table are reachable in one
  // session.
  q.AddSQL("SELECT COUNT(*) N FROM DEMO01.ACTTA, MSGCHT WHERE MSGCHT.ID='100050'");
  q.Open();
  EXPECT_EQ(q.FieldByName("N").AsInteger(), counts_.vouchers);
  q.Close();
  session.Disconnect();

  const std::string registry = ReadFile(p.registry_file);
  // rfind from position 0 is a starts-with test.
  EXPECT_EQ(registry.rfind("Windows Registry Editor Version 5.00\r\n", 0), 0u);
  EXPECT_NE(registry.find("[HKEY_CLASSES_ROOT\\TallyS.Class1\\InprocServer32]\r\n@=\"" + root_ +
                          "/lib/qrvservices.so\""),
            std::string::npos);

  const std::string entry = ReadFile(p.entry_file);
  EXPECT_NE(entry.find("[\"\\u0004\", \"20030101\", \"20031231\"]"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\"PZ.TXT\""), std::string::npos);
}

// The second run changes year and log switch. The hand-made export file must survive. The stale
// journal must be removed by PutInPlace, which keeps SQLite from applying it to the new file.
TEST_F(InstallationTest, ReplacesOnlyItsOwnFiles) {
  InstallationPaths p = CreateSample();
  const std::string kept = p.output_dir + "PZ.TXT";
  std::ofstream(kept) << "old export";
  std::ofstream(p.company_db + "-journal") << "stale journal";
  options_.year = "2004";
  options_.log_switch = "N";
  p = CreateSample();
  EXPECT_EQ(ReadFile(kept), "old export");
  EXPECT_FALSE(FileExists(p.company_db + "-journal"));
  EXPECT_EQ(Count(p.company_db, "SELECT COUNT(*) FROM ACTMG WHERE MG001='2004'"), 1);
  // No 2003 voucher dates remain, so the sample ledger follows the context year.
  EXPECT_EQ(Count(p.company_db, "SELECT COUNT(*) FROM ACTTA WHERE TA003 LIKE '2003%'"), 0);
  EXPECT_NE(ReadFile(p.entry_file).find("\"N\""), std::string::npos);
}

TEST_F(InstallationTest, AFailingLedgerLeavesTheEarlierInstallation) {
  const InstallationPaths p = CreateSample();
  const std::string before = ReadFile(p.company_db);
  // The second insert repeats key 1001. The resulting error message must name the table, and both
  // the earlier company file and the absence of ".new" files are then checked.
  options_.fill_ledger = [](SqliteFile& db, const LedgerContext&) {
    db.Exec("INSERT INTO ACTMA (MA001) VALUES ('1001')");
    db.Exec("INSERT INTO ACTMA (MA001) VALUES ('1001')");  // duplicate key
  };
  try {
    CreateInstallation(options_);
    FAIL() << "a failing ledger was reported as success";
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find("ACTMA"), std::string::npos) << e.what();
  }
  EXPECT_EQ(ReadFile(p.company_db), before);
  EXPECT_FALSE(FileExists(p.company_db + ".new"));
  EXPECT_FALSE(FileExists(p.system_db + ".new"));
}

// Each case changes one field of a copy of the fixture options.
TEST_F(InstallationTest, RejectsOptionsThatCannotNameFiles) {
  struct Case {
    const char* what;
    void (*change)(InstallationOptions&);
  } cases[] = {
      {"empty dir", [](InstallationOptions& o) { o.dir.clear(); }},
      {"empty lib dir", [](InstallationOptions& o) { o.lib_dir.clear(); }},
      {"database with a path", [](InstallationOptions& o) { o.database = "../X"; }},
      {"database with blank", [](InstallationOptions& o) { o.database = "C 01"; }},
      {"user escaping", [](InstallationOptions& o) { o.user = ".."; }},
      {"user with slash", [](InstallationOptions& o) { o.user = "a/b"; }},
      {"year", [](InstallationOptions& o) { o.year = "03"; }},
  };
  for (const Case& c : cases) {
    InstallationOptions o = options_;
    c.change(o);
    EXPECT_THROW(CreateInstallation(o), Exception) << c.what;
  }
  // Every case fails in CheckOptions, before any directory is created.
  EXPECT_FALSE(fs::exists(options_.dir));
}

// 25000 vouchers of 3 lines give 75000 lines. The last progress call must report all vouchers.
TEST_F(InstallationTest, SyntheticLedgerHasTheAskedSize) {
  LedgerCounts counts;
  int64_t last_progress = -1;
  options_.fill_ledger = [&](SqliteFile& db, const LedgerContext& context) {
    SyntheticLedgerSize size;
    size.accounts = 300;
    size.vouchers = 25000;
    size.lines_per_voucher = 3;
    size.progress = [&](int64_t done, int64_t) { last_progress = done; };
    counts = FillSyntheticLedger(db, context, size);
  };
  const std::string c = CreateInstallation(options_).company_db;
  EXPECT_EQ(last_progress, 25000);
  EXPECT_EQ(Count(c, "SELECT COUNT(*) FROM ACTMA"), 300);
  EXPECT_EQ(Count(c, "SELECT COUNT(*) FROM ACTTA"), 25000);
  EXPECT_EQ(Count(c, "SELECT COUNT(*) FROM ACTTB"), 75000);
  EXPECT_EQ(counts.lines, 75000);
  EXPECT_EQ(Count(c, "SELECT MAX(MA022) FROM ACTMA"), 3);
  EXPECT_EQ(Count(c, "SELECT COUNT(DISTINCT MQ003) FROM ACTTA JOIN CMSMQ ON TA001=MQ001"), 3);
  EXPECT_EQ(Count(c,
                  "SELECT COUNT(*) FROM ACTTB WHERE TB005 NOT IN (SELECT MA001 FROM ACTMA WHERE MA008 IN "
                  "('2','3'))"),
            0);
  // Signed line sums must be zero for JZ, minus the header total for SK and the total for every
  // other type.
  EXPECT_EQ(Count(c,
                  "SELECT COUNT(*) FROM ACTTA WHERE ROUND((SELECT SUM(TB007*TB004) FROM ACTTB WHERE "
                  "TB001=TA001 AND TB002=TA002)*100) <> CASE TA001 WHEN 'JZ' THEN 0 WHEN 'SK' THEN "
                  "-ROUND(TA007*100) ELSE ROUND(TA007*100) END"),
            0);
  // The default year is 2003, so every date must lie within it.
  EXPECT_EQ(Count(c, "SELECT COUNT(*) FROM ACTTA WHERE TA003 NOT BETWEEN '20030101' AND '20031231'"), 0);
}

TEST_F(InstallationTest, YearShapedLedgerLooksLikeARealYear) {
  options_.fill_ledger = [&](SqliteFile& db, const LedgerContext& context) {
    SyntheticLedgerSize size;
    size.accounts = 300;
    size.vouchers = 20000;
    size.lines_per_voucher = 5;
    size.shape = LedgerShape::kYear;
    FillSyntheticLedger(db, context, size);
  };
  // 20000 vouchers of 5 lines give 100000 lines.
  const std::string c = CreateInstallation(options_).company_db;
  const int64_t lines = Count(c, "SELECT COUNT(*) FROM ACTTB");
  ASSERT_EQ(lines, 100000);
  // Two thirds of the quantities and foreign amounts null; the quantities
  // given have three decimals more often than not.
  EXPECT_NEAR(Count(c, "SELECT COUNT(*) FROM ACTTB WHERE TB019 IS NULL") * 3.0 / lines, 2.0, 0.05);
  EXPECT_NEAR(Count(c, "SELECT COUNT(*) FROM ACTTB WHERE TB015 IS NULL") * 3.0 / lines, 2.0, 0.05);
  // A value unequal to its two-decimal rounding has a third decimal. More than half of the
  // non-null quantities must have one.
  EXPECT_GT(Count(c, "SELECT COUNT(*) FROM ACTTB WHERE TB019 <> ROUND(TB019, 2)") * 2,
            Count(c, "SELECT COUNT(*) FROM ACTTB WHERE TB019 IS NOT NULL"));
  // Summaries of 9 characters on average, up to 40, some with a tab, a
  // quote or a line break.
  EXPECT_NEAR(Count(c, "SELECT ROUND(AVG(LENGTH(TB010)) * 10) FROM ACTTB") / 10.0, 9.0, 1.0);
  EXPECT_GE(Count(c, "SELECT MAX(LENGTH(TB010)) FROM ACTTB"), 40);
  for (const char* odd : {"char(9)", "'\"'", "char(10)"}) {
    EXPECT_GT(Count(c, std::string("SELECT COUNT(*) FROM ACTTB WHERE INSTR(TB010, ") + odd + ") > 0"), 50)
        << odd;
  }
}

}  // namespace
}  // namespace qrv
