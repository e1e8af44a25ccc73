/*
 * Checks the stored form against hand-worked digits, round trips over sample texts and every
 * nonzero byte, the lenient decoding cases, and the alert-log report written for a bad digit pair.
 */
#include "profile/password.h"

#include "tests/support/installation_fixture.h"

namespace qrv {
namespace {

TEST(PasswordTest, EncodesByRotatingEachCharacterByItsPosition) {
  // 'a' (0x61) rotated right by 1 gives B0, 'b' (0x62) right by 2 gives 98, and 'c' (0x63) right
  // by 3 gives 6C.
  EXPECT_EQ(EncodePassword("abc"), "B0986C");
  // The eighth character is stored unrotated, the ninth rotated by one again.
  std::string nine = EncodePassword("abcdefghi");
  EXPECT_EQ(nine.substr(14, 2), "68");
  EXPECT_EQ(nine.substr(16, 2), "B4");
  EXPECT_EQ(EncodePassword(""), EncodePassword(kEmptyPasswordMarker));
  // The 36-character marker gives 72 digits.
  EXPECT_EQ(EncodePassword("").size(), 72u);
}

TEST(PasswordTest, DecodesWhatWasEncoded) {
  std::string all_bytes;
  for (int c = 1; c < 256; ++c) all_bytes += static_cast<char>(c);
  for (const std::string& plain :
       {std::string("abc"), std::string("abcdefghi"), std::string("口令Pw"), all_bytes}) {
    EXPECT_EQ(DecodePassword(EncodePassword(plain)), plain);
  }
  struct Case {
    std::string stored, plain;
  } cases[] = {
      {"", ""},
      {"B", ""},                 // one character: no complete pair
      {"b0986c", "abc"},         // lower-case digits
      {"B0986C7", "abc"},        // odd length: the last digit is ignored
      {EncodePassword(""), ""},  // the marker stands for the empty password
  };
  for (const Case& c : cases) EXPECT_EQ(DecodePassword(c.stored), c.plain) << c.stored;
}

class PasswordLogTest : public InstallationTest {};

TEST_F(PasswordLogTest, BadPairGivesTheErrorTextAndOneReport) {
  WriteRegistry(PathValues());
  // The first pair, B0, decodes; the second, G1, is not hexadecimal and stops the decoding, so the
  // report names 'G1'.
  EXPECT_EQ(DecodePassword("B0G1"), kPasswordError);
  const std::string dashes(34, '-');
  const std::string stamp = "[2024-01-05 10:30:00] ";
  EXPECT_EQ(ReadFile(srv_ + "/Log/Alert_MOVIXGenerator_20240105.log"),
            stamp + dashes + " on " + EncodePassword("DecodeSQLSa") + " " + dashes + "\r\n" + stamp +
                "讯息信息:\r\n" + stamp +
                "Exception is EConvertError\r\nMessage 01: 'G1' is not a valid integer value\r\n" + stamp +
                "ErrorMessage Count: 1\r\n" + stamp + "Programer Message: 解析 Sa 时发生错误!\r\n");

  // Removing the log directory lets the next read see only the second report.
  std::filesystem::remove_all(srv_ + "/Log");
  EXPECT_EQ(DecodePassword("1 B0"), kPasswordError);  // a blank is no digit
  std::string log = ReadFile(srv_ + "/Log/Alert_MOVIXGenerator_20240105.log");
  // Only the named pair is checked here; the rest of the report has the layout checked above.
  EXPECT_NE(log.find("'1 ' is not a valid integer value"), std::string::npos) << log;
}

}  // namespace
}  // namespace qrv
