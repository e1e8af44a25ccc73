/*
 * Wraps the SQLite C API in two classes: SqliteFile opens or creates a database file and runs
 * plain SQL, prepared statements or one-integer queries, while SqliteStatement owns one prepared
 * statement, binds its parameters and runs it. Every failure becomes a DBEngineError carrying the
 * file path and the SQLite message, and for statements also the SQL text. A statement keeps a
 * pointer to its file's path, so it must not outlive the SqliteFile that prepared it.
 */
#include "demo/sqlite_file.h"

#include <sqlite3.h>

#include <utility>

#include "platform/exception.h"

namespace qrv {

// The source is left holding null, so its destructor's sqlite3_finalize does nothing.
SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : stmt_(std::exchange(other.stmt_, nullptr)), file_(other.file_) {}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(stmt_); }

void SqliteStatement::Fail(const std::string& what) const {
  sqlite3* db = sqlite3_db_handle(stmt_);
  throw DBEngineError(*file_ + ": " + what + ": " + sqlite3_errmsg(db) + " [" + sqlite3_sql(stmt_) + "]");
}

// SQLITE_TRANSIENT makes SQLite copy the text, so the view need not outlive the call.
void SqliteStatement::Bind(int index, std::string_view text) {
  if (sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) !=
      SQLITE_OK) {
    Fail("cannot bind parameter " + std::to_string(index));
  }
}

void SqliteStatement::Bind(int index, int64_t value) {
  if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) {
    Fail("cannot bind parameter " + std::to_string(index));
  }
}

void SqliteStatement::Bind(int index, double value) {
  if (sqlite3_bind_double(stmt_, index, value) != SQLITE_OK) {
    Fail("cannot bind parameter " + std::to_string(index));
  }
}

void SqliteStatement::Bind(int index, std::nullptr_t) {
  if (sqlite3_bind_null(stmt_, index) != SQLITE_OK) Fail("cannot bind parameter " + std::to_string(index));
}

// Any row produced is discarded; the reset and cleared bindings let the same statement be bound
// and run again, one step per inserted row.
void SqliteStatement::Step() {
  int rc = sqlite3_step(stmt_);
  if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
    sqlite3_reset(stmt_);  // makes the connection's message the statement's
    Fail("statement failed");
  }
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

SqliteFile::SqliteFile(std::string path) : path_(std::move(path)) {
  int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    // A failed open can still return a handle with a more precise message; it is closed and nulled
    // so the destructor does not close it a second time.
    std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    sqlite3_close(db_);
    db_ = nullptr;
    throw DBEngineError(path_ + ": cannot open the database: " + message);
  }
}

// The v2 close defers the real close until any statements still alive are finalized.
SqliteFile::~SqliteFile() { sqlite3_close_v2(db_); }

void SqliteFile::Exec(const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::string message = error ? error : sqlite3_errmsg(db_);
    sqlite3_free(error);
    throw DBEngineError(path_ + ": " + message);
  }
}

SqliteStatement SqliteFile::Prepare(const std::string& sql) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK) {
    throw DBEngineError(path_ + ": cannot prepare [" + sql + "]: " + sqlite3_errmsg(db_));
  }
  return SqliteStatement(stmt, &path_);
}

int64_t SqliteFile::QueryInt(const std::string& sql) {
  SqliteStatement statement = Prepare(sql);
  // Only column 0 of the first row is read; an empty result is an error rather than zero.
  int rc = sqlite3_step(statement.stmt_);
  if (rc != SQLITE_ROW) {
    if (rc == SQLITE_DONE) throw DBEngineError(path_ + ": no row from [" + sql + "]");
    statement.Fail("statement failed");
  }
  return sqlite3_column_int64(statement.stmt_, 0);
}

}  // namespace qrv
