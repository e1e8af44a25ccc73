/*
 * Maps a text to a key of bounded size. A text of at most kKeptBytes is its own key. A longer one
 * becomes its first kKeptBytes bytes, a NUL, and the raw bytes of an FNV-1a hash and the std::hash
 * of the whole text.
 */
#include "host/validate/bounded_key.h"

#include <cstdint>
#include <cstring>
#include <functional>

namespace qrv::validate {

std::string BoundedKey(std::string_view text) {
  if (text.size() <= kKeptBytes) return std::string(text);
  uint64_t fnv = 14695981039346656037ull;  // FNV-1a
  for (unsigned char c : text) {
    fnv ^= c;
    fnv *= 1099511628211ull;
  }
  const uint64_t other = std::hash<std::string_view>{}(text);
  std::string key(text.substr(0, kKeptBytes));
  key += '\0';
  char bytes[16];
  // The hashes are copied in the machine's byte order; the hash of std::hash also depends on the
  // standard library.
  std::memcpy(bytes, &fnv, 8);
  std::memcpy(bytes + 8, &other, 8);
  key.append(bytes, sizeof bytes);
  return key;
}

}  // namespace qrv::validate
