#include "jobs/glex07/export_file.h"

#include <cstring>

#include "platform/codepage.h"
#include "platform/printable_text.h"
#include "platform/unicode.h"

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

// What is wrong with the character at text[at], for a message.
std::string Problem(std::string_view text, size_t at, const CodePageEncoder& encoder) {
  if (text[at] == '\0') return "a NUL character (U+0000)";
  size_t end = at;
  if (NextCodePoint(text, end) < 0) return DescribeCharacter(text, at);
  return "code page " + encoder.CodePage() + " cannot hold the character " + DescribeCharacter(text, at);
}

}  // namespace

ExportFile::ExportFile(LogEntryWriter& log, const CodePageEncoder& encoder, std::string what,
                       std::string path, LogForm form)
    : log_(log), encoder_(encoder), what_(std::move(what)), path_(std::move(path)), form_(form) {
  file_ = std::make_unique<TempFile>(path_);
  log_.Begin("INSERT ");
  log_open_ = true;
}

ExportFile::~ExportFile() {
  if (log_open_) log_.Cancel();
}

size_t ExportFile::FindRefused(std::string_view text) const {
  if (text.empty()) return std::string_view::npos;  // may have no data at all
  const void* nul = std::memchr(text.data(), '\0', text.size());
  const size_t before_nul =
      nul ? static_cast<size_t>(static_cast<const char*>(nul) - text.data()) : text.size();
  const size_t bad = encoder_.FindUnencodable(text.substr(0, before_nul));
  if (bad != std::string_view::npos) return bad;
  return nul ? before_nul : std::string_view::npos;
}

void ExportFile::Refuse(std::string_view text, size_t at, const std::string& where) const {
  throw EncodingError("The " + what_ + " " + path_ + " cannot be written: " + where + ", character " +
                      std::to_string(CharacterNumber(text, at)) + ": " + Problem(text, at, encoder_));
}

void ExportFile::Encode(std::string_view text) {
  while (!text.empty()) {
    const std::string_view part = text.substr(0, Utf8PartLength(text, kPartSize));
    bytes_.clear();
    if (!encoder_.Encode(part, bytes_, nullptr)) {
      // Data texts are checked as they are taken; what is left is a fixed
      // text of the file.
      throw EncodingError("The " + what_ + " " + path_ + " cannot be written: a fixed text of the file: " +
                          Problem(part, encoder_.FindUnencodable(part), encoder_));
    }
    file_->Write(bytes_);
    text.remove_prefix(part.size());
  }
}

void ExportFile::Log(std::string_view text) { log_.Append(text); }

void ExportFile::WriteText(std::string_view records) {
  // The file's lines: every lone CR or LF becomes CR LF. Pieces between the
  // breaks go out as they stand, without a copy of the whole.
  const bool log_lines = form_ == LogForm::kSplitLines;
  size_t done = 0;
  for (size_t at = FindLoneBreak(records, 0);; at = FindLoneBreak(records, done)) {
    const std::string_view piece =
        records.substr(done, (at == std::string_view::npos ? records.size() : at) - done);
    Encode(piece);
    if (log_lines) Log(piece);
    if (at == std::string_view::npos) break;
    Encode("\r\n");
    if (log_lines) Log("\r\n");
    done = at + 1;
  }
  if (!log_lines) Log(records);
}

void ExportFile::WriteBlock() {
  if (block_.empty()) return;
  WriteText(block_);
  block_.clear();
  // A block that grew for one long record gives its memory back.
  if (block_.capacity() > 4 * kBlockSize) std::string().swap(block_);
}

void ExportFile::WriteRecords(std::string_view records) {
  WriteBlock();
  WriteText(records);
}

std::unique_ptr<TempFile> ExportFile::Finish(std::string_view file_tail, std::string_view log_tail) {
  WriteBlock();
  Encode(file_tail);
  log_.End(std::string(log_tail) + " INTO " + path_);
  log_open_ = false;
  file_->Finish();
  return std::move(file_);
}

}  // namespace qrv::glex07
