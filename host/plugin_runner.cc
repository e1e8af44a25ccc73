#include "host/plugin_runner.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <regex>

#include "platform/shared_library.h"
#include "platform/unicode.h"
#include "plugin/svr_controller.h"

namespace qrv {

std::string WideToUtf8(const std::u16string& text) { return Utf16ToUtf8(text); }

namespace {

// The counts message of the run. It is the last entry of the message text
// unless the run log could not be written, whose message follows it.
void ReadCounts(RunOutcome& outcome) {
  static const std::regex kCounts("Commits: (-?[0-9]+) Records, RollBacks: (-?[0-9]+) Records; ");
  std::smatch m;
  if (std::regex_search(outcome.message_text, m, kCounts)) {
    outcome.commits = std::stoll(m[1].str());
    outcome.rollbacks = std::stoll(m[2].str());
  }
}

}  // namespace

RunOutcome RunPlugin(const std::string& plugin_path, const Variant& params) {
  RunOutcome outcome;
  SharedLibrary library;
  std::string reason;
  if (!library.Load(plugin_path, &reason)) {
    outcome.load_error = "Cannot load the plug-in " + plugin_path + ": " + reason;
    return outcome;
  }
  auto get_controller = reinterpret_cast<GetSvrControllerFn>(library.Symbol(kGetSvrControllerSymbol));
  if (get_controller == nullptr) {
    outcome.load_error = "The plug-in " + plugin_path + " does not export " + kGetSvrControllerSymbol;
    return outcome;
  }
  std::unique_ptr<TDLLBaseSvrController> controller;
  try {
    controller.reset(get_controller());
  } catch (const std::exception& e) {
    outcome.load_error = "The plug-in " + plugin_path + " handed out no controller: " + e.what();
    return outcome;
  }
  if (!controller) {
    outcome.load_error = "The plug-in " + plugin_path + " handed out no controller";
    return outcome;
  }
  outcome.loaded = true;
  try {
    controller->Execute(params);
  } catch (const std::exception& e) {
    outcome.raised = true;
    outcome.error = e.what();
  } catch (...) {
    outcome.raised = true;
    outcome.error = "unknown exception";
  }
  std::u16string wide;
  controller->GetResult(wide);
  outcome.result_text = WideToUtf8(wide);
  controller->GetMessage(wide);
  outcome.message_text = WideToUtf8(wide);
  controller.reset();  // frees the job before the library goes
  ReadCounts(outcome);
  return outcome;
}

int ExitStatus(const RunOutcome& outcome) {
  if (!outcome.loaded) return 2;
  if (outcome.raised) return 1;
  if (outcome.commits >= 1 && outcome.rollbacks == 0) return 0;
  return 3;
}

}  // namespace qrv
