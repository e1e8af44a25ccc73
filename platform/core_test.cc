// Variant, the general number format, the string list and the code-page
// encoder.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/codepage.h"
#include "platform/datetime.h"
#include "platform/float_format.h"
#include "platform/string_list.h"
#include "platform/variant.h"

namespace qrv {
namespace {

// FloatToStr keeps at most 15 significant digits, so 0.1 + 0.2 (0.30000000000000004) prints as
// "0.3" and 100.0 * 1.1 as "110". The table shows plain notation from 0.0001 up to 999999999999999
// and E notation outside that range ("1E15", "1E-5"). It also shows negative zero as "0", and NaN
// and infinity as "NAN" and "INF".
TEST(FloatToStrTest, GeneralNumberFormat) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {0.1 + 0.2, "0.3"},
      {500, "500"},
      {-1500.25, "-1500.25"},
      {1234.5, "1234.5"},
      {-200, "-200"},
      {0, "0"},
      {-0.0, "0"},
      {1e15, "1E15"},
      {999999999999999, "999999999999999"},
      {1e15 - 1, "999999999999999"},
      {123456789012345.6, "123456789012346"},
      {1.5e15, "1.5E15"},
      {-2.5e20, "-2.5E20"},
      {0.0001, "0.0001"},
      {0.00001, "1E-5"},
      {0.000012345, "1.2345E-5"},
      {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"},
      {5.3333, "5.3333"},
      {100.0 * 1.1, "110"},
      {std::numeric_limits<double>::quiet_NaN(), "NAN"},
      {std::numeric_limits<double>::infinity(), "INF"},
  };
  // The streamed value names the failing case.
  for (const Case& c : cases) EXPECT_EQ(FloatToStr(c.value), c.text) << c.value;
}

// Currency counts ten-thousandths, so 12345678 reads as "1234.5678". A date prints without a time
// when its fraction is 0 and with "12:00:00" for 0.5. Null and arrays throw in AsString, but
// ToText gives "" for Null.
TEST(VariantTest, TextConversion) {
  EXPECT_EQ(Variant().AsString(), "");
  EXPECT_EQ(Variant(42).AsString(), "42");
  EXPECT_EQ(Variant(int64_t{-9000000000}).AsString(), "-9000000000");
  EXPECT_EQ(Variant(2.5).AsString(), "2.5");
  EXPECT_EQ(Variant::Currency(12345678).AsString(), "1234.5678");
  EXPECT_EQ(Variant(true).AsString(), "True");
  DateTime d = 0;
  ASSERT_TRUE(TryEncodeDate(2003, 1, 31, d));
  EXPECT_EQ(Variant::Date(d).AsString(), "2003-01-31");
  EXPECT_EQ(Variant::Date(d + 0.5).AsString(), "2003-01-31 12:00:00");
  EXPECT_THROW(Variant::Null().AsString(), VariantConvertError);
  EXPECT_EQ(Variant::Null().ToText(), "");
  EXPECT_THROW(Variant::ArrayOf({Variant(1)}).AsString(), VariantConvertError);
}

// The one reading of numbers in texts, shared by variants, database fields and
// range ordering.
TEST(VariantTest, TextToNumberTable) {
  // Each row gives both readings of one text. Surrounding whitespace and one leading '+' are
  // allowed. INT64_MIN is an integer, but 2^63 is only a double. Hex, a decimal comma, "inf",
  // "nan" and an overflowing exponent such as "1e999" are refused by both.
  struct Case {
    const char* text;
    bool is_int;
    int64_t int_value;
    bool is_double;
    double double_value;
  } cases[] = {
      {" 42\t", true, 42, true, 42},
      {"+7", true, 7, true, 7},
      {"-9223372036854775808", true, INT64_MIN, true, -9223372036854775808.0},
      {"9223372036854775808", false, 0, true, 9223372036854775808.0},
      {"+-1", false, 0, false, 0},
      {"++1", false, 0, false, 0},
      {"", false, 0, false, 0},
      {"+", false, 0, false, 0},
      {"1 2", false, 0, false, 0},
      {"0x1F", false, 0, false, 0},
      {"12.5", false, 0, true, 12.5},
      {"-1.5E-3", false, 0, true, -0.0015},
      {"1,5", false, 0, false, 0},
      {"inf", false, 0, false, 0},
      {"nan", false, 0, false, 0},
      {"1e999", false, 0, false, 0},
  };
  for (const Case& c : cases) {
    // -1 is preset so that a success that wrote nothing would show up as a wrong value.
    int64_t i = -1;
    double d = -1;
    EXPECT_EQ(TextToInt64(c.text, i), c.is_int) << c.text;
    if (c.is_int) {
      EXPECT_EQ(i, c.int_value) << c.text;
    }
    EXPECT_EQ(TextToDouble(c.text, d), c.is_double) << c.text;
    if (c.is_double) {
      EXPECT_EQ(d, c.double_value) << c.text;
    }
  }
}

TEST(VariantTest, ArraysHaveBoundsAndCopyByValue) {
  // Array(2, 4) has the elements 2, 3 and 4, so indexes 1 and 5 are out of bounds.
  Variant a = Variant::Array(2, 4);
  a.At(2) = Variant("x");
  EXPECT_EQ(a.LowBound(), 2);
  EXPECT_EQ(a.HighBound(), 4);
  EXPECT_THROW(a.At(1), VariantBoundsError);
  EXPECT_THROW(a.At(5), VariantBoundsError);
  // Copies are deep: writing b.At(2) leaves a.At(2) as "x".
  Variant b = a;
  b.At(2) = Variant("y");
  EXPECT_EQ(a.At(2).AsString(), "x");

  // Array2(0, 1, 0, 0) is two rows of one column. RedimLast(1) widens the last dimension to 0..1
  // and keeps the stored elements, and HighBound(2) reads that dimension.
  Variant m = Variant::Array2(0, 1, 0, 0);
  m.At(0, 0) = Variant("n");
  m.At(1, 0) = Variant("v");
  m.RedimLast(1);
  m.At(0, 1) = Variant("n2");
  EXPECT_EQ(m.At(0, 0).AsString(), "n");
  EXPECT_EQ(m.At(1, 0).AsString(), "v");
  EXPECT_EQ(m.HighBound(2), 1);
  EXPECT_THROW(m.At(2, 0), VariantBoundsError);
  EXPECT_THROW(Variant(1).HighBound(), VariantConvertError);
}

TEST(DateTimeTest, EncodeDecodeRoundTrip) {
  DateTime d = 0;
  // Day 0 is 1899-12-30.
  ASSERT_TRUE(TryEncodeDate(1899, 12, 30, d));
  EXPECT_EQ(d, 0);
  // 2000-02-29 exists because 2000 is divisible by 400; years 1 and 9999 are the ends of the
  // range.
  for (auto [y, m, day] : {std::tuple{2000, 2, 29}, {1900, 3, 1}, {9999, 12, 31}, {1, 1, 1}, {2003, 1, 31}}) {
    ASSERT_TRUE(TryEncodeDate(y, m, day, d));
    DateParts p = DecodeDateTime(d);
    EXPECT_EQ(p.year, y);
    EXPECT_EQ(p.month, m);
    EXPECT_EQ(p.day, day);
  }
  // 2003 and 1900 are not leap years; month 13 and year 0 are out of range.
  EXPECT_FALSE(TryEncodeDate(2003, 2, 29, d));
  EXPECT_FALSE(TryEncodeDate(1900, 2, 29, d));
  EXPECT_FALSE(TryEncodeDate(2003, 13, 1, d));
  EXPECT_FALSE(TryEncodeDate(0, 1, 1, d));
}

TEST(StringListTest, TextSplitsAtEveryBreakAndJoinsWithCrLf) {
  StringList l;
  // CRLF, LF and CR each end a line, so "\n\r" is two breaks and gives an empty line. Text ends
  // every line with CRLF, the last line included.
  l.SetText("a\r\nb\nc\rd\n\re");
  EXPECT_EQ(l.Lines(), (std::vector<std::string>{"a", "b", "c", "d", "", "e"}));
  EXPECT_EQ(l.Text(), "a\r\nb\r\nc\r\nd\r\n\r\ne\r\n");
  // A final break ends the last line and adds no empty one; an empty text has no lines.
  l.SetText("x\r\n");
  EXPECT_EQ(l.Count(), 1);
  l.SetText("");
  EXPECT_EQ(l.Count(), 0);
}

TEST(StringListTest, AppendListLineMatchesSplittingTheJoinedText) {
  // Each case is one list line that may hold breaks of its own. It must come out the same as
  // normalizing that line plus CRLF.
  for (const char* line : {"", "a", "a\r", "a\n", "a\r\n", "\n", "a\nb", "a\r\rb", "\r\n\r\n"}) {
    std::string expected;
    AppendNormalizedLines(expected, std::string(line) + "\r\n");
    std::string got;
    AppendListLine(got, line);
    EXPECT_EQ(got, expected) << "line " << ::testing::PrintToString(std::string(line));
  }
}

TEST(StringListTest, NameValueAccessIgnoresCase) {
  StringList l;
  // Names compare without regard to case, so the second SetValue replaces the first instead of
  // adding a line; an unknown name reads as "".
  l.SetValue("SYS015", "06");
  l.SetValue("sys015", "07");
  EXPECT_EQ(l.Count(), 1);
  EXPECT_EQ(l.Value("Sys015"), "07");
  EXPECT_EQ(l.Value("missing"), "");
}

TEST(CodePageTest, Gbk) {
  const CodePageEncoder& gbk = CodePageEncoder::For("936");
  std::string out, bad;
  // In 936, 科 and 目 take two bytes each, 'a' takes one, and the euro sign is the single byte 0x80;
  // Decode turns the bytes back into the same text.
  ASSERT_TRUE(gbk.Encode("科目a€", out, &bad));
  EXPECT_EQ(out,
            "\xBF\xC6\xC4\xBF"
            "a\x80");
  EXPECT_EQ(gbk.Decode(out), "科目a€");
  out.clear();
  // U+1F600 is outside the BMP, so encoding stops there with "ok" already written.
  EXPECT_FALSE(gbk.Encode("ok😀", out, &bad));
  EXPECT_EQ(out, "ok");
  EXPECT_NE(bad.find("U+1F600"), std::string::npos);
  out.clear();
  EXPECT_FALSE(gbk.Encode("a\xFF", out, &bad));
  EXPECT_EQ(bad, "the byte 0xFF, which is not UTF-8");
  out.clear();
  // The emoji becomes its decimal reference (128512 is 0x1F600), and encoding goes on after it.
  gbk.EncodeHtml("a😀b科", out);
  EXPECT_EQ(out, "a&#128512;b\xBF\xC6");
}

TEST(CodePageTest, Big5AndUtf8) {
  std::string out, bad;
  ASSERT_TRUE(CodePageEncoder::For("950").Encode("科目", out, &bad));
  EXPECT_EQ(out, "\xAC\xEC\xA5\xD8");
  out.clear();
  ASSERT_TRUE(CodePageEncoder::For("65001").Encode("科目", out, &bad));
  EXPECT_EQ(out, "科目");
  // Only 936, 950 and 65001 (or "") are accepted.
  EXPECT_THROW(CodePageEncoder::For("1252"), EncodingError);
}

}  // namespace
}  // namespace qrv

namespace qrv {
namespace {

// The two-decimal fast path must agree with the general rounding everywhere.
TEST(FloatToStrTest, FastPathAgreesWithFifteenDigitRounding) {
  // The reference rounds to 15 significant digits through printf and parses the result back.
  auto slow = [](double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return std::stod(buf);
  };
  // A fixed-seed xorshift generator makes the 200000 values the same on every run.
  uint64_t x = 88172645463325252ull;
  for (int i = 0; i < 200000; ++i) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    // Amounts with two decimals between -10^10 and 10^10; every third one is divided by 1000,
    // which gives five decimals.
    double v = static_cast<double>(static_cast<int64_t>(x % 2000000000001ull) - 1000000000000) / 100.0;
    if (i % 3 == 0) v /= 1000;
    std::string text = FloatToStr(v);
    // The two results are compared as the numbers they read back as, not as strings.
    ASSERT_EQ(std::stod(text), slow(v)) << text;
  }
}

// Numbers are read and written with "." whatever the C library's locale: a
// Qt application sets it from the environment, and German uses a comma.
TEST(NumbersTest, IndependentOfADecimalCommaLocale) {
  // The current locale is saved and restored at the end, so the German locale does not carry into
  // later tests.
  const std::string saved = setlocale(LC_ALL, nullptr);
  if (setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
    GTEST_SKIP() << "locale de_DE.UTF-8 is not installed (locales-all)";
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.1f", 2.5);
  EXPECT_STREQ(probe, "2,5");  // the locale is in effect for the C library
  struct Case {
    const char* text;
    double value;
  } cases[] = {{"2.5", 2.5}, {" -1500.25 ", -1500.25}, {"+7.5", 7.5}, {"1e3", 1000}, {".5", 0.5}};
  // Variant reads "." as the decimal point whatever the locale; the comma form is refused below.
  for (const Case& c : cases) EXPECT_EQ(Variant(c.text).AsDouble(), c.value) << c.text;
  for (const char* bad : {"2,5", "", "+", "+-1", "1.5x", "inf", "nan"}) {
    EXPECT_THROW(Variant(bad).AsDouble(), VariantConvertError) << bad;
  }
  EXPECT_EQ(FloatToStr(1000.5), "1000.5");
  EXPECT_EQ(Variant(0.125).AsString(), "0.125");
  std::string out;
  AppendFloat(out, -1500.25);
  EXPECT_EQ(out, "-1500.25");
  setlocale(LC_ALL, saved.c_str());
}

}  // namespace
}  // namespace qrv
