#include "platform/codepage.h"

#include <iconv.h>

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>

#include "platform/unicode.h"

namespace qrv {

namespace {

std::string Describe(int32_t cp, std::string_view text) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
  std::string d = buf;
  d += " '";
  d += text;
  d += "'";
  return d;
}

}  // namespace

CodePageEncoder::CodePageEncoder(std::string code_page) : code_page_(std::move(code_page)) {
  if (code_page_.empty() || code_page_ == "65001") {
    utf8_ = true;
    return;
  }
  if (code_page_ == "936") {
    iconv_name_ = "CP936";
  } else if (code_page_ == "950") {
    iconv_name_ = "CP950";
  } else {
    throw EncodingError("Code page " + code_page_ + " is not supported (936, 950 or 65001)");
  }
  iconv_t cd = iconv_open(iconv_name_.c_str(), "UTF-32LE");
  if (cd == reinterpret_cast<iconv_t>(-1)) throw EncodingError("Code page " + code_page_ + " is not available");
  table_.assign(0x10000, 0);
  for (uint32_t cp = 0; cp < 0x10000; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    char in[4] = {static_cast<char>(cp & 0xFF), static_cast<char>((cp >> 8) & 0xFF), 0, 0};
    char out[8];
    char* inp = in;
    size_t inleft = 4;
    char* outp = out;
    size_t outleft = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &inp, &inleft, &outp, &outleft) == static_cast<size_t>(-1)) continue;
    size_t n = sizeof out - outleft;
    if (n == 1) {
      table_[cp] = 0x100u | static_cast<unsigned char>(out[0]);
    } else if (n == 2) {
      table_[cp] = 0x10000u | (static_cast<uint32_t>(static_cast<unsigned char>(out[0])) << 8) |
                   static_cast<unsigned char>(out[1]);
    }
  }
  iconv_close(cd);
}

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

bool CodePageEncoder::Encode(std::string_view utf8, std::string& out, std::string* bad) const {
  if (utf8_) {
    size_t i = 0;
    while (i < utf8.size()) {
      size_t start = i;
      if (NextCodePoint(utf8, i) < 0) {
        if (bad) *bad = "malformed UTF-8 at byte " + std::to_string(start);
        out.append(utf8.data(), start);
        return false;
      }
    }
    out.append(utf8);
    return true;
  }
  size_t i = 0;
  const size_t n = utf8.size();
  while (i < n) {
    // Runs of ASCII pass through unchanged.
    size_t run = i;
    while (run < n && static_cast<unsigned char>(utf8[run]) < 0x80) ++run;
    if (run > i) {
      out.append(utf8.data() + i, run - i);
      i = run;
      if (i >= n) break;
    }
    size_t start = i;
    int32_t cp = NextCodePoint(utf8, i);
    if (cp < 0) {
      if (bad) *bad = "malformed UTF-8 at byte " + std::to_string(start);
      return false;
    }
    uint32_t e = cp < 0x10000 ? table_[static_cast<size_t>(cp)] : 0;
    if (e == 0) {
      if (bad) *bad = Describe(cp, utf8.substr(start, i - start));
      return false;
    }
    if (e & 0x10000u) {
      out += static_cast<char>((e >> 8) & 0xFF);
      out += static_cast<char>(e & 0xFF);
    } else {
      out += static_cast<char>(e & 0xFF);
    }
  }
  return true;
}

void CodePageEncoder::EncodeHtml(std::string_view utf8, std::string& out) const {
  size_t i = 0;
  while (i < utf8.size()) {
    std::string bad;
    size_t before = out.size();
    // Encode up to the first failure, then write that character as a reference.
    if (Encode(utf8.substr(i), out, &bad)) return;
    (void)before;
    // Find where the failure was: re-scan from i to locate the offending character.
    size_t j = i;
    std::string probe;
    while (j < utf8.size()) {
      size_t k = j;
      int32_t cp = NextCodePoint(utf8, k);
      if (cp < 0) {
        out += "&#65533;";
        j += 1;
        break;
      }
      probe.clear();
      if (!Encode(utf8.substr(j, k - j), probe, nullptr)) {
        out += "&#" + std::to_string(cp) + ";";
        j = k;
        break;
      }
      j = k;
    }
    // The characters before the failure were already appended by Encode.
    i = j;
  }
}

std::string CodePageEncoder::Decode(std::string_view bytes) const {
  if (utf8_) return std::string(bytes);
  iconv_t cd = iconv_open("UTF-8", iconv_name_.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) throw EncodingError("Code page " + code_page_ + " is not available");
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
  out.resize(out.size() - outleft);
  iconv_close(cd);
  return out;
}

}  // namespace qrv
