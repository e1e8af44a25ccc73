// Test-only, never for production: a slow, literal second reading of the
// ledger export. From a company database (read with the sqlite3 C API, the
// statements in their SQLite form) it computes the four interface files as
// UTF-8 text, before any code-page encoding, and the run-log entry each
// writer leaves ("INSERT " + list text + " INTO " + path). It builds every
// file the way the writers are described: line lists that are split again
// when the end mark is added, labels found by scanning the code list, the
// placeholder of a pending summary record, trimming after each cleaning step.
// The end-to-end tests compare the real plug-in's output with it.
//
// Plain functions without shared state; the database is opened read-only for
// the duration of one call.
#ifndef QRV_TESTS_REFERENCE_EXPORT_H_
#define QRV_TESTS_REFERENCE_EXPORT_H_

#include <string>
#include <vector>

#include "platform/variant.h"

namespace qrv::testing {

struct ReferenceInput {
  std::string company_db;  // path of the SQLite company database
  std::string output_dir;  // as the job holds it, with its trailing separator
  std::string description_file = "MS.TXT";
  std::string org_code = "ORG-1";
  std::string software_version = "V1";
  std::string account_file = "KM.TXT";
  std::string balance_file = "YE.TXT";
  std::string year = "2003";
  std::string voucher_file = "PZ.TXT";
  Variant date_range;  // the selection condition on the voucher date
  std::string sys015;  // system information items as the service reports them
  std::string sys016;
  // The second build's opening balances: the last period (12 when sys016 is
  // "1", else 13) of the year before; the year must be a number.
  bool second_build = false;
};

struct ReferenceFile {
  std::string name;       // file name as given in the parameters
  bool written = false;   // false: no rows, so no file and no log entry
  std::string content;    // UTF-8 file content
  std::string log_entry;  // UTF-8 run-log line (without its own line break)
};

struct ReferenceExport {
  // Description, account, opening-balance and voucher file, in this order.
  std::vector<ReferenceFile> files;
  // The first value of the description file, in the order of its lines,
  // that holds a CR or LF, by the name of its line ("单位名称"); empty when
  // there is none. Such a value would begin lines of its own, so the export
  // refuses it: no file is written, and `files` says what would have been.
  std::string refused_key;
  // The run-log body the writers produce: each written file's entry followed
  // by CR LF, in writer order.
  std::string LogBody() const;
};

// Computes the export. Throws std::runtime_error on a database error.
ReferenceExport ComputeReferenceExport(const ReferenceInput& in);

}  // namespace qrv::testing

#endif  // QRV_TESTS_REFERENCE_EXPORT_H_
