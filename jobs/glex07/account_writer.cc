#include "jobs/glex07/account_writer.h"

#include <algorithm>

#include "jobs/glex07/record_format.h"
#include "platform/end_of_file_mark.h"
#include "platform/printable_text.h"

namespace qrv::glex07 {

AccountWriter::AccountWriter(db::Query& accounts, const AccountLabels& labels, int max_level)
    : accounts_(accounts), labels_(labels), names_(static_cast<size_t>(std::max(max_level, 0)) + 1) {}

void AccountWriter::Write(const ExportTarget& target, const std::string& file_name) {
  if (accounts_.Eof()) {
    target.Drop(file_name);
    return;
  }
  db::Query& q = accounts_;
  f_code_ = q.FieldIndex("MA001");
  f_name_ = q.FieldIndex("MA003");
  f_direction_ = q.FieldIndex("MA019");
  f_level_ = q.FieldIndex("MA022");
  f_currency_ = q.FieldIndex("MA018");
  f_unit_ = q.FieldIndex("MA021");
  f_cash_ = q.FieldIndex("MA023");
  const Texts texts{{target.FixedText("资产"), target.FixedText("负债"), target.FixedText("所有者权益"),
                     target.FixedText("成本"), target.FixedText("期间损益")},
                    target.FixedText("现金科目"),
                    target.FixedText("一般科目")};
  // The account entry is logged as the file's lines, with the end mark.
  auto file = target.Start("account file", file_name, ExportFile::LogForm::kSplitLines);
  for (; !q.Eof(); q.Next()) {
    AppendRecord(*file, texts);
    file->Flush();
  }
  target.Keep(std::move(file), kEndOfFileLine, kEndOfFileLine);
}

const std::string& AccountWriter::FullName(int64_t level, const std::string& name) {
  const size_t k = static_cast<size_t>(std::max<int64_t>(level, 1));
  // The chart may have changed since the description file took its deepest
  // level.
  if (k >= names_.size()) names_.resize(k + 1);
  if (k == 1) {
    for (std::string& n : names_) n.clear();
    names_[1] = name;
  } else {
    names_[k] = names_[k - 1] + "-" + name;
  }
  return names_[k];
}

void AccountWriter::AppendRecord(ExportFile& file, const Texts& texts) {
  db::Query& q = accounts_;
  code_ = q.FieldAt(f_code_).AsString();
  // The category by the code's first character; other characters keep the
  // category of the record before.
  if (!code_.empty() && code_[0] >= '1' && code_[0] <= '5') category_ = texts.categories[code_[0] - '1'];
  const int64_t level = q.FieldAt(f_level_).AsInteger();
  const std::string name = q.FieldAt(f_name_).AsString();
  // Where a text of the row stands, for a message.
  auto at = [this](const char* column) {
    return [this, column] { return "account " + VisibleText(code_) + ", column " + column; };
  };
  file.Check(name, at("MA003 (科目名称)"));
  const std::string& full_name = FullName(level, name);
  std::string& out = file.Block();
  // A text of the row, checked, quoted or not, with the tab after it.
  auto append = [&](std::string_view text, const char* column, bool quoted) {
    file.Check(text, at(column));
    if (quoted) {
      AppendQuoted(out, text);
    } else {
      out += text;
    }
    out += kTab;
  };
  append(labels_.Label(code_), "MA001 (科目代码)", true);
  AppendQuoted(out, full_name);
  out += kTab;
  append(q.FieldAt(f_direction_).AsString(), "MA019 (借贷方向)", false);
  append(q.FieldAt(f_currency_).AsString(), "MA018 (币种)", true);
  append(q.FieldAt(f_unit_).AsString(), "MA021 (数量单位)", true);
  AppendQuoted(out, category_);
  out += kTab;
  AppendQuoted(out, q.FieldAt(f_cash_).AsString() == "Y" ? texts.cash : texts.general);
  out += "\r\n";
}

}  // namespace qrv::glex07
