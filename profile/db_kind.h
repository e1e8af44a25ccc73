// The kinds of database server an installation can use, with the names its
// server profile gives them (MainDBType) and the numbers the profile record
// keeps (DBType). Everything else that differs by kind is indexed by this
// enumeration: the framework's dialect table and each job's statement table.
//
// Pure values; thread-safe.
#ifndef QRV_PROFILE_DB_KIND_H_
#define QRV_PROFILE_DB_KIND_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qrv {

// The numbers are stored (the profile record's DBType) and index the per-kind
// tables: never renumber, append only.
enum DBKind : uint8_t { kMSSQL = 0, kOracle = 1, kDB2 = 2, kSQLite = 3, kPostgreSQL = 4 };

inline constexpr size_t kDBKindCount = 5;

// The profile's name of a kind ("MSSQL", "ORACLE", "DB2", "SQLITE",
// "POSTGRESQL"); an out-of-range value gets "MSSQL".
const char* DBKindName(DBKind kind);

// The kind a profile names, compared without regard to ASCII case; any other
// name (among them the default "MSSQL") is SQL Server.
DBKind DBKindNamed(std::string_view name);

// How statements address the tables of company database X: X, then this
// separator, then the table ("X..ACTMA" on SQL Server, "X.ACTMA" elsewhere).
const char* CompanyTableSeparator(DBKind kind);
// Whether a session must first make a company database addressable (SQLite
// attaches the company's file as schema X).
bool AttachesCompanyDatabase(DBKind kind);

// The table index of a kind; an out-of-range value gets SQL Server's index,
// as an unknown name does.
inline constexpr size_t DBKindIndex(DBKind kind) {
  return static_cast<size_t>(kind) < kDBKindCount ? static_cast<size_t>(kind) : static_cast<size_t>(kMSSQL);
}

}  // namespace qrv

#endif  // QRV_PROFILE_DB_KIND_H_
