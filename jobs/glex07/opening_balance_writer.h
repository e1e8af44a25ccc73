// OpeningBalanceWriter: the opening-balance file of the export: one record
// per account of the balance statement, in the order of the account codes:
// its label and its balance, the debit sum less the credit sum, signed by the
// account's balance direction.
//
// Borrows its statement, the directions and the label map; one thread at a
// time.
#ifndef QRV_JOBS_GLEX07_OPENING_BALANCE_WRITER_H_
#define QRV_JOBS_GLEX07_OPENING_BALANCE_WRITER_H_

#include <string>

#include "jobs/glex07/account_labels.h"
#include "jobs/glex07/direction_lookup.h"
#include "jobs/glex07/export_target.h"
#include "platform/db/database.h"

namespace qrv::glex07 {

class OpeningBalanceWriter {
 public:
  // balances: MA001, MB004 (debit sum), MB005 (credit sum) per account,
  // open on its first row.
  OpeningBalanceWriter(db::Query& balances, const DirectionLookup& directions, const AccountLabels& labels);

  // Writes the file `file_name` through target; without balances it writes
  // none, and the earlier file of that name goes. Raises on failure.
  void Write(const ExportTarget& target, const std::string& file_name);

 private:
  void AppendRecord(ExportFile& file);

  db::Query& balances_;
  const DirectionLookup& directions_;
  const AccountLabels& labels_;
  int f_code_ = -1, f_debit_ = -1, f_credit_ = -1;
};

}  // namespace qrv::glex07

#endif  // QRV_JOBS_GLEX07_OPENING_BALANCE_WRITER_H_
