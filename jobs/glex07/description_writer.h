// DescriptionWriter: the description file of the export: the account set,
// the company and the year, the periods of the year, and for each data file
// its name and the fields of its records.
//
// The file is built from one table of sections, keys and fields
// (description_writer.cc). Its values are written as they come; a value
// from the database or the queue entry that holds a CR or LF (it would begin
// lines, even sections, of its own) or that the file cannot carry fails the
// writer with a message naming the line and where the value comes from.
// Borrows its statements; one thread at a time.
#ifndef QRV_JOBS_GLEX07_DESCRIPTION_WRITER_H_
#define QRV_JOBS_GLEX07_DESCRIPTION_WRITER_H_

#include <string>

#include "jobs/glex07/export_target.h"
#include "platform/db/database.h"

namespace qrv::glex07 {

// The values of the description file.
struct DescriptionValues {
  // From the database: ML002 and ML003 of CMSML, the deepest account level
  // in the general number format.
  std::string set_name, unit_name, deepest_level = "0";
  // From the queue entry.
  std::string accounting_year, org_code, software_version;
  std::string account_file, balance_file, voucher_file;
  // System information SYS016: "1" for a year of twelve periods, else
  // thirteen.
  std::string sys016;
  // Stored YYYYMMDD dates; empty when not found.
  std::string year_start, current_period_start;
  // One line "期间=..." per period of the year, each ending in CR LF.
  std::string period_lines;
  // Where the first period value that holds a line break comes from, as a
  // message names it; empty when none does.
  std::string refused_period_value;
};

// The whole text of the description file, its end mark included. Raises,
// naming the line, for a value that holds a line break or that `file`
// refuses (ExportFile::Check), and what `fixed_text` raises.
std::string DescriptionText(const DescriptionValues& values, const FixedTextFn& fixed_text,
                            const ExportFile& file);

class DescriptionWriter {
 public:
  // company: ML002, ML003 of CMSML; levels: MAX(MA022) of ACTMA; both open
  // on their first row. values: the file's other values.
  DescriptionWriter(db::Query& company, db::Query& levels, DescriptionValues values);

  // Writes the file `file_name` through target. Sets max_level first, to
  // the deepest account level (0 for an empty chart of accounts); it keeps
  // that value when the writing fails. Raises on failure.
  void Write(const ExportTarget& target, const std::string& file_name, int& max_level);

 private:
  db::Query& company_;
  db::Query& levels_;
  DescriptionValues values_;
};

}  // namespace qrv::glex07

#endif  // QRV_JOBS_GLEX07_DESCRIPTION_WRITER_H_
