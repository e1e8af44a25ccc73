/*
 * Wraps another Env so that a test can fail named file operations, fix the clock and run its own
 * actions when a query reaches a chosen row. Writable files and directories handed out are wrapped
 * in objects that remember the name a fault matches and call Injected before a write or sync.
 * Rename and remove call Injected directly with the last part of the target path. One mutex guards
 * the fault, its count, the clock and the row actions. The clock and actions are copied out under
 * the lock and called after it is released. Every other call goes straight to the base Env.
 */
#include "tests/support/fault_env.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <ctime>

#include "platform/string_list.h"
#include "platform/temp_file.h"

namespace qrv::testing {

namespace {

// One row per operation: the name ParseFileFault accepts and the errno Injected returns. ErrorOf
// and ParseFileFault search it in order.
constexpr struct {
  FileOp op;
  std::string_view name;
  int error;  // what the system gives for such a failure
} kOps[] = {
    {FileOp::kWrite, "write", ENOSPC},
    {FileOp::kFlush, "flush", EIO},
    {FileOp::kRename, "rename", EACCES},
    {FileOp::kRemove, "remove", EACCES},
};

int ErrorOf(FileOp op) {
  // The result is dereferenced unchecked; each of the four FileOp values has a row, so the search
  // finds one.
  return std::find_if(std::begin(kOps), std::end(kOps), [op](const auto& o) { return o.op == op; })->error;
}

// The last part of a path, a trailing "/" (a directory's) not counted.
std::string_view LastPart(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  // After trimming, "a/b/" becomes "a/b" and gives "b"; a path without a slash is returned whole;
  // "/" is kept because the loop stops at one character.
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The name a file being written is known by: its target's for a temporary
// name of the product's form (".PZ.TXT.qrvtmp-a1B2c3" is "PZ.TXT"), else its own.
std::string KnownName(std::string_view path) {
  const std::string_view name = LastPart(path);
  // rfind takes the last marker. mark > 1 requires the leading dot and at least one target
  // character: in ".PZ.TXT.qrvtmp-a1B2c3" mark is 7 and substr(1, 6) is "PZ.TXT".
  // IsLeftoverTempName must confirm the form; otherwise the file keeps its own name.
  const size_t mark = name.rfind(".qrvtmp-");
  if (mark != std::string_view::npos && mark > 1) {
    const std::string_view target = name.substr(1, mark - 1);
    if (IsLeftoverTempName(name, target)) return std::string(target);
  }
  return std::string(name);
}

// Microseconds since the epoch of a local date and time.
int64_t MicrosOfLocalTime(DateTime local) {
  const DateParts p = DecodeDateTime(local);
  struct tm t {};
  t.tm_year = p.year - 1900;
  t.tm_mon = p.month - 1;
  t.tm_mday = p.day;
  t.tm_hour = p.hour;
  t.tm_min = p.minute;
  t.tm_sec = p.second;
  // -1 lets mktime decide whether daylight saving applies to that date, so the local time converts
  // as the system would convert it.
  t.tm_isdst = -1;
  // struct tm holds whole seconds, so milliseconds are added afterwards: 250 ms adds 250000
  // microseconds.
  return static_cast<int64_t>(mktime(&t)) * 1000000 + p.millisecond * 1000;
}

class FaultWritableFile final : public WritableFile {
 public:
  FaultWritableFile(FaultEnv* env, std::string name, std::unique_ptr<WritableFile> base)
      : env_(env), name_(std::move(name)), base_(std::move(base)) {}

  int Append(std::string_view data) override {
    // An empty append skips Injected, so it neither fails nor counts toward the fault's from.
    if (!data.empty()) {
      if (const int err = env_->Injected(FileOp::kWrite, name_)) return err;
    }
    return base_->Append(data);
  }
  int Truncate(int64_t size) override { return base_->Truncate(size); }
  int Sync() override {
    // A file's sync counts as a flush under the file's known name.
    if (const int err = env_->Injected(FileOp::kFlush, name_)) return err;
    return base_->Sync();
  }
  int Close() override { return base_->Close(); }

 private:
  FaultEnv* env_;
  std::string name_;
  std::unique_ptr<WritableFile> base_;
};

class FaultDirectory final : public Directory {
 public:
  FaultDirectory(FaultEnv* env, std::string name, std::unique_ptr<Directory> base)
      : env_(env), name_(std::move(name)), base_(std::move(base)) {}

  // A directory's sync is also a flush, matched by the directory's last path part, so a fault
  // named after a directory hits only its sync.
  int Sync() override {
    if (const int err = env_->Injected(FileOp::kFlush, name_)) return err;
    return base_->Sync();
  }
  int TryLock() override { return base_->TryLock(); }

 private:
  FaultEnv* env_;
  std::string name_;
  std::unique_ptr<Directory> base_;
};

}  // namespace

// "rename:PZ.TXT:3" gives kRename, name "PZ.TXT" and from 3; without a third part from stays 1.
// Text without a colon fails the op search. The name ends at the second colon, so it cannot
// contain one.
bool ParseFileFault(std::string_view text, FileFault* fault, std::string* why) {
  const size_t first = text.find(':');
  const auto op = std::find_if(std::begin(kOps), std::end(kOps), [&](const auto& o) {
    return first != text.npos && o.name == text.substr(0, first);
  });
  if (op == std::end(kOps)) {
    *why = "a file fault is OPERATION:NAME[:N], OPERATION write, flush, rename or remove";
    return false;
  }
  const size_t second = text.find(':', first + 1);
  FileFault f;
  f.op = op->op;
  f.name = std::string(text.substr(first + 1, second == text.npos ? text.npos : second - first - 1));
  if (f.name.empty()) {
    *why = "a file fault names a file";
    return false;
  }
  if (second != text.npos) {
    // from_chars must consume everything after the second colon, so "write:x:" and "write:x:3a"
    // fail, and "write:x:0" fails the check for 1 or more.
    const auto res = std::from_chars(text.data() + second + 1, text.data() + text.size(), f.from);
    if (res.ec != std::errc() || res.ptr != text.data() + text.size() || f.from < 1) {
      *why = "the N of a file fault must be a whole number from 1";
      return false;
    }
  }
  *fault = std::move(f);
  // *fault is written only on success and is left as it was on every error return.
  return true;
}

FaultEnv::FaultEnv(Env* base) : base_(base) {}

void FaultEnv::SetFileFault(const FileFault& fault) {
  std::lock_guard<std::mutex> lock(mutex_);
  fault_ = fault;
  // The count restarts so that from counts operations from the moment this fault is set.
  seen_ = 0;
}

void FaultEnv::ClearFileFault() {
  std::lock_guard<std::mutex> lock(mutex_);
  fault_.reset();
  seen_ = 0;
}

void FaultEnv::SetClock(std::function<DateTime()> local_time) {
  std::lock_guard<std::mutex> lock(mutex_);
  clock_ = std::move(local_time);
}

void FaultEnv::AtRow(std::string query, int64_t row, std::function<void()> action) {
  std::lock_guard<std::mutex> lock(mutex_);
  row_actions_.push_back({std::move(query), row, std::move(action)});
}

int FaultEnv::Injected(FileOp op, std::string_view name) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!fault_ || fault_->op != op || fault_->name != name) return 0;
  // seen_ counts only operations that match. With from 3 the first two matches return 0, and the
  // third and every later one return the errno.
  return ++seen_ >= fault_->from ? ErrorOf(op) : 0;
}

int FaultEnv::NewUniqueFile(std::string* path_template, unsigned mode, std::unique_ptr<WritableFile>* file) {
  std::unique_ptr<WritableFile> base;
  if (const int err = base_->NewUniqueFile(path_template, mode, &base)) return err;
  *file = std::make_unique<FaultWritableFile>(this, KnownName(*path_template), std::move(base));
  return 0;
}

int FaultEnv::NewAppendableFile(const std::string& path, std::unique_ptr<WritableFile>* file) {
  std::unique_ptr<WritableFile> base;
  if (const int err = base_->NewAppendableFile(path, &base)) return err;
  *file = std::make_unique<FaultWritableFile>(this, KnownName(path), std::move(base));
  return 0;
}

int FaultEnv::NewReadableFile(const std::string& path, std::unique_ptr<ReadableFile>* file) {
  return base_->NewReadableFile(path, file);
}

int FaultEnv::RenameFile(const std::string& from, const std::string& to) {
  // A rename is matched by its destination, so a fault on "PZ.TXT" fails the rename of a temporary
  // file onto that name.
  if (const int err = Injected(FileOp::kRename, LastPart(to))) return err;
  return base_->RenameFile(from, to);
}

int FaultEnv::LinkFile(const std::string& existing, const std::string& new_name) {
  return base_->LinkFile(existing, new_name);
}

int FaultEnv::RemoveFile(const std::string& path) {
  if (const int err = Injected(FileOp::kRemove, LastPart(path))) return err;
  return base_->RemoveFile(path);
}

FileKind FaultEnv::KindOf(const std::string& path, bool follow_links) {
  return base_->KindOf(path, follow_links);
}

int FaultEnv::GetChildren(const std::string& dir, std::vector<std::string>* names) {
  return base_->GetChildren(dir, names);
}

int FaultEnv::CreateDir(const std::string& path) { return base_->CreateDir(path); }

int FaultEnv::OpenDirectory(const std::string& path, std::unique_ptr<Directory>* dir) {
  std::unique_ptr<Directory> base;
  if (const int err = base_->OpenDirectory(path, &base)) return err;
  *dir = std::make_unique<FaultDirectory>(this, std::string(LastPart(path)), std::move(base));
  return 0;
}

int64_t FaultEnv::NowMicros() {
  std::function<DateTime()> clock;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only a copy is taken under the lock; calling the clock while locked would deadlock if it
    // used this Env.
    clock = clock_;
  }
  return clock ? MicrosOfLocalTime(clock()) : base_->NowMicros();
}

std::string FaultEnv::TempDirectory() { return base_->TempDirectory(); }

void FaultEnv::QueryRowRead(const std::string& query, int64_t row) {
  std::vector<std::function<void()>> due;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const RowAction& a : row_actions_) {
      // Every action registered for that row and query is collected, in the order AtRow added
      // them.
      if (a.row == row && SameText(a.query, query)) due.push_back(a.action);
    }
  }
  // Actions run with the mutex released, so an action may call SetFileFault, AtRow or other
  // methods of this Env. They run before the base hears of the row.
  for (const auto& action : due) action();
  base_->QueryRowRead(query, row);
}

// The previous default is read before it is replaced, so the destructor can restore it.
ScopedDefaultEnv::ScopedDefaultEnv(Env* env) : previous_(Env::Default()) { SetDefaultEnv(env); }

ScopedDefaultEnv::~ScopedDefaultEnv() { SetDefaultEnv(previous_); }

}  // namespace qrv::testing
