#include "host/validate/validate.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "host/validate/code_page_bytes.h"
#include "host/validate/data_file_check.h"
#include "host/validate/description.h"
#include "host/validate/report.h"

namespace qrv::validate {

namespace fs = std::filesystem;

namespace {

bool EndsWithTxt(const std::string& name) {
  if (name.size() < 4) return false;
  std::string ext = name.substr(name.size() - 4);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::toupper(c); });
  return ext == ".TXT";
}

bool IsRegularFile(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

// The description file of the set, or "" with the reason in *why.
std::string FindDescription(const Options& o, std::string* why) {
  if (!o.description.empty()) {
    fs::path p = o.description.find('/') == std::string::npos ? fs::path(o.directory) / o.description
                                                             : fs::path(o.description);
    if (!IsRegularFile(p)) {
      *why = "the description file " + p.string() + " is not there or not a regular file";
      return "";
    }
    return p.string();
  }
  std::error_code ec;
  std::vector<std::string> found;
  for (fs::directory_iterator it(o.directory, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (EndsWithTxt(name) && IsRegularFile(it->path()) && StartsWithSectionHeader(it->path().string())) {
      found.push_back(it->path().string());
    }
  }
  if (ec) {
    *why = "cannot read the directory " + o.directory + ": " + ec.message();
    return "";
  }
  if (found.empty()) {
    *why = "no description file in " + o.directory +
           " (a .TXT file whose first line is a section header); name it with --description";
    return "";
  }
  if (found.size() > 1) {
    std::sort(found.begin(), found.end());
    *why = "several description files in " + o.directory + ":";
    for (const auto& f : found) *why += " " + fs::path(f).filename().string();
    *why += "; choose one with --description";
    return "";
  }
  return found.front();
}

bool HasDataSections(const Description& d) {
  int roles = 0;
  for (const DataFileLayout& f : d.files) roles += f.role != Role::kOther ? 1 : 0;
  return roles > 0;
}

// When the description file names no data file in the chosen code page but
// does in the other one, the set was most likely written in that one.
void SuggestCodePage(const std::string& path, const std::string& name, const std::string& code_page,
                     Report& report) {
  const std::string other = code_page == "936" ? "950" : "936";
  Report scratch;
  Description d;
  try {
    d = ReadDescription(path, name, CodePageBytes::For(other), scratch);
  } catch (const std::exception&) {
    return;
  }
  if (!HasDataSections(d)) return;
  report.Add({Severity::kError, name, 0, 0, "", "code-page",
              "the description file does not read as code page " + code_page + " but does as " + other +
                  ": was --code-page " + other + " meant?"});
}

// The path of a data file named in the description: the export names it with
// the name's characters; a name written in the set's code page is tried too.
fs::path DataFilePath(const std::string& dir, const DataFileLayout& layout) {
  fs::path p = fs::path(dir) / layout.file_name;
  if (!fs::exists(p) && !layout.file_name_bytes.empty()) {
    fs::path raw = fs::path(dir) / layout.file_name_bytes;
    if (fs::exists(raw)) return raw;
  }
  return p;
}

int RoleOrder(Role role) {
  switch (role) {
    case Role::kAccounts: return 0;
    case Role::kBalances: return 1;
    case Role::kVouchers: return 2;
    case Role::kOther: return 3;
  }
  return 3;
}

}  // namespace

int Validate(const Options& options, std::ostream& out, std::ostream& err) {
  const CodePageBytes* cp = nullptr;
  try {
    cp = &CodePageBytes::For(options.code_page);
  } catch (const std::exception& e) {
    err << "qrvbatch validate: " << e.what() << "\n";
    return kCannotCheck;
  }
  std::string why;
  const std::string description_path = FindDescription(options, &why);
  if (description_path.empty()) {
    err << "qrvbatch validate: " << why << "\n";
    return kCannotCheck;
  }

  Report report;
  report.directory = options.directory;
  report.code_page = options.code_page;
  const std::string description_name = fs::path(description_path).filename().string();
  report.description_file = description_name;
  Description description;
  try {
    description = ReadDescription(description_path, description_name, *cp, report);
  } catch (const std::exception& e) {
    err << "qrvbatch validate: " << e.what() << "\n";
    return kCannotCheck;
  }
  report.year = description.year;
  report.periods = description.periods;
  report.files.push_back({description_name, "description", true, description.lines, 0});
  if (!HasDataSections(description)) SuggestCodePage(description_path, description_name, options.code_page, report);

  // The account file first: the other files are checked against its labels.
  std::vector<const DataFileLayout*> order;
  for (const DataFileLayout& f : description.files) order.push_back(&f);
  std::stable_sort(order.begin(), order.end(),
                   [](const DataFileLayout* a, const DataFileLayout* b) { return RoleOrder(a->role) < RoleOrder(b->role); });
  AccountIndex accounts;
  int64_t labelled_records = 0;
  for (const DataFileLayout* layout : order) {
    const fs::path path = DataFilePath(options.directory, *layout);
    if (!fs::exists(path)) {
      report.Add({Severity::kWarning, layout->file_name, 0, 0, "", "missing-file",
                  "named in the description file but not in the directory (the export writes no file for a "
                  "part without records)"});
      report.files.push_back({layout->file_name, RoleName(layout->role), false, 0, 0});
      continue;
    }
    if (!IsRegularFile(path)) {
      report.Add({Severity::kError, layout->file_name, 0, 0, "", "io", "not a regular file"});
      report.files.push_back({layout->file_name, RoleName(layout->role), false, 0, 0});
      continue;
    }
    try {
      CheckDataFile(path.string(), *layout, *cp, accounts, report);
      if (layout->role == Role::kBalances || layout->role == Role::kVouchers) labelled_records += report.files.back().records;
    } catch (const std::exception& e) {
      report.Add({Severity::kError, layout->file_name, 0, 0, "", "io", e.what()});
    }
  }
  const DataFileLayout* account_layout = nullptr;
  for (const DataFileLayout* layout : order) {
    if (layout->role == Role::kAccounts) account_layout = layout;
  }
  if (!accounts.read && labelled_records > 0 && account_layout != nullptr) {
    report.Add({Severity::kError, account_layout->file_name, 0, 0, "", "unknown-label",
                "the account labels of the other files cannot be checked: the account file is missing"});
  }
  for (size_t i = 0; i < accounts.categories.size(); ++i) {
    if (accounts.category_accounts[i] == 0) continue;
    report.categories.push_back(
        {cp->ToUtf8(accounts.categories[i]), accounts.category_accounts[i], accounts.category_totals[i]});
  }

  if (options.json) {
    WriteJson(report, out);
  } else {
    WriteText(report, out);
  }
  return report.ExitStatus();
}

}  // namespace qrv::validate
