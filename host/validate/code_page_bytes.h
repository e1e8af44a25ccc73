// Which byte sequences are characters of a double-byte code page: 936 (GBK as
// Windows code page 936 defines it) or 950 (Big5 as code page 950), as the
// C library's iconv decodes them, so that what the export's encoder writes
// is exactly what passes here. Tables are built once per code page and
// shared; all operations are thread-safe.
#ifndef QRV_HOST_VALIDATE_CODE_PAGE_BYTES_H_
#define QRV_HOST_VALIDATE_CODE_PAGE_BYTES_H_

#include <bitset>
#include <string>
#include <string_view>

namespace qrv::validate {

class CodePageBytes {
 public:
  // The table of "936" or "950". Raises std::invalid_argument for another
  // code page and std::runtime_error when iconv lacks it.
  static const CodePageBytes& For(const std::string& code_page);

  const std::string& CodePage() const { return code_page_; }

  // The offset of the first byte that does not begin a character of the code
  // page (a stray trail byte, a lead byte without its trail, an unassigned
  // pair); npos when all of text is valid.
  size_t FirstInvalid(std::string_view text) const;

  // For scanners of their own: whether a high byte (0x80 and up) is a
  // character alone, and whether lead and trail make one.
  bool IsSingle(unsigned char byte) const { return single_[byte]; }
  bool IsPair(unsigned char lead, unsigned char trail) const { return pairs_[lead << 8 | trail]; }

  // text decoded to UTF-8 for messages; invalid bytes become U+FFFD.
  std::string ToUtf8(std::string_view text) const;
  // The length of the longest beginning of text of at most max bytes that
  // does not end inside a double-byte character.
  size_t CharacterPrefix(std::string_view text, size_t max) const;
  // A value quoted in a message: at most kQuotedBytes of it, cut between
  // characters, in UTF-8, with "..." when it was cut.
  static constexpr size_t kQuotedBytes = 60;
  std::string Quoted(std::string_view text) const;

 private:
  explicit CodePageBytes(std::string code_page);
  std::string code_page_;
  std::string iconv_name_;
  std::bitset<256> single_;   // high bytes that are characters on their own
  std::bitset<65536> pairs_;  // lead << 8 | trail of every assigned pair
};

}  // namespace qrv::validate

#endif  // QRV_HOST_VALIDATE_CODE_PAGE_BYTES_H_
