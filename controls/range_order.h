// Range value ordering: when the focus leaves a selection panel, the panel
// tidies its begin and end texts and puts them in ascending order according to
// its value type, so that a begin larger than the end is exchanged rather than
// giving an empty range. The rules here need no user interface; the panel
// passes its texts and settings and writes both texts back.
//
// Free functions without state. Byte-wise text comparison reads the system's
// code page from the registry file at each call; safe to call from any thread.
#ifndef QRV_CONTROLS_RANGE_ORDER_H_
#define QRV_CONTROLS_RANGE_ORDER_H_

#include <string>
#include <string_view>

#include "platform/datetime.h"

namespace qrv {

// How the two texts of a range are compared.
enum TValueType { vt_String, vt_Number, vt_Date, vt_Time, vt_Float, vt_OtherMask };

// The order of the parts of a date text. dt_YYMMDD and dt_YYYMMDD carry years
// of the Republic of China era (year + 1911).
enum TDateType { dt_NoneCare, dt_YYYYMMDD, dt_MMDDYYYY, dt_DDMMYYYY, dt_YYMMDD, dt_YYYMMDD };

// The panel's settings at the moment of the call.
struct RangeOrderSettings {
  std::string mask;  // the begin edit's mask; a leading "!" keeps typed blanks
  TValueType value_type = vt_String;
  bool auto_change_date_site = true;  // vt_Date: whether dates are ordered at all
  TDateType date_type = dt_NoneCare;
  std::string date_sign = "/";  // separator between date parts
  std::string blank_text;       // what an empty edit shows under the mask
  bool use_discard = false;     // a text equal to `discard` exempts the range
  std::string discard;
};

// Trims both texts (unless the mask begins with "!") and exchanges them when
// the begin value is greater than the end value:
//   vt_String, vt_Time  bytes compared in the system's code page;
//   vt_Number           whole numbers (0 when unreadable);
//   vt_Date             dates read by ReadRangeDate, or bytes for dt_NoneCare;
//                       nothing when auto_change_date_site is false;
//   vt_Float            decimal numbers (0 when unreadable);
//   vt_OtherMask        never exchanged.
// For vt_String, vt_Time and vt_Date a text equal to `blank_text`, or (with
// `use_discard`) a trimmed text equal to `discard`, prevents the exchange. An
// empty text prevents it for every type.
void OrderRange(std::string& begin, std::string& end, const RangeOrderSettings& settings);

// The date written in `text` with parts in `date_type` order separated by
// `date_sign`; a text of year and month only gets day 1. 0 when the text is
// empty or equals `blank_text` (both trimmed), does not have one or two
// separators, has a part that is not a whole number, or names no real date.
DateTime ReadRangeDate(std::string_view text, TDateType date_type, std::string_view date_sign,
                       std::string_view blank_text);

// Occurrences of `separator` in `text`, found left to right without overlap;
// 0 for an empty separator.
int CountSeparators(std::string_view text, std::string_view separator);

}  // namespace qrv

#endif  // QRV_CONTROLS_RANGE_ORDER_H_
