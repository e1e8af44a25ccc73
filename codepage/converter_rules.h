// How texts written in Simplified characters become Traditional, and the
// points where a form's text converter (codepage/ui/code_converter.h) may
// work differently, one plug-in build from another. The defaults are the
// converter with the language library and every rule; the plug-in passes its
// build's rules (its table of builds, batch/build_traits.h).
//
// Plain values; thread-safe.
#ifndef QRV_CODEPAGE_CONVERTER_RULES_H_
#define QRV_CODEPAGE_CONVERTER_RULES_H_

#include "profile/reader_rules.h"

namespace qrv {

// What converts between Simplified and Traditional characters.
enum class TextConversion {
  kLanguageLibrary,  // a translator over the language library (translator.h)
  kLanguageObjects,  // the automation objects "LingoS.Class1" (server) and "LingoC.Class1" (client)
};

struct ConverterRules {
  TextConversion language = TextConversion::kLanguageLibrary;
  // Whether a form may be converted deeply: with the deep flag, and with the
  // rules for tab sets, tree views and grids.
  bool deep_conversion = true;
  // Whether a form's "ButtonHint" is converted besides its "Hint".
  bool converts_button_hints = true;
  // How the converter reads the profiles it learns the code pages from.
  ProfileReaderRules profile_reader;
};

}  // namespace qrv

#endif  // QRV_CODEPAGE_CONVERTER_RULES_H_
