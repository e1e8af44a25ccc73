// The display check's X11 probe against sockets of the test's own: DISPLAY's
// forms, a display with no server, one that takes the connection and never
// answers, and one that answers (a refusal is an answer too).
#include "codepage/ui/display_check.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "tests/support/xvfb_server.h"

namespace qrv::ui {
namespace {

// A listening socket on 127.0.0.1 at the port of some display N (6000 + N).
// With `answer`, it accepts one connection, reads the set-up and answers
// "failed", as an X server does to a client it refuses.
class FakeXServer {
 public:
  explicit FakeXServer(bool answer) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    for (int number = 400; fd_ >= 0 && number < 600 && display_.empty(); ++number) {
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_port = htons(static_cast<uint16_t>(6000 + number));
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(fd_, 8) == 0) {
        number_ = number;
        display_ = "127.0.0.1:" + std::to_string(number);
      }
    }
    if (answer && !display_.empty()) {
      server_ = std::thread([fd = fd_] {
        const int client = accept(fd, nullptr, nullptr);
        if (client < 0) return;
        char set_up[12];
        if (read(client, set_up, sizeof set_up) > 0) {
          const char failed = 0;
          (void)!write(client, &failed, 1);
        }
        close(client);
      });
    }
  }
  ~FakeXServer() {
    if (server_.joinable()) {
      shutdown(fd_, SHUT_RDWR);
      server_.join();
    }
    if (fd_ >= 0) close(fd_);
  }
  const std::string& Display() const { return display_; }
  int Number() const { return number_; }

 private:
  int fd_ = -1;
  int number_ = 0;
  std::string display_;
  std::thread server_;
};

TEST(DisplayCheck, XServerAnswersTellsTheDisplaysApart) {
  FakeXServer silent(false);
  FakeXServer answering(true);
  ASSERT_FALSE(silent.Display().empty());
  ASSERT_FALSE(answering.Display().empty());
  const std::string no_server = testing::DisplayWithoutServer();
  struct Case {
    std::string display;
    bool answers;
    std::string reason;
  };
  const Case cases[] = {
      {answering.Display(), true, ""},
      {"tcp/127.0.0.1:" + std::to_string(answering.Number() + 1000), false, "cannot be reached"},
      {silent.Display() + ".0", false, "does not answer (no answer to the connection set-up within 300 ms)"},
      {"[127.0.0.1]:" + std::to_string(silent.Number()), false, "does not answer"},
      {no_server + ".0", false, "cannot be reached (/tmp/.X11-unix/X"},
      {"unix" + no_server, false, "cannot be reached"},
      {"nonsense", false, "does not name an X display"},
      {"host::0", false, "does not name an X display"},
      {":123456", false, "does not name an X display"},
  };
  for (const Case& c : cases) {
    std::string reason;
    EXPECT_EQ(XServerAnswers(c.display, 300, &reason), c.answers) << c.display << ": " << reason;
    EXPECT_NE(reason.find(c.reason), std::string::npos) << c.display << ": " << reason;
  }
}

}  // namespace
}  // namespace qrv::ui
