// Running one queue entry through a batch plug-in, as the application server
// does: load the library, get a controller, Execute, read the result and
// message texts, destroy the controller, unload.
//
// Each call loads and unloads the library itself and keeps nothing between
// calls. Calls from several threads each get their own controller, but the
// plug-in's jobs share process-wide state (the registry file, the clock, the
// standard error stream): run one at a time.
#ifndef QRV_HOST_PLUGIN_RUNNER_H_
#define QRV_HOST_PLUGIN_RUNNER_H_

#include <string>

#include "platform/variant.h"

namespace qrv {

struct RunOutcome {
  bool loaded = false;       // the plug-in loaded and handed out a controller
  std::string load_error;    // why not, naming the file
  bool raised = false;       // Execute raised
  std::string error;         // the exception's message
  std::string result_text;   // UTF-8
  std::string message_text;  // UTF-8
  long long commits = -1;    // from the counts message; -1 when absent
  long long rollbacks = -1;
};

// Runs one queue entry: params is the host's parameter array as the
// controller's Execute takes it. Never raises: a library that cannot be
// loaded, lacks the entry point or hands out no controller gives loaded
// false with load_error naming the file and the reason; an exception of
// Execute gives raised with its message. The result and message texts are
// read after Execute in either case, and the counts from the message text's
// "Commits: n Records, RollBacks: m Records; " entry. The controller is
// destroyed before the library is unloaded.
RunOutcome RunPlugin(const std::string& plugin_path, const Variant& params);

// The process exit status of an outcome: 0 committed and nothing rolled back,
// 3 ran but committed nothing or rolled back, 1 Execute raised, 2 not loaded.
int ExitStatus(const RunOutcome& outcome);

}  // namespace qrv

#endif  // QRV_HOST_PLUGIN_RUNNER_H_
