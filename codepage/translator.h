// TTranslator: Simplified <-> Traditional Chinese conversion of UTF-8 texts
// through the language library (Verezevuzi.so), loaded at run time through
// the system's library search (the run path of the loading library first, so
// build/lib and an installed lib directory work without environment
// variables).
//
// The object owns the library: the constructor loads it and binds the two
// entry points, the destructor releases it. Inside this system "GB" and
// "Big5" name the two scripts; the byte encodings are applied at the edges.
// Not thread-safe; one translator per user.
#ifndef QRV_CODEPAGE_TRANSLATOR_H_
#define QRV_CODEPAGE_TRANSLATOR_H_

#include <string>

#include "codepage/language_library.h"
#include "platform/exception.h"
#include "platform/shared_library.h"

namespace qrv {

class TTranslator {
 public:
  // Loads the library (LoadLanguageLibrary); its failures propagate as
  // Exception. `library_name` is for tests; the system always uses the default.
  explicit TTranslator(std::string library_name = kLanguageLibraryName);
  ~TTranslator();
  TTranslator(const TTranslator&) = delete;
  TTranslator& operator=(const TTranslator&) = delete;

  // Binds the library once; a second call while it is held does nothing.
  // Exception "Load Library <file> Error!" when the file cannot be loaded;
  // "Get Library Procedure Address Error!" when either entry point is
  // missing (the library then stays held until FreeLanguageLibrary).
  void LoadLanguageLibrary();
  // Releases the library if one is held.
  void FreeLanguageLibrary();

  // Traditional to Simplified; the source unchanged when the entry point is
  // not bound. Exception with the library's reason when it cannot convert.
  std::string TranslateToGB(const std::string& source) const;
  // Simplified to Traditional; as TranslateToGB.
  std::string TranslateToBig5(const std::string& source) const;

  // Whether a library handle is held (for tests and diagnostics).
  bool Loaded() const { return library_.Loaded(); }

 private:
  static std::string Call(LanguageEntry entry, const std::string& source);

  std::string library_name_;
  SharedLibrary library_;
  LanguageEntry gb_to_big5_ = nullptr;
  LanguageEntry big5_to_gb_ = nullptr;
};

}  // namespace qrv

#endif  // QRV_CODEPAGE_TRANSLATOR_H_
