/*
 * Starts a private Xvfb server for tests and stops it on destruction. Start tries up to 40 display
 * numbers from a base derived from the process id. For each one, TryDisplay writes a fresh cookie
 * with xauth, forks Xvfb with -displayfd on a pipe, and waits until the server writes its display
 * line or the pipe ends. A failed attempt kills and reaps the child and keeps its log for the
 * final error. Display, Authority and Environment are meaningful only after Start returns.
 */
#include "tests/support/xvfb_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "tests/support/files.h"

namespace qrv::testing {

namespace {

// The maximum wait for each poll in ReadUntilReady, in milliseconds.
constexpr int kReadyMilliseconds = 30000;

// 16 random bytes in hexadecimal: an MIT-MAGIC-COOKIE-1.
std::string RandomCookie() {
  std::ifstream random("/dev/urandom", std::ios::binary);
  unsigned char bytes[16] = {};
  random.read(reinterpret_cast<char*>(bytes), sizeof bytes);
  std::string hex;
  char two[3];
  for (unsigned char b : bytes) {
    std::snprintf(two, sizeof two, "%02x", b);
    hex += two;
  }
  return hex;
}

// What the server wrote to the ready pipe before the deadline or its end.
std::string ReadUntilReady(int fd) {
  std::string text;
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    // A timeout or a poll error returns the text read so far; without a newline the caller counts
    // the attempt as failed.
    if (poll(&p, 1, kReadyMilliseconds) <= 0) return text;
    char buf[64];
    const ssize_t n = read(fd, buf, sizeof buf);
    // Zero means every writer has closed the pipe, as happens when Xvfb exits before becoming
    // ready.
    if (n <= 0) return text;
    text.append(buf, static_cast<size_t>(n));
    if (text.find('\n') != std::string::npos) return text;
  }
}

}  // namespace

bool XvfbServer::Installed() { return RunCommand("command -v Xvfb >/dev/null 2>&1", nullptr) == 0; }

void XvfbServer::Start() {
  dir_ = std::make_unique<TempDir>("qrvxvfb");
  // Spread parallel test programs over the numbers; a taken one is skipped.
  const int first = 100 + static_cast<int>(getpid() % 800);
  std::string failures;
  for (int number = first; number < first + 40; ++number) {
    std::string failure;
    if (TryDisplay(number, &failure)) return;
    failures += failure + "\n";
  }
  throw std::runtime_error("Xvfb did not start on any of 40 display numbers:\n" + failures);
}

bool XvfbServer::TryDisplay(int number, std::string* failure) {
  const std::string display = ":" + std::to_string(number);
  // Rewritten on every attempt so the cookie is added for the display number now being tried.
  authority_ = dir_->File("Xauthority");
  std::string out;
  if (RunCommand("xauth -q -f '" + authority_ + "' add " + display + " . " + RandomCookie() + " 2>&1",
                 &out) != 0) {
    throw std::runtime_error("xauth cannot write " + authority_ + " (apt-get install xauth): " + out);
  }
  int ready[2];
  if (pipe(ready) != 0) throw std::runtime_error("pipe failed");
  // Only the read end is marked close-on-exec, so Xvfb inherits just the write end whose number it
  // is given.
  fcntl(ready[0], F_SETFD, FD_CLOEXEC);
  const std::string log = dir_->File("xvfb.log");
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    const int out_fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out_fd >= 0) {
      dup2(out_fd, 1);
      dup2(out_fd, 2);
    }
    const std::string fd = std::to_string(ready[1]);
    execlp("Xvfb", "Xvfb", display.c_str(), "-displayfd", fd.c_str(), "-auth", authority_.c_str(),
           "-nolisten", "tcp", "-screen", "0", "1280x1024x24", static_cast<char*>(nullptr));
    _exit(127);
  }
  // The parent must drop its own write end, or read would never see the end of the pipe when the
  // server dies.
  close(ready[1]);
  const std::string said = ReadUntilReady(ready[0]);
  close(ready[0]);
  if (said.find('\n') != std::string::npos) {
    pid_ = pid;
    display_ = display;
    return true;
  }
  // SIGKILL, then waitpid to reap the child, before its log is read into the failure text.
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  *failure = display + ": " + ReadFile(log);
  return false;
}

std::string XvfbServer::Environment() const { return "DISPLAY=" + display_ + " XAUTHORITY=" + authority_; }

std::string DisplayWithoutServer() {
  // Counts up from 700 past every number whose local socket exists.
  int number = 700;
  while (Exists("/tmp/.X11-unix/X" + std::to_string(number))) ++number;
  return ":" + std::to_string(number);
}

XvfbServer::~XvfbServer() {
  // pid_ is set only by a successful TryDisplay, so a server that never started is not signalled.
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

}  // namespace qrv::testing
