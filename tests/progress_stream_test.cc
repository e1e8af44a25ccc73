// The host's progress stream (run --progress-fd N) from real runs: JSON lines
// of the whole state, the voucher rows moving up to their total, and a reader
// that goes away ending the stream, not the run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "demo/installation.h"
#include "demo/synthetic_ledger.h"
#include "tests/support/e2e_installation.h"

namespace qrv {
namespace {

using nlohmann::json;

class ProgressStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path().string() + "/qrvstream" + std::to_string(getpid());
    SyntheticLedgerSize size;
    size.accounts = 1000;
    size.vouchers = 25000;  // 100,000 lines: many updates of the voucher file
    InstallationOptions options;
    options.dir = dir_;
    options.lib_dir = std::string(std::getenv("QRV_BUILD_DIR")) + "/lib";
    options.log_switch = "N";
    options.fill_ledger = [&size](SqliteFile& db, const LedgerContext& context) {
      FillSyntheticLedger(db, context, size);
    };
    paths_ = CreateInstallation(options);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Runs the host with its progress stream on descriptor 3, a pipe; reads
  // `keep_lines` lines of the stream (all when negative), then closes the
  // pipe. Returns the lines read and the exit status in *status.
  std::vector<std::string> Run(int keep_lines, int* status) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    if (pid == 0) {
      if (fds[0] != 3) close(fds[0]);  // else dup2 replaces it
      dup2(fds[1], 3);
      setenv("QRV_REGISTRY", paths_.registry_file.c_str(), 1);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      const std::string host = testing::HostBinary();
      execl(host.c_str(), host.c_str(), "run", paths_.entry_file.c_str(), "--progress-fd", "3",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::vector<std::string> lines;
    std::string pending;
    char buf[4096];
    while (keep_lines < 0 || static_cast<int>(lines.size()) < keep_lines) {
      const ssize_t n = read(fds[0], buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      pending.append(buf, static_cast<size_t>(n));
      size_t nl;
      while ((nl = pending.find('\n')) != std::string::npos) {
        lines.push_back(pending.substr(0, nl));
        pending.erase(0, nl + 1);
      }
    }
    EXPECT_TRUE(pending.empty()) << "a line without its end: " << pending;
    close(fds[0]);
    waitpid(pid, status, 0);
    return lines;
  }

  std::string dir_;
  InstallationPaths paths_;
};

TEST_F(ProgressStreamTest, VoucherRowsRiseToTheirTotal) {
  int status = -1;
  const std::vector<std::string> lines = Run(-1, &status);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  ASSERT_GE(lines.size(), 3u);

  std::vector<std::string> files;  // in the order they were begun
  std::vector<int64_t> voucher_rows;
  int64_t voucher_total = -2;
  for (const std::string& text : lines) {
    const json line = json::parse(text);  // each line is one whole object
    for (const char* key : {"phase", "file", "rows_done", "rows_total", "step", "steps"})
      ASSERT_TRUE(line.contains(key)) << key << " in " << text;
    if (line["phase"] != "file") continue;
    const std::string file = line["file"];
    if (files.empty() || files.back() != file) files.push_back(file);
    if (file == kVoucherFileName && line["rows_done"].is_number()) {
      voucher_rows.push_back(line["rows_done"]);
      voucher_total = line["rows_total"];
    }
  }
  EXPECT_EQ(json::parse(lines.front())["phase"], "start");
  EXPECT_EQ(json::parse(lines.front())["steps"], 1);
  EXPECT_EQ(json::parse(lines.back())["phase"], "end");
  EXPECT_EQ(files, (std::vector<std::string>{kDescriptionFileName, kAccountFileName, kOpeningBalanceFileName,
                                             kVoucherFileName}));
  ASSERT_GE(voucher_rows.size(), 3u);
  for (size_t i = 1; i < voucher_rows.size(); ++i) EXPECT_LE(voucher_rows[i - 1], voucher_rows[i]) << i;
  EXPECT_GE(voucher_total, 95000);  // one voucher in fifty is not posted
  EXPECT_EQ(voucher_rows.back(), voucher_total);
}

// The reader closes the stream after its first read: the run goes on and
// puts its files in place.
TEST_F(ProgressStreamTest, AReaderThatGoesAwayDoesNotEndTheRun) {
  int status = -1;
  const std::vector<std::string> lines = Run(1, &status);
  ASSERT_GE(lines.size(), 1u);  // one read may bring more than one line
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(std::filesystem::exists(paths_.output_dir + kVoucherFileName));
}

TEST_F(ProgressStreamTest, ADescriptorThatIsNotOpenIsAUsageError) {
  std::string out;
  const int status = testing::RunHostCommand("run " + paths_.entry_file + " --progress-fd 57", &out,
                                             "QRV_REGISTRY=" + paths_.registry_file);
  EXPECT_EQ(status, 2) << out;
  EXPECT_NE(out.find("--progress-fd 57: not an open file descriptor"), std::string::npos) << out;
  EXPECT_FALSE(std::filesystem::exists(paths_.output_dir + kVoucherFileName));
}

}  // namespace
}  // namespace qrv
