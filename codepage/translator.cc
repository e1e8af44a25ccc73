#include "codepage/translator.h"

#include <utility>

namespace qrv {

TTranslator::TTranslator(std::string library_name) : library_name_(std::move(library_name)) {
  LoadLanguageLibrary();
}

TTranslator::~TTranslator() { FreeLanguageLibrary(); }

void TTranslator::LoadLanguageLibrary() {
  if (library_.Loaded()) return;
  // A bare file name: the dynamic loader searches the run path of the library
  // that holds this code, then the system's directories.
  if (!library_.Load(library_name_)) throw Exception("Load Library " + library_name_ + " Error!");
  gb_to_big5_ = reinterpret_cast<LanguageEntry>(library_.Symbol(kGBtoBig5Entry));
  big5_to_gb_ = reinterpret_cast<LanguageEntry>(library_.Symbol(kBig5toGBEntry));
  if (gb_to_big5_ == nullptr || big5_to_gb_ == nullptr) {
    throw Exception("Get Library Procedure Address Error!");
  }
}

void TTranslator::FreeLanguageLibrary() {
  gb_to_big5_ = nullptr;
  big5_to_gb_ = nullptr;
  library_.Unload();
}

std::string TTranslator::Call(LanguageEntry entry, const std::string& source) {
  if (entry == nullptr) return source;
  std::string result;
  if (!entry(source, result)) throw Exception(result);
  return result;
}

std::string TTranslator::TranslateToGB(const std::string& source) const { return Call(big5_to_gb_, source); }

std::string TTranslator::TranslateToBig5(const std::string& source) const { return Call(gb_to_big5_, source); }

}  // namespace qrv
