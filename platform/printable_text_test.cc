#include "platform/printable_text.h"

#include <gtest/gtest.h>

#include <string>

namespace qrv {
namespace {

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
    SCOPED_TRACE(::testing::PrintToString(c.text));
    EXPECT_EQ(FindNonPrinting(c.text), c.first);
    if (c.first != none) {
      EXPECT_EQ(NameCharacterAt(c.text, c.first), c.name);
    }
    EXPECT_EQ(EscapeNonPrinting(c.text), c.escaped);
  }
}

TEST(PrintableTextTest, QuoteTextCutsLongTextsAtACharacter) {
  EXPECT_EQ(QuoteText(std::string("ADMIN\0X", 7)), "\"ADMIN\\0X\"");
  EXPECT_EQ(QuoteText(std::string(300, 'a'), 10), "\"aaaaaaaaaa...\" (300 bytes)");
  EXPECT_EQ(QuoteText("中中中中", 4), "\"中...\" (12 bytes)");
  EXPECT_EQ(QuoteText("中中", 6), "\"中中\"");
}

}  // namespace
}  // namespace qrv
