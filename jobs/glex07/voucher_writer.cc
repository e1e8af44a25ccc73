/*
 * Reads the rows of the voucher statement into VoucherRows, checks each text the record file will
 * carry, and hands each row to one VoucherRecords for the whole file. The rows can come from
 * several runs of the statement, one for each class text bound to :MQ003; VoucherRecords sees them
 * as one stream, so a waiting summary carries across runs. Views of number columns last only until
 * the next view, so the texts are copied into member strings, and the summary is taken last. Write
 * sets c_ and file_ before any TakeRow, because Check and Where read both.
 */
#include "jobs/glex07/voucher_writer.h"

#include "jobs/glex07/glex07_sql.h"
#include "platform/end_of_file_mark.h"
#include "platform/exception.h"
#include "platform/printable_text.h"

namespace qrv::glex07 {

namespace {

// Progress is shown every so many rows.
constexpr int64_t kShowEvery = 4096;

}  // namespace

// Each column is looked up by name once; FieldByName raises for a missing column, so a wrong
// statement fails before any row is read.
VoucherWriter::Columns::Columns(const db::Query& q)
    : voucher_class(q.FieldByName("MQ003")),
      account(q.FieldByName("TB005")),
      direction(q.FieldByName("TB004")),
      amount(q.FieldByName("TB007")),
      type(q.FieldByName("TA001")),
      number(q.FieldByName("TA002")),
      debit_total(q.FieldByName("TA007")),
      header(q.FieldByName("TA004")),
      date(q.FieldByName("TA003")),
      credit_total(q.FieldByName("TA008")),
      attachments(q.FieldByName("TA017")),
      summary(q.FieldByName("TB010")),
      quantity(q.FieldByName("TB019")),
      foreign(q.FieldByName("TB015")),
      currency(q.FieldByName("TB013")),
      rate(q.FieldByName("TB014")),
      line(q.FieldByName("TB003")) {}

VoucherWriter::VoucherWriter(db::Query& vouchers, std::span<const std::string_view> class_runs,
                             db::Query& whole_summaries, const AccountLabels& labels)
    : vouchers_(vouchers), class_runs_(class_runs), whole_summaries_(whole_summaries), labels_(labels) {}

void VoucherWriter::Write(const ExportTarget& target, const std::string& file_name,
                          const ShowRows& show_rows) {
  // With no rows in any run, the earlier file of that name is dropped and no file is started.
  if (!OpenRunWithRows()) {
    target.Drop(file_name);
    return;
  }
  c_.emplace(vouchers_);
  // A whole-summary statement with no text means the summaries come whole; otherwise it is
  // prepared once and reopened for each cut summary.
  summaries_apart_ = whole_summaries_.SQLLineCount() > 0;
  if (summaries_apart_) whole_summaries_.Prepare();
  const std::string voucher_word = target.FixedText("记");
  // The voucher entry is logged as assembled, without the end mark.
  auto file = target.Start("voucher file", file_name, ExportFile::LogForm::kAsAssembled);
  file_ = file.get();
  VoucherRecords records(*file, voucher_word);
  int64_t rows_read = 0;
  // The first run is already open on its first row. Each further OpenRunWithRows closes the
  // current run and moves on.
  do {
    for (; !vouchers_.Eof(); vouchers_.Next()) {
      // Progress is shown at 4096, 8192 and so on, and once more after the last row.
      if (++rows_read % kShowEvery == 0) show_rows(rows_read);
      TakeRow(records);
    }
  } while (OpenRunWithRows());
  // Finish must run before Keep, so that the last waiting summary and its held lines reach the
  // file.
  records.Finish();
  whole_summaries_.Close();
  show_rows(rows_read);
  file_ = nullptr;
  target.Keep(std::move(file), kEndOfFileLine, "");
}

bool VoucherWriter::OpenRunWithRows() {
  // Without class runs the statement is already open: the first call reports whether it has rows,
  // and every later call returns false.
  if (class_runs_.empty()) return runs_opened_++ == 0 && !vouchers_.Eof();
  // Runs whose text gives no rows are skipped; runs_opened_ moves on before Open, so a run is
  // never opened twice.
  while (runs_opened_ < class_runs_.size()) {
    vouchers_.Close();
    vouchers_.SetParam("MQ003", Variant(std::string(class_runs_[runs_opened_++])));
    vouchers_.Open();
    if (!vouchers_.Eof()) return true;
  }
  return false;
}

void VoucherWriter::TakeRow(VoucherRecords& records) {
  VoucherRow row;
  row.voucher_class = VoucherClassOf(c_->voucher_class.AsView());
  // A class without records is skipped before any of its texts is checked.
  if (row.voucher_class == VoucherClass::kNone) return;
  TakeVoucherFields(row);
  // The texts are checked in the order in which the records carry them.
  const bool begins = records.BeginsVoucher(row);
  VoucherHead head;
  if (begins) {
    head = TakeHead(row);
    CheckCurrencyAndRate(row);
  }
  TakeLineFields(row);
  if (!begins) CheckCurrencyAndRate(row);
  records.Add(row, begins ? &head : nullptr);
}

void VoucherWriter::TakeVoucherFields(VoucherRow& row) {
  // assign returns the member string, so the view stays valid after the column's view expires.
  row.type = type_.assign(c_->type.AsView());
  row.number = number_.assign(c_->number.AsView());
  Check(row.type, "TA001 (凭证编号)");
  Check(row.number, "TA002 (凭证编号)");
  // The date is not checked: an invalid date gives an empty field 2 rather than an error.
  row.date = date_.assign(c_->date.AsView());
  row.attachments = attachments_.assign(c_->attachments.AsView());
  Check(row.attachments, "TA017 (附件)");
  row.amount = c_->amount.AsFloat();
  row.quantity = c_->quantity.AsFloat();
  row.foreign = c_->foreign.AsFloat();
  // Checked where the records first carry them.
  row.currency = currency_.assign(c_->currency.AsView());
  row.rate = rate_.assign(c_->rate.AsView());
}

VoucherHead VoucherWriter::TakeHead(const VoucherRow& row) {
  VoucherHead head;
  head.account_label = labels_.Label(c_->header.AsView());
  Check(head.account_label, "TA004 (科目代码)");
  head.total = row.voucher_class == VoucherClass::kDebitSummary ? c_->debit_total.AsFloat()
                                                                : c_->credit_total.AsFloat();
  return head;
}

void VoucherWriter::TakeLineFields(VoucherRow& row) {
  row.account_label = labels_.Label(c_->account.AsView());
  Check(row.account_label, "TB005 (科目代码)");
  // The row's last view: the view of a number column lasts only until the
  // next one.
  row.summary = Summary();
  Check(row.summary, "TB010 (摘要)");
  if (row.voucher_class == VoucherClass::kLineByLine) {
    // A null TB004 counts as 0, and any value other than 1 or -1 (2, for example) gives neither
    // side.
    const int64_t d = c_->direction.IsNull() ? 0 : c_->direction.AsInteger();
    row.direction = d == 1 ? 1 : d == -1 ? -1 : 0;
  }
}

void VoucherWriter::CheckCurrencyAndRate(const VoucherRow& row) const {
  Check(row.currency, "TB013 (币种)");
  Check(row.rate, "TB014 (汇率)");
}

std::string_view VoucherWriter::Summary() {
  const std::string_view summary = c_->summary.AsView();
  // A summary shorter than kSummaryPartBytes was not cut. One that fills the part is read again by
  // its voucher type, number and line.
  if (!summaries_apart_ || summary.size() < kSummaryPartBytes) return summary;
  whole_summaries_.Close();
  whole_summaries_.SetParam(0, Variant(type_));
  whole_summaries_.SetParam(1, Variant(number_));
  whole_summaries_.SetParam(2, Variant(c_->line.AsString()));
  whole_summaries_.Open();
  if (whole_summaries_.Eof()) {
    // If the key no longer finds the line, the whole write fails, naming that line.
    throw Exception("The whole summary of " + Where("TB010 (摘要)") + " cannot be read again");
  }
  // The view points into whole_summaries_ and lasts until that statement is closed, either for the
  // next cut summary or at the end of Write.
  return whole_summaries_.FieldAt(0).AsView();
}

void VoucherWriter::Check(std::string_view text, const char* column) const {
  // The message is built only when the check refuses the text.
  file_->Check(text, [&] { return Where(column); });
}

std::string VoucherWriter::Where(const char* column) const {
  return "voucher " + VisibleText(type_) + "/" + VisibleText(number_) + ", line " +
         VisibleText(c_->line.AsString()) + ", column " + column;
}

}  // namespace qrv::glex07
