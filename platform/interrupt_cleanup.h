// Files that must not outlive a process ended by SIGTERM or SIGINT.
//
// While at least one file is listed, handlers for the two signals are in
// place. On a signal they remove every listed file and then let the signal
// take the action it had before: by default the process ends with the usual
// status for the signal. A signal that was ignored stays ignored and removes
// nothing. Inside an InterruptDeferral a signal is held back until the
// deferral ends, so that a short sequence of renames is never cut in two.
//
// Thread-safe; the handlers are restored when the last file is unlisted, so
// a library that lists files may be unloaded afterwards.
#ifndef QRV_PLATFORM_INTERRUPT_CLEANUP_H_
#define QRV_PLATFORM_INTERRUPT_CLEANUP_H_

#include <string>

namespace qrv {

// Lists path; returns its slot for UnlistForInterrupt, or -1 when the fixed
// table is full or the path too long (the file is then simply not listed).
int ListForInterrupt(const std::string& path);
void UnlistForInterrupt(int slot);

class InterruptDeferral {
 public:
  InterruptDeferral();
  // Delivers a signal that arrived meanwhile.
  ~InterruptDeferral();
  InterruptDeferral(const InterruptDeferral&) = delete;
  InterruptDeferral& operator=(const InterruptDeferral&) = delete;
};

}  // namespace qrv

#endif  // QRV_PLATFORM_INTERRUPT_CLEANUP_H_
