#include "host/validate/decimal.h"

#include <array>
#include <cmath>
#include <cstdlib>

#include "platform/float_format.h"

namespace qrv::validate {

namespace {

// 10^0 to 10^38: every power of ten a 128-bit integer holds.
constexpr std::array<__int128, DecimalSum::kDigits + 1> kPowers = [] {
  std::array<__int128, DecimalSum::kDigits + 1> p{};
  p[0] = 1;
  for (size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
  return p;
}();

// Beyond any exponent that could still be summed with another number; keeps
// the arithmetic on exponents clear of overflow however long "E999..." is.
constexpr int64_t kExponentLimit = int64_t{1} << 50;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

__int128 Abs(__int128 v) { return v < 0 ? -v : v; }

int DigitCount(__int128 v) {
  v = Abs(v);
  int n = 1;
  while (n <= DecimalSum::kDigits && v >= kPowers[static_cast<size_t>(n)]) ++n;
  return n;
}

std::string Digits(__int128 v) {
  v = Abs(v);
  std::string s;
  do {
    s.insert(s.begin(), static_cast<char>('0' + static_cast<int>(v % 10)));
    v /= 10;
  } while (v != 0);
  return s;
}

// Reads a number in the general number format as coefficient * 10^exponent
// with the coefficient's trailing zeros moved into the exponent. False when
// it has more significant digits than a sum holds.
bool Parse(std::string_view text, __int128& coefficient, int64_t& exponent) {
  size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) ++i;
  const size_t int_begin = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  const size_t int_end = i;
  size_t frac_begin = i, frac_end = i;
  if (i < text.size() && text[i] == '.') {
    frac_begin = ++i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    frac_end = i;
  }
  int64_t power = 0;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    const bool down = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
      if (power < kExponentLimit) power = power * 10 + (text[i] - '0');
    }
    if (down) power = -power;
  }
  // The digits before and after the point as one sequence.
  const size_t int_len = int_end - int_begin, frac_len = frac_end - frac_begin, len = int_len + frac_len;
  auto digit = [&](size_t k) { return k < int_len ? text[int_begin + k] : text[frac_begin + k - int_len]; };
  size_t first = 0;
  while (first < len && digit(first) == '0') ++first;
  coefficient = 0;
  exponent = 0;
  if (first == len) return true;  // zero
  size_t last = len - 1;
  while (digit(last) == '0') --last;
  if (last - first + 1 > static_cast<size_t>(DecimalSum::kDigits)) return false;
  for (size_t k = first; k <= last; ++k) coefficient = coefficient * 10 + (digit(k) - '0');
  if (negative) coefficient = -coefficient;
  exponent = power - static_cast<int64_t>(frac_len) + static_cast<int64_t>(len - 1 - last);
  return true;
}

// coefficient * 10^shift; false when that overflows.
bool Scale(__int128& coefficient, int64_t shift) {
  if (shift > DecimalSum::kDigits) return false;
  return !__builtin_mul_overflow(coefficient, kPowers[static_cast<size_t>(shift)], &coefficient);
}

}  // namespace

void DecimalSum::Add(std::string_view number_text) {
  __int128 coefficient;
  int64_t exponent;
  if (!Parse(number_text, coefficient, exponent)) {
    overflowed_ = true;
    return;
  }
  Add(coefficient, exponent);
}

void DecimalSum::Add(const DecimalSum& other) {
  if (other.overflowed_) overflowed_ = true;
  Add(other.coefficient_, other.exponent_);
}

void DecimalSum::Add(__int128 coefficient, int64_t exponent) {
  if (overflowed_ || coefficient == 0) return;
  if (coefficient_ == 0) {
    coefficient_ = coefficient;
    exponent_ = exponent;
    return;
  }
  // Both on the smaller exponent.
  if (exponent > exponent_ && !Scale(coefficient, exponent - exponent_)) {
    overflowed_ = true;
    return;
  }
  if (exponent < exponent_) {
    if (!Scale(coefficient_, exponent_ - exponent)) {
      overflowed_ = true;
      return;
    }
    exponent_ = exponent;
  }
  if (__builtin_add_overflow(coefficient_, coefficient, &coefficient_)) overflowed_ = true;
}

DecimalSum DecimalSum::Rounded(int decimals) const {
  DecimalSum r = *this;
  if (r.overflowed_) return r;
  if (r.coefficient_ != 0 && r.exponent_ < -static_cast<int64_t>(decimals)) {
    const int64_t shift = -static_cast<int64_t>(decimals) - r.exponent_;
    if (shift > kDigits) {
      // Below half a unit of the last place: 10^38 is the largest magnitude.
      r.coefficient_ = 0;
    } else {
      const __int128 p = kPowers[static_cast<size_t>(shift)];
      const __int128 rest = Abs(r.coefficient_ % p);
      r.coefficient_ /= p;
      if (rest >= p - rest) r.coefficient_ += coefficient_ < 0 ? -1 : 1;  // half away from zero
      r.exponent_ = -static_cast<int64_t>(decimals);
    }
  }
  if (r.coefficient_ == 0) {
    r.exponent_ = 0;
    return r;
  }
  while (r.coefficient_ % 10 == 0) {
    r.coefficient_ /= 10;
    ++r.exponent_;
  }
  return r;
}

bool DecimalSum::EqualAt(const DecimalSum& a, const DecimalSum& b, int decimals) {
  // Sums of the same amounts mostly share their exponent: no rounding needed.
  if (a.exponent_ == b.exponent_ && a.exponent_ >= -static_cast<int64_t>(decimals)) {
    return a.coefficient_ == b.coefficient_;
  }
  const DecimalSum ra = a.Rounded(decimals), rb = b.Rounded(decimals);
  return ra.coefficient_ == rb.coefficient_ && ra.exponent_ == rb.exponent_;
}

std::string DecimalSum::Scientific() const {
  return (coefficient_ < 0 ? "-" : "") + Digits(coefficient_) + "E" + std::to_string(exponent_);
}

double DecimalSum::ToDouble(int decimals) const {
  if (overflowed_) return 0;
  return std::strtod(Rounded(decimals).Scientific().c_str(), nullptr);
}

std::string DecimalSum::Text(int decimals) const {
  if (overflowed_) return "";
  const DecimalSum r = Rounded(decimals);
  if (DigitCount(r.coefficient_) <= 15) {
    const double value = std::strtod(r.Scientific().c_str(), nullptr);
    if (std::isfinite(value) && (value != 0 || r.coefficient_ == 0)) return FloatToStr(value);
  }
  // More digits than the general number format shows, or beyond the range
  // of a double: all of them, plain while that stays short, else as
  // d.ddd...E<n>.
  constexpr int64_t kPlain = 60;
  const std::string digits = Digits(r.coefficient_);
  const auto n = static_cast<int64_t>(digits.size());
  std::string out = r.coefficient_ < 0 ? "-" : "";
  if (r.exponent_ >= 0 && n + r.exponent_ <= kPlain) {
    out += digits + std::string(static_cast<size_t>(r.exponent_), '0');
  } else if (r.exponent_ < 0 && -r.exponent_ <= kPlain) {
    const int64_t point = n + r.exponent_;  // digits before the point
    if (point > 0) {
      out += digits.substr(0, static_cast<size_t>(point)) + "." + digits.substr(static_cast<size_t>(point));
    } else {
      out += "0." + std::string(static_cast<size_t>(-point), '0') + digits;
    }
  } else {
    out += digits.substr(0, 1) + (n > 1 ? "." + digits.substr(1) : "") + "E" +
           std::to_string(r.exponent_ + n - 1);
  }
  return out;
}

}  // namespace qrv::validate
