// Checking the data files of a set against their declared fields, one record
// line at a time, and the consistency between the files: account labels
// known and unique, vouchers balanced, opening balances by category. The
// account file must be checked first; the others look their labels up in
// what it left in the AccountIndex. Used by one thread.
#ifndef QRV_HOST_VALIDATE_DATA_FILE_CHECK_H_
#define QRV_HOST_VALIDATE_DATA_FILE_CHECK_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "host/validate/code_page_bytes.h"
#include "host/validate/decimal.h"
#include "host/validate/description.h"
#include "host/validate/input_file.h"
#include "host/validate/label_table.h"
#include "host/validate/report.h"

namespace qrv::validate {

// Hash of texts that also looks up string_views without a copy.
struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// The accounts of the account file, as the other files need them. Labels and
// categories are bytes of the set's code page.
struct AccountIndex {
  bool read = false;  // the account file was there and was read
  LabelTable labels;
  // Labels that have sub-accounts ("1002" when "1002-01" is there): their
  // opening balances repeat those below them and are not summed again.
  std::unordered_set<std::string, TextHash, std::equal_to<>> parents;
  // The categories by their BoundedKey, numbered in the order of their first account.
  std::unordered_map<std::string, uint32_t, TextHash, std::equal_to<>> category_numbers;
  std::vector<std::string> categories;
  std::vector<DecimalSum> category_totals;
  std::vector<int64_t> category_accounts;
};

// Checks the data file, opened from path, as layout declares it. Adds
// problems, the file's summary and, by its role, the voucher and
// opening-balance totals to report; the account file fills accounts. Raises
// std::runtime_error when the file cannot be read.
void CheckDataFile(InputFile file, const std::string& path, const DataFileLayout& layout,
                   const CodePageBytes& code_page, AccountIndex& accounts, Report& report);

}  // namespace qrv::validate

#endif  // QRV_HOST_VALIDATE_DATA_FILE_CHECK_H_
