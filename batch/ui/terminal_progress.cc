#include "batch/ui/terminal_progress.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>

namespace qrv {

namespace {

// Ten redraws a second are plenty for the eye and cost nothing per step.
constexpr std::chrono::milliseconds kRedrawInterval(100);

// Carriage return to rewrite the line; erase-to-end-of-line after the text so
// that a shorter line leaves no remains of a longer one.
constexpr const char* kEraseToEnd = "\x1b[K";

std::string FormatDuration(int64_t seconds) {
  char buf[32];
  if (seconds >= 3600) {
    std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  } else {
    std::snprintf(buf, sizeof buf, "%lld:%02lld", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
  }
  return buf;
}

}  // namespace

TerminalProgress::TerminalProgress(int fd, Clock clock)
    : fd_(fd), clock_(std::move(clock)), enabled_(fd >= 0 && isatty(fd) == 1) {
  if (!clock_) clock_ = [] { return std::chrono::steady_clock::now(); };
}

TerminalProgress::~TerminalProgress() {
  // A line left open would run into whatever is printed next.
  if (line_open_) Write("\n");
}

std::string TerminalProgress::FormatLine(const std::string& label, int min, int max, int position,
                                         std::chrono::steady_clock::duration elapsed) {
  const int64_t range = static_cast<int64_t>(max) - min;
  const int64_t done = static_cast<int64_t>(position) - min;
  int64_t percent = range > 0 ? done * 100 / range : (done >= 0 ? 100 : 0);
  if (percent < 0) percent = 0;
  if (percent > 100) percent = 100;

  std::string line = label + "  " + std::to_string(position) + "/" + std::to_string(max) + "  " +
                     std::to_string(percent) + "%";
  const double seconds = std::chrono::duration<double>(elapsed).count();
  if (done > 0 && seconds > 0) {
    const double rate = static_cast<double>(done) / seconds;
    // Slow work (a row every few seconds) shows a tenth so the rate is not 0.
    char rate_text[32];
    if (rate >= 10) {
      std::snprintf(rate_text, sizeof rate_text, "%lld/s", static_cast<long long>(rate));
    } else {
      std::snprintf(rate_text, sizeof rate_text, "%.1f/s", rate);
    }
    line += std::string("  ") + rate_text;
    const int64_t left = range - done;
    if (left > 0)
      line += "  " + FormatDuration(static_cast<int64_t>(static_cast<double>(left) / rate)) + " left";
  }
  return line;
}

void TerminalProgress::Started(const std::string& /*caption*/, const std::string& label, int min, int max) {
  label_ = label;
  min_ = min;
  max_ = max;
  position_ = min;
  if (!enabled_) return;
  started_at_ = clock_();
  Draw(started_at_);
}

void TerminalProgress::Stepped(int position) {
  position_ = position;
  if (!enabled_) return;
  pending_ = true;
  const auto now = clock_();
  if (position >= max_ || now - drawn_at_ >= kRedrawInterval) Draw(now);
}

void TerminalProgress::Finished() {
  if (!enabled_) return;
  if (pending_) Draw(clock_());
  if (line_open_) {
    Write("\n");
    line_open_ = false;
  }
}

void TerminalProgress::Draw(std::chrono::steady_clock::time_point now) {
  Write("\r" + FormatLine(label_, min_, max_, position_, now - started_at_) + kEraseToEnd);
  drawn_at_ = now;
  line_open_ = true;
  pending_ = false;
}

void TerminalProgress::Write(const std::string& bytes) {
  // The progress line is a courtesy: a failed write is dropped, never raised.
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

std::unique_ptr<ProgressSink> MakeDefaultProgressSink() { return std::make_unique<TerminalProgress>(2); }

}  // namespace qrv
