#include "profile/db_kind.h"

#include "platform/string_list.h"

namespace qrv {

namespace {

// In the order of the enumeration.
constexpr const char* kNames[kDBKindCount] = {"MSSQL", "ORACLE", "DB2", "SQLITE", "POSTGRESQL"};

}  // namespace

const char* DBKindName(DBKind kind) { return kNames[DBKindIndex(kind)]; }

DBKind DBKindNamed(std::string_view name) {
  for (size_t i = 0; i < kDBKindCount; ++i) {
    if (SameText(name, kNames[i])) return static_cast<DBKind>(i);
  }
  return kMSSQL;
}

}  // namespace qrv
