#include "platform/float_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>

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
  // Everything else: the shortest form of the value rounded to 15 significant
  // digits. The standard general format chooses the exponent form under the
  // same rule (decimal exponent below -4 or from 15 on) and drops trailing
  // zeros; only its exponent is written differently ("1.5e-05" for "1.5E-5").
  char buf[32];
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, kPrecision);
  const char* const begin = buf;
  const char* const end = res.ptr;
  const char* e = std::find(begin, end, 'e');
  out.append(begin, e);
  if (e == end) return;
  out += 'E';
  const char* p = e + 1;
  if (*p == '-') out += *p;
  ++p;  // past the sign, which to_chars always writes
  while (p + 1 < end && *p == '0') ++p;
  out.append(p, end);
}

std::string FloatToStr(double value) {
  std::string s;
  AppendFloat(s, value);
  return s;
}

}  // namespace qrv
