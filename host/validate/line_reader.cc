#include "host/validate/line_reader.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace qrv::validate {

namespace {
constexpr size_t kChunk = 1u << 20;
}

LineReader::LineReader(const std::string& path) : path_(path) {
  file_ = std::fopen(path.c_str(), "rb");
  if (file_ == nullptr) throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
  buf_.resize(2 * kChunk);
}

LineReader::~LineReader() {
  if (file_ != nullptr) std::fclose(file_);
}

bool LineReader::Fill() {
  if (eof_) return false;
  if (begin_ > 0) {
    std::memmove(buf_.data(), buf_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (buf_.size() - end_ < kChunk) buf_.resize(end_ + kChunk);
  size_t n = std::fread(buf_.data() + end_, 1, buf_.size() - end_, file_);
  if (n == 0) {
    if (std::ferror(file_)) throw std::runtime_error("cannot read " + path_ + ": " + std::strerror(errno));
    eof_ = true;
    return false;
  }
  end_ += n;
  return true;
}

bool LineReader::Next(Line& line) {
  for (;;) {
    const char* start = buf_.data() + begin_;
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
      line.text = std::string_view(buf_.data() + begin_, len);
      line.end = Line::End::kEndOfFile;
      line.cut_short = false;
      line.number = ++number_;
      begin_ = end_;
      return true;
    }
  }
}

}  // namespace qrv::validate
