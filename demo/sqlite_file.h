// A thin layer over the SQLite C API for building databases in bulk: a file
// connection that runs statement scripts and hands out prepared statements
// that are bound by position and run once per row.
//
// Failures raise DBEngineError naming the file and carrying SQLite's message.
// A SqliteFile owns its connection; a SqliteStatement must not outlive the
// SqliteFile it came from. Single-threaded.
#ifndef QRV_DEMO_SQLITE_FILE_H_
#define QRV_DEMO_SQLITE_FILE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace qrv {

class SqliteStatement {
 public:
  SqliteStatement(SqliteStatement&& other) noexcept;
  SqliteStatement& operator=(SqliteStatement&&) = delete;
  SqliteStatement(const SqliteStatement&) = delete;
  ~SqliteStatement();

  // Binds the values to parameters 1..n in order, runs the statement to its
  // end and resets it for the next row. Values: texts (copied by SQLite),
  // integers, doubles and nullptr (NULL).
  template <typename... Values>
  void Run(const Values&... values) {
    int index = 0;
    (Bind(++index, values), ...);
    Step();
  }

 private:
  friend class SqliteFile;
  SqliteStatement(sqlite3_stmt* stmt, const std::string* file) : stmt_(stmt), file_(file) {}

  void Bind(int index, std::string_view text);
  void Bind(int index, const std::string& text) { Bind(index, std::string_view(text)); }
  void Bind(int index, const char* text) { Bind(index, std::string_view(text)); }
  void Bind(int index, int value) { Bind(index, static_cast<int64_t>(value)); }
  void Bind(int index, int64_t value);
  void Bind(int index, double value);
  void Bind(int index, std::nullptr_t);
  // A value or NULL.
  void Bind(int index, const std::optional<double>& value) {
    if (value) {
      Bind(index, *value);
    } else {
      Bind(index, nullptr);
    }
  }
  void Step();
  [[noreturn]] void Fail(const std::string& what) const;

  sqlite3_stmt* stmt_;
  const std::string* file_;
};

class SqliteFile {
 public:
  // Opens the database file, creating it when missing.
  explicit SqliteFile(std::string path);
  SqliteFile(const SqliteFile&) = delete;
  SqliteFile& operator=(const SqliteFile&) = delete;
  // Closes the connection; an open transaction is rolled back by SQLite.
  ~SqliteFile();

  // Runs one or more statements separated by semicolons.
  void Exec(const std::string& sql);
  SqliteStatement Prepare(const std::string& sql);
  // The single value of a one-row, one-column query, as an integer.
  int64_t QueryInt(const std::string& sql);

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  sqlite3* db_ = nullptr;
};

}  // namespace qrv

#endif  // QRV_DEMO_SQLITE_FILE_H_
