/*
 * Checks the UTF-8 and UTF-16 conversions against glibc's iconv, used as a second reader. Two
 * tables list sequences with a validity flag. For UTF-8, the decoder and iconv must agree on that
 * flag, and valid inputs must give iconv's UTF-32 and UTF-16 and survive the round trip back. The
 * UTF-16 table also states the UTF-8 this code makes, replacements included, and checks it in both
 * byte orders.
 */
#include "platform/unicode.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>
#include <string>
#include <vector>

namespace qrv {
namespace {

// glibc's iconv as an independent reader: true and the converted bytes when it
// takes the whole input, false when it stops at an invalid or incomplete
// sequence.
bool IconvConverts(const char* from, const char* to, std::string_view in, std::string& out) {
  // iconv_open takes the target encoding first.
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    ADD_FAILURE() << "iconv cannot convert " << from << " to " << to;
    return false;
  }
  std::string src(in);
  // Each input byte yields at most one code point, so four output bytes per input byte plus slack
  // holds every conversion here, UTF-32 being the widest.
  std::vector<char> dst(src.size() * 4 + 16);
  char* inp = src.data();
  size_t inleft = src.size();
  char* outp = dst.data();
  size_t outleft = dst.size();
  // iconv can stop with input left over, so success also needs every input byte taken.
  const bool ok = iconv(cd, &inp, &inleft, &outp, &outleft) != static_cast<size_t>(-1) && inleft == 0;
  iconv_close(cd);
  // The output so far is kept even on failure; callers compare it only for valid cases.
  out.assign(dst.data(), outp);
  return ok;
}

// The code points of a text read with NextCodePoint; false at the first
// sequence it refuses.
bool DecodesWhole(std::string_view text, std::vector<int32_t>& code_points) {
  code_points.clear();
  for (size_t i = 0; i < text.size();) {
    const int32_t cp = NextCodePoint(text, i);
    if (cp < 0) return false;
    code_points.push_back(cp);
  }
  return true;
}

std::string Utf32Le(const std::vector<int32_t>& code_points) {
  std::string out;
  for (int32_t cp : code_points) {
    // Four bytes per code point, least significant first, to compare with iconv's UTF-32LE.
    for (int k = 0; k < 4; ++k) out += static_cast<char>((cp >> (8 * k)) & 0xFF);
  }
  return out;
}

std::string Utf16LeBytes(std::u16string_view units) {
  std::string out;
  for (char16_t u : units) {
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>(u >> 8);
  }
  return out;
}

struct Utf8Case {
  const char* what;
  std::string bytes;
  bool valid;
};

// The invalid cases cover truncation at the end and before ASCII, overlong forms, surrogates,
// values above U+10FFFF, bytes never used in UTF-8, and GBK bytes that are not valid UTF-8.
const Utf8Case kUtf8Cases[] = {
    {"empty", "", true},
    {"ASCII with NUL", std::string("a\0b", 3), true},
    {"two bytes", "\xC2\xA9", true},
    {"three bytes (GBK text)", "\xE4\xB8\xAD\xE6\x96\x87", true},
    {"four bytes", "\xF0\x9F\x98\x80", true},
    {"last code point", "\xF4\x8F\xBF\xBF", true},
    {"U+FFFF", "\xEF\xBF\xBF", true},
    {"U+FEFF byte order mark", "\xEF\xBB\xBF", true},
    {"lone continuation byte", "\x80", false},
    {"lead byte at the end", "a\xE4", false},
    {"truncated three-byte", "\xE4\xB8", false},
    {"truncated four-byte", "\xF0\x9F\x98", false},
    {"lead byte before ASCII",
     "\xE4"
     "a"
     "\xAD",
     false},
    {"overlong slash", "\xC0\xAF", false},
    {"overlong two-byte", "\xC1\xBF", false},
    {"overlong three-byte", "\xE0\x80\xAF", false},
    {"overlong four-byte", "\xF0\x8F\xBF\xBF", false},
    {"high surrogate", "\xED\xA0\x80", false},
    {"low surrogate", "\xED\xBF\xBF", false},
    {"above U+10FFFF", "\xF4\x90\x80\x80", false},
    {"byte F5", "\xF5\x80\x80\x80", false},
    {"five-byte form", "\xF8\x88\x80\x80\x80", false},
    {"byte FE", "\xFE", false},
    {"byte FF", "\xFF", false},
    {"GBK bytes", "\xD6\xD0\xCE\xC4", false},
};

TEST(UnicodeTest, Utf8DecodingAcceptsAndRefusesWhatIconvDoes) {
  for (const Utf8Case& c : kUtf8Cases) {
    SCOPED_TRACE(c.what);
    std::vector<int32_t> code_points;
    EXPECT_EQ(DecodesWhole(c.bytes, code_points), c.valid);
    std::string utf32;
    EXPECT_EQ(IconvConverts("UTF-8", "UTF-32LE", c.bytes, utf32), c.valid);
    if (c.valid) {
      EXPECT_EQ(Utf32Le(code_points), utf32);
      // And back: the code points written as UTF-8 are the input again.
      std::string again;
      for (int32_t cp : code_points) AppendUtf8(again, static_cast<uint32_t>(cp));
      EXPECT_EQ(again, c.bytes);
      // Through UTF-16 and back without loss, and the same UTF-16 as iconv's.
      const std::u16string wide = Utf8ToUtf16(c.bytes);
      std::string utf16;
      // ASSERT, since comparing with iconv's output means nothing if iconv refused a case marked
      // valid.
      ASSERT_TRUE(IconvConverts("UTF-8", "UTF-16LE", c.bytes, utf16));
      EXPECT_EQ(Utf16LeBytes(wide), utf16);
      EXPECT_EQ(Utf16ToUtf8(wide), c.bytes);
    } else {
      // A refused sequence becomes U+FFFD, never a dropped or invented character.
      EXPECT_NE(Utf8ToUtf16(c.bytes).find(u'\xFFFD'), std::u16string::npos);
    }
  }
}

TEST(UnicodeTest, Utf8SequenceLengthFollowsTheLeadByte) {
  struct Case {
    unsigned char lead;
    size_t length;
  } cases[] = {{0x00, 1}, {0x7F, 1}, {0x80, 1}, {0xBF, 1}, {0xC0, 2}, {0xDF, 2},
               {0xE0, 3}, {0xEF, 3}, {0xF0, 4}, {0xF7, 4}, {0xF8, 1}, {0xFF, 1}};
  // The ends of each lead range are tested; 0x80-0xBF and 0xF8-0xFF fall back to 1.
  for (const Case& c : cases) EXPECT_EQ(Utf8SequenceLength(c.lead), c.length) << int(c.lead);
}

struct Utf16Case {
  const char* what;
  std::u16string units;
  bool valid;
  std::string utf8;  // what this system makes of it
};

// The invalid entries hold lone or misordered surrogates. Each becomes the three bytes EF BF BD,
// and a following ASCII unit survives.
const Utf16Case kUtf16Cases[] = {
    {"empty", u"", true, ""},
    {"ASCII", u"ab", true, "ab"},
    {"BMP", u"\x4E2D\x6587", true, "\xE4\xB8\xAD\xE6\x96\x87"},
    {"surrogate pair", std::u16string{0xD83D, 0xDE00}, true, "\xF0\x9F\x98\x80"},
    {"last pair", std::u16string{0xDBFF, 0xDFFF}, true, "\xF4\x8F\xBF\xBF"},
    {"lone high surrogate at the end", std::u16string{u'a', 0xD83D}, false, "a\xEF\xBF\xBD"},
    {"high surrogate before ASCII", std::u16string{0xD83D, u'a'}, false,
     "\xEF\xBF\xBD"
     "a"},
    {"lone low surrogate", std::u16string{0xDE00, u'a'}, false,
     "\xEF\xBF\xBD"
     "a"},
    {"reversed pair", std::u16string{0xDE00, 0xD83D}, false, "\xEF\xBF\xBD\xEF\xBF\xBD"},
};

TEST(UnicodeTest, Utf16DecodingMatchesIconvAndReplacesLoneSurrogates) {
  for (const Utf16Case& c : kUtf16Cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Utf16ToUtf8(c.units), c.utf8);
    const std::string le = Utf16LeBytes(c.units);
    std::string be = le;
    // Swapping each byte pair turns the little-endian bytes into big-endian ones.
    for (size_t i = 0; i + 1 < be.size(); i += 2) std::swap(be[i], be[i + 1]);
    EXPECT_EQ(Utf16BytesToUtf8(le, true), c.utf8);
    EXPECT_EQ(Utf16BytesToUtf8(be, false), c.utf8);
    std::string by_iconv;
    // iconv refuses lone surrogates, so its output is compared only where the case is valid.
    EXPECT_EQ(IconvConverts("UTF-16LE", "UTF-8", le, by_iconv), c.valid);
    if (c.valid) {
      EXPECT_EQ(by_iconv, c.utf8);
    }
  }
  // Bytes of a file: an odd last byte is no unit and is left out.
  EXPECT_EQ(Utf16BytesToUtf8(std::string("a\0b", 3), true), "a");
}

}  // namespace
}  // namespace qrv
