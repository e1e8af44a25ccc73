// TfrmStatus: the progress window of the batch phase. It keeps the captions
// of the job kind, the gauge's range and position, and shows them through a
// ProgressSink (a terminal line, a desktop window, or nothing).
//
// Owned by the batch module; created before the batch phase, destroyed after
// it; used on the batch thread only.
#ifndef QRV_BATCH_UI_STATUS_FORM_H_
#define QRV_BATCH_UI_STATUS_FORM_H_

#include <memory>
#include <string>

#include "batch/ui/progress_sink.h"

namespace qrv {

class TfrmStatus {
 public:
  // sink may be null: the gauge is then kept but shown nowhere.
  explicit TfrmStatus(std::unique_ptr<ProgressSink> sink);
  ~TfrmStatus();

  // Sets the captions for the job kind and identifier, the range min..max,
  // the position 0, and shows the window.
  void Start(const std::string& kind, const std::string& id, int min, int max);
  // Position + 1.
  void Step();
  // The work within the current step, shown beside the gauge while visible.
  void ShowDetail(const WorkDetail& detail);
  // Whether a detail would be shown anywhere.
  bool DetailShown() const { return visible_ && sink_ && sink_->ShowsDetail(); }

  const std::string& Caption() const { return caption_; }
  const std::string& Label() const { return label_; }
  int Min() const { return min_; }
  int Max() const { return max_; }
  int Position() const { return position_; }
  bool Visible() const { return visible_; }
  // The gauge's share of its range in percent (0..100).
  int Percent() const;

 private:
  std::unique_ptr<ProgressSink> sink_;
  std::string caption_ = "批处理进度显示";
  std::string label_ = "批处理处理进度";
  int min_ = 0, max_ = 100, position_ = 0;
  bool visible_ = false;
};

}  // namespace qrv

#endif  // QRV_BATCH_UI_STATUS_FORM_H_
