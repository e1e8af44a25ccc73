#include "host/validate/data_file_check.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <map>
#include <utility>

#include "host/validate/bounded_key.h"
#include "host/validate/field_text.h"
#include "host/validate/line_reader.h"
#include "platform/end_of_file_mark.h"

namespace qrv::validate {

namespace {

// Bit i set for each of the n (at most 16) bytes at p that is a tab, a
// double quote, another control character or a byte of 0x80 and above.
uint32_t SpecialBytes(const unsigned char* p, size_t n) {
#if defined(__SSE2__)
  if (n == 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // Signed: bytes of 0x80 and above count as below 0x20 too.
    const __m128i low_or_high = _mm_cmplt_epi8(v, _mm_set1_epi8(0x20));
    const __m128i quote = _mm_cmpeq_epi8(v, _mm_set1_epi8('"'));
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(low_or_high, quote)));
  }
#endif
  uint32_t mask = 0;
  for (size_t i = 0; i < n; ++i) {
    if (p[i] < 0x20 || p[i] == '"' || p[i] >= 0x80) mask |= 1u << i;
  }
  return mask;
}

// Whether the last field of text opens a quoted text without closing it:
// the record goes on after a line break inside that text.
bool EndsInOpenText(std::string_view text) {
  size_t tab = text.rfind('\t');
  std::string_view last = tab == std::string_view::npos ? text : text.substr(tab + 1);
  return !last.empty() && last.front() == '"' && (last.size() == 1 || last.back() != '"');
}

class DataFileChecker {
 public:
  DataFileChecker(const DataFileLayout& layout, const CodePageBytes& cp, AccountIndex& accounts,
                  Report& report)
      : layout_(layout), cp_(cp), accounts_(accounts), report_(report), name_(layout.file_name) {
    label_ = layout.Find("科目代码");
    category_ = layout.Find("科目类别");
    balance_ = layout.Find("年初金额");
    date_ = layout.Find("凭证日期");
    type_ = layout.Find("凭证类型");
    number_ = layout.Find("凭证编号");
    debit_ = layout.Find("借方金额");
    credit_ = layout.Find("贷方金额");
    if (debit_ >= 0) report_.amount_decimals = layout.fields[static_cast<size_t>(debit_)].decimals;
    if (balance_ >= 0) report_.balance_decimals = layout.fields[static_cast<size_t>(balance_)].decimals;
    voucher_check_ = layout.role == Role::kVouchers && label_ >= 0 && date_ >= 0 && type_ >= 0 &&
                     number_ >= 0 && debit_ >= 0 && credit_ >= 0;
    fields_.reserve(layout.fields.size() + 1);
    quotes_.reserve(layout.fields.size() + 1);
  }

  FileSummary Check(InputFile file, const std::string& path);

 private:
  // Adds a problem; the message is built only when it will be listed.
  template <typename Message>
  void Problem(Severity severity, int64_t line, int field, const char* kind, Message&& message) {
    // Kinds are literals: once one is listed in full, its further problems
    // are only counted here, without a look-up in the report.
    auto unlisted = unlisted_.find(kind);
    if (unlisted != unlisted_.end()) {
      ++unlisted->second.second;
      return;
    }
    if (!report_.Listing(name_, kind)) {
      unlisted_.emplace(kind, std::make_pair(severity, int64_t{1}));
      return;
    }
    std::string field_name;
    if (field > 0 && static_cast<size_t>(field) <= layout_.fields.size()) {
      field_name = layout_.fields[static_cast<size_t>(field - 1)].name;
    }
    report_.Add({severity, name_, line, field, std::move(field_name), kind, message()});
  }
  // A value quoted for a message, in UTF-8.
  std::string Shown(std::string_view bytes) const { return cp_.Quoted(bytes); }
  // Line end, end mark and bytes of one line of the file.
  void CheckLine(int64_t line, std::string_view text);
  // Puts the lines of one record together: a text value that holds a line
  // break splits its record over several lines of the file.
  void TakeLine(int64_t line, std::string_view text);
  // Appends a line to the held record, within LineReader::kMaxLine.
  void Hold(std::string_view text);
  void ReleaseHeld();
  // split: fields_ already hold the fields of text.
  void CheckRecord(int64_t line, std::string_view text, bool split);
  struct LineScan {
    size_t first_bad = std::string_view::npos;  // offset of a byte not valid in the code page
    int bad_field = 0;
    bool cr = false, end_mark = false;
  };
  // Splits text into fields_ (with quotes_) and notes what else it holds.
  // Only one field more than declared is kept; field_count_ counts them all,
  // so that a line of millions of tabs takes no more memory than any other.
  LineScan ScanLine(std::string_view text);
  void CheckFields(int64_t line, bool trimmed);
  // Whether each field present has the form of its declared type: quoted
  // for text and dates, unquoted for numbers.
  bool FormsMatch() const;
  void TakeAccount(int64_t line);
  bool KnownLabel(int64_t line, std::string_view label);
  void TakeBalance(int64_t line);
  void TakeVoucherRecord(int64_t line);
  void CloseVoucher();
  // The entry of report_.by_period for a voucher of this date (the inner
  // text of its date field); the entry of number 0 when it lies in no
  // period, added at the end when first needed.
  size_t PeriodOf(std::string_view date);
  static std::string_view Inner(std::string_view quoted) {
    return quoted.size() >= 2 && quoted.front() == '"' && quoted.back() == '"'
               ? quoted.substr(1, quoted.size() - 2)
               : quoted;
  }

  const DataFileLayout& layout_;
  const CodePageBytes& cp_;
  AccountIndex& accounts_;
  Report& report_;
  const std::string name_;
  int label_, category_, balance_, date_, type_, number_, debit_, credit_;
  bool voucher_check_ = false;
  std::vector<std::string_view> fields_;  // of the record being checked
  std::vector<uint32_t> quotes_;          // double quotes in each of its fields
  size_t field_count_ = 0;                // its fields, also those beyond fields_
  bool numbers_ok_ = true;                // its number fields are empty or numbers
  std::string last_good_date_;            // the last date found valid: records come by date
  std::map<const char*, std::pair<Severity, int64_t>> unlisted_;  // kind -> problems only counted
  std::string held_;        // the lines so far of a record split by a line break
  int64_t held_first_ = 0;  // its first line; 0 when none is held
  size_t held_fields_ = 0;  // its fields so far (its last one open)
  int64_t records_ = 0;

  // The voucher being summed: its records are consecutive in the file.
  struct Voucher {
    bool open = false;
    bool incomplete = false;  // a record of it could not be read
    std::string key;          // date, type and number, tab-separated, each a BoundedKey
    int64_t first_line = 0, last_line = 0;
    DecimalSum debit, credit;
    size_t period = 0;  // its entry in report_.by_period
  } voucher_;
  std::string key_;
  std::string period_date_;  // the date PeriodOf looked up last: records come by date
  size_t period_ = 0;        // and its entry
};

FileSummary DataFileChecker::Check(InputFile file, const std::string& path) {
  FileSummary summary{layout_.file_name, RoleName(layout_.role), true, 0, 0};
  LineReader reader(std::move(file), path);
  Line line;
  int64_t end_mark_line = 0;
  bool after_end_reported = false;
  Line::End last_end = Line::End::kCrLf;
  while (reader.Next(line)) {
    summary.lines = line.number;
    last_end = line.end;
    if (line.cut_short) {
      Problem(Severity::kError, line.number, 0, "line-length",
              [&] { return "longer than " + std::to_string(LineReader::kMaxLine) + " bytes"; });
      continue;
    }
    if (line.end == Line::End::kLf) {
      Problem(Severity::kError, line.number, 0, "line-end",
              [] { return std::string("ends in LF without CR"); });
    }
    if (end_mark_line != 0) {
      ReleaseHeld();
      if (!after_end_reported) {
        Problem(Severity::kError, line.number, 0, "end-mark", [&] {
          return "a line after the end mark of line " + std::to_string(end_mark_line) +
                 ": the end mark must stand alone on the last line";
        });
        after_end_reported = true;
      }
      continue;
    }
    std::string_view text = line.text;
    if (line.end == Line::End::kEndOfFile && !text.empty() && text.back() == '\r') text.remove_suffix(1);
    if (text.size() == 1 && text[0] == kEndOfFileMark) {
      ReleaseHeld();
      end_mark_line = line.number;
      continue;
    }
    CheckLine(line.number, text);
    TakeLine(line.number, text);
  }
  ReleaseHeld();
  summary.records = records_;
  if (summary.lines == 0) {
    Problem(Severity::kError, 0, 0, "end-mark",
            [] { return std::string("the file is empty: not even the end mark"); });
  } else {
    if (last_end == Line::End::kEndOfFile) {
      Problem(Severity::kError, summary.lines, 0, "line-end",
              [] { return std::string("the last line does not end in CR LF: the file may be cut short"); });
    }
    if (end_mark_line == 0) {
      Problem(Severity::kError, summary.lines, 0, "end-mark", [] {
        return std::string(
            "no end mark: the last line must hold only the byte 1A; the file may be cut short");
      });
    }
  }
  if (layout_.role == Role::kVouchers) {
    CloseVoucher();
    for (const bool debit : {true, false}) {
      if (!(debit ? report_.debit_total : report_.credit_total).Overflowed()) continue;
      Problem(Severity::kWarning, 0, 0, "amount-overflow", [&] {
        return std::string("the ") + (debit ? "debit" : "credit") + " total of the file needs more than " +
               std::to_string(DecimalSum::kDigits) + " significant digits and is not given";
      });
    }
  }
  if (layout_.role == Role::kBalances) {
    for (size_t i = 0; i < accounts_.categories.size(); ++i) {
      if (!accounts_.category_totals[i].Overflowed()) continue;
      Problem(Severity::kWarning, 0, 0, "amount-overflow", [&] {
        return "the opening balances of the category " + Shown(accounts_.categories[i]) + " need more than " +
               std::to_string(DecimalSum::kDigits) + " significant digits: their total is not given";
      });
    }
  }
  for (const auto& [kind, counted] : unlisted_) report_.CountOnly(counted.first, name_, kind, counted.second);
  if (layout_.role == Role::kAccounts) {
    accounts_.read = true;
    for (size_t i = 0; i < accounts_.labels.Size(); ++i) {
      // A label longer than kKeptBytes is held by its beginning: its parents
      // are looked for there.
      const std::string_view label = accounts_.labels.LabelAt(i).substr(0, kKeptBytes);
      for (size_t dash = label.find('-'); dash != std::string::npos; dash = label.find('-', dash + 1)) {
        std::string_view prefix = label.substr(0, dash);
        if (accounts_.labels.Find(prefix) != nullptr) accounts_.parents.emplace(prefix);
      }
    }
  }
  return summary;
}

DataFileChecker::LineScan DataFileChecker::ScanLine(std::string_view text) {
  // One pass over the line: fields at tabs, quotes counted per field,
  // control characters noted, double-byte characters checked. Only the bytes
  // that matter (tabs, quotes, controls, high bytes) are visited, sixteen
  // bytes at a time. A trail byte is never a tab, quote or control
  // character in these code pages, so a split cannot fall inside a character.
  LineScan scan;
  fields_.clear();
  quotes_.clear();
  field_count_ = 0;
  const size_t kept = layout_.fields.size() + 1;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  size_t start = 0;      // of the current field
  uint32_t quotes = 0;   // in the current field
  size_t next_char = 0;  // where the next character begins (after a trail byte)
  for (size_t base = 0; base < n; base += 16) {
    uint32_t mask = SpecialBytes(p + base, std::min<size_t>(16, n - base));
    while (mask != 0) {
      const size_t i = base + static_cast<size_t>(__builtin_ctz(mask));
      mask &= mask - 1;
      if (i < next_char) continue;  // the trail byte of a character
      const unsigned char c = p[i];
      if (c == '\t') {
        if (++field_count_ <= kept) {
          fields_.push_back(text.substr(start, i - start));
          quotes_.push_back(quotes);
        }
        quotes = 0;
        start = i + 1;
      } else if (c == '"') {
        ++quotes;
      } else if (c < 0x80) {
        if (c == '\r') scan.cr = true;
        if (c == static_cast<unsigned char>(kEndOfFileMark)) scan.end_mark = true;
      } else if (cp_.IsSingle(c)) {
      } else if (i + 1 < n && cp_.IsPair(c, p[i + 1])) {
        next_char = i + 2;
      } else if (scan.first_bad == std::string_view::npos) {
        scan.first_bad = i;
        scan.bad_field = static_cast<int>(std::min<size_t>(field_count_ + 1, INT_MAX));
      }
    }
  }
  if (++field_count_ <= kept) {
    fields_.push_back(text.substr(start));
    quotes_.push_back(quotes);
  }
  return scan;
}

void DataFileChecker::CheckLine(int64_t n, std::string_view text) {
  const LineScan scan = ScanLine(text);
  if (scan.cr)
    Problem(Severity::kError, n, 0, "line-end", [] { return std::string("a CR inside the line"); });
  if (scan.end_mark) {
    Problem(Severity::kError, n, 0, "end-mark", [] { return std::string("an end mark inside a record"); });
  }
  if (scan.first_bad != std::string_view::npos) {
    Problem(Severity::kError, n, held_first_ == 0 ? scan.bad_field : 0, "bad-bytes", [&] {
      char hex[8];
      std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(text[scan.first_bad]));
      return "byte " + std::string(hex) + " at byte " + std::to_string(scan.first_bad + 1) +
             " of the line is not a character of code page " + cp_.CodePage();
    });
  }
}

void DataFileChecker::TakeLine(int64_t n, std::string_view text) {
  const size_t declared = layout_.fields.size();
  const size_t fields = field_count_;  // of this line, from CheckLine
  bool split = true;                   // fields_ hold the fields of text
  if (held_first_ != 0) {
    // The held record's last field is an open text; this line's first field
    // goes on with it. Only this line is looked at, so a record of many
    // lines is scanned once.
    const size_t count = held_fields_ + fields - 1;
    const bool open = fields > 1 ? EndsInOpenText(text) : text.empty() || text.back() != '"';
    if (held_.size() + 1 + text.size() <= LineReader::kMaxLine) {
      if (count == declared && !open) {
        Hold(text);
        const int64_t first = held_first_;
        Problem(Severity::kWarning, first, 0, "split-record", [&] {
          return "a text value holds a line break, so the record spans lines " + std::to_string(first) +
                 " to " + std::to_string(n) + " (the export writes text as stored)";
        });
        held_first_ = 0;
        CheckRecord(first, held_, false);
        return;
      }
      if (count < declared && open) {
        Hold(text);
        held_fields_ = count;
        return;
      }
    }
    // No continuation: the held line was a record of its own, and so is this one.
    ReleaseHeld();
    split = false;
  }
  if (fields < declared && EndsInOpenText(text)) {
    held_.clear();
    Hold(text);
    held_first_ = n;
    held_fields_ = fields;
    return;
  }
  CheckRecord(n, text, split);
}

void DataFileChecker::Hold(std::string_view text) {
  const size_t needed = held_.size() + (held_.empty() ? 0 : 1) + text.size();
  // Grown by doubling as usual, but never past the longest record held.
  if (needed > held_.capacity())
    held_.reserve(std::min(LineReader::kMaxLine, std::max(needed, 2 * held_.capacity())));
  if (!held_.empty()) held_ += '\n';
  held_ += text;
}

void DataFileChecker::ReleaseHeld() {
  if (held_first_ == 0) return;
  const int64_t first = held_first_;
  held_first_ = 0;
  // Only its first line is judged as a record; later lines were taken as its
  // continuation and cannot be told apart any more.
  size_t lf = held_.find('\n');
  CheckRecord(first, std::string_view(held_).substr(0, lf), false);
}

void DataFileChecker::CheckRecord(int64_t n, std::string_view text, bool split) {
  ++records_;
  if (!split) ScanLine(text);
  const size_t declared = layout_.fields.size();
  bool trimmed = false;
  if (field_count_ + 1 == declared && layout_.fields.back().type == FieldType::kNumber && FormsMatch()) {
    // An empty last number and its tab are trimmed off a voucher's summary
    // record by the export: the record is readable, the value empty. (A
    // last field cut off by damage looks the same.)
    Problem(Severity::kWarning, n, static_cast<int>(declared), "trimmed-field", [&] {
      return std::to_string(fields_.size()) +
             " fields; the last one, declared as a number, is missing (empty)";
    });
    fields_.emplace_back();
    quotes_.push_back(0);
    ++field_count_;
    trimmed = true;
  }
  if (field_count_ != declared) {
    Problem(Severity::kError, n, 0, "field-count", [&] {
      return std::to_string(field_count_) + " fields; the description declares " + std::to_string(declared);
    });
    // The fields cannot be told apart; only the account's label is kept, so
    // that the other files do not report it as unknown.
    if (layout_.role == Role::kAccounts && label_ == 0 && !fields_.empty()) TakeAccount(n);
    if (voucher_check_) voucher_.incomplete = true;
    return;
  }
  CheckFields(n, trimmed);
  switch (layout_.role) {
    case Role::kAccounts:
      if (label_ >= 0) TakeAccount(n);
      break;
    case Role::kBalances:
      if (label_ >= 0) TakeBalance(n);
      break;
    case Role::kVouchers:
      if (voucher_check_) TakeVoucherRecord(n);
      break;
    case Role::kOther:
      break;
  }
}

bool DataFileChecker::FormsMatch() const {
  for (size_t i = 0; i < fields_.size() && i < layout_.fields.size(); ++i) {
    const std::string_view f = fields_[i];
    const bool quoted = f.size() >= 2 && f.front() == '"' && f.back() == '"';
    if (quoted != (layout_.fields[i].type != FieldType::kNumber)) return false;
  }
  return true;
}

void DataFileChecker::CheckFields(int64_t line, bool trimmed) {
  const size_t checked = trimmed ? fields_.size() - 1 : fields_.size();
  numbers_ok_ = true;
  for (size_t i = 0; i < checked; ++i) {
    const std::string_view f = fields_[i];
    const FieldLayout& layout = layout_.fields[i];
    const int pos = static_cast<int>(i) + 1;
    if (layout.type == FieldType::kNumber) {
      if (f.empty()) {
        // What the export writes for a null in a column read as text.
        Problem(Severity::kWarning, line, pos, "empty-number",
                [] { return std::string("empty: a reader may take it for 0 or refuse it"); });
      } else if (f.front() == '"') {
        numbers_ok_ = false;
        Problem(Severity::kError, line, pos, "quoted-number",
                [&] { return "a number in double quotes: " + Shown(f); });
      } else if (!IsNumberText(f)) {
        numbers_ok_ = false;
        Problem(Severity::kError, line, pos, "bad-number", [&] { return "not a number: " + Shown(f); });
      }
      continue;
    }
    if (f.size() < 2 || f.front() != '"' || f.back() != '"') {
      Problem(Severity::kError, line, pos, "unquoted-text",
              [&] { return "not enclosed in double quotes: " + Shown(f); });
      continue;
    }
    const std::string_view inner = f.substr(1, f.size() - 2);
    if (layout.type == FieldType::kDate) {
      if (inner.empty() || inner == last_good_date_) continue;
      int64_t days;
      if (ParseIsoDate(inner, days)) {
        last_good_date_.assign(inner);
      } else {
        Problem(Severity::kError, line, pos, "bad-date",
                [&] { return "not a date YYYY-MM-DD: " + Shown(inner); });
      }
      continue;
    }
    if (quotes_[i] > 2) {
      // Written as stored, without escaping: a reader that splits at quotes
      // goes wrong here.
      Problem(Severity::kWarning, line, pos, "quote-in-text",
              [&] { return "a double quote inside the text: " + Shown(inner); });
    }
    if (layout.width > 0 && inner.size() > static_cast<size_t>(layout.width)) {
      Problem(Severity::kWarning, line, pos, "too-wide", [&] {
        return std::to_string(inner.size()) + " bytes, wider than the declared " +
               std::to_string(layout.width) + ": " + Shown(inner);
      });
    }
  }
}

void DataFileChecker::TakeAccount(int64_t line) {
  const std::string_view label = Inner(fields_[static_cast<size_t>(label_)]);
  if (label.empty()) {
    // The export writes "" for an account code that has no label.
    Problem(Severity::kWarning, line, label_ + 1, "empty-label",
            [] { return std::string("an account without a label"); });
    return;
  }
  uint32_t category = 0;
  if (category_ >= 0 && static_cast<size_t>(category_) < fields_.size()) {
    const std::string_view text = Inner(fields_[static_cast<size_t>(category_)]);
    auto it = text.size() > kKeptBytes ? accounts_.category_numbers.find(BoundedKey(text))
                                       : accounts_.category_numbers.find(text);
    if (it == accounts_.category_numbers.end()) {
      const auto number = static_cast<uint32_t>(accounts_.categories.size());
      it = accounts_.category_numbers.emplace(BoundedKey(text), number).first;
      accounts_.categories.push_back(it->first);
      accounts_.category_totals.emplace_back();
      accounts_.category_accounts.push_back(0);
    }
    category = it->second;
  } else if (accounts_.categories.empty()) {
    accounts_.categories.emplace_back();
    accounts_.category_totals.emplace_back();
    accounts_.category_accounts.push_back(0);
  }
  if (const LabelTable::Account* earlier = accounts_.labels.Add(label, {category, line})) {
    Problem(Severity::kError, line, label_ + 1, "duplicate-label", [&] {
      return "the label " + Shown(label) + " is already that of line " + std::to_string(earlier->line);
    });
  }
}

bool DataFileChecker::KnownLabel(int64_t line, std::string_view label) {
  if (!accounts_.read) return false;
  if (label.empty()) {
    Problem(Severity::kWarning, line, label_ + 1, "empty-label",
            [] { return std::string("no account label: the ledger's account code has none"); });
    return false;
  }
  if (accounts_.labels.Find(label) == nullptr) {
    Problem(Severity::kError, line, label_ + 1, "unknown-label",
            [&] { return "the account " + Shown(label) + " is not in the account file"; });
    return false;
  }
  return true;
}

void DataFileChecker::TakeBalance(int64_t line) {
  const std::string_view label = Inner(fields_[static_cast<size_t>(label_)]);
  if (!KnownLabel(line, label) || balance_ < 0) return;
  const std::string_view amount = fields_[static_cast<size_t>(balance_)];
  if (amount.empty() || !numbers_ok_ || accounts_.parents.find(label) != accounts_.parents.end()) return;
  const uint32_t c = accounts_.labels.Find(label)->category;
  accounts_.category_totals[c].Add(amount);
  accounts_.category_accounts[c] += 1;
}

void DataFileChecker::TakeVoucherRecord(int64_t line) {
  KnownLabel(line, Inner(fields_[static_cast<size_t>(label_)]));
  key_.clear();
  for (const int part : {date_, type_, number_}) {
    if (part != date_) key_ += '\t';
    const std::string_view value = fields_[static_cast<size_t>(part)];
    if (value.size() > kKeptBytes) {
      key_ += BoundedKey(value);
    } else {
      key_ += value;
    }
  }
  if (!voucher_.open || key_ != voucher_.key) {
    CloseVoucher();
    voucher_.open = true;
    voucher_.incomplete = false;
    voucher_.key = key_;
    voucher_.first_line = line;
    voucher_.debit = voucher_.credit = DecimalSum();
    voucher_.period = PeriodOf(Inner(fields_[static_cast<size_t>(date_)]));
    ++report_.by_period[voucher_.period].vouchers;
  }
  voucher_.last_line = line;
  // An empty amount is a side left empty; a malformed one was reported.
  if (!numbers_ok_) voucher_.incomplete = true;
  if (voucher_.incomplete) return;
  for (const bool debit : {true, false}) {
    const std::string_view text = fields_[static_cast<size_t>(debit ? debit_ : credit_)];
    if (text.empty()) continue;
    DecimalSum amount;
    amount.Add(text);
    (debit ? voucher_.debit : voucher_.credit).Add(amount);
    (debit ? report_.debit_total : report_.credit_total).Add(amount);
    PeriodTotal& period = report_.by_period[voucher_.period];
    (debit ? period.debit : period.credit).Add(amount);
  }
}

size_t DataFileChecker::PeriodOf(std::string_view date) {
  if (!period_date_.empty() && date == period_date_) return period_;
  std::vector<PeriodTotal>& periods = report_.by_period;
  size_t found = periods.size();
  int64_t day = 0;
  if (ParseIsoDate(date, day)) {
    for (size_t i = 0; i < periods.size(); ++i) {
      if (periods[i].number != 0 && periods[i].first_day <= day && day <= periods[i].last_day) {
        found = i;
        break;
      }
    }
  }
  if (found == periods.size()) {
    if (periods.empty() || periods.back().number != 0) periods.push_back({});
    found = periods.size() - 1;
  }
  period_date_.assign(date);
  period_ = found;
  return found;
}

void DataFileChecker::CloseVoucher() {
  if (!voucher_.open) return;
  voucher_.open = false;
  ++report_.vouchers;
  if (voucher_.incomplete) return;
  auto which = [&] {
    std::string key = voucher_.key;
    for (char& ch : key) ch = ch == '\t' ? ' ' : ch;
    return "voucher " + Shown(key) + " (lines " + std::to_string(voucher_.first_line) + " to " +
           std::to_string(voucher_.last_line) + ")";
  };
  if (voucher_.debit.Overflowed() || voucher_.credit.Overflowed()) {
    Problem(Severity::kWarning, voucher_.first_line, 0, "amount-overflow", [&] {
      return which() + ": its " + (voucher_.debit.Overflowed() ? "debit" : "credit") +
             " total needs more than " + std::to_string(DecimalSum::kDigits) +
             " significant digits, so its balance is not checked";
    });
    return;
  }
  const int decimals = report_.amount_decimals;
  if (DecimalSum::EqualAt(voucher_.debit, voucher_.credit, decimals)) return;
  Problem(Severity::kWarning, voucher_.first_line, 0, "unbalanced-voucher", [&] {
    return which() + ": debit total " + voucher_.debit.Text(decimals) + ", credit total " +
           voucher_.credit.Text(decimals);
  });
}

}  // namespace

void CheckDataFile(InputFile file, const std::string& path, const DataFileLayout& layout,
                   const CodePageBytes& code_page, AccountIndex& accounts, Report& report) {
  report.files.push_back(DataFileChecker(layout, code_page, accounts, report).Check(std::move(file), path));
}

}  // namespace qrv::validate
