// Test-only: a PostgreSQL server of its own for the tests that export from a
// server database. Never for production code.
//
// Start() runs initdb into a new temporary directory and starts the server
// with pg_ctl, listening on a Unix socket in that directory only (no TCP
// port), with trust authentication for the user "postgres" and one database
// "qrv" in UTF8. The programs come from Debian's version directory
// (/usr/lib/postgresql/<version>/bin), which is not on the PATH. As root they
// run as the "postgres" system user through runuser, as the server refuses to
// run as root. The destructor stops the server and removes the directory.
#ifndef QRV_TESTS_POSTGRESQL_SERVER_H_
#define QRV_TESTS_POSTGRESQL_SERVER_H_

#include <string>
#include <vector>

namespace qrv::testing {

class PostgresqlServer {
 public:
  PostgresqlServer() = default;
  ~PostgresqlServer();
  PostgresqlServer(const PostgresqlServer&) = delete;
  PostgresqlServer& operator=(const PostgresqlServer&) = delete;

  // Starts the server. Raises std::runtime_error naming the step that failed
  // and the server's log; the tests then fail, they are not skipped.
  void Start();
  bool Running() const { return running_; }

  // The ODBC connection string of database "qrv" (psqlODBC named by its
  // library, reading results through a cursor in blocks of 100 rows).
  std::string Connection() const;
  // Runs SQL through psql on database "qrv"; returns its output (unaligned,
  // tuples only). Raises when psql fails.
  std::string Psql(const std::string& sql) const;
  // The command line that runs psql on database "qrv" with the given script
  // file, for a process the test starts itself.
  std::string PsqlFileCommand(const std::string& script) const;

  const std::string& Dir() const { return dir_; }

  // Stops every process of the server (SIGSTOP): its connections stay open
  // but nothing answers, as on a server that hangs. Continue() resumes them;
  // the destructor does too.
  void Stop();
  void Continue();

 private:
  std::string AsServerUser(const std::string& command) const;

  std::string dir_;
  std::string bin_;
  bool running_ = false;
  std::vector<int> stopped_;  // process ids
};

}  // namespace qrv::testing

#endif  // QRV_TESTS_POSTGRESQL_SERVER_H_
