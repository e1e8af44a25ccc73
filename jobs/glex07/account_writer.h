// AccountWriter: the account file of the export: one record of seven fields
// per account of the chart, every level, in the order of the accounts'
// structured keys (each account after its parent).
//
// Borrows its statement and the label map; one thread at a time.
#ifndef QRV_JOBS_GLEX07_ACCOUNT_WRITER_H_
#define QRV_JOBS_GLEX07_ACCOUNT_WRITER_H_

#include <string>
#include <vector>

#include "jobs/glex07/account_labels.h"
#include "jobs/glex07/export_target.h"
#include "platform/db/database.h"

namespace qrv::glex07 {

class AccountWriter {
 public:
  // accounts: the chart of accounts (MA001, MA003, MA018, MA019, MA021,
  // MA022, MA023) ordered by MA002, MA001, open on its first row.
  // max_level: the deepest level the description file declared.
  AccountWriter(db::Query& accounts, const AccountLabels& labels, int max_level);

  // Writes the file `file_name` through target; without accounts it writes
  // none, and the earlier file of that name goes. Raises on failure.
  void Write(const ExportTarget& target, const std::string& file_name);

 private:
  // The category names by the first character of an account code ('1' to
  // '5'), and the two kinds of account, in the data code page's script.
  struct Texts {
    std::string categories[5];
    std::string cash, general;
  };
  // The full name of the current row's account: the names of its ancestors
  // and its own, joined by "-".
  const std::string& FullName(int64_t level, const std::string& name);
  void AppendRecord(ExportFile& file, const Texts& texts);

  db::Query& accounts_;
  const AccountLabels& labels_;
  // The names by level of the accounts above the current one; index 0 unused.
  std::vector<std::string> names_;
  // The category of the record before; the codes without a category of
  // their own keep it.
  std::string category_;
  std::string code_;  // the current row's account code
  int f_code_ = -1, f_name_ = -1, f_direction_ = -1, f_level_ = -1, f_currency_ = -1, f_unit_ = -1,
      f_cash_ = -1;
};

}  // namespace qrv::glex07

#endif  // QRV_JOBS_GLEX07_ACCOUNT_WRITER_H_
