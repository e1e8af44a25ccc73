// The value forms of the interface files as a reader checks them: numbers in
// the general number format, dates, and the fixed names of the description
// file in either script. Pure functions; thread-safe.
#ifndef QRV_HOST_VALIDATE_FIELD_TEXT_H_
#define QRV_HOST_VALIDATE_FIELD_TEXT_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace qrv::validate {

// Whether text is a number as the export writes them: an optional "-",
// digits, optionally "." and digits, optionally "E" with an optional sign
// and digits ("1500.25", "-200", "0", "1E15", "1.5E-5").
bool IsNumberText(std::string_view text);

// A calendar date as a day count (days since 1970-01-01; negative before).
int64_t DaysFromCivil(int year, unsigned month, unsigned day);
void CivilFromDays(int64_t days, int& year, unsigned& month, unsigned& day);

// "YYYY-MM-DD" of a real calendar date; false otherwise.
bool ParseIsoDate(std::string_view text, int64_t& days);
// "YYYYMMDD" of a real calendar date; false otherwise.
bool ParseCompactDate(std::string_view text, int64_t& days);
// The day count as "YYYY-MM-DD".
std::string IsoDate(int64_t days);

// A fixed name of the description file (section, key, type or field name)
// with its Traditional characters replaced by the Simplified ones, so that
// the names of a Big5 set, whose fixed texts are Traditional, are recognised
// by the same keys as those of a GBK set. Only the characters that occur in
// those names are folded; any other text comes back unchanged.
std::string FoldName(std::string_view utf8);

}  // namespace qrv::validate

#endif  // QRV_HOST_VALIDATE_FIELD_TEXT_H_
