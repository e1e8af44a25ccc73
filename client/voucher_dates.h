// The voucher dates of a company's ledger, for the client's look-up window:
// read through the installation's server profile and database alias, as the
// batch framework connects (registry file named by QRV_REGISTRY).
#ifndef QRV_CLIENT_VOUCHER_DATES_H_
#define QRV_CLIENT_VOUCHER_DATES_H_

#include <string>
#include <vector>

namespace qrv {

// The distinct voucher dates (YYYYMMDD) of company database `database`,
// ascending. Raises qrv::Exception naming the profile, alias or database
// when the installation cannot be read or the database not queried.
std::vector<std::string> ReadVoucherDates(const std::string& database);

}  // namespace qrv

#endif  // QRV_CLIENT_VOUCHER_DATES_H_
