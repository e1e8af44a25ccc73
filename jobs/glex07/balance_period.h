// The period whose balances the opening-balance file exports, as the
// parameter list of the balance statement (bound in order to :MB002, :MB003,
// :MB002, :MB003).
//
// First build: period "00" of the accounting year, the year's opening
// balances. Second build: the last period of the year before, "12" when the
// company keeps twelve periods (system information SYS016 "1"), else "13".
#ifndef QRV_JOBS_GLEX07_BALANCE_PERIOD_H_
#define QRV_JOBS_GLEX07_BALANCE_PERIOD_H_

#include <string>

#include "platform/build_variant.h"
#include "platform/variant.h"

namespace qrv::glex07 {

// The four parameter values for the accounting year (as the job holds it)
// and SYS016. The second build raises qrv::Exception naming the year when it
// is not a decimal number.
Variant OpeningBalanceParams(Build build, const Variant& accounting_year, const std::string& sys016);

}  // namespace qrv::glex07

#endif  // QRV_JOBS_GLEX07_BALANCE_PERIOD_H_
