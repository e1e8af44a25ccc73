#include "profile/db_kind.h"

#include "platform/string_list.h"

namespace qrv {

namespace {

struct KindFacts {
  const char* name;
  const char* company_table_separator;
  bool attaches_company_database;
};

// In the order of the enumeration. PostgreSQL holds one schema per company
// database in the installation's one database; SQLite attaches the company's
// file under its name.
constexpr KindFacts kKinds[kDBKindCount] = {
    {"MSSQL", "..", false}, {"ORACLE", ".", false},     {"DB2", ".", false},
    {"SQLITE", ".", true},  {"POSTGRESQL", ".", false},
};

}  // namespace

const char* DBKindName(DBKind kind) { return kKinds[DBKindIndex(kind)].name; }

const char* CompanyTableSeparator(DBKind kind) { return kKinds[DBKindIndex(kind)].company_table_separator; }

bool AttachesCompanyDatabase(DBKind kind) { return kKinds[DBKindIndex(kind)].attaches_company_database; }

DBKind DBKindNamed(std::string_view name) {
  for (size_t i = 0; i < kDBKindCount; ++i) {
    if (SameText(name, kKinds[i].name)) return static_cast<DBKind>(i);
  }
  return kMSSQL;
}

}  // namespace qrv
