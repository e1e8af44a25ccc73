// ASCII letter case: the case changes of names, keywords and identifiers,
// which are ASCII by contract. Bytes outside a-z / A-Z (among them every byte
// of a multibyte UTF-8 character) are never changed. Pure functions;
// thread-safe.
#ifndef QRV_PLATFORM_ASCII_CASE_H_
#define QRV_PLATFORM_ASCII_CASE_H_

#include <string>
#include <string_view>

namespace qrv {

// The text with the ASCII letters a-z made upper case.
std::string UpperAscii(std::string_view s);

// The text with the ASCII letters A-Z made lower case.
std::string LowerAscii(std::string_view s);

}  // namespace qrv

#endif  // QRV_PLATFORM_ASCII_CASE_H_
