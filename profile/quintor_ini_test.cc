/*
 * Tests for the server and client profile readers, run against an installation faked by the
 * InstallationTest fixture. Each test writes registry values in .reg text (WriteRegistry,
 * PathValues) and profile files below srv_ (WriteFile), and only then constructs a reader. The
 * reader does all its reading in its constructor, so the setup must come first and a changed file
 * needs a new reader. The cases cover a read that stops early, the defaults of a missing file,
 * parsed values, per-user profiles, path resolution, conversion modes, the second-build rules and
 * the client's server list.
 */
#include "profile/quintor_ini.h"

#include "platform/os.h"
#include "profile/password.h"
#include "tests/support/installation_fixture.h"

namespace qrv {
namespace {

using QuintorIniTest = InstallationTest;

std::string Cell(const Variant& m, int i, int j) { return m.At(i, j).ToText(); }

// Each raw value is resolved against the base "/srv/". In C++ source "\\\\host\\share" is two
// leading backslashes, which makes it a share: it is kept, and only its separators turn into "/".
// An empty value gives the base itself.
TEST(ResolvePathTest, DecidesOnTheValueAsWritten) {
  struct Case {
    const char* path;
    const char* expected;
  } cases[] = {
      {"/jobs", "/jobs"},       // absolute: unchanged
      {"\\Jobs", "/srv/Jobs"},  // one leading backslash: below the base
      {"Jobs\\Sub", "/srv/Jobs/Sub"},
      {"", "/srv/"},
      {"E:\\Jobs", "E:/Jobs"},  // a drive: unchanged but for its separators
      {"\\\\host\\share", "//host/share"},
      {"//host/share", "//host/share"},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolvePath(c.path, "/srv/"), c.expected) << c.path;
}

// No registry key is written, so the constructor stops at the first step. The members keep their
// initial values, and with no ACP value SysCodePage is "65001".
TEST_F(QuintorIniTest, MissingRegistryKeyLeavesInitialValues) {
  TQuintorIniS s;
  EXPECT_EQ(s.ErrorCode, "E;000015");
  // ErrorCode was already set by the constructor. Calling ReadProfile again repeats the read, and
  // it fails the same way.
  EXPECT_FALSE(s.ReadProfile());
  EXPECT_EQ(s.ServerPath, "");
  EXPECT_EQ(s.ProfileType, "0");
  EXPECT_EQ(s.ProfileUser, "Default");
  EXPECT_EQ(s.UICodePage, "936");
  EXPECT_EQ(s.DBCodePage, "936");
  EXPECT_EQ(s.SysCodePage, "65001");
  EXPECT_EQ(s.UIConvertMode, 0);
  EXPECT_EQ(s.DBConvertMode, 0);
  EXPECT_TRUE(s.DBSettings.IsEmpty());
  EXPECT_TRUE(s.WorkDLLPaths.Empty());

  TQuintorIniC c;
  EXPECT_EQ(c.ErrorCode, "E;000015");
  EXPECT_TRUE(c.ServerList.IsEmpty());
}

TEST_F(QuintorIniTest, EmptyInstallationPathFailsWithoutCode) {
  // ServerPath is present but empty. ProfileType from the same key still arrives as "1", so the
  // key is read before the path is checked.
  WriteRegistry("\"ServerPath\"=\"\"\r\n\"ProfileType\"=\"1\"");
  TQuintorIniS s;
  EXPECT_FALSE(s.ReadProfile());
  EXPECT_EQ(s.ErrorCode, "");
  EXPECT_EQ(s.ProfileType, "1");
  EXPECT_TRUE(s.DBSettings.IsEmpty());
  TQuintorIniC c;
  EXPECT_FALSE(c.ReadProfile());
  EXPECT_EQ(c.ErrorCode, "");
}

TEST_F(QuintorIniTest, MissingProfileFileGivesEveryDefault) {
  // The paths are registered but no profile file exists, so every default lands in DBSettings.
  // ProfileReadProblem keeps the system's reason.
  WriteRegistry(PathValues());
  TQuintorIniS s;
  ASSERT_TRUE(s.ReadProfile());
  EXPECT_EQ(s.ErrorCode, "");
  EXPECT_EQ(s.ServerPath, srv_ + "/");
  // PathValues has no ProfileType value, so the read replaces the initial "0" with an empty text.
  EXPECT_EQ(s.ProfileType, "");  // the value is absent from the key
  EXPECT_EQ(s.ProfileUser, "Default");
  EXPECT_EQ(s.ProfileFile, srv_ + "/QuintorS.ini");
  EXPECT_EQ(s.ProfileReadProblem, "No such file or directory");
  const Variant& db = s.DBSettings;
  EXPECT_EQ(db.LowBound(1), 0);
  EXPECT_EQ(db.HighBound(1), 3);
  EXPECT_EQ(db.HighBound(2), 5);
  // nullptr marks cells that stay Empty. Row 0's server name [0,5] is Empty because no alias is
  // configured, and rows 1 to 3 fill only 5, 4 and 3 columns.
  const char* expected[4][6] = {{"Rovura", "sa", "", "MSSQL", "", nullptr},
                                {"ZedudaRuro", "sa", "", "PARADOX", "", nullptr},
                                {"", "211", "1024", "Chinese_Taiwan_Stroke_BIN", nullptr, nullptr},
                                {"EDIDATA", "sa", "", nullptr, nullptr, nullptr}};
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 6; ++j) {
      if (expected[i][j] == nullptr) {
        EXPECT_TRUE(db.At(i, j).IsEmpty()) << i << "," << j;
      } else {
        EXPECT_EQ(Cell(db, i, j), expected[i][j]) << i << "," << j;
      }
    }
  }
  // The port is stored as an integer, so Cell compares its text form "211".
  EXPECT_EQ(db.At(2, 1).type(), VarType::kInteger);
  EXPECT_EQ(s.DBType, 0);
  EXPECT_FALSE(s.SupportCallBack);
  // With no [WorkDLLPath] section, the one work directory is S_PKG below the installation.
  EXPECT_EQ(s.WorkDLLPaths.Lines(), std::vector<std::string>{srv_ + "/S_PKG/"});
}

TEST_F(QuintorIniTest, ServerProfileValuesAndAliasServerName) {
  // The alias Ledger has its own registry key with a SERVER NAME, so the read fills cell [0,5]
  // with "dbhost".
  WriteRegistry(PathValues(),
                "[HKEY_LOCAL_MACHINE\\SOFTWARE\\QRV\\Aliases\\Ledger]\r\n"
                "\"DRIVER\"=\"ODBC\"\r\n\"SERVER NAME\"=\"dbhost\"\r\n");
  // The main password goes in encoded and comes back decoded as "s3cret". EctPassword stays as
  // stored. ComputerName loses its blanks, and ServerPort "abc" falls back to 211.
  WriteFile(srv_ + "/QuintorS.ini",
            "[ProductVersion]\nVersion=7.1\n"
            "[DBE Setting]\nMainAlias=Ledger\nMainUserName=erp\nXXXXXX=" +
                EncodePassword("s3cret") +
                "\nMainDBType=oracle\nMainDBName=ACC\n"
                "TempPassword=" +
                EncodePassword("") +
                "\nTempDBType=DBASE\n"
                "EctPassword=B0986C\nDataBaseCodeOrder=Chinese_PRC_BIN\n"
                "[DBPasswordCtrl]\nComputerName=  appsrv  \nServerPort=abc\nClientSocketPort=4000\n"
                "SupportCallBack=yes\n"
                "[BATCH Setting]\nBATCHPath=/var/log/qrv\n");
  TQuintorIniS s;
  ASSERT_EQ(s.ErrorCode, "");
  const Variant& db = s.DBSettings;
  EXPECT_EQ(s.ProductVersion, "7.1");
  EXPECT_EQ(Cell(db, 0, 0), "Ledger");
  EXPECT_EQ(Cell(db, 0, 1), "erp");
  EXPECT_EQ(Cell(db, 0, 2), "s3cret");
  EXPECT_EQ(Cell(db, 0, 3), "oracle");
  EXPECT_EQ(Cell(db, 0, 4), "ACC");
  EXPECT_EQ(Cell(db, 0, 5), "dbhost");
  EXPECT_EQ(Cell(db, 1, 2), "");  // the empty-password marker
  EXPECT_EQ(Cell(db, 1, 3), "DBASE");
  EXPECT_EQ(Cell(db, 2, 0), "appsrv");
  EXPECT_EQ(db.At(2, 1).int_value(), 211);  // not a number: the default
  EXPECT_EQ(db.At(2, 2).int_value(), 4000);
  EXPECT_EQ(Cell(db, 2, 3), "Chinese_PRC_BIN");
  EXPECT_EQ(Cell(db, 3, 2), "B0986C");  // kept as stored
  // MainDBType "oracle" matches regardless of case and gives kind 1.
  EXPECT_EQ(s.DBType, 1);
  EXPECT_TRUE(s.SupportCallBack);
  StringList paths;
  // GetWorkDLLPaths replaces the list's content, so "stale" must not survive.
  paths.Add("stale");
  s.GetWorkDLLPaths(paths);
  EXPECT_EQ(paths.Lines(), s.WorkDLLPaths.Lines());
}

TEST_F(QuintorIniTest, UnknownAliasLeavesServerNameEmptyAndBadPasswordIsLogged) {
  // Only the alias Other exists, so the look-up of Ledger finds nothing and [0,5] stays Empty. A
  // password that cannot be decoded becomes the marker text and writes an alert file under Log,
  // and the read then goes on.
  WriteRegistry(PathValues(),
                "[HKEY_LOCAL_MACHINE\\SOFTWARE\\QRV\\Aliases\\Other]\r\n\"DRIVER\"=\"SQLITE\"\r\n");
  WriteFile(srv_ + "/QuintorS.ini", "[DBE Setting]\nMainAlias=Ledger\nXXXXXX=B0ZZ\n");
  TQuintorIniS s;
  EXPECT_TRUE(s.DBSettings.At(0, 5).IsEmpty());
  EXPECT_EQ(Cell(s.DBSettings, 0, 2), "QV_Say_Password_Error");
  EXPECT_EQ(Cell(s.DBSettings, 0, 4), "");  // the read went on
  EXPECT_TRUE(FileExists(srv_ + "/Log/Alert_MOVIXGenerator_20240105.log"));
}

TEST_F(QuintorIniTest, DatabaseKinds) {
  WriteRegistry(PathValues());
  // The kind names match regardless of case, and "DB2 " gives 2 once its blank is dropped.
  // "ORACLE8" and "POSTGRES" are not among the names, so they fall back to 0, SQL Server.
  std::pair<const char*, int> cases[] = {{"oracle", 1}, {"Db2", 2},     {"MSSQL", 0},      {"SqLite", 3},
                                         {"DB2 ", 2},   {"ORACLE8", 0}, {"PostgreSQL", 4}, {"POSTGRES", 0}};
  for (auto [kind, expected] : cases) {
    WriteFile(srv_ + "/QuintorS.ini", std::string("[DBE Setting]\nMainDBType=") + kind + "\n");
    TQuintorIniS s;
    EXPECT_EQ(s.DBType, expected) << kind;
    // An empty ProfileReadProblem shows the rewritten file was actually read for each case.
    EXPECT_EQ(s.ProfileReadProblem, "");
  }
}

// The waits of the main database session: seconds from 0 (without end) to a
// day, the database layer's defaults otherwise; they travel with the
// session's connection parameters.
TEST_F(QuintorIniTest, DatabaseTimeoutsAndSessionParams) {
  WriteRegistry(PathValues());
  struct Case {
    const char* lines;
    int statement, login;
  };
  // 600 and 30 are the defaults. Negative numbers, numbers above 86400, text and an empty value
  // all give the defaults, while " 7 " is trimmed to 7.
  const Case cases[] = {
      {"", 600, 30},
      {"StatementTimeout=120\nLoginTimeout=5\n", 120, 5},
      {"StatementTimeout=0\nLoginTimeout=0\n", 0, 0},
      {"StatementTimeout=86400\nLoginTimeout= 7 \n", 86400, 7},
      {"StatementTimeout=-1\nLoginTimeout=86401\n", 600, 30},
      {"StatementTimeout=2 minutes\nLoginTimeout=\n", 600, 30},
  };
  for (const Case& c : cases) {
    WriteFile(srv_ + "/QuintorS.ini",
              std::string("[DBE Setting]\nMainUserName=u1\nMainDBName=ERP\n") + c.lines);
    TQuintorIniS s;
    EXPECT_EQ(s.StatementTimeout, c.statement) << c.lines;
    EXPECT_EQ(s.LoginTimeout, c.login) << c.lines;
    // The profile has no password entry, so PASSWORD is empty. The parameters are joined by CRLF
    // and the timeouts come last.
    EXPECT_EQ(s.MainSessionParams().Text(),
              "USER NAME=u1\r\nPASSWORD=\r\nDATABASE NAME=ERP\r\nSTATEMENT TIMEOUT=" +
                  std::to_string(c.statement) + "\r\nLOGIN TIMEOUT=" + std::to_string(c.login) + "\r\n")
        << c.lines;
  }
}

TEST_F(QuintorIniTest, PerUserProfile) {
  // ProfileType "1" selects one profile per login user. The name is cut to 31 characters, as
  // ProfileUser expects.
  WriteRegistry(PathValues() + "\"ProfileType\"=\"1\"");
  const std::string user = LoginUserName().substr(0, 31);
  WriteFile(srv_ + "/QuintorS.ini", "[DBE Setting]\nMainDBName=SHARED\n");
  {
    // The user has no file of their own, so ProfileDir and ProfileFile fall back to the
    // installation directory.
    TQuintorIniS s;  // the user has no profile of their own yet
    EXPECT_EQ(s.ProfileUser, user);
    EXPECT_EQ(s.ProfileDir, srv_ + "/");
    EXPECT_EQ(s.ProfileFile, srv_ + "/QuintorS.ini");
    EXPECT_EQ(Cell(s.DBSettings, 0, 4), "SHARED");
  }
  // A user's own profiles live in Profile/<user>/ below the installation. Both readers take their
  // file from there once it exists.
  const std::string own = srv_ + "/Profile/" + user + "/";
  WriteFile(own + "QuintorS.ini", "[DBE Setting]\nMainDBName=OWN\n");
  WriteFile(own + "QuintorC.ini", "[Client Components]\nLangType=CHT\n");
  TQuintorIniS s;
  EXPECT_EQ(s.ProfileUser, user);
  EXPECT_EQ(s.ProfileDir, own);
  EXPECT_EQ(s.ProfileFile, own + "QuintorS.ini");
  EXPECT_EQ(Cell(s.DBSettings, 0, 4), "OWN");
  TQuintorIniC c;
  EXPECT_EQ(c.ProfileFile, own + "QuintorC.ini");
  EXPECT_EQ(c.LangType, "CHT");
}

TEST_F(QuintorIniTest, WorkDirectoriesResolveAgainstTheInstallation) {
  WriteRegistry(PathValues());
  // K1 is absolute and is kept, K2's single backslash puts it below the installation, and K3 is
  // relative. The empty K4 gives the installation itself, and K5's trailing backslash becomes the
  // single closing "/".
  WriteFile(srv_ + "/QuintorS.ini", "[WorkDLLPath]\nK1=/jobs\nK2=\\Jobs\nK3=Jobs\nK4=\nK5=Jobs\\Sub\\\n");
  TQuintorIniS s;
  EXPECT_EQ(s.WorkDLLPaths.Lines(), (std::vector<std::string>{"/jobs/", srv_ + "/Jobs/", srv_ + "/Jobs/",
                                                              srv_ + "/", srv_ + "/Jobs/Sub/"}));
  // An empty section also leaves the client with its one default directory, C_PKG.
  WriteFile(srv_ + "/QuintorC.ini", "[WorkDLLPath]\n");
  TQuintorIniC c;
  EXPECT_EQ(c.WorkDLLPaths.Lines(), std::vector<std::string>{srv_ + "/C_PKG/"});
}

TEST_F(QuintorIniTest, WindowsInstallationPathKeepsWorking) {
  // In .reg syntax this registers D:\Srv. The backslash becomes "/" and a closing "/" is added.
  WriteRegistry("\"ServerPath\"=\"D:\\\\Srv\"");
  TQuintorIniS s;
  EXPECT_EQ(s.ServerPath, "D:/Srv/");
  EXPECT_EQ(s.ProfileFile, "D:/Srv/QuintorS.ini");
  EXPECT_EQ(s.WorkDLLPaths.Lines(), std::vector<std::string>{"D:/Srv/S_PKG/"});
}

TEST_F(QuintorIniTest, ConversionModes) {
  struct Case {
    const char* acp;
    const char* ui;
    const char* db;
    int ui_mode, db_mode;
  } cases[] = {
      {"936", "950", "936", 2, 2}, {"936", "936", "950", 0, 1}, {"950", "936", "950", 4, 1},
      {"950", "936", "936", 4, 0}, {"", "936", "936", 0, 0},    {"936", "65001", "936", 2, 0},
  };
  for (const Case& c : cases) {
    // An empty acp writes no Nls key, so SysCodePage falls back to "65001" and both modes stay 0.
    std::string nls = *c.acp == '\0' ? std::string()
                                     : std::string(
                                           "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control"
                                           "\\Nls\\CodePage]\r\n\"ACP\"=\"") +
                                           c.acp + "\"\r\n";
    WriteRegistry(PathValues(), nls);
    std::string codepages = std::string("[CodePage]\nUICodePage=") + c.ui + "\nDBCodePage=" + c.db + "\n";
    WriteFile(srv_ + "/QuintorS.ini", codepages);
    WriteFile(srv_ + "/QuintorC.ini", codepages);
    TQuintorIniS s;
    // Both readers get the same code pages, and the test expects both to derive the same modes.
    TQuintorIniC cl;
    std::string what = std::string(c.acp) + "/" + c.ui + "/" + c.db;
    EXPECT_EQ(s.SysCodePage, *c.acp ? c.acp : "65001") << what;
    EXPECT_EQ(s.UIConvertMode, c.ui_mode) << what;
    EXPECT_EQ(s.DBConvertMode, c.db_mode) << what;
    EXPECT_EQ(cl.UIConvertMode, c.ui_mode) << what;
    EXPECT_EQ(cl.DBConvertMode, c.db_mode) << what;
  }
}

// The rules of the plug-in's second build: modes only from the values read,
// no look-up of the alias's server name.
constexpr ProfileReaderRules kSecondBuildRules{.modes_from_initial_values = false,
                                               .looks_up_alias_server_name = false};

// Modes computed only from the values read: a read that stops early (no
// installation key) leaves them 0 where the full reading has already derived
// mode 4 from a code page 950 system; a completed read gives the same modes.
TEST_F(QuintorIniTest, SecondBuildComputesConversionModesOnlyAfterReading) {
  const std::string acp950 =
      "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Nls\\CodePage]\r\n\"ACP\"=\"950\"\r\n";
  // This writes only the Nls key, so the installation key is missing. The default rules still
  // derive UI mode 4 from the initial code page 936 against ACP 950.
  registry_->Write(acp950);
  EXPECT_EQ(TQuintorIniS().UIConvertMode, 4);
  EXPECT_EQ(TQuintorIniC().UIConvertMode, 4);
  TQuintorIniS s(kSecondBuildRules);
  TQuintorIniC c(kSecondBuildRules);
  EXPECT_EQ(s.ErrorCode, "E;000015");
  EXPECT_EQ(c.ErrorCode, "E;000015");
  EXPECT_EQ(s.UIConvertMode, 0);
  EXPECT_EQ(c.UIConvertMode, 0);

  WriteRegistry(PathValues(), acp950);
  // After a full read under the second-build rules, the modes match the default rules: UI 936
  // against ACP 950 gives 4, and DB 950 gives 1.
  WriteFile(srv_ + "/QuintorS.ini", "[CodePage]\nDBCodePage=950\n");
  TQuintorIniS read(kSecondBuildRules);
  EXPECT_EQ(read.UIConvertMode, 4);
  EXPECT_EQ(read.DBConvertMode, 1);
}

TEST_F(QuintorIniTest, SecondBuildDoesNotLookUpTheAliasServerName) {
  WriteRegistry(PathValues(),
                "[HKEY_LOCAL_MACHINE\\SOFTWARE\\QRV\\Aliases\\Ledger]\r\n\"SERVER NAME\"=\"dbhost\"\r\n");
  WriteFile(srv_ + "/QuintorS.ini", "[DBE Setting]\nMainAlias=Ledger\nMainDBName=ACC\n");
  // The default rules look up the alias and find "dbhost". The second build leaves [0,5] Empty but
  // still reads the rest of the section.
  EXPECT_EQ(Cell(TQuintorIniS().DBSettings, 0, 5), "dbhost");
  TQuintorIniS s(kSecondBuildRules);
  EXPECT_EQ(Cell(s.DBSettings, 0, 4), "ACC");
  EXPECT_TRUE(s.DBSettings.At(0, 5).IsEmpty());
}

TEST_F(QuintorIniTest, SupportCallBackFlag) {
  WriteRegistry(PathValues());
  // "yes", "1", "y" and "True" count as set; "2", "no" and empty do not. The server reads
  // [DBPasswordCtrl] and the client reads [Server Information].
  std::pair<const char*, bool> cases[] = {{"yes", true}, {"1", true},   {"y", true}, {"True", true},
                                          {"2", false},  {"no", false}, {"", false}};
  for (auto [value, expected] : cases) {
    WriteFile(srv_ + "/QuintorS.ini", std::string("[DBPasswordCtrl]\nSupportCallBack=") + value + "\n");
    WriteFile(srv_ + "/QuintorC.ini", std::string("[Server Information]\nSupportCallBack=") + value + "\n");
    EXPECT_EQ(TQuintorIniS().SupportCallBack, expected) << value;
    EXPECT_EQ(TQuintorIniC().SupportCallBack, expected) << value;
  }
}

TEST_F(QuintorIniTest, ClientServerList) {
  WriteRegistry(PathValues());
  struct Case {
    const char* line;  // the ComputerName line, or none
    std::vector<std::string> names;
  } cases[] = {
      {"ComputerName=srv1;srv2;", {"srv1", "srv2"}},
      {"ComputerName=a;;b", {"a", "", "b"}},
      {"ComputerName= one ", {"one"}},
      {"", {"127.0.0.1"}},
      {"ComputerName=;;", {"", ""}},
  };
  for (const Case& c : cases) {
    WriteFile(srv_ + "/QuintorC.ini",
              std::string("[Server Information]\nServerPort=3000\n") + c.line + "\n[WorkDLLPath]\nK=Jobs\n");
    TQuintorIniC cl;
    ASSERT_EQ(cl.ErrorCode, "") << c.line;
    ASSERT_TRUE(cl.ServerList.IsArray());
    ASSERT_EQ(cl.ServerList.HighBound(1), 1);
    ASSERT_EQ(cl.ServerList.HighBound(2), static_cast<int>(c.names.size()) - 1) << c.line;
    for (int k = 0; k < static_cast<int>(c.names.size()); ++k) {
      EXPECT_EQ(cl.ServerList.At(0, k).ToText(), c.names[static_cast<size_t>(k)]) << c.line;
      // Row 1 repeats the one ServerPort for each name.
      EXPECT_EQ(cl.ServerList.At(1, k).int_value(), 3000);
    }
    EXPECT_EQ(cl.WorkDLLPaths.Lines(), std::vector<std::string>{srv_ + "/Jobs/"});
    EXPECT_EQ(cl.ClientPath, srv_ + "/");
  }
}

TEST_F(QuintorIniTest, ClientWithoutServerName) {
  WriteRegistry(PathValues());
  // Each value yields no usable server name, so the read fails with E;000016. It stops after the
  // modes are computed but before the work directories are resolved.
  for (const char* value : {"", ";", "  ;"}) {
    WriteFile(srv_ + "/QuintorC.ini",
              std::string("[CodePage]\nUICodePage=950\n[Server Information]\nComputerName=") + value +
                  "\n[WorkDLLPath]\nK=Jobs\n");
    TQuintorIniC cl;
    EXPECT_EQ(cl.ErrorCode, "E;000016") << value;
    EXPECT_FALSE(cl.ReadProfile());
    EXPECT_TRUE(cl.ServerList.IsEmpty());
    EXPECT_EQ(cl.WorkDLLPaths.Lines(), std::vector<std::string>{"K=Jobs"});  // left unresolved
    EXPECT_EQ(cl.UIConvertMode, 2);  // modes were computed before the names
  }
}

}  // namespace
}  // namespace qrv
