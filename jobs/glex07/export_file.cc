#include "jobs/glex07/export_file.h"

#include <cstring>

#include "batch/batch_module.h"
#include "platform/codepage.h"

namespace qrv::glex07 {

namespace {

// The position of the first CR or LF at or after `from` that is not part of
// a CR LF pair; npos when there is none.
size_t FindLoneBreak(std::string_view text, size_t from) {
  const char* base = text.data();
  const char* end = base + text.size();
  const char* p = base + from;
  while (p < end) {
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    const char* upto = lf ? lf : end;
    const char* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<size_t>(upto - p)));
    if (cr != nullptr && !(lf != nullptr && cr + 1 == lf)) return static_cast<size_t>(cr - base);
    if (lf == nullptr) break;
    if (lf == base || lf[-1] != '\r') return static_cast<size_t>(lf - base);
    p = lf + 1;
  }
  return std::string_view::npos;
}

// What splitting a text that ends in a break into lines and joining them
// with CR LF gives: every lone CR or LF becomes CR LF. Appends it to out
// and returns true; returns false, appending nothing, when the text has no
// lone break and so is its own line form.
bool AppendLineForm(std::string_view text, std::string& out) {
  size_t at = FindLoneBreak(text, 0);
  if (at == std::string_view::npos) return false;
  size_t done = 0;
  while (at != std::string_view::npos) {
    out.append(text.data() + done, at - done);
    out += "\r\n";
    done = at + 1;
    at = FindLoneBreak(text, done);
  }
  out.append(text.data() + done, text.size() - done);
  return true;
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
    // The writer's failure path logs the reason before its own line.
    throw EncodingError("Code page " + encoder_.CodePage() + " cannot hold the character " + bad + " of " + path_);
  }
  file_->Write(bytes_);
}

void ExportFile::WriteBlock() {
  if (block_.empty()) return;
  std::string_view lines = block_;
  lines_.clear();
  if (AppendLineForm(block_, lines_)) lines = lines_;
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
