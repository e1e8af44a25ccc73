// Checks on names that go into an SQL statement or a file path: a name that
// passes can be pasted there without quoting and cannot reach outside where
// it is put. Pure functions; thread-safe.
#ifndef QRV_PLATFORM_PLAIN_NAMES_H_
#define QRV_PLATFORM_PLAIN_NAMES_H_

#include <string_view>

namespace qrv {

// An ASCII letter, digit or "_".
bool IsIdentifierChar(char c);

// Non-empty and made only of ASCII letters, digits and "_".
bool IsPlainIdentifier(std::string_view name);

// A file name that stays inside its directory and shows as what it is: not
// empty, not "." or "..", without "/" or "\", and without a character that
// does not show as itself (printable_text.h: NUL, CR, LF and the other
// control characters, bidirectional controls, bytes that are not UTF-8).
bool IsPlainFileName(std::string_view name);

}  // namespace qrv

#endif  // QRV_PLATFORM_PLAIN_NAMES_H_
