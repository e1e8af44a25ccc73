// The alert log: a daily plain-text diary of failures that happen outside a
// job's own run log, in <base>/Log/Alert_MOVIXGenerator_YYYYMMDD.log, one
// "[YYYY-MM-DD HH:MM:SS] text" line (CR LF) per entry, UTF-8. And the
// exception report, a block of such lines describing one caught error.
//
// Every line is appended by its own open, write and close; nothing is held
// between calls and nothing is locked, so lines of reports written at the
// same time may interleave. The time of each line comes from Now().
#ifndef QRV_PROFILE_ALERT_LOG_H_
#define QRV_PROFILE_ALERT_LOG_H_

#include <exception>
#include <string>

namespace qrv {

// The installation directory the log goes below: registry value
// "ClientPath" of HKEY_LOCAL_MACHINE\Software\QRV\Quintor, else its
// "ServerPath" (backslashes turned into "/"), else the temporary directory,
// else "/tmp". Never empty.
std::string GetInstallBasePath();

// Appends one stamped line to today's alert log, creating the log directory
// with its parents when missing. True when the line was written; false when
// the file could not be opened or written (the line is lost). Never throws.
bool WriteAlertLog(const std::string& text);

// Writes the exception report of one error: a separator naming the place,
// one line per error entry with its code and message, the entry count and the
// programmer's message. error may be null (only the separator and the
// programmer's message are written). Messages are written as they are. Never
// throws; lines that cannot be written are lost.
void LogException(const std::exception* error, const std::string& place,
                  const std::string& programmer_message);

}  // namespace qrv

#endif  // QRV_PROFILE_ALERT_LOG_H_
