#include "jobs/glex07/output_set.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/exception.h"
#include "platform/file_layer.h"
#include "platform/interrupt_cleanup.h"

namespace qrv::glex07 {

OutputSet::OutputSet(std::string dir, std::chrono::milliseconds wait) : dir_(std::move(dir)), lock_(dir_, wait) {
  RemoveLeftoverTempFiles(dir_);
}

void OutputSet::Add(std::unique_ptr<TempFile> file) { steps_.push_back({std::move(file), std::string()}); }

void OutputSet::Remove(const std::string& name) { steps_.push_back({nullptr, name}); }

void OutputSet::Commit() {
  InterruptDeferral defer;
  bool changed = false;
  for (Step& step : steps_) {
    if (step.file) {
      step.file->RenameIntoPlace();
      step.file.reset();
      changed = true;
      continue;
    }
    const std::string path = dir_ + step.name;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
    if (!RemoveFile(path) && errno != ENOENT) {
      int err = errno;
      throw InOutError("Cannot remove the earlier file " + path + ": " + std::strerror(err), err);
    }
    changed = true;
  }
  steps_.clear();
  if (changed) SyncDirectory(dir_);
}

}  // namespace qrv::glex07
