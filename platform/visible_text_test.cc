/*
 * Checks the escape VisibleText writes for each kind of character that does not show and where it
 * cuts off, the names and numbers the other two functions give, and that Utf8PartLength ends a
 * part only on a character boundary.
 */
#include "platform/visible_text.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/unicode.h"

namespace qrv {
namespace {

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
  // Five characters with a limit of four are cut and marked; exactly four are shown whole.
  EXPECT_EQ(VisibleText("摘要摘要摘", 4), "摘要摘要...");
  EXPECT_EQ(VisibleText("摘要摘要", 4), "摘要摘要");
}

TEST(VisibleTextTest, DescribesACharacterAndCountsItsPlace) {
  // Byte offsets: 收 0–2, 入 3–5, 0xFF at 6, the emoji 7–10, NUL at 11 and U+202E from 12, so the
  // characters number 1 to 6.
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
  const std::string text = "ab收😀";  // 2 + 3 + 4 bytes
  EXPECT_EQ(Utf8PartLength(text, 100), text.size());
  EXPECT_EQ(Utf8PartLength(text, 2), 2u);
  // A limit of 4 falls inside 收 (bytes 2–4), so the part stops at 2 rather than split it.
  EXPECT_EQ(Utf8PartLength(text, 4), 2u);
  EXPECT_EQ(Utf8PartLength(text, 5), 5u);
  EXPECT_EQ(Utf8PartLength(text, 8), 5u);
  // Bytes that start no character are taken as they come.
  EXPECT_EQ(Utf8PartLength(std::string(8, '\x80'), 4), 4u);
}

}  // namespace
}  // namespace qrv
