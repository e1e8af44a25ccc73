/*
 * Turns each row of the balance statement into one tab-separated record of the opening-balance
 * file. Write starts the file through the target, appends one record per row and flushes after
 * each, then keeps the file with the end-of-file line. With no rows it drops the file instead.
 */
#include "jobs/glex07/opening_balance_writer.h"

#include "jobs/glex07/record_format.h"
#include "platform/end_of_file_mark.h"
#include "platform/float_format.h"
#include "platform/printable_text.h"

namespace qrv::glex07 {

OpeningBalanceWriter::OpeningBalanceWriter(db::Query& balances, const DirectionLookup& directions,
                                           const AccountLabels& labels)
    : balances_(balances), directions_(directions), labels_(labels) {}

void OpeningBalanceWriter::Write(const ExportTarget& target, const std::string& file_name) {
  if (balances_.Eof()) {
    target.Drop(file_name);
    return;
  }
  // Field positions are looked up once per run, then read by index for every row in AppendRecord.
  f_code_ = balances_.FieldIndex("MA001");
  f_debit_ = balances_.FieldIndex("MB004");
  f_credit_ = balances_.FieldIndex("MB005");
  // The balance entry is logged as assembled, without the end mark.
  auto file = target.Start("opening-balance file", file_name, ExportFile::LogForm::kAsAssembled);
  for (; !balances_.Eof(); balances_.Next()) {
    AppendRecord(*file);
    file->Flush();
  }
  target.Keep(std::move(file), kEndOfFileLine, "");
}

void OpeningBalanceWriter::AppendRecord(ExportFile& file) {
  const std::string code = balances_.FieldAt(f_code_).AsString();
  const int64_t direction = directions_.Of(code);
  // Example: debit 500, credit 200, direction -1 gives (500 - 200) * -1 = -300.
  const double balance = (balances_.FieldAt(f_debit_).AsFloat() - balances_.FieldAt(f_credit_).AsFloat()) *
                         static_cast<double>(direction);
  const std::string& label = labels_.Label(code);
  file.Check(label, [&code] { return "account " + VisibleText(code) + ", column MA001 (科目代码)"; });
  std::string& out = file.Block();
  AppendQuoted(out, label);
  out += kTab;
  AppendFloat(out, balance);
  out += "\r\n";
}

}  // namespace qrv::glex07
