#include "host/plugin_runner.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <regex>

#include "platform/plugin_library.h"
#include "platform/unicode.h"

namespace qrv {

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
  LoadedPlugin plugin;
  if (!LoadPlugin(plugin_path, plugin, &outcome.load_error)) return outcome;
  std::unique_ptr<TDLLBaseSvrController>& controller = plugin.controller;
  outcome.loaded = true;
  try {
    controller->Execute(params);
  } catch (const std::exception& e) {
    outcome.raised = true;
    outcome.error = ErrorText(e);
  } catch (...) {
    outcome.raised = true;
    outcome.error = "unknown exception";
  }
  std::u16string wide;
  controller->GetResult(wide);
  outcome.result_text = Utf16ToUtf8(wide);
  controller->GetMessage(wide);
  outcome.message_text = Utf16ToUtf8(wide);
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
