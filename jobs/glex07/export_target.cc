#include "jobs/glex07/export_target.h"

#include "jobs/glex07/output_set.h"
#include "platform/exception.h"
#include "platform/plain_names.h"

namespace qrv::glex07 {

ExportTarget::ExportTarget(OutputSet& files, LogEntryWriter& log, const CodePageEncoder& encoder,
                           FixedTextFn fixed_text)
    : files_(files), log_(log), encoder_(encoder), fixed_text_(std::move(fixed_text)) {}

std::unique_ptr<ExportFile> ExportTarget::Start(const char* what, const std::string& file_name,
                                                ExportFile::LogForm form) const {
  // The job checked the names before the run; a name that would lead out of
  // the directory is still never written.
  if (!IsPlainFileName(file_name)) {
    throw Exception("The file name \"" + file_name + "\" does not name a file in " + files_.Dir());
  }
  return std::make_unique<ExportFile>(log_, encoder_, what, files_.Dir() + file_name, form);
}

void ExportTarget::Keep(std::unique_ptr<ExportFile> file, std::string_view file_tail,
                        std::string_view log_tail) const {
  files_.Add(file->Finish(file_tail, log_tail));
}

void ExportTarget::Drop(const std::string& file_name) const {
  // A name that would lead out of the directory names nothing to remove.
  if (IsPlainFileName(file_name)) files_.Remove(file_name);
}

}  // namespace qrv::glex07
