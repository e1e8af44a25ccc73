// Everything of the framework that differs by database kind, one entry per
// kind: 0 MSSQL, 1 ORACLE, 2 DB2, 3 SQLITE, 4 POSTGRESQL.
//
// Immutable, process-wide tables; thread-safe.
#ifndef QRV_BATCH_DIALECT_H_
#define QRV_BATCH_DIALECT_H_

#include <string>

namespace qrv {

enum DBKind : int { kMSSQL = 0, kOracle = 1, kDB2 = 2, kSQLite = 3, kPostgreSQL = 4 };

struct Dialect {
  int kind;
  const char* name;
  // Written between the database name and the table name for "$$".
  const char* prefix_separator;
  // The change-number piece of a stamped UPDATE, around the table name:
  // flag_before + Table + flag_after.
  const char* flag_before;
  const char* flag_after;
  // The server-version query of the parameter check ("" for none).
  const char* version_query;
  // The server-time query ("" for none: the local time is used).
  const char* server_time_query;
  // Whether a company database must be made addressable by the session.
  bool attach_company_database;
};

// The entry of a kind; an unknown kind gets the MSSQL entry, as the profile
// reader maps every unknown kind name to 0.
const Dialect& DialectFor(int kind);

}  // namespace qrv

#endif  // QRV_BATCH_DIALECT_H_
