// Row throughput of the data access layer against the raw SQLite C API: the
// voucher join of the ledger export over 1,000,000 voucher lines, every field
// read as text into one reused line buffer (as the voucher writer does); the
// layer also through ODBC (the SQLite ODBC driver on the same file), where
// that driver is installed.
// REAL columns go through the general number format on both sides, so the
// difference is the layer's own cost. The database is built once per process
// in a temporary directory (about 15 s) and removed at exit.
#include <benchmark/benchmark.h>
#include <glob.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/db/database.h"
#include "platform/float_format.h"
#include "platform/os.h"

namespace {

constexpr int kVouchers = 100000;
constexpr int kLinesPerVoucher = 10;  // 1,000,000 lines

// Argument 1: the export's statement, ordered (SQLite sorts 1,000,000 rows
// first, which both sides pay). Argument 0: the same join in index order, so
// that the per-row cost of reading stands out.
std::string VoucherSql(int64_t ordered) {
  std::string sql =
      "SELECT "
      "MQ003,TB005,TB004,TB007,TA001,TA002,TA007,TA004,TA003,TA008,TA017,TB010,TB019,TB015,TB006,TB013,"
      "TB014 FROM ACTTA ACTTA LEFT JOIN ACTTB ACTTB ON TA001=TB001 AND TA002=TB002 LEFT JOIN CMSMQ CMSMQ ON "
      "TA001=MQ001 WHERE TA010='Y' AND TA011='Y' ";
  if (ordered) sql += "ORDER BY MQ003,TA003,TB001,TB002,TB003 ";
  return sql;
}

void Check(int rc, sqlite3* db, const char* what) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
    std::exit(1);
  }
}

std::string SchemaText() {
  const char* p = std::getenv("QRV_SCHEMA");
  std::string path;
  if (p && *p) {
    path = p;
  } else {
    for (const char* c : {"demo/erp-schema.sql", "../demo/erp-schema.sql", "../../demo/erp-schema.sql"}) {
      if (qrv::FileExists(c)) {
        path = c;
        break;
      }
    }
  }
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  if (ss.str().empty()) {
    std::fprintf(stderr, "schema not found: set QRV_SCHEMA to erp-schema.sql\n");
    std::exit(1);
  }
  return ss.str();
}

// The SQLite ODBC driver's library; empty when it is not installed.
std::string SqliteOdbcDriver() {
  std::string found;
  glob_t g;
  if (glob("/usr/lib/*/odbc/libsqlite3odbc.so", 0, nullptr, &g) == 0 && g.gl_pathc > 0) found = g.gl_pathv[0];
  globfree(&g);
  return found;
}

// The temporary installation: the voucher database and a registry file with
// the alias BENCH pointing at it, and BENCHODBC reaching it through the SQLite
// ODBC driver.
class VoucherDb {
 public:
  static VoucherDb& Get() {
    static VoucherDb db;
    return db;
  }
  const std::string& path() const { return path_; }

  ~VoucherDb() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

 private:
  VoucherDb() {
    std::string tmpl = qrv::TempDirectory() + "/qrvdbbenchXXXXXX";
    if (!mkdtemp(tmpl.data())) std::exit(1);
    dir_ = tmpl;
    path_ = dir_ + "/sys.db";
    Build();
    qrv::WriteFileAtomically(dir_ + "/registry.reg",
                             "Windows Registry Editor Version 5.00\r\n\r\n"
                             "[HKEY_LOCAL_MACHINE\\Software\\QRV\\Aliases\\BENCH]\r\n"
                             "\"DRIVER\"=\"SQLITE\"\r\n\"PATH\"=\"" +
                                 path_ +
                                 "\"\r\n\r\n"
                                 "[HKEY_LOCAL_MACHINE\\Software\\QRV\\Aliases\\BENCHODBC]\r\n"
                                 "\"DRIVER\"=\"ODBC\"\r\n\"CONNECTION STRING\"=\"DRIVER=" +
                                 SqliteOdbcDriver() + ";Database=" + path_ + "\"\r\n");
    setenv("QRV_REGISTRY", (dir_ + "/registry.reg").c_str(), 1);
  }

  void Build() {
    sqlite3* db = nullptr;
    Check(sqlite3_open(path_.c_str(), &db), db, "open");
    Check(sqlite3_exec(db, SchemaText().c_str(), nullptr, nullptr, nullptr), db, "schema");
    Check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
    sqlite3_stmt *mq, *ta, *tb;
    Check(
        sqlite3_prepare_v2(db, "INSERT INTO CMSMQ (MQ001, MQ002, MQ003) VALUES (?, ?, ?)", -1, &mq, nullptr),
        db, "prepare");
    Check(sqlite3_prepare_v2(
              db,
              "INSERT INTO ACTTA (TA001, TA002, TA003, TA004, TA007, TA008, TA010, TA011, TA017) "
              "VALUES (?, ?, ?, ?, ?, ?, 'Y', 'Y', ?)",
              -1, &ta, nullptr),
          db, "prepare");
    Check(sqlite3_prepare_v2(
              db,
              "INSERT INTO ACTTB (TB001, TB002, TB003, TB004, TB005, TB006, TB007, TB010, TB013, "
              "TB014, TB015, TB019) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
              -1, &tb, nullptr),
          db, "prepare");
    const char* classes[] = {"91", "92", "93"};
    char buf[64], buf2[64];
    for (int t = 0; t < 10; ++t) {
      std::snprintf(buf, sizeof buf, "V%02d", t);
      sqlite3_bind_text(mq, 1, buf, -1, SQLITE_TRANSIENT);
      std::snprintf(buf2, sizeof buf2, "Voucher type %d", t);
      sqlite3_bind_text(mq, 2, buf2, -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(mq, 3, classes[t % 3], -1, SQLITE_STATIC);
      Check(sqlite3_step(mq), db, "insert CMSMQ");
      sqlite3_reset(mq);
    }
    uint32_t seed = 12345;
    auto rnd = [&seed]() {
      seed = seed * 1103515245u + 12345u;
      return (seed >> 8) & 0xFFFFFF;
    };
    for (int v = 0; v < kVouchers; ++v) {
      char type[8], number[16], date[16], account[16];
      std::snprintf(type, sizeof type, "V%02d", v % 10);
      std::snprintf(number, sizeof number, "%010d", v);
      std::snprintf(date, sizeof date, "2024%02d%02d", 1 + v % 12, 1 + v % 28);
      std::snprintf(account, sizeof account, "1%03d", v % 500);
      double total = 0;
      for (int l = 0; l < kLinesPerVoucher; ++l) {
        char line[8], acc[16], summary[64];
        std::snprintf(line, sizeof line, "%04d", l + 1);
        std::snprintf(acc, sizeof acc, "%04u%02u", 1000 + rnd() % 9000, rnd() % 100);
        std::snprintf(summary, sizeof summary, "Payment for invoice %u, line %d", rnd() % 1000000, l + 1);
        const double amount = static_cast<double>(rnd() % 10000000) / 100.0;
        total += amount;
        sqlite3_bind_text(tb, 1, type, -1, SQLITE_STATIC);
        sqlite3_bind_text(tb, 2, number, -1, SQLITE_STATIC);
        sqlite3_bind_text(tb, 3, line, -1, SQLITE_STATIC);
        sqlite3_bind_int(tb, 4, l % 2 ? -1 : 1);
        sqlite3_bind_text(tb, 5, acc, -1, SQLITE_STATIC);
        sqlite3_bind_text(tb, 6, "X", -1, SQLITE_STATIC);
        sqlite3_bind_double(tb, 7, amount);
        sqlite3_bind_text(tb, 8, summary, -1, SQLITE_STATIC);
        sqlite3_bind_text(tb, 9, l % 4 ? "RMB" : "USD", -1, SQLITE_STATIC);
        sqlite3_bind_double(tb, 10, l % 4 ? 1.0 : 7.1234);
        sqlite3_bind_double(tb, 11, l % 4 ? 0.0 : amount / 7.1234);
        sqlite3_bind_double(tb, 12, static_cast<double>(rnd() % 1000) / 10.0);
        Check(sqlite3_step(tb), db, "insert ACTTB");
        sqlite3_reset(tb);
      }
      sqlite3_bind_text(ta, 1, type, -1, SQLITE_STATIC);
      sqlite3_bind_text(ta, 2, number, -1, SQLITE_STATIC);
      sqlite3_bind_text(ta, 3, date, -1, SQLITE_STATIC);
      sqlite3_bind_text(ta, 4, account, -1, SQLITE_STATIC);
      sqlite3_bind_double(ta, 5, total);
      sqlite3_bind_double(ta, 6, total);
      sqlite3_bind_int(ta, 7, v % 5);
      Check(sqlite3_step(ta), db, "insert ACTTA");
      sqlite3_reset(ta);
    }
    sqlite3_finalize(mq);
    sqlite3_finalize(ta);
    sqlite3_finalize(tb);
    Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
  }

  std::string dir_, path_;
};

// The baseline: the C API, text of every column (REAL through the same
// general number format), one reused line buffer.
void BM_VoucherJoinRawSqlite(benchmark::State& state) {
  const std::string& path = VoucherDb::Get().path();
  sqlite3* db = nullptr;
  Check(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), db, "open");
  sqlite3_stmt* st = nullptr;
  Check(sqlite3_prepare_v2(db, VoucherSql(state.range(0)).c_str(), -1, &st, nullptr), db, "prepare");
  const int columns = sqlite3_column_count(st);
  int64_t rows = 0;
  std::string line;
  for (auto _ : state) {
    size_t bytes = 0;
    sqlite3_reset(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
      line.clear();
      for (int i = 0; i < columns; ++i) {
        if (sqlite3_column_type(st, i) == SQLITE_FLOAT) {
          qrv::AppendFloat(line, sqlite3_column_double(st, i));
        } else {
          const unsigned char* t = sqlite3_column_text(st, i);
          if (t)
            line.append(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_column_bytes(st, i)));
        }
        line += '\t';
      }
      bytes += line.size();
      ++rows;
    }
    benchmark::DoNotOptimize(bytes);
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  state.SetItemsProcessed(rows);
}
BENCHMARK(BM_VoucherJoinRawSqlite)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(3);

std::unique_ptr<qrv::db::Session> OpenSession(const char* alias = "BENCH") {
  VoucherDb::Get();
  auto s = std::make_unique<qrv::db::Session>();
  s->SetAliasName(alias);
  s->Connect();
  return s;
}

// The layer's fast path: indices resolved once, Field::AppendTo per field.
void VoucherJoinAppendTo(benchmark::State& state, const char* alias) {
  auto session = OpenSession(alias);
  qrv::db::Query q(*session, "qryVoucher");
  q.AddSQL(VoucherSql(state.range(0)));
  q.Prepare();
  int64_t rows = 0;
  std::string line;
  for (auto _ : state) {
    size_t bytes = 0;
    q.Open();
    const int columns = q.FieldCount();
    for (; !q.Eof(); q.Next()) {
      line.clear();
      for (int i = 0; i < columns; ++i) {
        q.FieldAt(i).AppendTo(line);
        line += '\t';
      }
      bytes += line.size();
      ++rows;
    }
    q.Close();
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(rows);
}
void BM_VoucherJoinLayerAppendTo(benchmark::State& state) { VoucherJoinAppendTo(state, "BENCH"); }
BENCHMARK(BM_VoucherJoinLayerAppendTo)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(3);

// The same through ODBC: the SQLite ODBC driver on the same file.
void BM_VoucherJoinOdbcAppendTo(benchmark::State& state) {
  if (SqliteOdbcDriver().empty()) {
    state.SkipWithError("the SQLite ODBC driver (libsqlite3odbc.so, package libsqliteodbc) is not installed");
    return;
  }
  VoucherJoinAppendTo(state, "BENCHODBC");
}
BENCHMARK(BM_VoucherJoinOdbcAppendTo)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(3);

// The plain interface: FieldByName(...).AsString() per field, as code
// written in the plain style reads it.
void BM_VoucherJoinLayerAsString(benchmark::State& state) {
  auto session = OpenSession();
  qrv::db::Query q(*session, "qryVoucher");
  q.AddSQL(VoucherSql(state.range(0)));
  int64_t rows = 0;
  std::string line;
  for (auto _ : state) {
    size_t bytes = 0;
    q.Open();
    const int columns = q.FieldCount();
    for (; !q.Eof(); q.Next()) {
      line.clear();
      for (int i = 0; i < columns; ++i) {
        line += q.FieldAt(i).AsString();
        line += '\t';
      }
      bytes += line.size();
      ++rows;
    }
    q.Close();
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(rows);
}
BENCHMARK(BM_VoucherJoinLayerAsString)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace

BENCHMARK_MAIN();
