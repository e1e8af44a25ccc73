// A generated ledger of any size, for benchmarks: a regular chart of accounts
// on three levels (codes of 4, 6 and 8 characters, the first top-level
// account holding the cash accounts), an opening balance for every detail
// account, and vouchers of all three classes with a fixed number of lines
// each. Deterministic: the same sizes give the same rows.
//
// Fast because it writes each table with one prepared statement inside the
// one transaction of CreateInstallation, whose database file is new and
// built without journal or sync.
#ifndef QRV_DEMO_SYNTHETIC_LEDGER_H_
#define QRV_DEMO_SYNTHETIC_LEDGER_H_

#include <cstdint>
#include <functional>

#include "demo/installation.h"
#include "demo/sample_ledger.h"

namespace qrv {

class SqliteFile;

// How the generated data looks.
enum class LedgerShape {
  // Twenty short summaries without tabs, quotes or breaks; whole-number
  // quantities on stock accounts, foreign amounts on USD accounts, zero
  // elsewhere (never null).
  kUniform,
  // Like a real year: summaries of up to about 40 Chinese characters, 9 on
  // average, a few holding tabs, quotes or line breaks; two thirds of the
  // quantities and of the foreign amounts null, the others with three
  // decimals (quantities) or in cents (foreign amounts).
  kYear,
};

struct SyntheticLedgerSize {
  int64_t accounts = 5000;    // rows of the chart, at least 10
  int64_t vouchers = 62500;   // at least 0
  int lines_per_voucher = 4;  // at least 2
  LedgerShape shape = LedgerShape::kUniform;
  // Called now and then while vouchers are written, and once at the end.
  std::function<void(int64_t vouchers_done, int64_t vouchers_total)> progress;
};

// Writes the generated ledger for context.year into db (see LedgerFiller).
// Vouchers cycle through the types JZ (class 91, six in ten), SK (92) and FK
// (93); one in fifty is not posted. Raises qrv::Exception for sizes out of
// range, DBEngineError on a database failure.
LedgerCounts FillSyntheticLedger(SqliteFile& db, const LedgerContext& context,
                                 const SyntheticLedgerSize& size);

}  // namespace qrv

#endif  // QRV_DEMO_SYNTHETIC_LEDGER_H_
