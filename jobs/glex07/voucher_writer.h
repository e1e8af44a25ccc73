// VoucherWriter: the voucher file of the export. Reads the rows of the
// voucher statement one at a time, checks the texts each row brings (naming
// the voucher, line and column of a text the file cannot carry), and hands
// the row to VoucherRecords (voucher_records.h), which makes the records.
//
// Borrows its statements and the label map; one thread at a time.
#ifndef QRV_JOBS_GLEX07_VOUCHER_WRITER_H_
#define QRV_JOBS_GLEX07_VOUCHER_WRITER_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "jobs/glex07/account_labels.h"
#include "jobs/glex07/export_target.h"
#include "jobs/glex07/voucher_records.h"
#include "platform/db/database.h"

namespace qrv::glex07 {

class VoucherWriter {
 public:
  // Shows the number of rows read so far; called every few thousand rows
  // and once after the last.
  using ShowRows = std::function<void(int64_t rows_read)>;

  // vouchers: the voucher statement (glex07_sql.h). With no class_runs it is
  // open on its first row and read once; else the writer runs it once for
  // each text of class_runs bound to :MQ003, in their order, as one stream
  // of rows (class_runs must outlive the writer).
  // whole_summaries: reads the whole summary of a line by its key where the
  // voucher statement carries only the first part of each; without a
  // statement text where it carries them whole.
  VoucherWriter(db::Query& vouchers, std::span<const std::string_view> class_runs, db::Query& whole_summaries,
                const AccountLabels& labels);

  // Writes the file `file_name` through target; without rows it writes
  // none, and the earlier file of that name goes. Raises on failure.
  void Write(const ExportTarget& target, const std::string& file_name, const ShowRows& show_rows);

 private:
  // Moves to the next run of the statement that has rows, standing on its
  // first row; false when no run is left.
  bool OpenRunWithRows();
  // One row of the statement: its records, or none for a class without.
  void TakeRow(VoucherRecords& records);
  // The voucher's key, date, attachments and the line's numbers.
  void TakeVoucherFields(VoucherRow& row);
  VoucherHead TakeHead(const VoucherRow& row);
  void TakeLineFields(VoucherRow& row);
  void CheckCurrencyAndRate(const VoucherRow& row) const;
  // The line's summary; read again whole where the statement cut it.
  std::string_view Summary();
  // Refuses a text of the current row that the file cannot carry.
  void Check(std::string_view text, const char* column) const;
  // Where a text of the current row stands, for a message.
  std::string Where(const char* column) const;

  // The columns of the voucher statement, found once before the rows
  // (raises for a column the statement lacks).
  struct Columns {
    explicit Columns(const db::Query& q);
    db::Field voucher_class, account, direction, amount, type, number, debit_total, header, date,
        credit_total, attachments, summary, quantity, foreign, currency, rate, line;
  };

  db::Query& vouchers_;
  std::span<const std::string_view> class_runs_;
  size_t runs_opened_ = 0;  // of class_runs_, or 1 once the single run is taken
  db::Query& whole_summaries_;
  const AccountLabels& labels_;
  bool summaries_apart_ = false;
  std::optional<Columns> c_;
  ExportFile* file_ = nullptr;  // while Write runs
  // The current row's texts that outlive their views (a view of a number
  // column lasts only until the next view).
  std::string type_, number_, date_, attachments_, currency_, rate_;
};

}  // namespace qrv::glex07

#endif  // QRV_JOBS_GLEX07_VOUCHER_WRITER_H_
