// The ERP schema (the SQLite form of the tables the batch framework and the
// ledger export read), compiled into the demo library so that installations
// can be made without the source tree.
#ifndef QRV_DEMO_ERP_SCHEMA_H_
#define QRV_DEMO_ERP_SCHEMA_H_

namespace qrv {

// The statements that create every table and index of the schema, as one text
// for sqlite3_exec. Static storage; never null.
const char* ErpSchemaSql();

// The same tables in PostgreSQL's types (demo/erp-schema-postgresql.sql),
// naming no schema. Static storage; never null.
const char* ErpSchemaPostgresqlSql();

}  // namespace qrv

#endif  // QRV_DEMO_ERP_SCHEMA_H_
