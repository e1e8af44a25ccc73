#include "host/password_input.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "platform/unicode.h"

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

// Reads up to the end of the line into `line`, stopping early at a NUL byte
// or once the line is longer than a password may be (a CR before the line
// end is not counted). False with the problem in `error`.
bool ReadBoundedLine(std::istream& in, std::string& line, std::string& error) {
  line.clear();
  const std::string too_long = "the password is longer than " + std::to_string(kMaxPasswordBytes) + " bytes";
  std::streambuf* buf = in.rdbuf();
  for (;;) {
    const int c = buf == nullptr ? EOF : buf->sbumpc();
    if (c == EOF || c == '\n') break;
    if (c == '\0') {
      error =
          "the password holds a NUL byte (byte " + std::to_string(line.size() + 1) + "); a password is text";
      return false;
    }
    // Room for one CR after the longest password.
    if (line.size() > kMaxPasswordBytes) {
      error = too_long;
      return false;
    }
    line += static_cast<char>(c);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > kMaxPasswordBytes) {
    error = too_long;
    return false;
  }
  for (size_t i = 0; i < line.size();) {
    if (NextCodePoint(line, i) < 0) {
      char byte[8];
      std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned char>(line[i]));
      error = "the password is not UTF-8 text (byte " + std::to_string(i + 1) + " is " + byte + ")";
      return false;
    }
  }
  return true;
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
  const bool read = ReadBoundedLine(in, password, error);
  if (terminal) {
    tcsetattr(fd, TCSAFLUSH, &g_saved);
    g_saved_fd = -1;
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGHUP, SIG_DFL);
  }
  if (!read) password.clear();
  return read;
}

}  // namespace qrv
