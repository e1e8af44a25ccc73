// The fixed texts of the export files and the run log in the script of the
// data code page. The texts are written in Simplified characters; a Big5
// ("950") installation gets them in Traditional characters, which is all that
// code page holds. The first build converts them through the language
// library; the second build, which has no translator, through the server's
// language object "LingoS.Class1".
#include <exception>

#include "batch/batch_module.h"
#include "batch/this_build.h"
#include "codepage/translator.h"
#include "platform/service_ids.h"

namespace qrv {

namespace {

constexpr char kBig5CodePage[] = "950";

}  // namespace

std::string TdmBatch::ToTraditional(std::string_view simplified) {
  if (ThisBuild() == Build::kSecond) {
    if (fixed_text_language_.Empty()) fixed_text_language_ = CreateOleObject(services::kLingoServerProgId);
    return fixed_text_language_.Call("GBToBig5", {Variant(std::string(simplified))}).AsString();
  }
  if (!fixed_text_translator_) fixed_text_translator_ = std::make_unique<TTranslator>();
  return fixed_text_translator_->TranslateToBig5(std::string(simplified));
}

std::string TdmBatch::FixedText(std::string_view simplified) {
  if (DBCodePage != kBig5CodePage) return std::string(simplified);
  try {
    return ToTraditional(simplified);
  } catch (const std::exception& e) {
    WriteLog(ErrorText(e));
    throw;
  }
}

// The run log is a record of the run, not its product: a text that cannot be
// made Traditional is logged as written, after the reason, where a file's
// text fails its writer (FixedText).
std::string TdmBatch::LogText(std::string_view simplified) {
  if (DBCodePage != kBig5CodePage) return std::string(simplified);
  try {
    return ToTraditional(simplified);
  } catch (const std::exception& e) {
    WriteLog(e.what());
    return std::string(simplified);
  }
}

}  // namespace qrv
