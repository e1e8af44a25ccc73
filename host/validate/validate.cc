/*
 * Runs one validation: looks up the code page, finds and reads the description file, checks each
 * data file it names, then writes the report. A failure before any checking starts (an unknown
 * code page, no description file or several, a directory or description file that cannot be read)
 * goes to err and returns kCannotCheck with nothing written to out. After that point every finding
 * goes into the Report, and the exit status comes from it. Data files are checked in role order,
 * so that the account file fills the AccountIndex before the balance and voucher files are checked
 * against its labels.
 */
#include "host/validate/validate.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "host/validate/bounded_key.h"
#include "host/validate/code_page_bytes.h"
#include "host/validate/data_file_check.h"
#include "host/validate/description.h"
#include "host/validate/input_file.h"
#include "host/validate/report.h"
#include "platform/env/env.h"
#include "platform/os.h"
#include "platform/printable_text.h"

namespace qrv::validate {

namespace fs = std::filesystem;

namespace {

bool EndsWithTxt(const std::string& name) {
  // The last four bytes are compared without regard to case, so both MS.TXT and OTHER.txt qualify.
  // A name shorter than four bytes never does.
  if (name.size() < 4) return false;
  std::string ext = name.substr(name.size() - 4);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::toupper(c); });
  return ext == ".TXT";
}

// The description file of the set, or "" with the reason in *why.
std::string FindDescription(const Options& o, std::string* why) {
  if (!o.description.empty()) {
    // A name given by the user wins over the search. Without a slash it is joined to the
    // directory; with one it is used as given, relative to the working directory when not
    // absolute.
    fs::path p = o.description.find('/') == std::string::npos ? fs::path(o.directory) / o.description
                                                              : fs::path(o.description);
    // The open only tests that the file can be read. The InputFile is destroyed at the end of the
    // if statement.
    if (const InputFile file = InputFile::Open(p.string()); !file.IsOpen()) {
      *why = "cannot open the description file " + p.string() + ": " + file.Reason();
      return "";
    }
    return p.string();
  }
  std::vector<std::string> names;
  // The nonzero result is handed to strerror, so it is read as an errno value.
  if (const int err = Env::Default()->GetChildren(o.directory, &names)) {
    *why = "cannot read the directory " + o.directory + ": " + std::strerror(err);
    return "";
  }
  std::vector<std::string> found;
  for (const std::string& name : names) {
    const std::string path = (fs::path(o.directory) / name).string();
    // A candidate must end in .TXT in any case, exist, and begin with a section header. Other
    // files in the directory are ignored.
    if (EndsWithTxt(name) && FileExists(path) && StartsWithSectionHeader(path)) found.push_back(path);
  }
  if (found.empty()) {
    *why = "no description file in " + o.directory +
           " (a .TXT file whose first line is a section header); name it with --description";
    return "";
  }
  // Several candidates are an error rather than a guess.
  if (found.size() > 1) {
    // A directory of many such files is named by its first few.
    constexpr size_t kNamed = 10;
    // Sorting makes the list independent of directory order: MS.TXT comes before OTHER.txt.
    std::sort(found.begin(), found.end());
    *why = "several description files in " + o.directory + ":";
    for (size_t i = 0; i < found.size() && i < kNamed; ++i)
      *why += " " + fs::path(found[i]).filename().string();
    // With 13 candidates, the first 10 are named and " and 3 more" follows.
    if (found.size() > kNamed) *why += " and " + std::to_string(found.size() - kNamed) + " more";
    *why += "; choose one with --description";
    return "";
  }
  return found.front();
}

bool HasDataSections(const Description& d) {
  int roles = 0;
  // True when at least one named data file has a recognised role. Validate reads its absence as a
  // sign that the code page may be wrong.
  for (const DataFileLayout& f : d.files) roles += f.role != Role::kOther ? 1 : 0;
  return roles > 0;
}

// When the description file names no data file in the chosen code page but
// does in the other one, the set was most likely written in that one.
void SuggestCodePage(const std::string& path, const std::string& name, const std::string& code_page,
                     Report& report) {
  // Only the pair 936 and 950 is tried: any code page other than "936" is paired with 936.
  const std::string other = code_page == "936" ? "950" : "936";
  // The second reading goes into a scratch report, so its own problems never reach the user.
  Report scratch;
  Description d;
  try {
    d = ReadDescription(path, name, CodePageBytes::For(other), scratch);
  } catch (const std::exception&) {
    // A description that cannot be read in the other code page either gives no hint.
    return;
  }
  if (!HasDataSections(d)) return;
  report.Add({Severity::kError, name, 0, 0, "", "code-page",
              "the description file does not read as code page " + code_page + " but does as " + other +
                  ": was --code-page " + other + " meant?"});
}

// Opens the data file named in the description: the export names it with
// the name's characters; a name written in the set's code page is tried too.
// path: the one opened, or the one that failed.
InputFile OpenDataFile(const std::string& dir, const DataFileLayout& layout, std::string& path) {
  path = (fs::path(dir) / layout.file_name).string();
  InputFile file = InputFile::Open(path);
  // The byte-form name is tried only when the decoded name is missing and the byte form is
  // non-empty and different.
  if (file.Missing() && !layout.file_name_bytes.empty() && layout.file_name_bytes != layout.file_name) {
    std::string raw_path = (fs::path(dir) / layout.file_name_bytes).string();
    InputFile raw = InputFile::Open(raw_path);
    // A byte-named file that exists but fails to open still takes the place of the first result,
    // so its own reason is reported. When it is missing too, the first attempt's file and path are
    // returned.
    if (!raw.Missing()) {
      path = std::move(raw_path);
      return raw;
    }
  }
  return file;
}

// The opening balances by category into the report: the first
// Report::kListedCategories that have accounts, then a count of the others.
void SummariseCategories(const AccountIndex& accounts, const CodePageBytes& cp, Report& report) {
  for (size_t i = 0; i < accounts.categories.size(); ++i) {
    // Categories are walked in index order. Those without accounts are skipped and do not use up
    // one of the listed places.
    if (accounts.category_accounts[i] == 0) continue;
    if (report.categories.size() < Report::kListedCategories) {
      // A key longer than kKeptBytes ends in its hash: only its beginning is shown.
      const std::string_view key = std::string_view(accounts.categories[i]).substr(0, kKeptBytes);
      report.categories.push_back(
          {cp.Quoted(key), accounts.category_accounts[i], accounts.category_totals[i]});
    } else {
      // With 25 non-empty categories, the first 20 are listed and the other 5 only counted, their
      // accounts added together.
      report.unlisted_categories += 1;
      report.unlisted_category_accounts += accounts.category_accounts[i];
    }
  }
}

int RoleOrder(Role role) {
  // The sort key for the check order: accounts, then balances, then vouchers, then other data
  // files.
  switch (role) {
    case Role::kAccounts:
      return 0;
    case Role::kBalances:
      return 1;
    case Role::kVouchers:
      return 2;
    case Role::kOther:
      return 3;
  }
  // Covers a value outside the enumerators, which the switch does not.
  return 3;
}

}  // namespace

int Validate(const Options& options, std::ostream& out, std::ostream& err) {
  const CodePageBytes* cp = nullptr;
  try {
    // Looked up first, because neither the description nor the data files can be decoded without
    // it.
    cp = &CodePageBytes::For(options.code_page);
  } catch (const std::exception& e) {
    err << "qrvbatch validate: " << e.what() << "\n";
    return kCannotCheck;
  }
  std::string why;
  const std::string description_path = FindDescription(options, &why);
  if (description_path.empty()) {
    err << "qrvbatch validate: " << EscapeNonPrinting(why) << "\n";
    return kCannotCheck;
  }

  Report report;
  report.directory = options.directory;
  report.code_page = options.code_page;
  // The report names files by their base name even when --description was a path.
  const std::string description_name = fs::path(description_path).filename().string();
  report.description_file = description_name;
  Description description;
  try {
    // Problems in the description's content are added to report. Only a failure to read the file
    // at all throws and ends the run.
    description = ReadDescription(description_path, description_name, *cp, report);
  } catch (const std::exception& e) {
    err << "qrvbatch validate: " << EscapeNonPrinting(e.what()) << "\n";
    return kCannotCheck;
  }
  report.year = description.year;
  report.periods = description.periods;
  // The description file always comes first in files, as present, with its line count and no
  // records.
  report.files.push_back({description_name, "description", true, description.lines, 0});
  // A description with no recognised data section is read again in the other code page, for a
  // hint.
  if (!HasDataSections(description))
    SuggestCodePage(description_path, description_name, options.code_page, report);

  // The account file first: the other files are checked against its labels.
  std::vector<const DataFileLayout*> order;
  for (const DataFileLayout& f : description.files) order.push_back(&f);
  // stable_sort keeps the declared order among files of the same role: two kOther files are
  // checked in the order the description names them.
  std::stable_sort(order.begin(), order.end(), [](const DataFileLayout* a, const DataFileLayout* b) {
    return RoleOrder(a->role) < RoleOrder(b->role);
  });
  AccountIndex accounts;
  int64_t labelled_records = 0;
  for (const DataFileLayout* layout : order) {
    std::string path;
    InputFile file = OpenDataFile(options.directory, *layout, path);
    if (!file.IsOpen()) {
      // A missing file is only a warning. Any other open failure is an io error.
      if (file.Missing()) {
        report.Add({Severity::kWarning, layout->file_name, 0, 0, "", "missing-file",
                    "named in the description file but not in the directory (the export writes no file for a "
                    "part without records)"});
      } else {
        report.Add({Severity::kError, layout->file_name, 0, 0, "", "io", "cannot open: " + file.Reason()});
      }
      // Either way the file is listed as not present, so the summary shows every declared file.
      report.files.push_back({layout->file_name, RoleName(layout->role), false, 0, 0});
      continue;
    }
    try {
      // path is the one OpenDataFile actually opened, which may be the byte-form name.
      CheckDataFile(std::move(file), path, *layout, *cp, accounts, report);
      if (layout->role == Role::kBalances || layout->role == Role::kVouchers)
        labelled_records += report.files.back().records;
    } catch (const std::exception& e) {
      // An error raised during the check becomes an io error on that file, and the remaining files
      // are still checked.
      report.Add({Severity::kError, layout->file_name, 0, 0, "", "io", e.what()});
    }
  }
  const DataFileLayout* account_layout = nullptr;
  for (const DataFileLayout* layout : order) {
    // When the description names more than one account file, the last one in order is taken.
    if (layout->role == Role::kAccounts) account_layout = layout;
  }
  // Reported once, on the account file, only when that file was declared and not read and some
  // balance or voucher records exist. A set without such records gets only the missing-file
  // warning.
  if (!accounts.read && labelled_records > 0 && account_layout != nullptr) {
    report.Add({Severity::kError, account_layout->file_name, 0, 0, "", "unknown-label",
                "the account labels of the other files cannot be checked: the account file is missing"});
  }
  SummariseCategories(accounts, *cp, report);

  if (options.json) {
    WriteJson(report, out);
  } else {
    WriteText(report, out);
  }
  // 4 when any error was added, else 0; the same for text and JSON output.
  return report.ExitStatus();
}

}  // namespace qrv::validate
