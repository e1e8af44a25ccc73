// The value formats that the records of the three data files share: quoted
// texts (written as stored, no escaping) and dates (a stored YYYYMMDD as
// YYYY-MM-DD). Numbers use AppendFloat (platform/float_format.h).
#ifndef QRV_JOBS_GLEX07_RECORD_FORMAT_H_
#define QRV_JOBS_GLEX07_RECORD_FORMAT_H_

#include <string>
#include <string_view>

namespace qrv::glex07 {

inline constexpr char kTab = '\t';

inline void AppendQuoted(std::string& out, std::string_view text) {
  out += '"';
  out += text;
  out += '"';
}

// A stored YYYYMMDD date as YYYY-MM-DD; empty when it is not a valid date.
std::string DateText(std::string_view stored);

}  // namespace qrv::glex07

#endif  // QRV_JOBS_GLEX07_RECORD_FORMAT_H_
