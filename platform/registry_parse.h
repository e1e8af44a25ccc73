// The parser behind RegistryKey: turns the text of a registry export file
// into a map of keys with their string values. Kept apart from registry.cc so
// that tests and the fuzzer can drive it without touching the file system.
//
// Pure functions without state; thread-safe.
#ifndef QRV_PLATFORM_REGISTRY_PARSE_H_
#define QRV_PLATFORM_REGISTRY_PARSE_H_

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qrv {

// The string values of one key, in file order. A value set twice keeps its
// first position and takes the later data, as an import of the file would.
struct RegistryKeyData {
  std::vector<std::pair<std::string, std::string>> values;
  // Lower-cased value name -> position in values.
  std::unordered_map<std::string, size_t> index;

  void Set(std::string name, std::string data);
  // nullptr when the key has no value of that name (compared without regard to case).
  const std::string* Find(std::string_view name) const;
};

// Keys by normalized path (see NormalizeRegistryKey).
using RegistryKeyMap = std::unordered_map<std::string, RegistryKeyData>;

// The lookup form of a key path: ASCII lower case, the hive spelled out
// ("hklm" -> "hkey_local_machine", "hkcr" -> "hkey_classes_root"), blanks and
// backslashes at both ends dropped, runs of backslashes reduced to one.
// Empty when the path does not start with one of those two hives.
std::string NormalizeRegistryKey(std::string_view path);

// Text of a file as UTF-8: a UTF-8 byte-order mark is dropped, a text that
// starts with the UTF-16 byte-order mark (little or big endian) is converted
// (unpaired surrogates become U+FFFD, an odd last byte is dropped); anything
// else is taken as it is. Used for registry and profile files alike.
std::string DecodeTextFile(std::string_view bytes);

// Parses the text of a registry export ("Windows Registry Editor Version
// 5.00" or "REGEDIT4"; the signature line itself is not required). Reads
// `[key]` headers and string values (`"name"="data"`, `@="data"` for the
// default value, with the escapes \\ and \"). Values of other kinds (dword:,
// hex:, hex(n): with their continuation lines), deletions (`[-key]`,
// `"name"=-`), keys of other hives, comments and malformed lines are skipped.
// Never fails: a damaged file yields what is well formed in it. One pass over
// the text.
RegistryKeyMap ParseRegistryText(std::string_view bytes);

}  // namespace qrv

#endif  // QRV_PLATFORM_REGISTRY_PARSE_H_
