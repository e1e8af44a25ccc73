// DirectionLookup: the balance direction of an account (ACTMA.MA019 read as
// an integer: 1 debit, -1 credit), by which the opening-balance writer signs
// each balance.
//
// The writer asks through this interface only, so that how a direction is
// found (a statement per account, or the directions of the whole chart read
// at once) can change without the writer. One thread at a time.
#ifndef QRV_JOBS_GLEX07_DIRECTION_LOOKUP_H_
#define QRV_JOBS_GLEX07_DIRECTION_LOOKUP_H_

#include <cstdint>
#include <string_view>

namespace qrv::glex07 {

class DirectionLookup {
 public:
  virtual ~DirectionLookup() = default;
  // The direction of the account `code`; 0 when the account has no row or
  // its direction is null. Raises what the look-up raises.
  virtual int64_t Of(std::string_view code) const = 0;
};

}  // namespace qrv::glex07

#endif  // QRV_JOBS_GLEX07_DIRECTION_LOOKUP_H_
