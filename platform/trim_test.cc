/*
 * A table of texts, each with its expected result under both trims, is checked against the view
 * and copying forms of the first trim and against the second. The NUL case is built with an
 * explicit length, since a literal would end at its first NUL, and SCOPED_TRACE prints the failing
 * input.
 */
#include "platform/trim.h"

#include <gtest/gtest.h>

namespace qrv {
namespace {

TEST(TrimTest, EachOperationRemovesOnlyWhatItsNameSays) {
  struct Case {
    std::string_view text;
    std::string_view space_and_controls;
    std::string_view spaces_and_tabs;
  };
  const Case cases[] = {
      {"\t\r\n a b \x01\x1f ", "a b", "\r\n a b \x01\x1f"},
      {"   ", "", ""},
      {"", "", ""},
      {"中文 ", "中文", "中文"},   // bytes of multibyte characters are above 32
      {" \x7f ", "\x7f", "\x7f"},  // DEL is above 32
      {std::string_view("\0a\0", 3), "a", std::string_view("\0a\0", 3)},
      {"\t x \t", "x", "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    EXPECT_EQ(TrimSpaceAndControlsView(c.text), c.space_and_controls);
    EXPECT_EQ(TrimSpaceAndControls(c.text), c.space_and_controls);
    EXPECT_EQ(TrimSpacesAndTabs(c.text), c.spaces_and_tabs);
  }
}

}  // namespace
}  // namespace qrv
