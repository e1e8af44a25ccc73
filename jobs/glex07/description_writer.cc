#include "jobs/glex07/description_writer.h"

#include <string_view>
#include <utility>

#include "jobs/glex07/record_format.h"
#include "platform/end_of_file_mark.h"
#include "platform/exception.h"
#include "platform/float_format.h"
#include "platform/printable_text.h"
#include "platform/string_list.h"

namespace qrv::glex07 {

namespace {

using V = DescriptionValues;

// How the value of a line is written.
enum class Form {
  kNone,         // the line has no value of its own
  kAsStored,     // as it comes; refused when it would break its line or the file cannot carry it
  kAsMade,       // as the job made it (a number)
  kDate,         // a stored YYYYMMDD as YYYY-MM-DD; empty when it is not a valid date
  kPeriodCount,  // "12" for a year of twelve periods (SYS016 "1"), else "13"
};

// One line of the file, or the block of period lines.
struct Line {
  enum Kind { kSection, kKey, kField, kPeriods } kind;
  // The section's name; the key (before "="); the field with its type
  // (after "字段=").
  const char* text = "";
  // A key's fixed text after "=", before its value.
  const char* fixed = "";
  Form form = Form::kNone;
  std::string V::*value = nullptr;
  // Where a value written as stored comes from, for a message.
  const char* source = nullptr;
};

constexpr Line Section(const char* name) { return {Line::kSection, name}; }
constexpr Line Fixed(const char* key, const char* fixed) { return {Line::kKey, key, fixed}; }
constexpr Line Key(const char* key, std::string V::*value, const char* source) {
  return {Line::kKey, key, "", Form::kAsStored, value, source};
}
constexpr Line Key(const char* key, std::string V::*value, Form form, const char* fixed = "") {
  return {Line::kKey, key, fixed, form, value};
}
constexpr Line Field(const char* field) { return {Line::kField, field}; }
constexpr Line kPeriodLines{Line::kPeriods};

// The file, line by line. The fields of each data file are declared in the
// order in which its records carry them.
constexpr Line kLines[] = {
    Section("帐套"),
    Fixed("帐套", "1,1"),
    Key("帐套名称", &V::set_name, "ML002 of CMSML"),
    Key("单位名称", &V::unit_name, "ML003 of CMSML"),
    Key("会计年度", &V::accounting_year, "the accounting year of the queue entry"),
    Fixed("行业", "制造业"),
    Key("单位组织机构代码", &V::org_code, "the organisation code of the queue entry"),
    Section("帐务"),
    Fixed("软件公司", "Korvanta管理系统有限公司"),
    Key("软件版本", &V::software_version, "the software version of the queue entry"),
    Key("会计期数", &V::sys016, Form::kPeriodCount),
    Key("启用日期", &V::year_start, Form::kDate),
    Key("启用会计期", &V::year_start, Form::kDate),
    Key("当前会计期", &V::current_period_start, Form::kDate),
    kPeriodLines,
    Section("科目"),
    Key("文件名", &V::account_file, "the account file name of the queue entry"),
    Key("科目结构", &V::deepest_level, Form::kAsMade, "20,"),
    Fixed("分隔符", "-"),
    Field("科目代码,字符型(20)"),
    Field("科目名称,字符型(160)"),
    Field("借贷方向,数值型(2,0)"),
    Field("币种,字符型(4)"),
    Field("数量单位,字符型(4)"),
    Field("科目类别,字符型(20)"),
    Field("科目属性,字符型(20)"),
    Section("年初余额"),
    Key("文件名", &V::balance_file, "the opening-balance file name of the queue entry"),
    Field("科目代码,字符型(20)"),
    Field("年初金额,数值型(13,2)"),
    Section("凭证"),
    Key("文件名", &V::voucher_file, "the voucher file name of the queue entry"),
    Field("科目代码,字符型(20)"),
    Field("凭证日期,日期型"),
    Field("凭证类型,字符型(8)"),
    Field("凭证编号,字符型(16)"),
    Field("附件,数值型(4,0)"),
    Field("摘要,字符型(40)"),
    Field("借方金额,数值型(13,2)"),
    Field("贷方金额,数值型(13,2)"),
    Field("借方数量,数值型(11,3)"),
    Field("贷方数量,数值型(11,3)"),
    Field("借方外币,数值型(13,2)"),
    Field("贷方外币,数值型(13,2)"),
    Field("币种,字符型(4)"),
    Field("汇率,数值型(10,7)"),
};

std::string ValueOf(const Line& line, const V& values) {
  if (line.value == nullptr) return "";
  const std::string& stored = values.*line.value;
  switch (line.form) {
    case Form::kDate:
      return DateText(stored);
    case Form::kPeriodCount:
      return stored == "1" ? "12" : "13";
    default:
      return stored;
  }
}

// Refuses a value that would not stay on its line or that the file cannot
// carry. key is the line's name, source where the value comes from.
void CheckValue(const ExportFile& file, const char* key, const char* source, std::string_view value) {
  if (value.find_first_of("\r\n") != std::string_view::npos) {
    throw Exception("The description file " + file.Path() + " cannot be written: the value of " + key + " (" +
                    source + ") holds a line break, which would begin lines of its own: \"" +
                    VisibleText(value) + "\"");
  }
  file.Check(value, [&] { return std::string("the value of ") + key + " (" + source + ")"; });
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

// The period lines with their fixed text in the data code page's script.
std::string PeriodLines(const DescriptionValues& v, const FixedTextFn& fixed_text, const ExportFile& file) {
  if (!v.refused_period_value.empty()) {
    throw Exception("The description file " + file.Path() + " cannot be written: the value of " +
                    v.refused_period_value + " holds a line break, which would begin lines of its own");
  }
  std::string periods = ReplaceLinePrefix(v.period_lines, "期间=", fixed_text("期间="));
  file.Check(periods, [] { return std::string("the periods (期间, MH003 and MH004 of ACTMH)"); });
  return periods;
}

// Appends one line of the table with its CR LF.
void AppendLine(std::string& out, const Line& line, const DescriptionValues& v, const FixedTextFn& fixed_text,
                const ExportFile& file) {
  switch (line.kind) {
    case Line::kSection:
      out += fixed_text(std::string("[") + line.text + "]");
      break;
    case Line::kKey: {
      out += fixed_text(std::string(line.text) + "=" + line.fixed);
      const std::string value = ValueOf(line, v);
      if (line.form == Form::kAsStored) CheckValue(file, line.text, line.source, value);
      out += value;
      break;
    }
    case Line::kField:
      out += fixed_text(std::string("字段=") + line.text);
      break;
    case Line::kPeriods:
      out += PeriodLines(v, fixed_text, file);  // its lines end in CR LF already
      return;
  }
  out += "\r\n";
}

}  // namespace

std::string DescriptionText(const DescriptionValues& values, const FixedTextFn& fixed_text,
                            const ExportFile& file) {
  std::string text;
  for (const Line& line : kLines) AppendLine(text, line, values, fixed_text, file);
  // The end mark ends the last line, in the place of its CR LF.
  text.resize(text.size() - 2);
  text += kEndOfFileMark;
  return text;
}

DescriptionWriter::DescriptionWriter(db::Query& company, db::Query& levels, DescriptionValues values)
    : company_(company), levels_(levels), values_(std::move(values)) {}

void DescriptionWriter::Write(const ExportTarget& target, const std::string& file_name, int& max_level) {
  if (!company_.Eof()) {
    values_.set_name = company_.FieldByName("ML002").AsString();
    values_.unit_name = company_.FieldByName("ML003").AsString();
  }
  max_level = 0;
  values_.deepest_level = "0";
  if (!levels_.Eof()) {
    db::Field level = levels_.FieldByName("MA022");
    max_level = static_cast<int>(level.AsInteger());
    values_.deepest_level = FloatToStr(level.AsFloat());
  }
  // The text goes into the line list (split at every break) before the log
  // entry and the file.
  auto file = target.Start("description file", file_name, ExportFile::LogForm::kSplitLines);
  const FixedTextFn fixed_text = [&target](std::string_view text) { return target.FixedText(text); };
  AppendNormalizedLines(file->Block(), DescriptionText(values_, fixed_text, *file));
  target.Keep(std::move(file), "", "");
}

}  // namespace qrv::glex07
