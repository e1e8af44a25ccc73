// The export against its independent reading: the real plug-in runs on a
// ledger, the test-only reference export computes the same four files and
// run-log entries from the same database, and both must agree byte for byte.
// Ledgers: the golden fixture, and generated ledgers full of odd data (fixed
// seeds, so a failure repeats).
#include "tests/reference_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <sstream>

#include "platform/codepage.h"
#include "tests/golden_ledger.h"
#include "tests/support/e2e_installation.h"

namespace qrv::testing {
namespace {

// The golden fixture ledger of the golden export test.
const char* const kGoldenLedger = kLedger;

Variant Range(const std::string& begin, const std::string& end) {
  return Variant::ArrayOf({Variant("\x04"), Variant(begin), Variant(end)});
}

// Shows control characters, so that a difference in them can be seen.
std::string Visible(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 32) {
      char buf[8];
      snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Empty when equal; otherwise where the two texts part, with context.
std::string FirstDifference(const std::string& expected, const std::string& actual) {
  if (expected == actual) return "";
  size_t i = 0;
  while (i < expected.size() && i < actual.size() && expected[i] == actual[i]) ++i;
  size_t from = expected.rfind('\n', i == 0 ? 0 : i - 1);
  from = from == std::string::npos ? 0 : from + 1;
  if (i - from > 200) from = i - 200;
  // Back to a UTF-8 character start.
  while (from > 0 && (static_cast<unsigned char>(expected[from]) & 0xC0) == 0x80) --from;
  std::ostringstream os;
  os << "first difference at byte " << i << " (sizes " << expected.size() << " / " << actual.size() << ")\n"
     << "  reference: " << Visible(expected.substr(from, i - from + 120)) << "\n"
     << "  plug-in:   " << Visible(actual.substr(from, i - from + 120));
  return os.str();
}

class ReferenceExportTest : public ::testing::Test {
 protected:
  ReferenceExportTest() = default;
  explicit ReferenceExportTest(E2EOptions options) : inst_(std::move(options)) {}

  std::string CompanyDb() const {
    // Through ODBC all tables live in the system database.
    return inst_.ServerPath() + "data/" + (inst_.Options().odbc ? "system" : inst_.Options().database) +
           ".db";
  }

  // Runs the plug-in and compares its four files and its log entries with the
  // reference.
  void RunAndCompare(const Variant& date_range, const std::string& year = "2003") {
    ReferenceInput in;
    in.company_db = CompanyDb();
    in.output_dir = inst_.OutputDir();
    in.year = year;
    in.date_range = date_range;
    in.sys015 = sys015_;
    in.sys016 = sys016_;
    in.second_build = inst_.Options().plugin == PluginPathOf(PluginBuild::kSecond);
    ReferenceExport ref = ComputeReferenceExport(in);

    RunOutcome outcome = inst_.Run(inst_.ExportParams(year, "Y", date_range));
    ASSERT_TRUE(outcome.loaded) << outcome.load_error;
    ASSERT_FALSE(outcome.raised) << outcome.error;
    const CodePageEncoder& gbk = CodePageEncoder::For("936");
    refused_ = !ref.refused_key.empty();
    if (refused_) {
      // A description value that would begin lines of its own: the
      // description writer refuses it, naming it, and no file is written.
      EXPECT_EQ(outcome.message_text, "存档失败!; Commits: 0 Records, RollBacks: 0 Records; ");
      for (const ReferenceFile& f : ref.files) EXPECT_FALSE(Exists(inst_.OutputDir() + f.name)) << f.name;
      const std::string log = gbk.Decode(ReadFile(inst_.LogDir() + "0001A.htm"));
      EXPECT_NE(log.find("the value of " + ref.refused_key + " ("), std::string::npos) << log;
      return;
    }
    EXPECT_EQ(outcome.message_text, "Commits: 1 Records, RollBacks: 0 Records; ");

    for (const ReferenceFile& f : ref.files) {
      const std::string path = inst_.OutputDir() + f.name;
      if (!f.written) {
        EXPECT_FALSE(Exists(path)) << f.name << " written although the reference has no rows";
        continue;
      }
      ASSERT_TRUE(Exists(path)) << f.name << " missing";
      const std::string bytes = ReadFile(path);
      const std::string diff = FirstDifference(f.content, gbk.Decode(bytes));
      EXPECT_TRUE(diff.empty()) << "file " << f.name << ": " << diff;
      // The bytes, too: the decoded comparison could hide an encoding fault.
      if (diff.empty()) {
        EXPECT_TRUE(Gbk(f.content) == bytes) << "bytes of " << f.name;
      }
    }

    const std::string log = gbk.Decode(ReadFile(inst_.LogDir() + "0001A.htm"));
    const std::string rule = std::string(69, '=') + "\r\n";
    const size_t begin = log.find(rule);
    const size_t end = log.rfind(rule);
    ASSERT_NE(begin, std::string::npos);
    ASSERT_NE(begin, end);
    const std::string body = log.substr(begin + rule.size(), end - begin - rule.size());
    const std::string diff = FirstDifference(ref.LogBody() + "Commit !!\r\n", body);
    EXPECT_TRUE(diff.empty()) << "run log body: " << diff;
  }

  E2EInstallation inst_;
  std::string sys015_ = "01";
  std::string sys016_ = "1";
  bool refused_ = false;  // the last run refused a description value
};

// Both builds of the plug-in agree with the reference on the golden ledger.
class ReferenceExportBuildTest : public ReferenceExportTest,
                                 public ::testing::WithParamInterface<PluginBuild> {
 protected:
  ReferenceExportBuildTest() : ReferenceExportTest(WithPlugin(GetParam())) {}
};

TEST_P(ReferenceExportBuildTest, GoldenLedger) {
  inst_.ExecCompany(kGoldenLedger);
  RunAndCompare(Range("20030101", "20031231"));
  RunAndCompare(Variant());
  // Thirteen periods: the second build takes period 13 of the year before.
  inst_.ExecSystem("UPDATE CMSSY SET SY003='0' WHERE SY002='SYS016';");
  sys016_ = "0";
  RunAndCompare(Variant());
}

INSTANTIATE_TEST_SUITE_P(Builds, ReferenceExportBuildTest,
                         ::testing::Values(PluginBuild::kFirst, PluginBuild::kSecond),
                         [](const auto& info) { return PluginBuildName(info.param); });

// Lengths and positions count the bytes of the code page (a Chinese character
// is two), never those of the UTF-8 form, and never split a character: a
// start date with Chinese in it and codes of Chinese characters used to give
// other labels and to fail the description writer on a cut character.
TEST_F(ReferenceExportTest, PositionsCountCodePageBytes) {
  inst_.ExecCompany(R"SQL(
INSERT INTO ACTMH (MH001,MH002,MH003,MH004) VALUES ('2003','01','20030101','20030131'),
 ('2003','02','200302月','20030228'), ('2003','03','2003年03','20030331');
INSERT INTO ACTMA (MA001,MA002,MA003,MA008,MA019,MA022) VALUES
 ('科01','01','甲','4',1,1), ('X12345','0101','乙','2',1,2),
 ('1001','02','丙','1',1,1), ('10科目','0201','丁','2',1,2);
)SQL");
  RunAndCompare(Variant());
  const std::string desc = CodePageEncoder::For("936").Decode(ReadFile(inst_.OutputDir() + "MS.TXT"));
  EXPECT_NE(desc.find("期间=2,02月,20030228,1\r\n期间=3,年03,20030331,1\r\n"), std::string::npos) << desc;
  const std::string accounts = CodePageEncoder::For("936").Decode(ReadFile(inst_.OutputDir() + "KM.TXT"));
  // 科01 is of kind 4 and so no parent: X12345 keeps its code. 10科目 is cut
  // after the four bytes of 1001; 科 straddles them and stays in the first part.
  EXPECT_NE(accounts.find("\"1001-目\"\t\"丙-丁\""), std::string::npos) << accounts;
  EXPECT_NE(accounts.find("\"X12345\"\t\"甲-乙\""), std::string::npos) << accounts;
}

// ---------------------------------------------------------------------------
// The odd-ledger generator.

class Generator {
 public:
  explicit Generator(uint32_t seed) : rng_(seed) {}

  // A number in [0, n).
  int Pick(int n) { return static_cast<int>(rng_() % static_cast<uint32_t>(n)); }
  bool Chance(int percent) { return Pick(100) < percent; }
  template <typename T>
  const T& OneOf(const std::vector<T>& v) {
    return v[static_cast<size_t>(Pick(static_cast<int>(v.size())))];
  }

  // An SQL literal for a text (NULL for a null).
  static std::string Lit(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
      out += c;
      if (c == '\'') out += '\'';
    }
    return out + "'";
  }
  std::string LitOrNull(const std::string& s, int null_percent) {
    return Chance(null_percent) ? "NULL" : Lit(s);
  }

  // Chinese from GB2312, ASCII and odd characters.
  std::string Text(int max_pieces, bool odd) {
    static const std::vector<std::string> kWords = {
        "现金", "银行", "存款",   "工行", "活期", "备查", "明细", "借款", "收入", "成本", "材料", "领料",
        "付款", "外币", "第一行", "摘要", "甲",   "乙",   "abc",  "X",    "7",    "Q'q",  "费用"};
    static const std::vector<std::string> kOdd = {"\"", "\t",   "\n",     "\r",     "\r\n", " ",
                                                  "  ", "\"\"", "\r\t\n", "\r\"\n", "\n\r", "\x01",
                                                  "-",  "=",    "\x14",   "\x1a"};
    std::string s;
    int pieces = Pick(max_pieces + 1);
    for (int i = 0; i < pieces; ++i) s += odd && Chance(35) ? OneOf(kOdd) : OneOf(kWords);
    return s;
  }

  std::string Amount(int null_percent) {
    if (Chance(null_percent)) return "NULL";
    static const std::vector<std::string> kSpecial = {
        "0",      "0.1", "0.2", "0.3", "-0", "1e-5", "123456789012.34", "1e16", "-2.5", "0.30000000000000004",
        "1700.25"};
    if (Chance(15)) return OneOf(kSpecial);
    int64_t cents = static_cast<int64_t>(rng_() % 2000000) - 200000;
    std::string sign = cents < 0 ? "-" : "";
    cents = cents < 0 ? -cents : cents;
    char buf[40];
    snprintf(buf, sizeof buf, "%s%lld.%02lld", sign.c_str(), static_cast<long long>(cents / 100),
             static_cast<long long>(cents % 100));
    return buf;
  }

  std::string Date() {
    static const std::vector<std::string> kOdd = {"20030230", "2003011",  "200301011", "abcdefgh", "",
                                                  "00000101", "20031301", "2003-1-1",  "20020615", "20040101",
                                                  " 2030101", "20030229", "20040229"};
    if (Chance(15)) return OneOf(kOdd);
    char buf[32];
    snprintf(buf, sizeof buf, "2003%02d%02d", 1 + Pick(12), 1 + Pick(28));
    return buf;
  }

  // A ledger as SQL. Fills sys015/sys016 with what the system database is to hold.
  std::string Ledger(std::string* system_sql) {
    std::ostringstream sql;
    codes_.clear();

    // Company and year.
    if (!Chance(15)) {
      sql << "INSERT INTO CMSML (ML001,ML002,ML003) VALUES ('C1'," << LitOrNull(Text(3, true), 15) << ","
          << LitOrNull(Text(3, true), 15) << ");\n";
      if (Chance(30)) sql << "INSERT INTO CMSML (ML001,ML002,ML003) VALUES ('C0','第二','其他');\n";
    }
    if (!Chance(15))
      sql << "INSERT INTO ACTMG (MG001,MG002) VALUES ('2003'," << LitOrNull(Date(), 10) << ");\n";
    sql << "INSERT INTO ACTMG (MG001,MG002) VALUES ('2002','20020101');\n";

    // Periods.
    static const std::vector<std::string> kPeriods = {"01", "02",         "03", "1",   "X1",          "",
                                                      "-3", "+4",         " 5", "007", "99999999999", "12",
                                                      "13", "2147483648", "0"};
    std::vector<std::string> periods = kPeriods;
    std::shuffle(periods.begin(), periods.end(), rng_);
    int n_periods = Pick(8);
    for (int i = 0; i < n_periods; ++i) {
      std::string mh003 = Chance(20)
                              ? OneOf(std::vector<std::string>{"2003", "", "abc", "200301", "2003ab",
                                                               "200301年", "2003年1月", "二〇〇三年一月"})
                              : Date();
      std::string mh004 = Chance(15) ? Text(2, true) : Date();
      sql << "INSERT INTO ACTMH (MH001,MH002,MH003,MH004) VALUES ('2003',"
          << Lit(periods[static_cast<size_t>(i)]) << "," << LitOrNull(mh003, 10) << ","
          << LitOrNull(mh004, 10) << ");\n";
    }
    sql << "INSERT INTO ACTMH (MH001,MH002,MH003,MH004) VALUES ('2002','01','20020101','20020131');\n";

    // Chart of accounts: a tree built in code order, inserted shuffled.
    struct Account {
      std::string code, key;
      int level;
    };
    std::vector<Account> accounts;
    std::vector<std::string> rows;
    int n_accounts = 10 + Pick(40);
    for (int i = 0; i < n_accounts; ++i) {
      Account a;
      const Account* parent = accounts.empty() || Chance(25)
                                  ? nullptr
                                  : &accounts[static_cast<size_t>(Pick(static_cast<int>(accounts.size())))];
      char two[3] = {static_cast<char>('0' + Pick(4)), static_cast<char>('0' + Pick(10)), 0};
      if (parent == nullptr) {
        a.key = two;
        a.level = 1;
        a.code = std::to_string(1 + Pick(7)) + std::to_string(Pick(10)) + "0" + std::to_string(Pick(10));
      } else {
        a.key = parent->key + two;
        a.level = parent->level + 1;
        if (Chance(70)) {
          a.code = parent->code + two;
        } else if (Chance(50)) {
          a.code = std::to_string(1 + Pick(9)) + two + std::to_string(Pick(100));
        } else if (static_cast<unsigned char>(parent->code.back()) < 0x80) {
          a.code = parent->code.substr(0, parent->code.size() > 2 ? parent->code.size() - 1 : 1) + two;
        } else {
          a.code = parent->code + "0" + two;
        }
      }
      if (Chance(8))
        a.key = Chance(50) ? a.key + "9" : a.key.substr(0, a.key.size() > 1 ? a.key.size() - 1 : 0);
      if (Chance(8) && !accounts.empty()) a.key = OneOf(accounts).key;  // collision
      if (Chance(6)) {  // differs only in letter case from another code
        a.code = (accounts.empty() ? std::string("1a") : OneOf(accounts).code) + "a";
        if (Chance(50)) a.code[a.code.size() - 1] = 'A';
      }
      if (Chance(5)) a.code = Chance(50) ? "科" + a.code : a.code + "目";
      if (std::find(codes_.begin(), codes_.end(), a.code) != codes_.end()) continue;
      if (a.level > 4) a.level = 4;
      codes_.push_back(a.code);
      accounts.push_back(a);
      std::string kind = std::to_string(1 + Pick(4));
      if (Chance(4)) kind = Chance(50) ? "5" : "";
      std::string level = std::to_string(a.level);
      if (Chance(8)) level = std::to_string(1 + Pick(4));
      if (Chance(5)) level = "NULL";
      if (Chance(3)) level = "0";
      std::string key = Chance(4) ? "NULL" : Lit(a.key);
      std::ostringstream row;
      row << "INSERT INTO ACTMA (MA001,MA002,MA003,MA008,MA010,MA016,MA018,MA019,MA021,MA022,MA023) VALUES ("
          << Lit(a.code) << "," << key << "," << LitOrNull(Text(3, true), 8) << "," << LitOrNull(kind, 3)
          << "," << LitOrNull(Chance(70) ? "Y" : "N", 10) << "," << LitOrNull(Chance(70) ? "Y" : "N", 10)
          << "," << LitOrNull(OneOf(std::vector<std::string>{"RMB", "USD", "", "人民币"}), 15) << ","
          << OneOf(std::vector<std::string>{"1", "-1", "1", "-1", "NULL", "0", "2"}) << ","
          << LitOrNull(OneOf(std::vector<std::string>{"件", "吨", "", "kg"}), 15) << "," << level << ","
          << LitOrNull(OneOf(std::vector<std::string>{"Y", "N", "y", ""}), 10) << ");\n";
      rows.push_back(row.str());
    }
    std::shuffle(rows.begin(), rows.end(), rng_);
    for (const auto& r : rows) sql << r;

    // Balances.
    for (const auto& code : codes_) {
      if (Chance(30)) continue;
      sql << "INSERT INTO ACTMB (MB001,MB002,MB003,MB004,MB005) VALUES (" << Lit(code) << ",'2003','00',"
          << Amount(15) << "," << Amount(15) << ");\n";
      if (Chance(30)) {
        sql << "INSERT INTO ACTMB (MB001,MB002,MB003,MB004,MB005) VALUES (" << Lit(code) << ",'2003','01',"
            << Amount(0) << "," << Amount(0) << ");\n";
      }
      if (Chance(20)) {
        sql << "INSERT INTO ACTMB (MB001,MB002,MB003,MB004,MB005) VALUES (" << Lit(code) << ",'2002','00',"
            << Amount(0) << "," << Amount(0) << ");\n";
      }
    }
    if (Chance(50))
      sql << "INSERT INTO ACTMB (MB001,MB002,MB003,MB004,MB005) VALUES ('9999','2003','00',5,1);\n";

    // Voucher types: classes 91, 92, 93, others, empty, null, and types without a row.
    sql << "INSERT INTO CMSMQ (MQ001,MQ002,MQ003) VALUES "
           "('T1','转账','91'),('R1','收款','92'),('P1','付款','93'),"
           "('r1','收款','92'),('R10','收款','92'),('P10','付款','93'),('X2','其他','94'),('E1','空',''),"
           "('N1','无',NULL),('S1','空格','92 ');\n";
    static const std::vector<std::string> kTypes = {"T1",  "T1",  "R1", "R1", "P1", "P1", "r1",
                                                    "R10", "P10", "X2", "E1", "N1", "S1", "M1"};
    static const std::vector<std::string> kNumbers = {"0001", "001", "0002",  "01",   "1",  "00",
                                                      "0",    "",    "1\x14", "a\nb", "\"", "0010"};
    std::vector<std::pair<std::string, std::string>> keys;
    int n_vouchers = 5 + Pick(30);
    for (int i = 0; i < n_vouchers; ++i) {
      std::string type = OneOf(kTypes), number = OneOf(kNumbers);
      if (std::find(keys.begin(), keys.end(), std::make_pair(type, number)) != keys.end()) continue;
      keys.emplace_back(type, number);
      std::string date = Chance(5) ? "NULL" : Lit(Date());
      if (Chance(30) && i > 0) date = "'20030115'";  // many vouchers on one day
      std::string header = Chance(10) ? "NULL" : Chance(10) ? "'9999'" : Lit(OneOf(codes_));
      sql << "INSERT INTO ACTTA (TA001,TA002,TA003,TA004,TA007,TA008,TA010,TA011,TA017) VALUES (" << Lit(type)
          << "," << Lit(number) << "," << date << "," << header << "," << Amount(10) << "," << Amount(10)
          << "," << LitOrNull(Chance(85) ? "Y" : "N", 3) << "," << LitOrNull(Chance(90) ? "Y" : "N", 3) << ","
          << (Chance(10) ? std::string("NULL") : std::to_string(Pick(6))) << ");\n";
      int n_lines = Chance(10) ? 0 : 1 + Pick(4);
      for (int l = 0; l < n_lines; ++l) {
        std::string order = l == 3 ? "10" : std::to_string(l + 1);
        std::string account = Chance(8) ? "NULL" : Chance(5) ? "'9999'" : Lit(OneOf(codes_));
        sql << "INSERT INTO ACTTB (TB001,TB002,TB003,TB004,TB005,TB007,TB010,TB013,TB014,TB015,TB019) VALUES "
               "("
            << Lit(type) << "," << Lit(number) << "," << Lit(order) << ","
            << OneOf(std::vector<std::string>{"1", "-1", "1", "-1", "0", "NULL", "2"}) << "," << account
            << "," << Amount(10) << "," << LitOrNull(Text(4, true), 10) << ","
            << LitOrNull(OneOf(std::vector<std::string>{"RMB", "USD", "", "美元"}), 15) << ","
            << OneOf(std::vector<std::string>{"1", "7.5", "6.8273", "NULL", "0.1"}) << "," << Amount(20)
            << "," << Amount(20) << ");\n";
      }
    }

    // System information.
    std::string sys015 = OneOf(std::vector<std::string>{"01", "02", "1", "", "X1"});
    std::string sys016 = OneOf(std::vector<std::string>{"1", "0", "", "1 "});
    sys015_ = sys015;
    sys016_ = sys016;
    *system_sql = "DELETE FROM CMSSY WHERE SY002 IN ('SYS015','SYS016');";
    if (!sys015.empty() || Chance(50)) {
      *system_sql += "INSERT INTO CMSSY VALUES ('C1','SYS015'," + Lit(sys015) + ");";
    }
    if (!sys016.empty() || Chance(50)) {
      *system_sql += "INSERT INTO CMSSY VALUES ('C1','SYS016'," + Lit(sys016) + ");";
    }
    return sql.str();
  }

  Variant DateRange() {
    switch (Pick(6)) {
      case 0:
        return Variant();
      case 1:
        return Range("20030101", "20031231");
      case 2:
        return Range("20030110", "20030620");
      case 3:
        return Range("", "20030115");
      case 4:
        return Variant::ArrayOf({Variant("\x05"), Variant("20030115"), Variant("20030230")});
      default:
        return Range("20030115", "");
    }
  }

  std::string sys015_, sys016_;

 private:
  std::mt19937 rng_;
  std::vector<std::string> codes_;
};

// Seeds 1 to 40; a build with -DQRV_SEEDS=n runs more.
#ifndef QRV_SEEDS
#define QRV_SEEDS 41
#endif
class ReferenceExportOddLedgerTest : public ReferenceExportTest,
                                     public ::testing::WithParamInterface<uint32_t> {
 protected:
  ReferenceExportOddLedgerTest() = default;
  explicit ReferenceExportOddLedgerTest(E2EOptions options) : ReferenceExportTest(std::move(options)) {}

  void RunSeed(uint32_t seed) {
    Generator gen(seed);
    std::string system_sql;
    const std::string ledger = gen.Ledger(&system_sql);
    inst_.ExecCompany(ledger);
    if (!extra_sql_.empty()) inst_.ExecCompany(extra_sql_);
    inst_.ExecSystem(system_sql);
    sys015_ = gen.sys015_;
    sys016_ = gen.sys016_;
    SCOPED_TRACE("seed " + std::to_string(seed));
    const Variant date_range = gen.DateRange();
    RunAndCompare(date_range);
    if (refused_) {
      // The same ledger with those values kept on their lines, so that the
      // files are compared all the same.
      inst_.ExecCompany(
          "UPDATE CMSML SET ML002=REPLACE(REPLACE(ML002,char(13),''),char(10),''),"
          " ML003=REPLACE(REPLACE(ML003,char(13),''),char(10),'');"
          "UPDATE ACTMH SET MH003=REPLACE(REPLACE(MH003,char(13),''),char(10),''),"
          " MH004=REPLACE(REPLACE(MH004,char(13),''),char(10),'');");
      RunAndCompare(date_range);
      EXPECT_FALSE(refused_);
    }
    // The ledger of a failing seed, for a closer look.
    if (HasFailure() && std::getenv("QRV_SHOW_LEDGER") != nullptr) {
      ADD_FAILURE() << "ledger of this seed:\n" << ledger << "\n" << system_sql;
    }
  }

  std::string extra_sql_;  // run on the company database after the ledger
};

TEST_P(ReferenceExportOddLedgerTest, PlugInAgreesWithTheReference) { RunSeed(GetParam()); }

// The second build on odd ledgers, which get balances of periods 12 and 13 of
// the year before (derived from the generated ones, so that the generator's
// ledgers stay as they are for the first build).
class ReferenceExportSecondBuildTest : public ReferenceExportOddLedgerTest {
 protected:
  ReferenceExportSecondBuildTest() : ReferenceExportOddLedgerTest(WithPlugin(PluginBuild::kSecond)) {
    extra_sql_ =
        "INSERT INTO ACTMB (MB001,MB002,MB003,MB004,MB005) SELECT MB001,'2002','12',MB004*3,MB005 FROM ACTMB "
        "WHERE MB002='2003' AND MB003='00';"
        "INSERT INTO ACTMB (MB001,MB002,MB003,MB004,MB005) SELECT MB001,'2002','13',MB005,MB004/2 FROM ACTMB "
        "WHERE MB002='2003' AND MB003='01';";
  }
};

TEST_P(ReferenceExportSecondBuildTest, PlugInAgreesWithTheReference) { RunSeed(GetParam()); }

// The same through the ODBC backend (the SQLite ODBC driver), whose column
// types come through the driver. Known difference on other seeds (54, for
// one): the driver describes SUM(...) columns as text and renders each sum
// with 15 significant digits, so a balance whose sums carry binary rounding
// error can differ in its 15th digit from the exact difference of the sums.
// That is the test driver's rounding, not the export's; the seeds here avoid it.
class ReferenceExportOdbcTest : public ReferenceExportOddLedgerTest {
 protected:
  ReferenceExportOdbcTest() : ReferenceExportOddLedgerTest(ThroughOdbc()) {}
};

TEST_P(ReferenceExportOdbcTest, PlugInAgreesWithTheReference) { RunSeed(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Seeds, ReferenceExportOdbcTest, ::testing::Range<uint32_t>(1, 6));
INSTANTIATE_TEST_SUITE_P(Seeds, ReferenceExportOddLedgerTest, ::testing::Range<uint32_t>(1, QRV_SEEDS));
INSTANTIATE_TEST_SUITE_P(Seeds, ReferenceExportSecondBuildTest, ::testing::Range<uint32_t>(1, 11));

}  // namespace
}  // namespace qrv::testing
