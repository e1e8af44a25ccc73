#include "platform/registry.h"

#include <cstdlib>

#include "platform/registry_parse.h"
#include "platform/regular_file.h"
#include "platform/string_list.h"

namespace qrv {

// Builds RegistryKey objects from the parsed file; the only writer of values_.
class RegistryFile {
 public:
  static std::optional<RegistryKey> Open(const std::string& key_path) {
    std::string wanted = NormalizeRegistryKey(key_path);
    if (wanted.empty()) return std::nullopt;
    std::string bytes;
    if (!ReadRegularFile(RegistryFilePath(), kMaxRegistryFileBytes, bytes).ok()) return std::nullopt;
    RegistryKeyMap keys = ParseRegistryText(bytes);
    RegistryKey key;
    auto it = keys.find(wanted);
    if (it != keys.end()) {
      key.values_ = std::move(it->second.values);
      return key;
    }
    // A key that only has subkeys in the file exists all the same, as it does
    // in the registry the file was exported from.
    std::string prefix = wanted + "\\";
    for (const auto& [path, data] : keys) {
      if (path.compare(0, prefix.size(), prefix) == 0) return key;
    }
    return std::nullopt;
  }
};

std::optional<RegistryKey> RegistryKey::Open(const std::string& key_path) {
  return RegistryFile::Open(key_path);
}

std::optional<std::string> RegistryKey::Value(const std::string& name) const {
  for (const auto& [n, v] : values_) {
    if (SameText(n, name)) return v;
  }
  return std::nullopt;
}

std::string RegistryKey::ValueOr(const std::string& name, const std::string& fallback) const {
  std::optional<std::string> v = Value(name);
  return v ? *v : fallback;
}

std::string RegistryFilePath() {
  const char* env = std::getenv("QRV_REGISTRY");
  if (env != nullptr && *env != '\0') return env;
  return "/etc/qrv/registry.reg";
}

std::string RegistryFileProblem() {
  const std::string path = RegistryFilePath();
  const char* env = std::getenv("QRV_REGISTRY");
  const std::string named_by =
      env != nullptr && *env != '\0' ? " (QRV_REGISTRY)" : " (the default; set QRV_REGISTRY to name another)";
  // Read as Open reads it, so that a file whose reading fails part-way is
  // named too; this runs only after a failure.
  std::string bytes;
  const std::string reason = ReadRegularFile(path, kMaxRegistryFileBytes, bytes).reason;
  if (reason.empty()) return reason;
  return "the registry file " + path + named_by + " cannot be read: " + reason;
}

std::string SystemCodePage() {
  std::optional<RegistryKey> key =
      RegistryKey::Open("HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Nls\\CodePage");
  std::string acp = key ? key->ValueOr("ACP") : std::string();
  return acp.empty() ? "65001" : acp;
}

}  // namespace qrv
