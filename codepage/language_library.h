// The contract between the translator and the language library it loads at
// run time (Verezevuzi.so). Texts are UTF-8 std::string on both sides, so the
// library and its caller must be built with the same compiler and standard
// library, as every library of this system is.
//
// Both entry points convert `source` and put the converted text in `result`
// (which they overwrite). They never throw. They return true on success; on
// false (the conversion tables could not be opened) `result` holds the reason.
// Text already in the target script comes back unchanged.
#ifndef QRV_CODEPAGE_LANGUAGE_LIBRARY_H_
#define QRV_CODEPAGE_LANGUAGE_LIBRARY_H_

#include <string>

namespace qrv {

// The file the translator loads through the system's library search.
inline constexpr char kLanguageLibraryName[] = "Verezevuzi.so";
// Simplified to Traditional ("GB2312 to Big5").
inline constexpr char kGBtoBig5Entry[] = "GBtoBIG5";
// Traditional to Simplified ("Big5 to GB2312").
inline constexpr char kBig5toGBEntry[] = "BIG5toGB";

using LanguageEntry = bool (*)(const std::string& source, std::string& result);

}  // namespace qrv

#endif  // QRV_CODEPAGE_LANGUAGE_LIBRARY_H_
