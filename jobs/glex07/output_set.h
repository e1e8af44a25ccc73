// OutputSet: the files of one export in its output directory, replaced
// together.
//
// While it lives, the run holds the directory's lock, so two exports into
// one directory follow one another. Each file is written to a temporary
// file beside its target; Commit renames the finished ones into place, one
// after the other, in the order they were added, removes the earlier files
// of data files that have no records this time, and flushes the directory,
// so that a run killed before Commit leaves the previous set untouched.
// Temporary files that a killed run left are removed when the set is made;
// those of this run are removed by the destructor when they were not put in
// place.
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
  // dir ends in "/". Takes the lock, waiting up to `wait`; raises
  // InOutError naming the directory.
  OutputSet(std::string dir, std::chrono::milliseconds wait);

  const std::string& Dir() const { return dir_; }
  // A finished file, put in place by Commit.
  void Add(std::unique_ptr<TempFile> file);
  // The earlier file of this name goes at Commit (a directory there stays).
  void Remove(const std::string& name);
  // Puts the finished files in place and removes the files that go, in the
  // order they were named; SIGTERM and SIGINT wait until it is done. Raises
  // InOutError; what was put in place before the failure stays.
  void Commit();

 private:
  struct Step {
    std::unique_ptr<TempFile> file;  // null: remove `name`
    std::string name;
  };
  std::string dir_;
  DirectoryLock lock_;
  std::vector<Step> steps_;
};

}  // namespace qrv::glex07

#endif  // QRV_JOBS_GLEX07_OUTPUT_SET_H_
