#include "profile/alert_log.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <typeinfo>

#include "platform/datetime.h"
#include "platform/env/env.h"
#include "platform/exception.h"
#include "platform/os.h"
#include "platform/registry.h"

namespace qrv {

namespace {

// The temporary directory is only taken when it fits the 255 characters the
// installation's tools allow for it; a longer one is not cut short (that
// would name some other directory) but passed over.
constexpr size_t kMaxTempPath = 255;

bool IsBlankText(const std::string& s) {
  for (char c : s) {
    if (static_cast<unsigned char>(c) > 32) return false;
  }
  return true;
}

std::string Format(const char* format, int a) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, a);
  return buf;
}

std::string Format(const char* format, int a, int b) {
  char buf[96];
  std::snprintf(buf, sizeof buf, format, a, b);
  return buf;
}

// The class name the report prints: our own exceptions name themselves, any
// other exception by its demangled C++ type.
std::string ClassNameOf(const std::exception& error) {
  if (auto* e = dynamic_cast<const Exception*>(&error)) return e->ClassName();
  const char* mangled = typeid(error).name();
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                   std::free);
  return status == 0 && demangled ? std::string(demangled.get()) : std::string(mangled);
}

}  // namespace

std::string GetInstallBasePath() {
  try {
    std::optional<RegistryKey> key = RegistryKey::Open("HKEY_LOCAL_MACHINE\\Software\\QRV\\Quintor");
    if (key) {
      std::string path = key->ValueOr("ClientPath");
      if (path.empty()) path = key->ValueOr("ServerPath");
      if (!path.empty()) return ToPlatformPath(path);
    }
    std::string temp = TempDirectory();
    if (!temp.empty() && temp.size() <= kMaxTempPath) return temp;
  } catch (...) {
    // A registry that cannot be read sends the log to the fixed directory.
  }
  return "/tmp";
}

bool WriteAlertLog(const std::string& text) {
  try {
    const std::string dir = GetInstallBasePath() + "/Log";
    ForceDirectories(dir);
    // One moment for both the file name and the stamp, so a line written at
    // midnight lands in the file of the day its stamp shows.
    const DateTime now = Now();
    const std::string file = dir + "/Alert_MOVIXGenerator_" + FormatYYYYMMDD(now) + ".log";
    const std::string line = "[" + FormatDateTimeText(now) + "] " + text + "\r\n";
    // Without waiting: a FIFO in the log's place must not hold the caller.
    std::unique_ptr<WritableFile> log;
    if (Env::Default()->NewAppendableFile(file, &log) != 0) return false;
    const bool written = log->Append(line) == 0;
    return log->Close() == 0 && written;
  } catch (...) {
    return false;
  }
}

void LogException(const std::exception* error, const std::string& place,
                  const std::string& programmer_message) {
  try {
    const std::string dashes(34, '-');
    WriteAlertLog(dashes + (IsBlankText(place) ? std::string() : " on " + place + " ") + dashes);
    if (error != nullptr) {
      WriteAlertLog("讯息信息:");
      int count = 0;
      if (auto* db = dynamic_cast<const DBEngineError*>(error)) {
        for (const DBEngineError::Entry& entry : db->Entries()) {
          ++count;
          WriteAlertLog(Format("EDBEngineError Error %.2d: Code: %d, Message: ", count, entry.code) +
                        entry.message);
        }
      } else if (auto* os = dynamic_cast<const OSError*>(error)) {
        count = 1;
        WriteAlertLog(Format("EWin32Error Error %.2d: Code: %d, Message: ", count, os->Code()) +
                      os->Message());
      } else if (auto* io = dynamic_cast<const InOutError*>(error)) {
        count = 1;
        WriteAlertLog(Format("EInOutError Error %.2d: Code: %d, Message: ", count, io->Code()) +
                      io->Message());
      } else {
        count = 1;
        WriteAlertLog("Exception is " + ClassNameOf(*error) + Format("\r\nMessage %.2d: ", count) +
                      ErrorText(*error));
      }
      WriteAlertLog(Format("ErrorMessage Count: %d", count));
    }
    if (!IsBlankText(programmer_message)) WriteAlertLog("Programer Message: " + programmer_message);
  } catch (...) {
    // The report is best effort; its caller is already handling a failure.
  }
}

}  // namespace qrv
