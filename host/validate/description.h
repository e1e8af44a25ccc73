// Reading and checking the description file of a set of interface files: its
// line ends, end mark and bytes, its sections and name=value lines, the
// accounting year with its periods, and for each data file its name and
// declared fields. The data files are checked against what this returns.
#ifndef QRV_HOST_VALIDATE_DESCRIPTION_H_
#define QRV_HOST_VALIDATE_DESCRIPTION_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/validate/code_page_bytes.h"
#include "host/validate/report.h"

namespace qrv::validate {

enum class FieldType { kText, kNumber, kDate };

// One "字段=" line: name, type and declared width.
struct FieldLayout {
  std::string name;  // UTF-8, as declared
  std::string key;   // the name folded to Simplified characters (FoldName)
  FieldType type = FieldType::kText;
  int width = 0;     // text: bytes; number: total digits; 0 for dates
  int decimals = 0;  // number: digits after the point
};

// What a data section describes; the fixed section names pick it.
enum class Role { kAccounts, kBalances, kVouchers, kOther };

struct DataFileLayout {
  std::string section;  // UTF-8, as written
  Role role = Role::kOther;
  std::string file_name;        // UTF-8
  std::string file_name_bytes;  // as written, in the set's code page
  std::vector<FieldLayout> fields;
  // The position of the field whose folded name is key; -1 when undeclared.
  int Find(std::string_view key) const;
};

// One period that could be read: its number and its first and last day
// (day counts, field_text.h).
struct PeriodSpan {
  int64_t number = 0;
  int64_t first_day = 0, last_day = 0;
};

struct Description {
  int64_t lines = 0;
  std::string year;
  int64_t periods = 0;
  std::vector<PeriodSpan> period_spans;  // in the order of the file
  // The data sections in the order of the file; only those with a file name.
  std::vector<DataFileLayout> files;
};

// Reads the description file at path (named name in problems), adds what is
// wrong with it to report and returns what it declares. Raises
// std::runtime_error when the file cannot be read.
Description ReadDescription(const std::string& path, const std::string& name, const CodePageBytes& code_page,
                            Report& report);

// Whether the file at path begins with a section header line "[...]": the
// first line of a description file, never that of a data file.
bool StartsWithSectionHeader(const std::string& path);

// The role's name in the summary ("accounts", ...).
const char* RoleName(Role role);

}  // namespace qrv::validate

#endif  // QRV_HOST_VALIDATE_DESCRIPTION_H_
