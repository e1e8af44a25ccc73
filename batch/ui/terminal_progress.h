// TerminalProgress: a progress sink that draws the progress window's state as
// one line on a terminal, rewritten in place:
//
//   批处理处理进度-[0001]  1234/5000  24%  812/s  0:04 left
//   批处理处理进度-[0001]  1/1  100%  PZ.TXT 120000/1000000 lines
//
// The second form shows the detail of the work within a step. The line is
// redrawn at most ten times a second (the first and the final state always),
// cut to the terminal's width, and finished with a newline when the window
// goes away. When
// the output is not a terminal (a log file, a pipe) nothing at all is written,
// so redirected output stays clean.
//
// The sink writes to a file descriptor it does not own. Used on the thread
// that runs the batch.
#ifndef QRV_BATCH_UI_TERMINAL_PROGRESS_H_
#define QRV_BATCH_UI_TERMINAL_PROGRESS_H_

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "batch/ui/progress_sink.h"

namespace qrv {

class TerminalProgress : public ProgressSink {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  // Draws on `fd` (standard error by default) when it is a terminal; `clock`
  // (the monotonic clock by default) times the redraws and the rate.
  explicit TerminalProgress(int fd = 2, Clock clock = nullptr);
  ~TerminalProgress() override;
  TerminalProgress(const TerminalProgress&) = delete;
  TerminalProgress& operator=(const TerminalProgress&) = delete;

  void Started(const std::string& caption, const std::string& label, int min, int max) override;
  void Stepped(int position) override;
  void Finished() override;
  void Detailed(const WorkDetail& detail) override;
  bool ShowsDetail() const override { return enabled_; }

  // Whether the sink draws at all (its output is a terminal).
  bool Drawing() const { return enabled_; }

  // The line for a state, without the carriage return and the erase sequence.
  // `elapsed` is the time since Started; rate and time left are shown once
  // some progress has been made over a measurable time.
  static std::string FormatLine(const std::string& label, int min, int max, int position,
                                std::chrono::steady_clock::duration elapsed);
  // `line` cut to at most `columns` terminal columns (East Asian wide
  // characters take two), never inside a UTF-8 sequence; 0 columns: uncut.
  static std::string FitToWidth(const std::string& line, int columns);

 private:
  void Draw(std::chrono::steady_clock::time_point now);
  void Write(const std::string& bytes);

  int fd_;
  Clock clock_;
  bool enabled_;
  std::string label_;
  std::string detail_;
  int min_ = 0;
  int max_ = 0;
  int position_ = 0;
  std::chrono::steady_clock::time_point started_at_{};
  std::chrono::steady_clock::time_point drawn_at_{};
  bool line_open_ = false;  // something is drawn on the current line
  bool pending_ = false;    // the state changed since the last draw
};

// The sink the host uses: a TerminalProgress on standard error.
std::unique_ptr<ProgressSink> MakeDefaultProgressSink();

}  // namespace qrv

#endif  // QRV_BATCH_UI_TERMINAL_PROGRESS_H_
