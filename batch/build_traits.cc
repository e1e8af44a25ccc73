#include "batch/build_traits.h"

#include <cstddef>

namespace qrv {

namespace {

// The first build reads and converts with every rule (the defaults of the
// lower layers). The second build converts through the server's automation
// objects instead of a language library, asks the variable manager for the
// system information, stamps the run date and exports the closing balances
// of the year before as opening balances.
constexpr ProfileReaderRules kSecondProfileReader{
    .modes_from_initial_values = false,
    .looks_up_alias_server_name = false,
};

// In the order of the enumeration.
constexpr BuildTraits kBuilds[] = {
    {
        .build = Build::kFirst,
        .stamp_time = StampTime::kServerTime,
        .system_info = SystemInfoSource::kTallyService,
        .profile_reader = {},
        .opening_balances = OpeningBalancePeriod::kOpeningOfYear,
        .language = TextConversion::kLanguageLibrary,
        .converter = {},
        .progress_window = ProgressWindowSize::kCompact,
    },
    {
        .build = Build::kSecond,
        .stamp_time = StampTime::kRunDate,
        .system_info = SystemInfoSource::kVariableManager,
        .profile_reader = kSecondProfileReader,
        .opening_balances = OpeningBalancePeriod::kLastPeriodOfYearBefore,
        .language = TextConversion::kLanguageObjects,
        .converter =
            {
                .language = TextConversion::kLanguageObjects,
                .deep_conversion = false,
                .converts_button_hints = false,
                .profile_reader = kSecondProfileReader,
            },
        .progress_window = ProgressWindowSize::kLarge,
    },
};

constexpr size_t kBuildCount = sizeof kBuilds / sizeof kBuilds[0];

constexpr bool Consistent() {
  for (size_t i = 0; i < kBuildCount; ++i) {
    const BuildTraits& b = kBuilds[i];
    if (static_cast<size_t>(b.build) != i) return false;
    if (b.converter.language != b.language || b.converter.profile_reader != b.profile_reader) return false;
  }
  return true;
}
static_assert(Consistent(),
              "one entry per build, in the order of the enumeration; its converter agrees with it");

}  // namespace

const BuildTraits& BuildTraitsOf(Build build) {
  const auto index = static_cast<size_t>(build);
  return index < kBuildCount ? kBuilds[index] : kBuilds[0];
}

}  // namespace qrv
