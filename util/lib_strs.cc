#include "util/lib_strs.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/string_list.h"
#include "platform/unicode.h"
#include "platform/variant.h"

namespace qrv {

namespace {

// Day counts of 0001-01-01 and of the day after 9999-12-31.
constexpr double kFirstDay = -693593;
constexpr double kDayAfterLast = 2958466;

// A part of a date text read as a decimal integer by the system's integer
// conversion (surrounding blanks and a sign allowed); 0 when it does not
// convert, which ParseYYYYMMDD then treats as "no date". A negative part stays
// negative so that the date check refuses it.
int DatePartValue(std::string_view part) {
  int64_t v = 0;
  if (!TextToInt64(part, v) || v < INT32_MIN || v > INT32_MAX) return 0;
  return static_cast<int>(v);
}

}  // namespace

std::string GetField(std::string_view s, std::string_view sep, int n) {
  int i = 1;
  std::string_view rest = s;
  std::string_view field;
  bool more = !s.empty();
  while (n >= i && more) {
    size_t pos = sep.empty() ? std::string_view::npos : rest.find(sep);
    if (pos != std::string_view::npos) {
      field = rest.substr(0, pos);
      rest.remove_prefix(pos + sep.size());
      ++i;
    } else {
      field = rest;
      more = false;
    }
  }
  if (n > i) return std::string();
  return std::string(field);
}

std::string TakeToken(std::string& s, std::string_view sep) {
  size_t pos = sep.empty() ? std::string::npos : s.find(sep);
  if (pos == std::string::npos) {
    std::string token = std::move(s);
    s.clear();
    return token;
  }
  std::string token = s.substr(0, pos);
  s.erase(0, pos + sep.size());
  return token;
}

void FormatDateStyle(int style, const std::string& sep_text, std::string& result, DateTime date) {
  std::string sep;
  if (!sep_text.empty()) {
    size_t len = Utf8SequenceLength(static_cast<unsigned char>(sep_text[0]));
    sep = sep_text.substr(0, len);
  }
  // A day count outside the calendar (or not a number at all) cannot be split
  // into year, month and day; it is written like "no date".
  if (date == 0 || !std::isfinite(date) || date < kFirstDay || date >= kDayAfterLast) {
    result.clear();
    return;
  }
  if (style < 1 || style > 5) return;
  DateParts p = DecodeDateTime(date);
  char buf[64];
  const char* s = sep.c_str();
  switch (style) {
    case 1:
      std::snprintf(buf, sizeof buf, "%04d%s%02d%s%02d", p.year, s, p.month, s, p.day);
      break;
    case 2:
      std::snprintf(buf, sizeof buf, "%02d%s%02d%s%04d", p.month, s, p.day, s, p.year);
      break;
    case 3:
      std::snprintf(buf, sizeof buf, "%02d%s%02d%s%04d", p.day, s, p.month, s, p.year);
      break;
    case 4:
    case 5:
      // Precision pads the digits and puts a minus sign before them, so 1911
      // gives "00" and 1910 gives "-01" in style 4.
      std::snprintf(buf, sizeof buf, "%.*d%s%02d%s%02d", style == 4 ? 2 : 3, p.year - 1911, s, p.month, s,
                    p.day);
      break;
  }
  result = buf;
}

DateTime ParseYYYYMMDD(std::string_view s) {
  if (s.size() != 8) return 0;
  int year = DatePartValue(s.substr(0, 4));
  int month = DatePartValue(s.substr(4, 2));
  int day = DatePartValue(s.substr(6, 2));
  if (year == 0 || month == 0 || day == 0) return 0;
  DateTime date = 0;
  if (!TryEncodeDate(year, month, day, date)) return 0;
  return date;
}

Variant IIf(bool cond, const Variant& when_true, const Variant& when_false) {
  return cond ? when_true : when_false;
}

std::string ReplaceAll(std::string s, std::string_view old_text, std::string_view new_text,
                       bool trim_result) {
  // The common case, a text without any occurrence, costs one search.
  size_t pos = old_text.empty() ? std::string::npos : s.find(old_text);
  if (pos != std::string::npos && !SameText(old_text, new_text)) {
    // A replacement text that holds the old text would be found again
    // forever: then each occurrence of the original text is replaced once,
    // left to right, the search going on after each inserted text.
    if (new_text.find(old_text) == std::string_view::npos) {
      // Searching again from the start of the text finds nothing before the
      // point where the new text could have formed an occurrence, since the
      // text before the replaced position held none. So the search resumes
      // old_text.size() - 1 bytes before the inserted text: the same result as
      // a search from the start, without rescanning the prefix.
      //
      // Some pairs (old "ab", new "bba") form new occurrences without end in
      // sight, the text growing exponentially. Callers never pass such pairs;
      // should one arrive, the work budget ends the cascades and the rest of
      // the text is treated as for a new text that holds the old one.
      size_t work_left = (size_t{1} << 26) + 64 * s.size();
      while (pos != std::string::npos) {
        size_t cost = s.size() - pos + new_text.size();
        if (cost > work_left) break;
        work_left -= cost;
        s.replace(pos, old_text.size(), new_text);
        size_t from = pos >= old_text.size() - 1 ? pos - (old_text.size() - 1) : 0;
        pos = s.find(old_text, from);
      }
    }
    if (pos != std::string::npos) {
      std::string out(s, 0, pos);
      size_t done = pos;
      while (pos != std::string::npos) {
        out.append(s, done, pos - done);
        out.append(new_text);
        done = pos + old_text.size();
        pos = s.find(old_text, done);
      }
      out.append(s, done, std::string::npos);
      s = std::move(out);
    }
  }
  if (trim_result) {
    std::string_view t = TrimSpaceAndControlsView(s);
    if (t.size() != s.size()) return std::string(t);
  }
  return s;
}

std::string EscapeHtmlText(std::string s) {
  // Three memchr scans: the log holds whole data files, and a byte loop would
  // cost several times more on texts that need nothing.
  size_t first = s.size();
  for (char c : {'&', '<', '>'}) {
    const void* hit = std::memchr(s.data(), c, first);
    if (hit != nullptr) first = static_cast<size_t>(static_cast<const char*>(hit) - s.data());
  }
  if (first == s.size()) return s;
  std::string out;
  out.reserve(s.size() + 16);
  out.append(s, 0, first);
  for (size_t i = first; i < s.size(); ++i) {
    switch (s[i]) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += s[i];
        break;
    }
  }
  return out;
}

}  // namespace qrv
