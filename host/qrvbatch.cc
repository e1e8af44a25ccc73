// qrvbatch: the host. Loads a batch plug-in and runs one queue entry, or sets
// up the demo installation and runs its export.
//
//   qrvbatch run ENTRY.json [--plugin FILE] [--window] [--progress-fd N]
//   qrvbatch demo [DIR] [--setup-only] [--postgresql CONNECTION [--libpq]]
//   qrvbatch scramble            (the password on standard input)
//   qrvbatch validate DIR [--description FILE] [--code-page 936|950] [--json]
//   qrvbatch --version
#include "host/qrvbatch.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "demo/installation.h"
#include "host/entry_file.h"
#include "host/entry_shape.h"
#include "host/host_paths.h"
#include "host/password_input.h"
#include "host/plugin_runner.h"
#include "host/validate/line_reader.h"
#include "host/validate/validate.h"
#include "platform/end_of_file_mark.h"
#include "platform/env/env.h"
#include "profile/password.h"

namespace {

// The default plug-in is GLEX07S.so in the private library directory; run and demo both start from
// it, and either one's --plugin replaces it.
std::string DefaultPlugin() { return qrv::PrivateLibraryDir() + "/GLEX07S.so"; }

// What --help says after the options: the exit statuses, the environment and
// the progress stream.
constexpr char kHelpFooter[] = R"(Exit status:
  0  the run committed and rolled nothing back
  1  the job raised an exception
  2  usage error, a malformed queue entry or password, or a plug-in that does not load
  3  the job ran but committed nothing (the export failed) or rolled back
  4  validate: errors were found in the files
A run ended by SIGTERM or SIGINT removes its temporary files and ends by that signal.
A run that fails prints the cause of each failure on standard error, one line each, whatever the
log switch of its entry; the result and message texts go to standard output.

Environment:
  QRV_REGISTRY  the registry file of the installation (default /etc/qrv/registry.reg)
  TMPDIR        where the database puts its temporary sort files (default /var/tmp, then /tmp)
  QRV_PROGRESS  where the plug-in shows its progress: "window" a desktop window (needs DISPLAY,
                WAYLAND_DISPLAY or QT_QPA_PLATFORM), "none" nowhere, else a line on a terminal
  QRV_PROGRESS_FD  a file descriptor to which the plug-in writes its progress as JSON lines besides
                that (run --progress-fd sets it)
  QRV_OUTPUT_LOCK_WAIT  seconds an export waits while another one writes into the same output
                directory (default 60)

Progress stream (run --progress-fd N): one JSON object per line, each with the whole state,
  {"phase":"file","file":"PZ.TXT","rows_done":4096,"rows_total":500000,"step":1,"steps":1}
  phase  "start" the batch phase began, "step" its next row, "file" work on a file, "end" it is over
  file   the file being written (null before the first); rows_done, rows_total: its rows written
         and to write (null where not counted or not known); rows_done never decreases within a
         file. step, steps: batch rows done and to do. The outcome is the exit status.)";

// Called only for a plug-in that loaded. The result and message texts go to standard output even
// when Execute raised; the exception's message is added on standard error only then.
void PrintOutcome(const qrv::RunOutcome& outcome) {
  std::cout << "Result:  " << outcome.result_text << "\n";
  std::cout << "Message: " << outcome.message_text << "\n";
  if (outcome.raised) std::cerr << "qrvbatch: the job raised: " << outcome.error << "\n";
}

// Each of the three steps before the outcome (reading the entry file, checking its shape, loading
// the plug-in) returns 2 on failure with one line on standard error. Only a loaded plug-in's
// outcome reaches ExitStatus, which then gives 0, 1 or 3.
int RunEntry(const std::string& entry_path, const std::string& plugin) {
  qrv::Variant params;
  try {
    params = qrv::ReadEntryFile(entry_path);
  } catch (const std::exception& e) {
    std::cerr << "qrvbatch: " << qrv::ErrorText(e) << "\n";
    return 2;
  }
  // An empty problem text means the parameters have an acceptable shape; any other text is
  // reported after the entry file's path.
  if (const std::string problem = qrv::EntryShapeProblem(params); !problem.empty()) {
    std::cerr << "qrvbatch: " << entry_path << ": " << problem << "\n";
    return 2;
  }
  // No try here: RunPlugin reports every failure in the outcome instead of raising.
  qrv::RunOutcome outcome = qrv::RunPlugin(plugin, params);
  if (!outcome.loaded) {
    std::cerr << "qrvbatch: " << outcome.load_error << "\n";
    return 2;
  }
  PrintOutcome(outcome);
  return qrv::ExitStatus(outcome);
}

// Lines of a file written with CR LF, the end-mark line not counted; 0 for
// a file that cannot be read.
long CountRecords(const std::string& path) {
  // A line counts unless it is exactly the end-mark byte ended by CR LF; an end mark ended by LF
  // alone, or by the end of the file, is counted as a line. An exception part-way through leaves
  // the count of the lines read until then.
  long n = 0;
  try {
    qrv::validate::LineReader reader(path);
    qrv::validate::Line line;
    while (reader.Next(line)) {
      const bool end_mark = line.text.size() == 1 && line.text[0] == qrv::kEndOfFileMark &&
                            line.end == qrv::validate::Line::End::kCrLf;
      if (!end_mark) ++n;
    }
  } catch (const std::exception&) {
  }
  return n;
}

// The names in dir that do not begin with a dot, sorted.
std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> names;
  qrv::Env::Default()->GetChildren(dir, &names);
  // Names that are empty or begin with a dot, "." and ".." among them, are dropped. The sort makes
  // the listing come out in the same order on every run.
  std::erase_if(names, [](const std::string& name) { return name.empty() || name[0] == '.'; });
  std::sort(names.begin(), names.end());
  return names;
}

// Resolves the library directory, creates the installation, prints its paths and, unless
// setup_only, runs its queue entry. It then lists the output files with their line counts and the
// log files. The listing follows a failed run too, and the status returned is the run's.
int RunDemo(std::string dir, bool setup_only, const std::string& postgresql, bool libpq,
            const std::string& plugin) {
  // A relative name, so the installation goes into the working directory.
  if (dir.empty()) dir = "qrv-demo";  // in the working directory
  char resolved[PATH_MAX];
  std::string lib_dir = qrv::PrivateLibraryDir();
  // When realpath succeeds, the installation gets the library directory as an absolute path with
  // symbolic links resolved; otherwise it gets the path as PrivateLibraryDir gives it.
  if (realpath(lib_dir.c_str(), resolved) != nullptr) lib_dir = resolved;
  qrv::InstallationPaths paths;
  try {
    qrv::InstallationOptions options;
    options.dir = dir;
    options.lib_dir = lib_dir;
    options.postgresql = postgresql;
    options.postgresql_libpq = libpq;
    // Flushed so that the message shows before the load, which may take a while, starts.
    if (!postgresql.empty()) std::cout << "Loading the demo company into PostgreSQL...\n" << std::flush;
    paths = qrv::CreateInstallation(options);
  } catch (const std::exception& e) {
    std::cerr << "qrvbatch: cannot set up the demo installation in " << dir << ": " << qrv::ErrorText(e)
              << "\n";
    return 2;
  }
  std::cout << "Demo installation: " << paths.dir << "\n";
  std::cout << "  registry file:   " << paths.registry_file << "\n";
  std::cout << "  queue entry:     " << paths.entry_file << "\n";
  if (setup_only) return 0;
  // Overwrites any QRV_REGISTRY the caller set, so that the plug-in, running in this process,
  // reads the demo's registry file. It is set only past the setup_only return, so --setup-only
  // leaves the environment as it was.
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

// All four subcommands share one CLI::App and write into local variables. After parsing, the
// choice is made in a fixed order: --version, run, validate, scramble, demo, and otherwise the
// help text with status 2.
int qrv::QrvbatchMain(int argc, char** argv) {
  CLI::App app{"qrvbatch: runs batch plug-ins of the application server"};
  // Zero subcommands are allowed so that --version works alone, and more than one is refused at
  // parse time; no subcommand without --version falls through to the last lines.
  app.require_subcommand(0, 1);
  app.footer(kHelpFooter);
  bool show_version = false;
  app.add_flag("--version", show_version, "print the version and exit");
  // One variable for both subcommands' --plugin options, so whichever is given replaces the
  // default.
  std::string plugin = DefaultPlugin();

  std::string entry;
  CLI::App* run = app.add_subcommand("run", "Run one queue entry (a JSON parameter array) through a plug-in");
  run->add_option("ENTRY", entry, "queue entry file")->required();
  run->add_option("--plugin", plugin, "plug-in library (default: GLEX07S.so beside the host)");
  bool window = false;
  run->add_flag("--window", window,
                "show the progress in a desktop window (sets QRV_PROGRESS=window for the plug-in); without a "
                "display the progress line is shown instead");
  int progress_fd = -1;
  run->add_option("--progress-fd", progress_fd,
                  "also write the progress as JSON lines to this open file descriptor (see below); the "
                  "terminal line or window stays")
      ->check(CLI::NonNegativeNumber);

  std::string demo_dir;
  bool setup_only = false;
  CLI::App* demo = app.add_subcommand("demo", "Create the demo installation and run its export");
  demo->add_option("DIR", demo_dir, "installation directory (default: ./qrv-demo)");
  demo->add_flag("--setup-only", setup_only, "create the installation without running the export");
  std::string postgresql;
  demo->add_option("--postgresql", postgresql,
                   "load the demo company into this PostgreSQL database (an ODBC connection string: "
                   "DRIVER={PostgreSQL Unicode};Servername=HOST;Port=5432;Database=DB;UID=USER;PWD=PASSWORD) "
                   "and export from there");
  bool libpq = false;
  demo->add_flag("--libpq", libpq,
                 "with --postgresql: export through the native PostgreSQL driver (libpq) instead of ODBC");
  demo->add_option("--plugin", plugin, "plug-in library (default: GLEX07S.so beside the host)");

  std::string password;
  CLI::App* scramble = app.add_subcommand(
      "scramble",
      "Print the scrambled form of a database password for the server profile (XXXXXX=...); the password is "
      "read from standard input, without echo on a terminal: one line of UTF-8 text of at most " +
          std::to_string(qrv::kMaxPasswordBytes) + " bytes, without NUL");
  // Taken only to refuse it: an argument shows in the process list.
  scramble->add_option("PASSWORD", password)->group("");

  // The validate options write straight into the Options handed to Validate.
  qrv::validate::Options check;
  CLI::App* validate = app.add_subcommand(
      "validate",
      "Check a set of interface files for format and consistency (exit 0 valid, 4 errors, 2 usage)");
  validate->add_option("DIR", check.directory, "directory of the interface files")->required();
  validate->add_option("--description", check.description, "description file (default: the one in DIR)");
  // The help text shows whatever code page the Options already hold as the default. Only 936 and
  // 950 get past parsing.
  validate->add_option("--code-page", check.code_page, "code page of the files")
      ->capture_default_str()
      ->check(CLI::IsMember({"936", "950"}));
  validate->add_flag("--json", check.json, "write the report as JSON");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // app.exit prints the help, or the parse error, and returns CLI11's code. That code is 0 for
    // --help, so --help ends with 0 and every real parse error ends with 2, whatever code CLI11
    // gave.
    int code = app.exit(e);
    return code == 0 ? 0 : 2;
  }
  // Tested before any subcommand, so --version given together with one prints the version and runs
  // nothing.
  if (show_version) {
    std::cout << "qrvbatch " << QRV_VERSION << "\n";
    return 0;
  }
  if (*run) {
    // Passed through the environment, which the plug-in loaded into this process reads; an
    // existing QRV_PROGRESS is overwritten.
    if (window) setenv("QRV_PROGRESS", "window", 1);
    if (progress_fd >= 0) {
      // F_GETFD fails only for a descriptor that is not open, so the plug-in is never handed the
      // number of a closed one.
      if (fcntl(progress_fd, F_GETFD) == -1) {
        std::cerr << "qrvbatch: --progress-fd " << progress_fd << ": not an open file descriptor\n";
        return 2;
      }
      setenv("QRV_PROGRESS_FD", std::to_string(progress_fd).c_str(), 1);
      // A reader of the stream that goes away ends the stream, not the run.
      signal(SIGPIPE, SIG_IGN);
    }
    return RunEntry(entry, plugin);
  }
  // Validate's return value is the exit status itself: 0, 4 or 2.
  if (*validate) return qrv::validate::Validate(check, std::cout, std::cerr);
  if (*scramble) {
    // Refused before anything is read from standard input, so no prompt is shown for a command
    // that will fail.
    if (scramble->count("PASSWORD") != 0) {
      std::cerr << "qrvbatch: scramble takes no password argument: it would show in the process list and the "
                   "shell history. Type it when asked, or pipe it to standard input.\n";
      return 2;
    }
    std::string error;
    // One line is read from standard input after the prompt; on failure, error holds the reason
    // and the status is 2.
    if (!qrv::ReadPassword(std::cin, STDIN_FILENO, "Password: ", password, error)) {
      std::cerr << "qrvbatch: " << error << "\n";
      return 2;
    }
    std::cout << qrv::EncodePassword(password) << "\n";
    return 0;
  }
  if (*demo) return RunDemo(demo_dir, setup_only, postgresql, libpq, plugin);
  // Reached only with neither a subcommand nor --version.
  std::cerr << app.help() << "\nqrvbatch: a subcommand is required\n";
  return 2;
}
