// The output directory of the export, through the real host and plug-in:
// files without records this time are removed, equal file names are refused,
// one export at a time per directory, and runs that are terminated or killed
// at any point leave the previous complete set of files (or the new one) and,
// after the next run, no temporary files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <thread>

#include "tests/golden_ledger.h"
#include "tests/support/e2e_installation.h"

namespace qrv::testing {
namespace {

namespace fs = std::filesystem;

const char* const kFiles[] = {"MS.TXT", "KM.TXT", "YE.TXT", "PZ.TXT"};

// 20,000 more vouchers of five lines each over the year, so that writing the
// voucher file takes a while.
const char kManyVouchers[] = R"SQL(
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000)
INSERT INTO ACTTA (TA001,TA002,TA003,TA004,TA007,TA008,TA010,TA011,TA017)
SELECT 'T1', printf('B%06d', i), printf('2003%02d%02d', 1 + i % 12, 1 + i % 28), NULL, 500, 500, 'Y', 'Y', 1 FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)
INSERT INTO ACTTB (TB001,TB002,TB003,TB004,TB005,TB007,TB010,TB013,TB014,TB015,TB019)
SELECT 'T1', printf('B%06d', (i + 4) / 5), printf('%d', i % 5), CASE WHEN i % 2 THEN 1 ELSE -1 END, '1001', 100,
       '批量摘要' || i, 'RMB', 1, 0, 0 FROM n;
)SQL";

// The queue entry of an export into the user's directory, as the host reads it.
std::string EntryJson(const std::string& org, const std::string& from = "20030101",
                      const std::string& to = "20031231") {
  return "[\"0001\", \"C1\", \"ADMIN\",\n [\"\", \"MS.TXT\", \"" + org +
         "\", \"V1\", \"KM.TXT\", \"YE.TXT\", \"2003\", \"PZ.TXT\",\n  [\"\\u0004\", \"" + from + "\", \"" +
         to + "\"], \"Y\", \"\"],\n \"DEMO01\", \"A\"]\n";
}

Variant Range(const std::string& from, const std::string& to) {
  return Variant::ArrayOf({Variant("\x04"), Variant(from), Variant(to)});
}

class OutputDirTest : public ::testing::Test {
 protected:
  void SetUp() override { inst_.ExecCompany(kLedger); }
  void TearDown() override { unsetenv("QRV_OUTPUT_LOCK_WAIT"); }

  // The four files as they are now; a missing file maps to "(none)".
  std::map<std::string, std::string> Files() const {
    std::map<std::string, std::string> files;
    for (const char* name : kFiles) {
      const std::string path = inst_.OutputDir() + name;
      files[name] = Exists(path) ? ReadFile(path) : "(none)";
    }
    return files;
  }
  // Names with the form of a temporary file in dir.
  static std::vector<std::string> TempFiles(const std::string& dir) {
    std::vector<std::string> names;
    if (!fs::exists(dir)) return names;
    for (const auto& e : fs::directory_iterator(dir)) {
      const std::string name = e.path().filename().string();
      if (name.find(".qrvtmp-") != std::string::npos) names.push_back(name);
    }
    return names;
  }
  // Starts the host on an entry; its output goes to a file beside it.
  pid_t StartHost(const std::string& entry_json, const std::string& tag) const {
    const std::string entry = inst_.Root() + "/entry-" + tag + ".json";
    {
      std::FILE* f = std::fopen(entry.c_str(), "wb");
      std::fputs(entry_json.c_str(), f);
      std::fclose(f);
    }
    const std::string host = HostBinary();
    const std::string out = inst_.Root() + "/out-" + tag + ".txt";
    pid_t pid = fork();
    if (pid == 0) {
      int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(fd, 1);
      dup2(fd, 2);
      execl(host.c_str(), host.c_str(), "run", entry.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    return pid;
  }
  static int Wait(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
  }
  void ExpectCompleteRun(const RunOutcome& outcome) const {
    ASSERT_FALSE(outcome.raised) << outcome.error;
    EXPECT_EQ(outcome.message_text, "Commits: 1 Records, RollBacks: 0 Records; ");
  }

  E2EInstallation inst_;
};

TEST_F(OutputDirTest, DataFileWithoutRecordsRemovesTheEarlierFile) {
  ExpectCompleteRun(inst_.Run(inst_.ExportParams("2003", "Y", Range("20030101", "20031231"))));
  for (const char* name : kFiles) ASSERT_TRUE(Exists(inst_.OutputDir() + name)) << name;

  // No accounts (so no balances) and no vouchers this time: the three data
  // files of the first run would look current beside the new description.
  inst_.ExecCompany("DELETE FROM ACTMA; DELETE FROM ACTTA; DELETE FROM ACTTB;");
  ExpectCompleteRun(inst_.Run(inst_.ExportParams("2003", "Y", Range("20030101", "20031231"))));
  EXPECT_TRUE(Exists(inst_.OutputDir() + "MS.TXT"));
  for (const char* name : {"KM.TXT", "YE.TXT", "PZ.TXT"}) {
    EXPECT_FALSE(Exists(inst_.OutputDir() + name)) << name;
  }
  const std::string log = ReadFile(inst_.LogDir() + "0001A.htm");
  EXPECT_EQ(log.find(" INTO " + inst_.OutputDir() + "KM.TXT"), std::string::npos);
  EXPECT_TRUE(TempFiles(inst_.OutputDir()).empty());
}

TEST_F(OutputDirTest, EqualFileNamesAreRefusedBeforeAnythingIsWritten) {
  struct Case {
    int first, second;
    const char* first_name;
    const char* second_name;
    const char* message;
  };
  const Case cases[] = {
      {4, 5, "KM.TXT", "km.txt",
       "The account file \"KM.TXT\" and the opening-balance file \"km.txt\" name the same file"},
      {1, 7, "DATA.TXT", "DATA.TXT",
       "The description file \"DATA.TXT\" and the voucher file \"DATA.TXT\" name the same file"},
  };
  for (const Case& c : cases) {
    Variant params = inst_.ExportParams("2003", "Y", Range("20030101", "20031231"));
    params.At(3).At(c.first) = Variant(c.first_name);
    params.At(3).At(c.second) = Variant(c.second_name);
    RunOutcome outcome = inst_.Run(params);
    ASSERT_FALSE(outcome.raised) << outcome.error;
    EXPECT_EQ(outcome.commits, 0);
    EXPECT_NE(outcome.message_text.find(c.message), std::string::npos) << outcome.message_text;
    EXPECT_TRUE(!fs::exists(inst_.OutputDir()) || fs::is_empty(inst_.OutputDir())) << c.message;
    EXPECT_FALSE(Exists(inst_.LogDir() + "0001A.htm"));
  }
}

TEST_F(OutputDirTest, DirectoryHeldByAnotherRunFailsAfterTheWaitAndWritesNothing) {
  fs::create_directories(inst_.OutputDir());
  int fd = open(inst_.OutputDir().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  setenv("QRV_OUTPUT_LOCK_WAIT", "0.3", 1);
  RunOutcome outcome = inst_.Run(inst_.ExportParams("2003", "Y", Range("20030101", "20031231")));
  ASSERT_FALSE(outcome.raised) << outcome.error;
  EXPECT_EQ(outcome.commits, 0);
  const std::string dir = inst_.OutputDir();
  EXPECT_NE(outcome.message_text.find("The directory " + dir + " is locked by another process"),
            std::string::npos)
      << outcome.message_text;
  EXPECT_TRUE(fs::is_empty(dir));
  const std::string log = ReadFile(inst_.LogDir() + "0001A.htm");
  EXPECT_NE(log.find("Save TXT File Error !"), std::string::npos);

  // Released while the next run waits: that run goes on and succeeds.
  setenv("QRV_OUTPUT_LOCK_WAIT", "30", 1);
  std::thread release([fd] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    close(fd);
  });
  outcome = inst_.Run(inst_.ExportParams("2003", "Y", Range("20030101", "20031231")));
  release.join();
  ExpectCompleteRun(outcome);
}

TEST_F(OutputDirTest, TwoConcurrentExportsLeaveOneCompleteSet) {
  inst_.ExecCompany(kManyVouchers);
  // The second run selects no voucher: its set has no voucher file.
  for (int round = 0; round < 2; ++round) {
    pid_t a = StartHost(EntryJson("ORG-A"), "a");
    pid_t b = StartHost(EntryJson("ORG-B", "20040101", "20040101"), "b");
    int sa = Wait(a), sb = Wait(b);
    ASSERT_TRUE(WIFEXITED(sa) && WEXITSTATUS(sa) == 0) << ReadFile(inst_.Root() + "/out-a.txt");
    ASSERT_TRUE(WIFEXITED(sb) && WEXITSTATUS(sb) == 0) << ReadFile(inst_.Root() + "/out-b.txt");
    std::map<std::string, std::string> files = Files();
    const bool a_last = files["MS.TXT"].find("ORG-A") != std::string::npos;
    if (a_last) {
      EXPECT_GT(files["PZ.TXT"].size(), 1000000u);
      EXPECT_EQ(files["PZ.TXT"].substr(files["PZ.TXT"].size() - 3), "\x1a\r\n");
    } else {
      EXPECT_NE(files["MS.TXT"].find("ORG-B"), std::string::npos);
      EXPECT_EQ(files["PZ.TXT"], "(none)");
    }
    EXPECT_TRUE(TempFiles(inst_.OutputDir()).empty());
  }
}

// A character the code page cannot hold deep in a large voucher file (found
// while earlier blocks are already being written) fails that writer: no
// voucher file, no INSERT entry of it in the log, no temporary file, and the
// files written before it are not put in place either.
TEST_F(OutputDirTest, CharacterOutsideTheCodePageLateInALargeFileFailsItCleanly) {
  inst_.ExecCompany(kManyVouchers);
  inst_.ExecCompany("UPDATE ACTTB SET TB010='smile 😀' WHERE TB001='T1' AND TB002='B019999' AND TB003='1';");
  RunOutcome outcome = inst_.Run(inst_.ExportParams("2003", "Y", Range("20030101", "20031231")));
  ASSERT_FALSE(outcome.raised) << outcome.error;
  EXPECT_EQ(outcome.commits, 0);
  EXPECT_FALSE(Exists(inst_.OutputDir() + "PZ.TXT"));
  EXPECT_FALSE(Exists(inst_.OutputDir() + "YE.TXT"));
  const std::string log = ReadFile(inst_.LogDir() + "0001A.htm");
  EXPECT_NE(log.find("U+1F600"), std::string::npos);
  EXPECT_EQ(log.find(" INTO " + inst_.OutputDir() + "PZ.TXT"), std::string::npos);
  EXPECT_NE(log.find(" INTO " + inst_.OutputDir() + "YE.TXT"), std::string::npos);
  EXPECT_LT(log.size(), 100000u);
  EXPECT_TRUE(TempFiles(inst_.OutputDir()).empty());
  EXPECT_TRUE(TempFiles(inst_.LogDir()).empty());
}

// Kills or terminates the host at chosen moments of its writing (seen from
// outside: a temporary file appears or has grown). The directory then holds
// the complete previous set or the complete new one; a terminated run has
// removed its temporary files, and the next run removes those a killed run
// left.
TEST_F(OutputDirTest, RunEndedWhileWritingLeavesOneCompleteSetAndNoTemporaryFiles) {
  inst_.ExecCompany(kManyVouchers);
  ExpectCompleteRun(inst_.Run(inst_.ExportParams("2003", "Y", Range("20030101", "20031231"))));
  const std::map<std::string, std::string> previous = Files();
  // The new set: another organisation code and only the first half year.
  const std::string entry = EntryJson("ORG-NEW", "20030101", "20030630");

  struct Point {
    const char* file;  // a temporary file of this target exists ...
    int64_t min_size;  // ... and holds at least this many bytes
    int signal;
    bool must_hit;  // the small files may be written before they are seen
  };
  const Point points[] = {
      {"MS.TXT", 0, SIGKILL, false},         {"KM.TXT", 0, SIGKILL, false},
      {"PZ.TXT", 0, SIGKILL, true},          {"PZ.TXT", 1 << 20, SIGKILL, true},
      {"PZ.TXT", 1 << 20, SIGTERM, true},    {"PZ.TXT", 1 << 18, SIGINT, true},
      {"0001A.htm", 1 << 20, SIGTERM, true},
  };
  std::map<std::string, std::string> next;
  for (const Point& p : points) {
    SCOPED_TRACE(std::string(p.file) + " " + std::to_string(p.min_size) + " signal " +
                 std::to_string(p.signal));
    pid_t pid = StartHost(entry, "crash");
    const std::string dir = std::string(p.file) == "0001A.htm" ? inst_.LogDir() : inst_.OutputDir();
    bool hit = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!hit && std::chrono::steady_clock::now() < deadline && waitpid(pid, nullptr, WNOHANG) == 0) {
      for (const std::string& name : TempFiles(dir)) {
        std::error_code ec;
        const auto size = fs::file_size(dir + name, ec);
        if (name.rfind("." + std::string(p.file) + ".qrvtmp-", 0) == 0 && !ec &&
            static_cast<int64_t>(size) >= p.min_size) {
          hit = true;
        }
      }
    }
    EXPECT_TRUE(hit || !p.must_hit);
    if (hit) kill(pid, p.signal);
    const int status = Wait(pid);
    if (hit) {
      // Ended by the signal, with the usual status for it.
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == p.signal) << status;
      if (p.signal != SIGKILL) {
        EXPECT_TRUE(TempFiles(inst_.OutputDir()).empty());
        EXPECT_TRUE(TempFiles(inst_.LogDir()).empty());
      }
    }
    std::map<std::string, std::string> now = Files();
    const bool is_previous = now == previous;
    const bool is_new = now["MS.TXT"].find("ORG-NEW") != std::string::npos && !next.empty() && now == next;
    EXPECT_TRUE(is_previous || is_new || (!hit && next.empty()));

    // The next run into the directory completes and leaves no temporary file.
    ExpectCompleteRun(inst_.Run([&] {
      Variant params = inst_.ExportParams("2003", "Y", Range("20030101", "20030630"));
      params.At(3).At(2) = Variant("ORG-NEW");
      return params;
    }()));
    EXPECT_TRUE(TempFiles(inst_.OutputDir()).empty());
    if (next.empty()) next = Files();
    EXPECT_EQ(Files(), next);
    // Back to the previous set for the next point.
    ExpectCompleteRun(inst_.Run(inst_.ExportParams("2003", "Y", Range("20030101", "20031231"))));
    ASSERT_EQ(Files(), previous);
  }
}

}  // namespace
}  // namespace qrv::testing
