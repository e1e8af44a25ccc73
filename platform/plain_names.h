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

// A file name that stays inside its directory and on its line where it is
// written down: not empty, not "." or "..", and without "/", "\", a NUL
// byte, CR or LF.
bool IsPlainFileName(std::string_view name);

}  // namespace qrv

#endif  // QRV_PLATFORM_PLAIN_NAMES_H_
