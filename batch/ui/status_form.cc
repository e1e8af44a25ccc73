/*
 * Keeps the captions for the job kind and the gauge's range and position, and passes each change
 * to the sink only after Start has made the window visible; the destructor reports Finished only
 * then.
 */
#include "batch/ui/status_form.h"

#include "platform/string_list.h"

namespace qrv {

TfrmStatus::TfrmStatus(std::unique_ptr<ProgressSink> sink) : sink_(std::move(sink)) {}

TfrmStatus::~TfrmStatus() {
  if (visible_ && sink_) sink_->Finished();
}

void TfrmStatus::Start(const std::string& kind, const std::string& id, int min, int max) {
  if (SameText(kind, "B")) {
    caption_ = "批处理进度显示";
    label_ = "批处理处理进度-[" + id + "]";
  } else if (SameText(kind, "R")) {
    caption_ = "报表作业进度显示";
    label_ = "报表作业处理进度-[" + id + "]";
  } else if (SameText(kind, "T")) {
    caption_ = "审核作业进度显示";
    label_ = "审核作业处理进度-[" + id + "]";
  } else {
    caption_ = kind + "作业进度显示";
    label_ = kind + "作业处理进度-[" + id + "]";
  }
  min_ = min;
  max_ = max;
  position_ = 0;
  visible_ = true;
  if (sink_) {
    sink_->Starting(kind, id);
    sink_->Started(caption_, label_, min_, max_);
  }
}

void TfrmStatus::Step() {
  ++position_;
  if (visible_ && sink_) sink_->Stepped(position_);
}

void TfrmStatus::ShowDetail(const WorkDetail& detail) {
  if (visible_ && sink_) sink_->Detailed(detail);
}

int TfrmStatus::Percent() const {
  // An empty or inverted range counts as full once the position reaches max: 0..0 at position 0
  // gives 100.
  if (max_ <= min_) return position_ >= max_ ? 100 : 0;
  // Computed in long long so the differences cannot overflow int; 0..3 at position 2 gives 200 / 3
  // = 66, rounded down.
  long long p = (static_cast<long long>(position_) - min_) * 100 / (static_cast<long long>(max_) - min_);
  if (p < 0) p = 0;
  if (p > 100) p = 100;
  return static_cast<int>(p);
}

}  // namespace qrv
