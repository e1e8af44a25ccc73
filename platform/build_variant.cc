#include "platform/build_variant.h"

#include <cstddef>

namespace qrv {

namespace {

// In the order of the enumeration. The second build converts through the
// server's automation objects instead of a language library, asks the
// variable manager for the system information, stamps the run date and
// exports the closing balances of the year before as opening balances.
constexpr BuildTraits kBuilds[] = {
    {
        .build = Build::kFirst,
        .stamp_time = StampTime::kServerTime,
        .system_info = SystemInfoSource::kTallyService,
        .convert_modes_before_reading = true,
        .looks_up_alias_server_name = true,
        .opening_balances = OpeningBalancePeriod::kOpeningOfYear,
        .text_conversion = TextConversion::kLanguageLibrary,
        .deep_conversion = true,
        .converts_button_hints = true,
        .progress_window = ProgressWindowSize::kCompact,
    },
    {
        .build = Build::kSecond,
        .stamp_time = StampTime::kRunDate,
        .system_info = SystemInfoSource::kVariableManager,
        .convert_modes_before_reading = false,
        .looks_up_alias_server_name = false,
        .opening_balances = OpeningBalancePeriod::kLastPeriodOfYearBefore,
        .text_conversion = TextConversion::kLanguageObjects,
        .deep_conversion = false,
        .converts_button_hints = false,
        .progress_window = ProgressWindowSize::kLarge,
    },
};

constexpr bool InEnumerationOrder() {
  for (size_t i = 0; i < sizeof kBuilds / sizeof kBuilds[0]; ++i) {
    if (static_cast<size_t>(kBuilds[i].build) != i) return false;
  }
  return true;
}
static_assert(InEnumerationOrder(), "one entry per build, in the order of the enumeration");

}  // namespace

const BuildTraits& BuildTraitsOf(Build build) {
  const auto index = static_cast<size_t>(build);
  return index < sizeof kBuilds / sizeof kBuilds[0] ? kBuilds[index] : kBuilds[0];
}

}  // namespace qrv
