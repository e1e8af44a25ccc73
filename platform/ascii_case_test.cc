/*
 * Checks UpperAscii and LowerAscii against a table in which each row holds an input text and its
 * expected upper-case and lower-case forms.
 */
#include "platform/ascii_case.h"

#include <gtest/gtest.h>

namespace qrv {
namespace {

TEST(AsciiCaseTest, ChangesAsciiLettersOnly) {
  const struct {
    const char* text;
    const char* upper;
    const char* lower;
  } cases[] = {
      {"select ä from t1", "SELECT ä FROM T1", "select ä from t1"},
      {"DEMO01.Db", "DEMO01.DB", "demo01.db"},
      {"@[`{", "@[`{", "@[`{"},  // the neighbours of the letter ranges stay
      {"", "", ""},
  };
  for (const auto& c : cases) {
    // Streaming the input text makes a failing check name its table row.
    EXPECT_EQ(UpperAscii(c.text), c.upper) << c.text;
    EXPECT_EQ(LowerAscii(c.text), c.lower) << c.text;
  }
}

}  // namespace
}  // namespace qrv
