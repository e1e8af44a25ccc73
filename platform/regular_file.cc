/*
 * Opens a path only when it names a regular file no larger than a bound, and reads it whole. Any
 * failure is reported as a FileCheck holding a problem kind and reason text. OpenRegularFile does
 * the checks for both CheckRegularFile and ReadRegularFile. Its reasons, such as "it is not a
 * regular file (a FIFO)", are the text that RegistryFileProblem appends.
 */
#include "platform/regular_file.h"

#include <cerrno>
#include <cstring>

namespace qrv {

namespace {

FileCheck Problem(FileProblem problem, std::string reason) {
  FileCheck check;
  check.problem = problem;
  check.reason = std::move(reason);
  return check;
}

// ENOENT and ENOTDIR mean there is nothing at the path, so both become kMissing. Any other errno
// is kUnreadable. The reason is the strerror text, such as "No such file or directory".
FileCheck SystemProblem(int err) {
  return Problem(err == ENOENT || err == ENOTDIR ? FileProblem::kMissing : FileProblem::kUnreadable,
                 std::strerror(err));
}

const char* KindText(FileKind kind) {
  switch (kind) {
    case FileKind::kDirectory:
      return "a directory";
    case FileKind::kFifo:
      return "a FIFO";
    case FileKind::kCharDevice:
      return "a character device";
    case FileKind::kBlockDevice:
      return "a block device";
    case FileKind::kSocket:
      return "a socket";
    default:
      return "of another kind";
  }
}

FileCheck TooLarge(int64_t max_bytes) {
  return Problem(FileProblem::kTooLarge, "it is larger than " + ByteCountText(max_bytes));
}

}  // namespace

std::string ByteCountText(int64_t bytes) {
  // MiB is tested first, as every multiple of 1 MiB is also one of 1024. So 64<<20 gives "64 MiB",
  // 2048 gives "2 KiB", 1536 gives "1536 bytes", and 1 gives "1 byte".
  if (bytes > 0 && bytes % (int64_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  if (bytes > 0 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KiB";
  return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

std::unique_ptr<ReadableFile> OpenRegularFile(const std::string& path, int64_t max_bytes, FileCheck& check) {
  // check is reset so that nothing from the caller's earlier use survives. The file is returned
  // only when check ends up ok.
  check = FileCheck();
  std::unique_ptr<ReadableFile> file;
  if (const int err = Env::Default()->NewReadableFile(path, &file)) {
    check = SystemProblem(err);
    return nullptr;
  }
  FileInfo info;
  if (const int err = file->Stat(&info)) {
    check = SystemProblem(err);
  } else if (info.kind != FileKind::kRegular) {
    check = Problem(FileProblem::kNotRegular,
                    std::string("it is not a regular file (") + KindText(info.kind) + ")");
  } else if (info.size > max_bytes) {
    check = TooLarge(max_bytes);
  }
  if (!check.ok()) return nullptr;
  // mode and size are filled in only on success. ReadRegularFile uses size to reserve its buffer.
  check.mode = info.mode;
  check.size = info.size;
  return file;
}

FileCheck CheckRegularFile(const std::string& path, int64_t max_bytes) {
  FileCheck check;
  OpenRegularFile(path, max_bytes, check);
  return check;
}

FileCheck ReadRegularFile(const std::string& path, int64_t max_bytes, std::string& out) {
  out.clear();
  FileCheck check;
  const std::unique_ptr<ReadableFile> file = OpenRegularFile(path, max_bytes, check);
  if (!file) return check;
  out.reserve(static_cast<size_t>(check.size));
  // Files of /proc and the like state a size of 0 and have content: the
  // bound is kept on what is read, not on the size stated.
  char buf[65536];
  for (;;) {
    size_t n = 0;
    if (const int err = file->Read(buf, sizeof buf, &n)) {
      // A read error is not the end of the file: part of a file is no file.
      check = SystemProblem(err);
      break;
    }
    if (n == 0) break;
    // With max_bytes 10, reads of 8 and then 8 bytes make 16 > 10, so this gives kTooLarge even
    // when the stated size was 0.
    if (static_cast<int64_t>(out.size() + n) > max_bytes) {
      check = TooLarge(max_bytes);
      break;
    }
    out.append(buf, n);
  }
  // On any failure the partial content is cleared and its memory released, so out is empty
  // whenever check is not ok.
  if (!check.ok()) {
    out.clear();
    out.shrink_to_fit();
  }
  return check;
}

}  // namespace qrv
