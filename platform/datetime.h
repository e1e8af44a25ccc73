// Dates as day counts (days since 1899-12-30, the fraction being the time of
// day; 0 stands for "no date") and the local clock.
//
// Everything that stamps a time asks Now(), which reads the clock of the
// default Env (env/env.h), so that a test can set it.
#ifndef QRV_PLATFORM_DATETIME_H_
#define QRV_PLATFORM_DATETIME_H_

#include <string>

namespace qrv {

using DateTime = double;

struct DateParts {
  int year = 0, month = 0, day = 0;
  int hour = 0, minute = 0, second = 0, millisecond = 0;
};

// True and the day count when year/month/day name a real date of 1..9999.
bool TryEncodeDate(int year, int month, int day, DateTime& out);
DateParts DecodeDateTime(DateTime value);

// The current local date and time, to the millisecond.
DateTime Now();

// "YYYYMMDD" of the given moment.
std::string FormatYYYYMMDD(DateTime value);
// The system's short date and long time text: "YYYY-MM-DD HH:MM:SS".
std::string FormatDateTimeText(DateTime value);

}  // namespace qrv

#endif  // QRV_PLATFORM_DATETIME_H_
