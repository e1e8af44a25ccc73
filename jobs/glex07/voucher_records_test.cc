/*
 * Tests VoucherRecords through a string sink, feeding rows the way the voucher writer does.
 * BeginsVoucher decides whether the header goes along, Finish completes the last summary, and the
 * sink's whole text is compared with the expected records. The cases cover exact class texts, the
 * sides of class 91 lines, where summaries go and what totals they get, the cleaning of summaries,
 * invalid dates, the trimmed summary record, and held lines written apart.
 */
#include "jobs/glex07/voucher_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qrv::glex07 {
namespace {

// Records in a string, flushed as a file's block would be.
class StringSink : public RecordSink {
 public:
  // Records are appended here; Text joins the flushed output with what is still in the block, so
  // records that were never flushed still show.
  std::string& Block() override { return block_; }
  void Flush() override {
    out_ += block_;
    block_.clear();
  }
  // Flushes first so that records written apart come after the block's earlier records, keeping
  // their order; the count lets a test see that held lines went out in one call.
  void WriteRecords(std::string_view records) override {
    Flush();
    out_ += records;
    ++records_written_apart_;
  }
  std::string Text() const { return out_ + block_; }
  int records_written_apart_ = 0;

 private:
  std::string out_, block_;
};

constexpr auto k91 = VoucherClass::kLineByLine;
constexpr auto k92 = VoucherClass::kDebitSummary;
constexpr auto k93 = VoucherClass::kCreditSummary;

// A voucher line: key T1/number, dated 2003-01-16, two attachments, in RMB.
VoucherRow Line(VoucherClass c, std::string_view number, std::string_view account, double amount,
                std::string_view summary = "", int direction = 0) {
  // Quantity and foreign stay 0 unless a test sets them on the returned row.
  return VoucherRow{.voucher_class = c,
                    .type = "T1",
                    .number = number,
                    .date = "20030116",
                    .attachments = "2",
                    .account_label = account,
                    .summary = summary,
                    .direction = direction,
                    .amount = amount,
                    .currency = "RMB",
                    .rate = "1"};
}

struct Row {
  // The default head has an empty label and a total of 0; it is read only when BeginsVoucher(row)
  // is true.
  Row(VoucherRow r, VoucherHead h = {}) : row(r), head(h) {}
  VoucherRow row;
  VoucherHead head;  // used when the row begins a voucher
};

// The records of the rows, given the way the voucher writer gives them.
std::string Records(const std::vector<Row>& rows, StringSink* sink_out = nullptr) {
  StringSink sink;
  VoucherRecords records(sink, "记");
  // The head pointer is passed only for a row that begins a voucher and is null otherwise, as Add
  // requires.
  for (const Row& r : rows) records.Add(r.row, records.BeginsVoucher(r.row) ? &r.head : nullptr);
  records.Finish();
  // Copies the sink so that the caller can read records_written_apart_.
  if (sink_out != nullptr) *sink_out = sink;
  return sink.Text();
}

// Ends inside the quoted field 4, so each expectation goes on with the voucher number, the closing
// quote and the attachments "2".
const char* const kCommon = "\"2003-01-16\"\t\"记\"\t\"T1";  // fields 2 to 4, up to the voucher number

TEST(VoucherRecordsTest, ClassTextsAreComparedExactly) {
  EXPECT_EQ(VoucherClassOf("91"), k91);
  EXPECT_EQ(VoucherClassOf("92"), k92);
  EXPECT_EQ(VoucherClassOf("93"), k93);
  // Leading or trailing spaces and a leading zero all give kNone: the text is neither trimmed nor
  // read as a number.
  for (const char* other : {"", "9", "94", " 91", "91 ", "091"}) {
    EXPECT_EQ(VoucherClassOf(other), VoucherClass::kNone) << other;
  }
}

TEST(VoucherRecordsTest, Class91LinesStandOnTheSideOfTheirDirection) {
  VoucherRow debit = Line(k91, "0001", "1001", 100, "收款", 1);
  debit.quantity = 2;
  debit.foreign = 3.5;
  VoucherRow credit = Line(k91, "0001", "6001", 100.25, "", -1);
  // Direction 0 puts 0 in all six number fields, even with an amount of 7.
  VoucherRow neither = Line(k91, "0001", "6002", 7, "", 0);
  const std::string c = kCommon;
  EXPECT_EQ(Records({{debit}, {credit}, {neither}}),
            "\"1001\"\t" + c + "0001\"\t2\t\"收款\"\t100\t0\t2\t0\t3.5\t0\t\"RMB\"\t1\r\n" +   //
                "\"6001\"\t" + c + "0001\"\t2\t\"\"\t0\t100.25\t0\t0\t0\t0\t\"RMB\"\t1\r\n" +  //
                "\"6002\"\t" + c + "0001\"\t2\t\"\"\t0\t0\t0\t0\t0\t0\t\"RMB\"\t1\r\n");
}

TEST(VoucherRecordsTest, Class92GivesItsSummaryFirstAndTheLinesOnTheCreditSide) {
  // Header account 1001 with TA007 300, lines on 6001 and 6051 with 100 and 200.
  const std::string c = kCommon;
  // The summary's 300 comes from the head's total, not from adding up the lines; the lines'
  // amounts go to field 10, the credit side.
  EXPECT_EQ(Records({{Line(k92, "0001", "6001", 100), {"1001", 300}}, {Line(k92, "0001", "6051", 200)}}),
            "\"1001\"\t" + c + "0001\"\t2\t\"\"\t300\t0\t0\t0\t0\t0\t\"RMB\"\t1\r\n" +      //
                "\"6001\"\t" + c + "0001\"\t2\t\"\"\t0\t100\t0\t0\t0\t0\t\"RMB\"\t1\r\n" +  //
                "\"6051\"\t" + c + "0001\"\t2\t\"\"\t0\t200\t0\t0\t0\t0\t\"RMB\"\t1\r\n");
}

TEST(VoucherRecordsTest, SummaryTotalsGoOnTheSummarysSideWhenItsVoucherEnds) {
  // A class 92 voucher, two class 93 vouchers; quantities and foreign
  // amounts add up per voucher, class 91 lines before them add nothing.
  VoucherRow a1 = Line(k92, "0001", "6001", 10), a2 = Line(k92, "0001", "6002", 20);
  // Voucher 0001 totals quantity 1 + 2 = 3 and foreign 0.1 + 0.2, written as 0.3 on the summary's
  // debit side.
  a1.quantity = 1, a1.foreign = 0.1, a2.quantity = 2, a2.foreign = 0.2;
  VoucherRow b1 = Line(k93, "0002", "5001", 30), c1 = Line(k93, "0003", "5002", 40);
  b1.quantity = 4, b1.foreign = 8;
  // A class 91 row before the summaries: its quantity and foreign of 100 must not enter the first
  // summary.
  VoucherRow before = Line(k91, "0000", "1002", 5, "", 1);
  before.quantity = 100, before.foreign = 100;
  const std::string c = kCommon;
  // Voucher 0003 shows zero totals, so the totals were reset when voucher 0002's summary was
  // completed.
  EXPECT_EQ(Records({{before}, {a1, {"1001", 30}}, {a2}, {b1, {"2001", 30}}, {c1, {"2002", 40}}}),
            "\"1002\"\t" + c + "0000\"\t2\t\"\"\t5\t0\t100\t0\t100\t0\t\"RMB\"\t1\r\n" +
                // class 92: the totals on the debit side (fields 9 and 11)
                "\"1001\"\t" + c + "0001\"\t2\t\"\"\t30\t0\t3\t0\t0.3\t0\t\"RMB\"\t1\r\n" +  //
                "\"6001\"\t" + c + "0001\"\t2\t\"\"\t0\t10\t0\t1\t0\t0.1\t\"RMB\"\t1\r\n" +  //
                "\"6002\"\t" + c + "0001\"\t2\t\"\"\t0\t20\t0\t2\t0\t0.2\t\"RMB\"\t1\r\n" +
                // class 93: the totals on the credit side (fields 10 and 12)
                "\"2001\"\t" + c + "0002\"\t2\t\"\"\t0\t30\t0\t4\t0\t8\t\"RMB\"\t1\r\n" +  //
                "\"5001\"\t" + c + "0002\"\t2\t\"\"\t30\t0\t4\t0\t8\t0\t\"RMB\"\t1\r\n" +  //
                "\"2002\"\t" + c + "0003\"\t2\t\"\"\t0\t40\t0\t0\t0\t0\t\"RMB\"\t1\r\n" +  //
                "\"5002\"\t" + c + "0003\"\t2\t\"\"\t40\t0\t0\t0\t0\t0\t\"RMB\"\t1\r\n");
}

TEST(VoucherRecordsTest, TextsOfARecordAreWrittenAsTheFileConventionsSay) {
  const std::string c = kCommon;
  struct Case {
    const char* what;
    VoucherRow row;
    std::string expected;
  } cases[] = {
      {"quotes, tabs and CR LF pairs leave the summary, which is trimmed",
       Line(k91, "0001", "1001", 1, " \"A\"\tB\r\n", 1),
       "\"1001\"\t" + c + "0001\"\t2\t\"AB\"\t1\t0\t0\t0\t0\t0\t\"RMB\"\t1\r\n"},
      {"a lone CR or LF stays", Line(k91, "0001", "1001", 1, "A\rB\nC", 1),
       "\"1001\"\t" + c + "0001\"\t2\t\"A\rB\nC\"\t1\t0\t0\t0\t0\t0\t\"RMB\"\t1\r\n"},
      {"a pair that a removal brings together goes too", Line(k91, "0001", "1001", 1, "A\r\"\nB", 1),
       "\"1001\"\t" + c + "0001\"\t2\t\"AB\"\t1\t0\t0\t0\t0\t0\t\"RMB\"\t1\r\n"},
      {"a date that is not a valid YYYYMMDD gives an empty date",
       [] {
         VoucherRow r = Line(k91, "0001", "1001", 1, "", 1);
         // February 30 is not a valid date, so field 2 is empty but still quoted.
         r.date = "20030230";
         return r;
       }(),
       "\"1001\"\t\"\"\t\"记\"\t\"T10001\"\t2\t\"\"\t1\t0\t0\t0\t0\t0\t\"RMB\"\t1\r\n"},
      {"a class without records", Line(VoucherClass::kNone, "0001", "1001", 1), ""},
  };
  for (const Case& k : cases) EXPECT_EQ(Records({{k.row}}), k.expected) << k.what;
}

TEST(VoucherRecordsTest, ASummaryRecordWithoutExchangeRateEndsWithoutATab) {
  VoucherRow row = Line(k93, "0001", "5001", 10);
  // An empty rate leaves field 14 empty; the summary record is trimmed, so it ends at "RMB" with
  // no tab.
  row.rate = "";
  const std::string text = Records({{row, {"2001", 10}}});
  EXPECT_EQ(text.substr(0, text.find("\r\n") + 2),
            "\"2001\"\t" + std::string(kCommon) + "0001\"\t2\t\"\"\t0\t10\t0\t0\t0\t0\t\"RMB\"\r\n");
  // The line record keeps its empty last field.
  EXPECT_EQ(text.substr(text.size() - 8), "\"RMB\"\t\r\n");
}

TEST(VoucherRecordsTest, ManyHeldLinesFollowTheirSummaryUncopied) {
  std::vector<Row> rows;
  std::string expected_lines;
  const std::string summary(200, 'x');
  for (int i = 0; i < 1000; ++i) {
    // Every row carries a head with total 1000, but only the first is used, since the later rows
    // have the same key.
    rows.push_back({Line(k92, "0001", "6001", 1, summary), {"1001", 1000}});
    expected_lines += "\"6001\"\t" + std::string(kCommon) + "0001\"\t2\t\"" + summary +
                      "\"\t0\t1\t0\t0\t0\t0\t\"RMB\"\t1\r\n";
  }
  // A second voucher completes the first summary; Finish then completes the second one.
  rows.push_back({Line(k92, "0002", "6001", 1), {"1001", 1}});
  StringSink sink;
  const std::string text = Records(rows, &sink);
  // Over 200 KB of held lines, and exactly one WriteRecords call is expected for the whole run.
  EXPECT_EQ(sink.records_written_apart_, 1);
  const std::string first_summary =
      "\"1001\"\t" + std::string(kCommon) + "0001\"\t2\t\"\"\t1000\t0\t0\t0\t0\t0\t\"RMB\"\t1\r\n";
  // ASSERT stops the test here, so the second check only runs after the first summary and all 1000
  // lines have been found in order.
  ASSERT_EQ(text.substr(0, first_summary.size() + expected_lines.size()), first_summary + expected_lines);
  const std::string second_summary = "\"1001\"\t" + std::string(kCommon) + "0002\"";
  // Only the start of the second summary is checked, up to its voucher number.
  EXPECT_EQ(text.substr(first_summary.size() + expected_lines.size(), second_summary.size()), second_summary);
}

}  // namespace
}  // namespace qrv::glex07
