// The ledger of the demo company, a small maker of electric motors and
// gear reducers: a chart of about 150 accounts on four levels, opening
// balances, and a year of vouchers (sales, purchases, receipts, payments,
// material issues, month-end payroll, depreciation, costing and closing).
// Deterministic: the same year gives the same rows, byte for byte.
//
// Among ordinary rows the ledger holds a few that a reader of the exported
// files must survive: line summaries with a double quote, a tab, a CR LF pair
// and a lone LF; a voucher dated 20030230 (an impossible date, with the year
// of the ledger); a voucher line without currency and rate; vouchers of a type
// that has no voucher class; vouchers not yet audited or posted.
#ifndef QRV_DEMO_SAMPLE_LEDGER_H_
#define QRV_DEMO_SAMPLE_LEDGER_H_

#include <cstdint>

#include "demo/installation.h"

namespace qrv {

class SqliteFile;

// Rows written into each ledger table.
struct LedgerCounts {
  int64_t accounts = 0;       // ACTMA
  int64_t balances = 0;       // ACTMB
  int64_t voucher_types = 0;  // CMSMQ
  int64_t vouchers = 0;       // ACTTA
  int64_t lines = 0;          // ACTTB
};

// Writes the sample ledger for context.year into db (see LedgerFiller).
// Raises DBEngineError on a database failure.
LedgerCounts FillSampleLedger(SqliteFile& db, const LedgerContext& context);

}  // namespace qrv

#endif  // QRV_DEMO_SAMPLE_LEDGER_H_
