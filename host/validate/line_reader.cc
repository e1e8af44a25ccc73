#include "host/validate/line_reader.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace qrv::validate {

namespace {
constexpr size_t kChunk = 1u << 20;  // bytes asked of one read
// The longest line and one read behind it: the buffer never grows.
constexpr size_t kBufferSize = LineReader::kMaxLine + kChunk;

InputFile OpenOrRaise(const std::string& path) {
  InputFile file = InputFile::Open(path);
  if (!file.IsOpen()) throw std::runtime_error("cannot open " + path + ": " + file.Reason());
  return file;
}
}  // namespace

LineReader::LineReader(const std::string& path) : LineReader(OpenOrRaise(path), path) {}

LineReader::LineReader(InputFile file, std::string path)
    : path_(std::move(path)), file_(std::move(file)), buf_(new char[kBufferSize]) {}

bool LineReader::Fill() {
  if (eof_) return false;
  if (begin_ > 0) {
    std::memmove(buf_.get(), buf_.get() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  // Next() hands a line over cut short before it fills the buffer, so there
  // is always room for a read here.
  const size_t n = file_.Read(buf_.get() + end_, std::min(kChunk, kBufferSize - end_), path_);
  if (n == 0) {
    eof_ = true;
    return false;
  }
  end_ += n;
  return true;
}

bool LineReader::Next(Line& line) {
  for (;;) {
    const char* start = buf_.get() + begin_;
    const char* lf = static_cast<const char*>(std::memchr(start, '\n', end_ - begin_));
    if (skipping_) {
      // The rest of an overlong line: drop it up to its line feed.
      if (lf == nullptr) {
        begin_ = end_;
        if (!Fill()) return false;
        continue;
      }
      begin_ += static_cast<size_t>(lf - start) + 1;
      skipping_ = false;
      continue;
    }
    if (lf != nullptr) {
      size_t len = static_cast<size_t>(lf - start);
      line.cut_short = false;
      if (len > 0 && start[len - 1] == '\r') {
        line.end = Line::End::kCrLf;
        line.text = std::string_view(start, len - 1);
      } else {
        line.end = Line::End::kLf;
        line.text = std::string_view(start, len);
      }
      begin_ += len + 1;
      line.number = ++number_;
      return true;
    }
    if (end_ - begin_ >= kMaxLine) {
      line.text = std::string_view(start, kMaxLine);
      line.end = Line::End::kCrLf;
      line.cut_short = true;
      line.number = ++number_;
      begin_ += kMaxLine;
      skipping_ = true;
      return true;
    }
    if (!Fill()) {
      if (begin_ == end_) return false;
      // The last line, without a line feed.
      size_t len = end_ - begin_;
      line.text = std::string_view(buf_.get() + begin_, len);
      line.end = Line::End::kEndOfFile;
      line.cut_short = false;
      line.number = ++number_;
      begin_ = end_;
      return true;
    }
  }
}

}  // namespace qrv::validate
