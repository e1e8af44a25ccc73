// `qrvbatch validate`: checks a set of interface files in a directory (the
// description file and the data files it names) for format and consistency
// and reports every problem with file, line and field. Reads the files as
// streams, once each, in bounded memory apart from the account labels.
#ifndef QRV_HOST_VALIDATE_VALIDATE_H_
#define QRV_HOST_VALIDATE_VALIDATE_H_

#include <ostream>
#include <string>

namespace qrv::validate {

struct Options {
  std::string directory;
  // The description file: a bare name is looked up in directory, a path is
  // taken as given; empty: the one .TXT file in directory whose first line
  // is a section header.
  std::string description;
  std::string code_page = "936";  // "936" or "950"
  bool json = false;
};

// Exit statuses of the command.
constexpr int kValid = 0;        // no errors (warnings allowed)
constexpr int kInvalid = 4;      // errors found
constexpr int kCannotCheck = 2;  // no description file, an unknown code page, an unreadable directory

// Validates the set and writes the report (text or JSON) to out; a reason
// why nothing could be checked goes to err. Returns one of the statuses above.
int Validate(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace qrv::validate

#endif  // QRV_HOST_VALIDATE_VALIDATE_H_
