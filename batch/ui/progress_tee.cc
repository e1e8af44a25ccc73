/*
 * Forwards each call to the first sink and then to the second, skipping a null one. ShowsDetail is
 * true when either sink shows detail, so with both null it is false and a job skips its detail
 * counts.
 */
#include "batch/ui/progress_tee.h"

namespace qrv {

// The tee owns both sinks, and they are destroyed with it.
ProgressTee::ProgressTee(std::unique_ptr<ProgressSink> first, std::unique_ptr<ProgressSink> second)
    : sinks_{std::move(first), std::move(second)} {}

void ProgressTee::Starting(const std::string& kind, const std::string& id) {
  for (auto& s : sinks_)
    if (s) s->Starting(kind, id);
}

void ProgressTee::Started(const std::string& caption, const std::string& label, int min, int max) {
  for (auto& s : sinks_)
    if (s) s->Started(caption, label, min, max);
}

void ProgressTee::Stepped(int position) {
  for (auto& s : sinks_)
    if (s) s->Stepped(position);
}

void ProgressTee::Finished() {
  for (auto& s : sinks_)
    if (s) s->Finished();
}

void ProgressTee::Detailed(const WorkDetail& detail) {
  for (auto& s : sinks_)
    if (s) s->Detailed(detail);
}

bool ProgressTee::ShowsDetail() const {
  for (const auto& s : sinks_)
    if (s && s->ShowsDetail()) return true;
  return false;
}

}  // namespace qrv
