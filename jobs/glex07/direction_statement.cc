#include "jobs/glex07/direction_statement.h"

#include <string>

#include "platform/variant.h"

namespace qrv::glex07 {

DirectionStatement::~DirectionStatement() {
  try {
    query_.Close();
  } catch (...) {
    // Closing is tidying; the session closes its queries in any case.
  }
}

int64_t DirectionStatement::Of(std::string_view code) const {
  if (!prepared_) {
    query_.Prepare();
    prepared_ = true;
  }
  query_.Close();
  query_.SetParam(0, Variant(std::string(code)));
  query_.Open();
  if (f_direction_ < 0) f_direction_ = query_.FieldIndex("MA019");
  return query_.Eof() ? 0 : query_.FieldAt(f_direction_).AsInteger();
}

}  // namespace qrv::glex07
