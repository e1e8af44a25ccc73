/*
 * Encodes UTF-8 text into Windows code pages 936 and 950, or passes it through as UTF-8, and
 * decodes it back. Each encoder asks iconv once, at construction, for the bytes of every BMP code
 * point and keeps them in a lookup table. For() caches one encoder per code-page text under a
 * mutex, so every later encode is a table lookup with no iconv call. EncodeUntilBad is the one
 * encoding loop: Encode, FindUnencodable and EncodeHtml differ only in what they do at the
 * character where it stops. CodePageOffset and CodePageLength measure a text by encoding one
 * character at a time.
 */
#include "platform/codepage.h"

#include <iconv.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "platform/printable_text.h"
#include "platform/unicode.h"

namespace qrv {

CodePageEncoder::CodePageEncoder(std::string code_page) : code_page_(std::move(code_page)) {
  // "" and "65001" need no table; utf8_ makes EncodeUntilBad only check that the text is
  // well-formed.
  if (code_page_.empty() || code_page_ == "65001") {
    utf8_ = true;
    return;
  }
  if (code_page_ == "936") {
    iconv_name_ = "CP936";
  } else if (code_page_ == "950") {
    iconv_name_ = "CP950";
  } else {
    throw EncodingError("Code page " + EscapeNonPrinting(code_page_) +
                        " is not supported (936, 950 or 65001)");
  }
  iconv_t cd = iconv_open(iconv_name_.c_str(), "UTF-32LE");
  if (cd == reinterpret_cast<iconv_t>(-1))
    throw EncodingError("Code page " + EscapeNonPrinting(code_page_) + " is not available");
  // One entry per BMP code point, 65536 in all, each starting as 0, "cannot be held".
  table_.assign(0x10000, 0);
  for (uint32_t cp = 0; cp < 0x10000; ++cp) {
    // Surrogate halves are not characters, so their entries stay 0.
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    // Each code point goes to iconv as one UTF-32LE unit: low byte first, and the upper two bytes
    // are zero because cp < 0x10000.
    char in[4] = {static_cast<char>(cp & 0xFF), static_cast<char>((cp >> 8) & 0xFF), 0, 0};
    char out[8];
    char* inp = in;
    size_t inleft = 4;
    char* outp = out;
    size_t outleft = sizeof out;
    // Resets the conversion state, so that no character's bytes depend on the character converted
    // before it.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &inp, &inleft, &outp, &outleft) == static_cast<size_t>(-1)) continue;
    size_t n = sizeof out - outleft;
    // The flag bits 0x100 and 0x10000 keep an entry nonzero even when its bytes are zero, so 0 can
    // mean "cannot be held"; results of any other length stay 0.
    if (n == 1) {
      table_[cp] = 0x100u | static_cast<unsigned char>(out[0]);
    } else if (n == 2) {
      table_[cp] = 0x10000u | (static_cast<uint32_t>(static_cast<unsigned char>(out[0])) << 8) |
                   static_cast<unsigned char>(out[1]);
    }
  }
  iconv_close(cd);
}

// Encoders are never freed, so the returned reference lasts for the process. The constructor is
// private, hence new rather than make_unique. If construction throws, nothing is stored and the
// next call tries again. "" and "65001" are separate keys.
const CodePageEncoder& CodePageEncoder::For(const std::string& code_page) {
  static std::mutex mu;
  static std::map<std::string, std::unique_ptr<CodePageEncoder>> encoders;
  std::lock_guard<std::mutex> lock(mu);
  auto it = encoders.find(code_page);
  if (it == encoders.end()) {
    it = encoders.emplace(code_page, std::unique_ptr<CodePageEncoder>(new CodePageEncoder(code_page))).first;
  }
  return *it->second;
}

size_t CodePageEncoder::EncodeUntilBad(std::string_view utf8, std::string* out) const {
  const size_t n = utf8.size();
  size_t i = 0;
  // In UTF-8 mode nothing is appended until the whole text has been checked; then the valid
  // prefix, or the whole text, is appended at once.
  if (utf8_) {
    while (i < n) {
      size_t start = i;
      if (NextCodePoint(utf8, i) < 0) {
        if (out != nullptr) out->append(utf8.data(), start);
        return start;
      }
    }
    if (out != nullptr) out->append(utf8);
    return std::string_view::npos;
  }
  while (i < n) {
    // Runs of ASCII pass through unchanged; eight bytes are tested at once.
    size_t run = i;
    // Eight bytes are loaded into a word and tested against the high bit of each byte; a word
    // holding a non-ASCII byte ends the loop, and the byte loop below finds where the run ends.
    for (uint64_t word; run + 8 <= n; run += 8) {
      std::memcpy(&word, utf8.data() + run, 8);
      if (word & 0x8080808080808080ull) break;
    }
    while (run < n && static_cast<unsigned char>(utf8[run]) < 0x80) ++run;
    if (run > i) {
      if (out != nullptr) out->append(utf8.data() + i, run - i);
      i = run;
      if (i >= n) break;
    }
    size_t start = i;
    int32_t cp;
    const auto byte = [&utf8](size_t k) { return static_cast<unsigned char>(utf8[k]); };
    // Example: 科 is E7 A7 91, giving (7 << 12) | (0x27 << 6) | 0x11 = 0x79D1.
    if ((byte(i) & 0xF0) == 0xE0 && i + 2 < n && (byte(i + 1) & 0xC0) == 0x80 &&
        (byte(i + 2) & 0xC0) == 0x80) {
      // A three-byte sequence, the form of every Chinese character, decoded
      // in place; overlong forms and surrogates are malformed.
      cp = ((byte(i) & 0x0F) << 12) | ((byte(i + 1) & 0x3F) << 6) | (byte(i + 2) & 0x3F);
      if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) return start;
      i += 3;
    } else {
      // Every other sequence, four-byte ones and malformed bytes included, goes through
      // NextCodePoint, which moves i past it.
      cp = NextCodePoint(utf8, i);
    }
    // Malformed input (negative) and code points above the BMP have no entry, so both stop the
    // loop at start.
    uint32_t e = cp >= 0 && cp < 0x10000 ? table_[static_cast<size_t>(cp)] : 0;
    if (e == 0) return start;
    // With no output, the loop only looks for the first bad character.
    if (out == nullptr) continue;
    if (e & 0x10000u) {
      const char pair[2] = {static_cast<char>((e >> 8) & 0xFF), static_cast<char>(e & 0xFF)};
      out->append(pair, 2);
    } else {
      *out += static_cast<char>(e & 0xFF);
    }
  }
  return std::string_view::npos;
}

bool CodePageEncoder::Encode(std::string_view utf8, std::string& out, std::string* bad) const {
  size_t at = EncodeUntilBad(utf8, &out);
  if (at == std::string_view::npos) return true;
  if (bad != nullptr) *bad = DescribeCharacter(utf8, at);
  return false;
}

size_t CodePageEncoder::FindUnencodable(std::string_view utf8) const { return EncodeUntilBad(utf8, nullptr); }

// Each pass encodes up to the next bad character, writes a reference for it, and drops both from
// the view. Example: "a😀b科" in 936 gives "a", then "&#128512;", then "b" and the two bytes of 科. A
// malformed byte becomes "&#65533;", and only that one byte is skipped.
void CodePageEncoder::EncodeHtml(std::string_view utf8, std::string& out) const {
  while (!utf8.empty()) {
    size_t at = EncodeUntilBad(utf8, &out);
    if (at == std::string_view::npos) return;
    size_t end = at;
    int32_t cp = NextCodePoint(utf8, end);
    if (cp < 0) {
      out += "&#65533;";
      end = at + 1;
    } else {
      out += "&#" + std::to_string(cp) + ";";
    }
    utf8.remove_prefix(end);
  }
}

std::string CodePageEncoder::Decode(std::string_view bytes) const {
  // UTF-8 bytes are returned unchanged and are not checked.
  if (utf8_) return std::string(bytes);
  iconv_t cd = iconv_open("UTF-8", iconv_name_.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1))
    throw EncodingError("Code page " + EscapeNonPrinting(code_page_) + " is not available");
  std::string out;
  out.resize(bytes.size() * 2 + 16);
  char* inp = const_cast<char*>(bytes.data());
  size_t inleft = bytes.size();
  char* outp = out.data();
  size_t outleft = out.size();
  while (inleft > 0) {
    if (iconv(cd, &inp, &inleft, &outp, &outleft) == static_cast<size_t>(-1)) {
      // Skip an undecodable byte, writing U+FFFD.
      if (outleft < 3) break;
      *outp++ = '\xEF';
      *outp++ = '\xBF';
      *outp++ = '\xBD';
      outleft -= 3;
      ++inp;
      --inleft;
    }
  }
  // outleft is the unused tail of the buffer, so this trims the output to the bytes written.
  out.resize(out.size() - outleft);
  iconv_close(cd);
  return out;
}

namespace {

bool IsAscii(std::string_view s) {
  for (unsigned char c : s) {
    if (c >= 0x80) return false;
  }
  return true;
}

// The byte lengths, in UTF-8 and in the code page, of the character at
// utf8[i]. A malformed byte counts alone, and a character the code page
// cannot hold counts as its UTF-8 bytes; the writer that meets either
// reports it.
void CharacterAt(std::string_view utf8, size_t i, const CodePageEncoder& encoder, std::string& scratch,
                 size_t& utf8_len, size_t& page_len) {
  size_t end = i;
  if (NextCodePoint(utf8, end) < 0) end = i + 1;
  utf8_len = end - i;
  scratch.clear();
  // Encode fails for an unencodable or malformed character; that character then counts as its
  // UTF-8 bytes.
  page_len = encoder.Encode(utf8.substr(i, utf8_len), scratch, nullptr) ? scratch.size() : utf8_len;
}

}  // namespace

size_t CodePageOffset(std::string_view utf8, size_t position, const CodePageEncoder* encoder) {
  // In pure ASCII every character is one byte in both forms, so the position is the offset, capped
  // at the size.
  if (encoder == nullptr || IsAscii(utf8)) return std::min(position, utf8.size());
  std::string scratch;
  size_t page_pos = 0;  // code-page position of the character at i
  size_t i = 0;
  // Stops at the first character that starts at or after position. Example: "a科b" in 936 with
  // position 2: 'a' ends at 1, 科 covers code-page bytes 1 and 2 and is taken whole, so the result
  // is 4, the offset of 'b'.
  while (i < utf8.size() && page_pos < position) {
    size_t n = 0, page_n = 0;
    CharacterAt(utf8, i, *encoder, scratch, n, page_n);
    page_pos += page_n;
    i += n;
  }
  return i;
}

size_t CodePageLength(std::string_view utf8, const CodePageEncoder* encoder) {
  if (encoder == nullptr || IsAscii(utf8)) return utf8.size();
  std::string scratch;
  size_t length = 0;
  for (size_t i = 0; i < utf8.size();) {
    size_t n = 0, page_n = 0;
    CharacterAt(utf8, i, *encoder, scratch, n, page_n);
    length += page_n;
    i += n;
  }
  return length;
}

}  // namespace qrv
