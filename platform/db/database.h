// Data access: a database session and its queries, shaped like the access
// layer the batch framework was written against. One implementation per
// backend (SQLite through its C API, ODBC through unixODBC) stands behind
// these two classes; callers never see which one runs.
//
// A Session is opened from a named alias plus name=value parameters. Aliases
// live in the registry file under HKEY_LOCAL_MACHINE\Software\QRV\Aliases\<alias>:
//   DRIVER            SQLITE or ODBC
//   PATH              (SQLite) the system database file
//   DSN / CONNECTION STRING   (ODBC)
//   SERVER NAME       informational, read by the server profile reader
// Parameters: "USER NAME=", "PASSWORD=", "DATABASE NAME=".
//
// Queries hold statement text as lines with ":name" parameter markers. Every
// occurrence of a marker is one parameter, numbered from 0 in order of
// appearance (a name may appear twice and then counts twice); markers inside
// quoted literals are not parameters. Reads stream row by row; FetchAll()
// reads the rest of the result into memory on purpose.
//
// Failures raise DBEngineError whose message names the alias and carries the
// database's own message. Single-threaded: a session and its queries belong to
// one thread. A Query must not outlive its Session.
#ifndef QRV_PLATFORM_DB_DATABASE_H_
#define QRV_PLATFORM_DB_DATABASE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/datetime.h"
#include "platform/exception.h"
#include "platform/string_list.h"
#include "platform/variant.h"

namespace qrv::db {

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

  // "SQLITE" or "ODBC" once connected, else "".
  std::string DriverName() const;

 private:
  friend class Query;
  std::string alias_;
  StringList params_;
  std::unique_ptr<SessionImpl> impl_;
  std::vector<Query*> queries_;  // not owned; queries register themselves
};

// The current row's value of one column.
class Field {
 public:
  bool IsNull() const;
  // Variant-to-text: text as stored, integers in decimal, floating point in
  // the general number format, null as "".
  std::string AsString() const;
  // Integers; null gives 0; a text that is not a whole number raises.
  int64_t AsInteger() const;
  // Floating point; null gives 0; a text that is not a number raises.
  double AsFloat() const;
  // A date-time value (day count); null gives 0.
  DateTime AsDateTime() const;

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

  // Runs a statement that returns rows and stands on the first row.
  void Open();
  void Close();
  bool Active() const;
  bool Eof() const;
  // Back to the first row (re-runs the statement unless all rows are fetched).
  void First();
  void Next();
  // Reads every remaining row into memory; RecordCount() is then exact.
  void FetchAll();
  int RecordCount() const;
  // Runs a statement that returns no rows; returns the rows affected.
  int64_t ExecSQL();

  int FieldCount() const;
  // Index of the column named name (without regard to case), -1 if none.
  int FieldIndex(const std::string& name) const;
  // DBEngineError "Field 'name' not found" for an unknown column.
  Field FieldByName(const std::string& name) const;
  Field FieldAt(int index) const { return Field(this, index); }

 private:
  friend class Field;
  friend class Session;
  Session& session_;
  std::string name_;
  StringList sql_;
  std::unique_ptr<CursorImpl> cursor_;
};

}  // namespace qrv::db

#endif  // QRV_PLATFORM_DB_DATABASE_H_
