// ScopedStatement: closes a query and clears its statement when the scope
// ends, on every path (the framework's own look-ups on qryMain leave it as
// they found it). The query must outlive the guard.
#ifndef QRV_BATCH_SCOPED_STATEMENT_H_
#define QRV_BATCH_SCOPED_STATEMENT_H_

#include <exception>

#include "platform/db/database.h"

namespace qrv {

class ScopedStatement {
 public:
  explicit ScopedStatement(db::Query& query) : query_(query) {}
  ~ScopedStatement() {
    try {
      query_.Close();
      query_.ClearSQL();
    } catch (const std::exception&) {
      // Closing a query of a lost connection; nothing is left to undo.
    }
  }
  ScopedStatement(const ScopedStatement&) = delete;
  ScopedStatement& operator=(const ScopedStatement&) = delete;

 private:
  db::Query& query_;
};

}  // namespace qrv

#endif  // QRV_BATCH_SCOPED_STATEMENT_H_
