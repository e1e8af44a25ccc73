#include "batch/dialect.h"

namespace qrv {

namespace {

// DB2 takes the prefix and stamp forms of Oracle; it has no version query and
// no server-time query of its own here. SQLite addresses company databases as
// attached schemas ("X.TABLE") and keeps its FLAG an integer explicitly.
// PostgreSQL holds one schema per company database in the installation's one
// database, so it shares SQLite's prefix and stamp forms; the server is asked
// for its time, and no version check is made.
const Dialect kDialects[] = {
    {kMSSQL, "MSSQL", "..", " FLAG=(convert(int,", ".FLAG))%999+1,", " select SQLVERSION=@@version ",
     "Select TODAY=getdate()", false},
    {kOracle, "ORACLE", ".", " FLAG=MOD(", ".FLAG+1,1000), ", "", "", false},
    {kDB2, "DB2", ".", " FLAG=MOD(", ".FLAG+1,1000), ", "", "", false},
    {kSQLite, "SQLITE", ".", " FLAG=(CAST(", ".FLAG AS INTEGER))%999+1,", "", "", true},
    {kPostgreSQL, "POSTGRESQL", ".", " FLAG=(CAST(", ".FLAG AS INTEGER))%999+1,", "",
     "SELECT LOCALTIMESTAMP AS TODAY", false},
};

}  // namespace

const Dialect& DialectFor(int kind) {
  if (kind < 0 || kind > kPostgreSQL) return kDialects[0];
  return kDialects[kind];
}

}  // namespace qrv
