// ExportFile: one interface file on its way out.
//
// The writer appends records (UTF-8, each followed by CR LF) to Block() and
// calls Flush after whole records. A block at a time, the records are
// encoded in the data code page and written to the file's temporary file,
// and, when the run log is on, to the log's INSERT entry, in the same pass
// and in parts of bounded size: memory stays the same whatever the size of
// the file, and a single long text is never copied whole again. The file's
// lines are the records split again at every CR or LF (a record holding a
// lone CR or LF becomes two lines); the log entry holds either the records
// as assembled or those split lines (LogForm).
//
// Texts that come from the database or the queue entry are checked (Check)
// as the writer takes them, where it can still say which voucher, account
// or value they belong to.
//
// A failure (a text refused, a character the code page cannot hold, a write
// error) raises; the log entry is then withdrawn and the temporary file
// removed, so a failed file leaves no trace but the failure's own log lines.
// The file borrows its log entry writer and encoder; one thread at a time.
#ifndef QRV_JOBS_GLEX07_EXPORT_FILE_H_
#define QRV_JOBS_GLEX07_EXPORT_FILE_H_

#include <memory>
#include <string>
#include <string_view>

#include "jobs/glex07/log_entry_writer.h"
#include "jobs/glex07/record_sink.h"
#include "platform/temp_file.h"

namespace qrv {

class CodePageEncoder;

namespace glex07 {

class ExportFile final : public RecordSink {
 public:
  enum class LogForm { kAsAssembled, kSplitLines };

  // Creates the temporary file for `path` and begins the log entry
  // "INSERT ". `what` names the file in messages ("voucher file"). Raises
  // InOutError naming the path.
  ExportFile(LogEntryWriter& log, const CodePageEncoder& encoder, std::string what, std::string path,
             LogForm form);
  ~ExportFile() override;
  ExportFile(const ExportFile&) = delete;
  ExportFile& operator=(const ExportFile&) = delete;

  const std::string& Path() const { return path_; }

  // Refuses a text from the database or the queue entry that the file cannot
  // carry as it is: a NUL character (no reader of the interface expects one,
  // and C-string readers stop there), bytes that are not UTF-8, or a
  // character the data code page cannot hold. Raises EncodingError naming
  // the file, the place where() gives ("voucher T1/0002, line 1, column
  // TB010 (摘要)"), the character's position in the text and the character.
  // where() is called only then.
  template <typename Where>
  void Check(std::string_view text, Where&& where) const {
    const size_t at = FindRefused(text);
    if (at != std::string_view::npos) Refuse(text, at, where());
  }

  std::string& Block() override { return block_; }
  void Flush() override {
    if (block_.size() >= kBlockSize) WriteBlock();
  }
  void WriteRecords(std::string_view records) override;
  // Writes the rest, then file_tail to the file and log_tail to the log
  // entry, ends the entry with " INTO " and the path, and hands over the
  // finished temporary file.
  std::unique_ptr<TempFile> Finish(std::string_view file_tail, std::string_view log_tail);

 private:
  static constexpr size_t kBlockSize = 256 * 1024;
  // The most bytes of text encoded at once.
  static constexpr size_t kPartSize = 1024 * 1024;
  size_t FindRefused(std::string_view text) const;
  [[noreturn]] void Refuse(std::string_view text, size_t at, const std::string& where) const;
  void WriteBlock();
  void WriteText(std::string_view records);
  // Encodes text and writes it to the file, a part at a time.
  void Encode(std::string_view text);
  void Log(std::string_view text);

  LogEntryWriter& log_;
  const CodePageEncoder& encoder_;
  std::string what_;
  std::string path_;
  LogForm form_;
  std::unique_ptr<TempFile> file_;
  bool log_open_ = false;
  std::string block_, bytes_;
};

}  // namespace glex07
}  // namespace qrv

#endif  // QRV_JOBS_GLEX07_EXPORT_FILE_H_
