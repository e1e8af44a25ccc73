// The HTML run log: collected during the run, put in place once at its end.
//
// Lines are held in memory. A long line (an export's file content) is
// streamed instead: the first one opens the log's temporary file beside the
// log file and moves the lines held so far into it; later lines gather in
// memory again until the next streamed line or SaveLog. SaveLog renames the
// temporary file into place, so a run that ends without saving its log
// leaves none.
#include "batch/run_log.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <utility>

#include "platform/codepage.h"
#include "platform/datetime.h"
#include "platform/os.h"
#include "platform/plain_names.h"
#include "platform/temp_file.h"
#include "platform/unicode.h"
#include "util/lib_strs.h"

namespace qrv {

namespace {

const char* const kHead[] = {
    "<HTML>",        "<BODY>", "<BODY BGCOLOR=\"#FFFFFF\" TEXT=\"#0000FF\" BACKGROUND=\"rightbg.gif\">",
    "<FONT SIZE=3>", "<PRE>",
};

const char* const kFoot[] = {
    "</PRE>",
    "<CENTER>",
    "<A HREF=\"https://www.korvanta.com/\"><IMG SRC=\"logos64.gif\" ALT=\"Korvanta\" border=0></A>",
    "</CENTER>",
    "</BODY>",
    "</HTML>",
};

// One log text in the log's code page: characters the code page cannot hold
// become HTML character references. Every text of the file goes through here.
void EncodeLogText(const std::string& code_page, std::string_view text, std::string& out) {
  CodePageEncoder::For(code_page).EncodeHtml(text, out);
}

}  // namespace

RunLog::RunLog(const RunParameters& run, const std::string& code_page,
               std::function<void(const std::string&)> report_cause)
    : run_(run), code_page_(code_page), report_cause_(std::move(report_cause)) {}

RunLog::~RunLog() = default;

void RunLog::ResetLog() {
  LogLines.reset();
  log_file_.reset();  // removes the temporary file
  log_file_failed_ = false;
  log_line_start_ = -1;
}

void RunLog::OpenLog() {
  if (!LogEnabled) return;
  LogLines = std::make_unique<StringList>();
  for (const char* line : kHead) LogLines->Add(line);
  // The page shows texts of the run as text: their "&", "<" and ">" are
  // escaped; the frame lines are markup.
  LogLines->Add("LogFile of " + EscapeHtmlText(run_.BatchID) + " User :" + EscapeHtmlText(run_.UserID) +
                " DateTime: " + FormatDateTimeText(Now()));
  LogLines->Add(std::string(69, '='));
}

void RunLog::WriteLog(std::string text) {
  if (LogEnabled && LogLines) LogLines->Add(EscapeHtmlText(std::move(text)));
}

std::string RunLog::LogName() const { return run_.QueueID + run_.LogSuffix + ".htm"; }

std::string RunLog::LogFileName() const { return LogDir + LogName(); }

bool RunLog::SpillLog() {
  if (log_file_failed_) return false;
  try {
    if (!log_file_) {
      if (LogDir.empty() || !IsPlainFileName(LogName()) || !ForceDirectories(LogDir)) {
        log_file_failed_ = true;
        return false;
      }
      // Temporary files of this log that a killed run of the same queue left.
      RemoveLeftoverTempFiles(LogDir, {LogName()});
      log_file_ = std::make_unique<TempFile>(LogFileName());
    }
    std::string bytes;
    for (const std::string& l : LogLines->Lines()) {
      EncodeLogText(code_page_, l, bytes);
      bytes += "\r\n";
    }
    LogLines->Clear();
    log_file_->Write(bytes);
  } catch (...) {
    log_file_.reset();
    log_file_failed_ = true;
    return false;
  }
  return true;
}

void RunLog::BeginLogLine(std::string_view text) {
  if (!LogEnabled || !LogLines || log_line_start_ >= 0) return;
  if (!SpillLog()) return;
  log_line_start_ = log_file_->Size();
  AppendLogLine(text);
}

void RunLog::AppendLogLine(std::string_view text) {
  if (log_line_start_ < 0 || !log_file_) return;
  try {
    // A streamed line is a text of the run like any other: escaped as
    // WriteLog escapes (per character, so pieces escape as the whole would).
    // A long text goes in parts, each escaped and encoded on its own, so
    // that it is never copied whole.
    constexpr size_t kPartSize = 64 * 1024;
    std::string bytes;
    while (!text.empty()) {
      const std::string_view part = text.substr(0, Utf8PartLength(text, kPartSize));
      bytes.clear();
      EncodeLogText(code_page_, EscapeHtmlText(std::string(part)), bytes);
      log_file_->Write(bytes);
      text.remove_prefix(part.size());
    }
  } catch (...) {
    log_file_.reset();
    log_file_failed_ = true;
    log_line_start_ = -1;
  }
}

void RunLog::EndLogLine(std::string_view text) {
  AppendLogLine(text);
  AppendLogLine("\r\n");
  log_line_start_ = -1;
}

void RunLog::CancelLogLine() {
  if (log_line_start_ < 0 || !log_file_) return;
  try {
    log_file_->Truncate(log_line_start_);
  } catch (...) {
    log_file_.reset();
    log_file_failed_ = true;
  }
  log_line_start_ = -1;
}

bool RunLog::Refuse(const std::string& why) {
  report_cause_("the run log " + LogFileName() + " cannot be written: " + why);
  ResetLog();  // the module holds no log buffer afterwards
  return false;
}

std::string RunLog::MoveTempFileIntoPlace() {
  if (!SpillLog()) return "its temporary file in " + LogDir + " cannot be written";
  log_file_->RenameIntoPlace();
  SyncDirectory(LogDir);
  return "";
}

std::string RunLog::WriteHeldLines() {
  if (!ForceDirectories(LogDir)) {
    return "the directory " + LogDir + " cannot be created: " + std::strerror(errno);
  }
  std::string bytes;
  size_t total = 0;
  for (const std::string& l : LogLines->Lines()) total += l.size() + 2;
  bytes.reserve(total);
  for (const std::string& l : LogLines->Lines()) {
    EncodeLogText(code_page_, l, bytes);
    bytes += "\r\n";
  }
  LogLines.reset();
  RemoveLeftoverTempFiles(LogDir, {LogName()});
  WriteFileAtomically(LogFileName(), bytes);
  return "";
}

bool RunLog::SaveLog() {
  if (!LogEnabled || !LogLines) {
    ResetLog();
    return true;
  }
  for (const char* line : kFoot) LogLines->Add(line);
  // A directory that cannot be created, an empty LogDir, a name that would
  // leave the directory or a failed write are all reported as failure, and
  // why as a cause of the run (the run's message only says that it failed).
  if (LogDir.empty()) return Refuse("no BATCHPath in the [BATCH Setting] of the server profile");
  if (!IsPlainFileName(LogName())) return Refuse("the queue id and suffix do not name a file");
  try {
    // Part of the log may already be in its temporary file.
    const std::string why = log_file_ || log_file_failed_ ? MoveTempFileIntoPlace() : WriteHeldLines();
    if (!why.empty()) return Refuse(why);
  } catch (const std::exception& e) {
    return Refuse(ErrorText(e));
  } catch (...) {
    return Refuse("unknown exception");
  }
  ResetLog();
  return true;
}

}  // namespace qrv
