#include "host/validate/description.h"

#include <cstdio>
#include <cstring>
#include <optional>

#include "host/validate/field_text.h"
#include "host/validate/line_reader.h"
#include "platform/end_of_file_mark.h"

namespace qrv::validate {

namespace {

// The fields each data section must declare for the consistency checks.
struct RequiredFields {
  Role role;
  const char* section;
  std::vector<const char*> fields;
};

const std::vector<RequiredFields>& Required() {
  static const std::vector<RequiredFields> kRequired = {
      {Role::kAccounts, "科目", {"科目代码"}},
      {Role::kBalances, "年初余额", {"科目代码", "年初金额"}},
      {Role::kVouchers, "凭证", {"科目代码", "凭证日期", "凭证类型", "凭证编号", "借方金额", "贷方金额"}},
  };
  return kRequired;
}

Role RoleOfSection(const std::string& key) {
  for (const auto& r : Required()) {
    if (key == r.section) return r.role;
  }
  return Role::kOther;
}

bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

int ToInt(std::string_view s) {
  int v = 0;
  for (char c : s) v = v * 10 + (c - '0');
  return v;
}

std::vector<std::string_view> Split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == sep) {
      parts.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

// "字符型(20)", "数值型(13,2)" or "日期型" (folded); false when malformed.
bool ParseType(std::string_view type, FieldLayout& field) {
  auto with_args = [&](std::string_view prefix, std::vector<std::string_view>& args) {
    if (type.substr(0, prefix.size()) != prefix) return false;
    std::string_view rest = type.substr(prefix.size());
    if (rest.size() < 3 || rest.front() != '(' || rest.back() != ')') return false;
    args = Split(rest.substr(1, rest.size() - 2), ',');
    for (auto a : args) {
      if (!AllDigits(a) || a.size() > 6) return false;
    }
    return true;
  };
  std::vector<std::string_view> args;
  if (type == "日期型") {
    field.type = FieldType::kDate;
    return true;
  }
  if (with_args("字符型", args) && args.size() == 1) {
    field.type = FieldType::kText;
    field.width = ToInt(args[0]);
    return true;
  }
  if (with_args("数值型", args) && args.size() == 2) {
    field.type = FieldType::kNumber;
    field.width = ToInt(args[0]);
    field.decimals = ToInt(args[1]);
    return field.decimals <= field.width;
  }
  return false;
}

struct PeriodLine {
  int64_t line;
  std::string value;
};

class DescriptionReader {
 public:
  DescriptionReader(std::string name, const CodePageBytes& cp, Report& report)
      : name_(std::move(name)), cp_(cp), report_(report) {}

  Description Read(const std::string& path);

 private:
  void Error(int64_t line, std::string kind, std::string message) {
    report_.Add({Severity::kError, name_, line, 0, "", std::move(kind), std::move(message)});
  }
  // The line's content, its end mark taken off; its line end, end mark and
  // bytes checked.
  std::string_view CheckBytes(const Line& line);
  void TakeLine(int64_t number, const std::string& text, std::string_view raw);
  // raw_value: the value's bytes in the code page ("=" is never part of a
  // double-byte character, so the raw line splits at the same place).
  void TakeValue(int64_t number, const std::string& key, const std::string& value, std::string_view raw_value);
  void DateValue(int64_t number, const std::string& key, const std::string& value, std::optional<int64_t>* out);
  void CheckSections();
  void CheckPeriods();

  std::string name_;
  const CodePageBytes& cp_;
  Report& report_;
  Description d_;
  std::vector<DataFileLayout> sections_;  // the last one is the section being read
  std::vector<int64_t> section_lines_;
  std::vector<PeriodLine> periods_;
  std::optional<int64_t> year_start_;
  bool seen_year_ = false;
  int64_t end_mark_line_ = 0;  // the line that ended in the end mark
};

std::string_view DescriptionReader::CheckBytes(const Line& line) {
  std::string_view text = line.text;
  if (line.cut_short) Error(line.number, "line-length", "longer than " + std::to_string(LineReader::kMaxLine) + " bytes");
  if (line.end == Line::End::kLf) Error(line.number, "line-end", "ends in LF without CR");
  if (end_mark_line_ != 0) {
    Error(end_mark_line_, "end-mark", "the end mark ends a line that is not the last one");
    end_mark_line_ = 0;
  }
  if (!text.empty() && text.back() == kEndOfFileMark) {
    text.remove_suffix(1);
    if (text.empty()) {
      Error(line.number, "end-mark",
            "the end mark stands on a line of its own; the description file carries it at the end of its last line");
    }
    end_mark_line_ = line.number;
  }
  if (text.find(kEndOfFileMark) != std::string_view::npos) Error(line.number, "end-mark", "an end mark inside the line");
  if (text.find('\r') != std::string_view::npos) Error(line.number, "line-end", "a CR inside the line");
  size_t bad = cp_.FirstInvalid(text);
  if (bad != std::string_view::npos) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(text[bad]));
    report_.Add({Severity::kError, name_, line.number, 0, "", "bad-bytes",
                 "byte " + std::string(hex) + " at byte " + std::to_string(bad + 1) +
                     " is not a character of code page " + cp_.CodePage()});
  }
  return text;
}

Description DescriptionReader::Read(const std::string& path) {
  LineReader reader(path);
  Line line;
  bool last_ended = true;
  int64_t last_with_end_mark = 0;
  while (reader.Next(line)) {
    std::string_view raw = CheckBytes(line);
    if (end_mark_line_ == line.number) last_with_end_mark = line.number;
    last_ended = line.end != Line::End::kEndOfFile;
    d_.lines = line.number;
    std::string text = cp_.ToUtf8(raw);
    if (line.number == 1 && !(text.size() >= 2 && text.front() == '[' && text.back() == ']')) {
      Error(1, "description", "the first line is not a section header [name]");
    }
    TakeLine(line.number, text, raw);
  }
  if (d_.lines == 0) {
    Error(0, "description", "the file is empty");
  } else {
    if (!last_ended) Error(d_.lines, "line-end", "the last line does not end in CR LF: the file may be cut short");
    if (last_with_end_mark != d_.lines) {
      Error(d_.lines, "end-mark", "the last line does not end in the end mark (byte 1A): the file may be cut short");
    }
  }
  CheckSections();
  CheckPeriods();
  return std::move(d_);
}

void DescriptionReader::TakeLine(int64_t number, const std::string& text, std::string_view raw) {
  if (text.size() >= 2 && text.front() == '[' && text.back() == ']') {
    DataFileLayout layout;
    layout.section = text.substr(1, text.size() - 2);
    layout.role = RoleOfSection(FoldName(layout.section));
    sections_.push_back(std::move(layout));
    section_lines_.push_back(number);
    return;
  }
  size_t eq = text.find('=');
  if (eq == std::string::npos || eq == 0) {
    Error(number, "description", text.empty() ? "an empty line" : "neither a section header [name] nor name=value");
    return;
  }
  TakeValue(number, FoldName(text.substr(0, eq)), text.substr(eq + 1), raw.substr(raw.find('=') + 1));
}

void DescriptionReader::DateValue(int64_t number, const std::string& key, const std::string& value,
                                  std::optional<int64_t>* out) {
  if (value.empty()) return;
  int64_t days;
  if (!ParseIsoDate(value, days)) {
    Error(number, "bad-date", key + "=" + value + ": not a date YYYY-MM-DD");
    return;
  }
  if (out != nullptr) *out = days;
}

void DescriptionReader::TakeValue(int64_t number, const std::string& key, const std::string& value,
                                  std::string_view raw_value) {
  if (key == "会计年度") {
    seen_year_ = true;
    d_.year = value;
    if (value.size() != 4 || !AllDigits(value)) Error(number, "description", "会计年度=" + value + ": not a year YYYY");
  } else if (key == "启用日期") {
    DateValue(number, key, value, &year_start_);
  } else if (key == "启用会计期" || key == "当前会计期") {
    DateValue(number, key, value, nullptr);
  } else if (key == "期间") {
    periods_.push_back({number, value});
  } else if (key == "文件名" || key == "字段") {
    if (sections_.empty()) {
      Error(number, "description", "a " + key + "= line before the first section");
      return;
    }
    DataFileLayout& section = sections_.back();
    if (key == "文件名") {
      if (!section.file_name.empty()) {
        Error(number, "description", "a second file name in section [" + section.section + "]");
      } else if (value.empty() || value == "." || value == ".." || value.find('/') != std::string::npos ||
                 value.find('\\') != std::string::npos) {
        // The data files lie beside the description file; a name with a
        // directory part could point anywhere.
        Error(number, "description", "文件名=" + value + ": not a plain file name");
      } else {
        section.file_name = value;
        section.file_name_bytes = std::string(raw_value);
      }
      return;
    }
    size_t comma = value.find(',');
    FieldLayout field;
    if (comma == std::string::npos || comma == 0 || !ParseType(FoldName(value.substr(comma + 1)), field)) {
      Error(number, "description",
            "字段=" + value + ": not name,字符型(width), name,数值型(digits,decimals) or name,日期型");
      return;
    }
    field.name = value.substr(0, comma);
    field.key = FoldName(field.name);
    section.fields.push_back(std::move(field));
  }
}

void DescriptionReader::CheckSections() {
  for (const auto& required : Required()) {
    const DataFileLayout* found = nullptr;
    size_t index = 0;
    for (size_t i = 0; i < sections_.size(); ++i) {
      if (sections_[i].role == required.role) {
        found = &sections_[i];
        index = i;
        break;
      }
    }
    if (found == nullptr) {
      Error(0, "description", std::string("no section [") + required.section + "]");
      continue;
    }
    if (found->file_name.empty()) {
      Error(section_lines_[index], "description", "section [" + found->section + "] names no file (文件名=)");
    }
    for (const char* f : required.fields) {
      if (found->Find(f) < 0) {
        Error(section_lines_[index], "description",
              "section [" + found->section + "] declares no field " + f + " (字段=" + f + ",...)");
      }
    }
  }
  for (size_t i = 0; i < sections_.size(); ++i) {
    DataFileLayout& s = sections_[i];
    if (s.file_name.empty()) continue;
    if (s.fields.empty()) Error(section_lines_[i], "description", "section [" + s.section + "] declares no fields");
    for (const DataFileLayout& other : d_.files) {
      if (other.file_name == s.file_name) {
        Error(section_lines_[i], "description", "two sections name the file " + s.file_name);
      }
    }
    d_.files.push_back(std::move(s));
  }
  if (!seen_year_) Error(0, "description", "no 会计年度= line");
}

void DescriptionReader::CheckPeriods() {
  d_.periods = static_cast<int64_t>(periods_.size());
  // The year runs from its start date (启用日期), else from 1 January, for one year.
  std::optional<int64_t> year_first = year_start_, year_last;
  if (!year_first && d_.year.size() == 4 && AllDigits(d_.year)) year_first = DaysFromCivil(ToInt(d_.year), 1, 1);
  if (year_first) {
    int y;
    unsigned m, dd;
    CivilFromDays(*year_first, y, m, dd);
    // The day before the same date a year later (28 February for a start on 29 February).
    int64_t next = m == 2 && dd == 29 ? DaysFromCivil(y + 1, 3, 1) : DaysFromCivil(y + 1, m, dd);
    year_last = next - 1;
  }
  int expected = 1;
  // The end of the period before; none after a period that could not be read.
  bool have_previous = false;
  int64_t previous_end = 0;
  for (const PeriodLine& p : periods_) {
    auto bad = [&](const std::string& why) { Error(p.line, "bad-period", "期间=" + p.value + ": " + why); };
    std::vector<std::string_view> parts = Split(p.value, ',');
    int64_t end = 0;
    if (parts.size() != 4 || !AllDigits(parts[0]) || parts[0].size() > 6 || parts[1].size() != 4 ||
        !AllDigits(parts[1]) || !ParseCompactDate(parts[2], end)) {
      bad("not number,MMDD,YYYYMMDD,1 with a real end date");
      have_previous = false;
      ++expected;
      continue;
    }
    int number = ToInt(parts[0]);
    if (number != expected) {
      bad("period " + std::to_string(number) + " where period " + std::to_string(expected) +
          " is expected: the periods are not numbered 1, 2, 3, ... in order");
    }
    expected = number + 1;
    int end_year;
    unsigned end_month, end_day;
    CivilFromDays(end, end_year, end_month, end_day);
    // The start is given as month and day: it lies in the end's year, or in
    // the year before for a period that spans the turn of the year.
    char start_text[16];
    std::snprintf(start_text, sizeof start_text, "%04d%.4s", end_year, parts[1].data());
    int64_t start = 0;
    if (!ParseCompactDate(start_text, start)) {
      bad("the start " + std::string(parts[1]) + " is not a month and day");
      have_previous = false;
      continue;
    }
    if (start > end) {
      std::snprintf(start_text, sizeof start_text, "%04d%.4s", end_year - 1, parts[1].data());
      if (!ParseCompactDate(start_text, start)) start = end + 1;
    }
    const std::string span = IsoDate(start) + " to " + IsoDate(end);
    if (have_previous) {
      if (start > previous_end + 1) {
        bad("a gap: " + IsoDate(previous_end + 1) + " to " + IsoDate(start - 1) + " lies in no period");
      } else if (start <= previous_end) {
        bad("overlaps the period before, which ends " + IsoDate(previous_end));
      }
    } else if (&p == &periods_.front() && year_first && start != *year_first) {
      bad("the first period starts " + IsoDate(start) + ", the year " + IsoDate(*year_first));
    }
    if (year_first && year_last && (start < *year_first || end > *year_last)) {
      bad(span + " lies outside the accounting year " + IsoDate(*year_first) + " to " + IsoDate(*year_last));
    }
    have_previous = true;
    previous_end = end;
  }
}

}  // namespace

int DataFileLayout::Find(std::string_view key) const {
  for (size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].key == key) return static_cast<int>(i);
  }
  return -1;
}

Description ReadDescription(const std::string& path, const std::string& name, const CodePageBytes& code_page,
                            Report& report) {
  return DescriptionReader(name, code_page, report).Read(path);
}

bool StartsWithSectionHeader(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  char buf[512];
  size_t n = std::fread(buf, 1, sizeof buf, f);
  std::fclose(f);
  std::string_view head(buf, n);
  size_t end = head.find_first_of("\r\n");
  if (end == std::string_view::npos) return false;
  std::string_view first = head.substr(0, end);
  if (!first.empty() && first.back() == kEndOfFileMark) first.remove_suffix(1);
  return first.size() >= 2 && first.front() == '[' && first.back() == ']';
}

const char* RoleName(Role role) {
  switch (role) {
    case Role::kAccounts: return "accounts";
    case Role::kBalances: return "balances";
    case Role::kVouchers: return "vouchers";
    case Role::kOther: return "data";
  }
  return "data";
}

}  // namespace qrv::validate
