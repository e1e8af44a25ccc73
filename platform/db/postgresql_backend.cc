// The native PostgreSQL backend on libpq, beside ODBC: an alias with DRIVER
// POSTGRESQL. It reads results the way the export needs them from a server:
//
// - A result streams row by row (libpq's single-row mode) as the server
//   produces it: nothing is materialised on the server (no cursor WITH
//   HOLD) nor held whole by the client, and the statement runs as a plain
//   query, which the server may plan in parallel (it never does for a
//   cursor). Only one result can stream on a connection: a statement run
//   meanwhile first reads the rest of the streaming one into memory, so a
//   caller reads one large result at a time.
// - Inside a transaction a failed statement leaves the transaction usable,
//   as on the other backends: each statement runs behind a savepoint (a
//   streaming one until its end), except while the transaction has run
//   nothing yet (SET TRANSACTION must come first and outside any savepoint);
//   a failure then begins the transaction anew, which leaves it as it was.
//
// Waiting on the server is bounded: the login timeout bounds connecting
// (libpq's connect_timeout); every later wait for an answer is bounded by the
// statement timeout on the connection's own socket. A wait that passes it
// closes the connection, as the server may be stopped or unreachable;
// statements then fail with "no answer from the database server".
//
// Texts travel as UTF-8 (client_encoding); integers become integers,
// floating-point and exact decimals the nearest double (a decimal with scale
// 0 and at most 18 digits an integer), as through ODBC; bytea a blob.
#include <libpq-fe.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <deque>
#include <optional>

#include "platform/ascii_case.h"
#include "platform/db/backend.h"
#include "platform/db/database.h"
#include "platform/plain_names.h"
#include "platform/variant.h"

namespace qrv::db {

namespace {

// Type identifiers of the server's built-in types (pg_type).
constexpr Oid kBoolOid = 16, kByteaOid = 17, kInt8Oid = 20, kInt2Oid = 21, kInt4Oid = 23, kOidOid = 26,
              kFloat4Oid = 700, kFloat8Oid = 701, kNumericOid = 1700;

// The savepoint behind which each statement of a transaction runs.
constexpr char kSavepoint[] = "SAVEPOINT qrv_statement";
constexpr char kRelease[] = "RELEASE SAVEPOINT qrv_statement";
constexpr char kRollbackToSavepoint[] =
    "ROLLBACK TO SAVEPOINT qrv_statement; RELEASE SAVEPOINT qrv_statement";

using ResultPtr = std::unique_ptr<PGresult, void (*)(PGresult*)>;
ResultPtr Owned(PGresult* r) { return ResultPtr(r, PQclear); }

// The first line of a libpq message, without its "ERROR:  " head.
std::string FirstLine(const char* message) {
  std::string m = message != nullptr ? message : "";
  m = m.substr(0, m.find('\n'));
  for (const char* head : {"ERROR:  ", "FATAL:  "}) {
    if (m.rfind(head, 0) == 0) m.erase(0, std::strlen(head));
  }
  return m;
}

// "[SQLSTATE] message" of a failed result, as ODBC drivers report theirs.
std::string ErrorOf(const PGresult* r, PGconn* conn) {
  const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
  const char* primary = PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY);
  std::string text = primary != nullptr ? primary : FirstLine(PQresultErrorMessage(r));
  if (text.empty()) text = FirstLine(PQerrorMessage(conn));
  if (state != nullptr) text = "[" + std::string(state) + "] " + text;
  return text;
}

bool Failed(const PGresult* r) {
  const ExecStatusType s = PQresultStatus(r);
  return s == PGRES_BAD_RESPONSE || s == PGRES_NONFATAL_ERROR || s == PGRES_FATAL_ERROR;
}

// Whether a statement reads rows: one that begins with SELECT or VALUES
// (blanks and opening parentheses before it aside).
bool IsQuery(std::string_view sql) {
  size_t i = 0;
  while (i < sql.size() && (static_cast<unsigned char>(sql[i]) <= ' ' || sql[i] == '(')) ++i;
  size_t j = i;
  while (j < sql.size() && IsIdentifierChar(sql[j])) ++j;
  const std::string word = UpperAscii(std::string(sql.substr(i, j - i)));
  return word == "SELECT" || word == "VALUES";
}

class PostgresqlCursor;

class PostgresqlSession : public SessionImpl {
 public:
  explicit PostgresqlSession(std::string alias) : alias_(std::move(alias)) {}
  ~PostgresqlSession() override {
    if (conn_ != nullptr) PQfinish(conn_);
  }

  void Open(const std::string& connection_string, const StringList& params, const ServerTimeouts& timeouts);

  const char* DriverName() const override { return "POSTGRESQL"; }
  std::unique_ptr<CursorImpl> Prepare(const std::string& sql, const std::string& label) override;
  void StartTransaction() override {
    Exec("BEGIN", Label(), "start transaction");
    in_transaction_ = true;
    executed_ = false;
  }
  void Commit() override { End("COMMIT", "commit"); }
  void Rollback() override { End("ROLLBACK", "rollback"); }
  bool InTransaction() const override { return in_transaction_; }
  // The server resolves "schema.TABLE" itself.
  void UseCompanyDatabase(const std::string&) override {}

  // ---- for the cursors ------------------------------------------------------
  PGconn* Conn() const { return conn_; }
  const std::string& DatabaseNote() const { return database_note_; }
  bool Usable() const { return !expired_ && PQstatus(conn_) == CONNECTION_OK; }
  // A streaming statement of the transaction ran (see Guarded).
  void MarkExecuted() { executed_ = true; }

  // The connection takes one command at a time: the cursor still waiting for
  // an answer (other than `requester`) collects it first.
  void Release(PostgresqlCursor* requester);
  // Whose command is being answered; null when the connection is free.
  void SetBusy(PostgresqlCursor* cursor) { busy_ = cursor; }
  PostgresqlCursor* Busy() const { return busy_; }

  // Raises label: context: libpq's message when sending failed.
  void CheckSent(int sent, const std::string& label, const char* context);
  // The next result of the command being answered, null at its end; waits
  // at most the statement timeout for each part of the answer.
  PGresult* Result(const std::string& label);
  // Runs a command text (no rows) and reads its whole answer; returns the
  // command tag of its last statement. Raises the first failure.
  std::string Exec(const std::string& sql, const std::string& label, const char* context);
  // Runs `run` as one statement of the transaction (see the file comment);
  // outside a transaction just runs it. `executes`: run executes the
  // statement (preparing it does not count as running one).
  template <class Run>
  void Guarded(const std::string& label, bool executes, Run&& run);

 private:
  std::string Label() const { return ErrorLabel(alias_) + database_note_; }
  void End(const char* command, const char* context);
  // Waits until the socket has something to read, at most the statement
  // timeout; past it, closes the connection and raises.
  void WaitReadable(const std::string& label);
  std::string ExpiredText() const {
    return "no answer from the database server" + (server_.empty() ? std::string() : " '" + server_ + "'") +
           " within " + std::to_string(statement_seconds_) +
           " seconds (statement timeout); the connection was " + "closed";
  }

  std::string alias_;
  PGconn* conn_ = nullptr;
  std::string database_note_;  // ", database 'name'" once connected
  std::string server_;         // host name or socket directory
  int statement_seconds_ = 0;  // 0: without end
  bool expired_ = false;       // the statement timeout closed the connection
  bool in_transaction_ = false;
  bool executed_ = false;  // the transaction has run a statement
  PostgresqlCursor* busy_ = nullptr;
};

class PostgresqlCursor : public CursorImpl {
 public:
  struct Column {
    std::string name;
    int kind = kCellText;
    bool boolean = false;
  };

  PostgresqlCursor(PostgresqlSession& session, std::string sql, std::string label,
                   std::vector<Column> columns, int params)
      : session_(session),
        sql_(std::move(sql)),
        label_(std::move(label)),
        columns_(std::move(columns)),
        params_(static_cast<size_t>(params)),
        blob_(columns_.size()) {}
  ~PostgresqlCursor() override { Close(); }

  int ColumnCount() override { return static_cast<int>(columns_.size()); }
  const std::string& ColumnName(int index) override { return columns_[static_cast<size_t>(index)].name; }

  void BindNull(int index) override { Param(index).reset(); }
  void BindInteger(int index, int64_t value) override { Param(index) = std::to_string(value); }
  void BindFloat(int index, double value) override {
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    Param(index) = std::string(buf, res.ptr);
  }
  void BindText(int index, std::string_view value) override {
    // libpq sends a text parameter up to its first NUL.
    if (value.find('\0') != std::string_view::npos)
      throw DBEngineError(label_ +
                          ": a text parameter holds a NUL character, which PostgreSQL does not take");
    Param(index) = std::string(value);
  }

  bool Execute() override;
  bool Next() override { return Fetch(); }
  int64_t RowsAffected() override { return rows_affected_; }
  void Close() override;

  int Kind(int index) override {
    return IsNull(index) ? kCellNull : columns_[static_cast<size_t>(index)].kind;
  }
  int64_t Integer(int index) override {
    const std::string_view v = Value(index);
    if (columns_[static_cast<size_t>(index)].boolean) return v == "t" ? 1 : 0;
    int64_t out = 0;
    const auto res = std::from_chars(v.data(), v.data() + v.size(), out);
    if (res.ec != std::errc() || res.ptr != v.data() + v.size()) NotANumber(index, v);
    return out;
  }
  double Float(int index) override {
    const std::string_view v = Value(index);
    double out = 0;
    if (!TextToDouble(v, out)) NotANumber(index, v);
    return out;
  }
  std::string_view Text(int index) override {
    if (columns_[static_cast<size_t>(index)].kind != kCellBlob) return Value(index);
    std::string& blob = blob_[static_cast<size_t>(index)];
    size_t length = 0;
    unsigned char* bytes =
        PQunescapeBytea(reinterpret_cast<const unsigned char*>(std::string(Value(index)).c_str()), &length);
    blob.assign(reinterpret_cast<const char*>(bytes), bytes != nullptr ? length : 0);
    PQfreemem(bytes);
    return blob;
  }

  // The connection is wanted for another command: takes the rest of the
  // result this cursor streams.
  void Collect() { TakeWholeAnswer(); }

 private:
  enum class Mode { kIdle, kStream };

  std::optional<std::string>& Param(int index) {
    if (static_cast<size_t>(index) >= params_.size()) params_.resize(static_cast<size_t>(index) + 1);
    return params_[static_cast<size_t>(index)];
  }
  bool IsNull(int index) const { return PQgetisnull(block_.get(), row_, index) != 0; }
  std::string_view Value(int index) const {
    return std::string_view(PQgetvalue(block_.get(), row_, index),
                            static_cast<size_t>(PQgetlength(block_.get(), row_, index)));
  }
  [[noreturn]] void NotANumber(int index, std::string_view v) const {
    throw DBEngineError(label_ + ": column '" + columns_[static_cast<size_t>(index)].name + "' value '" +
                        std::string(v) + "' is not a number");
  }

  // Sends the statement with the bound values; single-row mode when rows
  // are to stream.
  void Send(const std::string& sql, bool single_rows);
  // Starts the statement streaming its rows; inside a transaction behind a
  // savepoint, which EndSavepoint ends with the stream.
  void Stream();
  // Reads the whole (rest of the) answer into ready_: of a command, or of a
  // stream when the connection is wanted for another command.
  void TakeWholeAnswer();
  // The stream's savepoint, if any: released, or rolled back to where the
  // statement failed. A failure to do so becomes the cursor's failure.
  void EndSavepoint(bool failed);
  // Moves to the next row: of the current block, of the next ready block, or
  // from the server. False at the end.
  bool Fetch();
  // Drops what the server still sends for this cursor's command; never raises.
  void Discard();
  // Raises the failure met while collecting, if any.
  void RaiseFailure();
  // Ends the current run (see Close), keeping the bound values.
  void EndRun();

  PostgresqlSession& session_;
  std::string sql_;
  std::string label_;
  std::vector<Column> columns_;
  std::vector<std::optional<std::string>> params_;
  std::vector<std::string> blob_;  // unescaped bytea values of the current row

  Mode mode_ = Mode::kIdle;
  ResultPtr block_ = Owned(nullptr);  // the block (or single row) the current row is in
  int row_ = 0;
  std::deque<ResultPtr> ready_;  // received, not yet read
  bool waiting_ = false;         // an answer to this cursor is on its way
  bool at_end_ = true;           // the server has no more rows for it
  std::string failure_;          // a failure met while collecting, raised when reached
  bool savepoint_open_ = false;  // the stream runs behind the session's savepoint
  int64_t rows_affected_ = 0;
};

// ---- session ----------------------------------------------------------------

void PostgresqlSession::Open(const std::string& connection_string, const StringList& params,
                             const ServerTimeouts& timeouts) {
  const std::string label = ErrorLabel(alias_);
  std::vector<const char*> keys, values;
  // Keeps a pointer into value, which must outlive the connect call: never
  // pass a temporary.
  auto add = [&](const char* key, const std::string& value) {
    if (value.empty()) return;
    keys.push_back(key);
    values.push_back(value.c_str());
  };
  // The alias's connection string comes first, as an expanded "dbname";
  // what the session adds overrides it.
  add("dbname", connection_string);
  const std::string user = params.Value("USER NAME"), password = params.Value("PASSWORD"),
                    database = params.Value("DATABASE NAME");
  add("user", user);
  add("password", password);
  add("dbname", database);
  const std::string login = timeouts.login_seconds > 0 ? std::to_string(timeouts.login_seconds) : "";
  add("connect_timeout", login);
  const std::string encoding = "UTF8";
  add("client_encoding", encoding);
  keys.push_back(nullptr);
  values.push_back(nullptr);
  const auto started = std::chrono::steady_clock::now();
  conn_ = PQconnectdbParams(keys.data(), values.data(), connection_string.empty() ? 0 : 1);
  if (conn_ == nullptr) throw DBEngineError(label + ": cannot connect: out of memory");
  if (PQstatus(conn_) != CONNECTION_OK) {
    const bool waited = timeouts.login_seconds > 0 && std::chrono::steady_clock::now() - started >=
                                                          std::chrono::seconds(timeouts.login_seconds);
    std::string message = PQerrorMessage(conn_);
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    throw DBEngineError(label + ": " +
                        (waited ? "cannot connect within the login timeout of " +
                                      std::to_string(timeouts.login_seconds) + " seconds"
                                : std::string("cannot connect")) +
                        ": " + message);
  }
  // Notices (warnings the server sends beside its answers) would otherwise
  // go to standard error, which carries the run's failure causes.
  PQsetNoticeProcessor(
      conn_, [](void*, const char*) {}, nullptr);
  statement_seconds_ = timeouts.statement_seconds;
  server_ = PQhost(conn_) != nullptr ? PQhost(conn_) : "";
  if (PQdb(conn_) != nullptr && *PQdb(conn_) != '\0')
    database_note_ = ", database '" + std::string(PQdb(conn_)) + "'";
  // Dates as YYYY-MM-DD whatever the server's default.
  Exec("SET DateStyle TO ISO", Label(), "setting up the session");
}

std::unique_ptr<CursorImpl> PostgresqlSession::Prepare(const std::string& marked_sql,
                                                       const std::string& label) {
  const std::string sql = NumberedParamMarks(marked_sql);
  const std::string full_label = label + database_note_;
  std::vector<PostgresqlCursor::Column> columns;
  int params = 0;
  Guarded(full_label, false, [&] {
    Release(nullptr);
    CheckSent(PQsendPrepare(conn_, "", sql.c_str(), 0, nullptr), full_label, "preparing the statement");
    std::string failure;
    while (PGresult* r = Result(full_label)) {
      if (Failed(r) && failure.empty()) failure = ErrorOf(r, conn_);
      PQclear(r);
    }
    if (!failure.empty()) throw DBEngineError(full_label + ": " + failure);
    CheckSent(PQsendDescribePrepared(conn_, ""), full_label, "describing the statement");
    ResultPtr described = Owned(nullptr);
    while (PGresult* r = Result(full_label)) {
      if (Failed(r) && failure.empty()) failure = ErrorOf(r, conn_);
      if (!described) {
        described = Owned(r);
      } else {
        PQclear(r);
      }
    }
    if (!failure.empty()) throw DBEngineError(full_label + ": " + failure);
    params = PQnparams(described.get());
    const int n = PQnfields(described.get());
    for (int i = 0; i < n; ++i) {
      PostgresqlCursor::Column c;
      c.name = PQfname(described.get(), i);
      const Oid type = PQftype(described.get(), i);
      const int modifier = PQfmod(described.get(), i);
      switch (type) {
        case kInt2Oid:
        case kInt4Oid:
        case kInt8Oid:
        case kOidOid:
          c.kind = kCellInteger;
          break;
        case kBoolOid:
          c.kind = kCellInteger;
          c.boolean = true;
          break;
        case kFloat4Oid:
        case kFloat8Oid:
          c.kind = kCellFloat;
          break;
        case kNumericOid: {
          // The modifier holds precision and scale; -1: neither is fixed.
          const int precision = modifier >= 4 ? ((modifier - 4) >> 16) & 0xffff : -1;
          const int scale = modifier >= 4 ? (modifier - 4) & 0xffff : -1;
          c.kind = scale == 0 && precision <= 18 ? kCellInteger : kCellFloat;
          break;
        }
        case kByteaOid:
          c.kind = kCellBlob;
          break;
        default:
          c.kind = kCellText;
          break;
      }
      columns.push_back(std::move(c));
    }
  });
  return std::make_unique<PostgresqlCursor>(*this, sql, full_label, std::move(columns), params);
}

void PostgresqlSession::End(const char* command, const char* context) {
  const std::string label = Label();
  if (!Usable()) {
    in_transaction_ = false;
    throw DBEngineError(label + ": " + context + ": " +
                        (expired_ ? ExpiredText() : "the connection to the server is lost") +
                        (std::strcmp(command, "COMMIT") == 0 ? "; nothing was committed" : ""));
  }
  std::string tag;
  try {
    tag = Exec(command, label, context);
  } catch (...) {
    in_transaction_ = false;
    throw;
  }
  in_transaction_ = false;
  // The server answers COMMIT of a transaction that a failure ended with
  // ROLLBACK.
  if (std::strcmp(command, "COMMIT") == 0 && tag != "COMMIT")
    throw DBEngineError(label + ": commit: the server rolled the transaction back (" + tag + ")");
}

void PostgresqlSession::Release(PostgresqlCursor* requester) {
  if (busy_ != nullptr && busy_ != requester) busy_->Collect();
}

void PostgresqlSession::CheckSent(int sent, const std::string& label, const char* context) {
  if (expired_) throw DBEngineError(label + ": " + ExpiredText());
  if (sent == 0) throw DBEngineError(label + ": " + context + ": " + FirstLine(PQerrorMessage(conn_)));
}

void PostgresqlSession::WaitReadable(const std::string& label) {
  using Clock = std::chrono::steady_clock;
  const bool bounded = statement_seconds_ > 0;
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(statement_seconds_);
  pollfd p{PQsocket(conn_), POLLIN, 0};
  for (;;) {
    int wait = -1;
    if (bounded) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      wait = left > 0 ? static_cast<int>(left) : 0;
    }
    const int rc = poll(&p, 1, wait);
    if (rc > 0) return;
    if (rc < 0 && errno == EINTR) continue;
    if (rc < 0) throw DBEngineError(label + ": waiting for the server: " + std::strerror(errno));
    // The server may be stopped or out of reach: nothing would ever end
    // the wait. The connection cannot be used after this.
    expired_ = true;
    shutdown(p.fd, SHUT_RDWR);
    throw DBEngineError(label + ": " + ExpiredText());
  }
}

PGresult* PostgresqlSession::Result(const std::string& label) {
  if (expired_) throw DBEngineError(label + ": " + ExpiredText());
  while (PQisBusy(conn_)) {
    WaitReadable(label);
    // A lost connection leaves PQisBusy false; PQgetResult then says why.
    if (PQconsumeInput(conn_) == 0) break;
  }
  return PQgetResult(conn_);
}

std::string PostgresqlSession::Exec(const std::string& sql, const std::string& label, const char* context) {
  Release(nullptr);
  CheckSent(PQsendQuery(conn_, sql.c_str()), label, context);
  std::string failure, tag;
  while (PGresult* r = Result(label)) {
    if (Failed(r)) {
      if (failure.empty()) failure = ErrorOf(r, conn_);
    } else {
      tag = PQcmdStatus(r);
    }
    PQclear(r);
  }
  if (!failure.empty()) throw DBEngineError(label + ": " + context + ": " + failure);
  return tag;
}

template <class Run>
void PostgresqlSession::Guarded(const std::string& label, bool executes, Run&& run) {
  if (!in_transaction_) {
    run();
    return;
  }
  const bool fresh = !executed_;
  if (!fresh) Exec(kSavepoint, label, "setting a savepoint");
  try {
    run();
  } catch (...) {
    // Undone as a statement of the other backends is: back to the savepoint,
    // or to the start of the transaction that had done nothing else.
    try {
      if (Usable()) Exec(fresh ? "ROLLBACK; BEGIN" : kRollbackToSavepoint, label, "undoing the statement");
    } catch (...) {
      // The statement's own failure says more.
    }
    throw;
  }
  if (!fresh) Exec(kRelease, label, "releasing a savepoint");
  if (executes) executed_ = true;
}

// ---- cursor -----------------------------------------------------------------

bool PostgresqlCursor::Execute() {
  EndRun();
  rows_affected_ = 0;
  if (!session_.InTransaction() || (!columns_.empty() && IsQuery(sql_))) {
    Stream();
    return Fetch();
  }
  // Commands, and rows of other statements, at once.
  session_.Guarded(label_, true, [this] {
    Send(sql_, false);
    mode_ = Mode::kStream;
    TakeWholeAnswer();
    RaiseFailure();
  });
  return Fetch();
}

void PostgresqlCursor::Send(const std::string& sql, bool single_rows) {
  session_.Release(this);
  std::vector<const char*> values;
  values.reserve(params_.size());
  for (const auto& p : params_) values.push_back(p ? p->c_str() : nullptr);
  session_.CheckSent(PQsendQueryParams(session_.Conn(), sql.c_str(), static_cast<int>(values.size()), nullptr,
                                       values.data(), nullptr, nullptr, 0),
                     label_, "running the statement");
  if (single_rows) PQsetSingleRowMode(session_.Conn());
  session_.SetBusy(this);
  waiting_ = true;
  at_end_ = false;
}

void PostgresqlCursor::Stream() {
  session_.Release(this);
  const bool guarded = session_.InTransaction();
  if (guarded) session_.Exec(kSavepoint, label_, "setting a savepoint");
  try {
    Send(sql_, true);
  } catch (...) {
    try {
      if (guarded && session_.Usable()) session_.Exec(kRollbackToSavepoint, label_, "undoing the statement");
    } catch (const std::exception&) {
      // The statement's own failure says more.
    }
    throw;
  }
  mode_ = Mode::kStream;
  savepoint_open_ = guarded;
  if (guarded) session_.MarkExecuted();
}

void PostgresqlCursor::EndSavepoint(bool failed) {
  if (!savepoint_open_) return;
  savepoint_open_ = false;
  if (!session_.Usable()) return;
  try {
    session_.Exec(failed ? kRollbackToSavepoint : kRelease, label_,
                  failed ? "undoing the statement" : "releasing a savepoint");
  } catch (const std::exception& e) {
    if (failure_.empty()) failure_ = e.what();
  }
}

void PostgresqlCursor::TakeWholeAnswer() {
  waiting_ = false;
  at_end_ = true;
  session_.SetBusy(nullptr);
  try {
    while (PGresult* r = session_.Result(label_)) {
      const ExecStatusType status = PQresultStatus(r);
      if (Failed(r)) {
        if (failure_.empty()) failure_ = label_ + ": " + ErrorOf(r, session_.Conn());
        PQclear(r);
      } else if (status == PGRES_SINGLE_TUPLE || (status == PGRES_TUPLES_OK && PQntuples(r) > 0)) {
        ready_.push_back(Owned(r));
      } else {
        if (status == PGRES_COMMAND_OK) {
          const char* count = PQcmdTuples(r);
          std::from_chars(count, count + std::strlen(count), rows_affected_);
        }
        PQclear(r);
      }
    }
  } catch (const std::exception& e) {
    if (failure_.empty()) failure_ = e.what();
  }
  EndSavepoint(!failure_.empty());
}

bool PostgresqlCursor::Fetch() {
  if (block_ && ++row_ < PQntuples(block_.get())) return true;
  block_.reset();
  row_ = 0;
  for (;;) {
    if (!ready_.empty()) {
      block_ = std::move(ready_.front());
      ready_.pop_front();
      return true;
    }
    RaiseFailure();
    if (!waiting_) return false;
    // A streaming result: its next row.
    PGresult* r = nullptr;
    try {
      r = session_.Result(label_);
    } catch (...) {
      waiting_ = false;
      at_end_ = true;
      session_.SetBusy(nullptr);
      throw;
    }
    if (r == nullptr) {
      waiting_ = false;
      at_end_ = true;
      session_.SetBusy(nullptr);
      EndSavepoint(false);
      continue;
    }
    if (PQresultStatus(r) == PGRES_SINGLE_TUPLE) {
      ready_.push_back(Owned(r));
    } else if (Failed(r)) {
      if (failure_.empty()) failure_ = label_ + ": " + ErrorOf(r, session_.Conn());
      PQclear(r);
      // The rest of the answer (its end) is read before the failure leaves.
      TakeWholeAnswer();
    } else {
      if (PQresultStatus(r) == PGRES_COMMAND_OK) {
        const char* count = PQcmdTuples(r);
        std::from_chars(count, count + std::strlen(count), rows_affected_);
      }
      PQclear(r);
    }
  }
}

void PostgresqlCursor::RaiseFailure() {
  if (failure_.empty()) return;
  const std::string text = std::move(failure_);
  failure_.clear();
  throw DBEngineError(text);
}

void PostgresqlCursor::Discard() {
  if (!waiting_) return;
  waiting_ = false;
  session_.SetBusy(nullptr);
  bool failed = false;
  try {
    while (PGresult* r = session_.Result(label_)) {
      failed = failed || Failed(r);
      PQclear(r);
    }
  } catch (const std::exception&) {
    // The connection is closed; nothing is left to read.
  }
  EndSavepoint(failed);
}

void PostgresqlCursor::Close() {
  EndRun();
  for (auto& p : params_) p.reset();
}

void PostgresqlCursor::EndRun() {
  // The rest of a streaming result is read and dropped.
  Discard();
  mode_ = Mode::kIdle;
  block_.reset();
  row_ = 0;
  ready_.clear();
  at_end_ = true;
  failure_.clear();
}

}  // namespace

std::unique_ptr<SessionImpl> ConnectPostgresql(const std::string& alias, const RegistryKey& key,
                                               const StringList& params) {
  auto session = std::make_unique<PostgresqlSession>(alias);
  session->Open(key.ValueOr("CONNECTION STRING"), params, ServerTimeoutsOf(alias, params));
  return session;
}

}  // namespace qrv::db
