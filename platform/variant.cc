/*
 * Implements Variant as one type tag with separate integer, double, text and array slots, of which
 * the tag says which one is meaningful. Integers, booleans and scaled currency share int_, while
 * single, double and date share dbl_. Arrays keep their bounds and a flat element vector,
 * two-dimensional ones stored row by row, and every element access goes through Offset, which
 * checks the kind and the bounds first. Conversions switch on the tag, raise VariantConvertError
 * through CannotConvert, and parse texts with TextToInt64 and TextToDouble.
 */
#include "platform/variant.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/datetime.h"
#include "platform/float_format.h"
#include "platform/trim.h"

namespace qrv {

// Copies every slot and gives the copy its own ArrayData, so the elements of a copied array are
// independent; the defaulted move only transfers the pointer.
Variant::Variant(const Variant& other)
    : type_(other.type_), int_(other.int_), dbl_(other.dbl_), str_(other.str_) {
  if (other.arr_) arr_ = std::make_unique<ArrayData>(*other.arr_);
}

// Done as a copy and then a move, so if copying an array throws, *this is left unchanged.
Variant& Variant::operator=(const Variant& other) {
  if (this != &other) {
    Variant copy(other);
    *this = std::move(copy);
  }
  return *this;
}

Variant Variant::Null() {
  Variant v;
  v.type_ = VarType::kNull;
  return v;
}
Variant Variant::Byte(uint8_t b) {
  Variant v;
  v.type_ = VarType::kByte;
  v.int_ = b;
  return v;
}
Variant Variant::SmallInt(int16_t s) {
  Variant v;
  v.type_ = VarType::kSmallInt;
  v.int_ = s;
  return v;
}
Variant Variant::Single(float f) {
  Variant v;
  v.type_ = VarType::kSingle;
  v.dbl_ = f;
  return v;
}
Variant Variant::Currency(int64_t scaled) {
  Variant v;
  v.type_ = VarType::kCurrency;
  v.int_ = scaled;
  return v;
}
Variant Variant::Date(double days) {
  Variant v;
  v.type_ = VarType::kDate;
  v.dbl_ = days;
  return v;
}
// Count() is 0 when high < low, so Array(0, -1) is an empty array; ArrayOf relies on this for an
// empty vector.
Variant Variant::Array(int low, int high) {
  Variant v;
  v.type_ = VarType::kArray;
  v.arr_ = std::make_unique<ArrayData>();
  v.arr_->bounds.push_back({low, high});
  v.arr_->items.resize(static_cast<size_t>(VarBound{low, high}.Count()));
  return v;
}
Variant Variant::Array2(int low1, int high1, int low2, int high2) {
  Variant v;
  v.type_ = VarType::kArray;
  v.arr_ = std::make_unique<ArrayData>();
  v.arr_->bounds.push_back({low1, high1});
  v.arr_->bounds.push_back({low2, high2});
  v.arr_->items.resize(static_cast<size_t>(VarBound{low1, high1}.Count()) *
                       static_cast<size_t>(VarBound{low2, high2}.Count()));
  return v;
}
Variant Variant::ArrayOf(std::vector<Variant> items) {
  // Array sizes the vector first, and then the given elements replace it; their count matches the
  // bounds.
  Variant v = Array(0, static_cast<int>(items.size()) - 1);
  v.arr_->items = std::move(items);
  return v;
}

bool Variant::IsIntegral() const {
  switch (type_) {
    case VarType::kByte:
    case VarType::kSmallInt:
    case VarType::kInteger:
    case VarType::kInt64:
      return true;
    default:
      return false;
  }
}

bool Variant::IsFloat() const {
  return type_ == VarType::kSingle || type_ == VarType::kDouble || type_ == VarType::kCurrency;
}

// Every array accessor calls this, so any non-array raises VariantConvertError before arr_ is
// touched.
int Variant::DimCount() const {
  if (!IsArray()) throw VariantConvertError("Invalid variant type: not an array");
  return static_cast<int>(arr_->bounds.size());
}

int Variant::LowBound(int dim) const {
  if (dim < 1 || dim > DimCount()) throw VariantBoundsError();
  return arr_->bounds[dim - 1].low;
}

int Variant::HighBound(int dim) const {
  if (dim < 1 || dim > DimCount()) throw VariantBoundsError();
  return arr_->bounds[dim - 1].high;
}

// A one-index access on a two-dimensional array raises VariantBoundsError, and so does the
// reverse.
size_t Variant::Offset(int i) const {
  if (DimCount() != 1) throw VariantBoundsError();
  const VarBound& b = arr_->bounds[0];
  if (i < b.low || i > b.high) throw VariantBoundsError();
  return static_cast<size_t>(i - b.low);
}

// Row-major: with rows 1..2 and columns 0..2, At(2, 1) is (2-1)*3 + (1-0) = 4.
size_t Variant::Offset(int i, int j) const {
  if (DimCount() != 2) throw VariantBoundsError();
  const VarBound& b1 = arr_->bounds[0];
  const VarBound& b2 = arr_->bounds[1];
  if (i < b1.low || i > b1.high || j < b2.low || j > b2.high) throw VariantBoundsError();
  return static_cast<size_t>(i - b1.low) * static_cast<size_t>(b2.Count()) + static_cast<size_t>(j - b2.low);
}

// The offset is computed first: it raises for a value that is not an array.
const Variant& Variant::At(int i) const {
  size_t o = Offset(i);
  return arr_->items[o];
}
Variant& Variant::At(int i) {
  size_t o = Offset(i);
  return arr_->items[o];
}
const Variant& Variant::At(int i, int j) const {
  size_t o = Offset(i, j);
  return arr_->items[o];
}
Variant& Variant::At(int i, int j) {
  size_t o = Offset(i, j);
  return arr_->items[o];
}

// Raises VariantConvertError for a non-array. A new_high below the old one shrinks the last
// dimension and drops the elements that are cut.
void Variant::RedimLast(int new_high) {
  int dims = DimCount();
  if (dims == 1) {
    arr_->bounds[0].high = new_high;
    arr_->items.resize(static_cast<size_t>(arr_->bounds[0].Count()));
    return;
  }
  // Two dimensions stored row-major: rebuild with the new column count.
  VarBound rows = arr_->bounds[0];
  VarBound old_cols = arr_->bounds[1];
  VarBound new_cols{old_cols.low, new_high};
  // Example: 2 rows of columns 0..1 widened to 0..2 move old items 0,1 and 2,3 to 0,1 and 3,4;
  // items 2 and 5 stay Empty.
  std::vector<Variant> items(static_cast<size_t>(rows.Count()) * static_cast<size_t>(new_cols.Count()));
  for (int r = 0; r < rows.Count(); ++r) {
    for (int c = 0; c < std::min(old_cols.Count(), new_cols.Count()); ++c) {
      items[static_cast<size_t>(r * new_cols.Count() + c)] =
          std::move(arr_->items[static_cast<size_t>(r * old_cols.Count() + c)]);
    }
  }
  arr_->bounds[1] = new_cols;
  arr_->items = std::move(items);
}

const char* Variant::TypeName(VarType t) {
  switch (t) {
    case VarType::kEmpty:
      return "Empty";
    case VarType::kNull:
      return "Null";
    case VarType::kByte:
      return "Byte";
    case VarType::kSmallInt:
      return "Smallint";
    case VarType::kInteger:
      return "Integer";
    case VarType::kInt64:
      return "Int64";
    case VarType::kSingle:
      return "Single";
    case VarType::kDouble:
      return "Double";
    case VarType::kCurrency:
      return "Currency";
    case VarType::kDate:
      return "Date";
    case VarType::kBoolean:
      return "Boolean";
    case VarType::kString:
      return "String";
    case VarType::kArray:
      return "Array";
  }
  return "Unknown";
}

namespace {

[[noreturn]] void CannotConvert(VarType from, const char* to) {
  throw VariantConvertError(std::string("Could not convert variant of type (") + Variant::TypeName(from) +
                            ") into type (" + to + ")");
}

// Midnight gives the date alone. Any other time adds hours, minutes and seconds, so a time made
// only of milliseconds shows as 00:00:00.
std::string DateText(double value) {
  DateParts p = DecodeDateTime(value);
  char buf[40];
  if (p.hour == 0 && p.minute == 0 && p.second == 0 && p.millisecond == 0) {
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", p.year, p.month, p.day);
  } else {
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute,
                  p.second);
  }
  return buf;
}

}  // namespace

// Null and arrays raise; the final return is reached only for a tag outside the enumeration.
std::string Variant::AsString() const {
  switch (type_) {
    case VarType::kEmpty:
      return std::string();
    case VarType::kNull:
      CannotConvert(type_, "String");
    case VarType::kByte:
    case VarType::kSmallInt:
    case VarType::kInteger:
    case VarType::kInt64:
      return std::to_string(int_);
    case VarType::kSingle:
    case VarType::kDouble:
      return FloatToStr(dbl_);
    case VarType::kCurrency:
      // Currency is scaled back, so 12345 becomes 1.2345.
      return FloatToStr(static_cast<double>(int_) / 10000.0);
    case VarType::kDate:
      return DateText(dbl_);
    case VarType::kBoolean:
      return int_ ? "True" : "False";
    case VarType::kString:
      return str_;
    case VarType::kArray:
      CannotConvert(type_, "String");
  }
  return std::string();
}

std::string Variant::ToText() const {
  if (type_ == VarType::kNull) return std::string();
  return AsString();
}

int64_t Variant::AsInt64() const {
  switch (type_) {
    case VarType::kEmpty:
      return 0;
    case VarType::kByte:
    case VarType::kSmallInt:
    case VarType::kInteger:
    case VarType::kInt64:
    case VarType::kBoolean:
      // Booleans give -1 for true and 0 for false; the other integer kinds return int_ as stored.
      return type_ == VarType::kBoolean ? (int_ ? -1 : 0) : int_;
    case VarType::kCurrency:
      // llround rounds halves away from zero: 25000 is 2.5, giving 3, and -25000 gives -3.
      return std::llround(static_cast<double>(int_) / 10000.0);
    case VarType::kSingle:
    case VarType::kDouble:
    case VarType::kDate:
      // A date keeps only its nearest whole day: 2.5, which is noon of day 2, gives 3.
      return std::llround(dbl_);
    case VarType::kString: {
      int64_t v = 0;
      // A text that does not read as a whole decimal integer raises; "1.5" is not rounded.
      if (TextToInt64(str_, v)) return v;
      CannotConvert(type_, "Int64");
    }
    // Null and arrays reach here.
    default:
      CannotConvert(type_, "Int64");
  }
}

double Variant::AsDouble() const {
  switch (type_) {
    case VarType::kEmpty:
      return 0;
    case VarType::kByte:
    case VarType::kSmallInt:
    case VarType::kInteger:
    case VarType::kInt64:
      return static_cast<double>(int_);
    case VarType::kBoolean:
      return int_ ? -1 : 0;
    case VarType::kCurrency:
      return static_cast<double>(int_) / 10000.0;
    case VarType::kSingle:
    case VarType::kDouble:
    case VarType::kDate:
      return dbl_;
    case VarType::kString: {
      double v = 0;
      if (TextToDouble(str_, v)) return v;
      CannotConvert(type_, "Double");
    }
    default:
      CannotConvert(type_, "Double");
  }
}

// Only three spellings of each word are recognized. Any other text must read as a number, with
// non-zero meaning true, so "yes" raises and "0.0" is false.
bool Variant::AsBool() const {
  if (type_ == VarType::kString) {
    if (str_ == "True" || str_ == "true" || str_ == "TRUE") return true;
    if (str_ == "False" || str_ == "false" || str_ == "FALSE") return false;
    return AsDouble() != 0;
  }
  // Empty gives 0 and so false.
  if (type_ == VarType::kNull || type_ == VarType::kArray) CannotConvert(type_, "Boolean");
  return AsDouble() != 0;
}

bool TextToInt64(std::string_view text, int64_t& value) {
  text = TrimSpaceAndControlsView(text);
  const char* b = text.data();
  const char* e = b + text.size();
  // from_chars takes a "-" but not a "+"; "+-1" must still fail.
  if (b < e && *b == '+') {
    ++b;
    if (b < e && *b == '-') return false;
  }
  int64_t v = 0;
  auto r = std::from_chars(b, e, v);
  // b == e catches an empty text or a lone "+". r.ptr != e rejects trailing characters such as
  // "12a", and an out-of-range value sets r.ec.
  if (r.ec != std::errc() || r.ptr != e || b == e) return false;
  value = v;
  return true;
}

bool TextToDouble(std::string_view text, double& value) {
  text = TrimSpaceAndControlsView(text);
  // As above: a "+" may lead, but not before another sign. The reading is
  // from_chars, which uses "." whatever the C library's locale (a Qt
  // application sets that from the environment).
  if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
  // A lone "+" is not stripped and fails in from_chars; "++1" and "+-1" keep their "+" and fail
  // the same way.
  if (text.empty()) return false;
  double v = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  // from_chars reads "inf" and "nan", and isfinite turns them away; a value beyond the double
  // range sets r.ec.
  if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(v)) return false;
  value = v;
  return true;
}

}  // namespace qrv
