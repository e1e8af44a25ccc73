// The progress line on a terminal during a long export: the voucher lines
// written so far move while the file is written, out of the total.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "demo/installation.h"
#include "demo/synthetic_ledger.h"
#include "tests/support/e2e_installation.h"

namespace qrv {
namespace {

// Runs the host on a pseudo-terminal of `columns` columns; returns all it
// printed there and its exit status.
std::string RunOnTerminal(const std::string& entry, const std::string& registry, int columns, int* status) {
  winsize ws{};
  ws.ws_row = 24;
  ws.ws_col = static_cast<unsigned short>(columns);
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid == 0) {
    setenv("QRV_REGISTRY", registry.c_str(), 1);
    const std::string host = testing::HostBinary();
    execl(host.c_str(), host.c_str(), "run", entry.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string out;
  char buf[4096];
  for (;;) {
    ssize_t n = read(master, buf, sizeof buf);
    if (n > 0) {
      out.append(buf, static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // EIO once the host has closed the terminal
    }
  }
  close(master);
  waitpid(pid, status, 0);
  return out;
}

TEST(ProgressLineTest, VoucherCountsMoveWhileTheFileIsWritten) {
  const std::string dir =
      std::filesystem::temp_directory_path().string() + "/qrvprogress" + std::to_string(getpid());
  SyntheticLedgerSize size;
  size.accounts = 1000;
  size.vouchers = 50000;  // 200,000 lines: long enough for several redraws
  InstallationOptions options;
  options.dir = dir;
  options.lib_dir = std::string(std::getenv("QRV_BUILD_DIR")) + "/lib";
  options.log_switch = "N";
  options.fill_ledger = [&size](SqliteFile& db, const LedgerContext& context) {
    FillSyntheticLedger(db, context, size);
  };
  const InstallationPaths paths = CreateInstallation(options);

  int status = -1;
  const int columns = 72;
  const std::string out = RunOnTerminal(paths.entry_file, paths.registry_file, columns, &status);
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;

  static const std::regex kCount("PZ\\.TXT ([0-9]+)/([0-9]+) lines");
  std::set<long> counts;
  long total = -1;
  for (std::sregex_iterator it(out.begin(), out.end(), kCount), end; it != end; ++it) {
    counts.insert(std::stol((*it)[1].str()));
    total = std::stol((*it)[2].str());
  }
  ASSERT_GT(total, 0) << out;
  EXPECT_EQ(*counts.rbegin(), total);  // the final state is drawn
  counts.erase(total);
  EXPECT_GE(counts.size(), 2u) << "no counts before the end:\n" << out;

  // Each drawn line fits the terminal: at most columns - 1 columns (the
  // label's Chinese characters take two).
  size_t start = 0;
  while ((start = out.find('\r', start)) != std::string::npos) {
    size_t end = out.find("\x1b[K", start);
    if (end == std::string::npos) break;
    const std::string line = out.substr(start + 1, end - start - 1);
    int width = 0;
    for (size_t i = 0; i < line.size(); ++i) {
      const unsigned char b = static_cast<unsigned char>(line[i]);
      if (b < 0x80) {
        ++width;
      } else if ((b & 0xC0) != 0x80) {
        width += b >= 0xE0 ? 2 : 1;  // the label's characters are all three-byte CJK
      }
    }
    EXPECT_LE(width, columns - 1) << line;
    start = end;
  }
}

}  // namespace
}  // namespace qrv
