// The outcome of validating one set of interface files: the problems found
// (each with file, line, field and kind) and the summary (records per file,
// vouchers, totals), written for people or as JSON. Built by one thread.
#ifndef QRV_HOST_VALIDATE_REPORT_H_
#define QRV_HOST_VALIDATE_REPORT_H_

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/validate/decimal.h"

namespace qrv::validate {

enum class Severity { kError, kWarning };

// One problem. Texts are UTF-8.
struct Problem {
  Severity severity = Severity::kError;
  std::string file;        // the file's name in the directory
  int64_t line = 0;        // 1-based; 0 when it concerns the whole file
  int field = 0;           // 1-based position in the record; 0 when none
  std::string field_name;  // the declared name of that field
  std::string kind;        // a fixed identifier such as "bad-date" (doc/interface_files.md)
  std::string message;
};

struct FileSummary {
  std::string file;
  std::string role;  // "description", "accounts", "balances", "vouchers" or "data"
  bool present = false;
  int64_t lines = 0;
  int64_t records = 0;
};

struct CategoryTotal {
  std::string category;  // UTF-8; "" for accounts without a category
  int64_t accounts = 0;
  DecimalSum total;
};

// The vouchers of one accounting period: those whose date lies in it.
struct PeriodTotal {
  int64_t number = 0;                   // as the description file numbers it; 0: the vouchers in no period
  int64_t first_day = 0, last_day = 0;  // day counts (field_text.h); unset for number 0
  int64_t vouchers = 0;
  DecimalSum debit, credit;
};

class Report {
 public:
  // Problems of one file and kind beyond this many are counted, not listed:
  // a file damaged on every line would otherwise bury the other problems.
  static constexpr int64_t kListedPerKind = 100;
  // Categories of the opening balances listed in the summary; the others
  // are counted.
  static constexpr size_t kListedCategories = 20;

  void Add(Problem problem);
  // Whether a problem of this file and kind would still be listed. When not,
  // CountOnly records count of them without the cost of building messages.
  bool Listing(const std::string& file, const std::string& kind) const;
  void CountOnly(Severity severity, const std::string& file, const std::string& kind, int64_t count);
  const std::vector<Problem>& Listed() const { return listed_; }
  int64_t Errors() const { return errors_; }
  int64_t Warnings() const { return warnings_; }
  // 0 without errors (warnings allowed), 4 with errors.
  int ExitStatus() const { return errors_ > 0 ? 4 : 0; }

  struct Unlisted {
    std::string file, kind;
    Severity severity;
    int64_t count;
  };
  std::vector<Unlisted> UnlistedCounts() const;

  // Summary, filled by the validator.
  std::string directory;
  std::string code_page;
  std::string description_file;
  std::string year;
  int64_t periods = 0;
  std::vector<FileSummary> files;
  int64_t vouchers = 0;
  DecimalSum debit_total, credit_total;
  // The vouchers by period: one entry for each period the description file
  // declares readably, in its order, then one of number 0 when some vouchers
  // lie in no period (or have no readable date).
  std::vector<PeriodTotal> by_period;
  int amount_decimals = 2;  // the declared decimals of the voucher amounts
  int balance_decimals = 2;
  // Opening balances of leaf accounts by category: the first
  // kListedCategories, then how many more categories and their accounts.
  std::vector<CategoryTotal> categories;
  int64_t unlisted_categories = 0, unlisted_category_accounts = 0;

 private:
  std::vector<Problem> listed_;
  // (file, kind) -> problems seen, with the severity of the first.
  std::map<std::pair<std::string, std::string>, std::pair<Severity, int64_t>> per_kind_;
  int64_t errors_ = 0, warnings_ = 0;
};

// The report as text: the problems, then the summary. Texts from the files
// are written with what does not show as itself escaped (EscapeNonPrinting),
// so that a value quoted from a file cannot move the cursor, clear the
// terminal or begin a line of its own.
void WriteText(const Report& report, std::ostream& out);
// The same as one JSON object.
void WriteJson(const Report& report, std::ostream& out);

}  // namespace qrv::validate

#endif  // QRV_HOST_VALIDATE_REPORT_H_
