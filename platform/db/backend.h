// The backend interface behind Session and Query: one SessionImpl per
// connection and one CursorImpl per prepared statement. The SQLite backend
// (sqlite_backend.cc), the ODBC backend (odbc_backend.cc) and the PostgreSQL
// backend (postgresql_backend.cc) implement it; nothing above platform/db/
// includes this header.
//
// A SessionImpl owns its connection; a CursorImpl belongs to the SessionImpl
// that prepared it and must be destroyed before it. Errors raise
// DBEngineError whose message begins with the label the cursor or session was
// given (naming alias and query). Single-threaded.
#ifndef QRV_PLATFORM_DB_BACKEND_H_
#define QRV_PLATFORM_DB_BACKEND_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/exception.h"
#include "platform/registry.h"
#include "platform/string_list.h"

namespace qrv::db {

// The type of one cell of the current row.
enum CellKind : int { kCellNull = 0, kCellInteger, kCellFloat, kCellText, kCellBlob };

class CursorImpl {
 public:
  virtual ~CursorImpl() = default;

  // Result columns of the statement (0 for statements without rows).
  virtual int ColumnCount() = 0;
  virtual const std::string& ColumnName(int index) = 0;

  // Parameters are numbered from 0; every parameter not bound since the last
  // Close is NULL.
  virtual void BindNull(int index) = 0;
  virtual void BindInteger(int index, int64_t value) = 0;
  virtual void BindFloat(int index, double value) = 0;
  virtual void BindText(int index, std::string_view value) = 0;

  // Runs the statement with the bound values. True when it stands on a row.
  virtual bool Execute() = 0;
  // Moves to the next row. False at the end.
  virtual bool Next() = 0;
  // Rows changed by the last Execute of a statement without result rows.
  virtual int64_t RowsAffected() = 0;
  // Ends the run (releases locks and cursors) and forgets the bound values;
  // the preparation stays. Never raises.
  virtual void Close() = 0;

  // The current row. REQUIRES: Execute or Next returned true since the last
  // Close, 0 <= index < ColumnCount(). Text views stay valid until the cursor
  // moves or closes.
  virtual int Kind(int index) = 0;
  virtual int64_t Integer(int index) = 0;
  virtual double Float(int index) = 0;
  virtual std::string_view Text(int index) = 0;
};

class SessionImpl {
 public:
  virtual ~SessionImpl() = default;
  virtual const char* DriverName() const = 0;
  // Prepares sql (with "?" markers). label names alias and query in errors.
  virtual std::unique_ptr<CursorImpl> Prepare(const std::string& sql, const std::string& label) = 0;
  virtual void StartTransaction() = 0;
  virtual void Commit() = 0;
  virtual void Rollback() = 0;
  virtual bool InTransaction() const = 0;
  virtual void UseCompanyDatabase(const std::string& name) = 0;
};

// Connect through the alias values in key; params are the session's
// NAME=value lines. DBEngineError naming the alias on failure.
std::unique_ptr<SessionImpl> ConnectSqlite(const std::string& alias, const RegistryKey& key,
                                           const StringList& params);
std::unique_ptr<SessionImpl> ConnectOdbc(const std::string& alias, const RegistryKey& key,
                                         const StringList& params);
// PostgreSQL through libpq: the alias's CONNECTION STRING is a libpq
// connection string (host=... port=...); user, password and database come
// from the parameters as for ODBC.
std::unique_ptr<SessionImpl> ConnectPostgresql(const std::string& alias, const RegistryKey& key,
                                               const StringList& params);

// How long a session with a database server waits for it, in seconds (0:
// without end): connecting, and each later wait for an answer.
struct ServerTimeouts {
  int login_seconds = 0;
  int statement_seconds = 0;
};
// The session parameters "LOGIN TIMEOUT" and "STATEMENT TIMEOUT", the
// defaults of database.h where they are absent or empty. DBEngineError
// naming the alias for a value that is not a number of seconds.
ServerTimeouts ServerTimeoutsOf(const std::string& alias, const StringList& params);

// The ODBC connection string of an alias: its CONNECTION STRING, else
// "DSN=<dsn>"; then UID, PWD and DATABASE from the session parameters "USER
// NAME", "PASSWORD" and "DATABASE NAME" where they are not empty. A value
// holding ';', '{' or '}' is enclosed in braces (a '}' doubled), so that a
// password cannot add attributes of its own.
std::string OdbcConnectionString(const std::string& alias, const std::string& connection_string,
                                 const std::string& dsn, const StringList& params);

// A statement with ":name" markers, parsed: the text with each marker
// replaced by "?", and the name of each marker in order of appearance.
// Markers inside '...' and "..." literals (doubled quotes stay inside) and
// inside "--" and "/* */" comments are text; "::" is text and stays as it is.
struct ParsedSql {
  std::string text;
  std::vector<std::string> names;
};
ParsedSql ParseSqlParams(std::string_view sql);
// The text of a parsed statement with each "?" marker (outside literals and
// comments) written as "$1", "$2", ... in order: PostgreSQL's markers.
std::string NumberedParamMarks(std::string_view sql);

// "Alias 'x'" or "Alias 'x', query 'q'": the prefix of every error message.
std::string ErrorLabel(const std::string& alias, const std::string& query = "");

}  // namespace qrv::db

#endif  // QRV_PLATFORM_DB_BACKEND_H_
