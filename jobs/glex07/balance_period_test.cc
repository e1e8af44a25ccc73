/*
 * Checks the parameter lists that OpeningBalanceParams builds for both periods, and the year texts
 * it refuses.
 */
#include "jobs/glex07/balance_period.h"

#include <gtest/gtest.h>

#include "platform/exception.h"

namespace qrv::glex07 {
namespace {

// Joins the four values with commas, e.g. "2002,12,2002,12", so that each case compares a single
// string.
std::string Texts(const Variant& params) {
  std::string out;
  for (int i = 0; i <= 3; ++i) out += (i ? "," : "") + params.At(i).AsString();
  return out;
}

TEST(OpeningBalanceParamsTest, FirstBuildTakesPeriod00OfTheYear) {
  EXPECT_EQ(Texts(OpeningBalanceParams(OpeningBalancePeriod::kOpeningOfYear, Variant("2003"), "1")),
            "2003,00,2003,00");
  // The year is passed on as it is, even when it is not a number.
  EXPECT_EQ(Texts(OpeningBalanceParams(OpeningBalancePeriod::kOpeningOfYear, Variant("20X3"), "")),
            "20X3,00,20X3,00");
}

TEST(OpeningBalanceParamsTest, SecondBuildTakesTheLastPeriodOfTheYearBefore) {
  struct Case {
    const char* year;
    const char* sys016;
    const char* expected;
  } cases[] = {
      {"2003", "1", "2002,12,2002,12"},  {"2003", "0", "2002,13,2002,13"}, {"2003", "", "2002,13,2002,13"},
      {"2003", "1 ", "2002,13,2002,13"}, {"2000", "1", "1999,12,1999,12"}, {"+2003", "1", "2002,12,2002,12"},
      {"0", "1", "-1,12,-1,12"},
  };
  // Streaming c.year names the failing case. "+2003" is accepted because the leading plus is
  // skipped, and "0" gives "-1".
  for (const Case& c : cases) {
    EXPECT_EQ(
        Texts(OpeningBalanceParams(OpeningBalancePeriod::kLastPeriodOfYearBefore, Variant(c.year), c.sys016)),
        c.expected)
        << c.year;
  }
}

TEST(OpeningBalanceParamsTest, SecondBuildRefusesAYearThatIsNotADecimalNumber) {
  // "-2147483648" parses as a 32-bit integer but is refused because its year before would
  // overflow; "99999999999" is out of range for from_chars.
  for (const char* year : {"", "20X3", " 2003", "2003 ", "0x7D3", "2003.0", "99999999999", "-2147483648"}) {
    EXPECT_THROW(OpeningBalanceParams(OpeningBalancePeriod::kLastPeriodOfYearBefore, Variant(year), "1"),
                 Exception)
        << year;
  }
}

}  // namespace
}  // namespace qrv::glex07
