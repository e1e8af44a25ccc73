#include "batch/ui/terminal_progress.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "gtest/gtest.h"

namespace qrv {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// A clock the test moves by hand.
struct FakeClock {
  Clock::time_point now{};
  void Advance(milliseconds d) { now += d; }
  TerminalProgress::Clock Fn() {
    return [this] { return now; };
  }
};

// Everything readable on fd right now.
std::string Drain(int fd) {
  std::string out;
  char buf[4096];
  pollfd p{fd, POLLIN, 0};
  while (poll(&p, 1, 50) > 0 && (p.revents & POLLIN)) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

// A pseudo-terminal in raw mode, so the bytes read back are the bytes written.
class TerminalProgressPty : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    termios t;
    ASSERT_EQ(tcgetattr(slave_, &t), 0);
    cfmakeraw(&t);
    ASSERT_EQ(tcsetattr(slave_, TCSANOW, &t), 0);
  }
  void TearDown() override {
    close(master_);
    close(slave_);
  }
  int master_ = -1;
  int slave_ = -1;
};

TEST(TerminalProgressFormat, PositionPercentRateAndTimeLeft) {
  struct Case {
    int min, max, position;
    milliseconds elapsed;
    const char* want;
  };
  const Case cases[] = {
      {0, 5000, 1234, milliseconds(1519), "L  1234/5000  24%  812/s  0:04 left"},
      {0, 5000, 0, milliseconds(0), "L  0/5000  0%"},        // nothing done: no rate yet
      {0, 3, 3, milliseconds(2000), "L  3/3  100%  1.5/s"},  // done: no time left
      {0, 100, 1, milliseconds(8000), "L  1/100  1%  0.1/s  13:12 left"},
      {0, 100000, 1, milliseconds(1000), "L  1/100000  0%  1.0/s  27:46:39 left"},
      {10, 20, 15, milliseconds(5000), "L  15/20  50%  1.0/s  0:05 left"},  // share of min..max
      {0, 0, 0, milliseconds(0), "L  0/0  100%"},                           // empty range counts as full
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TerminalProgress::FormatLine("L", c.min, c.max, c.position, c.elapsed), c.want)
        << c.min << ".." << c.max << " at " << c.position;
  }
}

TEST(TerminalProgress, DrawsNothingWhenNotATerminal) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  FakeClock clock;
  {
    TerminalProgress sink(fds[1], clock.Fn());
    EXPECT_FALSE(sink.Drawing());
    ProgressSink& s = sink;
    s.Started("批处理进度显示", "批处理处理进度-[0001]", 0, 3);
    for (int i = 1; i <= 3; ++i) {
      clock.Advance(milliseconds(500));
      s.Stepped(i);
    }
    s.Finished();
  }
  close(fds[1]);
  char c;
  EXPECT_EQ(read(fds[0], &c, 1), 0) << "bytes were written to a pipe";
  close(fds[0]);
}

TEST_F(TerminalProgressPty, DrawsOneLineInPlaceThrottledAndFinishesIt) {
  FakeClock clock;
  TerminalProgress sink(slave_, clock.Fn());
  ASSERT_TRUE(sink.Drawing());
  ProgressSink& s = sink;

  s.Started("批处理进度显示", "批处理处理进度-[0001]", 0, 5000);
  EXPECT_EQ(Drain(master_), "\r批处理处理进度-[0001]  0/5000  0%\x1b[K");

  // Steps within a tenth of a second of the last draw are not drawn ...
  clock.Advance(milliseconds(50));
  s.Stepped(1);
  clock.Advance(milliseconds(49));
  s.Stepped(2);
  EXPECT_EQ(Drain(master_), "");
  // ... the first one after it is.
  clock.Advance(milliseconds(1));
  s.Stepped(100);
  EXPECT_EQ(Drain(master_), "\r批处理处理进度-[0001]  100/5000  2%  1000/s  0:04 left\x1b[K");

  // An undrawn last state is drawn when the window goes away, then the line ends.
  clock.Advance(milliseconds(10));
  s.Stepped(101);
  s.Finished();
  EXPECT_EQ(Drain(master_), "\r批处理处理进度-[0001]  101/5000  2%  918/s  0:05 left\x1b[K\n");

  // Finished again (nothing drawn since) writes nothing.
  s.Finished();
  EXPECT_EQ(Drain(master_), "");
}

TEST_F(TerminalProgressPty, DetailIsThrottledAndCutToTheTerminalWidth) {
  winsize ws{};
  ws.ws_row = 24;
  ws.ws_col = 44;
  ASSERT_EQ(ioctl(slave_, TIOCSWINSZ, &ws), 0);
  FakeClock clock;
  TerminalProgress sink(slave_, clock.Fn());
  ProgressSink& s = sink;
  EXPECT_TRUE(s.ShowsDetail());
  s.Started("c", "批处理处理进度-[0001]", 0, 1);
  clock.Advance(milliseconds(100));
  s.Stepped(1);
  Drain(master_);
  clock.Advance(milliseconds(100));
  s.Detailed({"PZ.TXT", 4096, 196000});
  // 43 columns: the label's seven characters take two each; no rate beside a detail.
  EXPECT_EQ(Drain(master_), "\r批处理处理进度-[0001]  1/1  100%  PZ.TXT 40\x1b[K");
  clock.Advance(milliseconds(50));
  s.Detailed({"PZ.TXT", 8192, 196000});
  EXPECT_EQ(Drain(master_), "");  // within a tenth of a second
  s.Finished();                   // the undrawn detail is drawn at the end
  EXPECT_EQ(Drain(master_), "\r批处理处理进度-[0001]  1/1  100%  PZ.TXT 81\x1b[K\n");
}

TEST(TerminalProgressFormat, FitToWidth) {
  const struct {
    const char* line;
    int columns;
    const char* fitted;
  } cases[] = {
      {"abcdef", 0, "abcdef"},  // width unknown: uncut
      {"abcdef", 6, "abcdef"}, {"abcdef", 4, "abcd"},
      {"进度ab", 4, "进度"},   {"进度ab", 3, "进"},  // a wide character never half shown
      {"a进度", 2, "a"},       {"aé", 2, "aé"},      // two bytes, one column
  };
  for (const auto& c : cases) EXPECT_EQ(TerminalProgress::FitToWidth(c.line, c.columns), c.fitted) << c.line;
}

TEST_F(TerminalProgressPty, FinalStateIsDrawnAtOnceEvenWithinTheInterval) {
  FakeClock clock;
  TerminalProgress sink(slave_, clock.Fn());
  ProgressSink& s = sink;
  s.Started("c", "批处理处理进度-[Q]", 0, 3);
  Drain(master_);
  for (int i = 1; i <= 3; ++i) {
    clock.Advance(milliseconds(1));
    s.Stepped(i);
  }
  EXPECT_EQ(Drain(master_), "\r批处理处理进度-[Q]  3/3  100%  1000/s\x1b[K");
  s.Finished();
  EXPECT_EQ(Drain(master_), "\n");
}

TEST_F(TerminalProgressPty, RealClockDrawsStartAndFinalState) {
  auto sink = std::make_unique<TerminalProgress>(slave_);
  sink->Started("c", "L", 0, 2);
  sink->Stepped(1);
  sink->Stepped(2);
  sink->Finished();
  sink.reset();
  const std::string out = Drain(master_);
  EXPECT_EQ(out.rfind("\rL  0/2  0%\x1b[K", 0), 0u) << out;
  EXPECT_NE(out.find("\rL  2/2  100%"), std::string::npos) << out;
  EXPECT_EQ(out.back(), '\n');
  EXPECT_EQ(out.find('\n'), out.size() - 1) << "more than one line: " << out;
}

TEST_F(TerminalProgressPty, DefaultSinkWritesToStandardError) {
  // Standard error is made the pseudo-terminal, then /dev/null; the test's
  // own checks wait until it is restored.
  const int saved = dup(2);
  ASSERT_GE(saved, 0);
  const int null_fd = open("/dev/null", O_WRONLY);
  ASSERT_GE(null_fd, 0);
  dup2(slave_, 2);
  auto sink = MakeDefaultProgressSink();
  sink->Started("c", "L", 0, 1);
  sink->Stepped(1);
  sink->Finished();
  sink.reset();
  dup2(null_fd, 2);
  auto quiet = MakeDefaultProgressSink();
  const bool quiet_draws = static_cast<TerminalProgress*>(quiet.get())->Drawing();
  quiet->Started("c", "L", 0, 1);
  quiet->Finished();
  quiet.reset();
  dup2(saved, 2);
  close(saved);
  close(null_fd);

  const std::string out = Drain(master_);
  EXPECT_EQ(out.rfind("\rL  0/1  0%\x1b[K", 0), 0u) << out;
  EXPECT_NE(out.find("\rL  1/1  100%"), std::string::npos) << out;
  EXPECT_EQ(out.back(), '\n') << out;
  EXPECT_FALSE(quiet_draws) << "draws on /dev/null";
}

}  // namespace
}  // namespace qrv
