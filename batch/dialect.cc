#include "batch/dialect.h"

namespace qrv {

namespace {

// In the order of the enumeration. DB2 takes the prefix and stamp forms of
// Oracle; it has no version query and no server-time query of its own here.
// SQLite keeps its FLAG an integer explicitly. PostgreSQL shares SQLite's
// stamp form; the server is asked for its time, and no version check is made.
//
// A read snapshot: on PostgreSQL read-only transactions at repeatable read,
// which there is snapshot isolation; on SQL Server snapshot isolation (the
// database must allow it: ALLOW_SNAPSHOT_ISOLATION ON); on Oracle
// serializable, which reads as of the transaction's start. DB2 has no
// snapshot isolation: repeatable read is the nearest, one consistent read
// held by share locks until the transaction ends. On SQLite a read
// transaction already reads one snapshot. Each ends by going back to read
// committed (DB2: the isolation the connection was opened with).
constexpr Dialect kDialects[kDBKindCount] = {
    {kMSSQL, " FLAG=(convert(int,", ".FLAG))%999+1,", " select SQLVERSION=@@version ",
     "Select TODAY=getdate()", "SET TRANSACTION ISOLATION LEVEL SNAPSHOT",
     "SET TRANSACTION ISOLATION LEVEL READ COMMITTED"},
    {kOracle, " FLAG=MOD(", ".FLAG+1,1000), ", "", "", "ALTER SESSION SET ISOLATION_LEVEL = SERIALIZABLE",
     "ALTER SESSION SET ISOLATION_LEVEL = READ COMMITTED"},
    {kDB2, " FLAG=MOD(", ".FLAG+1,1000), ", "", "", "SET CURRENT ISOLATION = RR",
     "SET CURRENT ISOLATION = RESET"},
    {kSQLite, " FLAG=(CAST(", ".FLAG AS INTEGER))%999+1,", "", "", "", ""},
    {kPostgreSQL, " FLAG=(CAST(", ".FLAG AS INTEGER))%999+1,", "", "SELECT LOCALTIMESTAMP AS TODAY",
     "SET SESSION CHARACTERISTICS AS TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY",
     "SET SESSION CHARACTERISTICS AS TRANSACTION ISOLATION LEVEL READ COMMITTED, READ WRITE"},
};

constexpr bool InEnumerationOrder() {
  for (size_t i = 0; i < kDBKindCount; ++i) {
    if (kDialects[i].kind != i) return false;
  }
  return true;
}
static_assert(InEnumerationOrder(), "one dialect per kind, in the order of the enumeration");

}  // namespace

const Dialect& DialectFor(DBKind kind) { return kDialects[DBKindIndex(kind)]; }

}  // namespace qrv
