// A text as a JSON string literal, for the small JSON documents this system
// writes by hand (queue entries, the progress stream).
#ifndef QRV_PLATFORM_JSON_TEXT_H_
#define QRV_PLATFORM_JSON_TEXT_H_

#include <string>
#include <string_view>

namespace qrv {

// `text` in double quotes, with '"', '\' and the control characters below
// U+0020 escaped; other bytes (UTF-8) are kept as they are.
std::string JsonString(std::string_view text);

}  // namespace qrv

#endif  // QRV_PLATFORM_JSON_TEXT_H_
