// String and date helpers shared by the batch framework and the export job:
// splitting and rebuilding SQL and interface texts, dates carried as text of
// eight digits, and choosing between two variant values.
//
// Texts are UTF-8 std::strings. Positions are byte positions; a search for one
// text in another is a case-sensitive byte search, which in UTF-8 never matches
// inside a character. To trim a text removes its leading and trailing bytes of
// code 32 or less (TrimSpaceAndControls, platform/trim.h, included here for the
// callers). Case-insensitive comparison and upper-casing touch ASCII letters
// only. None of these functions raises for any text input.
//
// Free functions without state; safe to call from any thread.
#ifndef QRV_UTIL_LIB_STRS_H_
#define QRV_UTIL_LIB_STRS_H_

#include <string>
#include <string_view>

#include "platform/ascii_case.h"
#include "platform/datetime.h"
#include "platform/trim.h"
#include "platform/variant.h"

namespace qrv {

// The n-th field (counted from 1) of `s`, fields being the texts between
// occurrences of `sep`; the last field is everything after the last separator.
// Empty for n < 1 and for n beyond the last field. An empty separator is never
// found: n = 1 gives `s`, larger n give empty text.
std::string GetField(std::string_view s, std::string_view sep, int n);

// Returns the part of `s` before the first occurrence of `sep` and leaves in `s`
// what follows that occurrence. Without an occurrence returns all of `s` and
// leaves `s` empty.
std::string TakeToken(std::string& s, std::string_view sep);

// Writes `date` into `result` in the given style, the separator being the first
// character of `sep_text` (none when `sep_text` is empty):
//   1 YYYY-MM-DD, 2 MM-DD-YYYY, 3 DD-MM-YYYY,
//   4 year of the Republic of China era (year - 1911) in at least 2 digits, -MM-DD,
//   5 the same era year in at least 3 digits, -MM-DD.
// Date 0 (no date) gives empty text whatever the style; so does a day count
// outside the years 1 to 9999. For a real date, any other style leaves
// `result` unchanged.
void FormatDateStyle(int style, const std::string& sep_text, std::string& result, DateTime date);

// The date written as exactly eight characters YYYYMMDD; 0 for any text that is
// not eight characters long, has a part that is not a decimal number, a part of
// 0, or names no real date.
DateTime ParseYYYYMMDD(std::string_view s);

// A copy of `when_true` if `cond`, else a copy of `when_false`.
Variant IIf(bool cond, const Variant& when_true, const Variant& when_false);

// Replaces every occurrence of `old_text` in `s` by `new_text`, searching again
// from the start of the text after each replacement, so that a replacement that
// forms a new occurrence is replaced as well ("a$$$" with "$$" -> "$" gives
// "a$"). No replacement at all when `old_text` equals `new_text` without regard
// to ASCII case, or when `old_text` is empty. The result is trimmed when
// `trim_result` is true.
// When `new_text` contains `old_text`, searching from the start would never end;
// the search then continues after each inserted `new_text` instead, so every
// occurrence of the original text is replaced exactly once. Pairs whose
// replacements keep forming new occurrences (old "ab", new "bba" doubles the
// text with each "a" before a "b") are finished the same way once a large work
// budget is spent, so that every call ends.
std::string ReplaceAll(std::string s, std::string_view old_text, std::string_view new_text, bool trim_result);

// The text as HTML page text: "&", "<" and ">" become "&amp;", "&lt;" and
// "&gt;"; a text without them is returned unchanged (moved, not copied).
std::string EscapeHtmlText(std::string s);

}  // namespace qrv

#endif  // QRV_UTIL_LIB_STRS_H_
