// The records of the voucher file, built from the rows of the voucher
// statement (one row per voucher line, in the order of class, date, voucher
// and line).
//
// How a voucher turns into records depends on its class: a class "91"
// voucher gives one record per line, each on its own side; a class "92" or
// "93" voucher gives a summary record on its header account followed by its
// lines, all on the side opposite to the summary. A summary record carries
// the voucher's quantity and foreign-currency totals, known only after its
// last line: it waits, with the voucher's line records behind it, until the
// next voucher begins or the rows end.
//
// VoucherRecords appends to a RecordSink; it takes texts as they are given
// (the writer has checked them). One thread at a time.
#ifndef QRV_JOBS_GLEX07_VOUCHER_RECORDS_H_
#define QRV_JOBS_GLEX07_VOUCHER_RECORDS_H_

#include <array>
#include <string>
#include <string_view>

#include "jobs/glex07/record_sink.h"

namespace qrv::glex07 {

// The voucher classes (CMSMQ.MQ003) and the records each gives.
enum class VoucherClass {
  kNone,           // any other text, an empty one included: no records
  kLineByLine,     // "91": one record per line, on the line's own side
  kDebitSummary,   // "92": a summary record with the debit total, lines on the credit side
  kCreditSummary,  // "93": a summary record with the credit total, lines on the debit side
};

// The texts of the classes that give records, in the order of their bytes.
inline constexpr std::array<std::string_view, 3> kClassesWithRecords = {"91", "92", "93"};

// The class of an MQ003 text (compared exactly).
VoucherClass VoucherClassOf(std::string_view mq003);

// One row of the voucher statement as its records need it. The views must
// stay valid for the call that takes the row.
struct VoucherRow {
  VoucherClass voucher_class = VoucherClass::kNone;
  std::string_view type, number;   // TA001, TA002: the voucher's key
  std::string_view date;           // TA003 as stored, YYYYMMDD
  std::string_view attachments;    // TA017 as text
  std::string_view account_label;  // the label of the line's account TB005
  std::string_view summary;        // TB010 as stored; cleaned when written
  int direction = 0;               // TB004 of a class "91" line: 1 debit, -1 credit, else neither
  double amount = 0, quantity = 0, foreign = 0;  // TB007, TB019, TB015
  std::string_view currency, rate;               // TB013, TB014 as text
};

// What a summary record takes from its voucher's header.
struct VoucherHead {
  std::string_view account_label;  // the label of the header account TA004
  double total = 0;                // TA007 (class "92") or TA008 (class "93")
};

// A summary record waiting for its voucher's totals: the text before its
// fields 9 to 12 (the totals) and the text after them, the totals so far,
// and the voucher's line records, held so that they follow the summary.
struct PendingSummary {
  bool active = false;
  bool debit_side = false;  // class "92": the totals go on the debit side
  std::string head;         // fields 1 to 8, each followed by a tab
  std::string tail;         // fields 13 and 14
  double quantity_total = 0, foreign_total = 0;
  std::string lines;

  // Appends the completed record, trimmed (so an empty field 14 leaves no
  // tab behind), and its CR LF. Leaves head empty.
  void AppendCompleted(std::string& out);
};

class VoucherRecords {
 public:
  // voucher_word: the voucher type of every record ("记" in the data code
  // page's script).
  VoucherRecords(RecordSink& sink, std::string voucher_word);

  // Whether `row` begins a voucher with a summary record: a class "92" or
  // "93" row whose key differs from that of the voucher begun last
  // (compared as exact text).
  bool BeginsVoucher(const VoucherRow& row) const;
  // The records of one row, in statement order. head: the voucher's header
  // when BeginsVoucher(row), else null.
  void Add(const VoucherRow& row, const VoucherHead* head);
  // Completes the summary record still waiting; call after the last row.
  void Finish();

 private:
  // Fields 2 to 5 of the row's records, each followed by a tab.
  void SetCommonFields(const VoucherRow& row);
  void StartVoucher(const VoucherRow& row, const VoucherHead& head);
  void AppendLine(std::string& out, const VoucherRow& row) const;
  void Complete();

  RecordSink& sink_;
  std::string voucher_word_;
  std::string common_;
  std::string date_stored_, date_text_;  // the last date converted; rows come by date
  std::string last_type_, last_number_;  // the key of the voucher begun last
  bool begun_any_ = false;
  PendingSummary pending_;
};

}  // namespace qrv::glex07

#endif  // QRV_JOBS_GLEX07_VOUCHER_RECORDS_H_
