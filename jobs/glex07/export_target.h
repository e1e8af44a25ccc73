// ExportTarget: what every writer of the export writes through: the run's
// output set (the directory and the files that go in place at its commit),
// the run log's entry writer, the data code page's encoder and the fixed
// texts in that code page's script.
//
// Made by the job for one writer; borrows all its parts, which must outlive
// it and the files it starts. One thread at a time.
#ifndef QRV_JOBS_GLEX07_EXPORT_TARGET_H_
#define QRV_JOBS_GLEX07_EXPORT_TARGET_H_

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "jobs/glex07/export_file.h"

namespace qrv {
class CodePageEncoder;
}

namespace qrv::glex07 {

class LogEntryWriter;
class OutputSet;

// A fixed text of the files (written in Simplified characters) in the script
// of the data code page. Raises when it cannot be converted.
using FixedTextFn = std::function<std::string(std::string_view simplified)>;

class ExportTarget {
 public:
  ExportTarget(OutputSet& files, LogEntryWriter& log, const CodePageEncoder& encoder, FixedTextFn fixed_text);

  // Starts the file `file_name` in the set's directory (see ExportFile);
  // `what` names it in messages. Raises Exception when the name would not
  // name a file of that directory, or what ExportFile raises.
  std::unique_ptr<ExportFile> Start(const char* what, const std::string& file_name,
                                    ExportFile::LogForm form) const;
  // Finishes the file (file_tail ends the file, log_tail its log entry) and
  // hands it to the set, which puts it in place at the commit.
  void Keep(std::unique_ptr<ExportFile> file, std::string_view file_tail, std::string_view log_tail) const;
  // A data file without records this time: the earlier file of its name goes
  // at the commit.
  void Drop(const std::string& file_name) const;
  std::string FixedText(std::string_view simplified) const { return fixed_text_(simplified); }

 private:
  OutputSet& files_;
  LogEntryWriter& log_;
  const CodePageEncoder& encoder_;
  FixedTextFn fixed_text_;
};

}  // namespace qrv::glex07

#endif  // QRV_JOBS_GLEX07_EXPORT_TARGET_H_
