// The end-of-file mark of DOS text files (Ctrl-Z, code 26) that the interface
// files end with, alone or as a line of its own. Shared by what writes those
// files and what reads them back.
#ifndef QRV_PLATFORM_END_OF_FILE_MARK_H_
#define QRV_PLATFORM_END_OF_FILE_MARK_H_

#include <string_view>

namespace qrv {

inline constexpr char kEndOfFileMark = '\x1a';
// The mark as the last line of a file written with CR LF line ends.
inline constexpr std::string_view kEndOfFileLine = "\x1a\r\n";

}  // namespace qrv

#endif  // QRV_PLATFORM_END_OF_FILE_MARK_H_
