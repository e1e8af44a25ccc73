// The language library: Simplified <-> Traditional Chinese conversion of
// UTF-8 texts through OpenCC, with its Taiwan-standard configurations (the
// characters a Big5 reader expects). See codepage/language_library.h for the
// contract of the two entry points.
#include <opencc.h>

#include <string>

#include "codepage/language_library.h"

namespace {

// One OpenCC converter per direction, opened on first use and kept for the
// life of the library. OpenCC's conversion does not change the converter, so
// one may serve several threads; the static initialisation is thread-safe.
class Converter {
 public:
  explicit Converter(const char* config) : handle_(opencc_open(config)) {
    if (handle_ == reinterpret_cast<opencc_t>(-1)) {
      const char* reason = opencc_error();
      error_ = std::string("OpenCC cannot open its configuration ") + config +
               (reason != nullptr ? std::string(": ") + reason : std::string());
    }
  }
  ~Converter() {
    if (error_.empty()) opencc_close(handle_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool Convert(const std::string& source, std::string& result) const {
    if (!error_.empty()) {
      result = error_;
      return false;
    }
    if (source.empty()) {
      result.clear();
      return true;
    }
    char* converted = opencc_convert_utf8(handle_, source.data(), source.size());
    if (converted == nullptr) {
      const char* reason = opencc_error();
      result = std::string("OpenCC cannot convert the text") +
               (reason != nullptr ? std::string(": ") + reason : "");
      return false;
    }
    result.assign(converted);
    opencc_convert_utf8_free(converted);
    return true;
  }

 private:
  opencc_t handle_;
  std::string error_;
};

template <typename Body>
bool Guarded(std::string& result, Body body) {
  try {
    return body();
  } catch (const std::exception& e) {
    result = std::string("OpenCC failed: ") + e.what();
  } catch (...) {
    result = "OpenCC failed";
  }
  return false;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) bool GBtoBIG5(const std::string& source,
                                                                std::string& result) {
  return Guarded(result, [&] {
    static const Converter to_traditional("s2tw.json");
    return to_traditional.Convert(source, result);
  });
}

extern "C" __attribute__((visibility("default"))) bool BIG5toGB(const std::string& source,
                                                                std::string& result) {
  return Guarded(result, [&] {
    static const Converter to_simplified("tw2s.json");
    return to_simplified.Convert(source, result);
  });
}

// The definitions have the contract's type.
[[maybe_unused]] constexpr qrv::LanguageEntry kGBtoBig5Checked = &GBtoBIG5;
[[maybe_unused]] constexpr qrv::LanguageEntry kBig5toGBChecked = &BIG5toGB;
