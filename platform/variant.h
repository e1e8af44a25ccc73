// Variant: the automation variant that crosses the plug-in boundary and carries
// parameter arrays, condition values and service results.
//
// A Variant holds one of: Empty (unassigned), Null, integers (byte, 16, 32 and
// 64 bit), floating point (single, double), currency (fixed point, 4 decimals),
// date (days since 1899-12-30, fraction = time of day), boolean, text (UTF-8)
// or an array with explicit bounds in one or two dimensions. Arrays are values:
// copying a Variant copies its elements.
//
// Not thread-safe; a Variant is owned by whoever holds it.
#ifndef QRV_PLATFORM_VARIANT_H_
#define QRV_PLATFORM_VARIANT_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/exception.h"

namespace qrv {

enum class VarType {
  kEmpty,
  kNull,
  kByte,
  kSmallInt,
  kInteger,
  kInt64,
  kSingle,
  kDouble,
  kCurrency,
  kDate,
  kBoolean,
  kString,
  kArray,
};

// Raised for an array index outside its bounds.
class QRV_EXPORT VariantBoundsError : public Exception {
 public:
  VariantBoundsError() : Exception("Variant or safe array index out of bounds") {}
};

// Raised when a variant cannot be converted to the requested type.
class QRV_EXPORT VariantConvertError : public Exception {
 public:
  using Exception::Exception;
};

struct VarBound {
  int low = 0;
  int high = -1;
  int Count() const { return high >= low ? high - low + 1 : 0; }
};

class Variant {
 public:
  Variant() = default;  // Empty
  Variant(const char* s) : type_(VarType::kString), str_(s) {}
  Variant(std::string s) : type_(VarType::kString), str_(std::move(s)) {}
  Variant(int v) : type_(VarType::kInteger), int_(v) {}
  Variant(int64_t v) : type_(VarType::kInt64), int_(v) {}
  Variant(double v) : type_(VarType::kDouble), dbl_(v) {}
  Variant(bool v) : type_(VarType::kBoolean), int_(v ? 1 : 0) {}

  Variant(const Variant& other);
  Variant(Variant&& other) noexcept = default;
  Variant& operator=(const Variant& other);
  Variant& operator=(Variant&& other) noexcept = default;
  ~Variant() = default;

  static Variant Null();
  static Variant Byte(uint8_t v);
  static Variant SmallInt(int16_t v);
  static Variant Single(float v);
  // Currency in units of 1/10000.
  static Variant Currency(int64_t scaled);
  // Date as days since 1899-12-30; the fraction is the time of day.
  static Variant Date(double days);
  // One-dimensional array low..high, elements Empty.
  static Variant Array(int low, int high);
  // Two-dimensional array, elements Empty.
  static Variant Array2(int low1, int high1, int low2, int high2);
  // One-dimensional array with bounds 0..n-1 holding the given elements.
  static Variant ArrayOf(std::vector<Variant> items);

  VarType type() const { return type_; }
  bool IsEmpty() const { return type_ == VarType::kEmpty; }
  bool IsNull() const { return type_ == VarType::kNull; }
  bool IsEmptyOrNull() const { return IsEmpty() || IsNull(); }
  bool IsArray() const { return type_ == VarType::kArray; }
  bool IsString() const { return type_ == VarType::kString; }
  bool IsIntegral() const;
  bool IsFloat() const;  // single, double or currency

  // Array access. REQUIRES: IsArray(), else VariantConvertError.
  int DimCount() const;
  // dim counts from 1. VariantBoundsError for a dimension the array lacks.
  int LowBound(int dim = 1) const;
  int HighBound(int dim = 1) const;
  // Element access by absolute index; VariantBoundsError outside the bounds.
  const Variant& At(int i) const;
  Variant& At(int i);
  const Variant& At(int i, int j) const;
  Variant& At(int i, int j);
  // Widens the last dimension to low..new_high, keeping the elements.
  void RedimLast(int new_high);

  // Variant-to-text conversion: texts as they are, integers in decimal,
  // floating point and currency in the general number format, dates as
  // "YYYY-MM-DD" (plus " HH:MM:SS" when not midnight), booleans "True"/"False",
  // Empty as "". Null and arrays raise VariantConvertError.
  std::string AsString() const;
  // As AsString, but Null gives "" (the lenient conversion).
  std::string ToText() const;
  // Numeric conversions; texts are parsed. VariantConvertError when impossible.
  int64_t AsInt64() const;
  double AsDouble() const;
  bool AsBool() const;

  // The raw payloads, for code that already checked the type.
  const std::string& str() const { return str_; }
  int64_t int_value() const { return int_; }
  double double_value() const { return dbl_; }

  static const char* TypeName(VarType t);

 private:
  struct ArrayData {
    std::vector<VarBound> bounds;
    std::vector<Variant> items;
  };
  size_t Offset(int i) const;
  size_t Offset(int i, int j) const;

  VarType type_ = VarType::kEmpty;
  int64_t int_ = 0;  // integers, boolean, currency (scaled)
  double dbl_ = 0;   // single, double, date
  std::string str_;
  std::unique_ptr<ArrayData> arr_;
};

// Reads a text as a decimal integer the way the variant conversion does:
// leading and trailing characters of code 32 or less are skipped, a "+" or "-"
// sign may lead, and the rest must be decimal digits that fit 64 bits. False
// for anything else (empty text, other characters, hexadecimal forms).
bool TextToInt64(std::string_view text, int64_t& value);
// Reads a text as a decimal number the same way: blanks and control
// characters around it skipped, a leading "+" or "-", "." as the decimal point
// whatever the C library's locale, an exponent allowed. False for anything
// else, including texts of infinities and NaN and values beyond the double
// range.
bool TextToDouble(std::string_view text, double& value);

}  // namespace qrv

#endif  // QRV_PLATFORM_VARIANT_H_
