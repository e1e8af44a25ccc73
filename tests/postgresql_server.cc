#include "tests/postgresql_server.h"

#include <glob.h>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "tests/support/files.h"

namespace qrv::testing {

namespace {

// The first match of a glob pattern after sorting ("" for none); the last
// one when `last`.
std::string Glob(const std::string& pattern, bool last) {
  glob_t g;
  std::string found;
  if (glob(pattern.c_str(), 0, nullptr, &g) == 0 && g.gl_pathc > 0)
    found = g.gl_pathv[last ? g.gl_pathc - 1 : 0];
  globfree(&g);
  return found;
}

// Runs a shell command; its output (standard output and error) and status.
int Run(const std::string& command, std::string* output) { return RunCommand(command + " 2>&1", output); }

}  // namespace

std::string PostgresqlServer::AsServerUser(const std::string& command) const {
  if (geteuid() != 0) return command;
  return "runuser -u postgres -- " + command;
}

void PostgresqlServer::Start() {
  // The highest installed version.
  bin_ = Glob("/usr/lib/postgresql/*/bin/initdb", true);
  if (bin_.empty())
    throw std::runtime_error(
        "PostgreSQL is not installed: no /usr/lib/postgresql/<version>/bin/initdb "
        "(apt-get install postgresql)");
  bin_ = bin_.substr(0, bin_.size() - std::string("/initdb").size());

  // Under /tmp whatever TMPDIR says: the server's user must reach the
  // directory, and the socket's path must stay short.
  std::string tmpl = "/tmp/qrvpgXXXXXX";
  if (mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  dir_ = tmpl;
  if (geteuid() == 0) {
    const passwd* pw = getpwnam("postgres");
    if (pw == nullptr) throw std::runtime_error("there is no system user \"postgres\" to run the server as");
    if (chown(dir_.c_str(), pw->pw_uid, pw->pw_gid) != 0)
      throw std::runtime_error("cannot hand " + dir_ + " to the user postgres");
  }

  std::string out;
  if (Run(AsServerUser(bin_ + "/initdb -D " + dir_ + "/data -A trust -U postgres -E UTF8 --no-locale"),
          &out) != 0)
    throw std::runtime_error("initdb failed:\n" + out);
  // Durability settings off: the cluster lives as long as the tests.
  const std::string options = "-c listen_addresses='' -c unix_socket_directories='" + dir_ +
                              "' -p 5432 -c fsync=off -c synchronous_commit=off -c full_page_writes=off";
  if (Run(AsServerUser(bin_ + "/pg_ctl -D " + dir_ + "/data -w -t 60 -l " + dir_ + "/server.log -o \"" +
                       options + "\" start"),
          &out) != 0)
    throw std::runtime_error("pg_ctl start failed:\n" + out + "\n" + ReadFile(dir_ + "/server.log"));
  running_ = true;
  Psql("CREATE DATABASE qrv ENCODING 'UTF8' TEMPLATE template0");
}

void PostgresqlServer::Stop() {
  // The postmaster's pid is the first line of its pid file; its children
  // are the server's other processes, client backends among them.
  std::string pid_file = ReadFile(dir_ + "/data/postmaster.pid");
  const int postmaster = std::atoi(pid_file.c_str());
  if (postmaster <= 0) throw std::runtime_error("no postmaster.pid in " + dir_ + "/data");
  if (kill(postmaster, SIGSTOP) != 0) throw std::runtime_error("cannot stop the postmaster");
  stopped_.push_back(postmaster);
  const std::string task = "/proc/" + std::to_string(postmaster) + "/task/" + std::to_string(postmaster);
  std::istringstream children(ReadFile(task + "/children"));
  for (int child; children >> child;) {
    if (kill(child, SIGSTOP) == 0) stopped_.push_back(child);
  }
}

void PostgresqlServer::Continue() {
  for (int pid : stopped_) kill(pid, SIGCONT);
  stopped_.clear();
}

PostgresqlServer::~PostgresqlServer() {
  Continue();
  if (running_) Run(AsServerUser(bin_ + "/pg_ctl -D " + dir_ + "/data -m immediate -w stop"), nullptr);
  if (!dir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
}

std::string PostgresqlServer::Connection() const {
  std::string driver = Glob("/usr/lib/*/odbc/psqlodbcw.so", false);
  if (driver.empty()) driver = "{PostgreSQL Unicode}";
  return "DRIVER=" + driver + ";Servername=" + dir_ +
         ";Port=5432;Database=qrv;UID=postgres;UseDeclareFetch=1;Fetch=100";
}

std::string PostgresqlServer::PsqlFileCommand(const std::string& script) const {
  return bin_ + "/psql -X -q -v ON_ERROR_STOP=1 -h " + dir_ + " -p 5432 -U postgres -d qrv -f " + script;
}

std::string PostgresqlServer::Psql(const std::string& sql) const {
  const std::string script = dir_ + "/psql-" + std::to_string(getpid()) + ".sql";
  WriteFile(script, sql);
  // CREATE DATABASE runs on the maintenance database.
  const std::string db = sql.rfind("CREATE DATABASE", 0) == 0 ? "postgres" : "qrv";
  std::string out;
  const int rc = Run(bin_ + "/psql -X -q -A -t -v ON_ERROR_STOP=1 -h " + dir_ + " -p 5432 -U postgres -d " +
                         db + " -f " + script,
                     &out);
  std::filesystem::remove(script);
  if (rc != 0) throw std::runtime_error("psql failed on\n" + sql + "\n" + out);
  return out;
}

}  // namespace qrv::testing
