// `qrvbatch scramble` on a terminal: it asks for the password, the typed
// password is not echoed, and the stored form is printed.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "tests/support/e2e_installation.h"

namespace qrv {
namespace {

// Reads from fd until `wanted` appears or the other side closes.
bool ReadUntil(int fd, const std::string& wanted, std::string& out) {
  char buf[1024];
  while (out.find(wanted) == std::string::npos) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 10000) <= 0) return false;
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    out.append(buf, static_cast<size_t>(n));
  }
  return true;
}

TEST(ScrambleTerminalTest, AsksAndDoesNotEchoThePassword) {
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const std::string host = testing::HostBinary();
    execl(host.c_str(), host.c_str(), "scramble", static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string out;
  ASSERT_TRUE(ReadUntil(master, "Password: ", out)) << out;
  ASSERT_EQ(write(master, "abc\n", 4), 4);
  ReadUntil(master, "B0986C", out);
  std::string rest;
  ReadUntil(master, "\x01", rest);  // to the end
  out += rest;
  close(master);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
  EXPECT_NE(out.find("B0986C"), std::string::npos) << out;
  EXPECT_EQ(out.find("abc"), std::string::npos) << out;  // not echoed
}

}  // namespace
}  // namespace qrv
