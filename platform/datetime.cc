#include "platform/datetime.h"

#include <sys/time.h>

#include <cmath>
#include <cstdio>
#include <ctime>

namespace qrv {

namespace {

std::function<DateTime()>& ClockOverride() {
  static std::function<DateTime()> clock;
  return clock;
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Days from 0001-01-01 (day 1) to the given date, proleptic Gregorian.
long DayNumber(int y, int m, int d) {
  long n = 0;
  long yy = y - 1;
  n = yy * 365 + yy / 4 - yy / 100 + yy / 400;
  for (int i = 1; i < m; ++i) n += DaysInMonth(y, i);
  return n + d;
}

const long kEpoch = DayNumber(1899, 12, 30);

}  // namespace

bool TryEncodeDate(int year, int month, int day, DateTime& out) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  if (day > DaysInMonth(year, month)) return false;
  out = static_cast<DateTime>(DayNumber(year, month, day) - kEpoch);
  return true;
}

DateParts DecodeDateTime(DateTime value) {
  DateParts p;
  // Outside the years 1..9999 (and for NaN) there is no date to decode.
  if (!(value > -693594.0 && value < 2958466.0)) return p;
  double whole = std::floor(value);
  double frac = value - whole;
  long days = static_cast<long>(whole) + kEpoch;  // day number from 0001-01-01
  if (days < 1) return p;
  // Walk years in 400/100/4/1 cycles.
  long d = days - 1;
  long y400 = d / 146097;
  d %= 146097;
  long y100 = d / 36524;
  if (y100 == 4) y100 = 3;
  d -= y100 * 36524;
  long y4 = d / 1461;
  d %= 1461;
  long y1 = d / 365;
  if (y1 == 4) y1 = 3;
  d -= y1 * 365;
  p.year = static_cast<int>(y400 * 400 + y100 * 100 + y4 * 4 + y1 + 1);
  p.month = 1;
  while (d >= DaysInMonth(p.year, p.month)) {
    d -= DaysInMonth(p.year, p.month);
    ++p.month;
  }
  p.day = static_cast<int>(d) + 1;
  long ms = std::lround(frac * 86400000.0);
  if (ms >= 86400000) ms = 86399999;
  p.hour = static_cast<int>(ms / 3600000);
  p.minute = static_cast<int>(ms / 60000 % 60);
  p.second = static_cast<int>(ms / 1000 % 60);
  p.millisecond = static_cast<int>(ms % 1000);
  return p;
}

DateTime Now() {
  if (ClockOverride()) return ClockOverride()();
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  struct tm lt;
  time_t secs = tv.tv_sec;
  localtime_r(&secs, &lt);
  DateTime date = 0;
  TryEncodeDate(lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday, date);
  double ms = ((lt.tm_hour * 60.0 + lt.tm_min) * 60.0 + lt.tm_sec) * 1000.0 + tv.tv_usec / 1000;
  return date + ms / 86400000.0;
}

void SetClockForTesting(std::function<DateTime()> clock) { ClockOverride() = std::move(clock); }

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
