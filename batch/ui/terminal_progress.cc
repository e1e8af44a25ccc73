#include "batch/ui/terminal_progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

#include "platform/env/env.h"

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

// Terminal columns of a code point: two for the East Asian wide and
// full-width ranges, one otherwise.
int ColumnsOf(char32_t c) {
  const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF) ||
                    (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
                    (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
                    (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
                    (c >= 0x20000 && c <= 0x3FFFD);
  return wide ? 2 : 1;
}

// The terminal's width in columns; 0 when unknown.
int TerminalColumns(int fd) {
  winsize ws{};
  if (ioctl(fd, TIOCGWINSZ, &ws) != 0) return 0;
  return ws.ws_col;
}

}  // namespace

std::string TerminalProgress::FitToWidth(const std::string& line, int columns) {
  if (columns <= 0) return line;
  int used = 0;
  size_t i = 0;
  while (i < line.size()) {
    const unsigned char b = static_cast<unsigned char>(line[i]);
    size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
    if (i + len > line.size()) len = line.size() - i;
    char32_t c = len == 1 ? b : static_cast<char32_t>(b & (0x7F >> len));
    for (size_t k = 1; k < len; ++k) c = (c << 6) | (static_cast<unsigned char>(line[i + k]) & 0x3F);
    const int w = ColumnsOf(c);
    if (used + w > columns) return line.substr(0, i);
    used += w;
    i += len;
  }
  return line;
}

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
  detail_.clear();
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

void TerminalProgress::Detailed(const std::string& detail) {
  detail_ = detail;
  if (!enabled_) return;
  pending_ = true;
  const auto now = clock_();
  if (now - drawn_at_ >= kRedrawInterval) Draw(now);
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
  // With a detail, that is the progress to read; the gauge's rate and time
  // left (of batch rows) would only take its room.
  std::string line;
  if (detail_.empty()) {
    line = FormatLine(label_, min_, max_, position_, now - started_at_);
  } else {
    line = FormatLine(label_, min_, max_, position_, std::chrono::steady_clock::duration::zero()) + "  " + detail_;
  }
  // One column short of the width: a line that fills the last column makes
  // some terminals wrap, and the next carriage return would not reach it.
  const int columns = TerminalColumns(fd_);
  Write("\r" + FitToWidth(line, columns > 1 ? columns - 1 : columns) + kEraseToEnd);
  drawn_at_ = now;
  line_open_ = true;
  pending_ = false;
}

void TerminalProgress::Write(const std::string& bytes) {
  // The progress line is a courtesy: a failed write is dropped, never raised.
  WriteAll(fd_, bytes);
}

std::unique_ptr<ProgressSink> MakeDefaultProgressSink() { return std::make_unique<TerminalProgress>(2); }

}  // namespace qrv
