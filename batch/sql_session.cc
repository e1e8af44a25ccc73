// The session part of the batch module: its standard queries.
#include "batch/sql_session.h"

namespace qrv {

SqlSession::SqlSession() {
  qryMain = &AddQuery("qryMain");
  qryOther = &AddQuery("qryOther");
  qryTemp = &AddQuery("qryTemp");
  qryMsg = &AddQuery("qryMsg");
  qryGetDay = &AddQuery("qryGetDay");
  // Ready for the kind a module starts with; GetServerTime puts in the
  // connected kind's statement.
  qryGetDay->AddSQL(dialect().server_time_query);
  WorkDLLPaths = std::make_unique<StringList>();
}

db::Query& SqlSession::AddQuery(const std::string& name) {
  queries_.push_back(std::make_unique<db::Query>(dbBatch, name));
  return *queries_.back();
}

}  // namespace qrv
