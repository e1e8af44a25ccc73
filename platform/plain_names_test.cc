/*
 * Checks both predicates on one table of names, each row giving the expected result as an
 * identifier and as a file name.
 */
#include "platform/plain_names.h"

#include <gtest/gtest.h>

#include <string>

namespace qrv {
namespace {

TEST(PlainNamesTest, IdentifiersAndFileNames) {
  struct Case {
    std::string name;
    bool identifier;
    bool file_name;
  };
  // Only the exact names "." and ".." are refused for dots, so "...htm" passes as a file name; "a
  // b" and "x;DROP" pass as file names but fail as identifiers.
  const Case cases[] = {
      {"ERP01", true, true},
      {"a_b9", true, true},
      {"", false, false},
      {".", false, false},
      {"..", false, false},
      {"...htm", false, true},
      {"A-1.htm", false, true},
      {"中文", false, true},
      {"a b", false, true},
      {"x;DROP", false, true},
      {"../x", false, false},
      {"a/b", false, false},
      {"a\\b", false, false},
      {std::string("a\0b", 3), false, false},
      // Names that would not show as what they are.
      {"\u202eNIMDA", false, false},
      {"ADMIN\r\n", false, false},
      {"A\u200bB", false, false},
      {"a\xff"
       "b",
       false, false},
      {"a\rb", false, false},
      {"PZ.TXT\n", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.name));
    EXPECT_EQ(IsPlainIdentifier(c.name), c.identifier);
    EXPECT_EQ(IsPlainFileName(c.name), c.file_name);
  }
}

}  // namespace
}  // namespace qrv
