/*
 * Builds a demo installation in a directory. InstallationPathsFor validates the options and
 * derives every path. CreateInstallation then creates the directories and builds the system and
 * company SQLite databases into ".new" files, one transaction each. With a PostgreSQL connection
 * it loads those files into the server. It then writes the profile, registry and entry texts, and
 * finally renames the databases into place or, for a server, deletes them. The databases are built
 * before any text file is written, so a ledger failure leaves an earlier installation's files
 * untouched. The text builders share one ServerDatabase value, which picks among the SQLite, ODBC
 * and libpq forms.
 */
#include "demo/installation.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "demo/erp_schema.h"
#include "demo/postgresql_load.h"
#include "demo/sample_ledger.h"
#include "demo/sqlite_file.h"
#include "platform/env/env.h"
#include "platform/exception.h"
#include "platform/json_text.h"
#include "platform/os.h"
#include "platform/plain_names.h"
#include "platform/service_ids.h"
#include "profile/db_kind.h"
#include "profile/password.h"

namespace qrv {

namespace {

namespace fs = std::filesystem;

// kAlias names the alias in both the registry and the profile's MainAlias. The password is used
// only in the SQLite branch of the profile.
constexpr char kAlias[] = "QRVDEMO";
constexpr char kDatabasePassword[] = "demo";
constexpr char kUserGroup[] = "FIN";

// Rejects "", "." and "..", then tests byte by byte. Without allow_more only identifier characters
// pass. With it, '-', '.' and any byte from 0x80 up also pass, so UTF-8 names are accepted. "a/b"
// fails in both modes, because '/' is not among the extra characters.
bool IsPlainName(const std::string& s, bool allow_more) {
  if (s.empty() || s == "." || s == "..") return false;
  for (unsigned char c : s) {
    bool ok = IsIdentifierChar(static_cast<char>(c));
    // File-name parts may also hold "-", "." and non-ASCII characters.
    if (!ok && allow_more) ok = c == '-' || c == '.' || c >= 0x80;
    if (!ok) return false;
  }
  return true;
}

// fail throws, so only the first invalid option is reported. The company is only checked for being
// non-empty, because no path is built from it.
void CheckOptions(const InstallationOptions& o) {
  auto fail = [](const std::string& what) { throw Exception("Invalid installation option: " + what); };
  if (o.dir.empty()) fail("no installation directory given");
  if (o.lib_dir.empty()) fail("no library directory given");
  if (o.company.empty()) fail("the company identifier is empty");
  // The database name becomes a file name and an SQLite schema name.
  if (!IsPlainName(o.database, false)) {
    fail("database name '" + o.database + "' must be letters, digits and '_' only");
  }
  if (!IsPlainName(o.user, true)) fail("user '" + o.user + "' cannot name a directory");
  // Queue id and suffix are checked joined because together they form the run log's file name; an
  // empty queue id with a non-empty suffix passes.
  if (!IsPlainName(o.queue_id + o.log_suffix, true)) {
    fail("queue identifier and log suffix '" + o.queue_id + o.log_suffix + "' cannot name a file");
  }
  // Exactly four ASCII digits; "03" and "2O03" fail. FillCompanyBase's std::stoi and its snprintf
  // buffer sizes rely on this.
  if (o.year.size() != 4 || o.year.find_first_not_of("0123456789") != std::string::npos) {
    fail("year '" + o.year + "' is not four digits");
  }
}

// lexically_normal drops "." and ".." parts and can leave a trailing '/'. The loop strips it but
// keeps a lone "/", so "inst/" under /tmp gives "/tmp/inst".
std::string Absolute(const std::string& path) {
  std::string s = fs::absolute(fs::path(path)).lexically_normal().string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

// A registry file string: backslash and double quote escaped.
std::string RegString(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

// The server database of a PostgreSQL installation; empty for SQLite.
struct ServerDatabase {
  bool used = false;
  bool libpq = false;  // the alias's driver: POSTGRESQL, else ODBC
  PostgresqlConnection connection;
};

// Case-insensitive test for "key=" at the start or after ';' or ' '. Example: for "fetch", the
// "fetch=" inside "UseDeclareFetch=1" follows an 'e', so the search continues past it. lower_key
// must already be lower case.
bool HasKey(const std::string& connection, const std::string& lower_key) {
  std::string lower = connection;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (size_t at = lower.find(lower_key + "="); at != std::string::npos;
       at = lower.find(lower_key + "=", at + 1)) {
    if (at == 0 || lower[at - 1] == ';' || lower[at - 1] == ' ') return true;
  }
  return false;
}

// The alias reads results through a server cursor, a block of rows at a time,
// unless the connection says otherwise: the driver would otherwise hold a
// whole result in memory before the first row is read.
std::string WithCursorReads(std::string connection) {
  // Adds ';' only when the string is non-empty and lacks one. Example: "Database=d" becomes
  // "Database=d;UseDeclareFetch=1;Fetch=1000".
  auto add = [&connection](const char* part) {
    if (!connection.empty() && connection.back() != ';') connection += ';';
    connection += part;
  };
  if (!HasKey(connection, "usedeclarefetch")) add("UseDeclareFetch=1");
  if (!HasKey(connection, "fetch")) add("Fetch=1000");
  return connection;
}

// Lines end in CR LF. The alias gets one of three driver sections. Every prog id in
// services::kAllProgIds gets an InprocServer32 entry pointing at qrvservices.so under lib_dir.
std::string RegistryText(const InstallationPaths& p, const std::string& lib_dir,
                         const ServerDatabase& server) {
  std::string t = "Windows Registry Editor Version 5.00\r\n\r\n";
  t += "[HKEY_LOCAL_MACHINE\\Software\\QRV\\Quintor]\r\n";
  t += "\"ServerPath\"=" + RegString(p.dir + "/server") + "\r\n";
  t += "\"ProfileType\"=\"0\"\r\n\r\n";
  t += std::string("[HKEY_LOCAL_MACHINE\\Software\\QRV\\Aliases\\") + kAlias + "]\r\n";
  if (server.used && server.libpq) {
    t += "\"DRIVER\"=\"POSTGRESQL\"\r\n";
    t += "\"CONNECTION STRING\"=" + RegString(server.connection.LibpqAddress()) + "\r\n";
  } else if (server.used) {
    t += "\"DRIVER\"=\"ODBC\"\r\n";
    t += "\"CONNECTION STRING\"=" + RegString(server.connection.alias_connection) + "\r\n";
  } else {
    t += "\"DRIVER\"=\"SQLITE\"\r\n";
    t += "\"PATH\"=" + RegString(p.system_db) + "\r\n";
    t += "\"SERVER NAME\"=\"localhost\"\r\n";
  }
  for (const char* prog_id : services::kAllProgIds) {
    t += std::string("\r\n[HKEY_CLASSES_ROOT\\") + prog_id + "\\InprocServer32]\r\n";
    t += "@=" + RegString(lib_dir + "/qrvservices.so") + "\r\n";
  }
  return t;
}

// With a server, the user, password and database come from the split connection. Otherwise they
// are the fixed user "sa", the demo password and the company database name. The password is
// written only through EncodePassword.
std::string ProfileText(const InstallationOptions& o, const InstallationPaths& p, const std::string& lib_dir,
                        const ServerDatabase& server) {
  std::string t;
  t += "[ProductVersion]\r\nVersion=7.0\r\n\r\n";
  t += "[CodePage]\r\nUICodePage=936\r\nDBCodePage=936\r\n\r\n";
  t += "[DBE Setting]\r\n";
  t += std::string("MainAlias=") + kAlias + "\r\n";
  if (server.used) {
    // The session's database is the server database; the queue entry's
    // database name picks the company's schema in it.
    t += "MainUserName=" + server.connection.user + "\r\n";
    t += "XXXXXX=" + EncodePassword(server.connection.password) + "\r\n";
    t += std::string("MainDBType=") + DBKindName(kPostgreSQL) + "\r\n";
    t += "MainDBName=" + server.connection.database + "\r\n\r\n";
  } else {
    t += "MainUserName=sa\r\n";
    t += "XXXXXX=" + EncodePassword(kDatabasePassword) + "\r\n";
    t += std::string("MainDBType=") + DBKindName(kSQLite) + "\r\n";
    t += "MainDBName=" + o.database + "\r\n\r\n";
  }
  t += "[BATCH Setting]\r\nBATCHPath=" + p.dir + "/server/BatchLog\r\n\r\n";
  t += "[WorkDLLPath]\r\nK1=" + lib_dir + "\r\n";
  return t;
}

// The entry is a JSON array: queue id, company, user, an eleven-element job array, database and
// log suffix. The job's date range spans the whole year, "20030101" to "20031231" for 2003.
std::string EntryText(const InstallationOptions& o) {
  const std::string& y = o.year;
  std::vector<std::string> job = {
      "\"\"",
      JsonString(kDescriptionFileName),
      JsonString("74321098-5"),  // organisation code of the demo company
      JsonString("7.0"),
      JsonString(kAccountFileName),
      JsonString(kOpeningBalanceFileName),
      JsonString(y),
      JsonString(kVoucherFileName),
      "[" + JsonString("\x04") + ", " + JsonString(y + "0101") + ", " + JsonString(y + "1231") + "]",
      JsonString(o.log_switch),
      "\"\"",
  };
  std::string job_text;
  // The separator goes before every element but the first, so there is no trailing comma.
  for (size_t i = 0; i < job.size(); ++i) job_text += (i ? ",\n    " : "") + job[i];
  return "[\n  " + JsonString(o.queue_id) + ",\n  " + JsonString(o.company) + ",\n  " + JsonString(o.user) +
         ",\n  [\n    " + job_text + "\n  ],\n  " + JsonString(o.database) + ",\n  " +
         JsonString(o.log_suffix) + "\n]\n";
}

// Each prepared statement is reused for several rows. The system-information rows are keyed by the
// company identifier.
void FillSystemDatabase(SqliteFile& db, const InstallationOptions& o) {
  SqliteStatement msg = db.Prepare("INSERT INTO MSGCHT (TYPE, ID, MSG) VALUES (?, ?, ?)");
  msg.Run("B", "100016", "未指定SQL命令");
  msg.Run("B", "100017", "无符合的信息!!");
  msg.Run("B", "100050", "存档失败,请检查输出目录!");
  SqliteStatement sy = db.Prepare("INSERT INTO CMSSY (SY001, SY002, SY003) VALUES (?, ?, ?)");
  sy.Run(o.company, "SYS001", "QRV演示机电有限公司");  // company name
  sy.Run(o.company, "SYS002", "RMB");                  // local currency
  sy.Run(o.company, "SYS011", o.year);                 // current accounting year
  sy.Run(o.company, "SYS014", "2");                    // decimals of amounts
  sy.Run(o.company, "SYS015", "06");                   // current accounting period
  sy.Run(o.company, "SYS016", "1");                    // "1": twelve periods a year
}

// The tables every company database has besides its ledger.
void FillCompanyBase(SqliteFile& db, const InstallationOptions& o) {
  // Every stamp column carries 1 January of the accounting year, so two runs with equal options
  // write equal rows.
  const std::string stamp_date = o.year + "0101";
  db.Prepare(
        "INSERT INTO CMSML (ML001, ML002, ML003, COMPANY, CREATOR, USR_GROUP, CREATE_DATE) "
        "VALUES (?, ?, ?, ?, ?, ?, ?)")
      .Run(o.company, "QRV演示机电总帐", "QRV演示机电有限公司", o.company, o.user, kUserGroup, stamp_date);
  SqliteStatement mf = db.Prepare(
      "INSERT INTO ADMMF (MF001, MF002, MF004, COMPANY, CREATOR, USR_GROUP, CREATE_DATE) "
      "VALUES (?, ?, ?, ?, ?, ?, ?)");
  mf.Run(o.user, "系统管理员", kUserGroup, o.company, o.user, kUserGroup, stamp_date);
  // The second user is skipped when it is the installing user, so the same MF001 is not inserted
  // twice.
  if (o.user != "ACC01") mf.Run("ACC01", "会计一", kUserGroup, o.company, o.user, kUserGroup, stamp_date);

  const int year = std::stoi(o.year);
  SqliteStatement mg = db.Prepare(
      "INSERT INTO ACTMG (MG001, MG002, COMPANY, CREATOR, USR_GROUP, CREATE_DATE) VALUES (?, ?, ?, ?, ?, ?)");
  // Two year rows: for 2003, "2002"/"20020101" and "2003"/"20030101".
  mg.Run(std::to_string(year - 1), std::to_string(year - 1) + "0101", o.company, o.user, kUserGroup,
         stamp_date);
  mg.Run(o.year, o.year + "0101", o.company, o.user, kUserGroup, stamp_date);

  SqliteStatement mh = db.Prepare(
      "INSERT INTO ACTMH (MH001, MH002, MH003, MH004, COMPANY, CREATOR, USR_GROUP, CREATE_DATE) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
  // Gregorian rule: 2004 and 2000 are leap years, 1900 is not.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  const int days[12] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  for (int m = 1; m <= 12; ++m) {
    // Buffers fit two digits or eight digits plus the terminator. Example for February 2003: "02",
    // "20030201", "20030228".
    char period[3], start[9], end[9];
    std::snprintf(period, sizeof period, "%02d", m);
    std::snprintf(start, sizeof start, "%04d%02d01", year, m);
    std::snprintf(end, sizeof end, "%04d%02d%02d", year, m, days[m - 1]);
    mh.Run(o.year, period, start, end, o.company, o.user, kUserGroup, stamp_date);
  }
}

// The result of the removal is ignored; a missing file is the usual case here.
void RemoveFile(const std::string& path) { Env::Default()->RemoveFile(path); }

// Builds a database file from the schema in one transaction. The file is new
// and is deleted again on failure, so journal and sync are not needed.
template <typename Fill>
void BuildDatabase(const std::string& path, Fill&& fill) {
  RemoveFile(path);
  RemoveFile(path + "-journal");
  try {
    SqliteFile db(path);
    db.Exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;");
    db.Exec("BEGIN");
    db.Exec(ErpSchemaSql());
    fill(db);
    db.Exec("COMMIT");
  } catch (...) {
    RemoveFile(path);
    throw;
  }
}

// Puts a finished database in place of the old one. A journal left by the old
// file must go first: SQLite would play it back into the new file.
void PutInPlace(const std::string& built, const std::string& target) {
  // A nonzero result is treated as an errno value and becomes the OSError's message and code.
  for (const char* suffix : {"-journal", "-wal", "-shm"}) RemoveFile(target + suffix);
  if (const int err = Env::Default()->RenameFile(built, target)) {
    throw OSError("Cannot move " + built + " to " + target + ": " + std::strerror(err), err);
  }
}

}  // namespace

// CheckOptions runs first, so invalid options throw before any path exists. Example: dir "inst"
// under /tmp gives run_log "/tmp/inst/server/BatchLog/0001A.htm".
InstallationPaths InstallationPathsFor(const InstallationOptions& o) {
  CheckOptions(o);
  InstallationPaths p;
  p.dir = Absolute(o.dir);
  p.registry_file = p.dir + "/registry.reg";
  p.server_path = p.dir + "/server/";
  p.profile_file = p.server_path + "QuintorS.ini";
  p.system_db = p.server_path + "data/system.db";
  p.company_db = p.server_path + "data/" + o.database + ".db";
  p.entry_file = p.dir + "/entry.json";
  p.output_dir = p.server_path + "S_DATA/" + o.user + "/";
  p.log_dir = p.server_path + "BatchLog/";
  p.run_log = p.log_dir + o.queue_id + o.log_suffix + ".htm";
  return p;
}

InstallationPaths CreateInstallation(const InstallationOptions& options) {
  const InstallationPaths p = InstallationPathsFor(options);
  const std::string lib_dir = Absolute(options.lib_dir);
  ServerDatabase server;
  if (!options.postgresql.empty()) {
    server.used = true;
    server.libpq = options.postgresql_libpq;
    server.connection = SplitPostgresqlConnection(options.postgresql);
    // Cursor keys are added only to the ODBC alias string; the libpq branch writes LibpqAddress
    // instead.
    server.connection.alias_connection = WithCursorReads(server.connection.alias_connection);
  }
  // These run before any database is built. An earlier installation's directories are simply kept.
  for (const std::string& d : {p.server_path + "data", p.output_dir, p.log_dir}) {
    if (!ForceDirectories(d)) throw OSError("Cannot create the directory " + d, errno);
  }

  // The slow part that may fail (the ledger) runs first, into files beside
  // the final ones, so that a failure leaves an earlier installation whole.
  const std::string new_system = p.system_db + ".new";
  const std::string new_company = p.company_db + ".new";
  // Errors from either build or from the load are wrapped with the directory. Both ".new" files
  // are removed even when only the first was built.
  try {
    BuildDatabase(new_system, [&](SqliteFile& db) { FillSystemDatabase(db, options); });
    BuildDatabase(new_company, [&](SqliteFile& db) {
      FillCompanyBase(db, options);
      const LedgerContext context{options.company, options.user, options.year};
      if (options.fill_ledger) {
        options.fill_ledger(db, context);
      } else {
        FillSampleLedger(db, context);
      }
    });
    if (server.used) {
      PostgresqlLoad load;
      load.connection = server.connection;
      load.system_db = new_system;
      load.company_db = new_company;
      load.schema = options.database;
      // The load reads the freshly built ".new" SQLite files and uses the database option as the
      // company schema name.
      LoadIntoPostgresql(load);
    }
  } catch (const std::exception& e) {
    RemoveFile(new_system);
    RemoveFile(new_company);
    throw Exception("Cannot create the databases of the installation in " + p.dir + ": " + e.what());
  }

  // The profile holds the database password: readable by its owner only.
  WriteFileAtomically(p.profile_file, ProfileText(options, p, lib_dir, server), 0600);
  // Profile, registry and entry are written in this order. A failure here leaves the new databases
  // still under their ".new" names.
  WriteFileAtomically(p.registry_file, RegistryText(p, lib_dir, server));
  WriteFileAtomically(p.entry_file, EntryText(options));
  if (server.used) {
    // The server holds the data now.
    RemoveFile(new_system);
    RemoveFile(new_company);
  } else {
    // The system database is renamed before the company database. A failure on the second rename
    // leaves a new system database beside the old company database.
    PutInPlace(new_system, p.system_db);
    PutInPlace(new_company, p.company_db);
  }
  return p;
}

}  // namespace qrv
