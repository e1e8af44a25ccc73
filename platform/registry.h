// Read-only registry: HKEY_LOCAL_MACHINE and HKEY_CLASSES_ROOT come from one
// registry file in the Windows registry export text format, named by the
// environment variable QRV_REGISTRY (default /etc/qrv/registry.reg).
//
// Keys are written with backslashes, starting at the hive:
// "HKEY_LOCAL_MACHINE\Software\QRV\Quintor". Keys and value names match
// without regard to ASCII case; the default value of a key has the name "".
// The file is read anew at each Open (it is small and read rarely), so tests
// may point QRV_REGISTRY at a new file at any time. Thread-compatible.
#ifndef QRV_PLATFORM_REGISTRY_H_
#define QRV_PLATFORM_REGISTRY_H_

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qrv {

class RegistryKey {
 public:
  // Opens a key read-only. nullopt when the file or the key is missing, or
  // the file cannot be read (RegistryFileProblem tells why).
  static std::optional<RegistryKey> Open(const std::string& key_path);

  // A string value; nullopt when the key has no such value.
  std::optional<std::string> Value(const std::string& name) const;
  // A string value, empty when absent.
  std::string ValueOr(const std::string& name, const std::string& fallback = "") const;
  // All string values in file order (name, value).
  const std::vector<std::pair<std::string, std::string>>& Values() const { return values_; }

 private:
  std::vector<std::pair<std::string, std::string>> values_;
  friend class RegistryFile;
};

// The largest registry file read: an installation's keys take a few
// kilobytes; room is left for an export of a larger subtree in UTF-16.
inline constexpr int64_t kMaxRegistryFileBytes = int64_t{64} << 20;

// The path of the registry file in force (QRV_REGISTRY or the default).
std::string RegistryFilePath();

// Why the registry file cannot be read, naming the file and QRV_REGISTRY
// ("the registry file /x (QRV_REGISTRY) cannot be read: No such file or
// directory", "...: it is not a regular file (a FIFO)"); empty when it can.
std::string RegistryFileProblem();

// The system's ANSI code page as decimal text: value ACP of
// HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Nls\CodePage, else "65001".
std::string SystemCodePage();

}  // namespace qrv

#endif  // QRV_PLATFORM_REGISTRY_H_
