// Selection conditions: the condition values that client controls hand to
// batch jobs inside a job's parameter array, the reader that takes parameters
// and parts of conditions out of such an array, and the builder that turns one
// condition into a fragment of an SQL WHERE clause.
//
// A condition value is a Variant of one of five shapes:
//   absent       Empty or Null: no condition;
//   plain value  a scalar: from this value on;
//   plain pair   a one-dimensional array whose element 0 is not a mark:
//                element 0 = begin, element 1 = end;
//   range form   element 0 = RangeMark: element 1 = begin, element 2 = end;
//   list form    element 0 = ListMark: elements 1..high are the chosen values,
//                each a scalar or a row (an array whose element 0 is the value).
// Arrays are read at element indexes 0, 1, 2 and 1..high; the low bound is not
// consulted, so an array without such an element reads as missing there.
//
// Field names are written into SQL verbatim; values are quoted as described at
// each function. Free functions without state; safe to call from any thread.
#ifndef QRV_UTIL_CONDITIONS_H_
#define QRV_UTIL_CONDITIONS_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/variant.h"

namespace qrv {

// Element 0 of a range form: the one-character text of code 4.
inline constexpr std::string_view RangeMark{"\x04", 1};
// Element 0 of a list form: the one-character text of code 5.
inline constexpr std::string_view ListMark{"\x05", 1};

// Reads one parameter, or a part of a condition, out of the parameter array
// `params`.
//   part = -1: element `index` exactly as stored.
//   Otherwise, with E = element `index`:
//     E not an array: empty text if E is Empty or Null, else E.
//     E a list or range form: `part` 0 counts as 1 and a `part` above E's high
//       bound as that bound; a list item is then read by the sub-part rule, a
//       range element is returned as stored.
//     E a plain pair: element `part` by the sub-part rule, without clamping.
//   Sub-part rule for X: `sub_part` = -1 gives X; for an array X a negative
//   `sub_part` counts as 0 and one above X's high bound as that bound; a
//   non-array X gives empty text when Empty or Null, else X.
// Throws VariantBoundsError for an `index` outside `params` and for a `part` or
// `sub_part` that addresses a missing element where no clamping applies;
// VariantConvertError when `params` is not an array or the element 0 of E cannot
// be converted to text (Empty and Null there make E a plain pair).
Variant GetVarParam(const Variant& params, uint16_t index, int32_t part, int32_t sub_part);

// -1 for a non-array value or a plain pair, 0 for a range form, 1 for a list
// form. An array whose element 0 is Empty or Null is a plain pair. Throws
// VariantBoundsError when an array has no element 0, and VariantConvertError
// when its element 0 cannot be converted to text (a nested array).
int ConditionShape(const Variant& value);

// Appends the WHERE fragment of condition `value` on column `field_name` to
// `where` and returns it in `fragment` (empty when the condition produces
// nothing, `where` then unchanged). `field_kind` 1 writes quoted values, 2 and 3
// unquoted (trimmed) numbers, any other kind produces no range condition; list
// forms are always quoted. A non-empty `where` gets " and " before the fragment,
// an empty one "Where ". Throws as ConditionShape does; for `field_kind` 1 a
// plain value that cannot be converted to text throws VariantConvertError.
void AddWhereCondition(std::string& where, std::string_view field_name, const Variant& value, int field_kind,
                       std::string& fragment);

// The range builder behind AddWhereCondition: begin = element `offset`, end =
// element `offset` + 1 of an array (a missing, Empty, Null or unconvertible
// element is a blank side), or begin = a scalar `value` and a blank end.
// Produces " (F=b) ", " (F Between b and e) ", " (F>= b)", " (F<= e OR F IS NULL )"
// (kind 1, values in single quotes with embedded quotes doubled) or
// " (F>=b)", " (F<=e OR F IS NULL )" (kinds 2 and 3). `fragment` receives the
// appended fragment, empty text when nothing was produced.
void AddRangeCondition(std::string& where, std::string_view field_name, const Variant& value, int offset,
                       int field_kind, std::string& fragment);

// The list builder behind AddWhereCondition: "(F IN ('a', 'b'))" from the
// non-empty items 1..high of an array (element 0 of a row item), or from a
// non-empty scalar `value`. Items keep their order and duplicates; embedded
// single quotes are doubled. `fragment` receives the appended fragment, empty
// text when nothing was produced.
void AddListCondition(std::string& where, std::string_view field_name, const Variant& value,
                      std::string& fragment);

}  // namespace qrv

#endif  // QRV_UTIL_CONDITIONS_H_
