// ProgressSink: where the progress window's state is shown. The progress
// window keeps captions, range and position and tells its sink on every
// change; a sink draws them (a terminal line, a desktop window) or nothing.
//
// Called on the thread that runs the batch; a sink must be cheap per Step.
#ifndef QRV_BATCH_UI_PROGRESS_SINK_H_
#define QRV_BATCH_UI_PROGRESS_SINK_H_

#include <cstdint>
#include <string>

namespace qrv {

// The work within the current step: the file being written and how many of
// its rows are done.
struct WorkDetail {
  std::string file;
  int64_t rows_done = -1;   // -1: rows are not counted
  int64_t rows_total = -1;  // -1: not known
  // As the progress line shows it: "PZ.TXT", "PZ.TXT 120000/1000000 lines".
  std::string Text() const;
};

class ProgressSink {
 public:
  virtual ~ProgressSink() = default;
  // The job kind and identifier the window is started with, told just before
  // Started (a window that makes its own captions needs them).
  virtual void Starting(const std::string& /*kind*/, const std::string& /*id*/) {}
  // The window was started: captions, range, position 0.
  virtual void Started(const std::string& caption, const std::string& label, int min, int max) = 0;
  // The position moved to `position` (within min..max as started).
  virtual void Stepped(int position) = 0;
  // The window is destroyed; a drawn line is finished.
  virtual void Finished() = 0;
  // What the current step is doing, shown beside the gauge; replaces the
  // detail before. A sink that shows no detail ignores it.
  virtual void Detailed(const WorkDetail& /*detail*/) {}
  // Whether details are shown at all, so that a job can skip work (a count)
  // that only a shown detail needs.
  virtual bool ShowsDetail() const { return false; }
};

}  // namespace qrv

#endif  // QRV_BATCH_UI_PROGRESS_SINK_H_
