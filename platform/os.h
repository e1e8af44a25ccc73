// Operating-system queries and file helpers used above the platform layer:
// login user name, temporary directory, directories, existence, whole-file
// writes. Thread-safe.
#ifndef QRV_PLATFORM_OS_H_
#define QRV_PLATFORM_OS_H_

#include <string>
#include <string_view>

namespace qrv {

// The login user name of the process ("" when it cannot be read).
std::string LoginUserName();
// The directory of this process's executable ("." when it cannot be read).
std::string ExecutableDir();
// TMPDIR, else "/tmp".
std::string TempDirectory();
bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
// Creates the directory with all missing parents. True when it exists afterwards.
bool ForceDirectories(const std::string& path);
// Turns a profile value written on Windows into a path of this platform:
// every backslash becomes "/".
std::string ToPlatformPath(std::string_view path);
// Reads the whole file into out (replacing its content). False when the file
// is missing, unreadable (also part-way) or not a regular file: a pipe or a device named by
// mistake would never end.
bool ReadRegularFile(const std::string& path, std::string& out);
// Writes bytes to path through a temporary file in the same directory that is
// renamed over the target once complete; the data and the directory entry
// are flushed to the device before it returns. Raises InOutError naming the
// path.
void WriteFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace qrv

#endif  // QRV_PLATFORM_OS_H_
