// LogEntryWriter: the run log as an export file needs it: one long entry
// ("INSERT <the file> INTO <path>") written in pieces as the file's records
// are made, so that the entry is never held whole in memory.
//
// The job hands the file an implementation over its run log; tests hand it
// one that keeps the pieces. Borrowed by the file, which must not outlive it;
// one thread at a time.
#ifndef QRV_JOBS_GLEX07_LOG_ENTRY_WRITER_H_
#define QRV_JOBS_GLEX07_LOG_ENTRY_WRITER_H_

#include <string_view>

namespace qrv::glex07 {

class LogEntryWriter {
 public:
  virtual ~LogEntryWriter() = default;
  // Begin opens the entry with `text`; Append adds to it any number of times;
  // End adds `text` and completes the entry; Cancel leaves the log as if the
  // entry had never begun. A log that is off takes nothing. Never raise.
  virtual void Begin(std::string_view text) = 0;
  virtual void Append(std::string_view text) = 0;
  virtual void End(std::string_view text) = 0;
  virtual void Cancel() = 0;
};

}  // namespace qrv::glex07

#endif  // QRV_JOBS_GLEX07_LOG_ENTRY_WRITER_H_
