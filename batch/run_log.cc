// The HTML run log: collected in memory during the run, written once at its end.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

#include "batch/batch_module.h"
#include "platform/codepage.h"
#include "platform/datetime.h"
#include "platform/os.h"
#include "util/lib_strs.h"

namespace qrv {

namespace {

const char* const kHead[] = {
    "<HTML>", "<BODY>", "<BODY BGCOLOR=\"#FFFFFF\" TEXT=\"#0000FF\" BACKGROUND=\"rightbg.gif\">", "<FONT SIZE=3>",
    "<PRE>",
};

const char* const kFoot[] = {
    "</PRE>",
    "<CENTER>",
    "<A HREF=\"https://www.korvanta.com/\"><IMG SRC=\"logos64.gif\" ALT=\"Korvanta\" border=0></A>",
    "</CENTER>",
    "</BODY>",
    "</HTML>",
};

// A file name part must not lead out of the log directory.
bool IsSafeNamePart(const std::string& s) {
  return s.find('/') == std::string::npos && s.find('\\') == std::string::npos && s.find('\0') == std::string::npos;
}

}  // namespace

void TdmBatch::OpenLog() {
  if (!LogEnabled) return;
  LogLines = std::make_unique<StringList>();
  for (const char* line : kHead) LogLines->Add(line);
  // The page shows texts of the run as text: their "&", "<" and ">" are
  // escaped; the frame lines are markup.
  LogLines->Add("LogFile of " + EscapeHtmlText(BatchID) + " User :" + EscapeHtmlText(UserID) +
                " DateTime: " + FormatDateTimeText(Now()));
  LogLines->Add(std::string(69, '='));
}

void TdmBatch::WriteLog(std::string text) {
  if (LogEnabled && LogLines) LogLines->Add(EscapeHtmlText(std::move(text)));
}

std::string TdmBatch::LogFileName() const { return LogDir + QueueID + LogSuffix + ".htm"; }

bool TdmBatch::SaveLog() {
  if (!LogEnabled || !LogLines) return true;
  std::unique_ptr<StringList> lines = std::move(LogLines);  // released on every path
  for (const char* line : kFoot) lines->Add(line);
  // A directory that cannot be created, an empty LogDir, a name that would
  // leave the directory or a failed write are all reported as failure, and
  // why on standard error (the run's message only says that it failed).
  auto refuse = [this](const std::string& why) {
    std::fprintf(stderr, "%s: the run log %s cannot be written: %s\n", BatchID.c_str(), LogFileName().c_str(),
                 why.c_str());
    return false;
  };
  if (LogDir.empty()) return refuse("no BATCHPath in the [BATCH Setting] of the server profile");
  if (!IsSafeNamePart(QueueID + LogSuffix)) return refuse("the queue id and suffix do not name a file");
  try {
    if (!ForceDirectories(LogDir)) return refuse("the directory " + LogDir + " cannot be created: " + std::strerror(errno));
    const CodePageEncoder& encoder = CodePageEncoder::For(DBCodePage);
    std::string bytes;
    size_t total = 0;
    for (const std::string& l : lines->Lines()) total += l.size() + 2;
    bytes.reserve(total);
    for (const std::string& l : lines->Lines()) {
      // Characters the code page cannot hold become HTML character references.
      encoder.EncodeHtml(l, bytes);
      bytes += "\r\n";
    }
    lines.reset();
    WriteFileAtomically(LogFileName(), bytes);
  } catch (const std::exception& e) {
    return refuse(e.what());
  } catch (...) {
    return refuse("unknown exception");
  }
  return true;
}

}  // namespace qrv
