/*
 * Collects problems into a Report and writes it either as text for a terminal or as one JSON
 * document. Add and CountOnly both feed per_kind_, which holds, for each (file, kind) pair, the
 * severity of its first problem and how many were seen. Only the first kListedPerKind problems of
 * a pair are kept in listed_; UnlistedCounts later works out the surplus from per_kind_. A caller
 * that produces many problems can ask Listing first and use CountOnly to skip building messages.
 * WriteText and WriteJson only read the report, so they belong after all problems and summary
 * fields are in.
 */
#include "host/validate/report.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "host/validate/field_text.h"
#include "platform/printable_text.h"

namespace qrv::validate {

namespace {

// Every severity other than kError is written as "warning"; with the two enumerators that covers
// both.
const char* SeverityText(Severity s) { return s == Severity::kError ? "error" : "warning"; }

// A total rounded to the declared decimals.
std::string Amount(const DecimalSum& total, int decimals) {
  // An overflowed sum has no exact digits, so the text names the digit limit rather than print a
  // wrong number.
  return total.Overflowed() ? "(more than " + std::to_string(DecimalSum::kDigits) + " digits)"
                            : total.Text(decimals);
}

nlohmann::json JsonAmount(const DecimalSum& total, int decimals) {
  // JSON has no exact decimal type: a total becomes a double rounded to decimals, and an
  // overflowed one becomes null so that it cannot be read as a value.
  return total.Overflowed() ? nlohmann::json(nullptr) : nlohmann::json(total.ToDouble(decimals));
}

}  // namespace

void Report::Add(Problem problem) {
  (problem.severity == Severity::kError ? errors_ : warnings_) += 1;
  auto& seen = per_kind_[{problem.file, problem.kind}];
  // A count of zero means operator[] has just created the entry, so the first problem's severity
  // is kept; later problems of the other severity do not change it.
  if (seen.second == 0) seen.first = problem.severity;
  // The count goes up before the comparison: with kListedPerKind 100, the 1st to 100th problems of
  // a pair are listed and the 101st onward only counted.
  if (++seen.second <= kListedPerKind) listed_.push_back(std::move(problem));
}

bool Report::Listing(const std::string& file, const std::string& kind) const {
  auto it = per_kind_.find({file, kind});
  // An unseen pair is still listing. A pair seen exactly kListedPerKind times is not, which
  // matches the cut in Add. find is used so that asking creates no entry.
  return it == per_kind_.end() || it->second.second < kListedPerKind;
}

void Report::CountOnly(Severity severity, const std::string& file, const std::string& kind, int64_t count) {
  (severity == Severity::kError ? errors_ : warnings_) += count;
  auto& seen = per_kind_[{file, kind}];
  if (seen.second == 0) seen.first = severity;
  seen.second += count;
}

std::vector<Report::Unlisted> Report::UnlistedCounts() const {
  std::vector<Unlisted> out;
  for (const auto& [key, seen] : per_kind_) {
    // Only pairs beyond the cap appear, each with its surplus: 150 bad-date errors in one file
    // give an entry of count 50. The order is the map's, by file and then by kind.
    if (seen.second > kListedPerKind)
      out.push_back({key.first, key.second, seen.first, seen.second - kListedPerKind});
  }
  return out;
}

void WriteText(const Report& r, std::ostream& out) {
  for (const Problem& p : r.Listed()) {
    out << EscapeNonPrinting(p.file);
    if (p.line > 0) out << ":" << p.line;
    // The kind is a fixed identifier and is written as it stands. File names, field names and
    // messages can quote file content and go through EscapeNonPrinting.
    out << ": " << SeverityText(p.severity) << " [" << p.kind << "]";
    if (p.field > 0) {
      out << " field " << p.field;
      if (!p.field_name.empty()) out << " (" << EscapeNonPrinting(p.field_name) << ")";
    }
    out << ": " << EscapeNonPrinting(p.message) << "\n";
  }
  for (const auto& u : r.UnlistedCounts()) {
    out << EscapeNonPrinting(u.file) << ": ... and " << u.count << " more [" << u.kind << "] "
        << SeverityText(u.severity) << (u.count == 1 ? "" : "s") << " not listed\n";
  }
  // The blank line before the summary is written only when there were problems.
  if (!r.Listed().empty()) out << "\n";

  out << "Interface files in " << EscapeNonPrinting(r.directory) << " (code page " << r.code_page << ")\n";
  for (const FileSummary& f : r.files) {
    out << "  " << EscapeNonPrinting(f.file) << "  " << f.role << ": ";
    if (!f.present) {
      out << "missing\n";
      continue;
    }
    if (f.role == "description") {
      // The description file has lines rather than records. The year and the period count come
      // from the report, not from its FileSummary.
      out << f.lines << " lines, year " << (r.year.empty() ? "?" : EscapeNonPrinting(r.year)) << ", "
          << r.periods << " periods\n";
    } else {
      out << f.records << " records\n";
    }
  }
  out << "  vouchers: " << r.vouchers << ", debit total " << Amount(r.debit_total, r.amount_decimals)
      << ", credit total " << Amount(r.credit_total, r.amount_decimals) << "\n";
  // The category block is left out entirely when no category has accounts.
  if (!r.categories.empty()) {
    out << "  opening balances by category (accounts without sub-accounts):\n";
    for (const CategoryTotal& c : r.categories) {
      out << "    " << (c.category.empty() ? "(none)" : EscapeNonPrinting(c.category)) << ": "
          << Amount(c.total, r.balance_decimals) << " (" << c.accounts << " accounts)\n";
    }
    if (r.unlisted_categories > 0) {
      out << "    ... and " << r.unlisted_categories << " more categories (" << r.unlisted_category_accounts
          << " accounts) not listed\n";
    }
  }
  out << r.Errors() << " error" << (r.Errors() == 1 ? "" : "s") << ", " << r.Warnings() << " warning"
      << (r.Warnings() == 1 ? "" : "s") << "\n";
}

void WriteJson(const Report& r, std::ostream& out) {
  using nlohmann::json;
  json problems = json::array();
  for (const Problem& p : r.Listed()) {
    json j = {
        {"severity", SeverityText(p.severity)}, {"file", p.file}, {"kind", p.kind}, {"message", p.message}};
    j["line"] = p.line > 0 ? json(p.line) : json(nullptr);
    j["field"] = p.field > 0 ? json(p.field) : json(nullptr);
    j["field_name"] = p.field_name.empty() ? json(nullptr) : json(p.field_name);
    problems.push_back(std::move(j));
  }
  json unlisted = json::array();
  for (const auto& u : r.UnlistedCounts()) {
    unlisted.push_back(
        {{"file", u.file}, {"kind", u.kind}, {"severity", SeverityText(u.severity)}, {"count", u.count}});
  }
  json files = json::array();
  for (const FileSummary& f : r.files) {
    json j = {{"file", f.file}, {"role", f.role}, {"present", f.present}, {"lines", f.lines}};
    // The description file's entry has no "records" key, in line with the text form, which shows
    // lines for it.
    if (f.role != "description") j["records"] = f.records;
    files.push_back(std::move(j));
  }
  json categories = json::array();
  for (const CategoryTotal& c : r.categories) {
    categories.push_back({{"category", c.category},
                          {"accounts", c.accounts},
                          {"total", JsonAmount(c.total, r.balance_decimals)}});
  }
  json periods = json::array();
  for (const PeriodTotal& p : r.by_period) {
    // Period number 0 collects the vouchers in no period; its days are unset, so the number and
    // both days are written as null.
    const bool in_none = p.number == 0;
    periods.push_back({{"period", in_none ? json(nullptr) : json(p.number)},
                       {"first_day", in_none ? json(nullptr) : json(IsoDate(p.first_day))},
                       {"last_day", in_none ? json(nullptr) : json(IsoDate(p.last_day))},
                       {"vouchers", p.vouchers},
                       {"debit_total", JsonAmount(p.debit, r.amount_decimals)},
                       {"credit_total", JsonAmount(p.credit, r.amount_decimals)}});
  }
  json doc = {
      {"directory", r.directory},
      {"code_page", r.code_page},
      {"description_file", r.description_file},
      {"year", r.year},
      {"periods", r.periods},
      {"problems", std::move(problems)},
      {"unlisted", std::move(unlisted)},
      {"files", std::move(files)},
      {"vouchers", r.vouchers},
      {"debit_total", JsonAmount(r.debit_total, r.amount_decimals)},
      {"credit_total", JsonAmount(r.credit_total, r.amount_decimals)},
      {"vouchers_by_period", std::move(periods)},
      {"opening_balances_by_category", std::move(categories)},
      {"unlisted_categories", {{"count", r.unlisted_categories}, {"accounts", r.unlisted_category_accounts}}},
      {"errors", r.Errors()},
      {"warnings", r.Warnings()},
      {"exit_status", r.ExitStatus()}};
  // error_handler_t::replace puts U+FFFD in place of invalid UTF-8 instead of throwing. File names
  // and messages can carry bytes that are not UTF-8.
  out << doc.dump(2, ' ', false, json::error_handler_t::replace) << "\n";
}

}  // namespace qrv::validate
