/*
 * Loads each account's MA019 into a map keyed by MA001 and answers look-ups from it. A failed
 * integer conversion is stored with its row and rethrown by Of only when that code is asked for.
 */
#include "jobs/glex07/account_directions.h"

#include "platform/db/database.h"
#include "platform/exception.h"

namespace qrv::glex07 {

void AccountDirections::Read(db::Query& query) {
  directions_.clear();
  const int f_code = query.FieldIndex("MA001"), f_direction = query.FieldIndex("MA019");
  for (; !query.Eof(); query.Next()) {
    Direction d;
    try {
      // The conversion error is caught so that the read goes on to the later rows.
      d.value = query.FieldAt(f_direction).AsInteger();
    } catch (const DBEngineError& e) {
      d.error = e.what();
    }
    directions_.try_emplace(query.FieldAt(f_code).AsString(), std::move(d));
  }
}

int64_t AccountDirections::Of(std::string_view code) const {
  const auto it = directions_.find(code);
  if (it == directions_.end()) return 0;
  if (!it->second.error.empty()) throw DBEngineError(it->second.error);
  return it->second.value;
}

}  // namespace qrv::glex07
