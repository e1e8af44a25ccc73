/*
 * Writes each progress change to a file descriptor as one JSON line that holds the whole state.
 * Started resets that state, Stepped and Detailed each update one part of it, and Finished writes
 * it once more as "end". Every call goes through Write, which stops the stream for good after the
 * first failed write and leaves the run going.
 */
#include "batch/ui/json_progress.h"

#include <fcntl.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "platform/env/env.h"
#include "platform/json_text.h"

namespace qrv {

namespace {

// A negative count means the rows are not counted or the total is not known, and it is written as
// null.
std::string NumberOrNull(int64_t n) { return n < 0 ? "null" : std::to_string(n); }

}  // namespace

std::string JsonProgress::Line(const char* phase, const WorkDetail& work, int step, int steps) {
  return std::string("{\"phase\":\"") + phase +
         "\",\"file\":" + (work.file.empty() ? "null" : JsonString(work.file)) +
         ",\"rows_done\":" + NumberOrNull(work.rows_done) +
         ",\"rows_total\":" + NumberOrNull(work.rows_total) + ",\"step\":" + std::to_string(step) +
         ",\"steps\":" + std::to_string(steps) + "}";
}

void JsonProgress::Started(const std::string& /*caption*/, const std::string& /*label*/, int min, int max) {
  min_ = min;
  step_ = 0;
  // An empty or inverted range gives 0 steps. For example, Started(…, 1, 5) gives steps 4, and a
  // later Stepped(3) gives step 2.
  steps_ = max > min ? max - min : 0;
  work_ = WorkDetail();
  Write("start");
}

void JsonProgress::Stepped(int position) {
  step_ = position - min_;
  Write("step");
}

void JsonProgress::Detailed(const WorkDetail& detail) {
  work_ = detail;
  Write("file");
}

void JsonProgress::Finished() { Write("end"); }

void JsonProgress::Write(const char* phase) {
  if (fd_ < 0) return;
  // One write per line, so that a reader never sees half a line from us
  // beside another writer's (a pipe keeps writes below PIPE_BUF whole).
  if (WriteAll(fd_, Line(phase, work_, step_, steps_) + "\n") != 0) fd_ = -1;
}

std::unique_ptr<ProgressSink> MakeProgressStream() {
  const char* value = std::getenv("QRV_PROGRESS_FD");
  if (value == nullptr || *value == '\0') return nullptr;
  char* end = nullptr;
  const long fd = std::strtol(value, &end, 10);
  // The value must be all digits, fit an int and name an open descriptor, which F_GETFD checks
  // without changing it.
  if (*end != '\0' || fd < 0 || fd > INT_MAX || fcntl(static_cast<int>(fd), F_GETFD) == -1) {
    static bool said = false;
    if (!said) {
      said = true;
      std::fprintf(stderr,
                   "QRV_PROGRESS_FD=%s names no open file descriptor: no progress stream is written.\n",
                   value);
    }
    return nullptr;
  }
  return std::make_unique<JsonProgress>(static_cast<int>(fd));
}

}  // namespace qrv
