// Everything of the framework that differs by database kind, one entry per
// kind of the enumeration (profile/db_kind.h): the stamp of an UPDATE and the
// server-version and server-time statements. How company databases are
// addressed (the table prefix) is the kind's own (profile/db_kind.h), as the
// client needs it too. A job's own statements per kind live with the job,
// indexed by the same enumeration.
//
// Immutable, process-wide tables; thread-safe.
#ifndef QRV_BATCH_DIALECT_H_
#define QRV_BATCH_DIALECT_H_

#include "profile/db_kind.h"

namespace qrv {

struct Dialect {
  DBKind kind;
  // The change-number piece of a stamped UPDATE, around the table name:
  // flag_before + Table + flag_after.
  const char* flag_before;
  const char* flag_after;
  // The server-version query of the parameter check ("" for none); it
  // returns the version text in the column SQLVERSION.
  const char* version_query;
  // The server-time query ("" for none: the local time is used); it returns
  // the time in the column TODAY.
  const char* server_time_query;
  // Run outside a transaction, makes the session's next transactions
  // read-only snapshots of the database ("" for none: a transaction alone
  // gives one); snapshot_end gives the session its usual transactions back.
  // Session settings rather than a first statement inside the transaction:
  // an ODBC driver may run each statement of a transaction behind a
  // savepoint, where the isolation can no longer be set.
  const char* snapshot_begin;
  const char* snapshot_end;
};

// The entry of a kind; a value outside the enumeration gets the SQL Server
// entry, as the profile reader maps every unknown kind name to SQL Server.
const Dialect& DialectFor(DBKind kind);

}  // namespace qrv

#endif  // QRV_BATCH_DIALECT_H_
