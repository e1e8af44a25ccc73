// The statements of the ledger export: one table entry per database kind
// (profile/db_kind.h), and the statements that are the same for every kind.
//
// Contract: texts keep the "$$" table prefix, which the framework replaces
// before they run (TdmBatch::ApplyTablePrefix); values are bound through the
// ":NAME" markers, never pasted in. Every kind's entry binds the same markers
// in the same order, so the job binds them without regard to the kind (the
// voucher statement that reads one class at a time adds :MQ003). The
// texts are made once, on the first call, and live for the process; the
// table is safe to read from any thread.
#ifndef QRV_JOBS_GLEX07_GLEX07_SQL_H_
#define QRV_JOBS_GLEX07_GLEX07_SQL_H_

#include <string>

#include "profile/db_kind.h"

namespace qrv::glex07 {

struct ExportStatements {
  // AMA001, BMA001, BMA022: each account A with itself and its direct
  // sub-accounts B (B's key extends A's by nothing or by two characters),
  // ordered by A's code.
  std::string account_tree;
  // MA001, MB004, MB005: the debit and credit sums of a period per account,
  // ordered by MA001; markers :MB002 :MB003 :MB002 :MB003 (year, period).
  std::string balance;
  // The voucher statement is voucher_select + voucher_where + the date
  // condition + voucher_order: the select list and tables, the flags (the
  // date condition is appended to them), and the order. Besides the columns
  // the writer uses it selects TB003, the line, to name it in messages.
  std::string voucher_select;
  std::string voucher_where;
  // Where vouchers_by_class, voucher_where selects the rows of one voucher
  // class (:MQ003) and voucher_order orders them within it: the job runs the
  // statement once for each class that gives records (kClassesWithRecords,
  // voucher_records.h), in that order, which gives the rows of those classes
  // in the order of the single statement of the other kinds. Rows of other
  // classes, which give no records, are not read.
  bool vouchers_by_class = false;
  // The flags, to count the rows the voucher statement gives (of every run):
  // voucher_select + voucher_count_where + the date condition.
  std::string voucher_count_where;
  // The chart of accounts ordered by MA002, MA001 (texts by their bytes,
  // nulls first).
  std::string account_list;
  std::string voucher_order;
  // The periods of a year (:MH001) in the order of their key.
  std::string periods;
  // Where not empty, the voucher statement carries only the first
  // kSummaryPartBytes bytes of each summary TB010; this statement reads the
  // whole summary of a line (:TB001, :TB002, :TB003).
  std::string summary_of_line;
};

// See ExportStatements::summary_of_line: a summary of fewer bytes is whole.
inline constexpr size_t kSummaryPartBytes = 1024;

// Statements that are the same for every kind.
inline constexpr const char* kMainStatement = "Select 1 ";
inline constexpr const char* kCompanyStatement = "SELECT ML002,ML003 FROM $$CMSML CMSML ";
inline constexpr const char* kMaxLevelStatement = "SELECT MAX(MA022) MA022  FROM $$ACTMA ACTMA ";
// The balance direction of every account, read once for the opening-balance
// file (account_directions.h).
inline constexpr const char* kDirectionsStatement = "SELECT MA001,MA019  FROM $$ACTMA ACTMA ";

// The year and period statements. The year and the period are bound, never
// pasted into the text.
inline constexpr const char* kYearStartStatement = " SELECT MG002 FROM $$ACTMG ACTMG WHERE MG001= :MG001 ";
inline constexpr const char* kCurrentPeriodStatement =
    " SELECT MH003 FROM $$ACTMH ACTMH WHERE MH001= :MH001 AND MH002=:MH002 ";

// The entry of a kind; a value outside the enumeration gets SQL Server's.
const ExportStatements& StatementsFor(DBKind kind);

}  // namespace qrv::glex07

#endif  // QRV_JOBS_GLEX07_GLEX07_SQL_H_
