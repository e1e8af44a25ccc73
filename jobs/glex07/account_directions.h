// AccountDirections: the balance direction (MA019) of every account of the
// chart, read by one statement in the export's snapshot, for the
// opening-balance writer, which asks it for each balance row instead of
// asking the server once per account.
//
// A look-up gives what the per-account statement gave: MA019 as an integer,
// 0 for a null and for a code not in the chart (codes compare exactly, as the
// statement's key does). A value that is no whole number raises on its
// look-up, not on the read, so only an account the writer needs fails it.
// Built once per file; single-threaded.
#ifndef QRV_JOBS_GLEX07_ACCOUNT_DIRECTIONS_H_
#define QRV_JOBS_GLEX07_ACCOUNT_DIRECTIONS_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "jobs/glex07/direction_lookup.h"

namespace qrv::db {
class Query;
}

namespace qrv::glex07 {

class AccountDirections : public DirectionLookup {
 public:
  // Reads MA001 and MA019 of every row of the open query to its end; an
  // account listed twice keeps its first row.
  void Read(db::Query& query);
  // MA019 of code; raises the read's error for a value that is no whole
  // number.
  int64_t Of(std::string_view code) const override;

 private:
  struct Direction {
    int64_t value = 0;
    std::string error;  // why the value cannot be read as an integer; empty when it can
  };
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>()(s); }
  };
  std::unordered_map<std::string, Direction, Hash, std::equal_to<>> directions_;
};

}  // namespace qrv::glex07

#endif  // QRV_JOBS_GLEX07_ACCOUNT_DIRECTIONS_H_
