// Trimming texts at both ends. Two operations, named for what they remove:
// the system's ordinary trimming (the space and every control byte, codes 0 to
// 32) and the blank trimming of the ini and registry file formats (spaces and
// tabs only, so that a value keeps any other control byte it was written
// with). Multibyte UTF-8 characters are never touched: their bytes are all
// above 127. Pure functions; thread-safe.
#ifndef QRV_PLATFORM_TRIM_H_
#define QRV_PLATFORM_TRIM_H_

#include <string>
#include <string_view>

namespace qrv {

// The text without its leading and trailing bytes of code 32 or less.
std::string_view TrimSpaceAndControlsView(std::string_view s);
std::string TrimSpaceAndControls(std::string_view s);

// The text without its leading and trailing spaces and tabs.
std::string_view TrimSpacesAndTabs(std::string_view s);

}  // namespace qrv

#endif  // QRV_PLATFORM_TRIM_H_
