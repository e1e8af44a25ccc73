// UTF-8 and UTF-16: code points in and out of the system's text forms (UTF-8
// in memory, UTF-16 at the controller's wide-string boundary and in
// UTF-16 files). Pure functions; thread-safe.
#ifndef QRV_PLATFORM_UNICODE_H_
#define QRV_PLATFORM_UNICODE_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace qrv {

// The length in bytes of the UTF-8 sequence that a byte starts: 2, 3 or 4 for
// the lead bytes 0xC0-0xDF, 0xE0-0xEF and 0xF0-0xF7, else 1 (an ASCII byte, a
// continuation byte or a byte that never occurs in UTF-8).
size_t Utf8SequenceLength(unsigned char lead);
// Decodes the UTF-8 sequence at s[i] and advances i past it. Returns the code
// point, or -1 for a malformed, overlong or surrogate sequence (i unchanged).
int32_t NextCodePoint(std::string_view s, size_t& i);
// The length of the longest first part of text that holds at most max_bytes
// bytes and ends before a character starts (so no UTF-8 sequence is cut in
// two); the whole text when it is not longer. Never 0 for a non-empty text
// and max_bytes of 4 or more, so that a text can be taken in such parts.
size_t Utf8PartLength(std::string_view text, size_t max_bytes);
// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, uint32_t cp);
// Malformed UTF-8 bytes and lone surrogates become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);
// The same for UTF-16 held as bytes (a file's content after its byte order
// mark) in the given byte order; an odd last byte is ignored.
std::string Utf16BytesToUtf8(std::string_view bytes, bool little_endian);

}  // namespace qrv

#endif  // QRV_PLATFORM_UNICODE_H_
