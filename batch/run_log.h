// RunLog: the HTML run log of a batch run: its switch, its directory, the
// lines held in memory, the temporary file that streamed lines go to, and
// the writing of the log file at the end of the run.
//
// The log names its file and its title from the run's parameters and writes
// in the session's data code page; both belong to the module that holds the
// log and must outlive it. Why the file could not be written goes to the
// module's causes of failure.
#ifndef QRV_BATCH_RUN_LOG_H_
#define QRV_BATCH_RUN_LOG_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "batch/run_parameters.h"
#include "platform/string_list.h"

namespace qrv {

class TempFile;

class RunLog {
 public:
  RunLog(const RunLog&) = delete;
  RunLog& operator=(const RunLog&) = delete;

  // Starts the log's lines (head and title) when LogEnabled; otherwise the
  // log stays off for the run.
  void OpenLog();
  // One line of the run log; dropped when the log is off or not open.
  void WriteLog(std::string text);
  // Writes the log file; false when it could not be written.
  bool SaveLog();
  // The log file of this run: LogDir + QueueID + LogSuffix + ".htm".
  std::string LogFileName() const;
  // A long log line written in pieces as they are made, so that it is never
  // held whole in memory: BeginLogLine, AppendLogLine any number of times,
  // then EndLogLine (the line is complete) or CancelLogLine (the log is as if
  // the line had never begun). The pieces go to the log's temporary file,
  // which SaveLog renames into place; lines written with WriteLog keep their
  // order around it. No WriteLog while a line is open. Nothing happens when
  // the log is off or not open.
  void BeginLogLine(std::string_view text);
  void AppendLogLine(std::string_view text);
  void EndLogLine(std::string_view text);
  void CancelLogLine();

  bool LogEnabled = false;
  std::unique_ptr<StringList> LogLines;
  std::string LogDir;  // the profile's BATCHPath

 protected:
  // run gives the file name and the title, code_page the encoding;
  // report_cause takes why the file could not be written.
  RunLog(const RunParameters& run, const std::string& code_page,
         std::function<void(const std::string&)> report_cause);
  ~RunLog();
  // Drops what a run before this one left of its log.
  void ResetLog();

 private:
  // Opens the log's temporary file when needed and moves the lines held in
  // memory into it. False when the file cannot be had (SaveLog then fails).
  bool SpillLog();
  // The two ways SaveLog puts the file in place: the temporary file renamed
  // (after the lines held since), or the lines held written at once. Each
  // gives why it failed, or "" (an exception of the system leaves).
  std::string MoveTempFileIntoPlace();
  std::string WriteHeldLines();
  // Reports why the log cannot be written and drops it; false.
  bool Refuse(const std::string& why);
  // The log file's name without its directory.
  std::string LogName() const;

  const RunParameters& run_;
  const std::string& code_page_;
  std::function<void(const std::string&)> report_cause_;
  // The log's temporary file, opened by the first streamed line.
  std::unique_ptr<TempFile> log_file_;
  bool log_file_failed_ = false;
  int64_t log_line_start_ = -1;  // where the open streamed line begins; -1: none
};

}  // namespace qrv

#endif  // QRV_BATCH_RUN_LOG_H_
