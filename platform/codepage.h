// Code pages at the edges: texts are UTF-8 in memory and are written to the
// interface files and the run log in the installation's data code page.
//
// "936" is GBK as Windows code page 936 defines it (never GB18030's four-byte
// forms), "950" is Big5 as code page 950, "65001" (or "") is UTF-8 unchanged.
// Encoders are built once per code page and shared; Encode is thread-safe.
#ifndef QRV_PLATFORM_CODEPAGE_H_
#define QRV_PLATFORM_CODEPAGE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/exception.h"

namespace qrv {

class QRV_EXPORT EncodingError : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const override { return "EEncodingError"; }
};

class CodePageEncoder {
 public:
  // The encoder of a code page given as decimal text. EncodingError for a
  // code page this system does not write.
  static const CodePageEncoder& For(const std::string& code_page);

  const std::string& CodePage() const { return code_page_; }

  // Appends the encoded form of utf8 to out. On a character the code page
  // cannot hold (or malformed UTF-8) returns false, leaves out with what was
  // encoded before it, and sets *bad to a description such as "U+20AC '€'"
  // (DescribeCharacter of printable_text.h).
  bool Encode(std::string_view utf8, std::string& out, std::string* bad) const;
  // The offset of the first character the code page cannot hold (or of the
  // first byte that is not UTF-8); npos when the whole text can be encoded.
  size_t FindUnencodable(std::string_view utf8) const;
  // As Encode, but a character the code page cannot hold is written as an
  // HTML numeric character reference ("&#8364;"), for the HTML run log.
  void EncodeHtml(std::string_view utf8, std::string& out) const;
  // Decodes bytes of this code page to UTF-8 (for tests and display).
  std::string Decode(std::string_view bytes) const;

 private:
  explicit CodePageEncoder(std::string code_page);
  // Appends the encoded text up to the first character the code page cannot
  // hold (or malformed UTF-8) to *out (when not null) and returns that
  // character's offset; npos when the whole text was encoded.
  size_t EncodeUntilBad(std::string_view utf8, std::string* out) const;
  bool utf8_ = false;
  std::string code_page_;
  std::string iconv_name_;
  // Per BMP code point: 0 = cannot be held; else 0x100 | byte (one byte) or
  // 0x10000 | lead << 8 | trail (two bytes).
  std::vector<uint32_t> table_;
};

// Lengths and positions of texts in their code page form: a character counts
// as the bytes it takes in that code page. CodePageOffset returns the offset in
// the UTF-8 text of the first character that starts at code-page position
// `position` or later (the text's size when none does); a double-byte
// character that straddles the position belongs to the part where its first
// byte lies, so no character is ever split. A malformed byte counts alone, and
// a character the code page cannot hold counts as its UTF-8 bytes (whoever
// writes the text reports it). Without an encoder, positions are UTF-8 bytes.
size_t CodePageOffset(std::string_view utf8, size_t position, const CodePageEncoder* encoder);
size_t CodePageLength(std::string_view utf8, const CodePageEncoder* encoder);

}  // namespace qrv

#endif  // QRV_PLATFORM_CODEPAGE_H_
