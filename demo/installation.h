// The demo installation: everything the host needs to run an export in a
// directory of its own. CreateInstallation writes
//   <dir>/registry.reg           the registry file (point QRV_REGISTRY at it):
//                                server path, the SQLite alias of the system
//                                database, the service library registrations
//   <dir>/server/QuintorS.ini    the server profile (scrambled password)
//   <dir>/server/data/system.db  system database: messages, system information
//   <dir>/server/data/<db>.db    company database: account set, years,
//                                periods, users and a ledger
//   <dir>/entry.json             the queue entry of one export run
// and creates the empty directories <dir>/server/BatchLog (run logs) and
// <dir>/server/S_DATA/<user> (interface files).
//
// Stateless free function; callers on different threads must use different
// directories.
#ifndef QRV_DEMO_INSTALLATION_H_
#define QRV_DEMO_INSTALLATION_H_

#include <functional>
#include <string>

namespace qrv {

class SqliteFile;

// What a ledger is written for.
struct LedgerContext {
  std::string company;  // company identifier, stored in the stamp column COMPANY
  std::string user;     // creating user, stored in CREATOR
  std::string year;     // the accounting year, four digits
};

// Writes the ledger tables of a company database: ACTMA, ACTMB, CMSMQ, ACTTA,
// ACTTB. Called once, inside the one transaction that fills the database
// (the schema exists; CMSML, ACTMG, ACTMH and ADMMF are written already).
// Raises on failure; the installation is then not created.
using LedgerFiller = std::function<void(SqliteFile& db, const LedgerContext& context)>;

struct InstallationOptions {
  std::string dir;                  // installation directory; created, an earlier installation replaced
  std::string lib_dir;              // where qrvservices.so and GLEX07S.so live (made absolute)
  std::string company = "DEMO01";   // company identifier of the queue entry
  std::string database = "DEMO01";  // company database name: letters, digits, "_"
  std::string user = "ADMIN";
  std::string queue_id = "0001";
  std::string log_suffix = "A";  // run log: <BatchLog>/<queue_id><log_suffix>.htm
  std::string year = "2003";     // accounting year, four digits
  std::string log_switch = "Y";  // the job array's log switch
  LedgerFiller fill_ledger;      // empty: the sample ledger (sample_ledger.h)
  // An ODBC connection string of a PostgreSQL database (psqlODBC: DRIVER,
  // Servername, Port, Database, UID, PWD). Empty: the databases are SQLite
  // files. Else the databases are built as SQLite files, loaded into that
  // database (company database as schema `database`, see postgresql_load.h)
  // and removed again; the alias reaches the server through ODBC (reading
  // through a server cursor, UseDeclareFetch=1 and Fetch=1000 unless the
  // string sets them) and the profile names kind POSTGRESQL, the server
  // database, user and password.
  std::string postgresql;
  // With postgresql: the alias reaches the server through the native
  // PostgreSQL driver (libpq, DRIVER POSTGRESQL, the server's address of the
  // connection string) instead of ODBC.
  bool postgresql_libpq = false;
};

// File names of the export, as the queue entry gives them.
inline constexpr char kDescriptionFileName[] = "GLEX07.TXT";
inline constexpr char kAccountFileName[] = "KMDM.TXT";
inline constexpr char kOpeningBalanceFileName[] = "NCYE.TXT";
inline constexpr char kVoucherFileName[] = "PZ.TXT";

struct InstallationPaths {
  std::string dir;  // absolute, without trailing "/"
  std::string registry_file;
  std::string server_path;  // ends in "/"
  std::string profile_file;
  std::string system_db;
  std::string company_db;
  std::string entry_file;
  std::string output_dir;  // server_path + "S_DATA/" + user + "/"
  std::string log_dir;     // ends in "/"
  std::string run_log;     // log_dir + queue_id + log_suffix + ".htm"
};

// Creates the installation described above and returns its paths. An
// installation already in options.dir is replaced: the files this function
// writes are rewritten (databases and profile files built completely before
// they take the place of the old ones); nothing else in the directory is
// touched, so earlier interface files and run logs stay. Raises
// qrv::Exception naming the option or file at fault (an invalid option, a
// directory that cannot be created, a database error of the ledger); the
// files of an earlier installation then stay as they were, unless the
// failure came while the new files were being put in place.
InstallationPaths CreateInstallation(const InstallationOptions& options);

// The paths CreateInstallation(options) uses, without creating anything.
InstallationPaths InstallationPathsFor(const InstallationOptions& options);

}  // namespace qrv

#endif  // QRV_DEMO_INSTALLATION_H_
