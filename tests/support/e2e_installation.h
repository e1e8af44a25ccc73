// Test-only: a real installation (test_installation.h) on which the real
// plug-in runs in this process and the real host as a child process. Never
// for production code.
#ifndef QRV_TESTS_SUPPORT_E2E_INSTALLATION_H_
#define QRV_TESTS_SUPPORT_E2E_INSTALLATION_H_

#include <string>

#include "host/plugin_runner.h"
#include "platform/variant.h"
#include "tests/support/test_installation.h"

namespace qrv::testing {

// The two builds of the plug-in, for tests that run against both.
enum class PluginBuild { kFirst, kSecond };
std::string PluginPathOf(PluginBuild build);
// "First" or "Second", for test names.
std::string PluginBuildName(PluginBuild build);
// options with the plug-in of the given build.
E2EOptions WithPlugin(PluginBuild build, E2EOptions options = {});

// The host binary of the build directory (QRV_BUILD_DIR).
std::string HostBinary();
// The test build of the host (tests/qrvbatch_faulty.cc): the host with the
// fault-injecting Env, whose own options (a file fault, a pause at a row)
// come before the host's arguments.
std::string FaultyHostBinary();
// Runs the host binary with args (shell words) and environment assignments
// ("NAME=value ..."); its exit status, and its standard output (and error,
// unless with_stderr is false) in *out.
int RunHostCommand(const std::string& args, std::string* out, const std::string& env = "",
                   bool with_stderr = true);

class E2EInstallation : public TestInstallation {
 public:
  explicit E2EInstallation(E2EOptions options = {});

  // Runs the real plug-in (Options().plugin) in this process; with plugin
  // given, that one.
  RunOutcome Run(const Variant& params) const;
  RunOutcome Run(const Variant& params, const std::string& plugin) const;
  // Runs the real host binary on an entry file with the installation's
  // plug-in; returns its exit status and fills out with its standard output
  // and error.
  int RunHost(const std::string& entry_json, std::string* out) const;
  // The same with further arguments of "run" (given as shell words) and
  // environment assignments for the host ("NAME=value ...").
  int RunHost(const std::string& entry_json, std::string* out, const std::string& extra_args,
              const std::string& env = "") const;
};

}  // namespace qrv::testing

#endif  // QRV_TESTS_SUPPORT_E2E_INSTALLATION_H_
