/*
 * Builds a throwaway installation under a temporary directory. The constructor creates srv/data,
 * runs the schema file named by QRV_SCHEMA on the system database (and on a separate company
 * database unless ODBC is chosen), seeds a few rows and then writes the registry file and server
 * profile through WriteConfiguration. MoveToPostgresql copies both SQLite files into PostgreSQL
 * and calls WriteConfiguration again, overwriting the same two files with a new alias, credentials
 * and database kind. Gbk is a free helper for tests that compare bytes written in code page 936.
 */
#include "tests/support/test_installation.h"

#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>

#include "demo/postgresql_load.h"
#include "platform/codepage.h"
#include "platform/service_ids.h"
#include "profile/password.h"

namespace qrv::testing {

namespace {

// Throws naming the variable when it is unset; a set but empty value is returned as is.
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  if (v == nullptr) throw std::runtime_error(std::string("environment variable ") + name + " is not set");
  return v;
}

// Opens the file, creating it when absent, and runs every statement in sql in turn; statements
// before a failing one stay applied. The error text is copied before sqlite3_free and the handle
// is closed before throwing, so a failure leaks neither.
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

}  // namespace

E2EOptions ThroughOdbc() {
  E2EOptions options;
  options.odbc = true;
  options.database = "main";
  return options;
}

TestInstallation::TestInstallation(E2EOptions options)
    : options_(std::move(options)), dir_("qrve2e"), root_(dir_.Path()), registry_(root_ + "/registry.reg") {
  std::filesystem::create_directories(root_ + "/srv/data");
  system_db_ = root_ + "/srv/data/system.db";
  // Through ODBC one file holds every table, so both paths name system.db; otherwise database
  // "DEMO01" gives srv/data/DEMO01.db.
  company_db_ = options_.odbc ? system_db_ : root_ + "/srv/data/" + options_.database + ".db";

  const std::string schema = ReadFile(Env("QRV_SCHEMA"));
  ExecOn(system_db_, schema);
  // When both paths are one file, it gets the schema once.
  if (company_db_ != system_db_) ExecOn(company_db_, schema);
  ExecSystem(
      "INSERT INTO MSGCHT VALUES ('B','100016','未指定SQL命令');"
      "INSERT INTO MSGCHT VALUES ('B','100017','无符合的信息!!');"
      "INSERT INTO MSGCHT VALUES ('B','100050','存档失败!');"
      "INSERT INTO CMSSY VALUES ('" +
      options_.company +
      "','SYS015','01');"
      "INSERT INTO CMSSY VALUES ('" +
      options_.company + "','SYS016','1');");
  // The administrator row is keyed by Options().user, the same user that ExportParams and
  // OutputDir use.
  ExecCompany("INSERT INTO ADMMF (MF001,MF002,MF004) VALUES ('" + options_.user + "','管理员','G1');");

  std::string alias;
  if (options_.odbc) {
    // RegString quotes the connection string, which embeds the driver and the system database
    // path, for the registry file.
    alias =
        "[HKEY_LOCAL_MACHINE\\Software\\QRV\\Aliases\\QRVTEST]\r\n\"DRIVER\"=\"ODBC\"\r\n"
        "\"CONNECTION STRING\"=" +
        RegString("DRIVER=" + SqliteOdbcDriver() + ";Database=" + system_db_) + "\r\n";
  } else {
    alias = "[HKEY_LOCAL_MACHINE\\Software\\QRV\\Aliases\\QRVTEST]\r\n\"DRIVER\"=\"SQLITE\"\r\n\"PATH\"=" +
            RegString(system_db_) + "\r\n\"SERVER NAME\"=\"localhost\"\r\n";
  }
  // These SQLite credentials and kind stand until MoveToPostgresql rewrites the profile with the
  // server's.
  WriteConfiguration(alias, "sa", "secret", "SQLITE", options_.database);
}

void TestInstallation::WriteConfiguration(const std::string& alias, const std::string& user,
                                          const std::string& password, const std::string& kind,
                                          const std::string& database) const {
  std::string services;
  // QRV_BUILD_DIR is read only here, so it must be set only when services are registered; each id
  // in kAllProgIds points at the same library.
  if (options_.register_services) {
    const std::string lib = Env("QRV_BUILD_DIR") + "/lib/qrvservices.so";
    for (const char* id : services::kAllProgIds) {
      services += ClassRegistration(id, lib);
    }
  }
  registry_.Write(
      "[HKEY_LOCAL_MACHINE\\Software\\QRV\\Quintor]\r\n"
      "\"ServerPath\"=" +
      RegString(root_ + "/srv") + "\r\n\"ProfileType\"=\"0\"\r\n\r\n" + alias + "\r\n" + services);
  std::string ini = "[CodePage]\r\nUICodePage=936\r\nDBCodePage=" + options_.db_code_page +
                    "\r\n[DBE Setting]\r\nMainAlias=QRVTEST\r\nMainUserName=" + user +
                    "\r\nXXXXXX=" + EncodePassword(password) + "\r\nMainDBType=" + kind +
                    "\r\nMainDBName=" + database + "\r\n";
  // The section appears only with log_path, and names the same srv/BatchLog that LogDir returns.
  if (options_.log_path) ini += "[BATCH Setting]\r\nBATCHPath=" + root_ + "/srv/BatchLog\r\n";
  WriteFile(root_ + "/srv/QuintorS.ini", ini);
  // As an installation keeps a profile that holds a password.
  std::filesystem::permissions(root_ + "/srv/QuintorS.ini",
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

void TestInstallation::MoveToPostgresql(const std::string& connection, bool libpq) const {
  PostgresqlLoad load;
  load.connection = SplitPostgresqlConnection(connection);
  load.system_db = system_db_;
  load.company_db = company_db_;
  load.schema = options_.database;
  LoadIntoPostgresql(load);
  const std::string alias =
      "[HKEY_LOCAL_MACHINE\\Software\\QRV\\Aliases\\QRVTEST]\r\n\"DRIVER\"=\"" +
      std::string(libpq ? "POSTGRESQL" : "ODBC") + "\"\r\n\"CONNECTION STRING\"=" +
      RegString(libpq ? load.connection.LibpqAddress() : load.connection.alias_connection) + "\r\n";
  WriteConfiguration(alias, load.connection.user, load.connection.password, "POSTGRESQL",
                     load.connection.database);
}

void TestInstallation::ExecCompany(const std::string& sql) { ExecOn(company_db_, sql); }
void TestInstallation::ExecSystem(const std::string& sql) { ExecOn(system_db_, sql); }

Variant TestInstallation::ExportParams(const std::string& year, const std::string& log_switch,
                                       const Variant& date_range) const {
  // Eleven elements: year at index 6, date_range at 8 and log_switch at 9.
  Variant job = Variant::ArrayOf({Variant(""), Variant("MS.TXT"), Variant("ORG-1"), Variant("V1"),
                                  Variant("KM.TXT"), Variant("YE.TXT"), Variant(year), Variant("PZ.TXT"),
                                  date_range, Variant(log_switch), Variant("")});
  // The same six-element layout as Params in test_job.h, filled from the installation's options.
  return Variant::ArrayOf({Variant("0001"), Variant(options_.company), Variant(options_.user), job,
                           Variant(options_.database), Variant("A")});
}

std::string Gbk(const std::string& utf8) {
  std::string out;
  std::string bad;
  // bad collects the text that could not be encoded, for the error message.
  if (!CodePageEncoder::For("936").Encode(utf8, out, &bad)) throw std::runtime_error("not GBK: " + bad);
  return out;
}

}  // namespace qrv::testing
