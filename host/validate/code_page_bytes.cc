/*
 * Builds tables for code page 936 or 950 by trying every candidate through iconv when the object
 * is constructed: one table holds the high bytes that decode alone, the other the lead-trail pairs
 * that decode as one character. For builds each code page's table on its first request, under a
 * mutex, and keeps it for the life of the process. After that, FirstInvalid and CharacterPrefix
 * scan with the bit tables alone, while ToUtf8 leaves decoding to the platform's CodePageEncoder.
 */
#include "host/validate/code_page_bytes.h"

#include <iconv.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "platform/codepage.h"

namespace qrv::validate {

namespace {

// Whether iconv decodes exactly these bytes as one character.
bool Decodes(iconv_t cd, const char* bytes, size_t n) {
  char in[2];
  std::memcpy(in, bytes, n);
  char out[16];
  char* inp = in;
  size_t inleft = n;
  char* outp = out;
  size_t outleft = sizeof out;
  // Resets the conversion state, so that a failed earlier try leaves nothing behind for this one.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &inp, &inleft, &outp, &outleft) == static_cast<size_t>(-1)) return false;
  // A complete conversion of one character: nothing held back as a partial sequence.
  if (iconv(cd, nullptr, nullptr, &outp, &outleft) == static_cast<size_t>(-1)) return false;
  // A try counts only if it used all the input bytes and wrote some output.
  return inleft == 0 && outp != out;
}

}  // namespace

CodePageBytes::CodePageBytes(std::string code_page) : code_page_(std::move(code_page)) {
  if (code_page_ == "936") {
    iconv_name_ = "CP936";
  } else if (code_page_ == "950") {
    iconv_name_ = "CP950";
  } else {
    throw std::invalid_argument("code page " + code_page_ + " is not supported (936 or 950)");
  }
  iconv_t cd = iconv_open("UTF-8", iconv_name_.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv does not know " + iconv_name_);
  // Every high byte is tried on its own. ASCII bytes are not in the table; the scanners accept
  // them directly.
  for (unsigned b = 0x80; b < 0x100; ++b) {
    char one = static_cast<char>(b);
    if (Decodes(cd, &one, 1)) single_.set(b);
  }
  // Leads 0x81 to 0xFE with trails 0x40 to 0xFE are tried. A byte that is already a character
  // alone never starts a pair, and every bit outside these ranges stays clear.
  for (unsigned lead = 0x81; lead < 0xFF; ++lead) {
    if (single_.test(lead)) continue;
    for (unsigned trail = 0x40; trail < 0xFF; ++trail) {
      char two[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      if (Decodes(cd, two, 2)) pairs_.set(lead << 8 | trail);
    }
  }
  iconv_close(cd);
}

const CodePageBytes& CodePageBytes::For(const std::string& code_page) {
  static std::mutex mu;
  static std::map<std::string, std::unique_ptr<CodePageBytes>> tables;
  std::lock_guard<std::mutex> lock(mu);
  auto it = tables.find(code_page);
  // When the constructor throws, nothing is stored, so a later call tries again. Entries are never
  // removed, so the reference returned stays valid.
  if (it == tables.end()) {
    it = tables.emplace(code_page, std::unique_ptr<CodePageBytes>(new CodePageBytes(code_page))).first;
  }
  return *it->second;
}

size_t CodePageBytes::FirstInvalid(std::string_view text) const {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    // Skip ASCII eight bytes at a time: most of a file is digits and tabs.
    while (i + 8 <= n) {
      uint64_t word;
      std::memcpy(&word, p + i, 8);
      // Any byte of 0x80 or above among the eight ends the fast path, and the bytes are then taken
      // one at a time.
      if (word & 0x8080808080808080ull) break;
      i += 8;
    }
    if (i >= n) break;
    unsigned c = p[i];
    if (c < 0x80) {
      ++i;
    } else if (single_[c]) {
      ++i;
    } else if (i + 1 < n && pairs_[c << 8 | p[i + 1]]) {
      i += 2;
    } else {
      return i;
    }
  }
  return std::string_view::npos;
}

std::string CodePageBytes::ToUtf8(std::string_view text) const {
  return CodePageEncoder::For(code_page_).Decode(text);
}

size_t CodePageBytes::CharacterPrefix(std::string_view text, size_t max) const {
  // A text that fits is returned whole, even if it ends in a lead byte without its trail.
  if (text.size() <= max) return text.size();
  size_t i = 0;
  while (i < max) {
    const auto c = static_cast<unsigned char>(text[i]);
    // A lead byte takes its trail byte with it, valid pair or not.
    const size_t step = c < 0x80 || single_[c] ? 1 : 2;
    // Stops short rather than cut a character: with max 60 and a lead byte at offset 59, the
    // result is 59.
    if (i + step > max) break;
    i += step;
  }
  return i;
}

std::string CodePageBytes::Quoted(std::string_view text) const {
  const size_t keep = CharacterPrefix(text, kQuotedBytes);
  // The "..." is added only when the value was cut, and only after the kept bytes are decoded.
  return keep < text.size() ? ToUtf8(text.substr(0, keep)) + "..." : ToUtf8(text);
}

}  // namespace qrv::validate
