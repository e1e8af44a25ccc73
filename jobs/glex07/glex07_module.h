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

#include <string>

#include "batch/batch_module.h"
#include "jobs/glex07/account_labels.h"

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
  // or 0 when no progress is shown, which saves the count.
  int64_t VoucherRowsToShow();
  // Shows the voucher rows written so far out of `total` (0: unknown).
  void ShowVoucherRows(int64_t rows, int64_t total);
  std::string VoucherCountSQL;

  // How a data file's text is logged relative to its end mark.
  enum class LogForm { kWithEndMark, kWithoutEndMark };
  // Saves a data file. `buf` holds "INSERT " followed by the records, each
  // followed by CR LF; `has_breaks` tells whether any record holds a CR or LF
  // of its own. Logs the entry, writes the file; false on failure (reported).
  bool SaveDataFile(const std::string& file_name, std::string& buf, bool has_breaks, LogForm form);
  // Writes the encoded bytes of a file whose log entry is already written.
  // Shared tail of every writer.
  bool EncodeFile(const std::string& file_name, std::string_view text, std::string_view tail,
                  std::string& bytes);
  bool WriteEncoded(const std::string& file_name, const std::string& bytes);
  // The failure path of every writer: log line, message B/100050, no commit.
  bool Fail();
  // The file's full name; logs the reason and raises when the name would
  // leave OutputDir.
  std::string TargetPath(const std::string& file_name);
};

}  // namespace qrv

#endif  // QRV_JOBS_GLEX07_GLEX07_MODULE_H_
