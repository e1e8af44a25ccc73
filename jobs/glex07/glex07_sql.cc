#include "jobs/glex07/glex07_sql.h"

#include <array>
#include <cstdlib>
#include <string_view>

#include "jobs/glex07/voucher_records.h"

namespace qrv::glex07 {

namespace {

// Each statement is written once, as a form whose "{NAME}" holes are filled
// per kind from the kind's row of spellings below.

// Each account A with itself and its direct sub-accounts B.
constexpr const char* kAccountTreeForm =
    "SELECT {DISTINCT}A.MA001 AMA001,B.MA001 BMA001,B.MA022 BMA022  FROM $$ACTMA {AS}A  LEFT JOIN $$ACTMA "
    "{AS}B ON "
    "{TREE_RANGE}A.MA002={SUBSTRING}(B.MA002,1,{LEN}(A.MA002))  AND (({LEN}(B.MA002)-{LEN}(A.MA002)=2) or "
    "({LEN}(B.MA002)-{LEN}(A.MA002)=0))  WHERE A.MA008<>'4'  ORDER BY A.MA001{TREE_ORDER} ";

// The sums of the summing accounts over their sub-accounts, and of the other
// accounts over themselves.
constexpr const char* kBalanceForm =
    "{BALANCE_HEAD}SELECT A.MA001 MA001,SUM(MB004) MB004,SUM(MB005) MB005  FROM $$ACTMA A "
    " LEFT JOIN $$ACTMA B ON {SUBSTRING}(B.MA002,1,{LEN}(A.MA002))=A.MA002"
    " LEFT JOIN $$ACTMB {AS}ACTMB ON MB001=B.MA001 AND MB002=:MB002 AND MB003=:MB003 "
    " WHERE A.MA008='1' AND (B.MA008='2' OR B.MA008='3') "
    " AND A.MA016='Y' AND A.MA010='Y'  "
    "GROUP BY A.MA001  UNION "
    "SELECT MA001 ,SUM(MB004) MB004,SUM(MB005) MB005  FROM $$ACTMA ACTMA "
    " LEFT JOIN $$ACTMB {AS}ACTMB ON MB001=MA001 AND MB002=:MB002 AND MB003=:MB003 "
    " WHERE (MA008='2' OR MA008='3') "
    "  GROUP BY MA001{BALANCE_TAIL}";

constexpr const char* kVoucherSelectForm =
    "SELECT "
    "MQ003,TB005,TB004,TB007,TA001,TA002,TA007,TA004,TA003,TA008,TA017,{SUMMARY},TB019,TB015,TB006,TB013,"
    "TB014,TB003 FROM {VOUCHER_TABLES}";
constexpr const char* kVoucherWhereForm = "WHERE {VOUCHER_JOIN}{VOUCHER_CLASS}TA010='Y' AND TA011='Y' ";
constexpr const char* kVoucherOrderForm =
    "ORDER BY MQ003{TEXT_ORDER},TA003{TEXT_ORDER},TB001{TEXT_ORDER},TB002{TEXT_ORDER},TB003{TEXT_ORDER} ";
// The order within one class, where the statement reads one at a time.
constexpr const char* kVoucherClassOrderForm =
    "ORDER BY TA003{TEXT_ORDER},TB001{TEXT_ORDER},TB002{TEXT_ORDER},TB003{TEXT_ORDER} ";

constexpr const char* kAccountListForm =
    "SELECT MA001,MA002,MA003,MA019,MA022,MA018,MA021,MA023,MA009  FROM $$ACTMA ACTMA WHERE MA022>=1 "
    "ORDER BY MA002{TEXT_ORDER},MA001{TEXT_ORDER}";

constexpr const char* kPeriodsForm =
    " SELECT MH001,MH002,MH003,MH004 FROM $$ACTMH ACTMH WHERE MH001= :MH001 {PERIOD_ORDER}";

// What fills the holes for one kind; a row names only what differs from the
// spellings given here.
struct Spelling {
  DBKind kind;
  const char* substring = "SUBSTRING";  // {SUBSTRING}: the substring function
  const char* length = "LENGTH";        // {LEN}: the length function
  const char* as = "AS ";               // {AS}: the keyword before a table alias
  const char* distinct = "DISTINCT ";   // {DISTINCT}: of the account tree
  // {TREE_RANGE}: a range condition on B.MA002 ahead of the tree's join
  // condition, so that the index on MA002 serves the self-join.
  const char* tree_range = "";
  const char* tree_order = "";  // {TREE_ORDER}: after A.MA001 in the tree's order
  // {BALANCE_HEAD} and {BALANCE_TAIL}: around the balance union, with its order.
  const char* balance_head = "";
  const char* balance_tail = " ORDER BY MA001";
  // {VOUCHER_TABLES} and {VOUCHER_JOIN}: the voucher tables and how they are
  // joined.
  const char* voucher_tables =
      "$$ACTTA ACTTA LEFT JOIN $$ACTTB ACTTB ON TA001=TB001 AND TA002=TB002 LEFT JOIN $$CMSMQ CMSMQ ON "
      "TA001=MQ001 ";
  const char* voucher_join = "";
  const char* text_order = "";    // {TEXT_ORDER}: after each text column ordered by
  const char* period_order = "";  // {PERIOD_ORDER}: the order of the periods
  // {SUMMARY}: the line summary in the voucher statement; where that is
  // only its first part, summary_of_line reads a long one whole.
  const char* summary = "TB010";
  const char* summary_of_line = "";
  // Whether the voucher statement reads one voucher class at a time
  // (ExportStatements::vouchers_by_class).
  bool by_class = false;
};

// In the order of the enumeration.
//
// SQL Server: LEN. Its texts order by their bytes and nulls sort first by
// themselves; so do those of Oracle, DB2 and SQLite.
//
// Oracle: SUBSTR and LENGTH, table aliases without AS, outer joins in the old
// (+) form of the voucher statement. DB2: Oracle's functions and aliases with
// standard LEFT JOINs for the vouchers.
//
// SQLite: the account tree's range condition on B.MA002 (B's key starts with
// A's key, and a direct sub-account's key is at most two characters, eight
// bytes, longer) lets the index on MA002 serve the self-join; the rows are the
// same, the work is no longer quadratic in the number of accounts. The rows of
// one account A keep the order of the plain self-join, which scans B in table
// order: the label map depends on it when a sub-account's code does not
// extend its parent's code.
// SQLite and PostgreSQL read the vouchers one class at a time. On SQLite,
// within a class the index on the date TA003 gives the rows in date order,
// and only the rows of one date are sorted by voucher and line, in memory.
// Sorting a year's lines at once spills runs of them to temporary files and
// merges those, which grows faster than the lines do. The rows and their
// order are the same: the classes come in the order of their texts, and rows
// that tie (vouchers without lines) keep the order of the table, as SQLite's
// sort keeps it. The server sorts each class apart: three smaller sorts,
// which spill less than one of the whole year.
// SQLite's sorter holds each row of the voucher join several times over: a
// summary of many megabytes would cost several times its size there. Its
// voucher statement sorts only the first kSummaryPartBytes bytes of each
// summary (cut as bytes, so that a NUL does not end it, and given back as
// text); the job reads a summary that fills them again by its line's key,
// after the sort.
//
// PostgreSQL: as SQLite, with the orders spelled out, as the server's defaults
// differ (nulls sort last, texts by the database's locale): COLLATE "C" orders
// texts by their bytes, NULLS FIRST puts nulls where SQLite puts them. The
// tree's range has as upper bound A's key followed by two of the highest
// characters (U+10FFFF), which no direct sub-account's key passes. The rows of
// one account A keep B's table order through the row position (ctid), as
// SQLite's do through ROWID: a chart loaded in one pass and not updated since
// keeps the order it was loaded in. The tree goes without DISTINCT, as its
// order column is not selected; each pair of A and B is one row already, as
// MA001 is the key. The balance rows are ordered outside the union, which may
// only be ordered by plain result columns.
#define QRV_C "COLLATE \"C\""
#define QRV_SUMMARY_PART_BYTES "1024"
constexpr Spelling kSpellings[kDBKindCount] = {
    {.kind = kMSSQL, .length = "LEN"},
    {.kind = kOracle,
     .substring = "SUBSTR",
     .as = "",
     .voucher_tables = "$$ACTTA ACTTA,$$ACTTB ACTTB,$$CMSMQ CMSMQ ",
     .voucher_join = "TA001=TB001(+) AND TA002=TB002(+) AND TA001=MQ001(+) AND "},
    {.kind = kDB2, .substring = "SUBSTR", .as = ""},
    {.kind = kSQLite,
     .tree_range = "B.MA002>=A.MA002 AND B.MA002<=A.MA002||CAST(x'FFFFFFFFFFFFFFFF' AS TEXT) AND ",
     .tree_order = ",B.ROWID",
     .summary = "CAST(SUBSTR(CAST(TB010 AS BLOB),1," QRV_SUMMARY_PART_BYTES ") AS TEXT) TB010",
     .summary_of_line =
         "SELECT TB010 FROM $$ACTTB ACTTB WHERE TB001=:TB001 AND TB002=:TB002 AND TB003=:TB003 ",
     .by_class = true},
    {.kind = kPostgreSQL,
     .distinct = "",
     .tree_range = "B.MA002 " QRV_C ">=A.MA002 AND B.MA002 " QRV_C "<=A.MA002||REPEAT(CHR(1114111),2) AND ",
     .tree_order = " " QRV_C ",B.ctid NULLS FIRST",
     .balance_head = "SELECT MA001,MB004,MB005 FROM (",
     .balance_tail = ") BALANCE ORDER BY MA001 " QRV_C " NULLS FIRST",
     .text_order = " " QRV_C " NULLS FIRST",
     .period_order = "ORDER BY MH002 " QRV_C " ",
     .by_class = true},
};
#undef QRV_C
#undef QRV_SUMMARY_PART_BYTES

constexpr bool InEnumerationOrder() {
  for (size_t i = 0; i < kDBKindCount; ++i) {
    if (kSpellings[i].kind != i) return false;
  }
  return true;
}
static_assert(InEnumerationOrder(), "one spelling per kind, in the order of the enumeration");

// The form with every hole filled from the spelling; {VOUCHER_CLASS} holds
// voucher_class, a condition on the class followed by "AND ", or nothing.
std::string Fill(std::string_view form, const Spelling& s, std::string_view voucher_class = "") {
  const std::array<std::pair<std::string_view, std::string_view>, 14> holes = {{
      {"{SUBSTRING}", s.substring},
      {"{LEN}", s.length},
      {"{AS}", s.as},
      {"{DISTINCT}", s.distinct},
      {"{TREE_RANGE}", s.tree_range},
      {"{TREE_ORDER}", s.tree_order},
      {"{BALANCE_HEAD}", s.balance_head},
      {"{BALANCE_TAIL}", s.balance_tail},
      {"{VOUCHER_TABLES}", s.voucher_tables},
      {"{VOUCHER_JOIN}", s.voucher_join},
      {"{TEXT_ORDER}", s.text_order},
      {"{PERIOD_ORDER}", s.period_order},
      {"{SUMMARY}", s.summary},
      {"{VOUCHER_CLASS}", voucher_class},
  }};
  std::string out;
  while (!form.empty()) {
    const size_t open = form.find('{');
    out.append(form.substr(0, open));
    if (open == std::string_view::npos) break;
    form.remove_prefix(open);
    bool filled = false;
    for (const auto& [name, value] : holes) {
      if (form.starts_with(name)) {
        out += value;
        form.remove_prefix(name.size());
        filled = true;
        break;
      }
    }
    // No statement has a brace of its own; a hole without a spelling is a
    // mistake in the forms above.
    if (!filled) std::abort();
  }
  return out;
}

// "MQ003 IN ('91',...) AND ": the classes that give records.
std::string ClassesWithRecordsCondition() {
  std::string condition = "MQ003 IN (";
  for (std::string_view text : kClassesWithRecords) {
    if (condition.back() != '(') condition += ',';
    condition.append("'").append(text).append("'");
  }
  return condition + ") AND ";
}

ExportStatements Make(const Spelling& s) {
  ExportStatements e;
  e.account_tree = Fill(kAccountTreeForm, s);
  e.balance = Fill(kBalanceForm, s);
  e.voucher_select = Fill(kVoucherSelectForm, s);
  e.account_list = Fill(kAccountListForm, s);
  e.periods = Fill(kPeriodsForm, s);
  e.summary_of_line = s.summary_of_line;
  e.vouchers_by_class = s.by_class;
  if (s.by_class) {
    e.voucher_where = Fill(kVoucherWhereForm, s, "MQ003=:MQ003 AND ");
    e.voucher_count_where = Fill(kVoucherWhereForm, s, ClassesWithRecordsCondition());
    e.voucher_order = Fill(kVoucherClassOrderForm, s);
  } else {
    e.voucher_where = Fill(kVoucherWhereForm, s);
    e.voucher_count_where = e.voucher_where;
    e.voucher_order = Fill(kVoucherOrderForm, s);
  }
  return e;
}

}  // namespace

const ExportStatements& StatementsFor(DBKind kind) {
  // Made on the first call (thread-safe static initialisation).
  static const std::array<ExportStatements, kDBKindCount> statements = [] {
    std::array<ExportStatements, kDBKindCount> all;
    for (size_t i = 0; i < kDBKindCount; ++i) all[i] = Make(kSpellings[i]);
    return all;
  }();
  return statements[DBKindIndex(kind)];
}

}  // namespace qrv::glex07
