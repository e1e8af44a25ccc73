// ProgressTee: shows the progress through two sinks, for instance the
// terminal line and the JSON progress stream. Either may be null.
#ifndef QRV_BATCH_UI_PROGRESS_TEE_H_
#define QRV_BATCH_UI_PROGRESS_TEE_H_

#include <memory>
#include <string>

#include "batch/ui/progress_sink.h"

namespace qrv {

class ProgressTee : public ProgressSink {
 public:
  ProgressTee(std::unique_ptr<ProgressSink> first, std::unique_ptr<ProgressSink> second);

  void Starting(const std::string& kind, const std::string& id) override;
  void Started(const std::string& caption, const std::string& label, int min, int max) override;
  void Stepped(int position) override;
  void Finished() override;
  void Detailed(const WorkDetail& detail) override;
  bool ShowsDetail() const override;

 private:
  std::unique_ptr<ProgressSink> sinks_[2];
};

}  // namespace qrv

#endif  // QRV_BATCH_UI_PROGRESS_TEE_H_
