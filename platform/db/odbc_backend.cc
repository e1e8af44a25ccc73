// The ODBC backend through unixODBC: the production path to server databases.
// The type each column is read as (integer, double, text or blob) is chosen
// once per result from SQLDescribeCol. Rows come in blocks: the columns are
// bound to arrays of cells (SQL_ATTR_ROW_ARRAY_SIZE, column-wise) and one
// SQLFetch fills up to 1,000 rows, about 1 MiB of cells; Next moves within
// the block. A text's cell holds its declared size in UTF-8 (at most 4 KiB);
// a value longer than its cell is read again whole with SQLGetData on its row
// of the block (positioned by SQLSetPos), so that nothing is cut. Where the
// driver cannot do that (no SQL_GD_BLOCK, as the SQLite ODBC driver, which
// enforces no declared size either), a result with texts or blobs, and any
// result where the driver refuses blocks, is read a row per SQLFetch and a
// value per SQLGetData, in pieces as long as it takes. Texts travel as
// SQL_C_CHAR and are taken to be UTF-8.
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

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstring>
#include <memory>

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

// The error of a failed call on handle: limit (may be null) turns the
// errors of a connection that its watchdog has closed into the timeout, and
// notes the statement timeout beside a timeout the driver or server
// reported.
DBEngineError OdbcError(const std::string& label, SQLSMALLINT type, SQLHANDLE handle,
                        const std::string& context, const StatementLimit* limit = nullptr) {
  if (limit != nullptr && limit->Expired()) return DBEngineError(label + ": " + limit->ExpiredText());
  std::vector<DBEngineError::Entry> entries = Diagnostics(type, handle);
  std::string text = label + ": " + context;
  if (!entries.empty()) text += ": " + entries.front().message;
  if (limit != nullptr && limit->seconds > 0 && IsTimeoutState(entries))
    text += " (statement timeout " + std::to_string(limit->seconds) + " seconds)";
  return DBEngineError(text, std::move(entries));
}

[[noreturn]] void RaiseOdbc(const std::string& label, SQLSMALLINT type, SQLHANDLE handle,
                            const std::string& context, const StatementLimit* limit = nullptr) {
  throw OdbcError(label, type, handle, context, limit);
}

// Rows are fetched in blocks whose cells take about this many bytes.
constexpr size_t kBlockBytes = size_t{1} << 20;
constexpr size_t kMaxBlockRows = 1000;
// The widest cell of a text or blob; a longer value is read again whole.
constexpr size_t kMaxCellBytes = 4096;
// The narrowest text cell: room for a date or a time read as text.
constexpr size_t kMinTextCellBytes = 32;
// An exact decimal's text, as ParseDecimal takes it.
constexpr size_t kDecimalCellBytes = 128;

// Errors of a value that could not be converted to the type it is read as:
// ODBC's data exceptions (class 22) and 07006. Reported as the reading of a
// column, as SQLGetData reports them, also where a fetch into bound cells
// converted it.
bool IsConversionState(const std::vector<DBEngineError::Entry>& entries) {
  if (entries.empty()) return false;
  const std::string& m = entries.front().message;
  return m.rfind("[22", 0) == 0 || m.rfind("[07006]", 0) == 0;
}

// Whether the driver of a connection reads a bound value of any row of a
// block again with SQLGetData, after SQLSetPos has positioned on that row
// (SQL_GD_BLOCK and SQL_GD_BOUND, and SQLSetPos).
bool RereadsInBlocks(SQLHDBC dbc) {
  SQLUINTEGER extensions = 0;
  if (!SQL_SUCCEEDED(SQLGetInfo(dbc, SQL_GETDATA_EXTENSIONS, &extensions, sizeof extensions, nullptr)))
    return false;
  SQLUSMALLINT set_pos = SQL_FALSE;
  if (!SQL_SUCCEEDED(SQLGetFunctions(dbc, SQL_API_SQLSETPOS, &set_pos))) return false;
  return (extensions & SQL_GD_BLOCK) != 0 && (extensions & SQL_GD_BOUND) != 0 && set_pos == SQL_TRUE;
}

class OdbcCursor : public CursorImpl {
 public:
  OdbcCursor(SQLHSTMT stmt, std::string label, const StatementLimit& limit, bool rereads_in_blocks)
      : stmt_(stmt), label_(std::move(label)), limit_(limit), rereads_in_blocks_(rereads_in_blocks) {}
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
    block_rows_ = 0;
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
    if (!reading_set_up_) SetUpReading();
    return Fetch();
  }
  bool Next() override {
    CallWatchdog::Call call(limit_.Watchdog());
    if (bound_rows_ && ++row_ < block_rows_) {
      LoadRow();
      return true;
    }
    return Fetch();
  }
  int64_t RowsAffected() override { return rows_affected_; }
  void Close() override {
    CallWatchdog::Call call(limit_.Watchdog());
    SQLFreeStmt(stmt_, SQL_CLOSE);
    block_rows_ = 0;
    for (ParamValue& p : params_) p.kind = kCellNull;
  }

  int Kind(int index) override { return columns_[static_cast<size_t>(index)].current; }
  int64_t Integer(int index) override { return columns_[static_cast<size_t>(index)].integer; }
  double Float(int index) override { return columns_[static_cast<size_t>(index)].number; }
  std::string_view Text(int index) override { return columns_[static_cast<size_t>(index)].view; }

 private:
  struct Column {
    std::string name;
    int kind = kCellText;       // the type the column is read as
    bool decimal_text = false;  // a kCellFloat column read as decimal text
    SQLULEN size = 0;           // as the driver describes it (characters of a text)
    // This row.
    int current = kCellNull;  // kind, or null
    int64_t integer = 0;
    double number = 0;
    std::string_view view;  // a text or blob: in its cell, or in text
    std::string text;       // a value read with SQLGetData
    // Bound: the column's cells of a block, one after the other.
    SQLSMALLINT ctype = 0;
    size_t width = 0;  // bytes of a cell
    std::unique_ptr<char[]> cells;
    std::unique_ptr<SQLLEN[]> indicators;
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
    Unbind();
    columns_.clear();
    columns_.resize(static_cast<size_t>(n));
    for (SQLSMALLINT i = 0; i < n; ++i) {
      SQLCHAR name[256] = {0};
      SQLSMALLINT name_len = 0, type = 0, digits = 0, nullable = 0;
      SQLULEN size = 0;
      Check(SQLDescribeCol(stmt_, static_cast<SQLUSMALLINT>(i + 1), name, sizeof name, &name_len, &type,
                           &size, &digits, &nullable),
            "describing a column");
      Column& c = columns_[static_cast<size_t>(i)];
      c.name = reinterpret_cast<char*>(name);
      c.size = size;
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

  // The bytes of a cell of c and the C type it is bound as. A text's cell
  // holds the characters of its declared size in UTF-8 (up to 4 bytes each)
  // and the terminator; a column of no or of a very large size (TEXT, LONG
  // VARCHAR, a blob) gets the widest cell.
  static void ChooseCell(Column& c) {
    switch (c.kind) {
      case kCellInteger:
        c.ctype = SQL_C_SBIGINT;
        c.width = sizeof(SQLBIGINT);
        return;
      case kCellFloat:
        c.ctype = c.decimal_text ? SQL_C_CHAR : SQL_C_DOUBLE;
        c.width = c.decimal_text ? kDecimalCellBytes : sizeof(double);
        return;
      case kCellBlob:
        c.ctype = SQL_C_BINARY;
        c.width = c.size == 0 || c.size > kMaxCellBytes ? kMaxCellBytes : c.size;
        return;
      default:
        c.ctype = SQL_C_CHAR;
        c.width = c.size == 0 || c.size > (kMaxCellBytes - 1) / 4
                      ? kMaxCellBytes
                      : std::max(4 * c.size + 1, kMinTextCellBytes);
        return;
    }
  }

  // Binds the result's columns to cells, a block of rows per fetch, where
  // every value can be read whole: it fits its cell (numbers), or the driver
  // reads a longer one again on its row of the block. Else, and where the
  // driver refuses blocks, each value of each row is read with SQLGetData.
  void SetUpReading() {
    reading_set_up_ = true;
    bool cut = false;  // a text or blob may be longer than its cell
    size_t row_bytes = sizeof(SQLUSMALLINT);
    for (Column& c : columns_) {
      ChooseCell(c);
      cut = cut || c.kind == kCellText || c.kind == kCellBlob;
      row_bytes += c.width + sizeof(SQLLEN);
    }
    if (cut && !rereads_in_blocks_) return;
    SQLULEN rows = std::min<SQLULEN>(kBlockBytes / row_bytes, kMaxBlockRows);
    if (rows < 2) return;
    // A driver may refuse blocks, or take another size (01S02).
    if (!SQL_SUCCEEDED(
            SQLSetStmtAttr(stmt_, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(rows), 0)) ||
        !SQL_SUCCEEDED(SQLGetStmtAttr(stmt_, SQL_ATTR_ROW_ARRAY_SIZE, &rows, 0, nullptr)) || rows < 2 ||
        rows > kMaxBlockRows) {
      SQLSetStmtAttr(stmt_, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN{1}), 0);
      return;
    }
    row_status_ = std::make_unique<SQLUSMALLINT[]>(rows);
    bool bound = SQL_SUCCEEDED(SQLSetStmtAttr(stmt_, SQL_ATTR_ROW_BIND_TYPE,
                                              reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0)) &&
                 SQL_SUCCEEDED(SQLSetStmtAttr(stmt_, SQL_ATTR_ROWS_FETCHED_PTR, &rows_fetched_, 0)) &&
                 SQL_SUCCEEDED(SQLSetStmtAttr(stmt_, SQL_ATTR_ROW_STATUS_PTR, row_status_.get(), 0));
    for (size_t i = 0; bound && i < columns_.size(); ++i) {
      Column& c = columns_[i];
      c.cells = std::make_unique_for_overwrite<char[]>(rows * c.width);
      c.indicators = std::make_unique_for_overwrite<SQLLEN[]>(rows);
      bound = SQL_SUCCEEDED(SQLBindCol(stmt_, static_cast<SQLUSMALLINT>(i + 1), c.ctype, c.cells.get(),
                                       static_cast<SQLLEN>(c.width), c.indicators.get()));
    }
    bound_rows_ = true;
    array_rows_ = rows;
    if (!bound) {
      Unbind();
      reading_set_up_ = true;
    }
  }

  // Back to reading each value with SQLGetData, before the cells go.
  void Unbind() {
    reading_set_up_ = false;
    block_rows_ = 0;
    if (!bound_rows_) return;
    bound_rows_ = false;
    SQLFreeStmt(stmt_, SQL_UNBIND);
    SQLSetStmtAttr(stmt_, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN{1}), 0);
    SQLSetStmtAttr(stmt_, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
    SQLSetStmtAttr(stmt_, SQL_ATTR_ROW_STATUS_PTR, nullptr, 0);
    for (Column& c : columns_) {
      c.cells.reset();
      c.indicators.reset();
    }
    row_status_.reset();
    array_rows_ = 0;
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
    if (bound_rows_) return FetchBlock();
    SQLRETURN rc = SQLFetch(stmt_);
    if (rc == SQL_NO_DATA) return false;
    CheckFetch(rc);
    for (size_t i = 0; i < columns_.size(); ++i) {
      Column& c = columns_[i];
      SQLLEN ind = 0;
      switch (c.kind) {
        case kCellInteger: {
          SQLBIGINT v = 0;
          Check(SQLGetData(stmt_, static_cast<SQLUSMALLINT>(i + 1), SQL_C_SBIGINT, &v, 0, &ind),
                "reading a column");
          c.integer = v;
          break;
        }
        case kCellFloat:
          if (c.decimal_text) {
            char buf[kDecimalCellBytes];
            Check(SQLGetData(stmt_, static_cast<SQLUSMALLINT>(i + 1), SQL_C_CHAR, buf, sizeof buf, &ind),
                  "reading a column");
            if (ind != SQL_NULL_DATA) ParseDecimal(c, buf, ind);
            break;
          }
          Check(SQLGetData(stmt_, static_cast<SQLUSMALLINT>(i + 1), SQL_C_DOUBLE, &c.number, 0, &ind),
                "reading a column");
          break;
        default:
          ReadWhole(static_cast<SQLUSMALLINT>(i + 1), c, ind);
          break;
      }
      c.current = ind == SQL_NULL_DATA ? kCellNull : c.kind;
    }
    return true;
  }

  void CheckFetch(SQLRETURN rc) {
    if (SQL_SUCCEEDED(rc)) return;
    const std::vector<DBEngineError::Entry> entries = Diagnostics(SQL_HANDLE_STMT, stmt_);
    Check(rc, IsConversionState(entries) ? "reading a column" : "fetching a row");
  }

  // The next block of bound rows, standing on its first.
  bool FetchBlock() {
    row_ = 0;
    block_rows_ = 0;
    rows_fetched_ = 0;
    for (SQLULEN r = 0; r < array_rows_; ++r) row_status_[r] = SQL_ROW_NOROW;
    SQLRETURN rc = SQLFetch(stmt_);
    if (rc == SQL_NO_DATA) return false;
    CheckFetch(rc);
    // A driver that does not count the rows fetched marks the others.
    SQLULEN rows = rows_fetched_;
    if (rows == 0 || rows > array_rows_) {
      rows = 0;
      while (rows < array_rows_ && row_status_[rows] != SQL_ROW_NOROW) ++rows;
    }
    block_rows_ = std::max<SQLULEN>(rows, 1);
    // A row that failed (a value that does not convert): its error, with
    // the fetch's diagnostics, when the cursor reaches it.
    row_error_.reset();
    for (SQLULEN r = 0; !row_error_ && r < block_rows_; ++r) {
      if (row_status_[r] == SQL_ROW_ERROR)
        row_error_ = std::make_unique<DBEngineError>(
            OdbcError(label_, SQL_HANDLE_STMT, stmt_, "reading a column", &limit_));
    }
    positioned_ = kNotPositioned;
    LoadRow();
    return true;
  }

  // Takes the values of row row_ of the block from the cells.
  void LoadRow() {
    if (row_status_[row_] == SQL_ROW_ERROR && row_error_) throw *row_error_;
    for (size_t i = 0; i < columns_.size(); ++i) {
      Column& c = columns_[i];
      const SQLLEN ind = c.indicators[row_];
      if (ind == SQL_NULL_DATA) {
        c.current = kCellNull;
        c.integer = 0;
        c.number = 0;
        c.view = std::string_view();
        continue;
      }
      const char* cell = c.cells.get() + row_ * c.width;
      switch (c.kind) {
        case kCellInteger:
          std::memcpy(&c.integer, cell, sizeof c.integer);
          break;
        case kCellFloat:
          if (c.decimal_text)
            ParseDecimal(c, cell, ind);
          else
            std::memcpy(&c.number, cell, sizeof c.number);
          break;
        default: {
          const size_t room = c.ctype == SQL_C_CHAR ? c.width - 1 : c.width;
          if (ind != SQL_NO_TOTAL && ind >= 0 && static_cast<size_t>(ind) <= room) {
            c.view = std::string_view(cell, static_cast<size_t>(ind));
            break;
          }
          // Longer than its cell: read whole on its row.
          if (positioned_ != row_) {
            Check(SQLSetPos(stmt_, static_cast<SQLSETPOSIROW>(row_ + 1), SQL_POSITION, SQL_LOCK_NO_CHANGE),
                  "reading a column");
            positioned_ = row_;
          }
          SQLLEN whole = 0;
          ReadWhole(static_cast<SQLUSMALLINT>(i + 1), c, whole);
          if (whole == SQL_NULL_DATA) {
            c.current = kCellNull;
            continue;
          }
          break;
        }
      }
      c.current = c.kind;
    }
  }

  // A text or blob value with SQLGetData, whatever its length, into c.text.
  void ReadWhole(SQLUSMALLINT n, Column& c, SQLLEN& ind) {
    // Read in pieces: a piece that does not fit comes back truncated
    // (SQL_SUCCESS_WITH_INFO) and the next call continues it.
    const SQLSMALLINT ctype = c.kind == kCellBlob ? SQL_C_BINARY : SQL_C_CHAR;
    const size_t terminator = ctype == SQL_C_CHAR ? 1 : 0;
    c.text.clear();
    size_t used = 0;
    for (;;) {
      if (c.text.size() < used + 256) c.text.resize(std::max<size_t>(used + 256, c.text.capacity()));
      const size_t room = c.text.size() - used;
      SQLRETURN rc = SQLGetData(stmt_, n, ctype, c.text.data() + used, static_cast<SQLLEN>(room), &ind);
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
    c.view = c.text;
  }

  // An exact decimal as its text ("-123.45", "1E+3") of length ind: the
  // nearest double.
  void ParseDecimal(Column& c, const char* text, SQLLEN ind) {
    if (ind < 0 || static_cast<size_t>(ind) >= kDecimalCellBytes)
      throw DBEngineError(label_ + ": column '" + c.name + "' holds a decimal too long to read");
    std::string_view t(text, static_cast<size_t>(ind));
    if (!TextToDouble(t, c.number))
      throw DBEngineError(label_ + ": column '" + c.name + "' value '" + std::string(t) +
                          "' is not a number");
  }

  SQLHSTMT stmt_;
  std::string label_;
  const StatementLimit& limit_;   // the session's, which outlives the cursor
  const bool rereads_in_blocks_;  // the driver's
  std::vector<Column> columns_;
  std::vector<ParamValue> params_;
  int64_t rows_affected_ = 0;
  // Reading the result.
  bool reading_set_up_ = false;  // for the columns described
  bool bound_rows_ = false;      // columns bound to cells; else read with SQLGetData
  SQLULEN array_rows_ = 0;       // rows of a fetch into the cells
  std::unique_ptr<SQLUSMALLINT[]> row_status_;
  SQLULEN rows_fetched_ = 0;                  // the driver's count of the last fetch
  SQLULEN block_rows_ = 0;                    // rows of the block that the cells hold
  SQLULEN row_ = 0;                           // the current row's index in it
  SQLULEN positioned_ = 0;                    // the row SQLSetPos stands on in the block
  std::unique_ptr<DBEngineError> row_error_;  // of the block's failed rows
  static constexpr SQLULEN kNotPositioned = ~SQLULEN{0};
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
    rereads_in_blocks_ = RereadsInBlocks(dbc_);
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
    auto cursor = std::make_unique<OdbcCursor>(stmt, label + database_note_, limit_, rereads_in_blocks_);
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
  bool rereads_in_blocks_ = false;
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
