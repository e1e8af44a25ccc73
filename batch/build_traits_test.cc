// The table of what differs between the two builds: each difference with its
// value in the first and in the second build.
#include "batch/build_traits.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace qrv {
namespace {

// Flags become names so that every row compares strings.
const char* YesNo(bool b) { return b ? "yes" : "no"; }

// Each row reads one difference from an entry and names its value. A failure is tagged with the
// row's difference, checked for both builds.
TEST(BuildTraitsTest, EachDifferenceForBothBuilds) {
  // A difference as an observable value of the entry: a name for each value.
  struct Row {
    const char* difference;
    std::function<std::string(const BuildTraits&)> value;
    const char* first;
    const char* second;
  };
  const Row rows[] = {
      {"stamp time",
       [](const BuildTraits& b) { return b.stamp_time == StampTime::kRunDate ? "run date" : "server time"; },
       "server time", "run date"},
      {"system information",
       [](const BuildTraits& b) {
         return b.system_info == SystemInfoSource::kVariableManager ? "variable manager" : "tally service";
       },
       "tally service", "variable manager"},
      {"conversion modes from the initial values",
       [](const BuildTraits& b) { return YesNo(b.profile_reader.modes_from_initial_values); }, "yes", "no"},
      {"server name of the main alias looked up",
       [](const BuildTraits& b) { return YesNo(b.profile_reader.looks_up_alias_server_name); }, "yes", "no"},
      {"opening balances",
       [](const BuildTraits& b) {
         return b.opening_balances == OpeningBalancePeriod::kLastPeriodOfYearBefore
                    ? "last period of year before"
                    : "period 00";
       },
       "period 00", "last period of year before"},
      {"language",
       [](const BuildTraits& b) {
         return b.language == TextConversion::kLanguageObjects ? "language objects" : "language library";
       },
       "language library", "language objects"},
      {"deep conversion (tab sets, tree views, grids)",
       [](const BuildTraits& b) { return YesNo(b.converter.deep_conversion); }, "yes", "no"},
      {"ButtonHint converted", [](const BuildTraits& b) { return YesNo(b.converter.converts_button_hints); },
       "yes", "no"},
      {"progress window",
       [](const BuildTraits& b) {
         // Read through ProgressWindow(), which pairs the entry's size with its converter rules.
         return b.ProgressWindow().size == ProgressWindowSize::kLarge ? "large" : "compact";
       },
       "compact", "large"},
  };
  const BuildTraits& first = BuildTraitsOf(Build::kFirst);
  const BuildTraits& second = BuildTraitsOf(Build::kSecond);
  for (const Row& r : rows) {
    EXPECT_EQ(r.value(first), r.first) << r.difference;
    EXPECT_EQ(r.value(second), r.second) << r.difference;
  }
}

TEST(BuildTraitsTest, EachEntryIsItsBuildsAndAnUnknownBuildGetsTheFirst) {
  EXPECT_EQ(BuildTraitsOf(Build::kFirst).build, Build::kFirst);
  EXPECT_EQ(BuildTraitsOf(Build::kSecond).build, Build::kSecond);
  // The same address proves the fallback is the first entry itself, not a copy. Both 7 and -1 lie
  // outside the enumeration: -1 cast to size_t becomes the largest value, so it fails the index
  // check.
  EXPECT_EQ(&BuildTraitsOf(static_cast<Build>(7)), &BuildTraitsOf(Build::kFirst));
  EXPECT_EQ(&BuildTraitsOf(static_cast<Build>(-1)), &BuildTraitsOf(Build::kFirst));
}

}  // namespace
}  // namespace qrv
