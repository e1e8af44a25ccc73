#include "codepage/ui/display_check.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace qrv::ui {
namespace {

using Clock = std::chrono::steady_clock;

int MillisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// A socket descriptor, closed with its holder.
class Socket {
 public:
  explicit Socket(int fd = -1) : fd_(fd) {}
  ~Socket() {
    if (fd_ >= 0) close(fd_);
  }
  Socket(Socket&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Socket& operator=(Socket&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  int fd() const { return fd_; }
  bool Open() const { return fd_ >= 0; }

 private:
  int fd_;
};

// Waits for `events` on fd until the deadline: 1 when they came, 0 when the
// time ran out, -1 on an error.
int WaitFor(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    pollfd p{fd, events, 0};
    const int n = poll(&p, 1, MillisecondsLeft(deadline));
    if (n >= 0 || errno != EINTR) return n > 0 ? 1 : n;
  }
}

// A non-blocking stream socket connected to `address` before the deadline;
// closed with the reason in *error otherwise.
Socket ConnectBefore(int family, const sockaddr* address, socklen_t length, Clock::time_point deadline,
                     std::string* error) {
  Socket s(socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!s.Open()) {
    *error = std::strerror(errno);
    return Socket();
  }
  if (connect(s.fd(), address, length) == 0) return s;
  if (errno != EINPROGRESS) {
    *error = std::strerror(errno);
    return Socket();
  }
  const int waited = WaitFor(s.fd(), POLLOUT, deadline);
  int so_error = 0;
  socklen_t so_length = sizeof so_error;
  if (waited == 1) getsockopt(s.fd(), SOL_SOCKET, SO_ERROR, &so_error, &so_length);
  if (waited != 1 || so_error != 0) {
    *error = waited == 0 ? "no connection in time" : std::strerror(waited < 0 ? errno : so_error);
    return Socket();
  }
  return s;
}

// A Unix socket at `path`; in the abstract namespace when `abstract`.
Socket ConnectUnix(const std::string& path, bool abstract, Clock::time_point deadline, std::string* error) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const size_t skip = abstract ? 1 : 0;
  if (path.size() + skip >= sizeof address.sun_path) {
    *error = "socket path too long";
    return Socket();
  }
  std::memcpy(address.sun_path + skip, path.data(), path.size());
  const auto length =
      static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + skip + path.size() + (abstract ? 0 : 1));
  Socket s = ConnectBefore(AF_UNIX, reinterpret_cast<const sockaddr*>(&address), length, deadline, error);
  if (!s.Open()) *error = (abstract ? "@" : "") + path + ": " + *error;
  return s;
}

Socket ConnectTcp(const std::string& host, int port, Clock::time_point deadline, std::string* error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const int status = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
  if (status != 0) {
    *error = gai_strerror(status);
    return Socket();
  }
  Socket s;
  for (addrinfo* a = found; a != nullptr && !s.Open(); a = a->ai_next) {
    s = ConnectBefore(a->ai_family, a->ai_addr, a->ai_addrlen, deadline, error);
  }
  freeaddrinfo(found);
  return s;
}

// Where an X display listens, read as the X client library reads DISPLAY.
struct XAddress {
  bool local = true;  // a Unix socket; else TCP to host
  std::string host;
  std::string socket_path;  // DISPLAY that names a socket file ("/path/to/socket:0")
  int number = 0;
};

bool ParseDisplay(const std::string& display, XAddress* a) {
  const size_t colon = display.rfind(':');
  if (colon == std::string::npos) return false;
  const std::string number = display.substr(colon + 1, display.find('.', colon) - colon - 1);
  if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos || number.size() > 5) {
    return false;
  }
  a->number = std::atoi(number.c_str());
  std::string host = display.substr(0, colon);
  if (!host.empty() && host[0] == '/') {
    a->socket_path = host;
    return true;
  }
  std::string protocol;
  const size_t slash = host.find('/');
  if (slash != std::string::npos) {
    protocol = host.substr(0, slash);
    host.erase(0, slash + 1);
  }
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  } else if (!host.empty() && host.back() == ':') {
    return false;  // DECnet ("host::0"), which X clients on Linux do not speak
  }
  a->local = protocol == "unix" || (protocol.empty() && (host.empty() || host == "unix"));
  a->host = host;
  return true;
}

// Sends the X connection set-up without authorisation and waits for the
// first byte of the answer (failed, success or authenticate: all answers).
bool SetUpAnswered(const Socket& s, Clock::time_point deadline, int milliseconds, std::string* error) {
  // Byte order "l" (least significant first), protocol 11.0, no authorisation.
  const unsigned char set_up[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  if (send(s.fd(), set_up, sizeof set_up, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof set_up)) {
    *error = std::string("the connection set-up cannot be sent: ") + std::strerror(errno);
    return false;
  }
  const int waited = WaitFor(s.fd(), POLLIN, deadline);
  if (waited == 0) {
    *error = "no answer to the connection set-up within " + std::to_string(milliseconds) + " ms";
    return false;
  }
  unsigned char first = 0;
  const ssize_t got = waited == 1 ? recv(s.fd(), &first, 1, 0) : -1;
  if (got == 1) return true;
  *error = got == 0 ? "the connection was closed without an answer" : std::strerror(errno);
  return false;
}

const char* XcbErrorText(int error) {
  switch (error) {
    case XCB_CONN_ERROR:
      return "the connection failed or was refused, for instance for want of authorisation";
    case XCB_CONN_CLOSED_EXT_NOTSUPPORTED:
      return "an extension is not supported";
    case XCB_CONN_CLOSED_MEM_INSUFFICIENT:
      return "not enough memory";
    case XCB_CONN_CLOSED_PARSE_ERR:
      return "DISPLAY cannot be read";
    case XCB_CONN_CLOSED_INVALID_SCREEN:
      return "the display has no such screen";
    default:
      return "error of the X client library";
  }
}

// The X11 platform: the server answers, then accepts our own connection.
bool XDisplayOpens(std::string* reason) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') {
    *reason = "DISPLAY is not set";
    return false;
  }
  if (!XServerAnswers(display, kDisplayAnswerMilliseconds, reason)) return false;
  xcb_connection_t* connection = xcb_connect(display, nullptr);
  const int error = xcb_connection_has_error(connection);
  xcb_disconnect(connection);
  if (error != 0) {
    *reason = std::string("the X display ") + display + " does not accept this process (" +
              XcbErrorText(error) + ")";
    return false;
  }
  return true;
}

// The Wayland platform: its socket accepts a connection (a Wayland server
// sends nothing before the client speaks).
bool WaylandDisplayOpens(std::string* reason) {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  std::string path = name != nullptr && *name != '\0' ? name : "wayland-0";
  if (path[0] != '/') {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || *runtime == '\0') {
      *reason = "XDG_RUNTIME_DIR is not set, so the Wayland display " + path + " cannot be found";
      return false;
    }
    path = std::string(runtime) + "/" + path;
  }
  std::string error;
  const auto deadline = Clock::now() + std::chrono::milliseconds(kDisplayAnswerMilliseconds);
  if (ConnectUnix(path, false, deadline, &error).Open()) return true;
  *reason = "the Wayland display " + path + " cannot be reached (" + error + ")";
  return false;
}

// The platform Qt takes first: QT_QPA_PLATFORM's first entry without its
// options; empty when it is not set.
std::string QtPlatform() {
  const char* set = std::getenv("QT_QPA_PLATFORM");
  const std::string name = set != nullptr ? set : "";
  return name.substr(0, name.find_first_of(";:"));
}

bool EnvIs(const char* name, const char* value) {
  const char* set = std::getenv(name);
  return set != nullptr && std::strcmp(set, value) == 0;
}

}  // namespace

bool XServerAnswers(const std::string& display, int milliseconds, std::string* reason) {
  XAddress address;
  if (!ParseDisplay(display, &address)) {
    *reason = "DISPLAY \"" + display + "\" does not name an X display";
    return false;
  }
  const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  std::string error;
  Socket s;
  if (!address.socket_path.empty()) {
    s = ConnectUnix(address.socket_path, false, deadline, &error);
  } else if (address.local) {
    // As the X client library does on Linux: the abstract socket first.
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(address.number);
    s = ConnectUnix(path, true, deadline, &error);
    if (!s.Open()) s = ConnectUnix(path, false, deadline, &error);
  } else {
    s = ConnectTcp(address.host, 6000 + address.number, deadline, &error);
  }
  if (s.Open() && SetUpAnswered(s, deadline, milliseconds, &error)) return true;
  *reason =
      "the X display " + display + (s.Open() ? " does not answer (" : " cannot be reached (") + error + ")";
  return false;
}

bool DisplayAnswers(std::string* reason) {
  const std::string platform = QtPlatform();
  if (platform.empty()) {
    // Qt's own choice: Wayland in a Wayland session, else X11.
    std::string wayland_reason;
    if (EnvIs("XDG_SESSION_TYPE", "wayland") && std::getenv("WAYLAND_DISPLAY") != nullptr &&
        WaylandDisplayOpens(&wayland_reason)) {
      return true;
    }
    return XDisplayOpens(reason);
  }
  if (platform == "xcb") return XDisplayOpens(reason);
  if (platform.rfind("wayland", 0) == 0) return WaylandDisplayOpens(reason);
  return true;
}

}  // namespace qrv::ui
