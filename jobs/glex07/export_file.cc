#include "jobs/glex07/export_file.h"

#include <cstring>

#include "batch/batch_module.h"
#include "platform/codepage.h"
#include "platform/string_list.h"

namespace qrv::glex07 {

namespace {

// Whether splitting the text into lines and joining them again with CR LF
// changes it: it holds a CR or LF that is not part of a CR LF pair. The text
// ends in CR LF.
bool HasLoneBreak(std::string_view text) {
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    const char* upto = lf ? lf : end;
    // A CR before this LF other than the one right before it is lone.
    const char* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<size_t>(upto - p)));
    if (cr != nullptr && !(lf != nullptr && cr + 1 == lf)) return true;
    if (lf == nullptr) break;
    if (lf == text.data() || lf[-1] != '\r') return true;
    p = lf + 1;
  }
  return false;
}

}  // namespace

ExportFile::ExportFile(TdmBatch& job, const CodePageEncoder& encoder, std::string path, LogForm form)
    : job_(job), encoder_(encoder), path_(std::move(path)), form_(form) {
  file_ = std::make_unique<TempFile>(path_);
  job_.BeginLogLine("INSERT ");
  log_open_ = true;
}

ExportFile::~ExportFile() {
  if (log_open_) job_.CancelLogLine();
}

void ExportFile::Encode(std::string_view text) {
  bytes_.clear();
  std::string bad;
  if (!encoder_.Encode(text, bytes_, &bad)) {
    job_.CancelLogLine();
    log_open_ = false;
    std::string reason = "Code page " + encoder_.CodePage() + " cannot hold the character " + bad + " of " + path_;
    job_.WriteLog(reason);
    throw EncodingError(reason);
  }
  file_->Write(bytes_);
}

void ExportFile::WriteBlock() {
  if (block_.empty()) return;
  std::string_view lines = block_;
  if (HasLoneBreak(block_)) {
    lines_.clear();
    AppendNormalizedLines(lines_, block_);
    lines = lines_;
  }
  Encode(lines);
  if (job_.LogEnabled) job_.AppendLogLine(form_ == LogForm::kSplitLines ? lines : std::string_view(block_));
  block_.clear();
}

std::unique_ptr<TempFile> ExportFile::Finish(std::string_view file_tail, std::string_view log_tail) {
  WriteBlock();
  Encode(file_tail);
  job_.EndLogLine(std::string(log_tail) + " INTO " + path_);
  log_open_ = false;
  file_->Finish();
  return std::move(file_);
}

}  // namespace qrv::glex07
