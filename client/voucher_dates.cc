/*
 * Connects with the server profile's first database alias and its main session parameters, reads
 * the distinct non-null TA003 values of ACTTA in ascending order, and disconnects. A non-empty
 * company name selects that company's tables: the database is attached when the database type
 * needs it, and the name is prefixed to the table with that type's separator. An empty name
 * queries ACTTA without a prefix.
 */
#include "client/voucher_dates.h"

#include "platform/db/database.h"
#include "platform/exception.h"
#include "platform/plain_names.h"
#include "profile/db_kind.h"
#include "profile/quintor_ini.h"

namespace qrv {

std::vector<std::string> ReadVoucherDates(const std::string& database) {
  TQuintorIniS ini;
  // Either a reader error code or a profile without database settings stops here, before any
  // connection is tried.
  if (!ini.ErrorCode.empty() || ini.DBSettings.IsEmpty()) {
    throw Exception("The server profile cannot be read" +
                    (ini.ErrorCode.empty() ? std::string() : " (" + ini.ErrorCode + ")") +
                    "; is QRV_REGISTRY set to the installation's registry file?");
  }
  db::Session session;
  session.SetAliasName(ini.DBSettings.At(0, 0).ToText());
  session.Params() = ini.MainSessionParams();
  session.Connect();
  std::string prefix;
  if (!database.empty()) {
    // The name goes into the statement text: only plain identifiers.
    if (!IsPlainIdentifier(database)) {
      throw Exception("The company database name '" + database + "' is not a plain identifier");
    }
    if (AttachesCompanyDatabase(ini.DBType)) session.UseCompanyDatabase(database);
    prefix = database + CompanyTableSeparator(ini.DBType);
  }
  db::Query query(session, "qryVoucherDates");
  query.AddSQL("SELECT DISTINCT TA003 FROM " + prefix + "ACTTA WHERE TA003 IS NOT NULL ORDER BY TA003");
  std::vector<std::string> dates;
  for (query.Open(); !query.Eof(); query.Next()) dates.push_back(query.FieldAt(0).AsString());
  query.Close();
  session.Disconnect();
  return dates;
}

}  // namespace qrv
