// ExportFile: one interface file on its way out.
//
// The writer appends records (UTF-8, each followed by CR LF) to Block() and
// calls Flush after whole records. A block at a time, the records are
// encoded in the data code page and written to the file's temporary file,
// and, when the run log is on, to the log's INSERT entry, in the same pass:
// memory stays the same whatever the size of the file. The file's lines are
// the records split again at every CR or LF (a record holding a lone CR or
// LF becomes two lines); the log entry holds either the records as
// assembled or those split lines (LogForm).
//
// A failure (a character the code page cannot hold, a write error) raises;
// the log entry is then withdrawn and the temporary file removed, so a
// failed file leaves no trace but the failure's own log lines.
#ifndef QRV_JOBS_GLEX07_EXPORT_FILE_H_
#define QRV_JOBS_GLEX07_EXPORT_FILE_H_

#include <memory>
#include <string>
#include <string_view>

#include "platform/temp_file.h"

namespace qrv {

class TdmBatch;
class CodePageEncoder;

namespace glex07 {

class ExportFile {
 public:
  enum class LogForm { kAsAssembled, kSplitLines };

  // Creates the temporary file for `path` and begins the log entry
  // "INSERT ". Raises InOutError naming the path.
  ExportFile(TdmBatch& job, const CodePageEncoder& encoder, std::string path, LogForm form);
  ~ExportFile();
  ExportFile(const ExportFile&) = delete;
  ExportFile& operator=(const ExportFile&) = delete;

  std::string& Block() { return block_; }
  // Writes the block out once it is large; call after whole records.
  void Flush() {
    if (block_.size() >= kBlockSize) WriteBlock();
  }
  // Writes the rest, then file_tail to the file and log_tail to the log
  // entry, ends the entry with " INTO " and the path, and hands over the
  // finished temporary file.
  std::unique_ptr<TempFile> Finish(std::string_view file_tail, std::string_view log_tail);

 private:
  static constexpr size_t kBlockSize = 256 * 1024;
  void WriteBlock();
  void Encode(std::string_view text);

  TdmBatch& job_;
  const CodePageEncoder& encoder_;
  std::string path_;
  LogForm form_;
  std::unique_ptr<TempFile> file_;
  bool log_open_ = false;
  std::string block_, lines_, bytes_;
};

}  // namespace glex07
}  // namespace qrv

#endif  // QRV_JOBS_GLEX07_EXPORT_FILE_H_
