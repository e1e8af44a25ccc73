// The file layer: the one place through which the files the product leaves
// behind (the interface files, the run log) are written, flushed to the
// device, renamed into place or removed, and the one loop that writes a whole buffer
// to a descriptor. Thread-safe.
//
// A seam for tests that must see a write, a flush or a rename fail. Inert
// unless the environment variable QRV_TEST_FILE_FAULT is set, which only the
// tests do:
//   QRV_TEST_FILE_FAULT=OPERATION:NAME[:N]
// OPERATION is write, flush, rename or remove; NAME the last part of the final path
// of the file served (a directory's name for the flush of a directory); N
// (from 1, default 1) the first such operation on that file that fails; it
// and every later one fail, write with ENOSPC, flush with EIO, rename and
// remove with EACCES, as the system would report them. The setting is read at every
// operation (one environment look-up beside a system call) so that a test
// may change it between runs; the count starts again when it changes.
#ifndef QRV_PLATFORM_FILE_LAYER_H_
#define QRV_PLATFORM_FILE_LAYER_H_

#include <string>
#include <string_view>

namespace qrv {

// Writes all of bytes to fd, again after an interruption or a short write.
// False with errno set when the system refuses (EIO for a write that writes
// nothing).
bool WriteAll(int fd, std::string_view bytes);

// The operations on a file the product leaves behind. `target` is the final
// path of the file served (a temporary file's target, not its own name).
// Each returns false with errno set on failure.
bool WriteToFile(int fd, std::string_view bytes, std::string_view target);
bool FlushToDevice(int fd, std::string_view target);
bool RenameOver(const std::string& from, const std::string& target);
// Removes the file at target (an earlier file that a run replaces by none).
bool RemoveFile(const std::string& target);

}  // namespace qrv

#endif  // QRV_PLATFORM_FILE_LAYER_H_
