#include "codepage/translator.h"

#include <utility>

#include "platform/os.h"

namespace qrv {

namespace {

// Where the library is looked for: beside the file that holds this code (the
// plug-in or the UI library; both lie in the same directory as the language
// library) when it is there, else by its bare name through the system's
// library search (the caller's run path, LD_LIBRARY_PATH, the system's
// directories).
std::string LibraryPath(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  static const char marker = 0;
  const std::string beside = ModuleDirectoryOf(&marker) + name;
  return beside != name && FileExists(beside) ? beside : name;
}

}  // namespace

TTranslator::TTranslator(std::string library_name) : library_name_(std::move(library_name)) {
  LoadLanguageLibrary();
}

TTranslator::~TTranslator() { FreeLanguageLibrary(); }

void TTranslator::LoadLanguageLibrary() {
  if (library_.Loaded()) return;
  if (!library_.Load(LibraryPath(library_name_)))
    throw Exception("Load Library " + library_name_ + " Error!");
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

std::string TTranslator::TranslateToBig5(const std::string& source) const {
  return Call(gb_to_big5_, source);
}

}  // namespace qrv
