// Test-only: reading and writing whole files, running shell commands and
// reading a shared library's export list, for tests of every layer.
#ifndef QRV_TESTS_SUPPORT_FILES_H_
#define QRV_TESTS_SUPPORT_FILES_H_

#include <set>
#include <string>

namespace qrv::testing {

// Reads a file whole; "" when missing.
std::string ReadFile(const std::string& path);
// Writes bytes to path as they are, making the directories above it.
void WriteFile(const std::string& path, const std::string& bytes);
bool Exists(const std::string& path);

// Runs a shell command; its exit status (-1 when it did not exit normally),
// its standard output in *out when out is given.
int RunCommand(const std::string& command, std::string* out);

// The build directory's file at rel ("lib/qrvservices.so"); QRV_BUILD_DIR
// names the build directory (the current directory when it is not set).
std::string BuildFile(const std::string& rel);

// The SQLite ODBC driver installed on this machine; "" when there is none.
std::string SqliteOdbcDriver();

// The symbols a shared library defines for others, as "TYPE NAME" the way
// nm -D shows them ("T GetSvrController"); the version nodes of a version
// script (type A) export no code and are left out. Fails the test when nm
// fails.
std::set<std::string> ExportedSymbols(const std::string& library);

}  // namespace qrv::testing

#endif  // QRV_TESTS_SUPPORT_FILES_H_
