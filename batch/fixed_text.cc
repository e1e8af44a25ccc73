// The fixed texts of the export files and the run log in the script of the
// data code page. The texts are written in Simplified characters; a Big5
// ("950") installation gets them in Traditional characters, which is all that
// code page holds.
#include <exception>

#include "batch/batch_module.h"
#include "codepage/translator.h"

namespace qrv {

namespace {

constexpr char kBig5CodePage[] = "950";

}  // namespace

std::string TdmBatch::FixedText(std::string_view simplified) {
  if (DBCodePage != kBig5CodePage) return std::string(simplified);
  try {
    if (!fixed_text_translator_) fixed_text_translator_ = std::make_unique<TTranslator>();
    return fixed_text_translator_->TranslateToBig5(std::string(simplified));
  } catch (const std::exception& e) {
    WriteLog(e.what());
    throw;
  }
}

std::string TdmBatch::LogText(std::string_view simplified) {
  if (DBCodePage != kBig5CodePage) return std::string(simplified);
  try {
    if (!fixed_text_translator_) fixed_text_translator_ = std::make_unique<TTranslator>();
    return fixed_text_translator_->TranslateToBig5(std::string(simplified));
  } catch (const std::exception&) {
    return std::string(simplified);
  }
}

}  // namespace qrv
