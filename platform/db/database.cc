/*
 * Runs SQL through a backend chosen per alias and reads the results. A Session finds its alias in
 * the registry and connects the SQLite, ODBC or PostgreSQL backend named by DRIVER. It keeps a
 * list of the Query objects made on it, closes them on Disconnect and detaches them when it is
 * destroyed. A Query collects SQL lines, turns ":name" markers into "?" plus a list of values only
 * when first needed, and prepares its backend cursor only when Open or ExecSQL runs it. Rows are
 * read straight from the cursor or, after FetchAll, from a RowBuffer copy; Field converts cells of
 * the current row.
 */
#include "platform/db/database.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/db/backend.h"
#include "platform/env/env.h"
#include "platform/float_format.h"
#include "platform/plain_names.h"
#include "platform/registry.h"
#include "platform/trim.h"
#include "platform/variant.h"

namespace qrv::db {

namespace {

// to_chars writes the digits without any locale; 24 bytes hold the 20 characters of INT64_MIN.
void AppendInteger(std::string& out, int64_t v) {
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, res.ptr);
}

// The date binding text: "YYYY-MM-DD HH:MM:SS", ".zzz" when there are milliseconds.
std::string DateParamText(DateTime value) {
  DateParts p = DecodeDateTime(value);
  char buf[40];
  int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour,
                        p.minute, p.second);
  // Example: 0.5 plus one millisecond gives "1899-12-30 12:00:00.001"; a value on a whole second
  // gets no fraction.
  if (p.millisecond != 0) n += std::snprintf(buf + n, sizeof buf - n, ".%03d", p.millisecond);
  return std::string(buf, static_cast<size_t>(n));
}

// Reads exactly count ASCII digits at pos; out stays untouched when they are not there.
bool ParseDigits(std::string_view s, size_t pos, size_t count, int& out) {
  if (pos + count > s.size()) return false;
  int v = 0;
  for (size_t i = pos; i < pos + count; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  out = v;
  return true;
}

// "YYYYMMDD", "YYYY-MM-DD", then optionally " HH:MM:SS" (or "T") and ".z..".
bool ParseDateText(std::string_view s, DateTime& out) {
  s = TrimSpaceAndControlsView(s);
  int y, m, d, hh = 0, mi = 0, ss = 0;
  double frac = 0;
  size_t pos;
  // Exactly eight characters are the compact form, which takes no time; any other text must start
  // "YYYY-MM-DD".
  if (s.size() == 8) {
    if (!ParseDigits(s, 0, 4, y) || !ParseDigits(s, 4, 2, m) || !ParseDigits(s, 6, 2, d)) return false;
    pos = 8;
  } else {
    if (s.size() < 10 || s[4] != '-' || s[7] != '-') return false;
    if (!ParseDigits(s, 0, 4, y) || !ParseDigits(s, 5, 2, m) || !ParseDigits(s, 8, 2, d)) return false;
    pos = 10;
  }
  if (pos < s.size()) {
    // The time is " HH:MM:SS" or "THH:MM:SS": nine characters with the colons at fixed places.
    if ((s[pos] != ' ' && s[pos] != 'T') || s.size() < pos + 9 || s[pos + 3] != ':' || s[pos + 6] != ':')
      return false;
    if (!ParseDigits(s, pos + 1, 2, hh) || !ParseDigits(s, pos + 4, 2, mi) || !ParseDigits(s, pos + 7, 2, ss))
      return false;
    pos += 9;
    if (pos < s.size()) {
      // A '.' needs at least one digit after it; each digit adds its value at the next lower
      // scale, so ".25" adds 0.25 seconds.
      if (s[pos] != '.' || pos + 1 == s.size()) return false;
      double scale = 0.1;
      for (size_t i = pos + 1; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        frac += (s[i] - '0') * scale;
        scale /= 10;
      }
    }
    // The time parts are checked here; TryEncodeDate checks the date, so "2003-02-29" fails there.
    if (hh > 23 || mi > 59 || ss > 59) return false;
  }
  DateTime day;
  if (!TryEncodeDate(y, m, d, day)) return false;
  // Example: "2003-01-31 12:00:00" is the day count of that date plus 43200 / 86400 = 0.5.
  out = day + (hh * 3600.0 + mi * 60.0 + ss + frac) / 86400.0;
  return true;
}

}  // namespace

std::string ErrorLabel(const std::string& alias, const std::string& query) {
  std::string s = "Alias '" + alias + "'";
  if (!query.empty()) s += ", query '" + query + "'";
  return s;
}

ServerTimeouts ServerTimeoutsOf(const std::string& alias, const StringList& params) {
  // The whole text must be the digits of a non-negative int, so both "30s" and "-5" raise; an
  // empty or absent value takes the default.
  auto seconds = [&](const char* name, int fallback) {
    const std::string text = params.Value(name);
    if (text.empty()) return fallback;
    int value = 0;
    auto res = std::from_chars(text.data(), text.data() + text.size(), value);
    if (res.ec != std::errc() || res.ptr != text.data() + text.size() || value < 0)
      throw DBEngineError(ErrorLabel(alias) + ": " + name + " '" + text + "' is not a number of seconds");
    return value;
  };
  ServerTimeouts t;
  t.statement_seconds = seconds("STATEMENT TIMEOUT", kDefaultStatementTimeoutSeconds);
  t.login_seconds = seconds("LOGIN TIMEOUT", kDefaultLoginTimeoutSeconds);
  return t;
}

namespace {

// The end of the literal or comment that starts at sql[i]: a '...' or "..."
// literal (a doubled quote stays inside), a "--" comment to the end of its
// line, a "/* */" comment. i itself when none starts there.
size_t EndOfLiteralOrComment(std::string_view sql, size_t i) {
  const size_t n = sql.size();
  const char c = sql[i];
  size_t j = i + 1;
  if (c == '\'' || c == '"') {
    while (j < n) {
      if (sql[j] == c) {
        if (j + 1 < n && sql[j + 1] == c) {
          j += 2;
          continue;
        }
        return j + 1;
      }
      ++j;
    }
    return n;
  }
  if (c == '-' && j < n && sql[j] == '-') {
    // The line break is not part of the comment, so it is copied as text.
    j = sql.find_first_of("\r\n", j);
    return j == std::string_view::npos ? n : j;
  }
  if (c == '/' && j < n && sql[j] == '*') {
    j = sql.find("*/", j + 1);
    return j == std::string_view::npos ? n : j + 2;
  }
  return i;
}

}  // namespace

// Literals and comments are copied whole; everything else goes one character at a time. Example:
// "a = :acc AND b = ':x' AND c::int" gives "a = ? AND b = ':x' AND c::int" and the names {"acc"}.
// A name used twice gets two markers and two entries.
ParsedSql ParseSqlParams(std::string_view sql) {
  ParsedSql out;
  out.text.reserve(sql.size());
  const size_t n = sql.size();
  size_t i = 0;
  while (i < n) {
    size_t j = EndOfLiteralOrComment(sql, i);
    if (j == i) {
      j = i + 1;
      if (sql[i] == ':') {
        if (j < n && sql[j] == ':') {
          ++j;  // "::" is text
        } else {
          while (j < n && IsIdentifierChar(sql[j])) ++j;
          // A ':' without an identifier character after it stays as text.
          if (j > i + 1) {
            out.names.emplace_back(sql.substr(i + 1, j - i - 1));
            out.text += '?';
            i = j;
            continue;
          }
        }
      }
    }
    out.text.append(sql.substr(i, j - i));
    i = j;
  }
  return out;
}

// Example: "a = ? AND b = '?' AND c = ?" becomes "a = $1 AND b = '?' AND c = $2".
std::string NumberedParamMarks(std::string_view sql) {
  std::string out;
  out.reserve(sql.size() + 8);
  int marks = 0;
  size_t i = 0;
  while (i < sql.size()) {
    size_t j = EndOfLiteralOrComment(sql, i);
    if (j == i) {
      if (sql[i] == '?') {
        out += '$' + std::to_string(++marks);
        ++i;
        continue;
      }
      j = i + 1;
    }
    out.append(sql.substr(i, j - i));
    i = j;
  }
  return out;
}

// ---------------------------------------------------------------------------
// Session

Session::Session() = default;

Session::~Session() {
  // Disconnect closes every query and drops their cursors before the connection, as the backend
  // requires.
  Disconnect();
  // Detached queries raise when used instead of touching the destroyed session.
  for (Query* q : queries_) q->Detach();
  queries_.clear();
}

void Session::SetAliasName(const std::string& alias) { alias_ = alias; }
const std::string& Session::AliasName() const { return alias_; }
StringList& Session::Params() { return params_; }

void Session::Fail(const std::string& what) const { throw DBEngineError(ErrorLabel(alias_) + ": " + what); }

// The error carries the reason for the last failed Connect, so a later call can say why there is
// no connection.
SessionImpl& Session::Impl(const char* operation) const {
  if (!impl_) {
    std::string what = std::string("not connected (") + operation + ")";
    if (!not_connected_reason_.empty()) what += ": " + not_connected_reason_;
    Fail(what);
  }
  return *impl_;
}

void Session::Connect() {
  // Connecting a session that is already connected does nothing.
  if (impl_) return;
  try {
    ConnectToAlias();
    not_connected_reason_.clear();
  } catch (const std::exception& e) {
    // Kept without the alias label, which the "not connected" error repeats.
    std::string reason = ErrorText(e);
    const std::string label = ErrorLabel(alias_) + ": ";
    // Example: "Alias 'x': alias not found" is kept as "alias not found"; the original exception
    // is rethrown unchanged.
    if (reason.compare(0, label.size(), label) == 0) reason.erase(0, label.size());
    not_connected_reason_ = reason;
    throw;
  }
}

void Session::ConnectToAlias() {
  if (alias_.empty()) throw DBEngineError("No alias name given for the database session");
  // A backslash would reach into another key of the registry.
  std::optional<RegistryKey> key;
  // An alias with a backslash gets no key, so it is reported as not found.
  if (alias_.find('\\') == std::string::npos)
    key = RegistryKey::Open("HKEY_LOCAL_MACHINE\\Software\\QRV\\Aliases\\" + alias_);
  if (!key) {
    const std::string problem = RegistryFileProblem();
    // A problem reading the registry file is reported in place of "alias not found".
    Fail(problem.empty() ? "alias not found (registry file " + RegistryFilePath() + ")" : problem);
  }
  std::string driver = TrimSpaceAndControls(key->ValueOr("DRIVER"));
  // No DRIVER means SQLite; driver names compare without regard to case.
  if (driver.empty() || SameText(driver, "SQLITE")) {
    impl_ = ConnectSqlite(alias_, *key, params_);
  } else if (SameText(driver, "ODBC")) {
    impl_ = ConnectOdbc(alias_, *key, params_);
  } else if (SameText(driver, "POSTGRESQL")) {
    impl_ = ConnectPostgresql(alias_, *key, params_);
  } else {
    Fail("unknown DRIVER '" + driver + "' (SQLITE, ODBC or POSTGRESQL)");
  }
}

void Session::Disconnect() {
  CloseDatasets();
  // Prepared statements belong to the connection.
  for (Query* q : queries_) q->cursor_.reset();
  if (!impl_) return;
  try {
    if (impl_->InTransaction()) impl_->Rollback();
  } catch (...) {
    // Closing the connection ends the transaction anyway.
  }
  impl_.reset();
}

bool Session::Connected() const { return impl_ != nullptr; }

void Session::CloseDatasets() {
  for (Query* q : queries_) q->Close();
}

int Session::ActiveDatasetCount() const {
  return static_cast<int>(
      std::count_if(queries_.begin(), queries_.end(), [](Query* q) { return q->Active(); }));
}

void Session::StartTransaction() {
  SessionImpl& impl = Impl("start transaction");
  // These checks raise with the alias label before the backend is asked. They refuse a nested
  // transaction, and a commit or rollback with no transaction open.
  if (impl.InTransaction()) Fail("a transaction is already active");
  impl.StartTransaction();
}

void Session::Commit() {
  SessionImpl& impl = Impl("commit");
  if (!impl.InTransaction()) Fail("commit without an active transaction");
  impl.Commit();
}

void Session::Rollback() {
  SessionImpl& impl = Impl("rollback");
  if (!impl.InTransaction()) Fail("rollback without an active transaction");
  impl.Rollback();
}

bool Session::InTransaction() const { return impl_ && impl_->InTransaction(); }

void Session::UseCompanyDatabase(const std::string& name) {
  // The name is refused before the backend sees it.
  if (!IsPlainIdentifier(name)) Fail("company database name '" + name + "' is not a plain identifier");
  Impl("use company database").UseCompanyDatabase(name);
}

std::string Session::DriverName() const { return impl_ ? impl_->DriverName() : ""; }

// ---------------------------------------------------------------------------
// Query

struct Query::RowBuffer {
  // Cells are stored row by row. Texts and blobs live in one arena, and each cell keeps an offset
  // and a length; these stay valid when the arena grows and moves.
  struct Cell {
    int kind = kCellNull;
    int64_t integer = 0;
    double number = 0;
    size_t offset = 0, length = 0;
  };
  int columns = 0;
  std::vector<Cell> cells;  // row by row
  std::string arena;        // texts and blobs of all cells
  int Rows() const { return static_cast<int>(cells.size() / static_cast<size_t>(columns)); }
  const Cell& At(int row, int col) const {
    return cells[static_cast<size_t>(row) * static_cast<size_t>(columns) + static_cast<size_t>(col)];
  }
  // Copies every column of the cursor's current row; texts are copied because the cursor's views
  // end when it moves.
  void AddRow(CursorImpl& c) {
    for (int i = 0; i < columns; ++i) {
      Cell cell;
      cell.kind = c.Kind(i);
      switch (cell.kind) {
        case kCellInteger:
          cell.integer = c.Integer(i);
          break;
        case kCellFloat:
          cell.number = c.Float(i);
          break;
        case kCellText:
        case kCellBlob: {
          std::string_view v = c.Text(i);
          cell.offset = arena.size();
          cell.length = v.size();
          arena.append(v);
          break;
        }
        default:
          break;
      }
      cells.push_back(cell);
    }
  }
};

Query::Query(Session& session, std::string name) : session_(session), name_(std::move(name)) {
  // The session keeps a plain pointer to each live query; the destructor removes it again.
  session_.queries_.push_back(this);
}

Query::~Query() {
  Close();
  cursor_.reset();
  // Once the session is gone, so is its list, so the list is updated only while the session is
  // alive.
  if (session_alive_) {
    auto& qs = session_.queries_;
    qs.erase(std::remove(qs.begin(), qs.end(), this), qs.end());
  }
}

// Called by the session's destructor; afterwards the query raises instead of using session_.
void Query::Detach() {
  Close();
  cursor_.reset();
  session_alive_ = false;
}

Session& Query::LiveSession() const {
  if (!session_alive_) throw DBEngineError("Query '" + name_ + "': its database session no longer exists");
  return session_;
}

// Once detached, session_ refers to a destroyed object, so the message names only the query.
void Query::Fail(const std::string& what) const {
  if (!session_alive_) throw DBEngineError("Query '" + name_ + "': " + what);
  throw DBEngineError(ErrorLabel(session_.alias_, name_) + ": " + what);
}

void Query::StatementChanged() {
  // Any change to the text drops the cursor, the prepare mark, the parse and every bound value, so
  // values must be set again after the SQL changes.
  Close();
  cursor_.reset();
  prepare_requested_ = false;
  parsed_ = false;
  param_names_.clear();
  param_values_.clear();
}

void Query::SetSQLLine(int i, std::string line) {
  // The index is checked before anything is dropped.
  if (i < 0 || i >= sql_.Count()) Fail("statement line " + std::to_string(i) + " does not exist");
  StatementChanged();
  sql_[i] = std::move(line);
}

void Query::AddSQL(std::string line) {
  StatementChanged();
  sql_.Add(std::move(line));
}

void Query::ClearSQL() {
  StatementChanged();
  sql_.Clear();
}

// Parsing is lazy and const, so ParamCount and ParamName work on a statement that was never
// prepared. Every value starts Empty and binds as NULL.
void Query::ParseIfNeeded() const {
  if (parsed_) return;
  ParsedSql p = ParseSqlParams(sql_.Text());
  backend_sql_ = std::move(p.text);
  param_names_ = std::move(p.names);
  param_values_.assign(param_names_.size(), Variant());
  parsed_ = true;
}

std::string Query::BackendSQL() const {
  ParseIfNeeded();
  return backend_sql_;
}

std::string Query::ParamName(int index) const {
  ParseIfNeeded();
  if (index < 0 || index >= static_cast<int>(param_names_.size()))
    Fail("parameter number " + std::to_string(index) + " does not exist");
  return param_names_[static_cast<size_t>(index)];
}

// Preparing only marks the statement: the server sees it when it first runs.
// A statement may be prepared before its table prefix is filled in (the
// framework assigns, prepares, then rewrites "$$"), and the rewrite drops the
// mark again, so compiling it here would only fail on the unfinished text.
void Query::Prepare() {
  LiveSession();
  ParseIfNeeded();
  if (TrimSpaceAndControlsView(backend_sql_).empty()) Fail("no SQL statement");
  prepare_requested_ = true;
}

// Reuses an existing cursor. Otherwise it compiles the parsed text on the live session, which
// raises "not connected" when there is no connection.
void Query::PrepareCursor() {
  Session& s = LiveSession();
  if (cursor_) return;
  ParseIfNeeded();
  if (TrimSpaceAndControlsView(backend_sql_).empty()) Fail("no SQL statement");
  cursor_ = s.Impl("prepare").Prepare(backend_sql_, ErrorLabel(s.alias_, name_));
  prepare_requested_ = true;
}

void Query::Unprepare() {
  Close();
  cursor_.reset();
  prepare_requested_ = false;
}

// True after Prepare even before the statement has reached the server.
bool Query::Prepared() const { return cursor_ != nullptr || prepare_requested_; }

int Query::ParamCount() const {
  ParseIfNeeded();
  return static_cast<int>(param_names_.size());
}

void Query::SetParam(int index, const Variant& value) {
  ParseIfNeeded();
  if (index < 0 || index >= static_cast<int>(param_values_.size()))
    Fail("parameter number " + std::to_string(index) + " does not exist (the statement has " +
         std::to_string(param_values_.size()) + ")");
  // Arrays are refused here when set, as well as when bound.
  if (value.IsArray()) Fail("an array cannot be bound to parameter '" + param_names_[index] + "'");
  param_values_[static_cast<size_t>(index)] = value;
}

void Query::SetParam(const std::string& name, const Variant& value) {
  ParseIfNeeded();
  // The leading ':' is optional and names compare without regard to case; every marker with the
  // name gets the value.
  std::string_view key = name;
  if (!key.empty() && key.front() == ':') key.remove_prefix(1);
  bool found = false;
  for (size_t i = 0; i < param_names_.size(); ++i) {
    if (SameText(param_names_[i], key)) {
      if (value.IsArray()) Fail("an array cannot be bound to parameter '" + name + "'");
      param_values_[i] = value;
      found = true;
    }
  }
  if (!found) Fail("parameter '" + name + "' not found");
}

void Query::Execute() {
  // REQUIRES a cursor: Open and ExecSQL call PrepareCursor first. Every value is bound on each
  // run, because the cursor's Close forgets the bindings.
  CursorImpl& c = *cursor_;
  for (size_t i = 0; i < param_values_.size(); ++i) {
    const Variant& v = param_values_[i];
    const int at = static_cast<int>(i);
    switch (v.type()) {
      case VarType::kEmpty:
      case VarType::kNull:
        c.BindNull(at);
        break;
      case VarType::kByte:
      case VarType::kSmallInt:
      case VarType::kInteger:
      case VarType::kInt64:
      case VarType::kBoolean:
        c.BindInteger(at, v.int_value());
        break;
      case VarType::kSingle:
      case VarType::kDouble:
      case VarType::kCurrency:
        c.BindFloat(at, v.AsDouble());
        break;
      case VarType::kDate:
        // Dates are bound as text, "YYYY-MM-DD HH:MM:SS" plus milliseconds when there are any.
        c.BindText(at, DateParamText(v.double_value()));
        break;
      case VarType::kString:
        c.BindText(at, v.str());
        break;
      case VarType::kArray:
        Fail("an array cannot be bound to parameter '" + param_names_[i] + "'");
    }
  }
  // The read state is reset before the run, so a failing run leaves the query closed.
  active_ = false;
  on_row_ = false;
  fetched_all_ = false;
  buffer_.reset();
  row_index_ = 0;
  rows_seen_ = 0;
  try {
    on_row_ = c.Execute();
  } catch (...) {
    // The cursor is closed so that a failed run holds no locks.
    c.Close();
    throw;
  }
  active_ = true;
  column_count_ = c.ColumnCount();
  // The first row is counted and reported at once; Next reports each later one.
  rows_seen_ = on_row_ ? 1 : 0;
  if (on_row_) Env::Default()->QueryRowRead(name_, rows_seen_);
}

void Query::Open() {
  LiveSession();
  Close();
  PrepareCursor();
  // The column count is known once the statement is prepared, so a statement without rows is
  // refused before it runs.
  if (cursor_->ColumnCount() == 0) Fail("the statement returns no rows (run it with ExecSQL)");
  Execute();
}

// Ends the run but keeps the cursor, so reopening needs no new preparation.
void Query::Close() {
  if (cursor_) cursor_->Close();
  active_ = false;
  on_row_ = false;
  fetched_all_ = false;
  buffer_.reset();
  row_index_ = 0;
  rows_seen_ = 0;
  column_count_ = 0;
}

bool Query::Active() const { return active_; }
bool Query::Eof() const { return !on_row_; }

void Query::Next() {
  if (!active_) Fail("Next on a query that is not open");
  // At the end, Next does nothing.
  if (!on_row_) return;
  ++row_index_;
  if (fetched_all_) {
    // The buffer starts at the row where FetchAll was called. Example: called on row 3 with 5 rows
    // left, buffer_base_ is 3 and rows 3 to 7 can be read. Moving to row 8 gives 8 - 3 = 5, which
    // is not below 5, so the query is at its end.
    on_row_ = row_index_ - buffer_base_ < buffer_->Rows();
    return;
  }
  try {
    on_row_ = cursor_->Next();
  } catch (...) {
    // A failed fetch leaves the query at its end.
    on_row_ = false;
    throw;
  }
  if (on_row_) Env::Default()->QueryRowRead(name_, ++rows_seen_);
}

void Query::FetchAll() {
  if (!active_) Fail("FetchAll on a query that is not open");
  if (fetched_all_) return;
  auto buffer = std::make_unique<RowBuffer>();
  buffer->columns = column_count_;
  try {
    // Rows already passed are not kept; the buffer holds the current row and every row after it.
    if (on_row_) {
      buffer->AddRow(*cursor_);
      while (cursor_->Next()) {
        buffer->AddRow(*cursor_);
        ++rows_seen_;
      }
    }
  } catch (...) {
    Close();
    throw;
  }
  // Every row is in memory: end the statement so that it holds no lock.
  cursor_->Close();
  buffer_base_ = row_index_;
  buffer_ = std::move(buffer);
  fetched_all_ = true;
}

void Query::First() {
  if (!active_) Fail("First on a query that is not open");
  // On the first row already, nothing runs.
  if (row_index_ == 0) return;
  // Only a buffer taken from row 0 holds every row. Otherwise the statement runs again with the
  // same bound values, and is buffered again if it was buffered before.
  if (fetched_all_ && buffer_base_ == 0) {
    row_index_ = 0;
    on_row_ = buffer_->Rows() > 0;
    return;
  }
  const bool fetch_all = fetched_all_;
  cursor_->Close();
  Execute();
  if (fetch_all) FetchAll();
}

// While streaming, this counts only the rows read so far; after FetchAll it is the total.
int Query::RecordCount() const {
  if (!active_) return 0;
  if (fetched_all_) return buffer_base_ + buffer_->Rows();
  return rows_seen_;
}

int64_t Query::ExecSQL() {
  LiveSession();
  Close();
  PrepareCursor();
  Execute();
  int64_t changed = 0;
  try {
    // Run to the end, so that a statement that also yields rows completes.
    while (on_row_) on_row_ = cursor_->Next();
    // RowsAffected is read before Close, which ends the run.
    changed = cursor_->RowsAffected();
  } catch (...) {
    Close();
    throw;
  }
  Close();
  return changed;
}

int Query::FieldCount() const {
  // The count comes from the cursor, so column names are known after preparing, even while the
  // query is closed.
  if (!session_alive_ || !cursor_) return 0;
  return cursor_->ColumnCount();
}

// Names compare without regard to case; the result is -1 when the name is absent.
int Query::FieldIndex(const std::string& name) const {
  const int n = FieldCount();
  for (int i = 0; i < n; ++i)
    if (SameText(cursor_->ColumnName(i), name)) return i;
  return -1;
}

std::string Query::FieldName(int index) const {
  if (index < 0 || index >= FieldCount()) Fail("field number " + std::to_string(index) + " does not exist");
  return cursor_->ColumnName(index);
}

Field Query::FieldByName(const std::string& name) const {
  int i = FieldIndex(name);
  if (i < 0) Fail("Field '" + name + "' not found");
  return Field(this, i);
}

void Query::CheckField(int index) const {
  if (!active_) Fail("field access on a query that is not open");
  if (index < 0 || index >= column_count_) Fail("field number " + std::to_string(index) + " does not exist");
}

int Query::CellType(int index) const {
  CheckField(index);
  // After the last row, every field reads as NULL.
  if (!on_row_) return kCellNull;
  if (fetched_all_) return buffer_->At(row_index_ - buffer_base_, index).kind;
  return cursor_->Kind(index);
}

// CellInt, CellDouble and CellText check nothing themselves. Field always calls CellType first,
// which checks that the query is open and the index is in range.
int64_t Query::CellInt(int index) const {
  if (fetched_all_) return buffer_->At(row_index_ - buffer_base_, index).integer;
  return cursor_->Integer(index);
}

double Query::CellDouble(int index) const {
  if (fetched_all_) return buffer_->At(row_index_ - buffer_base_, index).number;
  return cursor_->Float(index);
}

std::string_view Query::CellText(int index) const {
  if (fetched_all_) {
    const RowBuffer::Cell& c = buffer_->At(row_index_ - buffer_base_, index);
    // The view into the arena stays valid until Close or a new run drops the buffer.
    return std::string_view(buffer_->arena).substr(c.offset, c.length);
  }
  return cursor_->Text(index);
}

// ---------------------------------------------------------------------------
// Field

bool Field::IsNull() const { return query_->CellType(index_) == kCellNull; }

// Integers and floats are formatted without a locale; NULL appends nothing.
void Field::AppendTo(std::string& out) const {
  switch (query_->CellType(index_)) {
    case kCellInteger:
      AppendInteger(out, query_->CellInt(index_));
      break;
    case kCellFloat:
      AppendFloat(out, query_->CellDouble(index_));
      break;
    case kCellText:
    case kCellBlob:
      out.append(query_->CellText(index_));
      break;
    default:
      break;
  }
}

// A number is formatted into the query's scratch string, so its view lasts only until the next
// such call on the same query. NULL gives an empty view.
std::string_view Field::AsView() const {
  switch (query_->CellType(index_)) {
    case kCellText:
    case kCellBlob:
      return query_->CellText(index_);
    case kCellNull:
      return {};
    default:
      query_->scratch_.clear();
      AppendTo(query_->scratch_);
      return query_->scratch_;
  }
}

std::string Field::AsString() const {
  std::string s;
  AppendTo(s);
  return s;
}

int64_t Field::AsInteger() const {
  switch (query_->CellType(index_)) {
    case kCellNull:
      // NULL reads as 0.
      return 0;
    case kCellInteger:
      return query_->CellInt(index_);
    case kCellFloat: {
      // nearbyint rounds halves to even in the default rounding mode.
      double r = std::nearbyint(query_->CellDouble(index_));
      // The range is that of int64, excluding 2^63. Example: 2.5 rounds to 2, and 3.5 to 4.
      if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0))
        query_->Fail("field '" + query_->FieldName(index_) + "' value " + FloatToStr(r) +
                     " is out of the integer range");
      return static_cast<int64_t>(r);
    }
    default: {
      int64_t v = 0;
      // Text goes through TextToInt64, so "12.5" is refused here.
      if (!TextToInt64(query_->CellText(index_), v))
        query_->Fail("field '" + query_->FieldName(index_) + "' value '" +
                     std::string(query_->CellText(index_)) + "' is not a whole number");
      return v;
    }
  }
}

double Field::AsFloat() const {
  switch (query_->CellType(index_)) {
    case kCellNull:
      return 0;
    case kCellInteger:
      return static_cast<double>(query_->CellInt(index_));
    case kCellFloat:
      return query_->CellDouble(index_);
    default: {
      double v = 0;
      if (!TextToDouble(query_->CellText(index_), v))
        query_->Fail("field '" + query_->FieldName(index_) + "' value '" +
                     std::string(query_->CellText(index_)) + "' is not a number");
      return v;
    }
  }
}

// Numbers are taken as day counts, and NULL gives 0, which stands for no date. Text must be in a
// form ParseDateText reads.
DateTime Field::AsDateTime() const {
  switch (query_->CellType(index_)) {
    case kCellNull:
      return 0;
    case kCellInteger:
      return static_cast<double>(query_->CellInt(index_));
    case kCellFloat:
      return query_->CellDouble(index_);
    default: {
      DateTime d = 0;
      if (!ParseDateText(query_->CellText(index_), d))
        query_->Fail("field '" + query_->FieldName(index_) + "' value '" +
                     std::string(query_->CellText(index_)) + "' is not a date");
      return d;
    }
  }
}

}  // namespace qrv::db
