/*
 * Checks the text forms of field values and names. IsNumberText scans with Digits, the two date
 * parsers read fixed-position digits with DigitsValue, reject non-dates with ValidDate and convert
 * with DaysFromCivil, IsoDate converts back through CivilFromDays, and FoldName rewrites
 * Traditional characters as Simplified ones.
 */
#include "host/validate/field_text.h"

#include <cstdio>

namespace qrv::validate {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Consumes a run of digits at text[i...]; the number of digits.
size_t Digits(std::string_view text, size_t& i) {
  size_t start = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  return i - start;
}

// Gregorian rule: 2024 and 2000 are leap years, 1900 is not.
bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

bool ValidDate(int y, int m, int d) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Also catches the -1 that DigitsValue gives for a non-digit, so "2024-0a-01" fails here.
  if (y < 1 || m < 1 || m > 12 || d < 1) return false;
  // February gains a day only in a leap year, so 2023-02-29 is rejected and 2024-02-29 accepted.
  int last = kDays[m - 1] + (m == 2 && IsLeapYear(y) ? 1 : 0);
  return d <= last;
}

// The decimal value of text[pos, pos + n), all digits.
int DigitsValue(std::string_view text, size_t pos, size_t n) {
  // Callers check the text length first, so pos + n never passes the end.
  int v = 0;
  for (size_t i = pos; i < pos + n; ++i) {
    if (!IsDigit(text[i])) return -1;
    v = v * 10 + (text[i] - '0');
  }
  return v;
}

}  // namespace

bool IsNumberText(std::string_view text) {
  // Gives the same answer as the general path would for one character: "7" passes, "-", "." and
  // "E" fail.
  if (text.size() == 1) return IsDigit(text[0]);  // "0" fills most fields
  size_t i = 0;
  if (i < text.size() && text[i] == '-') ++i;
  if (Digits(text, i) == 0) return false;
  if (i < text.size() && text[i] == '.') {
    ++i;
    if (Digits(text, i) == 0) return false;
  }
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (Digits(text, i) == 0) return false;
  }
  // Any leftover text fails: "1.", ".5", "+5" and "12a" are rejected, "1.5E-5" accepted.
  return i == text.size();
}

// Howard Hinnant's days_from_civil.
int64_t DaysFromCivil(int year, unsigned month, unsigned day) {
  int64_t y = year - (month <= 2 ? 1 : 0);
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  // Months count from March so the leap day ends the year; for 1970-01-01, y = 1969, era = 4, yoe
  // = 369, doy = 306, doe = 135080, and 4 * 146097 + 135080 - 719468 = 0.
  int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t days, int& year, unsigned& month, unsigned& day) {
  days += 719468;
  int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  int64_t doe = days - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<unsigned>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

bool ParseIsoDate(std::string_view text, int64_t& days) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  int y = DigitsValue(text, 0, 4), m = DigitsValue(text, 5, 2), d = DigitsValue(text, 8, 2);
  if (!ValidDate(y, m, d)) return false;
  days = DaysFromCivil(y, static_cast<unsigned>(m), static_cast<unsigned>(d));
  return true;
}

bool ParseCompactDate(std::string_view text, int64_t& days) {
  if (text.size() != 8) return false;
  int y = DigitsValue(text, 0, 4), m = DigitsValue(text, 4, 2), d = DigitsValue(text, 6, 2);
  if (!ValidDate(y, m, d)) return false;
  days = DaysFromCivil(y, static_cast<unsigned>(m), static_cast<unsigned>(d));
  return true;
}

std::string IsoDate(int64_t days) {
  int y;
  unsigned m, d;
  CivilFromDays(days, y, m, d);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", y, m, d);
  return buf;
}

std::string FoldName(std::string_view utf8) {
  // Traditional form, Simplified form: the characters of the fixed names
  // (帐套 帐务 年初余额 凭证 会计年度 会计期数 启用日期 当前会计期 期间 数值型
  // 科目代码 科目类别 凭证类型 凭证编号 借方金额 贷方金额 ...) that differ
  // between the scripts.
  static const char* const kPairs[][2] = {
      {"帳", "帐"}, {"務", "务"}, {"餘", "余"}, {"額", "额"}, {"憑", "凭"}, {"證", "证"}, {"會", "会"},
      {"計", "计"}, {"啟", "启"}, {"啓", "启"}, {"間", "间"}, {"數", "数"}, {"碼", "码"}, {"類", "类"},
      {"別", "别"}, {"編", "编"}, {"號", "号"}, {"貸", "贷"}, {"當", "当"},
  };
  std::string out(utf8);
  for (const auto& pair : kPairs) {
    std::string_view from = pair[0], to = pair[1];
    // The search resumes just past the inserted text, so it is never rescanned; 啟 and 啓 both
    // become 启.
    for (size_t at = out.find(from); at != std::string::npos; at = out.find(from, at + to.size())) {
      out.replace(at, from.size(), to);
    }
  }
  return out;
}

}  // namespace qrv::validate
