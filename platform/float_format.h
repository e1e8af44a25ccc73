// The general number format: how floating-point values become text everywhere
// in this system (interface files, variant-to-text, fields read as text).
//
// The value is rounded to 15 significant digits and written in the shortest
// form: no thousands separators, "." as decimal point only when there is a
// fraction, no trailing zeros, "-" for negatives, "0" for zero (also -0).
// The exponent form ("1E15", "1.5E-5") is used when the decimal exponent is
// above 15 digits before the point or the value is below 0.0001, as the
// general number format has always done. NaN and infinities are written as
// "NAN", "INF" and "-INF".
#ifndef QRV_PLATFORM_FLOAT_FORMAT_H_
#define QRV_PLATFORM_FLOAT_FORMAT_H_

#include <string>

namespace qrv {

std::string FloatToStr(double value);

// Appends the general number format of value to out; no allocation when out
// has room. Thread-safe.
void AppendFloat(std::string& out, double value);

}  // namespace qrv

#endif  // QRV_PLATFORM_FLOAT_FORMAT_H_
