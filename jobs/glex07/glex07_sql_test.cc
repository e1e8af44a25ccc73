// The export's statements of every database kind, read by the data layer's
// own parser: each kind binds the same markers and reads the same tables, so
// the job's binding code fits every kind.
#include "jobs/glex07/glex07_sql.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "platform/db/database.h"

namespace qrv::glex07 {
namespace {

struct Named {
  const char* name;
  std::string ExportStatements::*text;
};

constexpr Named kStatements[] = {
    {"account_tree", &ExportStatements::account_tree},
    {"balance", &ExportStatements::balance},
    {"voucher_select", &ExportStatements::voucher_select},
    {"voucher_where", &ExportStatements::voucher_where},
    {"account_list", &ExportStatements::account_list},
    {"voucher_order", &ExportStatements::voucher_order},
    {"periods", &ExportStatements::periods},
};

// The parameter markers of a text in the order the job binds them.
std::vector<std::string> Markers(const std::string& text) {
  db::Session session;
  db::Query query(session, "qryProbe");
  query.AddSQL(text);
  std::vector<std::string> names;
  for (int i = 0; i < query.ParamCount(); ++i) names.push_back(query.ParamName(i));
  return names;
}

// The tables a text reads, by their "$$" prefix marks.
std::set<std::string> Tables(const std::string& text) {
  static const std::regex table(R"(\$\$([A-Z0-9_]+))");
  std::set<std::string> names;
  for (std::sregex_iterator it(text.begin(), text.end(), table), end; it != end; ++it) names.insert((*it)[1]);
  return names;
}

TEST(ExportStatementsTest, EveryKindBindsTheSameMarkersAndReadsTheSameTables) {
  const ExportStatements& mssql = StatementsFor(kMSSQL);
  // SQL Server's, checked against what the job binds.
  EXPECT_EQ(Markers(mssql.balance), (std::vector<std::string>{"MB002", "MB003", "MB002", "MB003"}));
  EXPECT_EQ(Markers(mssql.periods), (std::vector<std::string>{"MH001"}));
  EXPECT_EQ(Markers(mssql.voucher_select + mssql.voucher_where + mssql.voucher_order),
            std::vector<std::string>{});

  for (DBKind kind : {kOracle, kDB2, kSQLite, kPostgreSQL}) {
    const ExportStatements& s = StatementsFor(kind);
    for (const Named& n : kStatements) {
      SCOPED_TRACE(std::string(DBKindName(kind)) + " " + n.name);
      const bool class_marker = s.vouchers_by_class && n.text == &ExportStatements::voucher_where;
      EXPECT_EQ(Markers(s.*n.text),
                class_marker ? std::vector<std::string>{"MQ003"} : Markers(mssql.*n.text));
      EXPECT_EQ(Tables(s.*n.text), Tables(mssql.*n.text));
    }
    EXPECT_EQ(Markers(s.voucher_count_where), std::vector<std::string>{});
  }
}

// A kind that reads one class at a time counts the rows of every class that
// gives records, and only those; the others count what they read.
TEST(ExportStatementsTest, CountMatchesTheRunsOfTheVoucherStatement) {
  for (DBKind kind : {kMSSQL, kOracle, kDB2, kSQLite, kPostgreSQL}) {
    const ExportStatements& s = StatementsFor(kind);
    SCOPED_TRACE(DBKindName(kind));
    if (!s.vouchers_by_class) {
      EXPECT_EQ(s.voucher_count_where, s.voucher_where);
      EXPECT_NE(s.voucher_order.find("ORDER BY MQ003"), std::string::npos);
      continue;
    }
    EXPECT_NE(s.voucher_count_where.find("MQ003 IN ('91','92','93') AND "), std::string::npos);
    EXPECT_EQ(s.voucher_order.find("MQ003"), std::string::npos);
  }
}

// Where a kind's voucher statement sorts only the first part of each summary,
// the job reads a long one again by its line's key: the part is as long as
// the job assumes, and the key is bound in the job's order.
TEST(ExportStatementsTest, SummaryReadApartFitsTheVoucherStatement) {
  for (DBKind kind : {kMSSQL, kOracle, kDB2, kSQLite, kPostgreSQL}) {
    const ExportStatements& s = StatementsFor(kind);
    SCOPED_TRACE(DBKindName(kind));
    if (s.summary_of_line.empty()) {
      EXPECT_NE(s.voucher_select.find(",TB010,"), std::string::npos);
      continue;
    }
    EXPECT_NE(s.voucher_select.find(",1," + std::to_string(kSummaryPartBytes) + ") AS TEXT) TB010,"),
              std::string::npos)
        << s.voucher_select;
    EXPECT_EQ(Markers(s.summary_of_line), (std::vector<std::string>{"TB001", "TB002", "TB003"}));
    EXPECT_EQ(Tables(s.summary_of_line), std::set<std::string>{"ACTTB"});
  }
}

}  // namespace
}  // namespace qrv::glex07
