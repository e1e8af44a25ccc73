// The SQLite backend: the embedded default. One sqlite3 connection per
// session; company databases are attached beside the system database.
#include <sqlite3.h>

#include <charconv>
#include <set>

#include "platform/ascii_case.h"
#include "platform/db/backend.h"
#include "platform/os.h"

namespace qrv::db {

namespace {

constexpr int kDefaultBusyTimeoutMs = 5000;

[[noreturn]] void RaiseSqlite(const std::string& label, sqlite3* db, int rc,
                              const std::string& context = "") {
  std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  const int code = db ? sqlite3_extended_errcode(db) : rc;
  std::string text = label + ": " + (context.empty() ? "" : context + ": ") + msg;
  throw DBEngineError(text, {{static_cast<uint16_t>(code), msg}});
}

// SQL Server's LEN: the number of characters without trailing blanks; NULL
// stays NULL. Characters are UTF-8 code points.
void LenFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  const unsigned char* s = sqlite3_value_text(argv[0]);
  int n = sqlite3_value_bytes(argv[0]);
  while (n > 0 && s[n - 1] == ' ') --n;
  int64_t chars = 0;
  for (int i = 0; i < n; ++i)
    if ((s[i] & 0xC0) != 0x80) ++chars;
  sqlite3_result_int64(ctx, chars);
}

class SqliteCursor : public CursorImpl {
 public:
  SqliteCursor(sqlite3* db, sqlite3_stmt* stmt, std::string label)
      : db_(db), stmt_(stmt), label_(std::move(label)) {
    const int n = sqlite3_column_count(stmt_);
    names_.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      const char* name = sqlite3_column_name(stmt_, i);
      names_.emplace_back(name ? name : "");
    }
  }
  ~SqliteCursor() override { sqlite3_finalize(stmt_); }

  int ColumnCount() override { return static_cast<int>(names_.size()); }
  const std::string& ColumnName(int index) override { return names_[static_cast<size_t>(index)]; }

  void BindNull(int index) override { Check(sqlite3_bind_null(stmt_, index + 1)); }
  void BindInteger(int index, int64_t value) override { Check(sqlite3_bind_int64(stmt_, index + 1, value)); }
  void BindFloat(int index, double value) override { Check(sqlite3_bind_double(stmt_, index + 1, value)); }
  void BindText(int index, std::string_view value) override {
    Check(sqlite3_bind_text64(stmt_, index + 1, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
  }

  bool Execute() override {
    changes_before_ = sqlite3_total_changes64(db_);
    return Step();
  }
  bool Next() override { return Step(); }
  int64_t RowsAffected() override {
    // sqlite3_changes keeps the count of the last INSERT/UPDATE/DELETE even
    // after other statements; only report it when this statement changed rows.
    if (sqlite3_total_changes64(db_) == changes_before_) return 0;
    return sqlite3_changes64(db_);
  }
  void Close() override {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }

  int Kind(int index) override {
    switch (sqlite3_column_type(stmt_, index)) {
      case SQLITE_INTEGER:
        return kCellInteger;
      case SQLITE_FLOAT:
        return kCellFloat;
      case SQLITE_TEXT:
        return kCellText;
      case SQLITE_BLOB:
        return kCellBlob;
      default:
        return kCellNull;
    }
  }
  int64_t Integer(int index) override { return sqlite3_column_int64(stmt_, index); }
  double Float(int index) override { return sqlite3_column_double(stmt_, index); }
  std::string_view Text(int index) override {
    // For a blob, text conversion would be wrong: take its bytes as they are.
    const void* p = sqlite3_column_type(stmt_, index) == SQLITE_BLOB ? sqlite3_column_blob(stmt_, index)
                                                                     : sqlite3_column_text(stmt_, index);
    const int n = sqlite3_column_bytes(stmt_, index);
    return p ? std::string_view(static_cast<const char*>(p), static_cast<size_t>(n)) : std::string_view();
  }

 private:
  void Check(int rc) {
    if (rc != SQLITE_OK) RaiseSqlite(label_, db_, rc, "binding a parameter");
  }
  bool Step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // The error text is the connection's; take it before the reset.
    std::string msg = sqlite3_errmsg(db_);
    const int code = sqlite3_extended_errcode(db_);
    sqlite3_reset(stmt_);
    throw DBEngineError(label_ + ": " + msg, {{static_cast<uint16_t>(code), msg}});
  }

  sqlite3* db_;
  sqlite3_stmt* stmt_;
  std::string label_;
  std::vector<std::string> names_;
  int64_t changes_before_ = 0;
};

class SqliteSession : public SessionImpl {
 public:
  SqliteSession(std::string alias, std::string path) : alias_(std::move(alias)), path_(std::move(path)) {}
  ~SqliteSession() override { sqlite3_close_v2(db_); }

  void Open(int busy_timeout_ms) {
    const std::string label = ErrorLabel(alias_);
    if (path_.empty()) throw DBEngineError(label + ": the alias has no PATH of a database file");
    if (!FileExists(path_)) throw DBEngineError(label + ": database file '" + path_ + "' does not exist");
    // No CREATE flag: a mistyped path must not leave an empty database behind.
    const int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) RaiseSqlite(label, db_, rc, "cannot open database file '" + path_ + "'");
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, busy_timeout_ms);
    sqlite3_create_function_v2(db_, "LEN", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, LenFunction,
                               nullptr, nullptr, nullptr);
    // A 16 MiB page cache (the default is 2 MiB) also sizes the sorter's
    // in-memory runs: a year of voucher lines is ordered in fewer, larger
    // runs, with less temporary-file traffic.
    sqlite3_exec(db_, "PRAGMA cache_size=-16384", nullptr, nullptr, nullptr);
    // SQLite reads the file lazily; read its schema now so that a file that
    // is no database (or is locked) fails here, naming the file.
    Run("SELECT count(*) FROM sqlite_master", "cannot read database file '" + path_ + "'");
  }

  const char* DriverName() const override { return "SQLITE"; }

  std::unique_ptr<CursorImpl> Prepare(const std::string& sql, const std::string& label) override {
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()),
                                      SQLITE_PREPARE_PERSISTENT, &stmt, &tail);
    if (rc != SQLITE_OK) RaiseSqlite(label, db_, rc);
    if (!stmt) throw DBEngineError(label + ": no SQL statement");
    // A second statement in the text would be silently ignored by SQLite;
    // what follows may only be blanks, semicolons and comments.
    while (tail && *tail) {
      sqlite3_stmt* next = nullptr;
      const char* rest = nullptr;
      const int rc2 = sqlite3_prepare_v2(db_, tail, -1, &next, &rest);
      sqlite3_finalize(next);
      if (rc2 != SQLITE_OK || next) {
        sqlite3_finalize(stmt);
        throw DBEngineError(label + ": more than one statement in the text");
      }
      if (rest == tail) break;
      tail = rest;
    }
    return std::make_unique<SqliteCursor>(db_, stmt, label);
  }

  void StartTransaction() override { Run("BEGIN", "start transaction"); }
  void Commit() override { Run("COMMIT", "commit"); }
  void Rollback() override { Run("ROLLBACK", "rollback"); }
  bool InTransaction() const override { return db_ && !sqlite3_get_autocommit(db_); }

  void UseCompanyDatabase(const std::string& name) override {
    const std::string key = LowerAscii(name);
    if (attached_.count(key)) return;
    const size_t slash = path_.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "." : path_.substr(0, slash == 0 ? 1 : slash);
    const std::string file = (dir == "/" ? "" : dir) + "/" + name + ".db";
    const std::string label = ErrorLabel(alias_);
    if (!FileExists(file))
      throw DBEngineError(label + ": company database '" + name + "': file '" + file + "' does not exist");
    sqlite3_stmt* stmt = nullptr;
    // The name is a plain identifier (checked by the session); the file is bound.
    const std::string sql = "ATTACH DATABASE ? AS \"" + name + "\"";
    int rc = sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_bind_text(stmt, 1, file.c_str(), -1, SQLITE_TRANSIENT);
    if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE) {
      std::string msg = sqlite3_errmsg(db_);
      const int code = sqlite3_extended_errcode(db_);
      sqlite3_finalize(stmt);
      throw DBEngineError(label + ": cannot attach company database '" + name + "' (" + file + "): " + msg,
                          {{static_cast<uint16_t>(code), msg}});
    }
    sqlite3_finalize(stmt);
    // ATTACH reads the file lazily as well.
    Run("SELECT count(*) FROM \"" + name + "\".sqlite_master",
        "cannot read company database '" + name + "' (" + file + ")");
    attached_.insert(key);
  }

 private:
  void Run(const std::string& sql, const std::string& context) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
      do rc = sqlite3_step(stmt);
      while (rc == SQLITE_ROW);
    }
    if (rc != SQLITE_DONE && rc != SQLITE_OK) {
      std::string msg = sqlite3_errmsg(db_);
      const int code = sqlite3_extended_errcode(db_);
      sqlite3_finalize(stmt);
      throw DBEngineError(ErrorLabel(alias_) + ": " + context + ": " + msg,
                          {{static_cast<uint16_t>(code), msg}});
    }
    sqlite3_finalize(stmt);
  }

  std::string alias_;
  std::string path_;
  sqlite3* db_ = nullptr;
  std::set<std::string> attached_;  // lower-case schema names
};

}  // namespace

std::unique_ptr<SessionImpl> ConnectSqlite(const std::string& alias, const RegistryKey& key,
                                           const StringList& /*params*/) {
  int timeout = kDefaultBusyTimeoutMs;
  std::string t = key.ValueOr("BUSY TIMEOUT");
  if (!t.empty()) {
    auto res = std::from_chars(t.data(), t.data() + t.size(), timeout);
    if (res.ec != std::errc() || res.ptr != t.data() + t.size() || timeout < 0)
      throw DBEngineError(ErrorLabel(alias) + ": BUSY TIMEOUT '" + t + "' is not a number of milliseconds");
  }
  auto session = std::make_unique<SqliteSession>(alias, key.ValueOr("PATH"));
  session->Open(timeout);
  return session;
}

}  // namespace qrv::db
