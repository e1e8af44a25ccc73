// OutputSet: the files of one export in its output directory, replaced
// together or not at all.
//
// While it lives, the run holds the directory's lock, so two exports into
// one directory follow one another. Each file is written to a temporary
// file beside its target; Commit renames the finished ones into place, one
// after the other, in the order they were added, removes the earlier files
// of data files that have no records this time, and flushes the directory.
// A set that is never committed (a writer failed, the run was killed) leaves
// the previous files untouched. Temporary files of the set's names that a
// killed run left are removed when the set is made; those of this run are
// removed by the destructor when they were not put in place.
#ifndef QRV_JOBS_GLEX07_OUTPUT_SET_H_
#define QRV_JOBS_GLEX07_OUTPUT_SET_H_

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/directory_lock.h"
#include "platform/temp_file.h"

namespace qrv::glex07 {

class OutputSet {
 public:
  // dir ends in "/"; names are the file names the set may hold. Takes the
  // lock, waiting up to `wait`; raises InOutError naming the directory.
  OutputSet(std::string dir, const std::vector<std::string>& names, std::chrono::milliseconds wait);

  const std::string& Dir() const { return dir_; }
  // A finished file, put in place by Commit.
  void Add(std::unique_ptr<TempFile> file);
  // The earlier file of this name goes at Commit (a directory there stays).
  void Remove(const std::string& name);
  // Puts the finished files in place and removes the files that go, in the
  // order they were named; SIGTERM and SIGINT wait until it is done. When a
  // step fails, the steps before it are undone (the previous files are put
  // back from second names made beforehand, new files without a predecessor
  // removed) and InOutError is raised.
  void Commit();

 private:
  struct Step {
    std::unique_ptr<TempFile> file;  // null: remove `name`
    std::string name;
  };
  // A target as Commit found it: its previous file's second name, if any.
  struct Previous {
    std::string target;
    bool existed = false;
    std::string aside;  // "" when there was none or none could be made
    bool done = false;  // the step was carried out
  };
  void PutBack(const std::vector<Previous>& changed);

  std::string dir_;
  DirectoryLock lock_;
  std::vector<Step> steps_;
};

}  // namespace qrv::glex07

#endif  // QRV_JOBS_GLEX07_OUTPUT_SET_H_
