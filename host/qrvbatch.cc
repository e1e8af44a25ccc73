// qrvbatch: the host. Loads a batch plug-in and runs one queue entry, or sets
// up the demo installation and runs its export.
//
//   qrvbatch run ENTRY.json [--plugin FILE]
//   qrvbatch demo [DIR] [--setup-only] [--postgresql CONNECTION]
//   qrvbatch scramble [PASSWORD]
#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "demo/installation.h"
#include "host/entry_file.h"
#include "host/plugin_runner.h"
#include "profile/password.h"

namespace {

// The directory of this executable (build/bin).
std::string ExecutableDir() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string path(buf, static_cast<size_t>(n));
  return path.substr(0, path.find_last_of('/'));
}

std::string DefaultPlugin() { return ExecutableDir() + "/../lib/GLEX07S.so"; }

void PrintOutcome(const qrv::RunOutcome& outcome) {
  std::cout << "Result:  " << outcome.result_text << "\n";
  std::cout << "Message: " << outcome.message_text << "\n";
  if (outcome.raised) std::cerr << "qrvbatch: the job raised: " << outcome.error << "\n";
}

int RunEntry(const std::string& entry_path, const std::string& plugin) {
  qrv::Variant params;
  try {
    params = qrv::ReadEntryFile(entry_path);
  } catch (const std::exception& e) {
    std::cerr << "qrvbatch: " << e.what() << "\n";
    return 2;
  }
  qrv::RunOutcome outcome = qrv::RunPlugin(plugin, params);
  if (!outcome.loaded) {
    std::cerr << "qrvbatch: " << outcome.load_error << "\n";
    return 2;
  }
  PrintOutcome(outcome);
  return qrv::ExitStatus(outcome);
}

// Lines of a file written with CR LF, the end-mark line not counted.
long CountRecords(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string line;
  long n = 0;
  while (std::getline(in, line)) {
    if (line != "\x1a\r") ++n;
  }
  return n;
}

std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      if (e->d_name[0] != '.') names.push_back(e->d_name);
    }
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

int RunDemo(std::string dir, bool setup_only, const std::string& postgresql, const std::string& plugin) {
  if (dir.empty()) dir = ExecutableDir() + "/../demo";
  char resolved[PATH_MAX];
  std::string lib_dir = ExecutableDir() + "/../lib";
  if (realpath(lib_dir.c_str(), resolved) != nullptr) lib_dir = resolved;
  qrv::InstallationPaths paths;
  try {
    qrv::InstallationOptions options;
    options.dir = dir;
    options.lib_dir = lib_dir;
    options.postgresql = postgresql;
    if (!postgresql.empty()) std::cout << "Loading the demo company into PostgreSQL...\n" << std::flush;
    paths = qrv::CreateInstallation(options);
  } catch (const std::exception& e) {
    std::cerr << "qrvbatch: cannot set up the demo installation in " << dir << ": " << e.what() << "\n";
    return 2;
  }
  std::cout << "Demo installation: " << paths.dir << "\n";
  std::cout << "  registry file:   " << paths.registry_file << "\n";
  std::cout << "  queue entry:     " << paths.entry_file << "\n";
  if (setup_only) return 0;
  setenv("QRV_REGISTRY", paths.registry_file.c_str(), 1);
  int status = RunEntry(paths.entry_file, plugin);
  std::cout << "Interface files in " << paths.output_dir << ":\n";
  for (const std::string& name : FilesIn(paths.output_dir)) {
    std::cout << "  " << name << "  (" << CountRecords(paths.output_dir + name) << " lines)\n";
  }
  std::cout << "Run logs in " << paths.log_dir << ":\n";
  for (const std::string& name : FilesIn(paths.log_dir)) std::cout << "  " << name << "\n";
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"qrvbatch: runs batch plug-ins of the application server"};
  app.require_subcommand(1);
  std::string plugin = DefaultPlugin();

  std::string entry;
  CLI::App* run = app.add_subcommand("run", "Run one queue entry (a JSON parameter array) through a plug-in");
  run->add_option("ENTRY", entry, "queue entry file")->required();
  run->add_option("--plugin", plugin, "plug-in library (default: GLEX07S.so beside the host)");

  std::string demo_dir;
  bool setup_only = false;
  CLI::App* demo = app.add_subcommand("demo", "Create the demo installation and run its export");
  demo->add_option("DIR", demo_dir, "installation directory (default: build/demo)");
  demo->add_flag("--setup-only", setup_only, "create the installation without running the export");
  std::string postgresql;
  demo->add_option("--postgresql", postgresql,
                   "load the demo company into this PostgreSQL database (an ODBC connection string: "
                   "DRIVER={PostgreSQL Unicode};Servername=HOST;Port=5432;Database=DB;UID=USER;PWD=PASSWORD) "
                   "and export from there");
  demo->add_option("--plugin", plugin, "plug-in library (default: GLEX07S.so beside the host)");

  std::string password;
  CLI::App* scramble = app.add_subcommand(
      "scramble", "Print the scrambled form of a database password for the server profile (XXXXXX=...)");
  scramble->add_option("PASSWORD", password, "the password (default: one line read from standard input)");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    int code = app.exit(e);
    return code == 0 ? 0 : 2;
  }
  if (*run) return RunEntry(entry, plugin);
  if (*scramble) {
    if (scramble->count("PASSWORD") == 0 && !std::getline(std::cin, password)) password.clear();
    std::cout << qrv::EncodePassword(password) << "\n";
    return 0;
  }
  return RunDemo(demo_dir, setup_only, postgresql, plugin);
}
