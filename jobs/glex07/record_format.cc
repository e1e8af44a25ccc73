/*
 * Converts stored YYYYMMDD dates to the dash-separated form, empty when parsing gives zero.
 */
#include "jobs/glex07/record_format.h"

#include "util/lib_strs.h"

namespace qrv::glex07 {

std::string DateText(std::string_view stored) {
  const DateTime d = ParseYYYYMMDD(stored);
  if (d == 0) return "";
  std::string text;
  FormatDateStyle(1, "-", text, d);
  return text;
}

}  // namespace qrv::glex07
