// Test-only: a real installation in a temporary directory: a registry file
// (QRV_REGISTRY points at it while the object lives), a server profile with a
// scrambled password, a SQLite system database and a company database made
// from the ERP schema, and the services library registered. Never for
// production code. It links nothing of the host, so that the framework's
// tests can use it; e2e_installation.h adds the runs of the real plug-in and
// host.
#ifndef QRV_TESTS_SUPPORT_TEST_INSTALLATION_H_
#define QRV_TESTS_SUPPORT_TEST_INSTALLATION_H_

#include <string>

#include "platform/variant.h"
#include "tests/support/files.h"
#include "tests/support/registry_file.h"
#include "tests/support/temp_dir.h"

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
  // The plug-in that E2EInstallation's Run and RunHost load; empty: the
  // first build's.
  std::string plugin;
};

// Options of an installation reached through the SQLite ODBC driver.
E2EOptions ThroughOdbc();

class TestInstallation {
 public:
  explicit TestInstallation(E2EOptions options = {});
  TestInstallation(const TestInstallation&) = delete;
  TestInstallation& operator=(const TestInstallation&) = delete;

  const std::string& Root() const { return root_; }
  std::string ServerPath() const { return root_ + "/srv/"; }
  std::string LogDir() const { return root_ + "/srv/BatchLog/"; }
  std::string OutputDir() const { return ServerPath() + "S_DATA/" + options_.user + "/"; }
  const E2EOptions& Options() const { return options_; }

  // Loads the system and the company database into the PostgreSQL database
  // of `connection` (an ODBC connection string with Database, and UID/PWD
  // when needed; the company database becomes schema Options().database) and
  // points the installation at it: the alias reaches the server through
  // ODBC (through libpq, the native driver, when libpq), the profile names
  // kind POSTGRESQL, the server database and user. Raises on failure. Later
  // ExecCompany/ExecSystem calls change the SQLite files only.
  void MoveToPostgresql(const std::string& connection, bool libpq = false) const;

  // Runs SQL (several statements) on the company or the system database.
  void ExecCompany(const std::string& sql);
  void ExecSystem(const std::string& sql);

  // The job's parameter array with the given file names and year; the date
  // range is a range form from begin to end (both empty: no condition).
  Variant ExportParams(const std::string& year = "2003", const std::string& log_switch = "Y",
                       const Variant& date_range = Variant()) const;

 private:
  // Writes the registry file (with the alias section given) and the profile.
  void WriteConfiguration(const std::string& alias, const std::string& user, const std::string& password,
                          const std::string& kind, const std::string& database) const;

  E2EOptions options_;
  TempDir dir_;
  std::string root_;
  ScopedRegistry registry_;
  std::string company_db_;
  std::string system_db_;
};

// Encodes UTF-8 text in code page 936 (for stating expected file bytes).
std::string Gbk(const std::string& utf8);

}  // namespace qrv::testing

#endif  // QRV_TESTS_SUPPORT_TEST_INSTALLATION_H_
