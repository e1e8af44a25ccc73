/*
 * Checks the printable-text helpers on tables of texts whose characters are hard to see, from
 * plain ASCII and CJK to control characters, bidirectional controls, tag characters and malformed
 * UTF-8. Each case in the first table goes through FindNonPrinting, then NameCharacterAt at the
 * offset it found, then EscapeNonPrinting. The later tests put cuts and offsets inside and around
 * multi-byte characters.
 */
#include "platform/printable_text.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/unicode.h"

namespace qrv {
namespace {

// first is a byte offset, not a character count. NameCharacterAt is checked only when first is not
// npos, because there is no character at npos to name.
TEST(PrintableTextTest, FindsNamesAndEscapesWhatDoesNotShowAsItself) {
  const size_t none = std::string::npos;
  struct Case {
    std::string text;
    size_t first;         // FindNonPrinting
    std::string name;     // NameCharacterAt(first)
    std::string escaped;  // EscapeNonPrinting
  } cases[] = {
      {"ADMIN", none, "", "ADMIN"},
      {"", none, "", ""},
      {"会计 A\\B \xC2\xA0x", none, "", "会计 A\\B \xC2\xA0x"},  // a no-break space shows as a blank
      {std::string("ADMIN\0X", 7), 5, "NUL", "ADMIN\\0X"},
      {"\u202eNIMDA", 0, "U+202E", "\\u202ENIMDA"},
      {"a\u2066b\u2069", 1, "U+2066", "a\\u2066b\\u2069"},
      {"a\tb\r\n", 1, "U+0009", "a\\tb\\r\\n"},
      {"x\x1B[2J\x7F", 1, "U+001B", "x\\x1B[2J\\x7F"},
      {"\xC2\x85", 0, "U+0085", "\\u0085"},                 // a C1 control
      {"a\u200Bb\uFEFF", 1, "U+200B", "a\\u200Bb\\uFEFF"},  // zero width, byte-order mark
      {"a\xF3\xA0\x81\x81", 1, "U+E0041", "a\\U000E0041"},  // a tag character
      {"ab\xFF", 2, "the byte 0xFF (not UTF-8)", "ab\\xFF"},
      {"a\xE4\xB8", 1, "the byte 0xE4 (not UTF-8)", "a\\xE4\\xB8"},  // a character cut short
      {"\xC0\xAF", 0, "the byte 0xC0 (not UTF-8)", "\\xC0\\xAF"},    // an overlong "/"
  };
  for (const Case& c : cases) {
    // Every failure inside the loop carries the printed text, so it is clear which of the fourteen
    // rows failed.
    SCOPED_TRACE(::testing::PrintToString(c.text));
    EXPECT_EQ(FindNonPrinting(c.text), c.first);
    if (c.first != none) {
      EXPECT_EQ(NameCharacterAt(c.text, c.first), c.name);
    }
    EXPECT_EQ(EscapeNonPrinting(c.text), c.escaped);
  }
}

TEST(PrintableTextTest, QuoteTextCutsLongTextsAtACharacter) {
  // The explicit length 7 keeps the NUL and the X after it. Built from the literal alone, the
  // string would end at the NUL.
  EXPECT_EQ(QuoteText(std::string("ADMIN\0X", 7)), "\"ADMIN\\0X\"");
  EXPECT_EQ(QuoteText(std::string(300, 'a'), 10), "\"aaaaaaaaaa...\" (300 bytes)");
  // Each 中 is 3 bytes, so the text is 12 bytes. A limit of 4 falls inside the second character
  // (bytes 3 to 5), so Utf8PartLength cuts at 3 and one whole character is shown.
  EXPECT_EQ(QuoteText("中中中中", 4), "\"中...\" (12 bytes)");
  // Exactly 6 bytes is not longer than max_bytes, so there is no cut and no size.
  EXPECT_EQ(QuoteText("中中", 6), "\"中中\"");
}

TEST(VisibleTextTest, ShowsWhatDoesNotShowAsItselfAsEscapes) {
  struct Case {
    std::string text;
    std::string shown;
  };
  const Case cases[] = {
      {"单位 A-1", "单位 A-1"},
      {std::string("AD\0MIN", 6), "AD\\0MIN"},
      {"X\r\n[凭证]\tY", "X\\r\\n[凭证]\\tY"},
      {"\x1b[2J", "\\x1B[2J"},
      {"\u202eNIMDA", "\\u202ENIMDA"},
      {"a\xFF\xC3", "a\\xFF\\xC3"},
      {"\xC2\x85", "\\u0085"},
  };
  for (const Case& c : cases) EXPECT_EQ(VisibleText(c.text), c.shown) << testing::PrintToString(c.text);
  // max_chars counts characters, not bytes. Four 3-byte characters end at byte 12 of 15, so "..."
  // follows.
  EXPECT_EQ(VisibleText("摘要摘要摘", 4), "摘要摘要...");
  EXPECT_EQ(VisibleText("摘要摘要", 4), "摘要摘要");
}

TEST(VisibleTextTest, DescribesACharacterAndCountsItsPlace) {
  // Byte offsets: 收 0-2, 入 3-5, 0xFF 6, 😀 7-10, NUL 11, U+202E 12-14. So byte 12 starts the sixth
  // character, counting the stray byte as one.
  const std::string text = std::string("收入\xFF") + "😀" + std::string(1, '\0') + "\u202e";
  EXPECT_EQ(DescribeCharacter(text, 0), "U+6536 '收'");
  EXPECT_EQ(DescribeCharacter(text, 6), "the byte 0xFF, which is not UTF-8");
  EXPECT_EQ(DescribeCharacter(text, 7), "U+1F600 '😀'");
  EXPECT_EQ(DescribeCharacter(text, 11), "U+0000");
  EXPECT_EQ(DescribeCharacter(text, 12), "U+202E");
  EXPECT_EQ(CharacterNumber(text, 0), 1u);
  EXPECT_EQ(CharacterNumber(text, 6), 3u);
  EXPECT_EQ(CharacterNumber(text, 7), 4u);
  EXPECT_EQ(CharacterNumber(text, 12), 6u);
}

TEST(Utf8PartLengthTest, NeverCutsACharacterInTwo) {
  // 收 spans bytes 2-4 and 😀 spans 5-8. Limits 4 and 8 each fall inside one of them, so the cut
  // goes back to its start.
  const std::string text = "ab收😀";  // 2 + 3 + 4 bytes
  EXPECT_EQ(Utf8PartLength(text, 100), text.size());
  EXPECT_EQ(Utf8PartLength(text, 2), 2u);
  EXPECT_EQ(Utf8PartLength(text, 4), 2u);
  EXPECT_EQ(Utf8PartLength(text, 5), 5u);
  EXPECT_EQ(Utf8PartLength(text, 8), 5u);
  // Bytes that start no character are taken as they come.
  EXPECT_EQ(Utf8PartLength(std::string(8, '\x80'), 4), 4u);
}

}  // namespace
}  // namespace qrv
