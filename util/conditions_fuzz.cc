// Fuzz target: condition values of every shape (nested and empty arrays,
// arrays that do not start at 0, two-dimensional arrays, huge texts, NUL and
// control characters, dates outside the calendar) through the WHERE builder and
// the parameter reader, and arbitrary texts through the string helpers. Only
// the variant bounds and conversion errors may escape; anything else (a crash,
// a sanitizer report, another exception) is a finding.
#include <fuzzer/FuzzedDataProvider.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/fuzz_text.h"
#include "util/conditions.h"
#include "util/lib_strs.h"

namespace qrv {
namespace {

std::string Text(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange(0, 7)) {
    case 0:
      return std::string(RangeMark);
    case 1:
      return std::string(ListMark);
    case 2:
      return std::string(ListMark) + in.ConsumeRandomLengthString(4);
    case 3:  // huge: a pattern repeated up to a megabyte
      return testing::HugeText(in);
    default:  // NUL, control characters and bytes that are no UTF-8 included
      return in.ConsumeRandomLengthString(64);
  }
}

double Day(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange(0, 4)) {
    case 0:
      return in.ConsumeFloatingPointInRange(-700000.0, 3000000.0);
    case 1:  // well outside 0001..9999 but within the range of day numbers
      return in.ConsumeFloatingPointInRange(-1e15, 1e15);
    case 2:
      return std::numeric_limits<double>::max();
    case 3:
      return std::numeric_limits<double>::quiet_NaN();
    default:
      return in.ConsumeFloatingPoint<double>();
  }
}

Variant Build(FuzzedDataProvider& in, int depth);

Variant BuildArray(FuzzedDataProvider& in, int depth, const char* mark) {
  int count = in.ConsumeIntegralInRange(0, 8);
  int low = 0;
  switch (in.ConsumeIntegralInRange(0, 4)) {
    case 0:
      low = in.ConsumeIntegralInRange(-3, 3);
      break;
    case 1:  // anywhere, the high bound still within int
      low = in.ConsumeIntegralInRange(INT_MIN + 1, INT_MAX - (count > 0 ? count : 1) + 1);
      break;
    default:
      break;
  }
  if (in.ConsumeBool()) {  // two dimensions
    int cols = in.ConsumeIntegralInRange(0, 3);
    Variant v = Variant::Array2(low, low + (count - 1), 0, cols - 1);
    for (int i = 0; i < count; ++i) {
      for (int j = 0; j < cols; ++j) v.At(low + i, j) = Build(in, depth + 1);
    }
    return v;
  }
  Variant v = Variant::Array(low, low + (count - 1));
  for (int i = 0; i < count; ++i) v.At(low + i) = Build(in, depth + 1);
  if (mark != nullptr && count > 0 && low <= 0 && low + (count - 1) >= 0) v.At(0) = Variant(mark);
  return v;
}

Variant Build(FuzzedDataProvider& in, int depth) {
  int kind = in.ConsumeIntegralInRange(0, depth < 4 ? 13 : 10);
  switch (kind) {
    case 0:
      return Variant();
    case 1:
      return Variant::Null();
    case 2:
      return Variant(in.ConsumeIntegral<int>());
    case 3:
      return Variant(in.ConsumeIntegral<int64_t>());
    case 4:
      return Variant(in.ConsumeFloatingPoint<double>());
    case 5: {
      // Variant-to-text of a date decodes it into a calendar date, which
      // needs a day count that fits a 64-bit integer: NaN, infinities and
      // counts beyond about 9.2e18 are left out here (FormatDateStyle below
      // gets them all).
      double day = Day(in);
      if (!std::isfinite(day) || std::fabs(day) > 1e18) day = std::copysign(1e18, day);
      return Variant::Date(day);
    }
    case 6:
      return Variant::Currency(in.ConsumeIntegral<int64_t>());
    case 7:
      return Variant::Single(in.ConsumeFloatingPoint<float>());
    case 8:
      return Variant(in.ConsumeBool());
    case 9:
      return Variant::SmallInt(in.ConsumeIntegral<int16_t>());
    case 10:
      return Variant(Text(in));
    case 11:
      return BuildArray(in, depth, "\x04");
    case 12:
      return BuildArray(in, depth, "\x05");
    default:
      return BuildArray(in, depth, nullptr);
  }
}

template <typename F>
void ExpectOnlyVariantErrors(F&& f) {
  try {
    f();
  } catch (const VariantBoundsError&) {
  } catch (const VariantConvertError&) {
  }
}

void DriveConditions(FuzzedDataProvider& in) {
  Variant value = Build(in, 0);
  int kind = in.ConsumeIntegralInRange(-1, 5);
  std::string field = in.ConsumeRandomLengthString(16);
  std::string where = in.ConsumeBool() ? std::string() : in.ConsumeRandomLengthString(16);
  std::string fragment;
  ExpectOnlyVariantErrors([&] { AddWhereCondition(where, field, value, kind, fragment); });
  ExpectOnlyVariantErrors([&] { ConditionShape(value); });
  int offset = in.ConsumeBool() ? in.ConsumeIntegralInRange(0, 3) : in.ConsumeIntegral<int>();
  ExpectOnlyVariantErrors([&] { AddRangeCondition(where, field, value, offset, kind, fragment); });
  ExpectOnlyVariantErrors([&] { AddListCondition(where, field, value, fragment); });

  Variant params = in.ConsumeBool() ? Variant::ArrayOf({Variant("job"), value, Build(in, 1)}) : value;
  uint16_t index =
      in.ConsumeBool() ? in.ConsumeIntegralInRange<uint16_t>(0, 3) : in.ConsumeIntegral<uint16_t>();
  int32_t part = in.ConsumeBool() ? in.ConsumeIntegralInRange(-2, 10) : in.ConsumeIntegral<int32_t>();
  int32_t sub_part = in.ConsumeBool() ? in.ConsumeIntegralInRange(-2, 10) : in.ConsumeIntegral<int32_t>();
  ExpectOnlyVariantErrors([&] { GetVarParam(params, index, part, sub_part); });
}

void DriveStrings(FuzzedDataProvider& in) {
  std::string s = in.ConsumeRandomLengthString(256);
  std::string sep = in.ConsumeRandomLengthString(4);
  GetField(s, sep, in.ConsumeIntegralInRange(-2, 40));
  std::string token_text = s;
  TakeToken(token_text, sep);
  std::string result = "x";
  FormatDateStyle(in.ConsumeIntegralInRange(-1, 7), sep, result, Day(in));
  ParseYYYYMMDD(s.substr(0, 8));
  std::string new_text = in.ConsumeRandomLengthString(6);
  ReplaceAll(s, sep, new_text, in.ConsumeBool());
}

}  // namespace
}  // namespace qrv

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  if (in.ConsumeBool()) {
    qrv::DriveConditions(in);
  } else {
    qrv::DriveStrings(in);
  }
  return 0;
}
