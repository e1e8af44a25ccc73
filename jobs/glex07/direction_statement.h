// DirectionStatement: the direction look-up of the opening-balance writer
// (direction_lookup.h) as the direction statement (MA019 of the account
// :MA001), run once per account: prepared on the first look-up, re-bound for
// each, closed with the object.
//
// Borrows its query, which must outlive it; one thread at a time.
#ifndef QRV_JOBS_GLEX07_DIRECTION_STATEMENT_H_
#define QRV_JOBS_GLEX07_DIRECTION_STATEMENT_H_

#include "jobs/glex07/direction_lookup.h"
#include "platform/db/database.h"

namespace qrv::glex07 {

class DirectionStatement final : public DirectionLookup {
 public:
  explicit DirectionStatement(db::Query& query) : query_(query) {}
  ~DirectionStatement() override;
  DirectionStatement(const DirectionStatement&) = delete;
  DirectionStatement& operator=(const DirectionStatement&) = delete;

  int64_t Of(std::string_view code) const override;

 private:
  db::Query& query_;
  // Found on the first look-up; the query is the look-up's own state.
  mutable bool prepared_ = false;
  mutable int f_direction_ = -1;
};

}  // namespace qrv::glex07

#endif  // QRV_JOBS_GLEX07_DIRECTION_STATEMENT_H_
