// The two builds of the batch plug-in and what differs between them.
//
// Both plug-ins are built from the same sources. Everything that differs
// between the builds stands in one table, one entry per build: code asks the
// entry ("does this build take the stamp time from the run date?"), never
// which build it is. Each plug-in chooses its entry once, at compile time
// (ThisBuild(), batch/this_build.h); the libraries that both plug-ins share
// (profile readers, UI library) are built once and take the entry, or the
// field they need, from their caller.
//
// Immutable, process-wide table; thread-safe.
#ifndef QRV_PLATFORM_BUILD_VARIANT_H_
#define QRV_PLATFORM_BUILD_VARIANT_H_

namespace qrv {

// The key of the table. The values cross the UI library's C interface as
// integers (batch/ui/status_window_api.h).
enum class Build {
  kFirst = 0,   // GLEX07S.so
  kSecond = 1,  // second-build/GLEX07S.so
};

// Where a stamped INSERT or UPDATE takes its time when the job sets none.
enum class StampTime {
  kServerTime,  // the database server's time, asked at each stamping
  kRunDate,     // the run's local date, "YYYYMMDD"
};

// Which service supplies the company's system information, and so what the
// first two service bits start.
enum class SystemInfoSource {
  kTallyService,     // bits 1 and 2 both start the tally service, which supplies it
  kVariableManager,  // bit 1 starts the variable manager, which supplies it; bit 2 the tally service alone
};

// The period whose balances the opening-balance file exports.
enum class OpeningBalancePeriod {
  kOpeningOfYear,           // period "00" of the accounting year
  kLastPeriodOfYearBefore,  // period "12" or "13" of the year before
};

// How texts written in Simplified characters become Traditional: for the
// forms' text converter, the progress window and the fixed texts of files.
enum class TextConversion {
  kLanguageLibrary,  // a translator over the language library
  kLanguageObjects,  // the automation objects "LingoS.Class1" (server) and "LingoC.Class1" (client)
};

// The progress window's design: the compact one, or the larger one with
// fonts of 16 pixels.
enum class ProgressWindowSize {
  kCompact,
  kLarge,
};

// One build's entry. Every field differs between the two builds.
struct BuildTraits {
  Build build;
  StampTime stamp_time;
  SystemInfoSource system_info;
  // Profile readers: whether the conversion modes are first computed from
  // the initial values (so that a read that stops early leaves them set),
  // and whether the server reader looks up the main alias's server name.
  bool convert_modes_before_reading;
  bool looks_up_alias_server_name;
  OpeningBalancePeriod opening_balances;
  TextConversion text_conversion;
  // Text converter: whether a form may be converted deeply (tab sets, tree
  // views and grids have rules), and whether "ButtonHint" is converted
  // besides "Hint".
  bool deep_conversion;
  bool converts_button_hints;
  ProgressWindowSize progress_window;
};

// The entry of a build; a value outside the enumeration gets the first
// build's entry.
const BuildTraits& BuildTraitsOf(Build build);

}  // namespace qrv

#endif  // QRV_PLATFORM_BUILD_VARIANT_H_
