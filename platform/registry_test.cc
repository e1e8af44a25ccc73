/*
 * Tests RegistryKey against a real file. The fixture makes a temporary directory and names
 * registry.reg in it as the file in force, through ScopedRegistry. Each test writes the file it
 * needs, and Open then reads it anew. kExport mixes string values with the kinds of value,
 * deletions, other hives and continuation lines that must be skipped. Other tests cover a missing
 * file, paths that are no regular file, UTF-16 and REGEDIT4 files. ParseRegistryText and
 * NormalizeRegistryKey are also driven directly on damaged text and odd paths, without the file
 * system.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/registry_parse.h"
#include "tests/support/files.h"
#include "tests/support/registry_file.h"
#include "tests/support/temp_dir.h"

namespace qrv {
namespace {

class RegistryFileTest : public ::testing::Test {
 protected:
  void Write(const std::string& bytes) { testing::WriteFile(path_, bytes); }

  // Members are initialized in declaration order. temp_ must come first because dir_ reads it,
  // path_ reads dir_, and registry_ reads path_.
  testing::TempDir temp_{"reg"};
  std::string dir_ = temp_.Path();
  std::string path_ = dir_ + "/registry.reg";
  testing::ScopedRegistry registry_{path_};
};

// The HKLM header at the end reopens the key under its short form. Its "serverpath" matches the
// earlier ServerPath without regard to case, so it takes that value's place, while Extra is
// appended. Ghost follows a deletion header, and the HKEY_CURRENT_USER values follow a header of
// another hive, so both are kept nowhere.
const char kExport[] =
    "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n"
    "\r\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\QRV\\Quintor]\r\n"
    "\"ServerPath\"=\"D:\\\\Srv\\\\\"\r\n"
    "\"Quoted\"=\"say \\\"hi\\\"\"\r\n"
    "@=\"default text\"\r\n"
    "\"Count\"=dword:00000010\r\n"
    "\"Blob\"=hex:01,02,03,\\\r\n"
    "  \"Trap\"=\"inside the hex value\",\\\r\n"
    "  04,05\r\n"
    "\"After\"=\"still read\"\r\n"
    "\"Gone\"=-\r\n"
    "\"Raw\"=\"C:\\Temp\"\r\n"
    "\r\n"
    "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\QRV\\Old]\r\n"
    "\"Ghost\"=\"deleted key\"\r\n"
    "[HKEY_CURRENT_USER\\Software\\QRV\\Quintor]\r\n"
    "\"ServerPath\"=\"other hive\"\r\n"
    "[HKLM\\Software\\QRV\\Quintor]\r\n"
    "\"serverpath\"=\"E:\\\\Later\"\r\n"
    "\"Extra\"=\"merged\"\r\n";

TEST_F(RegistryFileTest, ReadsStringValuesOfAnExport) {
  Write(kExport);
  auto key = RegistryKey::Open("HKEY_LOCAL_MACHINE\\Software\\QRV\\Quintor");
  ASSERT_TRUE(key.has_value());
  // A value set twice keeps its place and takes the later data; escapes
  // decoded; an unknown escape keeps its backslash; other kinds skipped,
  // continuation lines included.
  std::vector<std::pair<std::string, std::string>> expected = {
      {"ServerPath", "E:\\Later"}, {"Quoted", "say \"hi\""}, {"", "default text"},
      {"After", "still read"},     {"Raw", "C:\\Temp"},      {"Extra", "merged"}};
  // Order is file order of first setting. Count, Blob and Gone are absent because their data does
  // not start with a quote.
  EXPECT_EQ(key->Values(), expected);
  // Trap lies on a continuation line of Blob's hex value. Such lines are skipped for as long as
  // each ends in a backslash, so its quotes are never parsed as a value.
  EXPECT_EQ(key->ValueOr("Trap", "absent"), "absent");
  EXPECT_EQ(key->ValueOr("Gone", "absent"), "absent");
  EXPECT_EQ(key->ValueOr(""), "default text");
}

TEST_F(RegistryFileTest, KeysAndNamesMatchWithoutRegardToCase) {
  Write(kExport);
  // The trailing backslash is dropped and the case is folded, so this names the same key as the
  // exported header.
  auto key = RegistryKey::Open("hklm\\software\\qrv\\QUINTOR\\");
  ASSERT_TRUE(key.has_value());
  EXPECT_EQ(key->Value("SERVERPATH"), "E:\\Later");
  EXPECT_EQ(key->Value("nothing"), std::nullopt);
  // A key with subkeys only exists; deleted keys and other hives do not.
  EXPECT_TRUE(RegistryKey::Open("HKEY_LOCAL_MACHINE\\Software\\QRV").has_value());
  EXPECT_FALSE(RegistryKey::Open("HKEY_LOCAL_MACHINE\\Software\\QRV\\Old").has_value());
  EXPECT_FALSE(RegistryKey::Open("HKEY_CURRENT_USER\\Software\\QRV\\Quintor").has_value());
  // The prefix ends in a backslash, so "quint" does not match the key "quintor".
  EXPECT_FALSE(RegistryKey::Open("HKEY_LOCAL_MACHINE\\Software\\QRV\\Quint").has_value());
}

TEST_F(RegistryFileTest, MissingFileIsAMissingKey) {
  // Nothing was written, so no file exists at path_. SystemCodePage then falls back to "65001".
  EXPECT_FALSE(RegistryKey::Open("HKEY_LOCAL_MACHINE\\Software\\QRV\\Quintor").has_value());
  EXPECT_EQ(SystemCodePage(), "65001");
  EXPECT_EQ(RegistryFileProblem(),
            "the registry file " + path_ + " (QRV_REGISTRY) cannot be read: No such file or directory");
}

// What is no regular file is no registry file, and the reason names it; a
// FIFO is refused at once instead of waiting for a writer.
TEST_F(RegistryFileTest, WhatIsNoRegularFileIsNamedAndNeverWaitedFor) {
  ASSERT_EQ(mkfifo((dir_ + "/fifo.reg").c_str(), 0600), 0);
  const struct {
    std::string path;
    std::string reason;
  } cases[] = {
      {dir_, "it is not a regular file (a directory)"},
      {dir_ + "/fifo.reg", "it is not a regular file (a FIFO)"},
      {"/dev/zero", "it is not a regular file (a character device)"},
  };
  for (const auto& c : cases) {
    // The path is set through the environment, which is why RegistryFileProblem names it with
    // "(QRV_REGISTRY)".
    setenv("QRV_REGISTRY", c.path.c_str(), 1);
    EXPECT_FALSE(RegistryKey::Open("HKEY_LOCAL_MACHINE\\Software\\QRV\\Quintor").has_value()) << c.path;
    EXPECT_EQ(RegistryFileProblem(),
              "the registry file " + c.path + " (QRV_REGISTRY) cannot be read: " + c.reason);
  }
}

TEST_F(RegistryFileTest, RegistryFilePathFollowsTheEnvironment) {
  EXPECT_EQ(RegistryFilePath(), path_);
  // With the variable unset, RegistryFilePath falls back to the fixed default path.
  unsetenv("QRV_REGISTRY");
  EXPECT_EQ(RegistryFilePath(), "/etc/qrv/registry.reg");
}

TEST_F(RegistryFileTest, Utf16LittleEndianExportIsConverted) {
  std::u16string text =
      u"Windows Registry Editor Version 5.00\r\n\r\n"
      u"[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Nls\\CodePage]\r\n"
      u"\"ACP\"=\"950\"\r\n"
      u"[HKEY_CLASSES_ROOT\\TallyS.Class1\\InprocServer32]\r\n"
      u"@=\"/opt/qrv/lib/服务😀.so\"\r\n";
  // Builds a little-endian UTF-16 file by hand: the byte-order mark, then each code unit low byte
  // first. 😀 is two code units here, and decoding joins them again.
  std::string bytes = "\xFF\xFE";
  for (char16_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  Write(bytes);
  EXPECT_EQ(SystemCodePage(), "950");
  // The short hive name HKCR normalizes to hkey_classes_root.
  auto key = RegistryKey::Open("HKCR\\TallyS.Class1\\InprocServer32");
  ASSERT_TRUE(key.has_value());
  EXPECT_EQ(key->ValueOr(""), "/opt/qrv/lib/服务😀.so");
}

TEST_F(RegistryFileTest, Regedit4FileIsRead) {
  // LF-only line ends and no byte-order mark. The REGEDIT4 line is neither a header nor a value,
  // so it is skipped.
  Write("REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\QRV\\Aliases\\Main]\n\"DRIVER\"=\"SQLITE\"\n");
  auto key = RegistryKey::Open("HKEY_LOCAL_MACHINE\\Software\\QRV\\Aliases\\Main");
  ASSERT_TRUE(key.has_value());
  EXPECT_EQ(key->ValueOr("driver"), "SQLITE");
}

TEST(RegistryParseTest, DamagedTextYieldsWhatIsWellFormed) {
  struct Case {
    const char* what;
    std::string text;
    size_t values;  // in hklm\k
  };
  const std::string good = "[HKEY_LOCAL_MACHINE\\K]\n\"A\"=\"1\"\n";
  // Traces: a header with no closing bracket sets no current key, so C is dropped. A name followed
  // by a quote instead of "=" is skipped. In binary noise, the line starting with a NUL byte is
  // skipped, but the next line sets a value named "\0". Lone CR ends lines as well. The odd UTF-16
  // text decodes to "[" alone, a header without "]", so the key is never made.
  const Case cases[] = {
      {"truncated inside a string", good + "\"B\"=\"unfinis", 1},
      {"truncated inside a name", good + "\"B", 1},
      {"no equals sign", good + "\"B\" \"2\"", 1},
      {"header without bracket", good + "[HKEY_LOCAL_MACHINE\\K\n\"C\"=\"3\"\n", 1},
      {"continuation at end of file", good + "\"B\"=hex:01,\\", 1},
      {"binary noise", good + std::string("\0\xff\xfe[\x01\"=\"\n\"\0\"=\"x\"", 17), 2},
      {"lone CR line breaks", "[HKEY_LOCAL_MACHINE\\K]\r\"A\"=\"1\"\r\"B\"=\"2\"", 2},
      {"odd UTF-16 length", std::string("\xFF\xFE[\0", 4) + "H", 0},
  };
  for (const Case& c : cases) {
    RegistryKeyMap keys = ParseRegistryText(c.text);
    auto it = keys.find("hkey_local_machine\\k");
    // A key the parse never made counts as 0 values.
    size_t n = it == keys.end() ? 0 : it->second.values.size();
    EXPECT_EQ(n, c.values) << c.what;
  }
}

TEST(RegistryParseTest, NormalizesKeyPaths) {
  // Blanks trimmed, the doubled backslash reduced to one, the trailing one dropped, and "HKLM"
  // spelled out.
  EXPECT_EQ(NormalizeRegistryKey(" HKLM\\\\Software\\QRV\\ "), "hkey_local_machine\\software\\qrv");
  EXPECT_EQ(NormalizeRegistryKey("HKEY_CLASSES_ROOT"), "hkey_classes_root");
  // Only HKEY_LOCAL_MACHINE and HKEY_CLASSES_ROOT are kept; any other hive gives an empty path.
  EXPECT_EQ(NormalizeRegistryKey("HKEY_USERS\\x"), "");
  EXPECT_EQ(NormalizeRegistryKey("Software\\QRV"), "");
}

}  // namespace
}  // namespace qrv
