// A server profile holds its database passwords in a reversible form: whoever
// can read the file has the passwords. As ssh and PostgreSQL's password file
// do, a run warns about a profile that others can read; unlike them it goes
// on, since installations run with such profiles.
#ifndef QRV_PROFILE_EXPOSED_PASSWORD_H_
#define QRV_PROFILE_EXPOSED_PASSWORD_H_

#include <string>

#include "platform/ini_file.h"

namespace qrv {

// The warning for a profile that holds a password ([DBE Setting] XXXXXX,
// TempPassword or EctPassword, other than the stored form of the empty
// password) and can be read by its group or by every user; empty when it
// holds none, is readable by its owner only, or cannot be read.
std::string ExposedPasswordWarning(const IniFile& profile);

// Writes that warning, when there is one, on standard error (for the
// administrator who runs the host) and in the alert log (for a host whose
// standard error nobody reads). Never throws.
void WarnIfPasswordExposed(const IniFile& profile);

}  // namespace qrv

#endif  // QRV_PROFILE_EXPOSED_PASSWORD_H_
