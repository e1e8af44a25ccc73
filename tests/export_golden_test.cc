// The export, end to end: a small ledger full of odd data is exported through
// the real plug-in (and once through the real host), and the four files are
// compared byte for byte with what they must hold.
#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>

#include "tests/golden_ledger.h"
#include "tests/support/e2e_installation.h"

namespace qrv::testing {
namespace {

// The expected description file. Its three period lines come from the three ACTMH rows of kLedger:
// rows 01 and 02 give periods 1 and 2 with their month-day codes and end dates. The X1 row, whose
// start is only '2003', gives period 0 with an empty start field. The field lists name the columns
// of the other three files in their order, and the text ends with the \x1a end mark and CRLF.
const char kDescription[] =
    "[帐套]\r\n帐套=1,1\r\n帐套名称=测试帐套\r\n单位名称=测试单位\r\n会计年度=2003\r\n行业=制造业\r\n"
    "单位组织机构代码=ORG-1\r\n[帐务]\r\n软件公司=Korvanta管理系统有限公司\r\n软件版本=V1\r\n会计期数=12\r\n"
    "启用日期=2003-01-01\r\n启用会计期=2003-01-01\r\n当前会计期=2003-01-01\r\n"
    "期间=1,0101,20030131,1\r\n期间=2,0201,20030228,1\r\n期间=0,,20031231,1\r\n"
    "[科目]\r\n文件名=KM.TXT\r\n科目结构=20,3\r\n分隔符=-\r\n"
    "字段=科目代码,字符型(20)\r\n字段=科目名称,字符型(160)\r\n字段=借贷方向,数值型(2,0)\r\n"
    "字段=币种,字符型(4)\r\n字段=数量单位,字符型(4)\r\n字段=科目类别,字符型(20)\r\n字段=科目属性,字符型(20)"
    "\r\n"
    "[年初余额]\r\n文件名=YE.TXT\r\n字段=科目代码,字符型(20)\r\n字段=年初金额,数值型(13,2)\r\n"
    "[凭证]\r\n文件名=PZ.TXT\r\n字段=科目代码,字符型(20)\r\n字段=凭证日期,日期型\r\n字段=凭证类型,字符型(8)"
    "\r\n"
    "字段=凭证编号,字符型(16)\r\n字段=附件,数值型(4,0)\r\n字段=摘要,字符型(40)\r\n字段=借方金额,数值型(13,2)"
    "\r\n"
    "字段=贷方金额,数值型(13,2)\r\n字段=借方数量,数值型(11,3)\r\n字段=贷方数量,数值型(11,3)\r\n"
    "字段=借方外币,数值型(13,2)\r\n字段=贷方外币,数值型(13,2)\r\n字段=币种,字符型(4)\r\n"
    "字段=汇率,数值型(10,7)\x1a\r\n";

// Expected account file. Codes are cut into levels and joined with "-", so 10020103 becomes
// 1002-01-03. The kind-4 top account 1003 gets an empty code, while 100301 below it keeps its code
// and takes the parent's name as a prefix. 500101 skips level 2, so its name starts with "-". 6001
// keeps its bare quote, gets an empty field for its NULL direction and takes the category of the
// row before it.
const char kAccounts[] =
    "\"1001\"\t\"现金\"\t1\t\"RMB\"\t\"\"\t\"资产\"\t\"现金科目\"\r\n"
    "\"1002\"\t\"银行存款\"\t1\t\"\"\t\"\"\t\"资产\"\t\"现金科目\"\r\n"
    "\"1002-01\"\t\"银行存款-工行\"\t1\t\"\"\t\"\"\t\"资产\"\t\"现金科目\"\r\n"
    "\"1002-01-03\"\t\"银行存款-工行-活期\"\t1\t\"USD\"\t\"\"\t\"资产\"\t\"现金科目\"\r\n"
    "\"\"\t\"备查\"\t1\t\"\"\t\"\"\t\"资产\"\t\"一般科目\"\r\n"
    "\"100301\"\t\"备查-备查明细\"\t1\t\"\"\t\"\"\t\"资产\"\t\"一般科目\"\r\n"
    "\"2001\"\t\"短期借款\"\t-1\t\"\"\t\"\"\t\"负债\"\t\"一般科目\"\r\n"
    "\"2001-01\"\t\"短期借款-甲银行\"\t-1\t\"\"\t\"\"\t\"负债\"\t\"一般科目\"\r\n"
    "\"6001\"\t\"其他\"收入\"\t\t\"\"\t\"\"\t\"负债\"\t\"一般科目\"\r\n"
    "\"5001\"\t\"生产成本\"\t1\t\"\"\t\"件\"\t\"期间损益\"\t\"一般科目\"\r\n"
    "\"500101\"\t\"-直接材料\"\t1\t\"\"\t\"吨\"\t\"期间损益\"\t\"一般科目\"\r\n"
    "\x1a\r\n";

// First-build balances come from period 00 of 2003, and summaries add up their children. For
// example, 10020103 has 200 debit and 1700 credit, so -1500, and that also stands on 1002-01 and
// 1002. 200101 has 200 and 1700.25, and its direction -1 turns -1500.25 into 1500.25. A NULL
// credit counts as 0. Periods 01 and 12 of 2003 are ignored.
const char kBalances[] =
    "\"1001\"\t1000.5\r\n\"1002\"\t-1500\r\n\"1002-01\"\t-1500\r\n\"1002-01-03\"\t-1500\r\n\"100301\"\t0\r\n"
    "\"2001-01\"\t1500.25\r\n\"5001\"\t500\r\n\"500101\"\t500\r\n\"6001\"\t0\r\n\x1a\r\n";

// The second build's opening balances: period 12 of 2002 (SYS016 "1").
const char kBalancesSecond[] =
    "\"1001\"\t800\r\n\"1002\"\t-900\r\n\"1002-01\"\t-900\r\n\"1002-01-03\"\t-900\r\n\"100301\"\t0\r\n"
    "\"2001-01\"\t0\r\n\"5001\"\t300.5\r\n\"500101\"\t300.5\r\n\"6001\"\t0\r\n\x1a\r\n";

// And period 13 of 2002 (SYS016 other than "1").
const char kBalancesSecond13[] =
    "\"1001\"\t850\r\n\"1002\"\t0\r\n\"1002-01\"\t0\r\n\"1002-01-03\"\t0\r\n\"100301\"\t0\r\n"
    "\"2001-01\"\t900\r\n\"5001\"\t0\r\n\"500101\"\t0\r\n\"6001\"\t0\r\n\x1a\r\n";

// The voucher records before the file's lines are split again.
const char kVoucherRecords[] =
    "\"500101\"\t\"2003-01-05\"\t\"记\"\t\"T10001\"\t2\t\"领料AB\"\t100\t0\t2.5\t0\t0\t0\t\"RMB\"\t1\r\n"
    "\"1001\"\t\"2003-01-05\"\t\"记\"\t\"T10001\"\t2\t\"付现金\"\t0\t100\t0\t0\t0\t0\t\"RMB\"\t1\r\n"
    "\"\"\t\"\"\t\"记\"\t\"T10002\"\t0\t\"第一行\n第二行\"\t50\t0\t0\t0\t0\t0\t\"RMB\"\t1\r\n"
    "\"\"\t\"\"\t\"记\"\t\"T10002\"\t0\t\"方向0\"\t0\t0\t0\t0\t0\t0\t\"RMB\"\t1\r\n"
    "\"1001\"\t\"2003-01-15\"\t\"记\"\t\"R10001\"\t1\t\"\"\t300\t0\t0\t0\t0\t0\t\"RMB\"\t1\r\n"
    "\"6001\"\t\"2003-01-15\"\t\"记\"\t\"R10001\"\t1\t\"收入一\"\t0\t100\t0\t0\t0\t0\t\"RMB\"\t1\r\n"
    "\"6001\"\t\"2003-01-15\"\t\"记\"\t\"R10001\"\t1\t\"收入二\"\t0\t200\t0\t0\t0\t0\t\"RMB\"\t1\r\n"
    "\"1002-01-03\"\t\"2003-01-16\"\t\"记\"\t\"R10002\"\t0\t\"\"\t40\t0\t0\t0\t5.3333\t0\t\"USD\"\t7.5\r\n"
    "\"2001-01\"\t\"2003-01-16\"\t\"记\"\t\"R10002\"\t0\t\"外币\"\t0\t40\t0\t0\t0\t5.3333\t\"USD\"\t7.5\r\n"
    "\"1001\"\t\"2003-01-20\"\t\"记\"\t\"P10001\"\t3\t\"\"\t0\t70\t0\t3\t0\t0\t\"\"\r\n"
    "\"500101\"\t\"2003-01-20\"\t\"记\"\t\"P10001\"\t3\t\"付款\"\t70\t0\t3\t0\t0\t0\t\"\"\t\r\n";

// Writes CRLF for every line feed that has no carriage return before it, and copies every other
// byte. So "第一行\n第二行" becomes "第一行\r\n第二行", while existing CRLF pairs, and a feed at index 0, are
// handled as the condition shows.
std::string Normalized(std::string text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) {
      out += "\r\n";
    } else {
      out += text[i];
    }
  }
  return out;
}

// The date range for the whole of 2003, after the same leading element that
// DateRangeSelectsVouchers passes.
Variant FullYear() { return Variant::ArrayOf({Variant("\x04"), Variant("20030101"), Variant("20031231")}); }

// Every export test runs against both builds of the plug-in; they differ in
// the opening balances only.
class ExportGoldenTest : public ::testing::TestWithParam<PluginBuild> {
 protected:
  // Each test gets a fresh installation with the build under test, and SetUp loads kLedger into
  // it, so every test starts from the same data.
  ExportGoldenTest() : inst_(WithPlugin(GetParam())) {}
  void SetUp() override { inst_.ExecCompany(kLedger); }
  std::string Out(const std::string& name) const { return ReadFile(inst_.OutputDir() + name); }
  // The second build reads period 12 of 2002. For example, 10020103 has 100 and 1000 there, so
  // -900 on it and its parents, and 200101 has only period 13, so 0.
  static std::string Balances() { return GetParam() == PluginBuild::kSecond ? kBalancesSecond : kBalances; }
  E2EInstallation inst_;
};

// Runs each TEST_P once per build and names the instance with PluginBuildName.
INSTANTIATE_TEST_SUITE_P(Builds, ExportGoldenTest,
                         ::testing::Values(PluginBuild::kFirst, PluginBuild::kSecond),
                         [](const auto& info) { return PluginBuildName(info.param); });

TEST_P(ExportGoldenTest, FourFilesByteForByte) {
  RunOutcome outcome = inst_.Run(inst_.ExportParams("2003", "Y", FullYear()));
  ASSERT_TRUE(outcome.loaded) << outcome.load_error;
  ASSERT_FALSE(outcome.raised) << outcome.error;
  // The four files count as one commit.
  EXPECT_EQ(outcome.message_text, "Commits: 1 Records, RollBacks: 0 Records; ");
  EXPECT_EQ(outcome.result_text, "E;-1; ");
  EXPECT_EQ(Out("MS.TXT"), Gbk(kDescription));
  EXPECT_EQ(Out("KM.TXT"), Gbk(kAccounts));
  EXPECT_EQ(Out("YE.TXT"), Gbk(Balances()));
  // Trace of the voucher file. '领料"A"\tB\r\n' loses its quote, tab, CR and LF, and '  付现金  ' is
  // trimmed. Direction 1 fills the debit column, -1 the credit column and 0 neither. T1-0002's
  // date 20030230 and its accounts 1003 and 9999 give empty fields. R1 and P1 open with their
  // TA004 counter-account carrying the total, such as 1001 debit 300 against the credits of 100
  // and 200. T1-0003 and X1 are left out.
  EXPECT_EQ(Out("PZ.TXT"), Gbk(Normalized(kVoucherRecords) + "\x1a\r\n"));
}

// A process whose C library locale uses a decimal comma (as a Qt
// application's does under a German environment) exports the same bytes.
TEST_P(ExportGoldenTest, SameBytesUnderADecimalCommaLocale) {
  // The name is copied because the next setlocale call may overwrite the string it returns. The
  // locale is restored before any ASSERT can return early and leave it switched.
  const std::string saved = setlocale(LC_ALL, nullptr);
  if (setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
    GTEST_SKIP() << "locale de_DE.UTF-8 is not installed (locales-all)";
  RunOutcome outcome = inst_.Run(inst_.ExportParams("2003", "Y", FullYear()));
  setlocale(LC_ALL, saved.c_str());
  ASSERT_FALSE(outcome.raised) << outcome.error;
  // Amounts such as 1000.5 and 2.5 must keep their point even though the C locale now uses a
  // comma.
  EXPECT_EQ(Out("YE.TXT"), Gbk(Balances()));
  EXPECT_EQ(Out("PZ.TXT"), Gbk(Normalized(kVoucherRecords) + "\x1a\r\n"));
}

TEST_P(ExportGoldenTest, RunLogHoldsEveryFileAsItsListText) {
  RunOutcome outcome = inst_.Run(inst_.ExportParams("2003", "Y", FullYear()));
  ASSERT_FALSE(outcome.raised) << outcome.error;
  std::string log = ReadFile(inst_.LogDir() + "0001A.htm");
  ASSERT_FALSE(log.empty());
  const std::string out = inst_.OutputDir();
  const std::string head =
      "<HTML>\r\n<BODY>\r\n<BODY BGCOLOR=\"#FFFFFF\" TEXT=\"#0000FF\" BACKGROUND=\"rightbg.gif\">\r\n"
      "<FONT SIZE=3>\r\n<PRE>\r\nLogFile of GLEX07 User :ADMIN DateTime: ";
  // Only the part before the run's date and time is fixed, so only that prefix is compared.
  ASSERT_EQ(log.substr(0, head.size()), Gbk(head));
  // Drops the rest of the title line, which varies, by cutting 2 bytes past the first CRLF after
  // the prefix.
  std::string after_title = log.substr(log.find("\r\n", head.size()) + 2);
  // The account and description entries are logged with their end mark, the
  // balance and voucher entries without it and before the lines are split.
  const std::string body =
      std::string(69, '=') + "\r\n" + "INSERT " + kDescription + " INTO " + out + "MS.TXT\r\n" + "INSERT " +
      kAccounts + " INTO " + out + "KM.TXT\r\n" + "INSERT " + Balances().substr(0, Balances().size() - 3) +
      " INTO " + out + "YE.TXT\r\n" + "INSERT " + kVoucherRecords + " INTO " + out + "PZ.TXT\r\n" +
      "Commit !!\r\n" + std::string(69, '=') + "\r\n" +
      "Commits: 1 Records, RollBacks: 0 Records; \r\n</PRE>\r\n<CENTER>\r\n"
      "<A HREF=\"https://www.korvanta.com/\"><IMG SRC=\"logos64.gif\" ALT=\"Korvanta\" border=0></A>\r\n"
      "</CENTER>\r\n</BODY>\r\n</HTML>\r\n";
  // The entries appear in writing order, MS, KM, YE, PZ, followed by "Commit !!" and the same
  // counts as message_text. The 3 bytes cut from the balances are its "\x1a\r\n".
  EXPECT_EQ(after_title, Gbk(body));
}

TEST_P(ExportGoldenTest, LogSwitchOffWritesNoLog) {
  // The switch is read with its spaces trimmed, so " N " turns the log off while the files are
  // still written.
  RunOutcome outcome = inst_.Run(inst_.ExportParams("2003", " N ", FullYear()));
  ASSERT_FALSE(outcome.raised) << outcome.error;
  EXPECT_FALSE(Exists(inst_.LogDir() + "0001A.htm"));
  EXPECT_EQ(Out("KM.TXT"), Gbk(kAccounts));
}

TEST_P(ExportGoldenTest, EmptyDataFilesAreNotWrittenAndTheRunSucceeds) {
  // With no vouchers and no periods, PZ.TXT is not written, the description has no period line,
  // and the run still counts one commit.
  inst_.ExecCompany("DELETE FROM ACTTA; DELETE FROM ACTTB; DELETE FROM ACTMH;");
  RunOutcome outcome = inst_.Run(inst_.ExportParams("2003", "Y", FullYear()));
  ASSERT_FALSE(outcome.raised) << outcome.error;
  EXPECT_EQ(outcome.message_text, "Commits: 1 Records, RollBacks: 0 Records; ");
  EXPECT_FALSE(Exists(inst_.OutputDir() + "PZ.TXT"));
  std::string desc = Out("MS.TXT");
  EXPECT_EQ(desc.find(Gbk("期间=")), std::string::npos);
}

TEST_P(ExportGoldenTest, AccountWriterFailureStopsTheSequenceWithNoCommit) {
  // A directory where the account file should go makes its save fail.
  std::filesystem::create_directories(inst_.OutputDir() + "KM.TXT");
  RunOutcome outcome = inst_.Run(inst_.ExportParams("2003", "Y", FullYear()));
  ASSERT_FALSE(outcome.raised) << outcome.error;
  // The failure text comes before the counts, and the count is zero commits because the run stops
  // at the second file.
  EXPECT_EQ(outcome.message_text, "存档失败!; Commits: 0 Records, RollBacks: 0 Records; ");
  // The description file written before it is logged but not put in place.
  EXPECT_FALSE(Exists(inst_.OutputDir() + "MS.TXT"));
  // The files after the account file are never written.
  EXPECT_FALSE(Exists(inst_.OutputDir() + "YE.TXT"));
  EXPECT_FALSE(Exists(inst_.OutputDir() + "PZ.TXT"));
  std::string log = ReadFile(inst_.LogDir() + "0001A.htm");
  EXPECT_NE(log.find(" INTO " + inst_.OutputDir() + "MS.TXT\r\n"), std::string::npos);
  EXPECT_NE(log.find("Save TXT File Error !\r\n"), std::string::npos);
}

TEST_P(ExportGoldenTest, CharacterOutsideTheCodePageFailsThatWriter) {
  // Puts a character that the code page cannot hold into the summary of R1-0001's first line.
  inst_.ExecCompany("UPDATE ACTTB SET TB010='smile 😀' WHERE TB001='R1' AND TB003='1' AND TB002='0001';");
  RunOutcome outcome = inst_.Run(inst_.ExportParams("2003", "Y", FullYear()));
  ASSERT_FALSE(outcome.raised) << outcome.error;
  EXPECT_EQ(outcome.commits, 0);
  // Only the voucher file fails, yet the balance file written before it is not put in place
  // either, so nothing is committed.
  EXPECT_FALSE(Exists(inst_.OutputDir() + "PZ.TXT"));
  EXPECT_FALSE(Exists(inst_.OutputDir() + "YE.TXT"));
  std::string log = ReadFile(inst_.LogDir() + "0001A.htm");
  EXPECT_NE(log.find(" INTO " + inst_.OutputDir() + "YE.TXT\r\n"), std::string::npos);
  EXPECT_NE(log.find("U+1F600"), std::string::npos);
}

TEST_P(ExportGoldenTest, FileNameLeavingTheOutputDirectoryIsRefusedBeforeAnythingIsWritten) {
  Variant params = inst_.ExportParams("2003", "Y", FullYear());
  // Element 4 of the job's array is the account file name. With "../" it would land in S_DATA, one
  // level above the output directory.
  params.At(3).At(4) = Variant("../escape.txt");
  RunOutcome outcome = inst_.Run(params);
  ASSERT_FALSE(outcome.raised) << outcome.error;
  EXPECT_EQ(outcome.commits, 0);
  EXPECT_NE(
      outcome.message_text.find("The account file name \"../escape.txt\" does not name a file in the output "
                                "directory"),
      std::string::npos)
      << outcome.message_text;
  // The name is refused before any data file or run log exists.
  EXPECT_FALSE(Exists(inst_.ServerPath() + "S_DATA/escape.txt"));
  EXPECT_FALSE(Exists(inst_.OutputDir() + "MS.TXT"));
  EXPECT_FALSE(Exists(inst_.LogDir() + "0001A.htm"));
}

TEST_P(ExportGoldenTest, DateRangeSelectsVouchers) {
  // A single day, 20030115, as both start and end, with logging off.
  Variant range = Variant::ArrayOf({Variant("\x04"), Variant("20030115"), Variant("20030115")});
  RunOutcome outcome = inst_.Run(inst_.ExportParams("2003", "N", range));
  ASSERT_FALSE(outcome.raised) << outcome.error;
  // Only R1-0001's three records fall on that day.
  std::string expected =
      "\"1001\"\t\"2003-01-15\"\t\"记\"\t\"R10001\"\t1\t\"\"\t300\t0\t0\t0\t0\t0\t\"RMB\"\t1\r\n"
      "\"6001\"\t\"2003-01-15\"\t\"记\"\t\"R10001\"\t1\t\"收入一\"\t0\t100\t0\t0\t0\t0\t\"RMB\"\t1\r\n"
      "\"6001\"\t\"2003-01-"
      "15\"\t\"记\"\t\"R10001\"\t1\t\"收入二\"\t0\t200\t0\t0\t0\t0\t\"RMB\"\t1\r\n\x1a\r\n";
  EXPECT_EQ(Out("PZ.TXT"), Gbk(expected));
}

// The same export through the ODBC backend (the SQLite ODBC driver) gives the
// same bytes.
TEST(ExportOdbcTest, SameBytesThroughOdbc) {
  // Not run per build, and expects the first build's balances.
  E2EInstallation inst(ThroughOdbc());
  inst.ExecCompany(kLedger);
  RunOutcome outcome = inst.Run(inst.ExportParams("2003", "N", FullYear()));
  ASSERT_FALSE(outcome.raised) << outcome.error;
  EXPECT_EQ(outcome.message_text, "Commits: 1 Records, RollBacks: 0 Records; ");
  const std::string out = inst.OutputDir();
  EXPECT_EQ(ReadFile(out + "MS.TXT"), Gbk(kDescription));
  EXPECT_EQ(ReadFile(out + "KM.TXT"), Gbk(kAccounts));
  EXPECT_EQ(ReadFile(out + "YE.TXT"), Gbk(kBalances));
  EXPECT_EQ(ReadFile(out + "PZ.TXT"), Gbk(Normalized(kVoucherRecords) + "\x1a\r\n"));
}

}  // namespace
}  // namespace qrv::testing
