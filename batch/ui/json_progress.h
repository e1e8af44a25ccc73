// JsonProgress: a progress sink that writes the run's progress as JSON lines
// to a file descriptor, one line per change, for a program that shows the
// run itself (the desktop client runs `qrvbatch run --progress-fd N`):
//
//   {"phase":"start","file":null,"rows_done":null,"rows_total":null,"step":0,"steps":1}
//   {"phase":"file","file":"PZ.TXT","rows_done":4096,"rows_total":500000,"step":1,"steps":1}
//   {"phase":"end","file":"PZ.TXT","rows_done":500000,"rows_total":500000,"step":1,"steps":1}
//
// Every line carries the whole state, with `phase` naming what changed:
// "start" the batch phase began (steps: its rows), "step" the next batch row,
// "file" the work on a file (rows_done of rows_total, null where not counted
// or not known), "end" the batch phase is over. Within one file rows_done
// never decreases. The run's outcome is its exit status, not a line.
//
// The sink writes to a file descriptor it does not own; a failed write (the
// reader went away) ends the stream, never the run. Used on the thread that
// runs the batch.
#ifndef QRV_BATCH_UI_JSON_PROGRESS_H_
#define QRV_BATCH_UI_JSON_PROGRESS_H_

#include <memory>
#include <string>

#include "batch/ui/progress_sink.h"

namespace qrv {

class JsonProgress : public ProgressSink {
 public:
  explicit JsonProgress(int fd) : fd_(fd) {}

  void Started(const std::string& caption, const std::string& label, int min, int max) override;
  void Stepped(int position) override;
  void Finished() override;
  void Detailed(const WorkDetail& detail) override;
  bool ShowsDetail() const override { return fd_ >= 0; }

  // The line of a state, without its newline.
  static std::string Line(const char* phase, const WorkDetail& work, int step, int steps);

 private:
  void Write(const char* phase);

  int fd_;
  int min_ = 0;
  int step_ = 0, steps_ = 0;
  WorkDetail work_;
};

// The stream the environment asks for: QRV_PROGRESS_FD names an open file
// descriptor (qrvbatch run --progress-fd sets it). Null when it is unset;
// when it names no open descriptor, null too and standard error says so once
// per process.
std::unique_ptr<ProgressSink> MakeProgressStream();

}  // namespace qrv

#endif  // QRV_BATCH_UI_JSON_PROGRESS_H_
