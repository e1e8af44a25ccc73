#include "util/conditions.h"

#include <algorithm>
#include <climits>

#include "util/lib_strs.h"

namespace qrv {

namespace {

// The text enclosed in single quotes, each embedded single quote doubled, so
// that a value can never end the SQL literal early.
std::string QuotedStr(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 2);
  out += '\'';
  for (char c : s) {
    if (c == '\'') out += '\'';
    out += c;
  }
  out += '\'';
  return out;
}

// Element i of an array converted to text; empty text when the element is
// missing (outside the bounds, or the array is not one-dimensional) or cannot
// be converted (Null, a nested array).
std::string GuardedElementText(const Variant& array, int i) {
  try {
    return array.At(i).AsString();
  } catch (const Exception&) {
    return std::string();
  }
}

void Append(std::string& where, const std::string& fragment) {
  if (where.empty()) {
    where = "Where ";
  } else {
    where += " and ";
  }
  where += fragment;
}

// Element 0 of an array as the text compared with the two marks. Empty and
// Null are no mark, so an array led by them is a plain pair; other elements
// that cannot be converted (a nested array) raise the conversion error.
std::string MarkOf(const Variant& array) {
  const Variant& first = array.At(0);
  if (first.IsEmptyOrNull()) return std::string();
  return first.AsString();
}

// The sub-part rule of GetVarParam for X, element `part` of a condition.
Variant SubPartOf(const Variant& x, int32_t sub_part) {
  if (sub_part == -1) return x;
  if (x.IsArray()) {
    int h = x.HighBound();
    if (sub_part < 0) sub_part = 0;
    if (sub_part > h) sub_part = h;
    return x.At(sub_part);
  }
  if (x.IsEmptyOrNull()) return Variant(std::string());
  return x;
}

}  // namespace

Variant GetVarParam(const Variant& params, uint16_t index, int32_t part, int32_t sub_part) {
  if (!params.IsArray()) {
    throw VariantConvertError(std::string("Invalid variant type: parameters of type ") +
                              Variant::TypeName(params.type()) + " are not an array");
  }
  const Variant& e = params.At(index);
  if (part == -1) return e;
  if (!e.IsArray()) {
    if (e.IsEmptyOrNull()) return Variant(std::string());
    return e;
  }
  const int h = e.HighBound();
  const std::string mark = MarkOf(e);
  if (mark == ListMark || mark == RangeMark) {
    if (part == 0) part = 1;
    if (part > h) part = h;
    if (mark == RangeMark) return e.At(part);
  }
  return SubPartOf(e.At(part), sub_part);
}

int ConditionShape(const Variant& value) {
  if (!value.IsArray()) return -1;
  const std::string mark = MarkOf(value);
  if (mark == RangeMark) return 0;
  if (mark == ListMark) return 1;
  return -1;
}

void AddWhereCondition(std::string& where, std::string_view field_name, const Variant& value, int field_kind,
                       std::string& fragment) {
  fragment.clear();
  switch (ConditionShape(value)) {
    case 0:
      AddRangeCondition(where, field_name, value, 1, field_kind, fragment);
      break;
    case 1:
      AddListCondition(where, field_name, value, fragment);
      break;
    default:
      AddRangeCondition(where, field_name, value, 0, field_kind, fragment);
      break;
  }
}

void AddRangeCondition(std::string& where, std::string_view field_name, const Variant& value, int offset,
                       int field_kind, std::string& fragment) {
  fragment.clear();
  if (field_kind != 1 && field_kind != 2 && field_kind != 3) return;
  const bool quoted = field_kind == 1;
  std::string b;
  std::string e;
  if (value.IsArray()) {
    b = GuardedElementText(value, offset);
    if (offset < INT_MAX) e = GuardedElementText(value, offset + 1);
    if (!quoted) {
      b = TrimSpaceAndControls(b);
      e = TrimSpaceAndControls(e);
    }
  } else if (!value.IsEmptyOrNull()) {
    if (quoted) {
      b = value.AsString();
    } else {
      try {
        b = TrimSpaceAndControls(value.AsString());
      } catch (const Exception&) {
        b.clear();
      }
    }
  }
  if (b.empty() && e.empty()) return;

  const std::string f(field_name);
  auto q = [quoted](const std::string& s) { return quoted ? QuotedStr(s) : s; };
  if (!b.empty() && !e.empty()) {
    if (b == e) {
      fragment = " (" + f + "=" + q(b) + ") ";
    } else {
      fragment = " (" + f + " Between " + q(b) + " and " + q(e) + ") ";
    }
  } else if (!b.empty()) {
    fragment = " (" + f + (quoted ? ">= " : ">=") + q(b) + ")";
  } else {
    fragment = " (" + f + (quoted ? "<= " : "<=") + q(e) + " OR " + f + " IS NULL )";
  }
  Append(where, fragment);
}

void AddListCondition(std::string& where, std::string_view field_name, const Variant& value,
                      std::string& fragment) {
  fragment.clear();
  // List values are quoted with embedded single quotes doubled, as every other
  // value written into a clause is; a quote inside a chosen value would
  // otherwise end the literal and let the rest of the value run as SQL.
  std::string list;
  auto add = [&list](const std::string& t) {
    if (t.empty()) return;
    if (!list.empty()) list += ", ";
    list += QuotedStr(t);
  };
  if (value.IsArray()) {
    // Items are elements 1..high. Indexes below the low bound (and every index
    // of a two-dimensional array) name no element and add nothing, so they are
    // not visited one by one.
    if (value.DimCount() == 1) {
      const int64_t first = std::max<int64_t>(1, value.LowBound());
      for (int64_t i = first; i <= value.HighBound(); ++i) {
        const Variant& item = value.At(static_cast<int>(i));
        if (item.IsArray()) {
          add(GuardedElementText(item, 0));
        } else if (!item.IsEmptyOrNull()) {
          add(item.AsString());
        }
      }
    }
  } else if (!value.IsEmptyOrNull()) {
    add(value.AsString());
  }
  if (list.empty()) return;
  fragment = "(" + std::string(field_name) + " IN (" + list + "))";
  Append(where, fragment);
}

}  // namespace qrv
