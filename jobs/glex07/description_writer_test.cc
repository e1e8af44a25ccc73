/*
 * Checks DescriptionText against an ExportFile on a real temporary file in code page 936, with its
 * log entry thrown away. A sample set of values must give the whole expected text. Variations
 * check the fallbacks for missing system information, dates and periods. Another checks that only
 * the fixed texts go through fixed_text. The rest check that values holding a line break or a
 * character the code page cannot hold are refused by key and source.
 */
#include "jobs/glex07/description_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/codepage.h"
#include "platform/exception.h"
#include "tests/support/temp_dir.h"

namespace qrv::glex07 {
namespace {

// ExportFile needs a LogEntryWriter; this one ignores every call, so the tests look only at the
// text DescriptionText returns.
class NoLog : public LogEntryWriter {
 public:
  void Begin(std::string_view) override {}
  void Append(std::string_view) override {}
  void End(std::string_view) override {}
  void Cancel() override {}
};

// The description text of `values` checked against a real GBK file.
class DescriptionTextTest : public ::testing::Test {
 protected:
  // By default the fixed texts pass through unchanged, so the result can be compared with UTF-8
  // literals directly.
  std::string Text(const DescriptionValues& values, const FixedTextFn& fixed_text = Unchanged) {
    return DescriptionText(values, fixed_text, file_);
  }
  static std::string Unchanged(std::string_view text) { return std::string(text); }
  // The message of the failure the values cause; "" when they pass.
  std::string Refusal(const DescriptionValues& values) {
    // The text is built only to see whether it throws; on success it is dropped and "" comes back.
    try {
      Text(values);
    } catch (const Exception& e) {
      return e.what();
    }
    return "";
  }

  // Sets every value. With sys016 "1", 会计期数 reads 12, and the two period lines already end in CR
  // LF as period_lines requires.
  static DescriptionValues Sample() {
    DescriptionValues v;
    v.set_name = "总帐";
    v.unit_name = "示范公司";
    v.deepest_level = "3";
    v.accounting_year = "2003";
    v.org_code = "ORG-1";
    v.software_version = "V7";
    v.account_file = "KM.TXT";
    v.balance_file = "YE.TXT";
    v.voucher_file = "PZ.TXT";
    v.sys016 = "1";
    v.year_start = "20030101";
    v.current_period_start = "20030201";
    v.period_lines = "期间=1,0101,20030131,1\r\n期间=2,0201,20030228,1\r\n";
    return v;
  }

  testing::TempDir dir_;
  NoLog log_;
  // Declared after dir_ and log_, so both exist before the constructor creates SM.TXT and begins
  // the log entry.
  ExportFile file_{log_, CodePageEncoder::For("936"), "description file", dir_.File("SM.TXT"),
                   ExportFile::LogForm::kSplitLines};
};

TEST_F(DescriptionTextTest, SectionsKeysAndFieldsInTheirOrder) {
  // 科目结构 joins its fixed "20," with deepest_level "3" to give "20,3". The last field line ends in
  // the end mark \x1a instead of CR LF.
  EXPECT_EQ(Text(Sample()),
            "[帐套]\r\n帐套=1,1\r\n帐套名称=总帐\r\n单位名称=示范公司\r\n会计年度=2003\r\n行业=制造业\r\n"
            "单位组织机构代码=ORG-1\r\n"
            "[帐务]\r\n软件公司=Korvanta管理系统有限公司\r\n软件版本=V7\r\n会计期数=12\r\n"
            "启用日期=2003-01-01\r\n启用会计期=2003-01-01\r\n当前会计期=2003-02-01\r\n"
            "期间=1,0101,20030131,1\r\n期间=2,0201,20030228,1\r\n"
            "[科目]\r\n文件名=KM.TXT\r\n科目结构=20,3\r\n分隔符=-\r\n"
            "字段=科目代码,字符型(20)\r\n字段=科目名称,字符型(160)\r\n字段=借贷方向,数值型(2,0)\r\n"
            "字段=币种,字符型(4)\r\n字段=数量单位,字符型(4)\r\n字段=科目类别,字符型(20)\r\n"
            "字段=科目属性,字符型(20)\r\n"
            "[年初余额]\r\n文件名=YE.TXT\r\n字段=科目代码,字符型(20)\r\n字段=年初金额,数值型(13,2)\r\n"
            "[凭证]\r\n文件名=PZ.TXT\r\n字段=科目代码,字符型(20)\r\n字段=凭证日期,日期型\r\n"
            "字段=凭证类型,字符型(8)\r\n字段=凭证编号,字符型(16)\r\n字段=附件,数值型(4,0)\r\n"
            "字段=摘要,字符型(40)\r\n字段=借方金额,数值型(13,2)\r\n字段=贷方金额,数值型(13,2)\r\n"
            "字段=借方数量,数值型(11,3)\r\n字段=贷方数量,数值型(11,3)\r\n字段=借方外币,数值型(13,2)\r\n"
            "字段=贷方外币,数值型(13,2)\r\n字段=币种,字符型(4)\r\n字段=汇率,数值型(10,7)\x1a");
}

TEST_F(DescriptionTextTest, WithoutSystemInformationDatesOrPeriods) {
  DescriptionValues v = Sample();
  v.sys016 = "";
  v.year_start = "";
  // An empty sys016 is not "1", so 会计期数 is 13. A four-digit "2003" gives an empty date. Empty
  // period_lines puts [科目] straight after 当前会计期.
  v.current_period_start = "2003";  // not a date of eight digits
  v.period_lines = "";
  const std::string text = Text(v);
  EXPECT_NE(text.find("软件版本=V7\r\n会计期数=13\r\n启用日期=\r\n启用会计期=\r\n当前会计期=\r\n[科目]\r\n"),
            std::string::npos)
      << text;
}

// The fixed texts reach the data code page's script whole, the values as stored.
TEST_F(DescriptionTextTest, OnlyTheFixedTextsAreConverted) {
  // The brackets show each fixed_text call: key, "=" and fixed text are converted together, and
  // the value follows outside. Each "期间=" prefix is converted line by line.
  const std::string text =
      Text(Sample(), [](std::string_view fixed) { return "<" + std::string(fixed) + ">"; });
  for (const char* part : {"<[帐套]>\r\n<帐套=1,1>\r\n<帐套名称=>总帐\r\n", "<会计期数=>12\r\n",
                           "<期间=>1,0101,20030131,1\r\n<期间=>2,0201,20030228,1\r\n<[科目]>\r\n",
                           "<科目结构=20,>3\r\n", "<文件名=>PZ.TXT\r\n", "<字段=汇率,数值型(10,7)>\x1a"}) {
    EXPECT_NE(text.find(part), std::string::npos) << part;
  }
}

TEST_F(DescriptionTextTest, AValueThatWouldBreakItsLineIsRefusedByName) {
  const struct {
    std::string DescriptionValues::*value;
    const char* named;
  } cases[] = {
      {&DescriptionValues::set_name, "帐套名称 (ML002 of CMSML)"},
      {&DescriptionValues::unit_name, "单位名称 (ML003 of CMSML)"},
      {&DescriptionValues::accounting_year, "会计年度 (the accounting year of the queue entry)"},
      {&DescriptionValues::org_code, "单位组织机构代码 (the organisation code of the queue entry)"},
      {&DescriptionValues::software_version, "软件版本 (the software version of the queue entry)"},
      {&DescriptionValues::account_file, "文件名 (the account file name of the queue entry)"},
      {&DescriptionValues::balance_file, "文件名 (the opening-balance file name of the queue entry)"},
      {&DescriptionValues::voucher_file, "文件名 (the voucher file name of the queue entry)"},
  };
  for (const auto& c : cases) {
    // Both a lone CR and a lone LF must be refused, since CheckValue looks for either.
    for (const char* bad : {"A\rB", "A\nB"}) {
      DescriptionValues v = Sample();
      v.*c.value = bad;
      EXPECT_NE(Refusal(v).find(std::string("the value of ") + c.named + " holds a line break"),
                std::string::npos)
          << c.named << ": " << Refusal(v);
    }
  }
  DescriptionValues v = Sample();
  // PeriodLines fails on any non-empty refused_period_value, so period_lines needs no break of its
  // own here.
  v.refused_period_value = "期间 (MH004 of ACTMH, period 01)";
  EXPECT_NE(Refusal(v).find("the value of 期间 (MH004 of ACTMH, period 01) holds a line break"),
            std::string::npos);
  v = Sample();
  // O, R and G come first, so the emoji is character 4, which code page 936 cannot hold.
  v.org_code = "ORG😀";
  EXPECT_NE(Refusal(v).find("the value of 单位组织机构代码 (the organisation code of the queue entry), "
                            "character 4: code page 936 cannot hold"),
            std::string::npos)
      << Refusal(v);
  // The unchanged sample must pass, so each refusal above comes from its one altered value.
  EXPECT_EQ(Refusal(Sample()), "");
}

}  // namespace
}  // namespace qrv::glex07
