// The checker on small sets of real files: a valid set in GBK and in Big5
// (read in the right and the wrong code page), the period rules of the
// description file and its own consistency, the listing cap, records longer
// than the read buffer, how the description file is found, and the exact
// sums and the escaping of the report.
#include "host/validate/validate.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "host/validate/decimal.h"
#include "host/validate/field_text.h"
#include "host/validate/report.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace qrv::validate {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A small valid set, in UTF-8 with "\n" line ends; Files() turns it into the
// bytes the export writes.
struct Set {
  std::vector<std::string> description = {"[帐套]",
                                          "帐套=1,1",
                                          "帐套名称=测试帐套",
                                          "单位名称=测试单位",
                                          "会计年度=2003",
                                          "行业=制造业",
                                          "单位组织机构代码=ORG-1",
                                          "[帐务]",
                                          "软件公司=Korvanta管理系统有限公司",
                                          "软件版本=V1",
                                          "会计期数=12",
                                          "启用日期=2003-01-01",
                                          "启用会计期=2003-01-01",
                                          "当前会计期=2003-02-01",
                                          "期间=1,0101,20030131,1",
                                          "期间=2,0201,20030228,1",
                                          "期间=3,0301,20030331,1",
                                          "期间=4,0401,20030430,1",
                                          "期间=5,0501,20030531,1",
                                          "期间=6,0601,20030630,1",
                                          "期间=7,0701,20030731,1",
                                          "期间=8,0801,20030831,1",
                                          "期间=9,0901,20030930,1",
                                          "期间=10,1001,20031031,1",
                                          "期间=11,1101,20031130,1",
                                          "期间=12,1201,20031231,1",
                                          "[科目]",
                                          "文件名=KM.TXT",
                                          "科目结构=20,2",
                                          "分隔符=-",
                                          "字段=科目代码,字符型(20)",
                                          "字段=科目名称,字符型(160)",
                                          "字段=借贷方向,数值型(2,0)",
                                          "字段=币种,字符型(4)",
                                          "字段=数量单位,字符型(4)",
                                          "字段=科目类别,字符型(20)",
                                          "字段=科目属性,字符型(20)",
                                          "[年初余额]",
                                          "文件名=YE.TXT",
                                          "字段=科目代码,字符型(20)",
                                          "字段=年初金额,数值型(13,2)",
                                          "[凭证]",
                                          "文件名=PZ.TXT",
                                          "字段=科目代码,字符型(20)",
                                          "字段=凭证日期,日期型",
                                          "字段=凭证类型,字符型(8)",
                                          "字段=凭证编号,字符型(16)",
                                          "字段=附件,数值型(4,0)",
                                          "字段=摘要,字符型(40)",
                                          "字段=借方金额,数值型(13,2)",
                                          "字段=贷方金额,数值型(13,2)",
                                          "字段=借方数量,数值型(11,3)",
                                          "字段=贷方数量,数值型(11,3)",
                                          "字段=借方外币,数值型(13,2)",
                                          "字段=贷方外币,数值型(13,2)",
                                          "字段=币种,字符型(4)",
                                          "字段=汇率,数值型(10,7)"};
  // 1002-01 follows 1002 with the declared separator "-". The category summary's two 资产 accounts
  // are 1001 and 1002-01, so 1002 is not counted there.
  std::vector<std::string> accounts = {
      "\"1001\"\t\"现金\"\t1\t\"RMB\"\t\"\"\t\"资产\"\t\"现金科目\"",
      "\"1002\"\t\"银行存款\"\t1\t\"RMB\"\t\"\"\t\"资产\"\t\"现金科目\"",
      "\"1002-01\"\t\"银行存款-工行\"\t1\t\"RMB\"\t\"\"\t\"资产\"\t\"现金科目\"",
      "\"2001\"\t\"短期借款\"\t-1\t\"RMB\"\t\"\"\t\"负债\"\t\"一般科目\"",
      "\"3001\"\t\"实收资本\"\t-1\t\"RMB\"\t\"\"\t\"所有者权益\"\t\"一般科目\""};
  // 1001's 500 and 1002-01's 1000.5 make the 资产 total of 1500.5. 1002's own 1000.5 is not added
  // again.
  std::vector<std::string> balances = {"\"1001\"\t500", "\"1002\"\t1000.5", "\"1002-01\"\t1000.5",
                                       "\"2001\"\t300", "\"3001\"\t1200.5"};
  // Two vouchers of two lines each, both balanced: debits 100 + 300.25 = 400.25 equal the credits.
  // T10001 lies in period 1 and R10001 in period 2.
  std::vector<std::string> vouchers = {
      "\"1001\"\t\"2003-01-05\"\t\"记\"\t\"T10001\"\t2\t\"提现\"\t100\t0\t0\t0\t0\t0\t\"RMB\"\t1",
      "\"1002-01\"\t\"2003-01-05\"\t\"记\"\t\"T10001\"\t2\t\"提现\"\t0\t100\t0\t0\t0\t0\t\"RMB\"\t1",
      "\"1001\"\t\"2003-02-10\"\t\"记\"\t\"R10001\"\t1\t\"\"\t300.25\t0\t0\t0\t0\t0\t\"RMB\"\t1",
      "\"2001\"\t\"2003-02-10\"\t\"记\"\t\"R10001\"\t1\t\"借款\"\t0\t300.25\t0\t0\t0\t0\t\"RMB\"\t1"};

  // Each record ends in CR LF, and the file ends with the end-mark byte on a line of its own.
  static std::string DataFile(const std::vector<std::string>& records) {
    std::string text;
    for (const auto& r : records) text += r + "\r\n";
    return text + "\x1a\r\n";
  }
  // name -> UTF-8 content with the export's line ends and end marks.
  std::vector<std::pair<std::string, std::string>> Files() const {
    std::string desc;
    for (size_t i = 0; i < description.size(); ++i) {
      // The description's last line carries the end mark in place of its own CR LF, unlike the
      // extra line the data files get.
      desc += description[i] + (i + 1 < description.size() ? "\r\n" : "\x1a\r\n");
    }
    return {{"MS.TXT", desc},
            {"KM.TXT", DataFile(accounts)},
            {"YE.TXT", DataFile(balances)},
            {"PZ.TXT", DataFile(vouchers)}};
  }
};

// Converts UTF-8 text with the iconv command, as a receiver's tools would.
std::string Iconv(const std::string& utf8, const std::string& code_page) {
  // iconv's output is read from a temporary file. A nonzero exit fails the test but does not stop
  // it, and whatever was read is returned.
  const testing::TempDir dir("iconv");
  const std::string in = dir.File("in.txt");
  testing::WriteFile(in, utf8);
  std::string out;
  EXPECT_EQ(testing::RunCommand("iconv -f UTF-8 -t CP" + code_page + " " + in, &out), 0)
      << "iconv to CP" << code_page << " failed";
  return out;
}

// The characters of the fixture that Big5 does not hold, and 余, which a
// Traditional text writes as 餘: the fixed texts of a Big5 set are Traditional.
std::string Traditional(std::string text) {
  static const char* const kPairs[][2] = {
      {"业", "業"}, {"产", "產"}, {"会", "會"}, {"债", "債"}, {"凭", "憑"}, {"别", "別"}, {"务", "務"},
      {"单", "單"}, {"号", "號"}, {"启", "啟"}, {"实", "實"}, {"属", "屬"}, {"币", "幣"}, {"帐", "帳"},
      {"当", "當"}, {"数", "數"}, {"权", "權"}, {"汇", "匯"}, {"测", "測"}, {"现", "現"}, {"码", "碼"},
      {"称", "稱"}, {"类", "類"}, {"组", "組"}, {"织", "織"}, {"结", "結"}, {"统", "統"}, {"编", "編"},
      {"计", "計"}, {"记", "記"}, {"证", "證"}, {"试", "試"}, {"负", "負"}, {"贷", "貸"}, {"资", "資"},
      {"软", "軟"}, {"银", "銀"}, {"间", "間"}, {"额", "額"}, {"余", "餘"}};
  for (const auto& pair : kPairs) {
    const std::string from = pair[0], to = pair[1];
    // The search resumes after the inserted text, so a replacement is not scanned again for the
    // same pair.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
      text.replace(at, from.size(), to);
    }
  }
  return text;
}

Options CodePage(const std::string& code_page) {
  // Only the code page is set; Check fills in the directory and the JSON output.
  Options o;
  o.code_page = code_page;
  return o;
}

Options Described(const std::string& description) {
  // Only the description is set; Check fills in the directory and the JSON output.
  Options o;
  o.description = description;
  return o;
}

class ValidateTest : public ::testing::Test {
 protected:
  // Writes the set in the code page; transform (if any) edits each file's UTF-8 text first.
  void Write(const Set& set, const std::string& code_page = "936",
             std::string (*transform)(std::string) = nullptr) const {
    for (auto& [name, text] : set.Files()) {
      // Binary mode keeps the CR LF and the end marks unchanged; iconv converts each whole file,
      // end marks included.
      std::ofstream(dir_ + name, std::ios::binary) << Iconv(transform ? transform(text) : text, code_page);
    }
  }
  // Runs the checker; the JSON report, its exit status in *status.
  json Check(int* status, Options options = {}) const {
    // Check always sets the directory and JSON output, whatever options carried.
    options.directory = dir_;
    options.json = true;
    std::ostringstream out, err;
    *status = Validate(options, out, err);
    err_ = err.str();
    // Validate writes nothing to out when it returns kCannotCheck. A null json is returned then,
    // which FindsTheDescriptionFileOrSaysWhy relies on.
    if (out.str().empty()) return json();
    return json::parse(out.str());
  }
  static bool Has(const json& report, const std::string& file, int64_t line, const std::string& kind) {
    for (const auto& p : report["problems"]) {
      // A negative line matches a problem at any line, including one whose line is null.
      if (p["file"] == file && p["kind"] == kind && (line < 0 || p["line"] == line)) return true;
    }
    return false;
  }
  testing::TempDir temp_{"validate_test_"};
  // dir_ ends in a slash, so file names are appended to it directly.
  std::string dir_ = temp_.Path() + "/";
  mutable std::string err_;
};

TEST_F(ValidateTest, ValidGbkSetHasNoProblemsAndItsSummary) {
  Write(Set{});
  int status;
  json r = Check(&status);
  EXPECT_EQ(status, kValid) << r.dump(2);
  EXPECT_TRUE(r["problems"].empty()) << r.dump(2);
  EXPECT_EQ(r["description_file"], "MS.TXT");
  EXPECT_EQ(r["year"], "2003");
  EXPECT_EQ(r["periods"], 12);
  // The four voucher lines make two vouchers, T10001 and R10001.
  EXPECT_EQ(r["vouchers"], 2);
  // 100 + 300.25 = 400.25, compared as doubles because WriteJson writes totals as doubles.
  EXPECT_EQ(r["debit_total"], 400.25);
  EXPECT_EQ(r["credit_total"], 400.25);
  std::map<std::string, int64_t> records;
  for (const auto& f : r["files"]) {
    if (f["role"] != "description") records[f["file"]] = f["records"];
  }
  // Only record lines count: the end-mark line of each data file is not a record.
  EXPECT_EQ(records, (std::map<std::string, int64_t>{{"KM.TXT", 5}, {"YE.TXT", 5}, {"PZ.TXT", 4}}));
  // Accounts with sub-accounts (1002) are not summed again.
  json expected = json::array({{{"category", "资产"}, {"accounts", 2}, {"total", 1500.5}},
                               {{"category", "负债"}, {"accounts", 1}, {"total", 300.0}},
                               {{"category", "所有者权益"}, {"accounts", 1}, {"total", 1200.5}}});
  // The expected order, 资产, 负债, 所有者权益, is the order in which the categories occur in KM.TXT.
  EXPECT_EQ(r["opening_balances_by_category"], expected);
}

// Vouchers by period: each voucher in the period of its date, with its
// debit and credit; one whose date lies in no period (or is no date) in the
// entry of period null, after the declared ones.
TEST_F(ValidateTest, VouchersAreSummedByPeriod) {
  Set set;
  // R10002 on 2003-02-28 adds 7 and 7 to period 2, making 300.25 + 7 = 307.25 on each side and two
  // vouchers there.
  set.vouchers.push_back(
      "\"1001\"\t\"2003-02-28\"\t\"记\"\t\"R10002\"\t1\t\"\"\t7\t0\t0\t0\t0\t0\t\"RMB\"\t1");
  set.vouchers.push_back(
      "\"2001\"\t\"2003-02-28\"\t\"记\"\t\"R10002\"\t1\t\"\"\t0\t7\t0\t0\t0\t0\t\"RMB\"\t1");
  // R10003 on 2004-01-02 lies outside the year's periods, so its debit 5 and credit 4 go to the
  // entry of period null.
  set.vouchers.push_back(
      "\"1001\"\t\"2004-01-02\"\t\"记\"\t\"R10003\"\t1\t\"\"\t5\t0\t0\t0\t0\t0\t\"RMB\"\t1");
  set.vouchers.push_back(
      "\"2001\"\t\"2004-01-02\"\t\"记\"\t\"R10003\"\t1\t\"\"\t0\t4\t0\t0\t0\t0\t\"RMB\"\t1");
  // R10004's date has month 13, so it also goes to period null: debits 5 + 1 = 6, credits 4, two
  // vouchers.
  set.vouchers.push_back(
      "\"1001\"\t\"2003-13-01\"\t\"记\"\t\"R10004\"\t1\t\"\"\t1\t0\t0\t0\t0\t0\t\"RMB\"\t1");
  Write(set);
  int status;
  json r = Check(&status);
  const json& periods = r["vouchers_by_period"];
  // Twelve declared periods and the one entry for vouchers in no period.
  ASSERT_EQ(periods.size(), 13u) << r.dump(2);
  EXPECT_EQ(periods[0], (json{{"period", 1},
                              {"first_day", "2003-01-01"},
                              {"last_day", "2003-01-31"},
                              {"vouchers", 1},
                              {"debit_total", 100.0},
                              {"credit_total", 100.0}}));
  EXPECT_EQ(periods[1]["vouchers"], 2);
  EXPECT_EQ(periods[1]["debit_total"], 307.25);
  EXPECT_EQ(periods[1]["credit_total"], 307.25);
  // Period 3 has no vouchers but still has its entry.
  EXPECT_EQ(periods[2]["vouchers"], 0);
  EXPECT_EQ(periods[11]["last_day"], "2003-12-31");
  EXPECT_EQ(periods[12], (json{{"period", nullptr},
                               {"first_day", nullptr},
                               {"last_day", nullptr},
                               {"vouchers", 2},
                               {"debit_total", 6.0},
                               {"credit_total", 4.0}}));
  int64_t vouchers = 0;
  for (const auto& p : periods) vouchers += p["vouchers"].get<int64_t>();
  // The periods split the vouchers without losing any: 1 + 2 + 2 = 5, the report's total.
  EXPECT_EQ(vouchers, r["vouchers"]);
}

TEST_F(ValidateTest, Big5SetValidatesOnlyInCodePage950) {
  // The fixture goes through Traditional and is written in code page 950, so every fixed text has
  // a Big5 form.
  Write(Set{}, "950", Traditional);
  int status;
  json r = Check(&status, CodePage("950"));
  EXPECT_EQ(status, kValid) << r.dump(2);
  EXPECT_TRUE(r["problems"].empty()) << r.dump(2);
  EXPECT_EQ(r["vouchers"], 2);
  // Category texts are reported in UTF-8, whatever the set's code page.
  EXPECT_EQ(r["opening_balances_by_category"][0]["category"], "資產");

  // Read as GBK the Big5 bytes are other characters: no section is found,
  // and the report says which code page does read the set.
  r = Check(&status);
  EXPECT_EQ(status, kInvalid);
  EXPECT_TRUE(Has(r, "MS.TXT", -1, "code-page")) << r.dump(2);
  EXPECT_TRUE(Has(r, "MS.TXT", -1, "description")) << r.dump(2);
}

TEST_F(ValidateTest, TraditionalSetInGbkValidatesOnlyInCodePage936) {
  // Traditional characters are written in GBK, which holds them. Read as 950 those bytes are not
  // valid text, and the description file is reported with bad-bytes.
  Write(Set{}, "936", Traditional);
  int status;
  json r = Check(&status);
  EXPECT_EQ(status, kValid) << r.dump(2);
  r = Check(&status, CodePage("950"));
  EXPECT_EQ(status, kInvalid);
  EXPECT_TRUE(Has(r, "MS.TXT", -1, "bad-bytes")) << r.dump(2);
}

TEST_F(ValidateTest, PeriodsInOrderWithinTheYearWithoutGaps) {
  // Description lines 15 to 17 hold the periods; the year starts 2003-01-01.
  struct Case {
    const char* name;
    std::vector<std::string> periods;
    int64_t line;  // of the reported period; 0 for none
  };
  const std::vector<Case> cases = {
      {"valid", {"1,0101,20030131,1", "2,0201,20030228,1", "3,0301,20030331,1"}, 0},
      {"gap between periods", {"1,0101,20030131,1", "2,0201,20030228,1", "3,0305,20030331,1"}, 17},
      {"overlap", {"1,0101,20030131,1", "2,0115,20030228,1", "3,0301,20030331,1"}, 16},
      {"numbers out of order", {"1,0101,20030131,1", "3,0201,20030228,1", "2,0301,20030331,1"}, 16},
      {"first period starts late", {"1,0102,20030131,1", "2,0201,20030228,1", "3,0301,20030331,1"}, 15},
      {"outside the year", {"1,0101,20030131,1", "2,0201,20030228,1", "3,0301,20040331,1"}, 17},
      {"not a date", {"1,0101,20030131,1", "2,0201,20030230,1", "3,0301,20030331,1"}, 16},
      {"number missing", {"1,0101,20030131,1", "0,,20031231,1", "3,0301,20030331,1"}, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Set set;
    for (size_t i = 0; i < 3; ++i) set.description[14 + i] = "期间=" + c.periods[i];
    Write(set);
    int status;
    json r = Check(&status);
    if (c.line == 0) {
      EXPECT_EQ(status, kValid) << r.dump(2);
    } else {
      EXPECT_EQ(status, kInvalid);
      EXPECT_TRUE(Has(r, "MS.TXT", c.line, "bad-period")) << r.dump(2);
    }
  }
}

TEST_F(ValidateTest, PeriodCountAndCurrentPeriodAgreeWithThePeriods) {
  // Line 11 is 会计期数=12, line 14 当前会计期=2003-02-01.
  struct Case {
    const char* name;
    size_t index;  // of the line replaced
    std::string text;
    const char* kind;  // reported at that line; nullptr for none
  };
  // "count differs" declares 13 periods against the twelve lines. "current period inside one" is
  // accepted because 2003-02-15 lies within period 2.
  const std::vector<Case> cases = {
      {"count differs", 10, "会计期数=13", "period-count"},
      {"count not a number", 10, "会计期数=十二", "period-count"},
      {"current period empty", 13, "当前会计期=", "current-period"},
      {"current period after the last", 13, "当前会计期=2004-01-01", "current-period"},
      {"current period inside one", 13, "当前会计期=2003-02-15", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Set set;
    set.description[c.index] = c.text;
    Write(set);
    int status;
    json r = Check(&status);
    EXPECT_EQ(status, c.kind ? kInvalid : kValid) << r.dump(2);
    if (c.kind) {
      // index + 1 is the 1-based line of the replaced text.
      EXPECT_TRUE(Has(r, "MS.TXT", static_cast<int64_t>(c.index) + 1, c.kind)) << r.dump(2);
    }
  }
}

TEST_F(ValidateTest, ListsTheFirstHundredOfAKindAndCountsTheRest) {
  Set set;
  set.vouchers.clear();
  // 150 lines with zero amounts and the impossible date 2003-13-01 give 150 bad-date errors in
  // PZ.TXT and nothing else: 100 listed, 50 only counted.
  for (int i = 0; i < 150; ++i) {
    set.vouchers.push_back("\"1001\"\t\"2003-13-01\"\t\"记\"\t\"T1" + std::to_string(i) +
                           "\"\t2\t\"\"\t0\t0\t0\t0\t0\t0\t\"RMB\"\t1");
  }
  Write(set);
  int status;
  json r = Check(&status);
  EXPECT_EQ(status, kInvalid);
  EXPECT_EQ(r["errors"], 150);
  EXPECT_EQ(r["problems"].size(), 100u);
  EXPECT_EQ(r["problems"][99]["line"], 100);
  EXPECT_EQ(r["unlisted"],
            json::array({{{"file", "PZ.TXT"}, {"kind", "bad-date"}, {"severity", "error"}, {"count", 50}}}));
}

TEST_F(ValidateTest, RecordLongerThanTheReadBuffer) {
  // A 3 MiB account name spans several reads; the record stays one record.
  Set set;
  // 3 << 20 bytes is longer than one 1 MiB read but well below LineReader::kMaxLine, so the line
  // is not cut short. The name is still wider than its declared 160.
  set.accounts[1] =
      "\"1002\"\t\"" + std::string(3 << 20, 'A') + "\"\t1\t\"RMB\"\t\"\"\t\"资产\"\t\"现金科目\"";
  Write(set);
  int status;
  json r = Check(&status);
  EXPECT_EQ(status, kValid) << r.dump(2);
  ASSERT_EQ(r["problems"].size(), 1u) << r.dump(2);
  EXPECT_EQ(r["problems"][0]["kind"], "too-wide");
  EXPECT_EQ(r["problems"][0]["line"], 2);
  EXPECT_EQ(r["problems"][0]["field"], 2);
}

TEST_F(ValidateTest, FindsTheDescriptionFileOrSaysWhy) {
  Write(Set{});
  int status;
  // A second description file: the choice is the user's.
  fs::copy_file(dir_ + "MS.TXT", dir_ + "OTHER.txt");
  EXPECT_TRUE(Check(&status).is_null());
  EXPECT_EQ(status, kCannotCheck);
  EXPECT_NE(err_.find("MS.TXT OTHER.txt"), std::string::npos) << err_;
  // Naming one of them settles the choice.
  Check(&status, Described("OTHER.txt"));
  EXPECT_EQ(status, kValid);
  // None at all.
  fs::remove(dir_ + "MS.TXT");
  fs::remove(dir_ + "OTHER.txt");
  Check(&status);
  EXPECT_EQ(status, kCannotCheck);
  EXPECT_NE(err_.find("no description file"), std::string::npos) << err_;
  // A named description file that no longer exists cannot be opened, which stops the run.
  Check(&status, Described("MS.TXT"));
  EXPECT_EQ(status, kCannotCheck);
}

TEST(NumberTextTest, TheExportsNumberForms) {
  // Accepted forms: an optional minus sign, digits with an optional fraction, and an exponent with
  // an optional sign.
  for (const char* good : {"0", "500", "-1500.25", "0.3", "1E15", "1.5E-5", "1E+20"}) {
    EXPECT_TRUE(IsNumberText(good)) << good;
  }
  // Rejected: a plus sign, a lone or trailing dot, a leading dot, a comma, NAN and INF, a trailing
  // space and hex.
  for (const char* bad : {"", "-", "1.", ".5", "1,5", "+1", "1E", "NAN", "INF", "1 ", "0x10"}) {
    EXPECT_FALSE(IsNumberText(bad)) << bad;
  }
}

TEST(DecimalSumTest, ExactAtAnyDeclaredPrecision) {
  auto sum = [](std::initializer_list<const char*> numbers) {
    DecimalSum s;
    for (const char* n : numbers) s.Add(n);
    return s;
  };
  struct Case {
    const char* name;
    DecimalSum a, b;
    int decimals;
    bool equal;
  };
  // 0.1 + 0.2 equals 0.3 even at 20 decimals. 1E17 + 0.01 stays distinct from 1E17, which a double
  // could not show. 1.004 and 1.001 both round to 1.00, and -0.125 rounds to -0.13.
  const std::vector<Case> cases = {
      {"binary fractions", sum({"0.1", "0.2"}), sum({"0.3"}), 20, true},
      {"beyond a double's digits", sum({"1E17", "0.01"}), sum({"1E17"}), 2, false},
      {"large amounts", sum({"1E17"}), sum({"2E17"}), 2, false},
      {"rounded at the declared decimals", sum({"1.004"}), sum({"1.001"}), 2, true},
      {"half away from zero", sum({"-0.125"}), sum({"-0.13"}), 2, true},
      {"a precision no double holds", sum({"100"}), sum({"100.01"}), 999999, false},
      {"exponent forms", sum({"1.5E-5", "15E-6"}), sum({"3E-5"}), 999999, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DecimalSum::EqualAt(c.a, c.b, c.decimals), c.equal);
  }
  // The 0.01 survives beside 1E17 in the text, with both parts written out.
  EXPECT_EQ(sum({"1E17", "0.01"}).Text(2), "100000000000000000.01");
  EXPECT_EQ(sum({"0.1", "0.2"}).Text(20), "0.3");
  EXPECT_EQ(sum({"-1500.25", "0"}).Text(2), "-1500.25");
  EXPECT_EQ(sum({"1E17"}).Text(2), "1E17");  // as the export writes it
  // 0.125 rounds half away from zero to 0.13 before it becomes a double.
  EXPECT_EQ(sum({"0.125"}).ToDouble(2), 0.13);
  // More than 38 significant digits cannot be held exactly.
  EXPECT_TRUE(sum({"1E40", "1"}).Overflowed());
  // Forty significant digits do not fit the 38.
  EXPECT_TRUE(sum({"1234567890123456789012345678901234567890"}).Overflowed());
  // The trailing zeros carry no significant digits, so 38 digits remain and the sum fits.
  EXPECT_FALSE(sum({"12345678901234567890123456789012345678000E-3"}).Overflowed());
  // Two huge opposite values cancel to zero, which fits.
  EXPECT_FALSE(sum({"1E999999999", "-1E999999999"}).Overflowed());
}

}  // namespace
}  // namespace qrv::validate
