// The four writers of the accounting-data interface.
#include <exception>
#include <vector>

#include "batch/this_build.h"
#include "jobs/glex07/account_directions.h"
#include "jobs/glex07/balance_period.h"
#include "jobs/glex07/glex07_module.h"
#include "jobs/glex07/glex07_sql.h"
#include "platform/codepage.h"
#include "platform/end_of_file_mark.h"
#include "platform/float_format.h"
#include "platform/printable_text.h"
#include "util/lib_strs.h"

namespace qrv {

namespace {

constexpr char kTab = '\t';

void AppendQuoted(std::string& out, std::string_view text) {
  out += '"';
  out += text;
  out += '"';
}

// A stored YYYYMMDD date as YYYY-MM-DD; empty when it is not a valid date.
void AppendDate(std::string& out, std::string_view stored) {
  DateTime d = ParseYYYYMMDD(stored);
  if (d == 0) return;
  std::string text;
  FormatDateStyle(1, "-", text, d);
  out += text;
}

std::string DateText(std::string_view stored) {
  std::string out;
  AppendDate(out, stored);
  return out;
}

// The category names, by the first character of an account code ('1' to
// '5'), in the script of the data code page.
struct Categories {
  std::string names[5];
};

// The category of an account by the first character of its code; other
// characters keep the category of the record before.
void UpdateCategory(const std::string& code, const Categories& categories, std::string& category) {
  if (code.empty() || code[0] < '1' || code[0] > '5') return;
  category = categories.names[code[0] - '1'];
}

// Replaces `from` at the start of every line of `lines` (lines end in CR LF).
std::string ReplaceLinePrefix(const std::string& lines, const std::string& from, const std::string& to) {
  if (from == to) return lines;
  std::string out;
  size_t start = 0;
  while (start < lines.size()) {
    size_t end = lines.find('\n', start);
    end = end == std::string::npos ? lines.size() : end + 1;
    std::string_view line(lines.data() + start, end - start);
    if (line.substr(0, from.size()) == from) {
      out += to;
      line.remove_prefix(from.size());
    }
    out += line;
    start = end;
  }
  return out;
}

// Appends the cleaned voucher line summary: quotes and tabs removed, then CR
// LF pairs removed until none is left (a pair that a removal brings
// together goes too), trimmed after each of the three steps. A lone CR or LF
// stays. One pass, straight into out: removing characters never joins two
// characters across one that stays, so the trims between the steps change
// nothing but the ends, which the last trim takes anyway.
void AppendCleanSummary(std::string& out, std::string_view s) {
  const size_t start = out.size();
  size_t i = 0;
  while (i < s.size()) {
    size_t special = i;
    while (special < s.size() && s[special] != '"' && s[special] != '\t' && s[special] != '\n') ++special;
    out.append(s.data() + i, special - i);
    if (special == s.size()) break;
    if (s[special] == '\n') {
      if (out.size() > start && out.back() == '\r') {
        out.pop_back();
      } else {
        out += '\n';
      }
    }
    i = special + 1;
  }
  size_t end = out.size();
  while (end > start && static_cast<unsigned char>(out[end - 1]) <= ' ') --end;
  size_t first = start;
  while (first < end && static_cast<unsigned char>(out[first]) <= ' ') ++first;
  out.resize(end);
  out.erase(start, first - start);
}

// Whether the summary needs the cleaning steps at all: it holds a quote, a
// tab or a CR LF pair, or starts or ends with a character to trim.
bool NeedsCleaning(std::string_view s) {
  if (s.empty()) return false;
  if (static_cast<unsigned char>(s.front()) <= ' ' || static_cast<unsigned char>(s.back()) <= ' ')
    return true;
  return s.find_first_of("\"\t") != std::string_view::npos || s.find("\r\n") != std::string_view::npos;
}

}  // namespace

bool TdmGlex07::WriteDescriptionFile() {
  try {
    const Variant none;
    OpenWithParams(*qryCMSML, none);
    OpenWithParams(*qryACTMA, none);
    std::string set_name, unit_name;
    if (!qryCMSML->Eof()) {
      set_name = qryCMSML->FieldByName("ML002").AsString();
      unit_name = qryCMSML->FieldByName("ML003").AsString();
    }
    std::string level_text = "0";
    MaxLevel = 0;
    if (!qryACTMA->Eof()) {
      db::Field level = qryACTMA->FieldByName("MA022");
      MaxLevel = static_cast<int>(level.AsInteger());
      level_text = FloatToStr(level.AsFloat());
    }
    // The text goes into the line list (split at every break) before the log
    // entry and the file.
    auto file =
        StartFile("description file", DescriptionFile.AsString(), glex07::ExportFile::LogForm::kSplitLines);
    // The company's names and codes are written as stored, each on its line.
    auto V = [&file](const char* key, const char* source, const std::string& value) -> const std::string& {
      CheckDescriptionValue(*file, key, source, value);
      return value;
    };
    // The fixed texts in the script of the data code page.
    auto F = [this](std::string_view text) { return FixedText(text); };
    const std::string crlf = "\r\n";
    std::string t;
    t += F("[帐套]") + crlf;
    t += F("帐套=1,1") + crlf;
    t += F("帐套名称=") + V("帐套名称", "ML002 of CMSML", set_name) + crlf;
    t += F("单位名称=") + V("单位名称", "ML003 of CMSML", unit_name) + crlf;
    t += F("会计年度=") + V("会计年度", "the accounting year of the queue entry", AccountingYear.AsString()) +
         crlf;
    t += F("行业=制造业") + crlf;
    t += F("单位组织机构代码=") +
         V("单位组织机构代码", "the organisation code of the queue entry", OrgCode.AsString()) + crlf;
    t += F("[帐务]") + crlf;
    t += F("软件公司=Korvanta管理系统有限公司") + crlf;
    t += F("软件版本=") +
         V("软件版本", "the software version of the queue entry", SoftwareVersion.AsString()) + crlf;
    t += F("会计期数=") + (GetSysValue("SYS016") == "1" ? "12" : "13") + crlf;
    t += F("启用日期=") + DateText(YearStartDate) + crlf;
    t += F("启用会计期=") + DateText(YearStartDate) + crlf;
    t += F("当前会计期=") + DateText(CurrentPeriodStart) + crlf;
    if (!refused_period_value_.empty()) {
      throw Exception("The description file " + file->Path() + " cannot be written: the value of " +
                      refused_period_value_ + " holds a line break, which would begin lines of its own");
    }
    const std::string periods = ReplaceLinePrefix(PeriodLines, "期间=", F("期间="));
    file->Check(periods, [] { return std::string("the periods (期间, MH003 and MH004 of ACTMH)"); });
    t += periods;
    t += F("[科目]") + crlf;
    t +=
        F("文件名=") + V("文件名", "the account file name of the queue entry", AccountFile.AsString()) + crlf;
    t += F("科目结构=20,") + level_text + crlf;
    t += F("分隔符=-") + crlf;
    t += F("字段=科目代码,字符型(20)") + crlf;
    t += F("字段=科目名称,字符型(160)") + crlf;
    t += F("字段=借贷方向,数值型(2,0)") + crlf;
    t += F("字段=币种,字符型(4)") + crlf;
    t += F("字段=数量单位,字符型(4)") + crlf;
    t += F("字段=科目类别,字符型(20)") + crlf;
    t += F("字段=科目属性,字符型(20)") + crlf;
    t += F("[年初余额]") + crlf;
    t += F("文件名=") +
         V("文件名", "the opening-balance file name of the queue entry", OpeningBalanceFile.AsString()) +
         crlf;
    t += F("字段=科目代码,字符型(20)") + crlf;
    t += F("字段=年初金额,数值型(13,2)") + crlf;
    t += F("[凭证]") + crlf;
    t +=
        F("文件名=") + V("文件名", "the voucher file name of the queue entry", VoucherFile.AsString()) + crlf;
    t += F("字段=科目代码,字符型(20)") + crlf;
    t += F("字段=凭证日期,日期型") + crlf;
    t += F("字段=凭证类型,字符型(8)") + crlf;
    t += F("字段=凭证编号,字符型(16)") + crlf;
    t += F("字段=附件,数值型(4,0)") + crlf;
    t += F("字段=摘要,字符型(40)") + crlf;
    t += F("字段=借方金额,数值型(13,2)") + crlf;
    t += F("字段=贷方金额,数值型(13,2)") + crlf;
    t += F("字段=借方数量,数值型(11,3)") + crlf;
    t += F("字段=贷方数量,数值型(11,3)") + crlf;
    t += F("字段=借方外币,数值型(13,2)") + crlf;
    t += F("字段=贷方外币,数值型(13,2)") + crlf;
    t += F("字段=币种,字符型(4)") + crlf;
    t += F("字段=汇率,数值型(10,7)");
    t += kEndOfFileMark;
    AppendNormalizedLines(file->Block(), t);
    Keep(std::move(file), "", "");
    return true;
  } catch (...) {
    return Fail();
  }
}

bool TdmGlex07::WriteAccountFile() {
  try {
    OpenWithParams(*qryACTMA1, Variant());
    if (qryACTMA1->Eof()) {
      Drop(AccountFile.AsString());
      return true;
    }
    db::Query& q = *qryACTMA1;
    const int f_code = q.FieldIndex("MA001"), f_name = q.FieldIndex("MA003"), f_dir = q.FieldIndex("MA019"),
              f_level = q.FieldIndex("MA022"), f_currency = q.FieldIndex("MA018"),
              f_unit = q.FieldIndex("MA021"), f_cash = q.FieldIndex("MA023");
    std::vector<std::string> names(static_cast<size_t>(std::max(MaxLevel, 0)) + 1);
    const Categories categories{{FixedText("资产"), FixedText("负债"), FixedText("所有者权益"),
                                 FixedText("成本"), FixedText("期间损益")}};
    const std::string cash_account = FixedText("现金科目"), general_account = FixedText("一般科目");
    std::string category;
    // The account entry is logged as the file's lines, with the end mark.
    auto file = StartFile("account file", AccountFile.AsString(), glex07::ExportFile::LogForm::kSplitLines);
    std::string& buf = file->Block();
    std::string code;
    // Where a text of the current row stands, for a message.
    auto at = [&code](const char* column) {
      return [&code, column] { return "account " + VisibleText(code) + ", column " + column; };
    };
    // A text of the row, checked, quoted or not.
    auto append = [&](std::string_view text, const char* column, bool quoted) {
      file->Check(text, at(column));
      if (quoted) {
        AppendQuoted(buf, text);
      } else {
        buf += text;
      }
    };
    while (!q.Eof()) {
      code = q.FieldAt(f_code).AsString();
      UpdateCategory(code, categories, category);
      int64_t k = q.FieldAt(f_level).AsInteger();
      if (k < 1) k = 1;
      if (static_cast<size_t>(k) >= names.size()) names.resize(static_cast<size_t>(k) + 1);
      const std::string name = q.FieldAt(f_name).AsString();
      file->Check(name, at("MA003 (科目名称)"));
      if (k == 1) {
        for (auto& n : names) n.clear();
        names[1] = name;
      } else {
        names[static_cast<size_t>(k)] = names[static_cast<size_t>(k - 1)] + "-" + name;
      }
      append(Labels.Label(code), "MA001 (科目代码)", true);
      buf += kTab;
      AppendQuoted(buf, names[static_cast<size_t>(k)]);
      buf += kTab;
      append(q.FieldAt(f_dir).AsString(), "MA019 (借贷方向)", false);
      buf += kTab;
      append(q.FieldAt(f_currency).AsString(), "MA018 (币种)", true);
      buf += kTab;
      append(q.FieldAt(f_unit).AsString(), "MA021 (数量单位)", true);
      buf += kTab;
      AppendQuoted(buf, category);
      buf += kTab;
      AppendQuoted(buf, q.FieldAt(f_cash).AsString() == "Y" ? cash_account : general_account);
      buf += "\r\n";
      file->Flush();
      q.Next();
    }
    Keep(std::move(file), kEndOfFileLine, kEndOfFileLine);
    return true;
  } catch (...) {
    return Fail();
  }
}

bool TdmGlex07::WriteOpeningBalanceFile() {
  try {
    // The directions of the chart first, so that no two results are read
    // at once.
    glex07::AccountDirections directions;
    OpenWithParams(*qryMA019, Variant());
    directions.Read(*qryMA019);
    qryMA019->Close();
    Variant params = glex07::OpeningBalanceParams(ThisBuild(), AccountingYear, GetSysValue("SYS016"));
    OpenWithParams(*qryACTMA2, params);
    if (qryACTMA2->Eof()) {
      Drop(OpeningBalanceFile.AsString());
      return true;
    }
    db::Query& q = *qryACTMA2;
    const int f_code = q.FieldIndex("MA001"), f_debit = q.FieldIndex("MB004"),
              f_credit = q.FieldIndex("MB005");
    // The balance entry is logged as assembled, without the end mark.
    auto file = StartFile("opening-balance file", OpeningBalanceFile.AsString(),
                          glex07::ExportFile::LogForm::kAsAssembled);
    std::string& buf = file->Block();
    while (!q.Eof()) {
      const std::string code = q.FieldAt(f_code).AsString();
      const int64_t direction = directions.Of(code);
      double balance =
          (q.FieldAt(f_debit).AsFloat() - q.FieldAt(f_credit).AsFloat()) * static_cast<double>(direction);
      const std::string& label = Labels.Label(code);
      file->Check(label, [&code] { return "account " + VisibleText(code) + ", column MA001 (科目代码)"; });
      AppendQuoted(buf, label);
      buf += kTab;
      AppendFloat(buf, balance);
      buf += "\r\n";
      file->Flush();
      q.Next();
    }
    Keep(std::move(file), kEndOfFileLine, "");
    return true;
  } catch (...) {
    return Fail();
  }
}

bool TdmGlex07::WriteVoucherFile() {
  try {
    // Counted before the statement opens: a server connection reads one
    // result at a time.
    const int64_t rows_total = VoucherRowsToShow();
    OpenWithParams(*qryACTTA, Variant());
    if (qryACTTA->Eof()) {
      Drop(VoucherFile.AsString());
      return true;
    }
    db::Query& q = *qryACTTA;
    const db::Field f_class = q.FieldByName("MQ003"), f_account = q.FieldByName("TB005"),
                    f_dir = q.FieldByName("TB004"), f_amount = q.FieldByName("TB007"),
                    f_type = q.FieldByName("TA001"), f_number = q.FieldByName("TA002"),
                    f_debit_total = q.FieldByName("TA007"), f_header = q.FieldByName("TA004"),
                    f_date = q.FieldByName("TA003"), f_credit_total = q.FieldByName("TA008"),
                    f_attach = q.FieldByName("TA017"), f_summary = q.FieldByName("TB010"),
                    f_qty = q.FieldByName("TB019"), f_fc = q.FieldByName("TB015"),
                    f_currency = q.FieldByName("TB013"), f_rate = q.FieldByName("TB014"),
                    f_line = q.FieldByName("TB003");
    // Where the statement carries only the first part of each summary, a
    // summary that fills it is read whole by its line's key.
    const bool summaries_apart = qryTB010->SQLLineCount() > 0;
    if (summaries_apart) qryTB010->Prepare();

    const std::string voucher_word = FixedText("记");
    // The voucher entry is logged as assembled, without the end mark.
    auto file = StartFile("voucher file", VoucherFile.AsString(), glex07::ExportFile::LogForm::kAsAssembled);
    std::string& buf = file->Block();
    // A summary record waits for its voucher's totals. While one is pending,
    // records go to `pending_lines`; completing it appends the summary and
    // those records to buf, so the order is kept.
    bool pending = false;
    bool pending_is_92 = false;
    std::string pending_head, pending_tail, pending_lines;
    double qty_total = 0, fc_total = 0;
    std::string prev_type, prev_number;
    bool have_prev = false;

    auto complete = [&]() {
      if (!pending) return;
      std::string line = std::move(pending_head);
      if (pending_is_92) {
        AppendFloat(line, qty_total);
        line += "\t0\t";
        AppendFloat(line, fc_total);
        line += "\t0\t";
      } else {
        line += "0\t";
        AppendFloat(line, qty_total);
        line += "\t0\t";
        AppendFloat(line, fc_total);
        line += kTab;
      }
      line += pending_tail;
      buf += TrimSpaceAndControlsView(line);
      buf += "\r\n";
      // Many held lines (or a long one) go out as they are, not copied again.
      constexpr size_t kCopyAtMost = 64 * 1024;
      if (pending_lines.size() > kCopyAtMost) {
        file->WriteRecords(pending_lines);
        std::string().swap(pending_lines);
      } else {
        buf += pending_lines;
        pending_lines.clear();
      }
      file->Flush();
      pending_head.clear();
      pending = false;
      qty_total = 0;
      fc_total = 0;
    };

    std::string common;                  // fields 2 to 5 with their tabs
    std::string date_stored, date_text;  // the last date converted; rows come by date
    std::string type, number;
    // Where a text of the current row stands, for a message.
    auto at = [&](const char* column) {
      return [&, column] {
        return "voucher " + VisibleText(type) + "/" + VisibleText(number) + ", line " +
               VisibleText(f_line.AsString()) + ", column " + column;
      };
    };
    // A text of the current row, checked, then appended to out.
    auto append = [&](std::string& out, std::string_view text, const char* column) {
      file->Check(text, at(column));
      out += text;
    };
    // Progress: rows read so far, shown every kShowEvery rows.
    constexpr int64_t kShowEvery = 4096;
    int64_t rows_read = 0;
    while (!q.Eof()) {
      if (++rows_read % kShowEvery == 0) ShowVoucherRows(rows_read, rows_total);
      const std::string_view cls = f_class.AsView();
      const bool is91 = cls == "91", is92 = cls == "92", is93 = cls == "93";
      if (!is91 && !is92 && !is93) {
        q.Next();
        continue;
      }
      // Copied: a view of a number column lasts only until the next view.
      type.assign(f_type.AsView());
      number.assign(f_number.AsView());
      file->Check(type, at("TA001 (凭证编号)"));
      file->Check(number, at("TA002 (凭证编号)"));
      const std::string_view date = f_date.AsView();
      if (date != date_stored) {
        date_stored.assign(date);
        date_text = DateText(date_stored);
      }
      common.clear();
      AppendQuoted(common, date_text);
      common += "\t\"";
      common += voucher_word;
      common += "\"\t\"";
      common += type;
      common += number;
      common += "\"\t";
      append(common, f_attach.AsView(), "TA017 (附件)");
      common += kTab;
      const double amount = f_amount.AsFloat();
      const double qty = f_qty.AsFloat();
      const double fc = f_fc.AsFloat();

      if (is92 || is93) {
        if (!have_prev || type != prev_type || number != prev_number) {
          complete();
          pending_head += '"';
          append(pending_head, Labels.Label(f_header.AsView()), "TA004 (科目代码)");
          pending_head += "\"\t";
          pending_head += common;
          pending_head += "\"\"\t";
          if (is92) {
            AppendFloat(pending_head, f_debit_total.AsFloat());
            pending_head += "\t0\t";
          } else {
            pending_head += "0\t";
            AppendFloat(pending_head, f_credit_total.AsFloat());
            pending_head += kTab;
          }
          pending_tail.clear();
          pending_tail += '"';
          append(pending_tail, f_currency.AsView(), "TB013 (币种)");
          pending_tail += "\"\t";
          append(pending_tail, f_rate.AsView(), "TB014 (汇率)");
          pending = true;
          pending_is_92 = is92;
          prev_type = type;
          prev_number = number;
          have_prev = true;
        }
      }

      std::string& out = pending ? pending_lines : buf;
      out += '"';
      append(out, Labels.Label(f_account.AsView()), "TB005 (科目代码)");
      out += "\"\t";
      out += common;
      out += '"';
      std::string_view summary = f_summary.AsView();
      if (summaries_apart && summary.size() >= glex07::kSummaryPartBytes) {
        qryTB010->Close();
        qryTB010->SetParam(0, Variant(type));
        qryTB010->SetParam(1, Variant(number));
        qryTB010->SetParam(2, Variant(f_line.AsString()));
        qryTB010->Open();
        if (qryTB010->Eof())
          throw Exception("The whole summary of " + at("TB010 (摘要)")() + " cannot be read again");
        summary = qryTB010->FieldAt(0).AsView();
      }
      file->Check(summary, at("TB010 (摘要)"));
      // A long summary is taken in one step, without the doubling of
      // piecemeal growth.
      if (summary.size() > 64 * 1024) out.reserve(out.size() + summary.size() + 1024);
      if (NeedsCleaning(summary)) {
        AppendCleanSummary(out, summary);
      } else {
        out += summary;
      }
      out += "\"\t";
      // Debit amount, credit amount, debit and credit quantity, debit and
      // credit foreign currency.
      int side = 0;  // 1 debit, -1 credit, 0 neither
      if (is91) {
        int64_t d = f_dir.IsNull() ? 0 : f_dir.AsInteger();
        side = d == 1 ? 1 : d == -1 ? -1 : 0;
      } else {
        side = is92 ? -1 : 1;
      }
      for (double v : {amount, qty, fc}) {
        if (side == 1) {
          AppendFloat(out, v);
          out += "\t0\t";
        } else if (side == -1) {
          out += "0\t";
          AppendFloat(out, v);
          out += kTab;
        } else {
          out += "0\t0\t";
        }
      }
      out += '"';
      append(out, f_currency.AsView(), "TB013 (币种)");
      out += "\"\t";
      append(out, f_rate.AsView(), "TB014 (汇率)");
      out += "\r\n";
      if (is92 || is93) {
        qty_total += qty;
        fc_total += fc;
      } else {
        file->Flush();
      }
      q.Next();
    }
    complete();
    qryTB010->Close();
    ShowVoucherRows(rows_read, rows_total);
    Keep(std::move(file), kEndOfFileLine, "");
    return true;
  } catch (...) {
    return Fail();
  }
}

}  // namespace qrv
