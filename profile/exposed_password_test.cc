/*
 * Writes one profile per case, sets its mode with chmod and checks either the exact warning text
 * or that there is none.
 */
#include "profile/exposed_password.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "profile/password.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace qrv {
namespace {

TEST(ExposedPasswordTest, WarnsOfAPasswordOthersCanRead) {
  testing::TempDir temp("exposed");
  const std::string path = temp.File("QuintorS.ini");
  const std::string password = "[DBE Setting]\nXXXXXX=" + EncodePassword("secret") + "\n";
  struct Case {
    std::string text;
    unsigned mode;
    std::string readers;  // empty: no warning
  } cases[] = {
      {password, 0644, "every user (mode 0644)"},
      {password, 0604, "every user (mode 0604)"},
      {password, 0640, "the members of its group (mode 0640)"},
      {password, 0600, ""},
      {password, 0400, ""},
      {"[DBE Setting]\nTempPassword=" + EncodePassword("x") + "\n", 0644, "every user (mode 0644)"},
      {"[DBE Setting]\nEctPassword=plain\n", 0644, "every user (mode 0644)"},
      {"[DBE Setting]\nMainAlias=ERP\nXXXXXX=\n", 0644, ""},             // no password at all
      {"[DBE Setting]\nXXXXXX=" + EncodePassword("") + "\n", 0644, ""},  // the empty one
      {"[Other]\nXXXXXX=" + EncodePassword("secret") + "\n", 0644, ""},  // not a database setting
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Each case overwrites the same file and then sets its mode, so no case inherits the text or
    // mode of the one before.
    testing::WriteFile(path, c.text);
    ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
    // A new IniFile per case reads the text just written.
    const std::string warning = ExposedPasswordWarning(IniFile(path));
    if (c.readers.empty()) {
      EXPECT_EQ(warning, "");
    } else {
      // readers carries the mode part as well, so the 0644 cases expect "every user (mode 0644)"
      // directly before the chmod advice.
      EXPECT_EQ(warning, "Warning: the server profile " + path +
                             " holds a database password and can be read by " + c.readers +
                             "; make it readable by its owner only: chmod 600 " + path);
    }
  }
  // A file that does not exist gives no warning rather than an error.
  EXPECT_EQ(ExposedPasswordWarning(IniFile(temp.File("missing.ini"))), "");
}

}  // namespace
}  // namespace qrv
