// Data access: a database session and its queries, shaped like the access
// layer the batch framework was written against. One implementation per
// backend (SQLite through its C API, ODBC through unixODBC, PostgreSQL through
// libpq) stands behind these two classes; callers never see which one runs.
//
// A Session is opened from a named alias plus name=value parameters. Aliases
// live in the registry file under HKEY_LOCAL_MACHINE\Software\QRV\Aliases\<alias>:
//   DRIVER            SQLITE, ODBC or POSTGRESQL
//   PATH              (SQLite) the system database file
//   DSN / CONNECTION STRING   (ODBC)
//   CONNECTION STRING (PostgreSQL) a libpq connection string: host=... port=...
//   SERVER NAME       informational, read by the server profile reader
// Parameters: "USER NAME=", "PASSWORD=", "DATABASE NAME=".
//
// Queries hold statement text as lines with ":name" parameter markers. Every
// occurrence of a marker is one parameter, numbered from 0 in order of
// appearance (a name may appear twice and then counts twice); markers inside
// quoted literals are not parameters. Reads stream row by row; FetchAll()
// reads the rest of the result into memory on purpose. Each row a streaming
// read stands on (from Open and Next, not FetchAll) is reported to the
// default Env (Env::QueryRowRead), where a test can stop the run.
//
// Failures raise DBEngineError whose message names the alias and carries the
// database's own message. Single-threaded: a session and its queries belong to
// one thread. A Query should not outlive its Session; if it does, the session
// detaches it on destruction and every later use raises DBEngineError.
//
// Alias values besides those above: "BUSY TIMEOUT" (SQLite, milliseconds a
// statement waits for a lock held by another connection before it fails,
// default 5000). ODBC: "USER NAME"/"PASSWORD" become UID/PWD and a non-empty
// "DATABASE NAME" becomes DATABASE in the connection string; texts are read as
// SQL_C_CHAR and taken to be UTF-8 (ask the driver for it, e.g. FreeTDS
// "ClientCharset=UTF-8"). ODBC sessions wait for their server at most
// "LOGIN TIMEOUT" seconds to connect and "STATEMENT TIMEOUT" seconds for each
// answer (parameters; defaults below; 0: without end): the driver is asked to
// apply them, and a server that does not answer at all is cut off a little
// later by closing the connection's socket, so that the statement fails with
// DBEngineError "no answer from the database server 'S' within N seconds".
// PostgreSQL: the same parameters and timeouts ("USER NAME" becomes user,
// "DATABASE NAME" dbname); each wait for an answer is bounded on the
// connection's own socket. Results stream row by row as the server produces
// them, one large result at a time (postgresql_backend.cc).
//
// Parameter values are bound by their variant type: integers and booleans as
// 64-bit integers, single/double/currency as double, dates as the text
// "YYYY-MM-DD HH:MM:SS" (".zzz" added when there are milliseconds; both SQLite
// and SQL Server read that form), texts as text, Empty and Null (and
// parameters never bound) as NULL.
#ifndef QRV_PLATFORM_DB_DATABASE_H_
#define QRV_PLATFORM_DB_DATABASE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/datetime.h"
#include "platform/exception.h"
#include "platform/string_list.h"
#include "platform/variant.h"

namespace qrv::db {

// The waits of an ODBC session whose parameters set none, in seconds.
inline constexpr int kDefaultStatementTimeoutSeconds = 600;
inline constexpr int kDefaultLoginTimeoutSeconds = 30;

class Query;
class SessionImpl;
class CursorImpl;

class Session {
 public:
  Session();
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  void SetAliasName(const std::string& alias);
  const std::string& AliasName() const;
  // Connection parameters as NAME=value lines.
  StringList& Params();

  // Looks up the alias and connects. DBEngineError naming the alias on failure.
  void Connect();
  // Closes every open query of the session, then disconnects. Never raises.
  void Disconnect();
  bool Connected() const;
  // Closes every open query of the session.
  void CloseDatasets();
  // Number of queries of this session that are open.
  int ActiveDatasetCount() const;

  void StartTransaction();
  void Commit();
  void Rollback();
  bool InTransaction() const;

  // Makes the company database `name` addressable as "name.TABLE". On SQLite
  // this attaches the file name.db beside the system database (once); on ODBC
  // the server resolves the prefix itself and this does nothing. A name that
  // is not a plain identifier ([A-Za-z0-9_]) raises DBEngineError.
  void UseCompanyDatabase(const std::string& name);

  // "SQLITE", "ODBC" or "POSTGRESQL" once connected, else "".
  std::string DriverName() const;

  // Why the session is not connected, added to the "not connected" error of
  // every operation that needs the connection. Connect records its own
  // failures; a caller that cannot even try (no alias configured) says why
  // here. Cleared by a successful Connect.
  void SetNotConnectedReason(const std::string& reason) { not_connected_reason_ = reason; }
  const std::string& NotConnectedReason() const { return not_connected_reason_; }

 private:
  friend class Query;
  std::string alias_;
  StringList params_;
  [[noreturn]] void Fail(const std::string& what) const;
  SessionImpl& Impl(const char* operation) const;
  void ConnectToAlias();

  std::unique_ptr<SessionImpl> impl_;
  std::vector<Query*> queries_;  // not owned; queries register themselves
  std::string not_connected_reason_;
};

// The current row's value of one column. At Eof every field is null; field
// access on a closed query raises DBEngineError. A Field is a cheap handle
// (query and column number) and must not outlive its Query.
class Field {
 public:
  bool IsNull() const;
  // Variant-to-text: text as stored, integers in decimal, floating point in
  // the general number format, null as "".
  std::string AsString() const;
  // Integers; null gives 0; a text that is not a whole number raises. A
  // floating-point value is rounded to the nearest integer (halves to even,
  // as banker's rounding does); out of range raises.
  int64_t AsInteger() const;
  // Floating point; null gives 0; a text that is not a number raises.
  double AsFloat() const;
  // A date-time value (day count); null gives 0. Numbers are taken as day
  // counts; texts "YYYY-MM-DD[ HH:MM:SS[.zzz]]" and "YYYYMMDD" are parsed,
  // anything else raises.
  DateTime AsDateTime() const;

  // Fast paths for loops over many rows; no allocation. AppendTo appends the
  // AsString text to out. AsView gives text and blob values without copying
  // (valid until the query moves, closes or changes); for other types it
  // formats into a buffer of the query that the next AsView call reuses.
  void AppendTo(std::string& out) const;
  std::string_view AsView() const;

 private:
  friend class Query;
  Field(const Query* q, int index) : query_(q), index_(index) {}
  const Query* query_;
  int index_;
};

class Query {
 public:
  Query(Session& session, std::string name);
  ~Query();
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  const std::string& Name() const { return name_; }
  Session& GetSession() { return session_; }

  // Statement text. Changing it closes the query and drops its preparation.
  int SQLLineCount() const { return sql_.Count(); }
  const std::string& SQLLine(int i) const { return sql_[i]; }
  void SetSQLLine(int i, std::string line);
  void AddSQL(std::string line);
  void ClearSQL();
  std::string SQLText() const { return sql_.Text(); }
  // The statement as the backend receives it: markers replaced by "?".
  std::string BackendSQL() const;
  // Name of parameter number index (as written, without the colon).
  std::string ParamName(int index) const;

  void Prepare();
  void Unprepare();
  bool Prepared() const;
  // Number of parameter markers in the statement (occurrences).
  int ParamCount() const;
  // Binds parameter number i (0-based, order of appearance). Bound values
  // stay until the statement changes.
  void SetParam(int index, const Variant& value);
  // Binds every occurrence of :name (compared without regard to case).
  void SetParam(const std::string& name, const Variant& value);

  // Runs a statement that returns rows and stands on the first row (Eof when
  // there is none). An open query is closed and run again. The preparation is
  // kept, so reopening with new parameter values costs one rebind. A
  // statement without result columns raises without running.
  void Open();
  void Close();
  bool Active() const;
  bool Eof() const;
  // Back to the first row (re-runs the statement unless all rows are fetched).
  // Right after Open it does nothing.
  void First();
  void Next();
  // Reads every remaining row into memory; RecordCount() is then exact.
  void FetchAll();
  // After FetchAll: the number of rows of the result. While streaming: the
  // rows read so far (the current one included). 0 when closed.
  int RecordCount() const;
  // Runs a statement that returns no rows; returns the rows affected.
  int64_t ExecSQL();

  int FieldCount() const;
  // Index of the column named name (without regard to case), -1 if none.
  // Resolve names once before a loop and use FieldAt in it.
  int FieldIndex(const std::string& name) const;
  // Name of column index as the database reports it.
  std::string FieldName(int index) const;
  // DBEngineError "Field 'name' not found" for an unknown column.
  Field FieldByName(const std::string& name) const;
  Field FieldAt(int index) const { return Field(this, index); }

 private:
  friend class Field;
  friend class Session;
  struct RowBuffer;

  void StatementChanged();
  void PrepareCursor();
  void ParseIfNeeded() const;
  Session& LiveSession() const;
  [[noreturn]] void Fail(const std::string& what) const;
  void Execute();  // binds the values and runs; stands on the first row
  void Detach();   // the session is going away
  // The current row's cell; used by Field.
  int CellType(int index) const;
  int64_t CellInt(int index) const;
  double CellDouble(int index) const;
  std::string_view CellText(int index) const;
  void CheckField(int index) const;

  Session& session_;
  std::string name_;
  StringList sql_;
  std::unique_ptr<CursorImpl> cursor_;
  bool prepare_requested_ = false;

  bool session_alive_ = true;
  // Parsed statement text, filled on first need after each change.
  mutable bool parsed_ = false;
  mutable std::string backend_sql_;
  mutable std::vector<std::string> param_names_;
  mutable std::vector<Variant> param_values_;

  bool active_ = false;
  int column_count_ = 0;      // of the open result
  bool on_row_ = false;       // a row is current (not Eof)
  int row_index_ = 0;         // index of the current row in the result
  int rows_seen_ = 0;         // rows read from the cursor in this run
  bool fetched_all_ = false;  // rows from buffer_base_ on are in buffer_
  int buffer_base_ = 0;
  std::unique_ptr<RowBuffer> buffer_;
  mutable std::string scratch_;  // AsView of numbers
};

// A value as it stands inside an ODBC connection string: in braces when it
// holds ';', '{' or '}' or blanks at its ends, a '}' doubled inside them.
std::string OdbcConnectionValue(const std::string& v);

}  // namespace qrv::db

#endif  // QRV_PLATFORM_DB_DATABASE_H_
