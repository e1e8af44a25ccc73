// Reads a file line by line through a fixed buffer, so that a file of any
// size and any line length is checked in bounded memory (the buffer holds
// kMaxLine and one read more; only the part that long lines need is ever
// touched). A line ends at each line feed; the reader says how it ended (CR
// LF, a bare LF, or the end of the file). A line longer than the limit is
// handed over cut short and the rest of it skipped. One reader per file; not
// shared between threads.
#ifndef QRV_HOST_VALIDATE_LINE_READER_H_
#define QRV_HOST_VALIDATE_LINE_READER_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "host/validate/input_file.h"

namespace qrv::validate {

struct Line {
  enum class End { kCrLf, kLf, kEndOfFile };
  std::string_view text;  // without its CR LF or LF; valid until the next Next()
  End end = End::kCrLf;
  bool cut_short = false;  // longer than LineReader::kMaxLine; text holds its beginning
  int64_t number = 0;      // 1-based
};

class LineReader {
 public:
  static constexpr size_t kMaxLine = 16u << 20;

  // Opens path for reading. Raises std::runtime_error naming the path and the
  // reason when it cannot be opened or is not a regular file.
  explicit LineReader(const std::string& path);
  // Reads file, opened from path.
  LineReader(InputFile file, std::string path);
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // The next line; false at the end of the file. Raises std::runtime_error on
  // a read error.
  bool Next(Line& line);

 private:
  // Reads more bytes behind the unread ones; false at the end of the file.
  bool Fill();
  std::string path_;
  InputFile file_;
  std::unique_ptr<char[]> buf_;  // kBufferSize bytes, not initialised
  size_t begin_ = 0, end_ = 0;   // unread bytes
  bool eof_ = false;
  bool skipping_ = false;  // discarding the rest of a line that was too long
  int64_t number_ = 0;
};

}  // namespace qrv::validate

#endif  // QRV_HOST_VALIDATE_LINE_READER_H_
