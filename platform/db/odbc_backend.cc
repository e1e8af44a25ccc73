// The ODBC backend through unixODBC: the production path to server databases.
// Columns are read with SQLGetData into buffers that each row reuses; their
// type (integer, double or text) is chosen once per result from
// SQLDescribeCol. Texts travel as SQL_C_CHAR and are taken to be UTF-8.
// Exact decimals (NUMERIC, DECIMAL) with a fraction travel as their decimal
// text and become the nearest double here, independent of the driver's and
// the process's number formatting: a server's exact sum 0.30 reads as 0.3.
//
// Waiting on the server is bounded: the login timeout bounds connecting, and
// the statement timeout every later call. The driver is asked to apply both
// itself (SQL_ATTR_LOGIN_TIMEOUT, SQL_ATTR_QUERY_TIMEOUT,
// SQL_ATTR_CONNECTION_TIMEOUT); a server that does not answer at all, which
// no driver-side query timeout of psqlODBC catches, is cut off by a watchdog
// (odbc_watchdog.h) a little after the statement timeout.
#include <sql.h>
#include <sqlext.h>

#include <charconv>
#include <chrono>
#include <cstring>

#include "platform/db/backend.h"
#include "platform/db/database.h"
#include "platform/db/odbc_watchdog.h"
#include "platform/variant.h"

namespace qrv::db {

std::string OdbcConnectionValue(const std::string& v) {
  if (v.find_first_of(";{}") == std::string::npos && (v.empty() || (v.front() != ' ' && v.back() != ' ')))
    return v;
  std::string out = "{";
  for (char c : v) {
    out += c;
    if (c == '}') out += '}';
  }
  return out + "}";
}

namespace {

// How much longer than the statement timeout the watchdog waits, so that a
// server that still answers ends the statement itself with its own error and
// keeps the connection usable.
constexpr std::chrono::seconds kWatchdogGrace(2);

// The statement timeout of one connection, shared by the session and its
// cursors: the limit, the server that messages name and the watchdog.
struct StatementLimit {
  int seconds = 0;                         // 0: none
  std::string server;                      // as the driver names it: host, socket directory or file
  std::unique_ptr<CallWatchdog> watchdog;  // null: only the driver's own timeout

  CallWatchdog* Watchdog() const { return watchdog.get(); }
  bool Expired() const { return watchdog && watchdog->Fired(); }
  // Why every call fails once the watchdog has closed the connection.
  std::string ExpiredText() const {
    return "no answer from the database server" + (server.empty() ? std::string() : " '" + server + "'") +
           " within " + std::to_string(seconds) + " seconds (statement timeout); the connection was closed";
  }
};

// The diagnostic records of a handle as DBEngineError entries.
std::vector<DBEngineError::Entry> Diagnostics(SQLSMALLINT type, SQLHANDLE handle) {
  std::vector<DBEngineError::Entry> entries;
  if (!handle) return entries;
  for (SQLSMALLINT rec = 1;; ++rec) {
    SQLCHAR state[6] = {0};
    SQLINTEGER native = 0;
    SQLCHAR text[1024] = {0};
    SQLSMALLINT len = 0;
    SQLRETURN rc = SQLGetDiagRec(type, handle, rec, state, &native, text, sizeof text, &len);
    if (!SQL_SUCCEEDED(rc)) break;
    DBEngineError::Entry e;
    e.code = static_cast<uint16_t>(native);
    e.message = std::string("[") + reinterpret_cast<char*>(state) + "] " + reinterpret_cast<char*>(text);
    entries.push_back(std::move(e));
  }
  return entries;
}

// SQLSTATEs of a statement that the driver or the server ended for taking
// too long (ODBC's timeouts; PostgreSQL's query_canceled).
bool IsTimeoutState(const std::vector<DBEngineError::Entry>& entries) {
  if (entries.empty()) return false;
  const std::string& m = entries.front().message;
  return m.rfind("[HYT00]", 0) == 0 || m.rfind("[HYT01]", 0) == 0 || m.rfind("[57014]", 0) == 0;
}

// limit (may be null) turns the errors of a connection that its watchdog has
// closed into the timeout, and notes the statement timeout beside a timeout
// the driver or server reported.
[[noreturn]] void RaiseOdbc(const std::string& label, SQLSMALLINT type, SQLHANDLE handle,
                            const std::string& context, const StatementLimit* limit = nullptr) {
  if (limit != nullptr && limit->Expired()) throw DBEngineError(label + ": " + limit->ExpiredText());
  std::vector<DBEngineError::Entry> entries = Diagnostics(type, handle);
  std::string text = label + ": " + context;
  if (!entries.empty()) text += ": " + entries.front().message;
  if (limit != nullptr && limit->seconds > 0 && IsTimeoutState(entries))
    text += " (statement timeout " + std::to_string(limit->seconds) + " seconds)";
  throw DBEngineError(text, std::move(entries));
}

class OdbcCursor : public CursorImpl {
 public:
  OdbcCursor(SQLHSTMT stmt, std::string label, const StatementLimit& limit)
      : stmt_(stmt), label_(std::move(label)), limit_(limit) {}
  ~OdbcCursor() override {
    CallWatchdog::Call call(limit_.Watchdog());
    SQLFreeHandle(SQL_HANDLE_STMT, stmt_);
  }

  void Init() {
    CallWatchdog::Call call(limit_.Watchdog());
    SQLSMALLINT n = 0;
    Check(SQLNumResultCols(stmt_, &n), "describing the result");
    DescribeColumns(n);
  }

  int ColumnCount() override { return static_cast<int>(columns_.size()); }
  const std::string& ColumnName(int index) override { return columns_[static_cast<size_t>(index)].name; }

  void BindNull(int index) override { Param(index).kind = kCellNull; }
  void BindInteger(int index, int64_t value) override {
    ParamValue& p = Param(index);
    p.kind = kCellInteger;
    p.integer = value;
  }
  void BindFloat(int index, double value) override {
    ParamValue& p = Param(index);
    p.kind = kCellFloat;
    p.number = value;
  }
  void BindText(int index, std::string_view value) override {
    ParamValue& p = Param(index);
    p.kind = kCellText;
    p.text.assign(value);
  }

  bool Execute() override {
    CallWatchdog::Call call(limit_.Watchdog());
    SQLFreeStmt(stmt_, SQL_CLOSE);
    SQLFreeStmt(stmt_, SQL_RESET_PARAMS);
    SQLSMALLINT expected = 0;
    if (!SQL_SUCCEEDED(SQLNumParams(stmt_, &expected))) expected = static_cast<SQLSMALLINT>(params_.size());
    if (params_.size() < static_cast<size_t>(expected)) params_.resize(static_cast<size_t>(expected));
    for (size_t i = 0; i < static_cast<size_t>(expected); ++i)
      BindOne(static_cast<SQLUSMALLINT>(i + 1), params_[i]);
    SQLRETURN rc = SQLExecute(stmt_);
    if (rc == SQL_NO_DATA) {
      rows_affected_ = 0;
    } else {
      Check(rc, "executing the statement");
      SQLLEN count = 0;
      rows_affected_ = SQL_SUCCEEDED(SQLRowCount(stmt_, &count)) && count > 0 ? count : 0;
    }
    SQLSMALLINT n = 0;
    Check(SQLNumResultCols(stmt_, &n), "describing the result");
    if (n == 0) return false;
    if (static_cast<size_t>(n) != columns_.size()) DescribeColumns(n);
    return Fetch();
  }
  bool Next() override {
    CallWatchdog::Call call(limit_.Watchdog());
    return Fetch();
  }
  int64_t RowsAffected() override { return rows_affected_; }
  void Close() override {
    CallWatchdog::Call call(limit_.Watchdog());
    SQLFreeStmt(stmt_, SQL_CLOSE);
    for (ParamValue& p : params_) p.kind = kCellNull;
  }

  int Kind(int index) override { return columns_[static_cast<size_t>(index)].current; }
  int64_t Integer(int index) override { return columns_[static_cast<size_t>(index)].integer; }
  double Float(int index) override { return columns_[static_cast<size_t>(index)].number; }
  std::string_view Text(int index) override { return columns_[static_cast<size_t>(index)].text; }

 private:
  struct Column {
    std::string name;
    int kind = kCellText;       // the type the column is read as
    bool decimal_text = false;  // a kCellFloat column read as decimal text
    int current = kCellNull;    // this row: kind, or null
    int64_t integer = 0;
    double number = 0;
    std::string text;
  };
  struct ParamValue {
    int kind = kCellNull;
    int64_t integer = 0;
    double number = 0;
    std::string text;
    SQLLEN indicator = 0;
  };

  ParamValue& Param(int index) {
    if (static_cast<size_t>(index) >= params_.size()) params_.resize(static_cast<size_t>(index) + 1);
    return params_[static_cast<size_t>(index)];
  }

  void Check(SQLRETURN rc, const char* context) {
    if (!SQL_SUCCEEDED(rc)) RaiseOdbc(label_, SQL_HANDLE_STMT, stmt_, context, &limit_);
  }

  void DescribeColumns(SQLSMALLINT n) {
    columns_.assign(static_cast<size_t>(n), Column());
    for (SQLSMALLINT i = 0; i < n; ++i) {
      SQLCHAR name[256] = {0};
      SQLSMALLINT name_len = 0, type = 0, digits = 0, nullable = 0;
      SQLULEN size = 0;
      Check(SQLDescribeCol(stmt_, static_cast<SQLUSMALLINT>(i + 1), name, sizeof name, &name_len, &type,
                           &size, &digits, &nullable),
            "describing a column");
      Column& c = columns_[static_cast<size_t>(i)];
      c.name = reinterpret_cast<char*>(name);
      switch (type) {
        case SQL_TINYINT:
        case SQL_SMALLINT:
        case SQL_INTEGER:
        case SQL_BIGINT:
        case SQL_BIT:
          c.kind = kCellInteger;
          break;
        case SQL_REAL:
        case SQL_FLOAT:
        case SQL_DOUBLE:
          c.kind = kCellFloat;
          break;
        case SQL_NUMERIC:
        case SQL_DECIMAL:
          c.kind = digits == 0 && size <= 18 ? kCellInteger : kCellFloat;
          c.decimal_text = c.kind == kCellFloat;
          break;
        case SQL_BINARY:
        case SQL_VARBINARY:
        case SQL_LONGVARBINARY:
          c.kind = kCellBlob;
          break;
        default:
          c.kind = kCellText;
          break;
      }
    }
  }

  void BindOne(SQLUSMALLINT n, ParamValue& p) {
    SQLRETURN rc;
    switch (p.kind) {
      case kCellInteger:
        p.indicator = 0;
        rc = SQLBindParameter(stmt_, n, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &p.integer, 0,
                              &p.indicator);
        break;
      case kCellFloat:
        p.indicator = 0;
        rc = SQLBindParameter(stmt_, n, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &p.number, 0,
                              &p.indicator);
        break;
      case kCellText:
        p.indicator = static_cast<SQLLEN>(p.text.size());
        rc = SQLBindParameter(stmt_, n, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR,
                              p.text.empty() ? 1 : p.text.size(), 0, p.text.data(),
                              static_cast<SQLLEN>(p.text.size()), &p.indicator);
        break;
      default:
        p.indicator = SQL_NULL_DATA;
        rc = SQLBindParameter(stmt_, n, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 1, 0, nullptr, 0,
                              &p.indicator);
        break;
    }
    Check(rc, "binding a parameter");
  }

  bool Fetch() {
    SQLRETURN rc = SQLFetch(stmt_);
    if (rc == SQL_NO_DATA) return false;
    Check(rc, "fetching a row");
    for (size_t i = 0; i < columns_.size(); ++i) ReadColumn(static_cast<SQLUSMALLINT>(i + 1), columns_[i]);
    return true;
  }

  void ReadColumn(SQLUSMALLINT n, Column& c) {
    SQLLEN ind = 0;
    SQLRETURN rc;
    switch (c.kind) {
      case kCellInteger: {
        SQLBIGINT v = 0;
        rc = SQLGetData(stmt_, n, SQL_C_SBIGINT, &v, 0, &ind);
        Check(rc, "reading a column");
        c.integer = v;
        break;
      }
      case kCellFloat:
        if (c.decimal_text) {
          ReadDecimal(n, c, ind);
          break;
        }
        rc = SQLGetData(stmt_, n, SQL_C_DOUBLE, &c.number, 0, &ind);
        Check(rc, "reading a column");
        break;
      default: {
        // Read in pieces: a piece that does not fit comes back truncated
        // (SQL_SUCCESS_WITH_INFO) and the next call continues it.
        const SQLSMALLINT ctype = c.kind == kCellBlob ? SQL_C_BINARY : SQL_C_CHAR;
        const size_t terminator = ctype == SQL_C_CHAR ? 1 : 0;
        c.text.clear();
        size_t used = 0;
        for (;;) {
          if (c.text.size() < used + 256) c.text.resize(std::max<size_t>(used + 256, c.text.capacity()));
          const size_t room = c.text.size() - used;
          rc = SQLGetData(stmt_, n, ctype, c.text.data() + used, static_cast<SQLLEN>(room), &ind);
          if (rc == SQL_NO_DATA) break;
          Check(rc, "reading a column");
          if (ind == SQL_NULL_DATA) break;
          if (rc == SQL_SUCCESS) {
            used += static_cast<size_t>(ind);
            break;
          }
          // Truncated: the buffer is full but for the terminator.
          const size_t got = room - terminator;
          used += got;
          if (ind != SQL_NO_TOTAL && static_cast<size_t>(ind) > got)
            c.text.resize(used + (static_cast<size_t>(ind) - got) + 1);
          else
            c.text.resize(c.text.size() * 2);
        }
        c.text.resize(used);
        break;
      }
    }
    c.current = ind == SQL_NULL_DATA ? kCellNull : c.kind;
  }

  // An exact decimal as its text ("-123.45", "1E+3"): the nearest double.
  void ReadDecimal(SQLUSMALLINT n, Column& c, SQLLEN& ind) {
    char buf[128];
    Check(SQLGetData(stmt_, n, SQL_C_CHAR, buf, sizeof buf, &ind), "reading a column");
    if (ind == SQL_NULL_DATA) return;
    if (ind < 0 || static_cast<size_t>(ind) >= sizeof buf)
      throw DBEngineError(label_ + ": column '" + c.name + "' holds a decimal too long to read");
    std::string_view t(buf, static_cast<size_t>(ind));
    if (!TextToDouble(t, c.number))
      throw DBEngineError(label_ + ": column '" + c.name + "' value '" + std::string(t) +
                          "' is not a number");
  }

  SQLHSTMT stmt_;
  std::string label_;
  const StatementLimit& limit_;  // the session's, which outlives the cursor
  std::vector<Column> columns_;
  std::vector<ParamValue> params_;
  int64_t rows_affected_ = 0;
};

class OdbcSession : public SessionImpl {
 public:
  explicit OdbcSession(std::string alias) : alias_(std::move(alias)) {}
  ~OdbcSession() override {
    if (dbc_) {
      CallWatchdog::Call call(limit_.Watchdog());
      if (in_transaction_) {
        SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_ROLLBACK);
      }
      if (connected_) SQLDisconnect(dbc_);
      SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
    }
    if (env_) SQLFreeHandle(SQL_HANDLE_ENV, env_);
  }

  void Open(const std::string& connection_string, const ServerTimeouts& timeouts) {
    const std::string label = ErrorLabel(alias_);
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_)))
      throw DBEngineError(label + ": cannot allocate an ODBC environment");
    SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_)))
      RaiseOdbc(label, SQL_HANDLE_ENV, env_, "cannot allocate an ODBC connection");
    // A driver that does not know an attribute goes without it.
    if (timeouts.login_seconds > 0) SetConnectSeconds(SQL_ATTR_LOGIN_TIMEOUT, timeouts.login_seconds);
    if (timeouts.statement_seconds > 0)
      SetConnectSeconds(SQL_ATTR_CONNECTION_TIMEOUT, timeouts.statement_seconds);
    const SocketSet sockets_before = OpenSockets();
    const auto started = std::chrono::steady_clock::now();
    SQLCHAR out[1024];
    SQLSMALLINT out_len = 0;
    SQLRETURN rc = SQLDriverConnect(dbc_, nullptr,
                                    reinterpret_cast<SQLCHAR*>(const_cast<char*>(connection_string.c_str())),
                                    SQL_NTS, out, sizeof out, &out_len, SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc)) {
      const bool waited = timeouts.login_seconds > 0 && std::chrono::steady_clock::now() - started >=
                                                            std::chrono::seconds(timeouts.login_seconds);
      RaiseOdbc(label, SQL_HANDLE_DBC, dbc_,
                waited ? "cannot connect within the login timeout of " +
                             std::to_string(timeouts.login_seconds) + " seconds"
                       : std::string("cannot connect"));
    }
    connected_ = true;
    // Errors name the server's database beside the alias, so that a lost
    // connection says which database it was.
    database_note_ = InfoText(SQL_DATABASE_NAME);
    if (!database_note_.empty()) database_note_ = ", database '" + database_note_ + "'";
    limit_.seconds = timeouts.statement_seconds;
    limit_.server = InfoText(SQL_SERVER_NAME);
    if (limit_.seconds > 0) {
      const int socket = NewStreamSocket(sockets_before, OpenSockets());
      if (socket >= 0) {
        limit_.watchdog =
            std::make_unique<CallWatchdog>(socket, std::chrono::seconds(limit_.seconds) + kWatchdogGrace);
      }
    }
  }

  const char* DriverName() const override { return "ODBC"; }

  std::unique_ptr<CursorImpl> Prepare(const std::string& sql, const std::string& label) override {
    CallWatchdog::Call call(limit_.Watchdog());
    SQLHSTMT stmt = nullptr;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt)))
      RaiseOdbc(label + database_note_, SQL_HANDLE_DBC, dbc_, "cannot allocate a statement", &limit_);
    auto cursor = std::make_unique<OdbcCursor>(stmt, label + database_note_, limit_);
    if (limit_.seconds > 0) {
      SQLSetStmtAttr(stmt, SQL_ATTR_QUERY_TIMEOUT,
                     reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(limit_.seconds)), 0);
    }
    SQLRETURN rc = SQLPrepare(stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())),
                              static_cast<SQLINTEGER>(sql.size()));
    if (!SQL_SUCCEEDED(rc))
      RaiseOdbc(label + database_note_, SQL_HANDLE_STMT, stmt, "preparing the statement", &limit_);
    cursor->Init();
    return cursor;
  }

  void StartTransaction() override {
    CallWatchdog::Call call(limit_.Watchdog());
    SQLRETURN rc = SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT,
                                     reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), SQL_IS_UINTEGER);
    if (!SQL_SUCCEEDED(rc))
      RaiseOdbc(ErrorLabel(alias_) + database_note_, SQL_HANDLE_DBC, dbc_, "start transaction", &limit_);
    in_transaction_ = true;
  }
  void Commit() override { End(SQL_COMMIT, "commit"); }
  void Rollback() override { End(SQL_ROLLBACK, "rollback"); }
  bool InTransaction() const override { return in_transaction_; }

  // The server resolves "name..TABLE" itself.
  void UseCompanyDatabase(const std::string&) override {}

 private:
  void End(SQLSMALLINT how, const char* context) {
    CallWatchdog::Call call(limit_.Watchdog());
    const std::string label = ErrorLabel(alias_) + database_note_;
    // psqlODBC answers a commit on a lost connection with success, though
    // nothing reaches the server.
    if (how == SQL_COMMIT && ConnectionDead()) {
      throw DBEngineError(label + ": " + context + ": " +
                          (limit_.Expired() ? limit_.ExpiredText() : "the connection to the server is lost") +
                          "; nothing was committed");
    }
    SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, dbc_, how);
    if (!SQL_SUCCEEDED(rc)) RaiseOdbc(label, SQL_HANDLE_DBC, dbc_, context, &limit_);
    in_transaction_ = false;
    rc = SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON),
                           SQL_IS_UINTEGER);
    if (!SQL_SUCCEEDED(rc)) RaiseOdbc(label, SQL_HANDLE_DBC, dbc_, context, &limit_);
  }

  void SetConnectSeconds(SQLINTEGER attribute, int seconds) {
    SQLSetConnectAttr(dbc_, attribute, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(seconds)),
                      SQL_IS_UINTEGER);
  }

  // Whether the driver knows the connection to be lost (false when it
  // cannot tell).
  bool ConnectionDead() {
    SQLUINTEGER dead = SQL_CD_FALSE;
    return SQL_SUCCEEDED(SQLGetConnectAttr(dbc_, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)) &&
           dead == SQL_CD_TRUE;
  }

  // A text the driver tells about the connection; "" when it tells none.
  std::string InfoText(SQLUSMALLINT info) {
    SQLCHAR text[256] = {0};
    SQLSMALLINT len = 0;
    if (!SQL_SUCCEEDED(SQLGetInfo(dbc_, info, text, sizeof text, &len))) return std::string();
    return reinterpret_cast<char*>(text);
  }

  std::string alias_;
  SQLHENV env_ = nullptr;
  SQLHDBC dbc_ = nullptr;
  bool connected_ = false;
  bool in_transaction_ = false;
  std::string database_note_;  // ", database 'name'" once connected
  StatementLimit limit_;       // the watchdog's thread ends with the session
};

}  // namespace

std::string OdbcConnectionString(const std::string& alias, const std::string& connection_string,
                                 const std::string& dsn, const StringList& params) {
  std::string conn = connection_string;
  if (conn.empty()) {
    if (dsn.empty())
      throw DBEngineError(ErrorLabel(alias) + ": the alias has neither DSN nor CONNECTION STRING");
    conn = "DSN=" + OdbcConnectionValue(dsn);
  }
  auto add = [&conn](const char* name, const std::string& value) {
    if (value.empty()) return;
    if (!conn.empty() && conn.back() != ';') conn += ';';
    conn += std::string(name) + "=" + OdbcConnectionValue(value);
  };
  add("UID", params.Value("USER NAME"));
  add("PWD", params.Value("PASSWORD"));
  add("DATABASE", params.Value("DATABASE NAME"));
  return conn;
}

std::unique_ptr<SessionImpl> ConnectOdbc(const std::string& alias, const RegistryKey& key,
                                         const StringList& params) {
  const std::string conn =
      OdbcConnectionString(alias, key.ValueOr("CONNECTION STRING"), key.ValueOr("DSN"), params);
  auto session = std::make_unique<OdbcSession>(alias);
  session->Open(conn, ServerTimeoutsOf(alias, params));
  return session;
}

}  // namespace qrv::db
