// TdmGlex07: the ledger export job. One run exports the general ledger of
// one company for one accounting year into the accounting-data interface: a
// description file and three tab-separated data files (accounts, opening
// balances, vouchers) in the user's output directory.
//
// The framework drives it through six hooks: InitBatch, CheckJobParams,
// PrepareBatch, BeforeAllBatch, DoOneBatch (the four writers, in order,
// stopping at the first failure) and AfterAllBatch. The writers are classes
// of their own (description_writer.h, account_writer.h,
// opening_balance_writer.h, voucher_writer.h); the job opens their
// statements and hands them its state. Owned by the controller; one thread
// at a time.
#ifndef QRV_JOBS_GLEX07_GLEX07_MODULE_H_
#define QRV_JOBS_GLEX07_GLEX07_MODULE_H_

#include <initializer_list>
#include <memory>
#include <string>

#include "batch/batch_module.h"
#include "jobs/glex07/account_labels.h"
#include "jobs/glex07/description_writer.h"
#include "jobs/glex07/export_target.h"
#include "jobs/glex07/output_set.h"

namespace qrv {

class TdmGlex07 : public TdmBatch {
 public:
  TdmGlex07();

  // The job's parameters, elements 1..8 of its parameter array, as received.
  Variant DescriptionFile, OrgCode, SoftwareVersion, AccountFile, OpeningBalanceFile, AccountingYear,
      VoucherFile, VoucherDateRange;

  std::string OutputDir;
  std::string YearStartDate;
  std::string CurrentPeriodStart;
  std::string PeriodLines;
  int MaxLevel = 0;
  bool ExportOk = false;
  glex07::AccountLabels Labels;

  db::Query* qryCMSML;
  db::Query* qryACTMA;
  db::Query* qryACTMA1;
  db::Query* qryACTMA2;
  db::Query* qryMA019;
  db::Query* qryACTTA;
  db::Query* qryACTMATemp;
  // A long line summary, read apart by its line's key where the kind's
  // voucher statement carries only its first part (glex07_sql.h).
  db::Query* qryTB010;

 protected:
  void InitBatch() override;
  bool CheckJobParams() override;
  void PrepareBatch() override;
  void BeforeAllBatch() override;
  bool DoOneBatch() override;
  void AfterAllBatch() override;

 private:
  void ResolvePeriods();
  // Puts `statement` on qryTemp with the table prefix applied, binds
  // `values` to its markers in order and opens it.
  void OpenTemp(const std::string& statement, std::initializer_list<std::string> values);
  void ReadPeriodLines(const std::string& year);
  // Appends the "期间=" line of one period (MH002, MH003, MH004 as text) and
  // notes the first of its values that holds a line break.
  void AppendPeriodLine(const std::string& period, const std::string& start, const std::string& end,
                        const CodePageEncoder* encoder);
  void BuildLabels();

  // Runs one writer: shows the name of its file beside the gauge, hands the
  // writer the run's output set, log and encoder (run_writer opens the
  // writer's statements and runs it), and takes the failure path when it
  // raises. True on success.
  using RunWriter = void (TdmGlex07::*)(const glex07::ExportTarget& target);
  bool Write(const Variant& file_name, RunWriter run_writer);
  void RunDescriptionWriter(const glex07::ExportTarget& target);
  void RunAccountWriter(const glex07::ExportTarget& target);
  void RunOpeningBalanceWriter(const glex07::ExportTarget& target);
  void RunVoucherWriter(const glex07::ExportTarget& target);
  // The description file's values that the job holds.
  glex07::DescriptionValues ValuesForDescription() const;

  // The number of voucher rows the voucher statement reads (a count query),
  // or -1 (not known) when no progress is shown, which saves the count.
  int64_t VoucherRowsToShow();
  // Shows the voucher rows written so far out of `total` (-1: not known).
  void ShowVoucherRows(int64_t rows, int64_t total);
  std::string VoucherCountSQL;

  // Takes the output directory for this run; false (reported) when it is
  // held by another run beyond the wait.
  bool TakeOutputDir();
  // Puts the finished files in place; false (reported) when that fails.
  bool CommitFiles();
  // The failure path of every writer: the reason (log line and cause), log
  // line, message B/100050, no commit.
  bool Fail();
  // Refuses, with a message naming it, a file name that would not name a
  // file of its own in the output directory or not stay on its line in the
  // description file (empty, "." or "..", a path separator, NUL, CR or LF),
  // and two of the four names that are the same file on a system that
  // ignores letter case (the later file would destroy the earlier).
  bool CheckFileNames();
  // The first period value that holds a line break, as the message names it;
  // found while the period lines are made, refused by the description writer.
  std::string refused_period_value_;

  std::unique_ptr<glex07::OutputSet> outputs_;  // this run's files, while they are written
};

}  // namespace qrv

#endif  // QRV_JOBS_GLEX07_GLEX07_MODULE_H_
