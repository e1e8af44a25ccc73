/*
 * Builds the four bound values of the balance statement: either the accounting year with period
 * "00", or the year before with its last period, each pair given twice.
 */
#include "jobs/glex07/balance_period.h"

#include <charconv>
#include <cstdint>

#include "platform/exception.h"

namespace qrv::glex07 {

namespace {

// The year before, as decimal text: optional sign and digits only, within
// the range of a 32-bit integer.
std::string YearBefore(const std::string& year) {
  const char* first = year.data();
  const char* last = first + year.size();
  if (first != last && *first == '+') ++first;  // from_chars takes '-' only
  int32_t value = 0;
  auto [end, ec] = std::from_chars(first, last, value, 10);
  // INT32_MIN is refused because subtracting one from it would overflow, and end != last rejects
  // trailing text such as "2003 ".
  if (first == last || ec != std::errc() || end != last || value == INT32_MIN) {
    throw Exception("The accounting year \"" + year + "\" is not a decimal number");
  }
  return std::to_string(value - 1);
}

}  // namespace

Variant OpeningBalanceParams(OpeningBalancePeriod period, const Variant& accounting_year,
                             const std::string& sys016) {
  Variant params = Variant::Array(0, 3);
  if (period == OpeningBalancePeriod::kLastPeriodOfYearBefore) {
    const Variant year(YearBefore(accounting_year.AsString()));
    // SYS016 is compared exactly: only "1" gives "12", so "1 " or "" gives "13".
    const Variant period(sys016 == "1" ? "12" : "13");
    params.At(0) = year;
    params.At(1) = period;
    params.At(2) = year;
    params.At(3) = period;
  } else {
    params.At(0) = accounting_year;
    params.At(1) = Variant("00");
    params.At(2) = accounting_year;
    params.At(3) = Variant("00");
  }
  return params;
}

}  // namespace qrv::glex07
