// Test-only: registry files in the export syntax the registry layer reads,
// and QRV_REGISTRY pointed at one for as long as a test needs it.
#ifndef QRV_TESTS_SUPPORT_REGISTRY_FILE_H_
#define QRV_TESTS_SUPPORT_REGISTRY_FILE_H_

#include <string>

namespace qrv::testing {

// The line a registry export begins with, and the empty line after it.
inline constexpr char kRegistryHeader[] = "Windows Registry Editor Version 5.00\r\n\r\n";

// A string value: quoted, with backslashes and quotes escaped.
std::string RegString(const std::string& value);

// The key that registers a class identifier's in-process library; an empty
// library writes the key without a value.
std::string ClassRegistration(const std::string& prog_id, const std::string& library);

// Sets QRV_REGISTRY to path for its lifetime; afterwards restores the value
// it had before (or unsets it).
class ScopedRegistry {
 public:
  explicit ScopedRegistry(std::string path);
  ~ScopedRegistry();
  ScopedRegistry(const ScopedRegistry&) = delete;
  ScopedRegistry& operator=(const ScopedRegistry&) = delete;

  const std::string& Path() const { return path_; }
  // Writes the file: the header, then keys (already in export syntax).
  void Write(const std::string& keys) const;

 private:
  std::string path_;
  bool had_previous_ = false;
  std::string previous_;
};

}  // namespace qrv::testing

#endif  // QRV_TESTS_SUPPORT_REGISTRY_FILE_H_
