// The stored form of database passwords in the server profile: every
// character becomes two hexadecimal digits after a rotation of its bits that
// depends on its position. Reversible and keyless: it keeps passwords from
// being read at a glance and nothing more.
//
// Free functions on 8-bit strings without state; thread-safe apart from the
// alert-log report that a failed decoding writes.
#ifndef QRV_PROFILE_PASSWORD_H_
#define QRV_PROFILE_PASSWORD_H_

#include <string>

namespace qrv {

// Plain text that stands for the empty password in the stored form.
inline constexpr char kEmptyPasswordMarker[] = "QV_Say_NoPassWord_ThePassWordIsEmpty";
// What DecodePassword returns for a stored text that is not well formed.
inline constexpr char kPasswordError[] = "QV_Say_Password_Error";

// The stored form: character i (counted from 1) rotated right by (i mod 8)
// bits, as two upper-case hexadecimal digits. The empty password is stored as
// the form of kEmptyPasswordMarker.
std::string EncodePassword(const std::string& password);

// The password of a stored form: pairs of hexadecimal digits (either case),
// rotated back; a single digit left over at the end is ignored; the marker
// gives the empty text. A pair that is not two hexadecimal digits stops the
// decoding: the result is kPasswordError and an exception report naming the
// bad pair is written to the alert log. Never throws.
std::string DecodePassword(const std::string& stored);

}  // namespace qrv

#endif  // QRV_PROFILE_PASSWORD_H_
