// The period whose balances the opening-balance file exports, as the
// parameter list of the balance statement (bound in order to :MB002, :MB003,
// :MB002, :MB003).
//
// `period` says which: period "00" of the accounting year, the
// year's opening balances, or the last period of the year before, "12" when
// the company keeps twelve periods (system information SYS016 "1"), else "13".
#ifndef QRV_JOBS_GLEX07_BALANCE_PERIOD_H_
#define QRV_JOBS_GLEX07_BALANCE_PERIOD_H_

#include <string>

#include "batch/build_traits.h"
#include "platform/variant.h"

namespace qrv::glex07 {

// The four parameter values for the accounting year (as the job holds it)
// and SYS016. Where the year before is asked for, a year that is not a
// decimal number raises qrv::Exception naming it.
Variant OpeningBalanceParams(OpeningBalancePeriod period, const Variant& accounting_year,
                             const std::string& sys016);

}  // namespace qrv::glex07

#endif  // QRV_JOBS_GLEX07_BALANCE_PERIOD_H_
