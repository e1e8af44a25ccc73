// Loading an installation's databases into PostgreSQL through ODBC
// (psqlODBC): the company database becomes a schema of the server database,
// the system tables land in schema public. This is how the demo and the tests
// put a ledger on a server; the export then reads it through the alias.
//
// Stateless free functions; each call opens its own connection.
#ifndef QRV_DEMO_POSTGRESQL_LOAD_H_
#define QRV_DEMO_POSTGRESQL_LOAD_H_

#include <functional>
#include <string>

namespace qrv {

// An ODBC connection string split into what an installation keeps apart: the
// alias's connection string (driver, server, port, options), and the
// database, user and password, which the server profile holds
// (MainDBName, MainUserName, XXXXXX).
struct PostgresqlConnection {
  std::string alias_connection;  // the rest, in its order, each value as written
  std::string database;          // Database=
  std::string user;              // UID=, User= or Username=
  std::string password;          // PWD= or Password=
  // The server's address, also kept in alias_connection: Servername= or
  // Server=, Port=, SSLmode=.
  std::string host, port, sslmode;
  // The whole string again, for a direct connection.
  std::string Full() const;
  // The server's address as a libpq connection string ("host=... port=...
  // sslmode=..."), for an alias of the native PostgreSQL driver; the other
  // ODBC options have no meaning there.
  std::string LibpqAddress() const;
};

// Splits a connection string of NAME=value pairs separated by ';' (a value in
// braces may hold ';', "}}" inside braces is one '}'). Raises qrv::Exception
// when the string names no Database or is malformed.
PostgresqlConnection SplitPostgresqlConnection(const std::string& connection);

struct PostgresqlLoad {
  PostgresqlConnection connection;
  std::string system_db;   // SQLite file of the system tables
  std::string company_db;  // SQLite file of the company tables
  std::string schema;      // company database name: letters, digits, '_'
  // Called now and then with the rows copied so far; may be empty.
  std::function<void(long long rows)> progress;
};

// In one transaction: replaces the schema `schema` by the tables of the
// PostgreSQL schema holding every row of company_db; creates the tables in
// schema public when CMSSY is missing there, and writes the rows of the
// system database's tables into them (rows with the same key replaced).
// Tables keep their rows' order of the SQLite files. Raises qrv::Exception
// naming the server's message; then nothing is changed.
void LoadIntoPostgresql(const PostgresqlLoad& load);

}  // namespace qrv

#endif  // QRV_DEMO_POSTGRESQL_LOAD_H_
