// A run that fails leaves the output directory as it was, through the real
// host and plug-in: the previous complete set of four files stays byte for
// byte whichever writer fails and why; file names that could not name a file
// of their own are refused before anything is written; description values
// that would begin lines of their own are refused, naming them; only the
// product's own temporary files are cleaned up; and the cause of a failure
// reaches standard error whatever the log switch.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "platform/codepage.h"
#include "tests/golden_ledger.h"
#include "tests/support/e2e_installation.h"

namespace qrv::testing {
namespace {

namespace fs = std::filesystem;

// The queue entry of an export of 2003 into the user's directory.
std::string EntryJson(const std::string& log_switch = "Y", const std::string& org = "ORG-1",
                      const std::string& voucher_file = "PZ.TXT") {
  return "[\"0001\", \"C1\", \"ADMIN\", [\"\", \"MS.TXT\", \"" + org +
         "\", \"V1\", \"KM.TXT\", \"YE.TXT\", \"2003\", \"" + voucher_file +
         "\", [\"\\u0004\", \"20030101\", \"20031231\"], \"" + log_switch + "\", \"\"], \"DEMO01\", \"A\"]\n";
}

class OutputSetTest : public ::testing::Test {
 protected:
  void SetUp() override { inst_.ExecCompany(kLedger); }

  // Every file in a directory with its bytes (hidden ones too).
  static std::map<std::string, std::string> FilesIn(const std::string& dir) {
    std::map<std::string, std::string> files;
    if (!fs::exists(dir)) return files;
    for (const auto& e : fs::directory_iterator(dir))
      files[e.path().filename().string()] = ReadFile(e.path());
    return files;
  }
  std::map<std::string, std::string> Files() const { return FilesIn(inst_.OutputDir()); }

  // Runs the host; its exit status, standard output and standard error. With
  // a file fault ("OPERATION:NAME[:N]"), the test build of the host, which
  // fails that operation.
  int Host(const std::string& entry_json, std::string* out, std::string* err,
           const std::string& fault = "") const {
    const std::string entry = inst_.Root() + "/entry.json";
    const std::string err_file = inst_.Root() + "/stderr.txt";
    WriteFile(entry, entry_json);
    const std::string host =
        fault.empty() ? "'" + HostBinary() + "'" : "'" + FaultyHostBinary() + "' --fail='" + fault + "'";
    const int status = RunCommand(host + " run '" + entry + "' 2>'" + err_file + "'", out);
    *err = ReadFile(err_file);
    return status;
  }

  // A complete set from a good run; the ledger is then changed so that the
  // next run would write other bytes into every file.
  std::map<std::string, std::string> PreviousSet() {
    std::string out, err;
    EXPECT_EQ(Host(EntryJson(), &out, &err), 0) << out << err;
    inst_.ExecCompany(
        "UPDATE CMSML SET ML002=ML002||'2'; UPDATE ACTMA SET MA003=MA003||'2'; UPDATE ACTMB SET "
        "MB004=MB004+1;"
        "UPDATE ACTTB SET TB010=TB010||'2';");
    std::map<std::string, std::string> files = Files();
    EXPECT_EQ(files.size(), 4u);
    return files;
  }

  E2EInstallation inst_;
};

// A voucher writer that fails after the three files before it were written:
// none of the four is put in place. The run log still shows the entries of
// the three and the failure; the cause names the file, the voucher, its line
// and the character.
TEST_F(OutputSetTest, FailedVoucherWriterLeavesThePreviousSetByteForByte) {
  struct Case {
    const char* what;
    const char* sql;    // on the company database
    const char* fault;  // made to happen in the host
    std::string cause;
  };
  const std::string pz = inst_.OutputDir() + "PZ.TXT";
  const std::string where =
      "The voucher file " + pz + " cannot be written: voucher R1/0001, line 2, column TB010 (摘要)";
  const char* kLine = " WHERE TB001='R1' AND TB002='0001' AND TB003='2'";
  const Case cases[] = {
      {"a character code page 936 cannot hold", "UPDATE ACTTB SET TB010='收入😀二'", "",
       where + ", character 3: code page 936 cannot hold the character U+1F600 '😀'"},
      {"a NUL", "UPDATE ACTTB SET TB010='收入'||char(0)||'二'", "",
       where + ", character 3: a NUL character (U+0000)"},
      {"a byte that is not UTF-8", "UPDATE ACTTB SET TB010=CAST(x'E694B6FF' AS TEXT)", "",
       where + ", character 2: the byte 0xFF, which is not UTF-8"},
      {"a full disk", "", "write:PZ.TXT", "Cannot write file " + pz + ": No space left on device"},
      {"a refused rename", "", "rename:PZ.TXT", "Cannot replace file " + pz + ": Permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::map<std::string, std::string> previous = PreviousSet();
    if (*c.sql != '\0') inst_.ExecCompany(std::string(c.sql) + kLine + ";");
    std::string out, err;
    EXPECT_EQ(Host(EntryJson(), &out, &err, c.fault), 3) << out << err;
    EXPECT_NE(out.find("Message: 存档失败!; Commits: 0 Records, RollBacks: 0 Records; \n"), std::string::npos)
        << out;
    EXPECT_TRUE(Files() == previous) << "the previous set changed";
    EXPECT_NE(err.find("GLEX07: " + c.cause + "\n"), std::string::npos) << err;
    const std::string log = ReadFile(inst_.LogDir() + "0001A.htm");
    for (const char* written : {"MS.TXT", "KM.TXT", "YE.TXT"}) {
      EXPECT_NE(log.find(" INTO " + inst_.OutputDir() + written + "\r\n"), std::string::npos) << written;
    }
    std::string logged;  // as the log writes it: what GBK lacks as a character reference
    CodePageEncoder::For("936").EncodeHtml(c.cause, logged);
    EXPECT_NE(log.find(logged + "\r\nSave TXT File Error !\r\n"), std::string::npos) << log;
    EXPECT_EQ(log.find('\0'), std::string::npos);
    inst_.ExecCompany(std::string("UPDATE ACTTB SET TB010='收入二'") + kLine + ";");
  }
}

// A description value holding a line break would add lines of its own (here
// a section naming another voucher file): the description writer refuses it,
// naming it, and the previous set stays.
TEST_F(OutputSetTest, DescriptionValueWithALineBreakIsRefusedNamingIt) {
  struct Case {
    const char* sql;
    const char* org;
    const char* named;
  };
  const Case cases[] = {
      {"UPDATE CMSML SET ML003='X'||char(13)||char(10)||'[凭证]'||char(13)||char(10)||'文件名=EVIL.TXT'",
       "ORG-1",
       "the value of 单位名称 (ML003 of CMSML) holds a line break, which would begin lines of its own: "
       "\"X\\r\\n[凭证]\\r\\n文件名=EVIL.TXT\""},
      {"", "ORG\\n1",
       "the value of 单位组织机构代码 (the organisation code of the queue entry) holds a line break"},
      {"UPDATE ACTMH SET MH004='20030131'||char(13) WHERE MH002='02'", "ORG-1",
       "the value of 期间 (MH004 of ACTMH, period 02) holds a line break"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    const std::map<std::string, std::string> previous = PreviousSet();
    if (*c.sql != '\0') inst_.ExecCompany(std::string(c.sql) + ";");
    std::string out, err;
    EXPECT_EQ(Host(EntryJson("N", c.org), &out, &err), 3) << out << err;
    EXPECT_NE(out.find("Message: 存档失败!; Commits: 0 Records, RollBacks: 0 Records; \n"), std::string::npos)
        << out;
    EXPECT_NE(err.find("GLEX07: The description file " + inst_.OutputDir() +
                       "MS.TXT cannot be written: " + c.named),
              std::string::npos)
        << err;
    EXPECT_TRUE(Files() == previous) << "the previous set changed";
    inst_.ExecCompany(
        "UPDATE CMSML SET ML003='测试单位'; UPDATE ACTMH SET MH004='20030228' WHERE MH002='02';");
  }
}

// A file name that could not name a file of its own in the output directory,
// or not stay on its line of the description file, is refused by the job's
// parameter check, naming it: nothing is written, not even the run log.
TEST_F(OutputSetTest, FileNamesThatNameNoFileOfTheirOwnAreRefusedBeforeAnythingIsWritten) {
  struct Case {
    std::string name;
    int element;  // of the job's array
    const char* what;
    const char* shown;
  };
  const Case cases[] = {
      {"", 1, "description file", ""},
      {".", 4, "account file", "."},
      {"..", 5, "opening-balance file", ".."},
      {"a/b", 7, "voucher file", "a/b"},
      {"../PZ.TXT", 7, "voucher file", "../PZ.TXT"},
      {"a\\b", 1, "description file", "a\\b"},
      {std::string("PZ\0TXT", 6), 7, "voucher file", "PZ\\0TXT"},
      {"KM.TXT\r", 4, "account file", "KM.TXT\\r"},
      {"YE\nTXT", 5, "opening-balance file", "YE\\nTXT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    Variant params = inst_.ExportParams("2003", "Y");
    params.At(3).At(c.element) = Variant(c.name);
    ::testing::internal::CaptureStderr();
    RunOutcome outcome = inst_.Run(params);
    const std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_FALSE(outcome.raised) << outcome.error;
    EXPECT_EQ(outcome.commits, 0);
    const std::string message =
        std::string("The ") + c.what + " name \"" + c.shown +
        "\" does not name a file in the output directory: a name must not be empty, \".\" or "
        "\"..\", nor hold \"/\", \"\\\", NUL, CR or LF; ";
    EXPECT_EQ(outcome.message_text, message + "Commits: 0 Records, RollBacks: 0 Records; ");
    EXPECT_NE(err.find("GLEX07: " + message.substr(0, message.size() - 2) + "\n"), std::string::npos) << err;
    EXPECT_TRUE(Files().empty());
    EXPECT_FALSE(fs::exists(inst_.ServerPath() + "S_DATA/PZ.TXT"));
    EXPECT_FALSE(Exists(inst_.LogDir() + "0001A.htm"));
  }
  // Through the host: exit status 3.
  std::string out, err;
  EXPECT_EQ(Host(EntryJson("Y", "ORG-1", "../PZ.TXT"), &out, &err), 3) << out << err;
  EXPECT_TRUE(Files().empty());
}

// Temporary files are hidden and carry a mark of the product's own; a run
// removes only those a killed run left for the four files and its run log.
// The user's own files of similar names stay.
TEST_F(OutputSetTest, OnlyTheProductsOwnLeftoverTemporaryFilesAreRemoved) {
  const std::string dir = inst_.OutputDir(), logs = inst_.LogDir();
  const char* const users[] = {"PZ.TXT.tmp-backup",        "OTHER.TXT.tmp-ABCDEF", "PZ.TXT.tmp-ABC123",
                               ".OTHER.TXT.qrvtmp-ABCDEF", ".PZ.TXT.qrvtmp-AB12",  "PZ.TXT.qrvtmp-Ab12Cd"};
  const char* const leftovers[] = {".PZ.TXT.qrvtmp-Ab12Cd", ".MS.TXT.qrvtmp-000000", ".YE.TXT.qrvtmp-zzzzzz"};
  for (const char* name : users) WriteFile(dir + name, "the user's own\r\n");
  for (const char* name : leftovers) WriteFile(dir + name, "left by a killed run");
  WriteFile(logs + ".0001A.htm.qrvtmp-q1w2e3", "left by a killed run");
  WriteFile(logs + "0001A.htm.tmp-ABCDEF", "the user's own\r\n");
  std::string out, err;
  EXPECT_EQ(Host(EntryJson(), &out, &err), 0) << out << err;
  for (const char* name : users) EXPECT_EQ(ReadFile(dir + name), "the user's own\r\n") << name;
  for (const char* name : leftovers) EXPECT_FALSE(fs::exists(dir + name)) << name;
  EXPECT_FALSE(fs::exists(logs + ".0001A.htm.qrvtmp-q1w2e3"));
  EXPECT_EQ(ReadFile(logs + "0001A.htm.tmp-ABCDEF"), "the user's own\r\n");
  EXPECT_EQ(Files().size(), 4u + std::size(users));
}

// With the run log off, the cause of a failure is on standard error, one
// line each; the result and message texts are those of any failed export.
TEST_F(OutputSetTest, CauseOfAFailureReachesStandardErrorWithTheLogOff) {
  const std::string dir = inst_.OutputDir();
  struct Case {
    const char* what;
    std::string entry;
    const char* fault;
    const char* sql;
    std::string cause;
    const char* message;
  };
  const char* const kFailed = "存档失败!; Commits: 0 Records, RollBacks: 0 Records; ";
  const Case cases[] = {
      {"a full disk", EntryJson("N"), "write:KM.TXT", "",
       "Cannot write file " + dir + "KM.TXT: No space left on device", kFailed},
      {"a device error", EntryJson("N"), "flush:YE.TXT", "",
       "Cannot write file " + dir + "YE.TXT: Input/output error", kFailed},
      {"a directory that refuses the rename", EntryJson("N"), "rename:MS.TXT", "",
       "Cannot replace file " + dir + "MS.TXT: Permission denied", kFailed},
      {"a character the code page cannot hold", EntryJson("N"), "",
       "UPDATE ACTMA SET MA003='现金€😀' WHERE MA001='1001'",
       "The account file " + dir +
           "KM.TXT cannot be written: account 1001, column MA003 (科目名称), character 4: "
           "code page 936 cannot hold the character U+1F600 '😀'",
       kFailed},
      {"a bad file name", EntryJson("N", "ORG-1", "a/PZ.TXT"), "", "",
       "The voucher file name \"a/PZ.TXT\" does not name a file in the output directory: a name must not be "
       "empty, "
       "\".\" or \"..\", nor hold \"/\", \"\\\", NUL, CR or LF",
       "The voucher file name \"a/PZ.TXT\" does not name a file in the output directory: a name must not be "
       "empty, "
       "\".\" or \"..\", nor hold \"/\", \"\\\", NUL, CR or LF; Commits: 0 Records, RollBacks: 0 Records; "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (*c.sql != '\0') inst_.ExecCompany(std::string(c.sql) + ";");
    std::string out, err;
    EXPECT_EQ(Host(c.entry, &out, &err, c.fault), 3) << out << err;
    EXPECT_EQ(out, std::string("Result:  E;-1; E;-1; \nMessage: ") + c.message + "\n");
    EXPECT_EQ(err, "GLEX07: " + c.cause + "\n");
    EXPECT_FALSE(Exists(inst_.LogDir() + "0001A.htm"));
    inst_.ExecCompany("UPDATE ACTMA SET MA003='现金' WHERE MA001='1001';");
  }
}

}  // namespace
}  // namespace qrv::testing
