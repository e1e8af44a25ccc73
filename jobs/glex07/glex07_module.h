// TdmGlex07: the ledger export job. One run exports the general ledger of
// one company for one accounting year into the accounting-data interface: a
// description file and three tab-separated data files (accounts, opening
// balances, vouchers) in the user's output directory.
//
// The framework drives it through six hooks: InitBatch, CheckJobParams,
// PrepareBatch, BeforeAllBatch, DoOneBatch (the four writers, in order,
// stopping at the first failure) and AfterAllBatch. Owned by the controller;
// one thread at a time.
#ifndef QRV_JOBS_GLEX07_GLEX07_MODULE_H_
#define QRV_JOBS_GLEX07_GLEX07_MODULE_H_

#include <memory>
#include <string>

#include "batch/batch_module.h"
#include "jobs/glex07/account_labels.h"
#include "jobs/glex07/export_file.h"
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

  // The writers: true on success; a failure is logged and reported and the
  // file is not replaced.
  bool WriteDescriptionFile();
  bool WriteAccountFile();
  bool WriteOpeningBalanceFile();
  bool WriteVoucherFile();

 protected:
  void InitBatch() override;
  bool CheckJobParams() override;
  void PrepareBatch() override;
  void BeforeAllBatch() override;
  bool DoOneBatch() override;
  void AfterAllBatch() override;

 private:
  void ResolvePeriods();
  void BuildLabels();

  // Progress beside the gauge. Runs a writer after showing the name of its file.
  bool WriteShowingFile(const Variant& file_name, bool (TdmGlex07::*writer)());
  // The number of voucher rows the voucher statement reads (a count query),
  // or -1 (not known) when no progress is shown, which saves the count.
  int64_t VoucherRowsToShow();
  // Shows the voucher rows written so far out of `total` (-1: not known).
  void ShowVoucherRows(int64_t rows, int64_t total);
  std::string VoucherCountSQL;

  // Starts a file of the export; its records are streamed to a temporary
  // file and the log entry (see export_file.h). `what` names the file in
  // messages.
  std::unique_ptr<glex07::ExportFile> StartFile(const char* what, const std::string& file_name,
                                                glex07::ExportFile::LogForm form);
  // Hands a finished file to the set, which puts it in place at the end.
  void Keep(std::unique_ptr<glex07::ExportFile> file, std::string_view file_tail, std::string_view log_tail);
  // A data file without records this time: an earlier file of its name goes.
  void Drop(const std::string& file_name);
  // Takes the output directory for this run; false (reported) when it is
  // held by another run beyond the wait.
  bool TakeOutputDir();
  // Puts the finished files in place; false (reported) when that fails.
  bool CommitFiles();
  // The failure path of every writer: the reason (log line and cause), log
  // line, message B/100050, no commit.
  bool Fail();
  // The file's full name; raises when the name would leave OutputDir.
  std::string TargetPath(const std::string& file_name);
  // Refuses, with a message naming it, a file name that would not name a
  // file of its own in the output directory or not stay on its line in the
  // description file (empty, "." or "..", a path separator, NUL, CR or LF),
  // and two of the four names that are the same file on a system that
  // ignores letter case (the later file would destroy the earlier).
  bool CheckFileNames();
  // Raises, naming the value, when a value of the description file would
  // not stay on its line (a CR or LF would begin lines, even sections, of
  // its own) or cannot be written (ExportFile::Check). key is the line's
  // name, source where the value comes from.
  static void CheckDescriptionValue(const glex07::ExportFile& file, const char* key, const char* source,
                                    std::string_view value);
  // The first period value that holds a line break, as the message names it;
  // found while the period lines are made, refused by the description writer.
  std::string refused_period_value_;

  std::unique_ptr<glex07::OutputSet> outputs_;  // this run's files, while they are written
};

}  // namespace qrv

#endif  // QRV_JOBS_GLEX07_GLEX07_MODULE_H_
