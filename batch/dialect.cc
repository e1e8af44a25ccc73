#include "batch/dialect.h"

namespace qrv {

namespace {

// In the order of the enumeration. DB2 takes the prefix and stamp forms of
// Oracle; it has no version query and no server-time query of its own here.
// SQLite keeps its FLAG an integer explicitly. PostgreSQL shares SQLite's
// stamp form; the server is asked for its time, and no version check is made.
constexpr Dialect kDialects[kDBKindCount] = {
    {kMSSQL, " FLAG=(convert(int,", ".FLAG))%999+1,", " select SQLVERSION=@@version ", "Select TODAY=getdate()"},
    {kOracle, " FLAG=MOD(", ".FLAG+1,1000), ", "", ""},
    {kDB2, " FLAG=MOD(", ".FLAG+1,1000), ", "", ""},
    {kSQLite, " FLAG=(CAST(", ".FLAG AS INTEGER))%999+1,", "", ""},
    {kPostgreSQL, " FLAG=(CAST(", ".FLAG AS INTEGER))%999+1,", "", "SELECT LOCALTIMESTAMP AS TODAY"},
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
