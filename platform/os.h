// Operating-system queries and file helpers used above the platform layer:
// login user name, temporary directory, directories, existence, whole-file
// writes (whole-file reads: regular_file.h). Files, directories and the
// temporary directory go through the default Env (env/env.h). Thread-safe.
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
// Creates the directory with all missing parents. True when it exists
// afterwards; else false with errno telling why.
bool ForceDirectories(const std::string& path);
// Turns a profile value written on Windows into a path of this platform:
// every backslash becomes "/".
std::string ToPlatformPath(std::string_view path);
// Writes bytes to path through a temporary file in the same directory that is
// renamed over the target once complete; the data and the directory entry
// are flushed to the device before it returns. The file gets the permission
// bits `mode` before anything is written to it (0600 for a file that holds a
// secret). Raises InOutError naming the path.
void WriteFileAtomically(const std::string& path, std::string_view bytes, unsigned mode = 0644);

}  // namespace qrv

#endif  // QRV_PLATFORM_OS_H_
