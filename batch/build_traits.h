// Everything that differs between the two builds of the plug-in, one entry
// per build: where the stamp time comes from, which service supplies the
// system information, how the profiles are read, which period the opening
// balances are, how texts become Traditional (the language object and the
// forms' converter rules) and the progress window's size. Code asks the
// entry ("does this build stamp the run date?"), never which build it is.
//
// Each plug-in chooses its entry once (ThisBuild(), batch/this_build.h). The
// layers below the framework know nothing of builds: the profile readers, the
// converter and the progress window take their rules from their caller
// (profile/reader_rules.h, codepage/converter_rules.h,
// batch/ui/status_window_api.h); the job reads its row here.
//
// Immutable, process-wide table; thread-safe.
#ifndef QRV_BATCH_BUILD_TRAITS_H_
#define QRV_BATCH_BUILD_TRAITS_H_

#include "batch/ui/status_window_api.h"
#include "codepage/converter_rules.h"
#include "profile/reader_rules.h"

namespace qrv {

// The key of the table.
enum class Build {
  kFirst,   // GLEX07S.so
  kSecond,  // second-build/GLEX07S.so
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

// The period whose balances the export's opening-balance file holds.
enum class OpeningBalancePeriod {
  kOpeningOfYear,           // period "00" of the accounting year
  kLastPeriodOfYearBefore,  // period "12" or "13" of the year before
};

struct BuildTraits {
  Build build;
  StampTime stamp_time;
  SystemInfoSource system_info;
  // The server profile's reader when the session connects.
  ProfileReaderRules profile_reader;
  OpeningBalancePeriod opening_balances;
  // The fixed texts of files and the progress window convert through this.
  TextConversion language;
  // The forms' text converter; its language and profile reading are the
  // entry's own (the table checks that they agree).
  ConverterRules converter;
  ProgressWindowSize progress_window;

  // What the progress window is made with.
  ProgressWindowRules ProgressWindow() const { return {progress_window, converter}; }
};

// The entry of a build; a value outside the enumeration gets the first
// build's entry.
const BuildTraits& BuildTraitsOf(Build build);

}  // namespace qrv

#endif  // QRV_BATCH_BUILD_TRAITS_H_
