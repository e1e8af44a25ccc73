// Test-only: an X server of its own (Xvfb) for the tests that show windows on
// Qt's real X11 platform, not only its offscreen one. Never for production
// code.
//
// Start() takes a free display number (a number whose server is already
// running makes Xvfb give up, and the next is tried), gives the server an
// authorisation file of its own with a random cookie (written with xauth),
// lets it listen on its local sockets only and waits until it is ready. The
// destructor stops the server and removes its files.
#ifndef QRV_TESTS_SUPPORT_XVFB_SERVER_H_
#define QRV_TESTS_SUPPORT_XVFB_SERVER_H_

#include <sys/types.h>

#include <memory>
#include <string>

#include "tests/support/temp_dir.h"

namespace qrv::testing {

class XvfbServer {
 public:
  XvfbServer() = default;
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  // Whether the Xvfb program is installed; a test without it is skipped.
  static bool Installed();

  // Starts the server. Raises std::runtime_error naming the step that failed
  // and the server's output; the tests then fail, they are not skipped.
  void Start();

  // ":N", and the authorisation file a client needs (XAUTHORITY).
  const std::string& Display() const { return display_; }
  const std::string& Authority() const { return authority_; }
  // "DISPLAY=:N XAUTHORITY=<file>", the environment of a client.
  std::string Environment() const;

 private:
  bool TryDisplay(int number, std::string* failure);

  pid_t pid_ = -1;
  std::unique_ptr<TempDir> dir_;  // the authorisation file and the server's output
  std::string display_;
  std::string authority_;
};

// A display ":N" at which no X server listens (no socket /tmp/.X11-unix/XN).
std::string DisplayWithoutServer();

}  // namespace qrv::testing

#endif  // QRV_TESTS_SUPPORT_XVFB_SERVER_H_
