// SqlSession: the state the SQL services of a batch module work on: one
// database session with its queries, the server profile's values for it, and
// the values that stamp the statements.
//
// Ownership: the session owns its queries in creation order (the order the
// table prefix walks them); they are destroyed before the session.
#ifndef QRV_BATCH_SQL_SESSION_H_
#define QRV_BATCH_SQL_SESSION_H_

#include <memory>
#include <string>
#include <vector>

#include "batch/dialect.h"
#include "platform/db/database.h"
#include "platform/string_list.h"

namespace qrv {

class SqlSession {
 public:
  SqlSession();
  SqlSession(const SqlSession&) = delete;
  SqlSession& operator=(const SqlSession&) = delete;

  // The session and its standard queries (owned here): qryMain the rows of
  // the batch loop, qryOther and qryTemp for the job, qryMsg the message
  // look-up, qryGetDay the server time.
  db::Session dbBatch;
  db::Query* qryMain = nullptr;
  db::Query* qryOther = nullptr;
  db::Query* qryTemp = nullptr;
  db::Query* qryMsg = nullptr;
  db::Query* qryGetDay = nullptr;
  // Creates a query on the session; the session part owns it.
  db::Query& AddQuery(const std::string& name);
  const std::vector<std::unique_ptr<db::Query>>& Queries() const { return queries_; }
  // What the framework does differently for the session's kind (DBType).
  const Dialect& dialect() const { return DialectFor(DBType); }

  // From the server profile.
  DBKind DBType = kMSSQL;
  std::string AliasName, ServerPath, ModiPath, PkgPath;
  std::unique_ptr<StringList> WorkDLLPaths;
  std::string DBCodePage = "936";  // data code page, of the run log too
  // The server's version class, where the dialect asks for it.
  std::string SQLVersion;

  // Stamps and messages: overrides of the stamp values, whether statements
  // are stamped, the run's date, and the language of the message table.
  std::string StampCompany, StampUser, StampGroup, StampDate;
  bool StampStatements = true;
  std::string RunDate;
  std::string MsgLanguage = "CHT";

 protected:
  // The module's SQL services walk them (the table prefix).
  std::vector<std::unique_ptr<db::Query>> queries_;  // after dbBatch: destroyed first
};

}  // namespace qrv

#endif  // QRV_BATCH_SQL_SESSION_H_
