// AccountDirections: the balance direction of an account (ACTMA.MA019 read
// as an integer: 1 debit, -1 credit), by which the opening-balance writer
// signs each balance.
//
// The writer asks through this interface only, so that how a direction is
// found (a statement per account today) can change without the writer.
// DirectionStatement borrows its query; one thread at a time.
#ifndef QRV_JOBS_GLEX07_ACCOUNT_DIRECTIONS_H_
#define QRV_JOBS_GLEX07_ACCOUNT_DIRECTIONS_H_

#include <cstdint>
#include <string>

#include "platform/db/database.h"

namespace qrv::glex07 {

class AccountDirections {
 public:
  virtual ~AccountDirections() = default;
  // The direction of the account `code`; 0 when the account has no row or
  // its direction is null. Raises what the look-up raises.
  virtual int64_t Of(const std::string& code) = 0;
};

// The direction statement (MA019 of the account :MA001) run once per
// account: prepared on the first look-up, re-bound for each, closed with the
// object.
class DirectionStatement : public AccountDirections {
 public:
  explicit DirectionStatement(db::Query& query) : query_(query) {}
  ~DirectionStatement() override;
  DirectionStatement(const DirectionStatement&) = delete;
  DirectionStatement& operator=(const DirectionStatement&) = delete;

  int64_t Of(const std::string& code) override;

 private:
  db::Query& query_;
  bool prepared_ = false;
  int f_direction_ = -1;
};

}  // namespace qrv::glex07

#endif  // QRV_JOBS_GLEX07_ACCOUNT_DIRECTIONS_H_
