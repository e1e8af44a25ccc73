// Test-only: a real installation in a temporary directory for end-to-end runs
// of the real host and plug-in: a registry file (QRV_REGISTRY points at it
// while the fixture lives), a server profile with a scrambled password, a
// SQLite system database and a company database made from the ERP schema,
// and the services library registered. Never for production code.
#ifndef QRV_TESTS_E2E_INSTALLATION_H_
#define QRV_TESTS_E2E_INSTALLATION_H_

#include <string>
#include <vector>

#include "host/plugin_runner.h"
#include "platform/variant.h"

namespace qrv::testing {

struct E2EOptions {
  std::string company = "C1";
  std::string database = "DEMO01";
  std::string user = "ADMIN";
  std::string db_code_page = "936";
  // Through the SQLite ODBC driver instead of the embedded SQLite: then all
  // tables live in one database, which the database name "main" addresses.
  bool odbc = false;
  bool register_services = true;
  bool log_path = true;
  // The plug-in that Run and RunHost load; empty: the first build's.
  std::string plugin;
};

// The two builds of the plug-in, for tests that run against both.
enum class PluginBuild { kFirst, kSecond };
std::string PluginPathOf(PluginBuild build);
// "First" or "Second", for test names.
std::string PluginBuildName(PluginBuild build);

class E2EInstallation {
 public:
  explicit E2EInstallation(E2EOptions options = {});
  ~E2EInstallation();

  const std::string& Root() const { return root_; }
  std::string ServerPath() const { return root_ + "/srv/"; }
  std::string LogDir() const { return root_ + "/srv/BatchLog/"; }
  std::string OutputDir() const { return ServerPath() + "S_DATA/" + options_.user + "/"; }
  const E2EOptions& Options() const { return options_; }

  // Loads the system and the company database into the PostgreSQL database
  // of `connection` (an ODBC connection string with Database, and UID/PWD
  // when needed; the company database becomes schema Options().database) and
  // points the installation at it: the alias reaches the server through
  // ODBC, the profile names kind POSTGRESQL, the server database and user.
  // Raises on failure. Later ExecCompany/ExecSystem calls change the SQLite
  // files only.
  void MoveToPostgresql(const std::string& connection) const;

  // Runs SQL (several statements) on the company or the system database.
  void ExecCompany(const std::string& sql);
  void ExecSystem(const std::string& sql);

  // The job's parameter array with the given file names and year; the date
  // range is a range form from begin to end (both empty: no condition).
  Variant ExportParams(const std::string& year = "2003", const std::string& log_switch = "Y",
                       const Variant& date_range = Variant()) const;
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

  // Reads a file whole; "" when missing.
  static std::string ReadFile(const std::string& path);
  // Runs a shell command; its exit status (-1 when it did not exit
  // normally), its standard output in *out when out is given.
  static int RunCommand(const std::string& command, std::string* out);
  static bool Exists(const std::string& path);
  // The first build's plug-in.
  static std::string PluginPath();

 private:
  // Writes the registry file (with the alias section given) and the profile.
  void WriteConfiguration(const std::string& alias, const std::string& user, const std::string& password,
                          const std::string& kind, const std::string& database) const;

  E2EOptions options_;
  std::string root_;
  std::string company_db_;
  std::string system_db_;
};

// Encodes UTF-8 text in code page 936 (for stating expected file bytes).
std::string Gbk(const std::string& utf8);

}  // namespace qrv::testing

#endif  // QRV_TESTS_E2E_INSTALLATION_H_
