#include "controls/range_order.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <optional>

#include "platform/codepage.h"
#include "platform/registry.h"
#include "platform/variant.h"
#include "util/lib_strs.h"

namespace qrv {

namespace {

// A whole number: the trimmed text is an optional sign followed by decimal
// digits and fits 64 bits. Anything else (blanks inside, a decimal point, an
// empty text) is unreadable.
std::optional<int64_t> ReadWholeNumber(std::string_view text) {
  int64_t value = 0;
  if (!TextToInt64(text, value)) return std::nullopt;
  return value;
}

// A decimal number held exactly as its digits, so that any two entries compare
// by value however many digits they carry.
struct Decimal {
  bool negative = false;
  std::string whole;     // without leading zeros; empty for 0
  std::string fraction;  // without trailing zeros
};

// Reads a trimmed text of optional sign, digits, and an optional "." followed by
// digits (at least one digit in all: "1.", ".5", "-0.25"). Any other text
// counts as 0, as an unreadable number does everywhere in range ordering.
Decimal ReadDecimal(std::string_view text) {
  std::string_view t = TrimSpaceAndControlsView(text);
  Decimal d;
  if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
    d.negative = t[0] == '-';
    t.remove_prefix(1);
  }
  size_t point = t.find('.');
  std::string_view whole = t.substr(0, point);
  std::string_view fraction = point == std::string_view::npos ? std::string_view() : t.substr(point + 1);
  auto all_digits = [](std::string_view s) {
    for (char c : s) {
      if (c < '0' || c > '9') return false;
    }
    return true;
  };
  if ((whole.empty() && fraction.empty()) || !all_digits(whole) || !all_digits(fraction)) return Decimal();
  while (!whole.empty() && whole.front() == '0') whole.remove_prefix(1);
  while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
  d.whole = whole;
  d.fraction = fraction;
  if (d.whole.empty() && d.fraction.empty()) d.negative = false;  // -0 is 0
  return d;
}

// <0, 0, >0 as the magnitude of a is below, equal to or above that of b.
int CompareMagnitude(const Decimal& a, const Decimal& b) {
  if (a.whole.size() != b.whole.size()) return a.whole.size() < b.whole.size() ? -1 : 1;
  if (int c = a.whole.compare(b.whole); c != 0) return c;
  // Fractions without trailing zeros compare as texts: "05" < "5", "5" < "51".
  return a.fraction.compare(b.fraction);
}

int CompareDecimal(const Decimal& a, const Decimal& b) {
  if (a.negative != b.negative) return a.negative ? -1 : 1;
  int c = CompareMagnitude(a, b);
  return a.negative ? -c : c;
}

// The bytes of a UTF-8 text in the code page, or the UTF-8 bytes themselves
// when the text holds a character the code page cannot hold.
std::string InCodePage(const std::string& utf8, const CodePageEncoder& encoder) {
  std::string out;
  if (!encoder.Encode(utf8, out, nullptr)) return utf8;
  return out;
}

// Whether `a` sorts after `b` comparing bytes (unsigned, a text that is the
// start of the other sorting first) in the system's ANSI code page. Chinese
// installations order their texts as GBK or Big5 bytes do, which differs from
// the UTF-8 order; a text that the code page cannot hold keeps its UTF-8 bytes.
bool GreaterInAnsiCodePage(const std::string& a, const std::string& b) {
  const std::string code_page = SystemCodePage();
  if (code_page == "936" || code_page == "950") {
    const CodePageEncoder& encoder = CodePageEncoder::For(code_page);
    return std::string_view(InCodePage(a, encoder)) > std::string_view(InCodePage(b, encoder));
  }
  return std::string_view(a) > std::string_view(b);
}

// A text equal to what an empty masked edit shows, or to the discard value,
// stands for "no value" and exempts the range from ordering.
bool Exempt(const std::string& begin, const std::string& end, const RangeOrderSettings& s) {
  if (begin == s.blank_text || end == s.blank_text) return true;
  return s.use_discard &&
         (TrimSpaceAndControlsView(begin) == s.discard || TrimSpaceAndControlsView(end) == s.discard);
}

}  // namespace

int CountSeparators(std::string_view text, std::string_view separator) {
  if (separator.empty()) return 0;
  int n = 0;
  for (size_t pos = text.find(separator); pos != std::string_view::npos;
       pos = text.find(separator, pos + separator.size())) {
    ++n;
  }
  return n;
}

DateTime ReadRangeDate(std::string_view text, TDateType date_type, std::string_view date_sign,
                       std::string_view blank_text) {
  std::string t = TrimSpaceAndControls(text);
  if (t.empty() || t == TrimSpaceAndControlsView(blank_text)) return 0;
  const std::string sign(date_sign);
  switch (CountSeparators(t, date_sign)) {
    case 1:  // year and month only: the first of the month
      switch (date_type) {
        case dt_YYYYMMDD:
        case dt_YYMMDD:
        case dt_YYYMMDD:
          t = t + sign + "01";
          break;
        case dt_MMDDYYYY: {
          const size_t cut = t.size() < 2 ? t.size() : 2;
          t = t.substr(0, cut) + sign + "01" + t.substr(cut, 5);
          break;
        }
        case dt_DDMMYYYY:
          t = "01" + sign + t;
          break;
        case dt_NoneCare:
          break;
      }
      break;
    case 2:
      break;
    default:
      return 0;
  }
  int64_t parts[3];
  for (int64_t& value : parts) {
    const std::string part = TakeToken(t, date_sign);
    std::optional<int64_t> n = ReadWholeNumber(part);
    value = n.value_or(-1);
    if (value == -1) return 0;
  }
  int64_t year = 0, month = 0, day = 0;
  switch (date_type) {
    case dt_YYYYMMDD:
      year = parts[0], month = parts[1], day = parts[2];
      break;
    case dt_MMDDYYYY:
      month = parts[0], day = parts[1], year = parts[2];
      break;
    case dt_DDMMYYYY:
      day = parts[0], month = parts[1], year = parts[2];
      break;
    case dt_YYMMDD:
    case dt_YYYMMDD:
      if (parts[0] > INT64_MAX - 1911) return 0;
      year = parts[0] + 1911, month = parts[1], day = parts[2];
      break;
    case dt_NoneCare:
      return 0;
  }
  // TryEncodeDate rejects every part outside the calendar; parts beyond the
  // range of int are rejected before they are narrowed.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31) return 0;
  DateTime date = 0;
  if (!TryEncodeDate(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day), date)) return 0;
  return date;
}

void OrderRange(std::string& begin, std::string& end, const RangeOrderSettings& settings) {
  if (settings.mask.empty() || settings.mask[0] != '!') {
    begin = TrimSpaceAndControls(begin);
    end = TrimSpaceAndControls(end);
  }
  if (begin.empty() || end.empty()) return;

  bool exchange = false;
  switch (settings.value_type) {
    case vt_String:
    case vt_Time:
      exchange = !Exempt(begin, end, settings) && GreaterInAnsiCodePage(begin, end);
      break;
    case vt_Number:
      exchange = ReadWholeNumber(begin).value_or(0) > ReadWholeNumber(end).value_or(0);
      break;
    case vt_Date:
      if (!settings.auto_change_date_site || Exempt(begin, end, settings)) break;
      if (settings.date_type == dt_NoneCare) {
        exchange = GreaterInAnsiCodePage(begin, end);
      } else {
        exchange = ReadRangeDate(begin, settings.date_type, settings.date_sign, settings.blank_text) >
                   ReadRangeDate(end, settings.date_type, settings.date_sign, settings.blank_text);
      }
      break;
    case vt_Float:
      // Decimal entries are compared by their exact value (1.05 < 1.5,
      // 10.2 > 9.99, 0.5 = .50), not by their digits split at the point;
      // a text that is not a decimal number counts as 0.
      exchange = CompareDecimal(ReadDecimal(begin), ReadDecimal(end)) > 0;
      break;
    case vt_OtherMask:
      break;
  }
  if (exchange) begin.swap(end);
}

}  // namespace qrv
