// Exact sums of the numbers of the interface files. A number in the general
// number format ("1500.25", "1E17", "1.5E-5") is a decimal; summing it as a
// binary floating-point number loses digits (1E17 + 0.01) and rounding a sum
// at a declared number of decimals in floating point breaks down for
// declarations such as (30,20). A sum here is a 128-bit integer times a
// power of ten, so it is exact for up to 38 significant digits; a sum that
// would need more (1E40 + 1, or a number of 40 significant digits) is marked
// overflowed instead of being rounded. Values; thread-compatible.
#ifndef QRV_HOST_VALIDATE_DECIMAL_H_
#define QRV_HOST_VALIDATE_DECIMAL_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace qrv::validate {

class DecimalSum {
 public:
  // The most significant digits a sum holds.
  static constexpr int kDigits = 38;

  // Adds a number for which IsNumberText holds.
  void Add(std::string_view number_text);
  void Add(const DecimalSum& other);
  bool Overflowed() const { return overflowed_; }

  // Whether a and b, each rounded half away from zero at decimals places,
  // are equal. Neither may have overflowed.
  static bool EqualAt(const DecimalSum& a, const DecimalSum& b, int decimals);
  // The sum rounded at decimals places, in the general number format when
  // it has at most 15 significant digits (as the export writes numbers),
  // else with all its digits. "" when it overflowed.
  std::string Text(int decimals) const;
  // The same as the nearest double; 0 when it overflowed.
  double ToDouble(int decimals) const;

 private:
  // value = coefficient_ * 10^exponent_
  __int128 coefficient_ = 0;
  int64_t exponent_ = 0;
  bool overflowed_ = false;

  void Add(__int128 coefficient, int64_t exponent);
  // The sum rounded at decimals places, with trailing zeros moved into the
  // exponent (0 has exponent 0), so that equal values have equal parts.
  DecimalSum Rounded(int decimals) const;
  // "<digits>E<exponent>", for strtod.
  std::string Scientific() const;
};

}  // namespace qrv::validate

#endif  // QRV_HOST_VALIDATE_DECIMAL_H_
