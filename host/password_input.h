// Reading a password: from a terminal without echo, otherwise one line.
#ifndef QRV_HOST_PASSWORD_INPUT_H_
#define QRV_HOST_PASSWORD_INPUT_H_

#include <cstddef>
#include <istream>
#include <string>

namespace qrv {

// The longest password read, in bytes: database systems take passwords of a
// few hundred characters at most.
inline constexpr size_t kMaxPasswordBytes = 1024;

// Reads one line from `in` into `password` (no line at all gives the empty
// password; a CR before the line end is dropped). When `fd` (the descriptor
// under `in`) is a terminal, the prompt goes to standard error and echo is
// off while the line is typed. False, with `error` set and `password` empty,
// when the terminal's echo cannot be switched off, or the line is longer than
// kMaxPasswordBytes (reading stops there: an endless input ends at once),
// holds a NUL byte or is not UTF-8 text.
bool ReadPassword(std::istream& in, int fd, const char* prompt, std::string& password, std::string& error);

}  // namespace qrv

#endif  // QRV_HOST_PASSWORD_INPUT_H_
