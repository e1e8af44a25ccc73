#include "jobs/glex07/output_set.h"

#include <cerrno>
#include <cstring>

#include "platform/env/env.h"
#include "platform/exception.h"
#include "platform/interrupt_cleanup.h"

namespace qrv::glex07 {

OutputSet::OutputSet(std::string dir, const std::vector<std::string>& names, std::chrono::milliseconds wait)
    : dir_(std::move(dir)), lock_(dir_, wait) {
  RemoveLeftoverTempFiles(dir_, names);
}

void OutputSet::Add(std::unique_ptr<TempFile> file) { steps_.push_back({std::move(file), std::string()}); }

void OutputSet::Remove(const std::string& name) { steps_.push_back({nullptr, name}); }

void OutputSet::Commit() {
  Env* env = Env::Default();
  InterruptDeferral defer;
  std::vector<Previous> changed;
  try {
    for (Step& step : steps_) {
      const std::string target = step.file ? step.file->Target() : dir_ + step.name;
      const FileKind kind = env->KindOf(target, false);
      const bool exists = kind != FileKind::kMissing;
      if (!step.file && (!exists || kind == FileKind::kDirectory)) continue;
      // A second name keeps the previous file, so that it can be put back
      // should a later step fail. Where the file system has no second names
      // the step goes on without one.
      changed.push_back({target, exists, exists ? LinkAside(target) : std::string()});
      if (step.file) {
        step.file->RenameIntoPlace();
        step.file.reset();
      } else if (const int err = env->RemoveFile(target); err != 0 && err != ENOENT) {
        throw InOutError("Cannot remove the earlier file " + target + ": " + std::strerror(err), err);
      }
      changed.back().done = true;
    }
  } catch (...) {
    PutBack(changed);
    steps_.clear();
    throw;
  }
  steps_.clear();
  for (const Previous& p : changed) {
    if (!p.aside.empty()) env->RemoveFile(p.aside);
  }
  if (!changed.empty()) SyncDirectory(dir_);
}

void OutputSet::PutBack(const std::vector<Previous>& changed) {
  // Best effort, last step first: the failure that got here is the one
  // reported.
  Env* env = Env::Default();
  for (auto it = changed.rbegin(); it != changed.rend(); ++it) {
    if (!it->done) {
      if (!it->aside.empty()) env->RemoveFile(it->aside);  // the step that failed left its target as it was
    } else if (!it->aside.empty()) {
      env->RenameFile(it->aside, it->target);
    } else if (!it->existed) {
      env->RemoveFile(it->target);
    }
  }
  try {
    SyncDirectory(dir_);
  } catch (const InOutError&) {
  }
}

}  // namespace qrv::glex07
