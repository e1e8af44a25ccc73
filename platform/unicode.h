// UTF-8 and UTF-16: code points in and out of the system's text forms (UTF-8
// in memory, UTF-16 at the controller's wide-string boundary and in
// UTF-16 files). Pure functions; thread-safe.
#ifndef QRV_PLATFORM_UNICODE_H_
#define QRV_PLATFORM_UNICODE_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace qrv {

// Decodes the UTF-8 sequence at s[i] and advances i past it. Returns the code
// point, or -1 for a malformed, overlong or surrogate sequence (i unchanged).
int32_t NextCodePoint(std::string_view s, size_t& i);
// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, uint32_t cp);
// Malformed UTF-8 bytes and lone surrogates become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace qrv

#endif  // QRV_PLATFORM_UNICODE_H_
