// The statements of the ledger export, one entry per database kind
// (0 MSSQL, 1 ORACLE, 2 DB2, 3 SQLITE, 4 POSTGRESQL). Texts keep the "$$"
// table prefix, which the framework replaces before they run.
#ifndef QRV_JOBS_GLEX07_GLEX07_SQL_H_
#define QRV_JOBS_GLEX07_GLEX07_SQL_H_

namespace qrv::glex07 {

struct ExportStatements {
  const char* account_tree;    // AMA001, BMA001, BMA022 ordered by A's code
  const char* balance;         // MA001, MB004, MB005; parameters :MB002 :MB003 :MB002 :MB003
  const char* voucher_select;  // the voucher join's select list and tables
  const char* voucher_where;   // flags; the date condition is appended to it
  // The chart of accounts ordered by MA002, MA001 (texts by their bytes,
  // nulls first), and the order of the voucher statement, appended after the
  // date condition.
  const char* account_list;
  const char* voucher_order;
  // The periods of a year (:MH001) in the order of their key.
  const char* periods;
};

// Statements that are the same for every kind.
inline constexpr const char* kMainStatement = "Select 1 ";
inline constexpr const char* kCompanyStatement = "SELECT ML002,ML003 FROM $$CMSML CMSML ";
inline constexpr const char* kMaxLevelStatement = "SELECT MAX(MA022) MA022  FROM $$ACTMA ACTMA ";
inline constexpr const char* kDirectionStatement = "SELECT MA001,MA002,MA003,MA019  FROM $$ACTMA ACTMA  WHERE MA001=:MA001 ";

// The year and period statements. The year and the period are bound, never
// pasted into the text.
inline constexpr const char* kYearStartStatement = " SELECT MG002 FROM $$ACTMG ACTMG WHERE MG001= :MG001 ";
inline constexpr const char* kCurrentPeriodStatement =
    " SELECT MH003 FROM $$ACTMH ACTMH WHERE MH001= :MH001 AND MH002=:MH002 ";

const ExportStatements& StatementsFor(int db_kind);

}  // namespace qrv::glex07

#endif  // QRV_JOBS_GLEX07_GLEX07_SQL_H_
