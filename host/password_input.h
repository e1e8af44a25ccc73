// Reading a password: from a terminal without echo, otherwise one line.
#ifndef QRV_HOST_PASSWORD_INPUT_H_
#define QRV_HOST_PASSWORD_INPUT_H_

#include <istream>
#include <string>

namespace qrv {

// Reads one line from `in` into `password` (no line at all gives the empty
// password; a CR before the line end is dropped). When `fd` (the descriptor
// under `in`) is a terminal, the prompt goes to standard error and echo is
// off while the line is typed. False, with `error` set, when the terminal's
// echo cannot be switched off.
bool ReadPassword(std::istream& in, int fd, const char* prompt, std::string& password, std::string& error);

}  // namespace qrv

#endif  // QRV_HOST_PASSWORD_INPUT_H_
