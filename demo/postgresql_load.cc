/*
 * Copies two SQLite files into a PostgreSQL server over ODBC in one transaction, and splits and
 * rebuilds the connection strings used for it. OdbcLink owns the ODBC handles: one statement
 * handle for direct statements and one kept prepared for batched INSERTs. CopyTable reads a
 * SqliteSource table row by row and sends the rows as multi-row INSERTs with text parameters.
 * LoadIntoPostgresql recreates the company schema, fills it, upserts the system tables in public
 * and commits last. Any exception before Commit lets the OdbcLink destructor roll everything back.
 */
#include "demo/postgresql_load.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "demo/erp_schema.h"
#include "platform/ascii_case.h"
#include "platform/db/database.h"
#include "platform/exception.h"
#include "platform/plain_names.h"

namespace qrv {

namespace {

// Rows per INSERT statement: a few round trips for many rows, well inside the
// server's limit of parameters per statement.
constexpr size_t kRowsPerInsert = 200;

// One ODBC connection with autocommit off: everything it does is one
// transaction, rolled back unless Commit is called.
class OdbcLink {
 public:
  // ODBC fixes this order: the environment must declare version 3 before a connection handle is
  // allocated from it. Autocommit is switched off only once connected, so every later statement
  // joins the one transaction.
  explicit OdbcLink(const std::string& connection) {
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_)))
      throw Exception("PostgreSQL: cannot allocate an ODBC environment");
    SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_)))
      throw Exception("PostgreSQL: cannot allocate an ODBC connection");
    // SQLDriverConnect takes a non-const buffer, hence the copy; SQL_DRIVER_NOPROMPT makes a
    // missing or wrong setting fail instead of asking for it.
    std::string conn = connection;
    if (!SQL_SUCCEEDED(SQLDriverConnect(dbc_, nullptr, reinterpret_cast<SQLCHAR*>(conn.data()), SQL_NTS,
                                        nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT)))
      Fail(SQL_HANDLE_DBC, dbc_, "cannot connect");
    // Set only after a successful connect, so the destructor rolls back and disconnects only a
    // live connection.
    connected_ = true;
    if (!SQL_SUCCEEDED(SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT,
                                         reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), SQL_IS_UINTEGER)))
      Fail(SQL_HANDLE_DBC, dbc_, "cannot start a transaction");
  }
  // Statements are freed before the connection. The rollback undoes all uncommitted work; after
  // Commit it finds nothing left to undo.
  ~OdbcLink() {
    if (prepared_) SQLFreeHandle(SQL_HANDLE_STMT, prepared_);
    if (stmt_) SQLFreeHandle(SQL_HANDLE_STMT, stmt_);
    if (connected_) {
      SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_ROLLBACK);
      SQLDisconnect(dbc_);
    }
    if (dbc_) SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
    if (env_) SQLFreeHandle(SQL_HANDLE_ENV, env_);
  }
  OdbcLink(const OdbcLink&) = delete;
  OdbcLink& operator=(const OdbcLink&) = delete;

  // SQL_NO_DATA counts as success, since a statement that touches no rows may return it. Closing
  // the cursor lets the shared handle serve the next Exec or QueryText.
  void Exec(const std::string& sql) {
    SQLHSTMT s = Statement();
    std::string text = sql;
    SQLRETURN rc =
        SQLExecDirect(s, reinterpret_cast<SQLCHAR*>(text.data()), static_cast<SQLINTEGER>(text.size()));
    if (rc != SQL_NO_DATA && !SQL_SUCCEEDED(rc)) Fail(SQL_HANDLE_STMT, s, "running " + Head(sql));
    SQLFreeStmt(s, SQL_CLOSE);
  }

  // The first column of the first row as text; "" when there is none or it is null.
  std::string QueryText(const std::string& sql) {
    SQLHSTMT s = Statement();
    std::string text = sql;
    if (!SQL_SUCCEEDED(SQLExecDirect(s, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS)))
      Fail(SQL_HANDLE_STMT, s, "running " + Head(sql));
    std::string value;
    // No row or a null leaves value empty. A value longer than 255 bytes comes back cut to the
    // buffer, because SQLGetData reports truncation with a code that SQL_SUCCEEDED accepts.
    if (SQL_SUCCEEDED(SQLFetch(s))) {
      char buf[256];
      SQLLEN ind = 0;
      if (SQL_SUCCEEDED(SQLGetData(s, 1, SQL_C_CHAR, buf, sizeof buf, &ind)) && ind != SQL_NULL_DATA)
        value = buf;
    }
    SQLFreeStmt(s, SQL_CLOSE);
    return value;
  }

  // Runs sql with the given text parameters (nullptr: NULL); the server
  // takes each parameter's type from where it stands. The statement stays
  // prepared for the next call with the same text.
  void ExecWith(const std::string& sql, const std::vector<const std::string*>& values) {
    // This handle is kept apart from stmt_, so the Exec calls made between batches, such as
    // ANALYZE, do not discard the prepared INSERT.
    if (!prepared_ && !SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &prepared_)))
      Fail(SQL_HANDLE_DBC, dbc_, "cannot allocate a statement");
    SQLHSTMT s = prepared_;
    // Re-prepares only when the text changes. CopyTable repeats one full-batch text and sends a
    // shorter text only for a table's last rows. The old text is cleared first, so a failed
    // prepare cannot leave a stale match.
    if (sql != prepared_sql_) {
      prepared_sql_.clear();
      std::string text = sql;
      if (!SQL_SUCCEEDED(
              SQLPrepare(s, reinterpret_cast<SQLCHAR*>(text.data()), static_cast<SQLINTEGER>(text.size()))))
        Fail(SQL_HANDLE_STMT, s, "preparing " + Head(sql));
      prepared_sql_ = sql;
    }
    SQLFreeStmt(s, SQL_RESET_PARAMS);
    // ODBC reads the length indicators when SQLExecute runs, so they live in a member. The vector
    // is resized before the loop so no bound pointer moves. The strings in values must also stay
    // alive until SQLExecute returns.
    indicators_.resize(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
      const std::string* v = values[i];
      indicators_[i] = v ? static_cast<SQLLEN>(v->size()) : SQL_NULL_DATA;
      // Parameters are numbered from 1. A NULL binds no buffer. An empty string binds column size
      // 1 with a length of 0.
      SQLRETURN rc =
          SQLBindParameter(s, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR,
                           v && !v->empty() ? v->size() : 1, 0, v ? const_cast<char*>(v->data()) : nullptr,
                           v ? indicators_[i] : 0, &indicators_[i]);
      if (!SQL_SUCCEEDED(rc)) Fail(SQL_HANDLE_STMT, s, "binding a value");
    }
    SQLRETURN rc = SQLExecute(s);
    if (rc != SQL_NO_DATA && !SQL_SUCCEEDED(rc)) Fail(SQL_HANDLE_STMT, s, "running " + Head(sql));
    SQLFreeStmt(s, SQL_CLOSE);
  }

  void Commit() {
    if (!SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_COMMIT))) Fail(SQL_HANDLE_DBC, dbc_, "commit");
  }

 private:
  SQLHSTMT Statement() {
    if (!stmt_ && !SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt_)))
      Fail(SQL_HANDLE_DBC, dbc_, "cannot allocate a statement");
    return stmt_;
  }

  // For example, a 100-character statement gives its first 60 characters in quotes followed by
  // "...", with line breaks shown as blanks.
  static std::string Head(const std::string& sql) {
    std::string h = sql.substr(0, 60);
    std::replace(h.begin(), h.end(), '\n', ' ');
    return "\"" + h + (sql.size() > 60 ? "...\"" : "\"");
  }

  // Reads only the first diagnostic record: its five-character SQLSTATE plus a terminator fill
  // state exactly. It always throws.
  [[noreturn]] static void Fail(SQLSMALLINT type, SQLHANDLE handle, const std::string& what) {
    std::string text = "PostgreSQL: " + what;
    SQLCHAR state[6] = {0};
    SQLINTEGER native = 0;
    SQLCHAR message[1024] = {0};
    SQLSMALLINT len = 0;
    if (SQL_SUCCEEDED(SQLGetDiagRec(type, handle, 1, state, &native, message, sizeof message, &len)))
      text += std::string(": [") + reinterpret_cast<char*>(state) + "] " + reinterpret_cast<char*>(message);
    throw Exception(text);
  }

  SQLHENV env_ = nullptr;
  SQLHDBC dbc_ = nullptr;
  SQLHSTMT stmt_ = nullptr;
  SQLHSTMT prepared_ = nullptr;  // the INSERT that ExecWith runs
  std::string prepared_sql_;
  bool connected_ = false;
  std::vector<SQLLEN> indicators_;
};

// A read-only SQLite file.
class SqliteSource {
 public:
  explicit SqliteSource(const std::string& path) : path_(path) {
    // sqlite3_open_v2 usually returns a handle even on failure, and that handle holds the error
    // text; a null handle means lack of memory. The handle is closed either way, since
    // sqlite3_close accepts null.
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
      std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      throw Exception("Cannot open " + path + ": " + message);
    }
  }
  ~SqliteSource() { sqlite3_close(db_); }
  SqliteSource(const SqliteSource&) = delete;
  SqliteSource& operator=(const SqliteSource&) = delete;

  // The caller owns the returned statement and must finalize it.
  sqlite3_stmt* Prepare(const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
      throw Exception("Cannot read " + path_ + ": " + sqlite3_errmsg(db_));
    return stmt;
  }
  void Check(int rc) {
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
      throw Exception("Cannot read " + path_ + ": " + sqlite3_errmsg(db_));
  }

  // Lists every table in the file's schema, sorted by name. The statement is finalized before
  // Check, so it is freed even when the loop ended in an error.
  std::vector<std::string> Tables() {
    std::vector<std::string> names;
    sqlite3_stmt* s = Prepare("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name");
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW)
      names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    Check(rc);
    return names;
  }

 private:
  std::string path_;
  sqlite3* db_ = nullptr;
};

// Copies every row of table `table` of the SQLite file into schema.table,
// in the file's row order. `upsert_constraint` non-empty: rows whose key is
// there already replace the row there.
void CopyTable(SqliteSource& from, OdbcLink& to, const std::string& table, const std::string& schema,
               const std::string& upsert_constraint, const PostgresqlLoad& load, long long& copied) {
  // The unique_ptr finalizes the SELECT however CopyTable is left. Column names go into the INSERT
  // unquoted, so each must be a plain identifier, and the server folds them to lower case.
  std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> select(
      from.Prepare("SELECT * FROM \"" + table + "\""), sqlite3_finalize);
  sqlite3_stmt* s = select.get();
  const int columns = sqlite3_column_count(s);
  std::string column_list;
  std::string update_list;
  for (int i = 0; i < columns; ++i) {
    const std::string name = sqlite3_column_name(s, i);
    if (!IsPlainIdentifier(name)) throw Exception("Cannot copy column \"" + name + "\" of " + table);
    column_list += (i ? "," : "") + name;
    update_list += (i ? "," : "") + name + "=EXCLUDED." + name;
  }
  // For example, 2 rows of 3 columns give "INSERT INTO s.t (a,b,c) VALUES (?,?,?),(?,?,?)", plus
  // the ON CONFLICT clause when a constraint is named.
  auto statement = [&](size_t rows) {
    std::string sql = "INSERT INTO " + schema + "." + table + " (" + column_list + ") VALUES ";
    for (size_t r = 0; r < rows; ++r) {
      sql += r ? ",(" : "(";
      for (int i = 0; i < columns; ++i) sql += i ? ",?" : "?";
      sql += ")";
    }
    if (!upsert_constraint.empty())
      sql += " ON CONFLICT ON CONSTRAINT " + upsert_constraint + " DO UPDATE SET " + update_list;
    return sql;
  };
  const std::string full_batch = statement(kRowsPerInsert);
  // Holds one slot per cell of a full batch and is never resized, because values holds pointers
  // into it. The slots are overwritten batch after batch.
  std::vector<std::string> cells(kRowsPerInsert * static_cast<size_t>(columns));
  std::vector<const std::string*> values;
  values.reserve(cells.size());
  size_t rows = 0;
  // Does nothing when no rows are gathered, so an empty table sends no statement. copied counts
  // across every table of both files.
  auto flush = [&] {
    if (rows == 0) return;
    to.ExecWith(rows == kRowsPerInsert ? full_batch : statement(rows), values);
    copied += static_cast<long long>(rows);
    rows = 0;
    values.clear();
    if (load.progress) load.progress(copied);
  };
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    for (int i = 0; i < columns; ++i) {
      std::string& cell = cells[rows * static_cast<size_t>(columns) + static_cast<size_t>(i)];
      switch (sqlite3_column_type(s, i)) {
        // continue skips the push of &cell below, so values still gets exactly one entry per
        // column.
        case SQLITE_NULL:
          values.push_back(nullptr);
          continue;
        case SQLITE_INTEGER:
          cell = std::to_string(sqlite3_column_int64(s, i));
          break;
        case SQLITE_FLOAT: {
          // Every digit of the double: the column's scale decides the rounding.
          char buf[32];
          std::snprintf(buf, sizeof buf, "%.17g", sqlite3_column_double(s, i));
          cell = buf;
          break;
        }
        // Text and blobs are taken with their byte count, so embedded zero bytes survive.
        // sqlite3_column_text is called first so the count measures the text form.
        default:
          cell.assign(reinterpret_cast<const char*>(sqlite3_column_text(s, i)),
                      static_cast<size_t>(sqlite3_column_bytes(s, i)));
          break;
      }
      values.push_back(&cell);
    }
    if (++rows == kRowsPerInsert) flush();
  }
  // A read error raises before the last partial batch is sent. That batch uses its own shorter
  // text and so a fresh prepare.
  from.Check(rc);
  flush();
}

}  // namespace

// Appends Database, UID and PWD, skipping empty ones, and adds ';' unless the string is empty or
// already ends with one. db::OdbcConnectionValue writes each value so it survives parsing, e.g.
// PWD={a;b}.
std::string PostgresqlConnection::Full() const {
  std::string s = alias_connection;
  auto add = [&s](const char* name, const std::string& value) {
    if (value.empty()) return;
    if (!s.empty() && s.back() != ';') s += ';';
    s += std::string(name) + "=" + db::OdbcConnectionValue(value);
  };
  add("Database", database);
  add("UID", user);
  add("PWD", password);
  return s;
}

// Pairs are joined by blanks. For example, host /tmp/a b gives host='/tmp/a b', and the value O'x
// gives 'O\'x'.
std::string PostgresqlConnection::LibpqAddress() const {
  std::string out;
  auto add = [&out](const char* key, const std::string& v) {
    if (v.empty()) return;
    if (!out.empty()) out += ' ';
    out += std::string(key) + "=";
    // In single quotes, a quote or backslash after a backslash, when the
    // value holds a blank, quote or backslash.
    if (v.find_first_of(" '\\") == std::string::npos) {
      out += v;
      return;
    }
    out += '\'';
    for (char c : v) {
      if (c == '\'' || c == '\\') out += '\\';
      out += c;
    }
    out += '\'';
  };
  add("host", host);
  add("port", port);
  add("sslmode", sslmode);
  return out;
}

// Trailing text made only of blanks and ';' ends the walk; any other text without '=' is refused.
// Names are trimmed and compared without regard to case. Unbraced values are kept as written,
// blanks included.
PostgresqlConnection SplitPostgresqlConnection(const std::string& connection) {
  PostgresqlConnection out;
  size_t i = 0;
  const size_t n = connection.size();
  while (i < n) {
    const size_t eq = connection.find('=', i);
    if (eq == std::string::npos) {
      if (connection.find_first_not_of(" ;", i) == std::string::npos) break;
      throw Exception("The connection string \"" + connection + "\" holds a part without '='");
    }
    const size_t start = connection.find_first_not_of(' ', i);
    std::string name = connection.substr(i, eq - i);
    name.erase(0, name.find_first_not_of(' '));
    name.erase(name.find_last_not_of(' ') + 1);
    std::string value;
    size_t j = eq + 1;
    // A braced value runs to the first single '}', with "}}" giving one '}'. Anything after the
    // closing brace up to the next ';' is skipped.
    if (j < n && connection[j] == '{') {
      for (++j;; ++j) {
        if (j >= n) throw Exception("The connection string \"" + connection + "\" has an unclosed '{'");
        if (connection[j] == '}') {
          if (j + 1 < n && connection[j + 1] == '}') {
            value += '}';
            ++j;
            continue;
          }
          ++j;
          break;
        }
        value += connection[j];
      }
      while (j < n && connection[j] != ';') ++j;
    } else {
      const size_t end = std::min(connection.find(';', j), n);
      value = connection.substr(j, end - j);
      j = end;
    }
    i = j + 1;
    const std::string key = LowerAscii(name);
    if (key == "database") {
      out.database = value;
    } else if (key == "uid" || key == "user" || key == "username") {
      out.user = value;
    } else if (key == "pwd" || key == "password") {
      out.password = value;
    } else if (!name.empty()) {
      if (key == "servername" || key == "server") out.host = value;
      if (key == "port") out.port = value;
      if (key == "sslmode") out.sslmode = value;
      if (!out.alias_connection.empty()) out.alias_connection += ';';
      out.alias_connection += connection.substr(start, std::min(j, n) - start);
    }
  }
  if (out.database.empty()) throw Exception("The connection string \"" + connection + "\" names no Database");
  return out;
}

void LoadIntoPostgresql(const PostgresqlLoad& load) {
  // The name is spliced into SQL unquoted and then lowered, to match how the server folds unquoted
  // names.
  if (!IsPlainIdentifier(load.schema))
    throw Exception("The company database name \"" + load.schema + "\" is not a plain identifier");
  const std::string schema = LowerAscii(load.schema);
  try {
    // Leaving the try block by an exception destroys link, and so rolls back, before the handler
    // wraps the message.
    OdbcLink link(load.connection.Full());
    long long copied = 0;

    // The company database: a schema of its own, made anew.
    link.Exec("DROP SCHEMA IF EXISTS " + schema + " CASCADE");
    link.Exec("CREATE SCHEMA " + schema);
    // SET LOCAL lasts only until the transaction ends. It makes the schema script's unqualified
    // names create their tables in the new schema.
    link.Exec("SET LOCAL search_path TO " + schema);
    link.Exec(ErpSchemaPostgresqlSql());
    {
      // The inner block closes the company file before the system file is opened.
      SqliteSource company(load.company_db);
      for (const std::string& table : company.Tables()) {
        if (!IsPlainIdentifier(table)) continue;
        CopyTable(company, link, table, schema, "", load, copied);
        // Statistics now, so that the first export is planned for the rows it reads.
        link.Exec("ANALYZE " + schema + "." + table);
      }
    }

    // The system tables: created once, then row by row replaced.
    link.Exec("SET LOCAL search_path TO public");
    // to_regclass yields NULL for a missing table, and QueryText returns that as "". So the script
    // runs in public only when CMSSY is absent there.
    if (link.QueryText("SELECT to_regclass('public.cmssy')").empty()) link.Exec(ErpSchemaPostgresqlSql());
    SqliteSource system(load.system_db);
    for (const std::string& table : system.Tables()) {
      if (!IsPlainIdentifier(table)) continue;
      const std::string name = LowerAscii(table);
      if (link.QueryText("SELECT to_regclass('public." + name + "')").empty()) continue;
      // Gets the primary-key constraint's name, or "" when there is none, in which case CopyTable
      // sends plain INSERTs.
      const std::string key = link.QueryText("SELECT conname FROM pg_constraint WHERE conrelid='public." +
                                             name + "'::regclass AND contype='p'");
      CopyTable(system, link, table, "public", key, load, copied);
    }
    // Until this point nothing written is visible to other sessions.
    link.Commit();
  } catch (const Exception& e) {
    throw Exception("Cannot load company database " + load.schema + " into PostgreSQL database " +
                    load.connection.database + ": " + e.what());
  }
}

}  // namespace qrv
