// The export from a Big5 installation (data code page 950): the files and the
// run log are written in code page 950, with their fixed texts in Traditional
// characters; data from the database is written as stored.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/codepage.h"
#include "tests/support/e2e_installation.h"

namespace qrv::testing {
namespace {

// A small ledger kept in Traditional characters.
constexpr char kTraditionalLedger[] = R"SQL(
INSERT INTO CMSML (ML001,ML002,ML003) VALUES ('C1','測試帳套','測試單位');
INSERT INTO ACTMG (MG001,MG002) VALUES ('2003','20030101');
INSERT INTO ACTMH (MH001,MH002,MH003,MH004) VALUES ('2003','01','20030101','20030131');
INSERT INTO ACTMA (MA001,MA002,MA003,MA008,MA010,MA016,MA018,MA019,MA021,MA022,MA023) VALUES
 ('1001','01','現金','2','Y','Y','NTD',1,'',1,'Y'),
 ('2101','02','應付帳款','2','Y','Y','',-1,'',1,'N'),
 ('3101','03','股本','2','Y','Y','',-1,'',1,'N'),
 ('4101','04','製造費用','2','Y','Y','',1,'',1,'N'),
 ('5001','05','生產成本','2','Y','Y','',1,'件',1,'N');
INSERT INTO ACTMB (MB001,MB002,MB003,MB004,MB005) VALUES
 ('1001','2003','00',1000,0), ('2101','2003','00',0,400), ('3101','2003','00',0,600);
INSERT INTO CMSMQ (MQ001,MQ002,MQ003) VALUES ('V1','轉帳','91');
INSERT INTO ACTTA (TA001,TA002,TA003,TA004,TA007,TA008,TA010,TA011,TA017) VALUES
 ('V1','0001','20030105',NULL,100,100,'Y','Y',1);
INSERT INTO ACTTB (TB001,TB002,TB003,TB004,TB005,TB007,TB010,TB013,TB014,TB015,TB019) VALUES
 ('V1','0001','1',1,'5001',100,'領料','NTD',1,0,0),
 ('V1','0001','2',-1,'1001',100,'付現金','NTD',1,0,0);
)SQL";

// The files as they must read once decoded from code page 950. Every fixed
// text is in its Traditional form (see doc/interface_files.md).
const char kDescription[] =
    "[帳套]\r\n帳套=1,1\r\n帳套名稱=測試帳套\r\n單位名稱=測試單位\r\n會計年度=2003\r\n行業=製造業\r\n"
    "單位組織機構代碼=ORG-1\r\n[帳務]\r\n軟件公司=Korvanta管理系統有限公司\r\n軟件版本=V1\r\n會計期數=12\r\n"
    "啟用日期=2003-01-01\r\n啟用會計期=2003-01-01\r\n當前會計期=2003-01-01\r\n"
    "期間=1,0101,20030131,1\r\n"
    "[科目]\r\n文件名=KM.TXT\r\n科目結構=20,1\r\n分隔符=-\r\n"
    "字段=科目代碼,字符型(20)\r\n字段=科目名稱,字符型(160)\r\n字段=借貸方向,數值型(2,0)\r\n"
    "字段=幣種,字符型(4)\r\n字段=數量單位,字符型(4)\r\n字段=科目類別,字符型(20)\r\n字段=科目屬性,字符型(20)"
    "\r\n"
    "[年初餘額]\r\n文件名=YE.TXT\r\n字段=科目代碼,字符型(20)\r\n字段=年初金額,數值型(13,2)\r\n"
    "[憑證]\r\n文件名=PZ.TXT\r\n字段=科目代碼,字符型(20)\r\n字段=憑證日期,日期型\r\n字段=憑證類型,字符型(8)"
    "\r\n"
    "字段=憑證編號,字符型(16)\r\n字段=附件,數值型(4,0)\r\n字段=摘要,字符型(40)\r\n字段=借方金額,數值型(13,2)"
    "\r\n"
    "字段=貸方金額,數值型(13,2)\r\n字段=借方數量,數值型(11,3)\r\n字段=貸方數量,數值型(11,3)\r\n"
    "字段=借方外幣,數值型(13,2)\r\n字段=貸方外幣,數值型(13,2)\r\n字段=幣種,字符型(4)\r\n"
    "字段=匯率,數值型(10,7)\x1a\r\n";

const char kAccounts[] =
    "\"1001\"\t\"現金\"\t1\t\"NTD\"\t\"\"\t\"資產\"\t\"現金科目\"\r\n"
    "\"2101\"\t\"應付帳款\"\t-1\t\"\"\t\"\"\t\"負債\"\t\"一般科目\"\r\n"
    "\"3101\"\t\"股本\"\t-1\t\"\"\t\"\"\t\"所有者權益\"\t\"一般科目\"\r\n"
    "\"4101\"\t\"製造費用\"\t1\t\"\"\t\"\"\t\"成本\"\t\"一般科目\"\r\n"
    "\"5001\"\t\"生產成本\"\t1\t\"\"\t\"件\"\t\"期間損益\"\t\"一般科目\"\r\n"
    "\x1a\r\n";

const char kVouchers[] =
    "\"5001\"\t\"2003-01-05\"\t\"記\"\t\"V10001\"\t1\t\"領料\"\t100\t0\t0\t0\t0\t0\t\"NTD\"\t1\r\n"
    "\"1001\"\t\"2003-01-05\"\t\"記\"\t\"V10001\"\t1\t\"付現金\"\t0\t100\t0\t0\t0\t0\t\"NTD\"\t1\r\n"
    "\x1a\r\n";

Variant FullYear() { return Variant::ArrayOf({Variant("\x04"), Variant("20030101"), Variant("20031231")}); }

class ExportBig5Test : public ::testing::Test {
 protected:
  ExportBig5Test() : inst_(Big5Options()) {}
  static E2EOptions Big5Options() {
    E2EOptions o;
    o.db_code_page = "950";
    return o;
  }
  void SetUp() override { inst_.ExecCompany(kTraditionalLedger); }

  // A file of the output directory decoded from code page 950; the bytes must
  // be code page 950 throughout (decoding and encoding again gives them back).
  std::string Decoded(const std::string& path) const {
    const std::string bytes = ReadFile(path);
    const CodePageEncoder& big5 = CodePageEncoder::For("950");
    std::string text = big5.Decode(bytes), again, bad;
    EXPECT_TRUE(big5.Encode(text, again, &bad)) << path << ": " << bad;
    EXPECT_EQ(again, bytes) << path;
    return text;
  }
  std::string Out(const std::string& name) const { return Decoded(inst_.OutputDir() + name); }

  E2EInstallation inst_;
};

TEST_F(ExportBig5Test, FilesAndLogAreBig5WithTraditionalFixedTexts) {
  RunOutcome outcome = inst_.Run(inst_.ExportParams("2003", "Y", FullYear()));
  ASSERT_TRUE(outcome.loaded) << outcome.load_error;
  ASSERT_FALSE(outcome.raised) << outcome.error;
  EXPECT_EQ(outcome.message_text, "Commits: 1 Records, RollBacks: 0 Records; ");
  EXPECT_EQ(Out("MS.TXT"), kDescription);
  EXPECT_EQ(Out("KM.TXT"), kAccounts);
  EXPECT_EQ(Out("YE.TXT"),
            "\"1001\"\t1000\r\n\"2101\"\t400\r\n\"3101\"\t600\r\n\"4101\"\t0\r\n\"5001\"\t0\r\n\x1a\r\n");
  EXPECT_EQ(Out("PZ.TXT"), kVouchers);
  const std::string log = Decoded(inst_.LogDir() + "0001A.htm");
  EXPECT_NE(log.find(std::string("INSERT ") + kDescription + " INTO "), std::string::npos);
  EXPECT_NE(log.find("\"記\"\t\"V10001\""), std::string::npos);
  EXPECT_EQ(log.find("&#"), std::string::npos);  // nothing written as a character reference
}

TEST_F(ExportBig5Test, SimplifiedOnlyCharacterInASummaryFailsTheVoucherWriter) {
  inst_.ExecCompany("UPDATE ACTTB SET TB010='领料门' WHERE TB003='1';");
  RunOutcome outcome = inst_.Run(inst_.ExportParams("2003", "Y", FullYear()));
  ASSERT_FALSE(outcome.raised) << outcome.error;
  EXPECT_EQ(outcome.commits, 0);
  EXPECT_NE(outcome.message_text.find("Commits: 0 Records"), std::string::npos) << outcome.message_text;
  EXPECT_FALSE(Exists(inst_.OutputDir() + "PZ.TXT"));
  // Nor are the files of the writers before it put in place.
  EXPECT_FALSE(Exists(inst_.OutputDir() + "MS.TXT"));
  EXPECT_FALSE(Exists(inst_.OutputDir() + "KM.TXT"));
  EXPECT_FALSE(Exists(inst_.OutputDir() + "YE.TXT"));
  const std::string log = Decoded(inst_.LogDir() + "0001A.htm");
  // The log names the voucher, its line and the character; being outside
  // code page 950 itself, the character is written there as a character
  // reference. Once, on the line just before the failure path's own.
  const std::string reason =
      "The voucher file " + inst_.OutputDir() +
      "PZ.TXT cannot be written: voucher V1/0001, line 1, column TB010 (摘要), character 1: "
      "code page 950 cannot hold the character U+9886 '&#39046;'";
  EXPECT_NE(log.find(reason + "\r\nSave TXT File Error !\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find(reason), log.rfind(reason)) << log;
}

// The second build converts the fixed texts through the language object
// "LingoS.Class1" instead of the language library: the same files but for
// the opening balances (period 12 of the year before, none in this ledger);
// without the object the first writer fails with its reason.
TEST_F(ExportBig5Test, SecondBuildConvertsThroughTheLanguageObject) {
  const std::string second = PluginPathOf(PluginBuild::kSecond);
  RunOutcome outcome = inst_.Run(inst_.ExportParams("2003", "Y", FullYear()), second);
  ASSERT_FALSE(outcome.raised) << outcome.error;
  EXPECT_EQ(outcome.message_text, "Commits: 1 Records, RollBacks: 0 Records; ");
  EXPECT_EQ(Out("MS.TXT"), kDescription);
  EXPECT_EQ(Out("KM.TXT"), kAccounts);
  EXPECT_EQ(Out("PZ.TXT"), kVouchers);

  std::string registry = ReadFile(inst_.Root() + "/registry.reg");
  const size_t block = registry.find("[HKEY_CLASSES_ROOT\\LingoS.Class1\\InprocServer32]");
  ASSERT_NE(block, std::string::npos);
  registry.erase(block, registry.find("\r\n\r\n", block) + 4 - block);
  std::ofstream(inst_.Root() + "/registry.reg", std::ios::binary) << registry;
  std::filesystem::remove_all(inst_.OutputDir());
  outcome = inst_.Run(inst_.ExportParams("2003", "Y", FullYear()), second);
  ASSERT_FALSE(outcome.raised) << outcome.error;
  EXPECT_EQ(outcome.commits, 0);
  EXPECT_FALSE(Exists(inst_.OutputDir() + "MS.TXT"));
  const std::string log = Decoded(inst_.LogDir() + "0001A.htm");
  EXPECT_NE(log.find("LingoS.Class1"), std::string::npos) << log;
}

// The host with a copy of the plug-in in a directory of its own, where the
// language library is not: the first writer fails with the loader's message.
TEST_F(ExportBig5Test, LanguageLibraryThatCannotBeLoadedFailsTheWriter) {
  namespace fs = std::filesystem;
  const std::string alone = inst_.Root() + "/alone";
  fs::create_directories(alone);
  fs::copy_file(PluginPathOf(PluginBuild::kFirst), alone + "/GLEX07S.so");
  // The system seam's library travels with the plug-in, as the package installs it.
  fs::copy_file(BuildFile("lib/libqrvenv.so"), alone + "/libqrvenv.so");
  const std::string entry = inst_.Root() + "/entry.json";
  {
    FILE* f = std::fopen(entry.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(
        "[\"0001\", \"C1\", \"ADMIN\",\n"
        " [\"\", \"MS.TXT\", \"ORG-1\", \"V1\", \"KM.TXT\", \"YE.TXT\", \"2003\", \"PZ.TXT\",\n"
        "  {\"empty\": true}, \"Y\", \"\"],\n \"DEMO01\", \"A\"]\n",
        f);
    std::fclose(f);
  }
  std::string out;
  EXPECT_GT(RunHostCommand("run '" + entry + "' --plugin '" + alone + "/GLEX07S.so'", &out), 0) << out;
  EXPECT_FALSE(Exists(inst_.OutputDir() + "MS.TXT"));
  const std::string log = Decoded(inst_.LogDir() + "0001A.htm");
  EXPECT_NE(log.find("Load Library Verezevuzi.so Error!\r\nSave TXT File Error !\r\n"), std::string::npos)
      << log;
}

}  // namespace
}  // namespace qrv::testing
