#include "host/password_input.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace qrv {

namespace {

// The terminal settings to restore when a signal ends the program while echo
// is off.
struct termios g_saved;
int g_saved_fd = -1;

void RestoreAndReraise(int sig) {
  if (g_saved_fd >= 0) tcsetattr(g_saved_fd, TCSAFLUSH, &g_saved);
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

}  // namespace

bool ReadPassword(std::istream& in, int fd, const char* prompt, std::string& password, std::string& error) {
  password.clear();
  const bool terminal = isatty(fd) == 1;
  if (terminal) {
    if (tcgetattr(fd, &g_saved) != 0) {
      error = std::string("cannot read the terminal settings: ") + std::strerror(errno);
      return false;
    }
    struct termios quiet = g_saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    quiet.c_lflag |= ECHONL;
    g_saved_fd = fd;
    std::signal(SIGINT, RestoreAndReraise);
    std::signal(SIGTERM, RestoreAndReraise);
    std::signal(SIGHUP, RestoreAndReraise);
    if (tcsetattr(fd, TCSAFLUSH, &quiet) != 0) {
      error = std::string("cannot switch off the terminal's echo: ") + std::strerror(errno);
      g_saved_fd = -1;
      return false;
    }
    std::fputs(prompt, stderr);
    std::fflush(stderr);
  }
  if (!std::getline(in, password)) password.clear();
  if (terminal) {
    tcsetattr(fd, TCSAFLUSH, &g_saved);
    g_saved_fd = -1;
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGHUP, SIG_DFL);
  }
  if (!password.empty() && password.back() == '\r') password.pop_back();
  return true;
}

}  // namespace qrv
