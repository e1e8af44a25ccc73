/*
 * Gives end-to-end tests paths to the two plug-in builds and the host binary under the build
 * directory, and runs them. E2EInstallation makes sure its options name a plug-in before the base
 * class keeps them. Run loads a plug-in in this process through RunPlugin. RunHost writes the
 * entry JSON into the installation root, then starts the host through a shell with that file and
 * the plug-in.
 */
#include "tests/support/e2e_installation.h"

#include <utility>

namespace qrv::testing {

std::string PluginPathOf(PluginBuild build) {
  return BuildFile(build == PluginBuild::kSecond ? "lib/second-build/GLEX07S.so" : "lib/GLEX07S.so");
}

std::string PluginBuildName(PluginBuild build) { return build == PluginBuild::kSecond ? "Second" : "First"; }

E2EOptions WithPlugin(PluginBuild build, E2EOptions options) {
  options.plugin = PluginPathOf(build);
  return options;
}

std::string HostBinary() { return BuildFile("bin/qrvbatch"); }

std::string FaultyHostBinary() { return BuildFile("tests/qrvbatch_faulty"); }

int RunHostCommand(const std::string& args, std::string* out, const std::string& env, bool with_stderr) {
  // The shell line is built by string joining: for env "A=1" and args "run x" it reads env A=1
  // 'BUILD/bin/qrvbatch' run x 2>&1, with the binary single-quoted and args left as shell words.
  return RunCommand((env.empty() ? "" : "env " + env + " ") + "'" + HostBinary() + "' " + args +
                        (with_stderr ? " 2>&1" : " 2>/dev/null"),
                    out);
}

namespace {

E2EOptions WithDefaultPlugin(E2EOptions options) {
  // A plug-in already set, for example by WithPlugin, is kept; only an empty one becomes the first
  // build's.
  if (options.plugin.empty()) options.plugin = PluginPathOf(PluginBuild::kFirst);
  return options;
}

}  // namespace

// The default is filled in before the base class stores the options, so Options().plugin is
// already set when Run and RunHost read it.
E2EInstallation::E2EInstallation(E2EOptions options)
    : TestInstallation(WithDefaultPlugin(std::move(options))) {}

RunOutcome E2EInstallation::Run(const Variant& params) const { return RunPlugin(Options().plugin, params); }

RunOutcome E2EInstallation::Run(const Variant& params, const std::string& plugin) const {
  return RunPlugin(plugin, params);
}

int E2EInstallation::RunHost(const std::string& entry_json, std::string* out) const {
  return RunHost(entry_json, out, "");
}

int E2EInstallation::RunHost(const std::string& entry_json, std::string* out, const std::string& extra_args,
                             const std::string& env) const {
  // Each call overwrites the same file, so a test that runs the host twice sees only the second
  // entry.
  const std::string entry = Root() + "/entry.json";
  WriteFile(entry, entry_json);
  return RunHostCommand("run '" + entry + "' --plugin '" + Options().plugin + "' " + extra_args, out, env);
}

}  // namespace qrv::testing
