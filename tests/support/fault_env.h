// Test-only: the fault-injecting Env. It passes every call on to another Env
// (the default when it was made) and, as a test asks,
//   - fails an operation on a named file from its n-th time on, with the
//     error the system gives for such a failure;
//   - tells the time of a clock the test sets;
//   - runs an action of the test when a query stands on a chosen row (to end
//     the process there, stop the database server, or run another session).
// A test installs it in its own process with ScopedDefaultEnv (the plug-in a
// test loads shares the default); a test of the real host runs the test host
// qrvbatch_faulty (tests/), which installs one from its own command line.
// Never for production code. Thread-safe.
#ifndef QRV_TESTS_SUPPORT_FAULT_ENV_H_
#define QRV_TESTS_SUPPORT_FAULT_ENV_H_

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/datetime.h"
#include "platform/env/env.h"

namespace qrv::testing {

// The file operations a FaultEnv fails, and the error each gives:
//   write   ENOSPC  a write of bytes into the file
//   flush   EIO     the flush of the file to the device, or of a directory's entries
//   rename  EACCES  a rename onto the name
//   remove  EACCES  the removal of the name
enum class FileOp { kWrite, kFlush, kRename, kRemove };

struct FileFault {
  FileOp op = FileOp::kWrite;
  // The last part of the path (a directory's name for the flush of a
  // directory). A file written under a temporary name of the product's form
  // (temp_file.h) is known by its target's name.
  std::string name;
  // The first such operation on that name (from 1) that fails; it and every
  // later one fail.
  int from = 1;
};

// Reads "OPERATION:NAME[:N]" (OPERATION write, flush, rename or remove).
// False with the reason in *why when the text is not of that form.
bool ParseFileFault(std::string_view text, FileFault* fault, std::string* why);

class FaultEnv : public Env {
 public:
  // base must outlive this Env.
  explicit FaultEnv(Env* base = Env::Default());

  // Fails the operation of fault from then on; replaces an earlier fault,
  // and the count starts again.
  void SetFileFault(const FileFault& fault);
  void ClearFileFault();
  // The clock tells local_time(): a local date and time as a day count.
  // nullptr: the base's clock again.
  void SetClock(std::function<DateTime()> local_time);
  // Runs action each time the query named query (without regard to case)
  // stands on row `row` of a result. The query waits while it runs.
  void AtRow(std::string query, int64_t row, std::function<void()> action);

  int NewUniqueFile(std::string* path_template, unsigned mode, std::unique_ptr<WritableFile>* file) override;
  int NewAppendableFile(const std::string& path, std::unique_ptr<WritableFile>* file) override;
  int NewReadableFile(const std::string& path, std::unique_ptr<ReadableFile>* file) override;
  int RenameFile(const std::string& from, const std::string& to) override;
  int LinkFile(const std::string& existing, const std::string& new_name) override;
  int RemoveFile(const std::string& path) override;
  FileKind KindOf(const std::string& path, bool follow_links) override;
  int GetChildren(const std::string& dir, std::vector<std::string>* names) override;
  int CreateDir(const std::string& path) override;
  int OpenDirectory(const std::string& path, std::unique_ptr<Directory>* dir) override;
  int64_t NowMicros() override;
  std::string TempDirectory() override;
  void QueryRowRead(const std::string& query, int64_t row) override;

  // The error the fault gives op on the file known as name, 0 for none;
  // counts the operation. Used by the file objects this Env hands out.
  int Injected(FileOp op, std::string_view name);

 private:
  struct RowAction {
    std::string query;
    int64_t row;
    std::function<void()> action;
  };

  Env* const base_;
  std::mutex mutex_;
  std::optional<FileFault> fault_;
  int seen_ = 0;  // operations the fault matched so far
  std::function<DateTime()> clock_;
  std::vector<RowAction> row_actions_;
};

// Makes env the process's default Env while the object lives, then restores
// the one before.
class ScopedDefaultEnv {
 public:
  explicit ScopedDefaultEnv(Env* env);
  ~ScopedDefaultEnv();
  ScopedDefaultEnv(const ScopedDefaultEnv&) = delete;
  ScopedDefaultEnv& operator=(const ScopedDefaultEnv&) = delete;

 private:
  Env* previous_;
};

}  // namespace qrv::testing

#endif  // QRV_TESTS_SUPPORT_FAULT_ENV_H_
