/*
 * Tests IniFile against one shared profile text in memory and against files on disk. The in-memory
 * cases cover name matching, trimming, quotes, duplicates and number parsing; the on-disk cases
 * cover missing and unusable files with their ReadProblem reasons, byte-order marks and damaged
 * content. Each on-disk test writes into its own temporary directory.
 */
#include "platform/ini_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace qrv {
namespace {

// Each line tests one rule: an entry before any section, padded names and values, a quoted value,
// a single quote, an empty value, a repeated key in other case, a commented-out key, a second '=',
// a padded lower-case header, and sections that occur twice, one of them in upper case.
const char kProfile[] =
    "; installation profile\r\n"
    "orphan=before any section\r\n"
    "[DBE Setting]\r\n"
    "  MainAlias  =  Rovura2  \r\n"
    "MainUserName=\"  quoted  \"\r\n"
    "Half=\"only one quote\r\n"
    "Empty=\r\n"
    "mainalias=second wins not\r\n"
    ";MainDBType=commented out\r\n"
    "Eq=a=b\r\n"
    "[ dbpasswordctrl ]\r\n"
    "ServerPort=2121\r\n"
    "Neg=-5\r\n"
    "Hex=$1F\r\n"
    "Bad=12abc\r\n"
    "Huge=99999999999\r\n"
    "Blank=\r\n"
    "[WorkDLLPath]\r\n"
    "K1=E:\\Jobs\r\n"
    "K2 = \\Jobs\r\n"
    "NoEquals\r\n"
    "[DBE SETTING]\r\n"
    "MainDBType=ORACLE\r\n"
    "[WorkDLLPath]\r\n"
    "K3=Jobs\r\n";

TEST(IniFileTest, ReadStringFollowsProfileRules) {
  IniFile ini = IniFile::FromText(kProfile);
  struct Case {
    const char* section;
    const char* key;
    const char* expected;
  } cases[] = {
      {"DBE Setting", "MainAlias", "Rovura2"},        // blanks dropped, first match wins
      {"dbe setting", "MAINALIAS", "Rovura2"},        // case of section and key ignored
      {"DBE Setting", "MainUserName", "  quoted  "},  // matching quotes removed, inside kept
      {"DBE Setting", "Half", "\"only one quote"},
      {"DBE Setting", "Empty", ""},  // present but empty: not the default
      {"DBE Setting", "Eq", "a=b"},
      {"DBE Setting", "MainDBType", "ORACLE"},      // from the second block of the section
      {"DBE Setting", ";MainDBType", "<default>"},  // comment lines are no entries
      {"DBE Setting", "Missing", "<default>"},
      {"Nowhere", "MainAlias", "<default>"},
      {"", "orphan", "<default>"},  // lines before the first section
      {"DBPasswordCtrl", "ServerPort", "2121"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ini.ReadString(c.section, c.key, "<default>"), c.expected) << c.section << "/" << c.key;
  }
}

TEST(IniFileTest, ReadIntegerFallsBackOnWhatIsNoNumber) {
  IniFile ini = IniFile::FromText(kProfile);
  EXPECT_EQ(ini.ReadInteger("DBPasswordCtrl", "ServerPort", 211), 2121);
  EXPECT_EQ(ini.ReadInteger("DBPasswordCtrl", "Neg", 0), -5);
  // "$1F" is hexadecimal: 1 * 16 + 15 = 31.
  EXPECT_EQ(ini.ReadInteger("DBPasswordCtrl", "Hex", 0), 31);
  // "12abc" stops at 'a' and "99999999999" is too large for 32 bits; both give the default.
  EXPECT_EQ(ini.ReadInteger("DBPasswordCtrl", "Bad", 211), 211);
  EXPECT_EQ(ini.ReadInteger("DBPasswordCtrl", "Huge", 211), 211);
  EXPECT_EQ(ini.ReadInteger("DBPasswordCtrl", "Blank", 1024), 1024);
  EXPECT_EQ(ini.ReadInteger("DBPasswordCtrl", "Missing", 7), 7);
}

TEST(IniFileTest, SectionValuesInFileOrder) {
  IniFile ini = IniFile::FromText(kProfile);
  // The two [WorkDLLPath] blocks are joined in file order, and the padded "K2 = \Jobs" line comes
  // back without its blanks.
  EXPECT_EQ(ini.ReadSectionValues("workdllpath").Lines(),
            (std::vector<std::string>{"K1=E:\\Jobs", "K2=\\Jobs", "NoEquals=", "K3=Jobs"}));
  EXPECT_EQ(ini.ReadSection("WorkDLLPath").Lines(), (std::vector<std::string>{"K1", "K2", "NoEquals", "K3"}));
  EXPECT_TRUE(ini.ReadSectionValues("Absent").Empty());
}

class IniFileOnDiskTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& bytes) {
    std::string path = dir_ + "/" + name;
    testing::WriteFile(path, bytes);
    return path;
  }
  testing::TempDir temp_{"ini"};
  std::string dir_ = temp_.Path();
};

TEST_F(IniFileOnDiskTest, MissingFileGivesDefaults) {
  IniFile ini(dir_ + "/QuintorS.ini");
  EXPECT_EQ(ini.ReadString("CodePage", "UICodePage", "936"), "936");
  EXPECT_EQ(ini.ReadInteger("DBPasswordCtrl", "ServerPort", 211), 211);
  EXPECT_EQ(ini.ReadProblem(), "No such file or directory");
  // A file that was read leaves ReadProblem empty.
  EXPECT_EQ(IniFile(Write("read.ini", "[a]\nb=c\n")).ReadProblem(), "");
}

// What cannot be a profile reads as an empty one, at once, and says why.
TEST_F(IniFileOnDiskTest, WhatIsNoRegularFileOrTooLargeReadsAsEmpty) {
  ASSERT_EQ(mkfifo((dir_ + "/fifo.ini").c_str(), 0600), 0);
  const std::string huge = Write("huge.ini", "[a]\nb=c\n");
  // One byte over the limit, so the size alone makes the reader refuse it.
  ASSERT_EQ(truncate(huge.c_str(), kMaxProfileFileBytes + 1), 0);  // sparse: nothing is read
  const struct {
    std::string path;
    std::string reason;
  } cases[] = {
      {dir_, "it is not a regular file (a directory)"},
      {dir_ + "/fifo.ini", "it is not a regular file (a FIFO)"},
      {"/dev/zero", "it is not a regular file (a character device)"},
      {huge, "it is larger than 16 MiB"},
  };
  for (const auto& c : cases) {
    IniFile ini(c.path);
    EXPECT_EQ(ini.ReadString("a", "b", "x"), "x") << c.path;
    EXPECT_EQ(ini.ReadProblem(), c.reason);
  }
}

TEST_F(IniFileOnDiskTest, ReadsUtf8BomAndUtf16Files) {
  IniFile utf8(Write("a.ini", "\xEF\xBB\xBF[CodePage]\nUICodePage=950\n"));
  EXPECT_EQ(utf8.ReadString("CodePage", "UICodePage", ""), "950");

  std::u16string text = u"[Client Components]\r\nLangType=繁體\r\n";
  std::string bytes = "\xFF\xFE";
  // Each UTF-16 unit is written low byte first, matching the FF FE byte-order mark before it.
  for (char16_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  IniFile utf16(Write("b.ini", bytes));
  EXPECT_EQ(utf16.ReadString("Client Components", "LangType", ""), "繁體");
}

TEST_F(IniFileOnDiskTest, DamagedContentNeverFails) {
  std::string noise = "[Sec]\nA=1\n[unbalanced\nB=2\n]]]\n[[x]]\nC=3\n";
  // The explicit length keeps the leading NUL byte, at which a conversion from a plain C string
  // would stop.
  noise += std::string("\0\xff\x01=\x02\n", 6);
  // A value of 1 MiB on a single line.
  noise += "Long=" + std::string(1 << 20, 'v') + "\n";
  noise += "[Sec]\nD=4";  // no final line break
  IniFile ini(Write("c.ini", noise));
  EXPECT_EQ(ini.ReadString("Sec", "A", ""), "1");
  EXPECT_EQ(ini.ReadString("Sec", "B", "none"), "none");  // under a header without its bracket
  // The last ']' of "[[x]]" closes the header, so its name is "[x]"; the "]]]" line before it
  // comes while no section is open and is dropped.
  EXPECT_EQ(ini.ReadString("[x]", "C", ""), "3");
  EXPECT_EQ(ini.ReadString("[x]", "Long", "").size(), size_t{1} << 20);
  // D sits in the second [Sec] block, at the end of the text with no line break after it.
  EXPECT_EQ(ini.ReadString("Sec", "D", ""), "4");
}

}  // namespace
}  // namespace qrv
