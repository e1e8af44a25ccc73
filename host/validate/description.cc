#include "host/validate/description.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <unordered_set>
#include <utility>

#include "host/validate/field_text.h"
#include "host/validate/input_file.h"
#include "host/validate/line_reader.h"
#include "platform/end_of_file_mark.h"

namespace qrv::validate {

namespace {

// Bounds on what the description file may declare, far above what the
// export writes (three data sections, fourteen fields, twelve or thirteen
// periods), so that a damaged or hostile file costs bounded memory and time.
// Lines longer than kMaxStructuralLine are read only as far as that: the
// values the checks need are short, and a long one is reported as such.
constexpr size_t kMaxStructuralLine = 1024;  // bytes
constexpr size_t kMaxOtherSections = 16;     // data sections besides the first of each known one
constexpr size_t kMaxFields = 256;           // 字段= lines of one section
constexpr size_t kMaxPeriods = 1000;         // 期间= lines checked

// A value quoted in a message: at most 60 bytes of its UTF-8, cut between
// characters, with "..." when cut.
std::string Short(std::string_view utf8) {
  constexpr size_t kShown = 60;
  if (utf8.size() <= kShown) return std::string(utf8);
  size_t keep = kShown;
  while (keep > 0 && (static_cast<unsigned char>(utf8[keep]) & 0xC0) == 0x80) --keep;
  return std::string(utf8.substr(0, keep)) + "...";
}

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

// A name=value line kept for a check at the end of the file.
struct KeptValue {
  int64_t line = 0;  // 0: the file has no such line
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
  // raw: the line's bytes in the code page, its end mark taken off.
  void TakeLine(int64_t number, std::string_view raw);
  void OpenSection(int64_t number, std::string name);
  // Keeps the section being read if the checks need it.
  void CloseSection();
  // raw_value: the value's bytes in the code page ("=" is never part of a
  // double-byte character, so the raw line splits at the same place). cut:
  // the line was longer than kMaxStructuralLine and value holds its
  // beginning only.
  void TakeValue(int64_t number, const std::string& key, const std::string& value, std::string_view raw_value,
                 bool cut);
  void TakeFileName(int64_t number, const std::string& value, std::string_view raw_value, bool cut);
  void TakeField(int64_t number, const std::string& value);
  void DateValue(int64_t number, const std::string& key, const std::string& value,
                 std::optional<int64_t>* out);
  void CheckSections();
  void CheckPeriods();
  // 会计期数 against the number of 期间= lines.
  void CheckPeriodCount();
  // 当前会计期 present and inside one of the periods; spans: the first and
  // last day of each period that could be read.
  void CheckCurrentPeriod(const std::vector<std::pair<int64_t, int64_t>>& spans);

  std::string name_;
  const CodePageBytes& cp_;
  Report& report_;
  Description d_;
  std::optional<DataFileLayout> section_;  // the section being read
  int64_t section_line_ = 0;
  bool fields_full_reported_ = false;     // of the section being read
  std::vector<DataFileLayout> sections_;  // those kept: with a known role or a file name
  std::vector<int64_t> section_lines_;
  bool role_kept_[3] = {false, false, false};  // the first section of each known role is kept
  size_t other_sections_ = 0;                  // sections kept besides those
  int64_t unchecked_sections_ = 0, first_unchecked_line_ = 0;
  std::vector<PeriodLine> periods_;  // the first kMaxPeriods
  int64_t period_lines_ = 0;         // all of them
  KeptValue period_count_, current_period_;
  std::optional<int64_t> current_period_day_;
  std::optional<int64_t> year_start_;
  bool seen_year_ = false;
  int64_t end_mark_line_ = 0;  // the line that ended in the end mark
};

std::string_view DescriptionReader::CheckBytes(const Line& line) {
  std::string_view text = line.text;
  if (line.cut_short)
    Error(line.number, "line-length", "longer than " + std::to_string(LineReader::kMaxLine) + " bytes");
  if (line.end == Line::End::kLf) Error(line.number, "line-end", "ends in LF without CR");
  if (end_mark_line_ != 0) {
    Error(end_mark_line_, "end-mark", "the end mark ends a line that is not the last one");
    end_mark_line_ = 0;
  }
  if (!text.empty() && text.back() == kEndOfFileMark) {
    text.remove_suffix(1);
    if (text.empty()) {
      Error(line.number, "end-mark",
            "the end mark stands on a line of its own; the description file carries it at the end of its "
            "last line");
    }
    end_mark_line_ = line.number;
  }
  if (text.find(kEndOfFileMark) != std::string_view::npos)
    Error(line.number, "end-mark", "an end mark inside the line");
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
    TakeLine(line.number, raw);
  }
  CloseSection();
  if (d_.lines == 0) {
    Error(0, "description", "the file is empty");
  } else {
    if (!last_ended)
      Error(d_.lines, "line-end", "the last line does not end in CR LF: the file may be cut short");
    if (last_with_end_mark != d_.lines) {
      Error(d_.lines, "end-mark",
            "the last line does not end in the end mark (byte 1A): the file may be cut short");
    }
  }
  CheckSections();
  CheckPeriodCount();
  CheckPeriods();
  return std::move(d_);
}

void DescriptionReader::TakeLine(int64_t number, std::string_view raw) {
  const size_t keep = cp_.CharacterPrefix(raw, kMaxStructuralLine);
  const bool cut = keep < raw.size();
  const std::string text = cp_.ToUtf8(raw.substr(0, keep));
  const bool header = !cut && text.size() >= 2 && text.front() == '[' && text.back() == ']';
  if (number == 1 && !header) Error(1, "description", "the first line is not a section header [name]");
  if (header) {
    OpenSection(number, text.substr(1, text.size() - 2));
    return;
  }
  size_t eq = text.find('=');
  if (cut && eq == std::string::npos && !text.empty() && text.front() == '[') {
    Error(number, "description",
          "a section header longer than " + std::to_string(kMaxStructuralLine) + " bytes: " + Short(text));
    OpenSection(number, Short(text.substr(1)));
    return;
  }
  if (eq == std::string::npos && cut && raw.find('=', keep) != std::string_view::npos) {
    return;  // a name longer than any the checks know: a value they do not need
  }
  if (eq == std::string::npos || eq == 0) {
    Error(number, "description",
          text.empty() ? "an empty line" : "neither a section header [name] nor name=value");
    return;
  }
  const std::string value = text.substr(eq + 1) + (cut ? "..." : "");
  TakeValue(number, FoldName(text.substr(0, eq)), value, raw.substr(raw.find('=') + 1), cut);
}

void DescriptionReader::OpenSection(int64_t number, std::string name) {
  CloseSection();
  DataFileLayout layout;
  layout.role = RoleOfSection(FoldName(name));
  layout.section = std::move(name);
  section_ = std::move(layout);
  section_line_ = number;
  fields_full_reported_ = false;
}

void DescriptionReader::CloseSection() {
  if (!section_) return;
  DataFileLayout& s = *section_;
  bool keep = false;
  if (s.role != Role::kOther && !role_kept_[static_cast<int>(s.role)]) {
    role_kept_[static_cast<int>(s.role)] = true;
    keep = true;
  } else if (!s.file_name.empty()) {
    if (other_sections_ < kMaxOtherSections) {
      ++other_sections_;
      keep = true;
    } else if (unchecked_sections_++ == 0) {
      first_unchecked_line_ = section_line_;
    }
  }
  if (keep) {
    sections_.push_back(std::move(s));
    section_lines_.push_back(section_line_);
  }
  section_.reset();
}

void DescriptionReader::DateValue(int64_t number, const std::string& key, const std::string& value,
                                  std::optional<int64_t>* out) {
  if (value.empty()) return;
  int64_t days;
  if (!ParseIsoDate(value, days)) {
    Error(number, "bad-date", key + "=" + Short(value) + ": not a date YYYY-MM-DD");
    return;
  }
  if (out != nullptr) *out = days;
}

void DescriptionReader::TakeValue(int64_t number, const std::string& key, const std::string& value,
                                  std::string_view raw_value, bool cut) {
  if (key == "会计年度") {
    seen_year_ = true;
    d_.year = value;
    if (value.size() != 4 || !AllDigits(value)) {
      Error(number, "description", "会计年度=" + Short(value) + ": not a year YYYY");
    }
  } else if (key == "启用日期") {
    DateValue(number, key, value, &year_start_);
  } else if (key == "启用会计期") {
    DateValue(number, key, value, nullptr);
  } else if (key == "当前会计期") {
    current_period_ = {number, value};
    DateValue(number, key, value, &current_period_day_);
  } else if (key == "会计期数") {
    period_count_ = {number, value};
  } else if (key == "期间") {
    if (++period_lines_ <= static_cast<int64_t>(kMaxPeriods)) {
      periods_.push_back({number, value});
    } else if (period_lines_ == static_cast<int64_t>(kMaxPeriods) + 1) {
      Error(number, "bad-period",
            "more than " + std::to_string(kMaxPeriods) +
                " periods: this one and those after it are not checked");
    }
  } else if (key == "文件名" || key == "字段") {
    if (!section_) {
      Error(number, "description", "a " + key + "= line before the first section");
    } else if (key == "文件名") {
      TakeFileName(number, value, raw_value, cut);
    } else {
      TakeField(number, value);
    }
  }
}

void DescriptionReader::TakeFileName(int64_t number, const std::string& value, std::string_view raw_value,
                                     bool cut) {
  DataFileLayout& section = *section_;
  if (!section.file_name.empty()) {
    Error(number, "description", "a second file name in section [" + Short(section.section) + "]");
  } else if (cut) {
    Error(number, "description",
          "文件名=" + Short(value) + ": longer than " + std::to_string(kMaxStructuralLine) + " bytes");
  } else if (value.empty() || value == "." || value == ".." || value.find('/') != std::string::npos ||
             value.find('\\') != std::string::npos) {
    // The data files lie beside the description file; a name with a
    // directory part could point anywhere.
    Error(number, "description", "文件名=" + Short(value) + ": not a plain file name");
  } else {
    section.file_name = value;
    section.file_name_bytes = std::string(raw_value);
  }
}

void DescriptionReader::TakeField(int64_t number, const std::string& value) {
  DataFileLayout& section = *section_;
  if (section.fields.size() >= kMaxFields) {
    if (!fields_full_reported_) {
      Error(number, "description",
            "section [" + Short(section.section) + "] declares more than " + std::to_string(kMaxFields) +
                " fields: this one and those after it are not taken");
      fields_full_reported_ = true;
    }
    return;
  }
  size_t comma = value.find(',');
  FieldLayout field;
  if (comma == std::string::npos || comma == 0 || !ParseType(FoldName(value.substr(comma + 1)), field)) {
    Error(number, "description",
          "字段=" + Short(value) + ": not name,字符型(width), name,数值型(digits,decimals) or name,日期型");
    return;
  }
  field.name = value.substr(0, comma);
  field.key = FoldName(field.name);
  section.fields.push_back(std::move(field));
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
      Error(section_lines_[index], "description",
            "section [" + Short(found->section) + "] names no file (文件名=)");
    }
    for (const char* f : required.fields) {
      if (found->Find(f) < 0) {
        Error(section_lines_[index], "description",
              "section [" + Short(found->section) + "] declares no field " + f + " (字段=" + f + ",...)");
      }
    }
  }
  std::unordered_set<std::string> names;
  for (size_t i = 0; i < sections_.size(); ++i) {
    DataFileLayout& s = sections_[i];
    if (s.file_name.empty()) continue;
    if (s.fields.empty()) {
      Error(section_lines_[i], "description", "section [" + Short(s.section) + "] declares no fields");
    }
    if (!names.insert(s.file_name).second) {
      Error(section_lines_[i], "description", "two sections name the file " + Short(s.file_name));
    }
    d_.files.push_back(std::move(s));
  }
  if (unchecked_sections_ > 0) {
    Error(first_unchecked_line_, "description",
          std::to_string(unchecked_sections_) + " more sections name data files; only " +
              std::to_string(d_.files.size()) + " are checked (the interface has three)");
  }
  if (!seen_year_) Error(0, "description", "no 会计年度= line");
}

void DescriptionReader::CheckPeriods() {
  d_.periods = period_lines_;
  std::vector<std::pair<int64_t, int64_t>> spans;
  // The year runs from its start date (启用日期), else from 1 January, for one year.
  std::optional<int64_t> year_first = year_start_, year_last;
  if (!year_first && d_.year.size() == 4 && AllDigits(d_.year))
    year_first = DaysFromCivil(ToInt(d_.year), 1, 1);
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
    auto bad = [&](const std::string& why) {
      Error(p.line, "bad-period", "期间=" + Short(p.value) + ": " + why);
    };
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
    spans.emplace_back(start, end);
    d_.period_spans.push_back({number, start, end});
  }
  CheckCurrentPeriod(spans);
}

void DescriptionReader::CheckPeriodCount() {
  const KeptValue& count = period_count_;
  if (count.line == 0) {
    Error(0, "period-count", "no 会计期数= line");
  } else if (!AllDigits(count.value) || count.value.size() > 6) {
    Error(count.line, "period-count", "会计期数=" + Short(count.value) + ": not a number of periods");
  } else if (ToInt(count.value) != period_lines_) {
    Error(count.line, "period-count",
          "会计期数=" + count.value + ", but the file lists " + std::to_string(period_lines_) + " period" +
              (period_lines_ == 1 ? "" : "s") + " (期间= lines)");
  }
}

void DescriptionReader::CheckCurrentPeriod(const std::vector<std::pair<int64_t, int64_t>>& spans) {
  const KeptValue& current = current_period_;
  if (current.line == 0) {
    Error(0, "current-period", "no 当前会计期= line");
    return;
  }
  if (current.value.empty()) {
    Error(current.line, "current-period",
          "当前会计期 is empty: the ledger names no current period (its system information or its period "
          "table may lack it, or the company is not the one meant)");
    return;
  }
  // A value that is not a date was reported as bad-date; without a period
  // that could be read there is nothing to place it in.
  if (!current_period_day_ || spans.empty()) return;
  const int64_t day = *current_period_day_;
  for (const auto& [start, end] : spans) {
    if (start <= day && day <= end) return;
  }
  Error(current.line, "current-period",
        "当前会计期=" + Short(current.value) + " lies in none of the listed periods (" +
            IsoDate(spans.front().first) + " to " + IsoDate(spans.back().second) + ")");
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
  InputFile file = InputFile::Open(path);
  if (!file.IsOpen()) return false;
  char buf[512];
  size_t n = 0;
  try {
    for (size_t got; n < sizeof buf && (got = file.Read(buf + n, sizeof buf - n, path)) > 0;) n += got;
  } catch (const std::exception&) {
    return false;
  }
  std::string_view head(buf, n);
  size_t end = head.find_first_of("\r\n");
  if (end == std::string_view::npos) return false;
  std::string_view first = head.substr(0, end);
  if (!first.empty() && first.back() == kEndOfFileMark) first.remove_suffix(1);
  return first.size() >= 2 && first.front() == '[' && first.back() == ']';
}

const char* RoleName(Role role) {
  switch (role) {
    case Role::kAccounts:
      return "accounts";
    case Role::kBalances:
      return "balances";
    case Role::kVouchers:
      return "vouchers";
    case Role::kOther:
      return "data";
  }
  return "data";
}

}  // namespace qrv::validate
