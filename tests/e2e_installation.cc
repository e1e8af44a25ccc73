/*
 * Builds a throwaway installation for end-to-end runs. The constructor makes a temporary root,
 * applies the schema to the system database and, unless odbc is set, to a separate company
 * database, then seeds rows and writes the registry file and profile through WriteConfiguration.
 * Run loads the plug-in in this process through RunPlugin, and RunHost starts the qrvbatch binary
 * through a shell. MoveToPostgresql rewrites only the configuration after loading the data
 * elsewhere. QRV_REGISTRY is process-wide: each constructor overwrites it and each destructor
 * unsets it, so overlapping instances share whichever value was set last.
 */
#include "tests/e2e_installation.h"

#include <glob.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "demo/postgresql_load.h"
#include "platform/codepage.h"
#include "profile/password.h"

namespace qrv::testing {

namespace {

// Throws rather than returning "" so that a missing QRV_BUILD_DIR or QRV_SCHEMA fails with the
// variable named, not with a wrong path.
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  if (v == nullptr) throw std::runtime_error(std::string("environment variable ") + name + " is not set");
  return v;
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// sqlite3_open creates the file when absent. The error text is copied and the handle closed before
// throwing, so a failing statement leaves nothing open.
void ExecOn(const std::string& db_path, const std::string& sql) {
  sqlite3* db = nullptr;
  if (sqlite3_open(db_path.c_str(), &db) != SQLITE_OK) throw std::runtime_error("cannot open " + db_path);
  char* err = nullptr;
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
  std::string message = err ? err : "";
  sqlite3_free(err);
  sqlite3_close(db);
  if (rc != SQLITE_OK) throw std::runtime_error("SQL failed on " + db_path + ": " + message + "\n" + sql);
}

// Takes the first match of the glob, or "" when there is none. In that case the ODBC connection
// string carries an empty DRIVER= value.
std::string OdbcDriver() {
  glob_t g;
  std::string found;
  if (glob("/usr/lib/*/odbc/libsqlite3odbc.so", 0, nullptr, &g) == 0 && g.gl_pathc > 0) found = g.gl_pathv[0];
  globfree(&g);
  return found;
}

// Registry string values escape backslashes and quotes.
std::string RegValue(const std::string& v) {
  // Prefixes each backslash and quote with a backslash and wraps the result in quotes: a\b"c
  // becomes "a\\b\"c".
  std::string out;
  for (char c : v) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return "\"" + out + "\"";
}

}  // namespace

std::string E2EInstallation::PluginPath() { return PluginPathOf(PluginBuild::kFirst); }

std::string PluginPathOf(PluginBuild build) {
  return Env("QRV_BUILD_DIR") + (build == PluginBuild::kSecond ? "/lib/second-build/GLEX07S.so" : "/lib/GLEX07S.so");
}

std::string PluginBuildName(PluginBuild build) { return build == PluginBuild::kSecond ? "Second" : "First"; }

E2EInstallation::E2EInstallation(E2EOptions options) : options_(std::move(options)) {
  if (options_.plugin.empty()) options_.plugin = PluginPath();
  // mkdtemp replaces the trailing XXXXXX in place. That is why the template is a writable
  // std::string and not a literal.
  std::string tmpl = std::filesystem::temp_directory_path().string() + "/qrve2eXXXXXX";
  if (mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  root_ = tmpl;
  std::filesystem::create_directories(root_ + "/srv/data");
  system_db_ = root_ + "/srv/data/system.db";
  // With odbc both paths are the same file, so ExecCompany writes to the system database and the
  // schema is applied only once.
  company_db_ = options_.odbc ? system_db_ : root_ + "/srv/data/" + options_.database + ".db";

  std::ifstream schema_in(Env("QRV_SCHEMA"));
  std::stringstream schema;
  schema << schema_in.rdbuf();
  ExecOn(system_db_, schema.str());
  if (company_db_ != system_db_) ExecOn(company_db_, schema.str());
  // Gives the company SYS015 '01' and SYS016 '1' in CMSSY. These rows must go into the system
  // database, which GetSysInfo reads.
  ExecSystem(
      "INSERT INTO MSGCHT VALUES ('B','100016','未指定SQL命令');"
      "INSERT INTO MSGCHT VALUES ('B','100017','无符合的信息!!');"
      "INSERT INTO MSGCHT VALUES ('B','100050','存档失败!');"
      "INSERT INTO CMSSY VALUES ('" + options_.company + "','SYS015','01');"
      "INSERT INTO CMSSY VALUES ('" + options_.company + "','SYS016','1');");
  // Adds the job's user to ADMMF, in the company database.
  ExecCompany("INSERT INTO ADMMF (MF001,MF002,MF004) VALUES ('" + options_.user + "','管理员','G1');");

  std::string alias;
  if (options_.odbc) {
    alias = "[HKEY_LOCAL_MACHINE\\Software\\QRV\\Aliases\\QRVTEST]\r\n\"DRIVER\"=\"ODBC\"\r\n"
            "\"CONNECTION STRING\"=" +
            RegValue("DRIVER=" + OdbcDriver() + ";Database=" + system_db_) + "\r\n";
  } else {
    alias = "[HKEY_LOCAL_MACHINE\\Software\\QRV\\Aliases\\QRVTEST]\r\n\"DRIVER\"=\"SQLITE\"\r\n\"PATH\"=" +
            RegValue(system_db_) + "\r\n\"SERVER NAME\"=\"localhost\"\r\n";
  }
  // The profile always starts as SQLITE with user sa and password "secret". MoveToPostgresql
  // writes it again with the server's values.
  WriteConfiguration(alias, "sa", "secret", "SQLITE", options_.database);
  // The overwrite flag 1 makes this instance's registry win over any earlier value.
  setenv("QRV_REGISTRY", (root_ + "/registry.reg").c_str(), 1);
}

void E2EInstallation::WriteConfiguration(const std::string& alias, const std::string& user,
                                         const std::string& password, const std::string& kind,
                                         const std::string& database) const {
  std::string services;
  // With register_services off no class entries are written, so creating those objects by
  // identifier finds no registration.
  if (options_.register_services) {
    const std::string lib = Env("QRV_BUILD_DIR") + "/lib/qrvservices.so";
    for (const char* id : {"TallyS.Class1", "VarKeepS.Class1", "CheckerS.Class1", "TxnHub.TxnManager",
                           "LingoC.Class1", "LingoS.Class1"}) {
      services += std::string("[HKEY_CLASSES_ROOT\\") + id + "\\InprocServer32]\r\n@=" + RegValue(lib) + "\r\n\r\n";
    }
  }
  WriteText(root_ + "/registry.reg",
            "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\QRV\\Quintor]\r\n"
            "\"ServerPath\"=" + RegValue(root_ + "/srv") + "\r\n\"ProfileType\"=\"0\"\r\n\r\n" + alias + "\r\n" +
                services);
  // The password reaches the profile only in the form EncodePassword gives it.
  std::string ini = "[CodePage]\r\nUICodePage=936\r\nDBCodePage=" + options_.db_code_page +
                    "\r\n[DBE Setting]\r\nMainAlias=QRVTEST\r\nMainUserName=" + user +
                    "\r\nXXXXXX=" + EncodePassword(password) + "\r\nMainDBType=" + kind +
                    "\r\nMainDBName=" + database + "\r\n";
  // Without log_path the profile has no BATCH section at all.
  if (options_.log_path) ini += "[BATCH Setting]\r\nBATCHPath=" + root_ + "/srv/BatchLog\r\n";
  WriteText(root_ + "/srv/QuintorS.ini", ini);
}

void E2EInstallation::MoveToPostgresql(const std::string& connection) const {
  PostgresqlLoad load;
  load.connection = SplitPostgresqlConnection(connection);
  load.system_db = system_db_;
  load.company_db = company_db_;
  load.schema = options_.database;
  LoadIntoPostgresql(load);
  const std::string alias =
      "[HKEY_LOCAL_MACHINE\\Software\\QRV\\Aliases\\QRVTEST]\r\n\"DRIVER\"=\"ODBC\"\r\n"
      "\"CONNECTION STRING\"=" +
      RegValue(load.connection.alias_connection) + "\r\n";
  WriteConfiguration(alias, load.connection.user, load.connection.password, "POSTGRESQL",
                     load.connection.database);
}

// Unsets the variable before removing the tree. The error_code overload keeps remove_all from
// throwing out of the destructor.
E2EInstallation::~E2EInstallation() {
  unsetenv("QRV_REGISTRY");
  std::error_code ec;
  std::filesystem::remove_all(root_, ec);
}

void E2EInstallation::ExecCompany(const std::string& sql) { ExecOn(company_db_, sql); }
void E2EInstallation::ExecSystem(const std::string& sql) { ExecOn(system_db_, sql); }

Variant E2EInstallation::ExportParams(const std::string& year, const std::string& log_switch,
                                      const Variant& date_range) const {
  // The job array has eleven slots: the date range sits at index 8 and the log switch at 9. For
  // ExportParams("2003", "N") that gives ["", "MS.TXT", "ORG-1", "V1", "KM.TXT", "YE.TXT", "2003",
  // "PZ.TXT", Empty, "N", ""].
  Variant job = Variant::ArrayOf({Variant(""), Variant("MS.TXT"), Variant("ORG-1"), Variant("V1"), Variant("KM.TXT"),
                                  Variant("YE.TXT"), Variant(year), Variant("PZ.TXT"), date_range, Variant(log_switch),
                                  Variant("")});
  // Outer order: job number "0001", company, user, the job array, database, then "A". The log file
  // name 0001A.htm is built from the first and last of these.
  return Variant::ArrayOf({Variant("0001"), Variant(options_.company), Variant(options_.user), job,
                           Variant(options_.database), Variant("A")});
}

RunOutcome E2EInstallation::Run(const Variant& params) const { return RunPlugin(options_.plugin, params); }

RunOutcome E2EInstallation::Run(const Variant& params, const std::string& plugin) const {
  return RunPlugin(plugin, params);
}

int E2EInstallation::RunHost(const std::string& entry_json, std::string* out) const {
  return RunHost(entry_json, out, "");
}

int E2EInstallation::RunHost(const std::string& entry_json, std::string* out, const std::string& extra_args,
                             const std::string& env) const {
  // Each call overwrites the same entry.json under the root.
  const std::string entry = root_ + "/entry.json";
  WriteText(entry, entry_json);
  // The entry and plug-in paths are single-quoted. extra_args and env are left bare so the shell
  // splits them into words, and 2>&1 puts standard error into *out as well.
  const std::string cmd = (env.empty() ? "" : "env " + env + " ") + Env("QRV_BUILD_DIR") + "/bin/qrvbatch run '" +
                          entry + "' --plugin '" + options_.plugin + "' " + extra_args + " 2>&1";
  return RunCommand(cmd, out);
}

int E2EInstallation::RunCommand(const std::string& command, std::string* out) {
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return -1;
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
  int status = pclose(p);
  if (out) *out = text;
  // Gives -1 both when popen fails and when the command ends by a signal instead of exiting.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string E2EInstallation::ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool E2EInstallation::Exists(const std::string& path) { return std::filesystem::exists(path); }

std::string Gbk(const std::string& utf8) {
  std::string out;
  std::string bad;
  // Throws with the part of the text that code page 936 cannot hold, so a wrong expected literal
  // shows which characters it contains.
  if (!CodePageEncoder::For("936").Encode(utf8, out, &bad)) throw std::runtime_error("not GBK: " + bad);
  return out;
}

}  // namespace qrv::testing
