#include "jobs/glex07/glex07_sql.h"

namespace qrv::glex07 {

namespace {

#define QRV_VOUCHER_COLUMNS \
  "SELECT MQ003,TB005,TB004,TB007,TA001,TA002,TA007,TA004,TA003,TA008,TA017,TB010,TB019,TB015,TB006,TB013,TB014 "

// The forms that every kind but PostgreSQL shares: their text order is the
// bytes' order and nulls sort first by themselves.
constexpr const char* kAccountList =
    "SELECT MA001,MA002,MA003,MA019,MA022,MA018,MA021,MA023,MA009  FROM $$ACTMA ACTMA WHERE MA022>=1 ORDER BY "
    "MA002,MA001";
constexpr const char* kVoucherOrder = "ORDER BY MQ003,TA003,TB001,TB002,TB003 ";
constexpr const char* kPeriods = " SELECT MH001,MH002,MH003,MH004 FROM $$ACTMH ACTMH WHERE MH001= :MH001 ";

// SQL Server.
const ExportStatements kMssql = {
    "SELECT DISTINCT A.MA001 AMA001,B.MA001 BMA001,B.MA022 BMA022  FROM $$ACTMA AS A  LEFT JOIN $$ACTMA AS B ON "
    "A.MA002=SUBSTRING(B.MA002,1,LEN(A.MA002))  AND ((LEN(B.MA002)-LEN(A.MA002)=2) or "
    "(LEN(B.MA002)-LEN(A.MA002)=0))  WHERE A.MA008<>'4'  ORDER BY A.MA001 ",
    "SELECT A.MA001 MA001,SUM(MB004) MB004,SUM(MB005) MB005  FROM $$ACTMA A "
    " LEFT JOIN $$ACTMA B ON SUBSTRING(B.MA002,1,LEN(A.MA002))=A.MA002"
    " LEFT JOIN $$ACTMB AS ACTMB ON MB001=B.MA001 AND MB002=:MB002 AND MB003=:MB003 "
    " WHERE A.MA008='1' AND (B.MA008='2' OR B.MA008='3') "
    " AND A.MA016='Y' AND A.MA010='Y'  "
    "GROUP BY A.MA001  UNION "
    "SELECT MA001 ,SUM(MB004) MB004,SUM(MB005) MB005  FROM $$ACTMA ACTMA "
    " LEFT JOIN $$ACTMB AS ACTMB ON MB001=MA001 AND MB002=:MB002 AND MB003=:MB003 "
    " WHERE (MA008='2' OR MA008='3') "
    "  GROUP BY MA001 ORDER BY MA001",
    QRV_VOUCHER_COLUMNS
    "FROM $$ACTTA ACTTA LEFT JOIN $$ACTTB ACTTB ON TA001=TB001 AND TA002=TB002 LEFT JOIN $$CMSMQ CMSMQ ON "
    "TA001=MQ001 ",
    "WHERE TA010='Y' AND TA011='Y' ",
    kAccountList,
    kVoucherOrder,
    kPeriods,
};

// Oracle: SUBSTR and LENGTH, table aliases without AS, outer joins in the
// old (+) form of the voucher statement.
const ExportStatements kOracle = {
    "SELECT DISTINCT A.MA001 AMA001,B.MA001 BMA001,B.MA022 BMA022  FROM $$ACTMA A  LEFT JOIN $$ACTMA B ON "
    "A.MA002=SUBSTR(B.MA002,1,LENGTH(A.MA002))  AND ((LENGTH(B.MA002)-LENGTH(A.MA002)=2) or "
    "(LENGTH(B.MA002)-LENGTH(A.MA002)=0))  WHERE A.MA008<>'4'  ORDER BY A.MA001 ",
    "SELECT A.MA001 MA001,SUM(MB004) MB004,SUM(MB005) MB005  FROM $$ACTMA A "
    " LEFT JOIN $$ACTMA B ON SUBSTR(B.MA002,1,LENGTH(A.MA002))=A.MA002"
    " LEFT JOIN $$ACTMB ACTMB ON MB001=B.MA001 AND MB002=:MB002 AND MB003=:MB003 "
    " WHERE A.MA008='1' AND (B.MA008='2' OR B.MA008='3') "
    " AND A.MA016='Y' AND A.MA010='Y'  "
    "GROUP BY A.MA001  UNION "
    "SELECT MA001 ,SUM(MB004) MB004,SUM(MB005) MB005  FROM $$ACTMA ACTMA "
    " LEFT JOIN $$ACTMB ACTMB ON MB001=MA001 AND MB002=:MB002 AND MB003=:MB003 "
    " WHERE (MA008='2' OR MA008='3') "
    "  GROUP BY MA001 ORDER BY MA001",
    QRV_VOUCHER_COLUMNS "FROM $$ACTTA ACTTA,$$ACTTB ACTTB,$$CMSMQ CMSMQ ",
    "WHERE TA001=TB001(+) AND TA002=TB002(+) AND TA001=MQ001(+) AND TA010='Y' AND TA011='Y' ",
    kAccountList,
    kVoucherOrder,
    kPeriods,
};

// DB2: the Oracle tree and balance texts (SUBSTR, LENGTH) with standard
// LEFT JOINs for the vouchers.
const ExportStatements kDb2 = {
    kOracle.account_tree,
    kOracle.balance,
    kMssql.voucher_select,
    kMssql.voucher_where,
    kAccountList,
    kVoucherOrder,
    kPeriods,
};

// SQLite: the SQL Server texts with LENGTH. The account tree gets a range
// condition on B.MA002 (B's key starts with A's key, and a direct
// sub-account's key is at most two characters, eight bytes, longer) so that
// the index on MA002 serves the self-join; the rows are the same, the work
// is no longer quadratic in the number of accounts. The rows of one account A
// keep the order of the plain self-join, which scans B in table order: the
// label map depends on it when a sub-account's code does not extend its
// parent's code.
const ExportStatements kSqlite = {
    "SELECT DISTINCT A.MA001 AMA001,B.MA001 BMA001,B.MA022 BMA022  FROM $$ACTMA AS A  LEFT JOIN $$ACTMA AS B ON "
    "B.MA002>=A.MA002 AND B.MA002<=A.MA002||CAST(x'FFFFFFFFFFFFFFFF' AS TEXT) AND "
    "A.MA002=SUBSTRING(B.MA002,1,LENGTH(A.MA002))  AND ((LENGTH(B.MA002)-LENGTH(A.MA002)=2) or "
    "(LENGTH(B.MA002)-LENGTH(A.MA002)=0))  WHERE A.MA008<>'4'  ORDER BY A.MA001,B.ROWID ",
    "SELECT A.MA001 MA001,SUM(MB004) MB004,SUM(MB005) MB005  FROM $$ACTMA A "
    " LEFT JOIN $$ACTMA B ON SUBSTRING(B.MA002,1,LENGTH(A.MA002))=A.MA002"
    " LEFT JOIN $$ACTMB AS ACTMB ON MB001=B.MA001 AND MB002=:MB002 AND MB003=:MB003 "
    " WHERE A.MA008='1' AND (B.MA008='2' OR B.MA008='3') "
    " AND A.MA016='Y' AND A.MA010='Y'  "
    "GROUP BY A.MA001  UNION "
    "SELECT MA001 ,SUM(MB004) MB004,SUM(MB005) MB005  FROM $$ACTMA ACTMA "
    " LEFT JOIN $$ACTMB AS ACTMB ON MB001=MA001 AND MB002=:MB002 AND MB003=:MB003 "
    " WHERE (MA008='2' OR MA008='3') "
    "  GROUP BY MA001 ORDER BY MA001",
    kMssql.voucher_select,
    kMssql.voucher_where,
    kAccountList,
    kVoucherOrder,
    kPeriods,
};

// PostgreSQL: the SQLite texts with the orders spelled out, as the server's
// defaults differ (nulls sort last, texts by the database's locale):
// COLLATE "C" orders texts by their bytes, NULLS FIRST puts nulls where
// SQLite puts them. The account tree's range condition on B.MA002 serves the
// index on MA002; its upper bound is A's key followed by two of the highest
// characters (U+10FFFF), which no direct sub-account's key passes. The rows of
// one account A keep B's table order through the row position (ctid), as
// SQLite's do through ROWID: a chart loaded in one pass and not updated since
// keeps the order it was loaded in. Without DISTINCT, as the order column is
// not selected; each pair of A and B is one row already, as MA001 is the key.
// The balance rows are ordered outside the UNION, which may only be ordered
// by plain result columns.
#define QRV_C "COLLATE \"C\""
const ExportStatements kPostgres = {
    "SELECT A.MA001 AMA001,B.MA001 BMA001,B.MA022 BMA022  FROM $$ACTMA AS A  LEFT JOIN $$ACTMA AS B ON "
    "B.MA002 " QRV_C ">=A.MA002 AND B.MA002 " QRV_C "<=A.MA002||REPEAT(CHR(1114111),2) AND "
    "A.MA002=SUBSTRING(B.MA002,1,LENGTH(A.MA002))  AND ((LENGTH(B.MA002)-LENGTH(A.MA002)=2) or "
    "(LENGTH(B.MA002)-LENGTH(A.MA002)=0))  WHERE A.MA008<>'4'  "
    "ORDER BY A.MA001 " QRV_C ",B.ctid NULLS FIRST ",
    "SELECT MA001,MB004,MB005 FROM ("
    "SELECT A.MA001 MA001,SUM(MB004) MB004,SUM(MB005) MB005  FROM $$ACTMA A "
    " LEFT JOIN $$ACTMA B ON SUBSTRING(B.MA002,1,LENGTH(A.MA002))=A.MA002"
    " LEFT JOIN $$ACTMB AS ACTMB ON MB001=B.MA001 AND MB002=:MB002 AND MB003=:MB003 "
    " WHERE A.MA008='1' AND (B.MA008='2' OR B.MA008='3') "
    " AND A.MA016='Y' AND A.MA010='Y'  "
    "GROUP BY A.MA001  UNION "
    "SELECT MA001 ,SUM(MB004) MB004,SUM(MB005) MB005  FROM $$ACTMA ACTMA "
    " LEFT JOIN $$ACTMB AS ACTMB ON MB001=MA001 AND MB002=:MB002 AND MB003=:MB003 "
    " WHERE (MA008='2' OR MA008='3') "
    "  GROUP BY MA001) BALANCE ORDER BY MA001 " QRV_C " NULLS FIRST",
    kMssql.voucher_select,
    kMssql.voucher_where,
    "SELECT MA001,MA002,MA003,MA019,MA022,MA018,MA021,MA023,MA009  FROM $$ACTMA ACTMA WHERE MA022>=1 "
    "ORDER BY MA002 " QRV_C " NULLS FIRST,MA001 " QRV_C " NULLS FIRST",
    "ORDER BY MQ003 " QRV_C " NULLS FIRST,TA003 " QRV_C " NULLS FIRST,TB001 " QRV_C " NULLS FIRST,"
    "TB002 " QRV_C " NULLS FIRST,TB003 " QRV_C " NULLS FIRST ",
    " SELECT MH001,MH002,MH003,MH004 FROM $$ACTMH ACTMH WHERE MH001= :MH001 ORDER BY MH002 " QRV_C " ",
};
#undef QRV_C

#undef QRV_VOUCHER_COLUMNS

}  // namespace

const ExportStatements& StatementsFor(int db_kind) {
  switch (db_kind) {
    case 1: return kOracle;
    case 2: return kDb2;
    case 3: return kSqlite;
    case 4: return kPostgres;
    default: return kMssql;
  }
}

}  // namespace qrv::glex07
