/*
 * Whole-file reading and writing, shell commands, build-directory paths, the SQLite ODBC driver
 * search and nm symbol listing for tests. RunCommand underlies the symbol listing.
 */
#include "tests/support/files.h"

#include <glob.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace qrv::testing {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  // A missing file leaves the stream unopened, so nothing is copied and the result is "".
  ss << in.rdbuf();
  return ss.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  // A bare file name has no parent, so no directory is made for it.
  if (!parent.empty()) std::filesystem::create_directories(parent);
  std::ofstream(path, std::ios::binary) << bytes;
}

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

int RunCommand(const std::string& command, std::string* out) {
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return -1;
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
  int status = pclose(p);
  if (out) *out = text;
  // A command ended by a signal gives -1, just as a failed popen does.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string BuildFile(const std::string& rel) {
  const char* dir = std::getenv("QRV_BUILD_DIR");
  return std::string(dir ? dir : ".") + "/" + rel;
}

std::string SqliteOdbcDriver() {
  std::string found;
  for (const char* pattern : {"/usr/lib/*/odbc/libsqlite3odbc.so", "/usr/lib/*/odbc/libsqlite3odbc*.so",
                              "/usr/lib/odbc/libsqlite3odbc.so", "/usr/local/lib/libsqlite3odbc.so"}) {
    glob_t g;
    // Within a pattern the first match wins; later patterns are tried only while nothing has been
    // found. globfree runs after every call.
    if (glob(pattern, 0, nullptr, &g) == 0 && g.gl_pathc > 0) found = g.gl_pathv[0];
    globfree(&g);
    if (!found.empty()) break;
  }
  return found;
}

std::set<std::string> ExportedSymbols(const std::string& library) {
  std::string out;
  const int status = RunCommand("nm -D --defined-only '" + library + "' 2>&1", &out);
  EXPECT_EQ(status, 0) << "nm -D " << library << "\n" << out;
  std::set<std::string> symbols;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string address, type, name;
    fields >> address >> type >> name;
    // "0000000000001130 T GetSvrController" yields "T GetSvrController"; lines with fewer than
    // three fields leave name empty and are skipped.
    if (name.empty() || type == "A") continue;
    symbols.insert(type + " " + name);
  }
  return symbols;
}

}  // namespace qrv::testing
