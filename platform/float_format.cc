#include "platform/float_format.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace qrv {

namespace {
constexpr int kPrecision = 15;
}

void AppendFloat(std::string& out, double value) {
  if (std::isnan(value)) {
    out += "NAN";
    return;
  }
  if (std::isinf(value)) {
    out += value < 0 ? "-INF" : "INF";
    return;
  }
  if (value == 0) {
    out += '0';
    return;
  }
  // Fast path: whole numbers well inside 15 digits print as plain integers.
  if (std::fabs(value) < 1e15) {
    double whole = std::trunc(value);
    if (whole == value) {
      char buf[24];
      auto r = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(whole));
      out.append(buf, r.ptr);
      return;
    }
  }
  // Fast path: amounts with at most two decimals. When v is exactly the
  // double nearest to r/100 (r whole, below 1E15), r/100 has at most 15
  // significant digits and lies within half an ulp of v, so it is what
  // rounding v to 15 digits gives.
  if (std::fabs(value) < 1e12) {
    double r = std::nearbyint(value * 100);
    if (r / 100 == value) {
      long long cents = static_cast<long long>(r);
      if (cents < 0) {
        out += '-';
        cents = -cents;
      }
      char buf[24];
      auto res = std::to_chars(buf, buf + sizeof buf, cents / 100);
      out.append(buf, res.ptr);
      int frac = static_cast<int>(cents % 100);
      if (frac != 0) {
        out += '.';
        out += static_cast<char>('0' + frac / 10);
        if (frac % 10 != 0) out += static_cast<char>('0' + frac % 10);
      }
      return;
    }
  }
  // Round to 15 significant digits: d.dddddddddddddde[+-]x
  char sci[40];
  auto res = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific, kPrecision - 1);
  const char* p = sci;
  const char* end = res.ptr;
  bool negative = false;
  if (*p == '-') {
    negative = true;
    ++p;
  }
  char digits[kPrecision];
  int nd = 0;
  for (; p < end && *p != 'e'; ++p) {
    if (*p != '.') digits[nd++] = *p;
  }
  int exp10 = 0;  // value = d.ddd * 10^exp10; to_chars writes no terminator
  const char* e = p + 1;
  if (e < end && *e == '+') ++e;
  std::from_chars(e, end, exp10);
  while (nd > 1 && digits[nd - 1] == '0') --nd;
  if (nd == 1 && digits[0] == '0') {
    out += '0';
    return;
  }
  int point = exp10 + 1;  // digits before the decimal point
  if (negative) out += '-';
  if (point > kPrecision || point < -3) {
    out += digits[0];
    if (nd > 1) {
      out += '.';
      out.append(digits + 1, nd - 1);
    }
    out += 'E';
    char eb[8];
    auto er = std::to_chars(eb, eb + sizeof eb, exp10);
    out.append(eb, er.ptr);
    return;
  }
  if (point <= 0) {
    out += "0.";
    out.append(static_cast<size_t>(-point), '0');
    out.append(digits, nd);
    return;
  }
  if (nd <= point) {
    out.append(digits, nd);
    out.append(static_cast<size_t>(point - nd), '0');
    return;
  }
  out.append(digits, point);
  out += '.';
  out.append(digits + point, nd - point);
}

std::string FloatToStr(double value) {
  std::string s;
  AppendFloat(s, value);
  return s;
}

}  // namespace qrv
