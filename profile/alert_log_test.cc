/*
 * Drives the alert log through a fixture that supplies the registry file, the directories and a
 * settable clock: where the log directory is found, how lines are stamped and filed by day, that a
 * failed write stays silent, and the report layout for each error category.
 */
#include "profile/alert_log.h"

#include <stdexcept>

#include "platform/exception.h"
#include "tests/support/installation_fixture.h"

namespace qrv {
namespace {

// An error of some other category, naming itself.
class LookupError : public Exception {
 public:
  using Exception::Exception;
  // The report prints this name for exceptions derived from Exception instead of a demangled type.
  const char* ClassName() const override { return "ELookupError"; }
};

class AlertLogTest : public InstallationTest {
 protected:
  std::string LogOf(const std::string& base, const std::string& day) {
    return ReadFile(base + "/Log/Alert_MOVIXGenerator_" + day + ".log");
  }
  const std::string dashes_ = std::string(34, '-');
};

TEST_F(AlertLogTest, BaseDirectoryFallsBackFromClientToServerToTemp) {
  WriteRegistry("\"ClientPath\"=\"C:\\\\Client\\\\\"\r\n\"ServerPath\"=\"/srv/qrv\"");
  // Backslashes become slashes, the trailing one kept, and ClientPath wins while it is non-empty.
  EXPECT_EQ(GetInstallBasePath(), "C:/Client/");
  WriteRegistry("\"ClientPath\"=\"\"\r\n\"ServerPath\"=\"/srv/qrv\"");
  EXPECT_EQ(GetInstallBasePath(), "/srv/qrv");
  WriteRegistry("");
  EXPECT_EQ(GetInstallBasePath(), tmp_);
  // 301 characters exceed the 255 allowed, so the temporary directory is passed over whole and
  // /tmp is used.
  setenv("TMPDIR", ("/" + std::string(300, 'x')).c_str(), 1);  // too long to be taken
  EXPECT_EQ(GetInstallBasePath(), "/tmp");
}

TEST_F(AlertLogTest, AppendsStampedLinesToTheDailyFile) {
  WriteRegistry(PathValues());
  EXPECT_TRUE(WriteAlertLog("first"));
  // The fixture's clock read 10:30:00 for the first line; both lines fall on the same day and so
  // in the same file.
  SetClock(2024, 1, 5, 10, 30, 7);
  // The text is appended, never used as a format, so %d and %s stay literal, and its inner CR LF
  // starts a second line that carries no stamp.
  EXPECT_TRUE(WriteAlertLog("two\r\nlines 100%d %s"));
  EXPECT_EQ(LogOf(srv_, "20240105"),
            "[2024-01-05 10:30:00] first\r\n"
            "[2024-01-05 10:30:07] two\r\nlines 100%d %s\r\n");
}

TEST_F(AlertLogTest, TemporaryDirectoryWhenTheRegistryHasNoPath) {
  EXPECT_TRUE(WriteAlertLog("no registry file"));
  EXPECT_EQ(LogOf(tmp_, "20240105"), "[2024-01-05 10:30:00] no registry file\r\n");
}

TEST_F(AlertLogTest, UnwritableLogReportsFalse) {
  // A plain file where the base directory must be makes the Log directory impossible to create, so
  // the line is lost and false is returned.
  WriteRegistry("\"ServerPath\"=\"" + srv_ + "/file\"");
  WriteFile(srv_ + "/file", "a file where the installation directory should be");
  EXPECT_FALSE(WriteAlertLog("lost"));
  LogException(nullptr, "place", "lost as well");  // goes on silently
}

TEST_F(AlertLogTest, ReportLayoutPerErrorCategory) {
  WriteRegistry(PathValues());
  struct Case {
    const char* what;
    std::unique_ptr<std::exception> error;
    std::string place, programmer, expected;
  };
  std::vector<Case> cases;
  // With no error and both texts made only of characters up to a space, just the 68 dashes of the
  // bare separator are written.
  cases.push_back({"no error, blank place", nullptr, " \t", "  ", dashes_ + dashes_ + "\r\n"});
  // Entries are numbered with two digits from 01, and a % in a message is copied as is because it
  // is appended after the formatting.
  cases.push_back(
      {"database error with three entries",
       std::make_unique<DBEngineError>(
           "first", std::vector<DBEngineError::Entry>{{1, "first"}, {65535, "50% done"}, {3, "c"}}),
       "Connect", "check the alias",
       dashes_ + " on Connect " + dashes_ +
           "\r\n讯息信息:\r\n"
           "EDBEngineError Error 01: Code: 1, Message: first\r\n"
           "EDBEngineError Error 02: Code: 65535, Message: 50% done\r\n"
           "EDBEngineError Error 03: Code: 3, Message: c\r\n"
           "ErrorMessage Count: 3\r\nProgramer Message: check the alias\r\n"});
  // An engine error with no entries still writes its heading and a count of 0.
  cases.push_back({"database error without entries", std::make_unique<DBEngineError>("none"), "x", "",
                   dashes_ + " on x " + dashes_ + "\r\n讯息信息:\r\nErrorMessage Count: 0\r\n"});
  cases.push_back({"system error", std::make_unique<OSError>("Access denied %s", 13), "", "",
                   dashes_ + dashes_ +
                       "\r\n讯息信息:\r\n"
                       "EWin32Error Error 01: Code: 13, Message: Access denied %s\r\n"
                       "ErrorMessage Count: 1\r\n"});
  cases.push_back({"I/O error", std::make_unique<InOutError>("Disk full", 28), "", "",
                   dashes_ + dashes_ +
                       "\r\n讯息信息:\r\n"
                       "EInOutError Error 01: Code: 28, Message: Disk full\r\n"
                       "ErrorMessage Count: 1\r\n"});
  cases.push_back({"own exception", std::make_unique<LookupError>("No row 7"), "", "",
                   dashes_ + dashes_ +
                       "\r\n讯息信息:\r\n"
                       "Exception is ELookupError\r\nMessage 01: No row 7\r\n"
                       "ErrorMessage Count: 1\r\n"});
  // A standard exception is named by its demangled type, and the programmer message keeps its
  // surrounding spaces.
  cases.push_back({"standard exception", std::make_unique<std::out_of_range>("100% %n"), "", " note ",
                   dashes_ + dashes_ +
                       "\r\n讯息信息:\r\n"
                       "Exception is std::out_of_range\r\nMessage 01: 100% %n\r\n"
                       "ErrorMessage Count: 1\r\nProgramer Message:  note \r\n"});
  for (Case& c : cases) {
    std::filesystem::remove_all(srv_ + "/Log");
    LogException(c.error.get(), c.place, c.programmer);
    std::string log = LogOf(srv_, "20240105");
    // Every line is stamped; strip the stamps to compare the report itself.
    std::string body;
    // Only lines that begin with the stamp lose it: the "Message 01" half, split off by an
    // embedded CR LF, has none.
    size_t pos = 0;
    while (pos < log.size()) {
      size_t end = log.find("\r\n", pos);
      std::string line = log.substr(pos, end - pos);
      const std::string stamp = "[2024-01-05 10:30:00] ";
      if (line.rfind(stamp, 0) == 0) line = line.substr(stamp.size());
      body += line + "\r\n";
      pos = end + 2;
    }
    EXPECT_EQ(body, c.expected) << c.what;
  }
}

TEST_F(AlertLogTest, LinesOnEitherSideOfMidnightGoToTwoFiles) {
  WriteRegistry(PathValues());
  // Each line asks the clock once; the report starts one second before
  // midnight and the clock passes midnight after its second line.
  int calls = 0;
  const DateTime before = At(2024, 12, 31, 23, 59, 59), after = At(2025, 1, 1, 0, 0, 0);
  // WriteAlertLog reads the clock once per line, so the separator and the heading take the 2024
  // stamp and file, and the last two lines go to the 2025 file.
  env_.SetClock([&] { return ++calls <= 2 ? before : after; });
  InOutError error("Disk full", 28);
  LogException(&error, "Export", "");
  EXPECT_EQ(LogOf(srv_, "20241231"), "[2024-12-31 23:59:59] " + dashes_ + " on Export " + dashes_ +
                                         "\r\n"
                                         "[2024-12-31 23:59:59] 讯息信息:\r\n");
  EXPECT_EQ(LogOf(srv_, "20250101"),
            "[2025-01-01 00:00:00] EInOutError Error 01: Code: 28, Message: Disk full\r\n"
            "[2025-01-01 00:00:00] ErrorMessage Count: 1\r\n");
}

}  // namespace
}  // namespace qrv
