#include "jobs/glex07/voucher_records.h"

#include <utility>

#include "jobs/glex07/record_format.h"
#include "platform/float_format.h"
#include "platform/trim.h"

namespace qrv::glex07 {

namespace {

// The class texts, in one place.
constexpr std::pair<std::string_view, VoucherClass> kClassTexts[] = {
    {kClassesWithRecords[0], VoucherClass::kLineByLine},
    {kClassesWithRecords[1], VoucherClass::kDebitSummary},
    {kClassesWithRecords[2], VoucherClass::kCreditSummary},
};

// Held line records longer than this go to the sink as they are, not copied
// into its block again.
constexpr size_t kCopyAtMost = 64 * 1024;

// Appends the cleaned voucher line summary: quotes and tabs removed, then CR
// LF pairs removed until none is left (a pair that a removal brings
// together goes too), trimmed after each of the three steps. A lone CR or LF
// stays. One pass, straight into out: removing characters never joins two
// characters across one that stays, so the trims between the steps change
// nothing but the ends, which the last trim takes anyway.
void AppendCleanSummary(std::string& out, std::string_view s) {
  const size_t start = out.size();
  size_t i = 0;
  while (i < s.size()) {
    size_t special = i;
    while (special < s.size() && s[special] != '"' && s[special] != '\t' && s[special] != '\n') ++special;
    out.append(s.data() + i, special - i);
    if (special == s.size()) break;
    if (s[special] == '\n') {
      if (out.size() > start && out.back() == '\r') {
        out.pop_back();
      } else {
        out += '\n';
      }
    }
    i = special + 1;
  }
  size_t end = out.size();
  while (end > start && static_cast<unsigned char>(out[end - 1]) <= ' ') --end;
  size_t first = start;
  while (first < end && static_cast<unsigned char>(out[first]) <= ' ') ++first;
  out.resize(end);
  out.erase(start, first - start);
}

// Whether the summary needs the cleaning steps at all: it holds a quote, a
// tab or a CR LF pair, or starts or ends with a character to trim.
bool NeedsCleaning(std::string_view s) {
  if (s.empty()) return false;
  if (static_cast<unsigned char>(s.front()) <= ' ' || static_cast<unsigned char>(s.back()) <= ' ')
    return true;
  return s.find_first_of("\"\t") != std::string_view::npos || s.find("\r\n") != std::string_view::npos;
}

// The side of a line record's numbers: 1 debit, -1 credit, 0 neither.
int SideOf(const VoucherRow& row) {
  switch (row.voucher_class) {
    case VoucherClass::kLineByLine:
      return row.direction;
    case VoucherClass::kDebitSummary:
      return -1;
    case VoucherClass::kCreditSummary:
      return 1;
    case VoucherClass::kNone:
      break;
  }
  return 0;
}

// A pair of debit and credit fields, each followed by a tab: the value on
// its side and "0" on the other, or "0" on both.
void AppendSides(std::string& out, int side, double value) {
  if (side == 1) {
    AppendFloat(out, value);
    out += "\t0\t";
  } else if (side == -1) {
    out += "0\t";
    AppendFloat(out, value);
    out += kTab;
  } else {
    out += "0\t0\t";
  }
}

}  // namespace

VoucherClass VoucherClassOf(std::string_view mq003) {
  for (const auto& [text, voucher_class] : kClassTexts) {
    if (mq003 == text) return voucher_class;
  }
  return VoucherClass::kNone;
}

void PendingSummary::AppendCompleted(std::string& out) {
  std::string line = std::move(head);
  head.clear();
  AppendSides(line, debit_side ? 1 : -1, quantity_total);
  AppendSides(line, debit_side ? 1 : -1, foreign_total);
  line += tail;
  out += TrimSpaceAndControlsView(line);
  out += "\r\n";
}

VoucherRecords::VoucherRecords(RecordSink& sink, std::string voucher_word)
    : sink_(sink), voucher_word_(std::move(voucher_word)) {}

bool VoucherRecords::BeginsVoucher(const VoucherRow& row) const {
  if (row.voucher_class != VoucherClass::kDebitSummary && row.voucher_class != VoucherClass::kCreditSummary) {
    return false;
  }
  return !begun_any_ || row.type != last_type_ || row.number != last_number_;
}

void VoucherRecords::Add(const VoucherRow& row, const VoucherHead* head) {
  if (row.voucher_class == VoucherClass::kNone) return;
  SetCommonFields(row);
  if (head != nullptr) StartVoucher(row, *head);
  AppendLine(pending_.active ? pending_.lines : sink_.Block(), row);
  if (row.voucher_class == VoucherClass::kLineByLine) {
    sink_.Flush();
  } else {
    pending_.quantity_total += row.quantity;
    pending_.foreign_total += row.foreign;
  }
}

void VoucherRecords::Finish() { Complete(); }

void VoucherRecords::SetCommonFields(const VoucherRow& row) {
  if (row.date != date_stored_) {
    date_stored_.assign(row.date);
    date_text_ = DateText(date_stored_);
  }
  common_.clear();
  AppendQuoted(common_, date_text_);
  common_ += "\t\"";
  common_ += voucher_word_;
  common_ += "\"\t\"";
  common_ += row.type;
  common_ += row.number;
  common_ += "\"\t";
  common_ += row.attachments;
  common_ += kTab;
}

void VoucherRecords::StartVoucher(const VoucherRow& row, const VoucherHead& head) {
  Complete();
  pending_.active = true;
  pending_.debit_side = row.voucher_class == VoucherClass::kDebitSummary;
  std::string& out = pending_.head;
  AppendQuoted(out, head.account_label);
  out += kTab;
  out += common_;
  out += "\"\"\t";  // no summary
  AppendSides(out, pending_.debit_side ? 1 : -1, head.total);
  pending_.tail.clear();
  AppendQuoted(pending_.tail, row.currency);
  pending_.tail += kTab;
  pending_.tail += row.rate;
  last_type_.assign(row.type);
  last_number_.assign(row.number);
  begun_any_ = true;
}

void VoucherRecords::AppendLine(std::string& out, const VoucherRow& row) const {
  AppendQuoted(out, row.account_label);
  out += kTab;
  out += common_;
  out += '"';
  // A long summary is taken in one step, without the doubling of piecemeal
  // growth.
  if (row.summary.size() > 64 * 1024) out.reserve(out.size() + row.summary.size() + 1024);
  if (NeedsCleaning(row.summary)) {
    AppendCleanSummary(out, row.summary);
  } else {
    out += row.summary;
  }
  out += "\"\t";
  // Amount, quantity and foreign currency, each as debit and credit.
  const int side = SideOf(row);
  for (double value : {row.amount, row.quantity, row.foreign}) AppendSides(out, side, value);
  AppendQuoted(out, row.currency);
  out += kTab;
  out += row.rate;
  out += "\r\n";
}

void VoucherRecords::Complete() {
  if (!pending_.active) return;
  std::string& block = sink_.Block();
  pending_.AppendCompleted(block);
  if (pending_.lines.size() > kCopyAtMost) {
    sink_.WriteRecords(pending_.lines);
    std::string().swap(pending_.lines);
  } else {
    block += pending_.lines;
    pending_.lines.clear();
  }
  sink_.Flush();
  pending_.active = false;
  pending_.quantity_total = 0;
  pending_.foreign_total = 0;
}

}  // namespace qrv::glex07
