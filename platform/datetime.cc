/*
 * Converts between calendar dates and the DateTime day count with std::chrono, splits a day count
 * back into date and time parts, reads the local clock through Env, and formats the two texts.
 * TryEncodeDate and DecodeDateTime are inverses for whole days of the years 1 to 9999.
 */
#include "platform/datetime.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "platform/env/env.h"

namespace qrv {

namespace {

// Day 0 of the DateTime scale.
constexpr std::chrono::sys_days kEpoch{std::chrono::year{1899} / std::chrono::December / 30};

}  // namespace

bool TryEncodeDate(int year, int month, int day, DateTime& out) {
  // The range check comes first so that the unsigned casts below never see a negative value; ok()
  // then rejects days the month lacks. Example: 1900-03-01 encodes to 61, because 1900 has no
  // February 29.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31) return false;
  const std::chrono::year_month_day date{std::chrono::year{year},
                                         std::chrono::month{static_cast<unsigned>(month)},
                                         std::chrono::day{static_cast<unsigned>(day)}};
  if (!date.ok()) return false;
  out = static_cast<DateTime>((std::chrono::sys_days{date} - kEpoch).count());
  return true;
}

DateParts DecodeDateTime(DateTime value) {
  DateParts p;
  // Outside the years 1..9999 (and for NaN) there is no date to decode.
  if (!(value >= -693593.0 && value < 2958466.0)) return p;
  // floor keeps the time of day positive before the epoch: -1.25 is day -2 with fraction 0.75,
  // which is 1899-12-28 18:00.
  const double whole = std::floor(value);
  const double frac = value - whole;
  const std::chrono::year_month_day date{kEpoch + std::chrono::days{static_cast<long>(whole)}};
  p.year = static_cast<int>(date.year());
  p.month = static_cast<int>(static_cast<unsigned>(date.month()));
  p.day = static_cast<int>(static_cast<unsigned>(date.day()));
  long ms = std::lround(frac * 86400000.0);
  // A fraction just below 1 can round up to a full day; clamping it to 23:59:59.999 keeps the date
  // part unchanged.
  if (ms >= 86400000) ms = 86399999;
  p.hour = static_cast<int>(ms / 3600000);
  p.minute = static_cast<int>(ms / 60000 % 60);
  p.second = static_cast<int>(ms / 1000 % 60);
  p.millisecond = static_cast<int>(ms % 1000);
  return p;
}

DateTime Now() {
  const int64_t micros = Env::Default()->NowMicros();
  // Whole seconds rounded down, so that a time before 1970 keeps its
  // microseconds positive.
  time_t secs = static_cast<time_t>(micros / 1000000);
  int64_t usec = micros % 1000000;
  if (usec < 0) {
    --secs;
    usec += 1000000;
  }
  struct tm lt;
  localtime_r(&secs, &lt);
  DateTime date = 0;
  TryEncodeDate(lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday, date);
  double ms =
      ((lt.tm_hour * 60.0 + lt.tm_min) * 60.0 + lt.tm_sec) * 1000.0 + static_cast<double>(usec / 1000);
  return date + ms / 86400000.0;
}

std::string FormatYYYYMMDD(DateTime value) {
  DateParts p = DecodeDateTime(value);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", p.year, p.month, p.day);
  return buf;
}

std::string FormatDateTimeText(DateTime value) {
  DateParts p = DecodeDateTime(value);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute,
                p.second);
  return buf;
}

}  // namespace qrv
