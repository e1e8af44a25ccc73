#include "controls/range_order.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "tests/support/registry_file.h"
#include "tests/support/temp_dir.h"

namespace qrv {
namespace {

DateTime D(int y, int m, int d) {
  DateTime out = 0;
  EXPECT_TRUE(TryEncodeDate(y, m, d, out));
  return out;
}

// Points the registry at a file of our own for the test's lifetime, with the
// given ANSI code page (none: the file lacks the value).
class RangeOrderTest : public ::testing::Test {
 protected:
  void SetUp() override { SetCodePage(""); }
  void SetCodePage(const std::string& acp) {
    registry_.Write(acp.empty()
                        ? std::string()
                        : "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Nls\\CodePage]\r\n"
                          "\"ACP\"=\"" +
                              acp + "\"\r\n");
  }

  testing::TempDir temp_{"range_order_test_"};
  testing::ScopedRegistry registry_{temp_.File("registry.reg")};
};

struct Case {
  const char* begin;
  const char* end;
  bool exchanged;
};

void Check(const RangeOrderSettings& s, const Case& c) {
  std::string b = c.begin, e = c.end;
  OrderRange(b, e, s);
  if (c.exchanged) {
    EXPECT_EQ(b, c.end) << "'" << c.begin << "' '" << c.end << "'";
    EXPECT_EQ(e, c.begin);
  } else {
    EXPECT_EQ(b, c.begin) << "'" << c.begin << "' '" << c.end << "'";
    EXPECT_EQ(e, c.end);
  }
}

RangeOrderSettings Type(TValueType t, TDateType d = dt_NoneCare) {
  RangeOrderSettings s;
  s.value_type = t;
  s.date_type = d;
  return s;
}

TEST_F(RangeOrderTest, StringsCompareBytes) {
  for (TValueType t : {vt_String, vt_Time}) {
    for (const Case& c :
         {Case{"20", "3", false}, Case{"b", "a", true}, Case{"B", "a", false}, Case{"abc", "ab", true},
          Case{"ab", "abc", false}, Case{"x", "x", false}, Case{"12:30", "09:15", true}}) {
      Check(Type(t), c);
    }
  }
}

TEST_F(RangeOrderTest, NumbersAreWholeNumbers) {
  for (const Case& c : {Case{"20", "3", true}, Case{"3", "20", false}, Case{"-5", "-7", true},
                        Case{"+4", "3", true}, Case{"abc", "5", false},   // unreadable counts as 0
                        Case{"5", "abc", true}, Case{"1.5", "1", false},  // not a whole number: 0
                        Case{"99999999999", "3", true}, Case{"99999999999999999999", "3", false}}) {
    Check(Type(vt_Number), c);
  }
}

// Decimal entries compare by value: 1.05 < 1.5 although the digits after the
// point, read as whole numbers, would say 5 > 5 ... or 5 < 50.
TEST_F(RangeOrderTest, FloatsCompareAsDecimalNumbers) {
  for (const Case& c :
       {Case{"1.5", "1.05", true}, Case{"1.05", "1.5", false}, Case{"10.2", "9.99", true},
        Case{"9.99", "10.2", false}, Case{"-1.5", "-1.05", false}, Case{"-1.05", "-1.5", true},
        Case{"0.5", ".50", false}, Case{"2", "1.999999999999999999999", true}, Case{"007.10", "7.1", false},
        Case{"x", "-0.1", true},  // unreadable counts as 0
        Case{"1.2.3", "0.5", false}, Case{"-0", "0", false}, Case{"5.", "4.9", true}}) {
    Check(Type(vt_Float), c);
  }
}

TEST_F(RangeOrderTest, OtherMaskNeverExchanges) { Check(Type(vt_OtherMask), {"b", "a", false}); }

TEST_F(RangeOrderTest, TrimmingAndEmptyTexts) {
  RangeOrderSettings s = Type(vt_String);
  std::string b = "  b ", e = "\ta\r\n";
  OrderRange(b, e, s);
  EXPECT_EQ(b, "a");
  EXPECT_EQ(e, "b");

  b = " x ", e = " y ";
  OrderRange(b, e, s);  // trimmed and written back even without exchange
  EXPECT_EQ(b, "x");
  EXPECT_EQ(e, "y");

  b = "   ", e = "a";  // empty after trimming: never exchanged
  OrderRange(b, e, Type(vt_Number));
  EXPECT_EQ(b, "");
  EXPECT_EQ(e, "a");

  // A mask beginning with "!" keeps the blanks the mask leaves.
  // Untrimmed, the leading blank sorts " b" first.
  s.mask = "!999;0;_";
  b = " b", e = "a  ";
  OrderRange(b, e, s);
  EXPECT_EQ(b, " b");
  EXPECT_EQ(e, "a  ");
  s.mask = "999";
  b = " b", e = "a  ";
  OrderRange(b, e, s);
  EXPECT_EQ(b, "a");
  EXPECT_EQ(e, "b");
}

TEST_F(RangeOrderTest, BlankTextAndDiscardExempt) {
  for (TValueType t : {vt_String, vt_Time, vt_Date}) {
    RangeOrderSettings s = Type(t);
    s.blank_text = "z";
    Check(s, {"z", "a", false});
    Check(s, {"b", "z", false});
    s.blank_text = "";
    s.use_discard = true;
    s.discard = "ALL";
    Check(s, {"ALL", "A", false});
    Check(s, {"b", "ALL", false});
    s.use_discard = false;
    Check(s, {"ALL", "A", true});
  }
  // Numbers know neither exemption.
  RangeOrderSettings s = Type(vt_Number);
  s.blank_text = "9";
  Check(s, {"9", "1", true});
}

TEST_F(RangeOrderTest, Dates) {
  RangeOrderSettings s = Type(vt_Date, dt_YYYYMMDD);
  Check(s, {"2004/05", "2004/04/30", true});      // read as 1 May 2004
  Check(s, {"2004/02/30", "2004/01/01", false});  // impossible begin reads as 0
  Check(s, {"2004/01/01", "2004/02/30", true});
  Check(s, {"2004/01/01", "2003/12/31", true});
  Check(s, {"2004/1/1", "2004/01/01", false});

  s.date_type = dt_MMDDYYYY;
  Check(s, {"05/2004", "04/30/2004", true});
  Check(s, {"12/31/2003", "01/01/2004", false});
  s.date_type = dt_DDMMYYYY;
  Check(s, {"31/12/2003", "01/01/2004", false});
  Check(s, {"02/01/2004", "31/12/2003", true});
  s.date_type = dt_YYMMDD;
  Check(s, {"93/2/1", "93/1/31", true});

  s.date_type = dt_NoneCare;  // byte-wise
  Check(s, {"9/1/1", "10/1/1", true});
  s.auto_change_date_site = false;
  s.date_type = dt_YYYYMMDD;
  Check(s, {"2004/05/01", "2004/04/30", false});
}

TEST(ReadRangeDateTest, Table) {
  struct DateCase {
    const char* text;
    TDateType type;
    const char* sign;
    DateTime want;
  } cases[] = {
      {"2004/05", dt_YYYYMMDD, "/", D(2004, 5, 1)},
      {" 2004 / 5 / 3 ", dt_YYYYMMDD, "/", D(2004, 5, 3)},
      {"05/2004", dt_MMDDYYYY, "/", D(2004, 5, 1)},
      {"05/03/2004", dt_MMDDYYYY, "/", D(2004, 5, 3)},
      {"05/2004", dt_DDMMYYYY, "/", D(2004, 5, 1)},
      {"03/05/2004", dt_DDMMYYYY, "/", D(2004, 5, 3)},
      {"93/1/1", dt_YYMMDD, "/", D(2004, 1, 1)},
      {"093/12/31", dt_YYYMMDD, "/", D(2004, 12, 31)},
      {"93/12", dt_YYYMMDD, "/", D(2004, 12, 1)},
      {"2004-05-03", dt_YYYYMMDD, "-", D(2004, 5, 3)},
      {"2004.05.03", dt_YYYYMMDD, "/", 0},     // no separator
      {"2004/05/03/01", dt_YYYYMMDD, "/", 0},  // three separators
      {"2004/13/01", dt_YYYYMMDD, "/", 0},
      {"2003/02/29", dt_YYYYMMDD, "/", 0},
      {"2004/ab/01", dt_YYYYMMDD, "/", 0},
      {"2004//01", dt_YYYYMMDD, "/", 0},
      {"2004/-1/01", dt_YYYYMMDD, "/", 0},
      {"0/1/1", dt_YYYYMMDD, "/", 0},
      {"99999999999999999999/1/1", dt_YYMMDD, "/", 0},
      {"9223372036854775807/1/1", dt_YYMMDD, "/", 0},
      {"2004/05/03", dt_NoneCare, "/", 0},
      {"2004/05/03", dt_YYYYMMDD, "", 0},
      {"", dt_YYYYMMDD, "/", 0},
      {"   ", dt_YYYYMMDD, "/", 0},
      {"5/2004", dt_MMDDYYYY, "/", 0},  // completed by position into 5//012004
      {"2004年05年03", dt_YYYYMMDD, "年", D(2004, 5, 3)},
  };
  for (const DateCase& c : cases) {
    EXPECT_EQ(ReadRangeDate(c.text, c.type, c.sign, ""), c.want) << c.text;
  }
  EXPECT_EQ(ReadRangeDate("    /  /  ", dt_YYYYMMDD, "/", "    /  /  "), 0);
  EXPECT_EQ(ReadRangeDate(" 2004/05/03", dt_YYYYMMDD, "/", "2004/05/03 "), 0);
}

TEST(CountSeparatorsTest, Table) {
  const struct {
    const char* text;
    const char* sep;
    int want;
  } cases[] = {
      {"2004/05/03", "/", 2}, {"aaaa", "aa", 2}, {"aaa", "aa", 1},  // no overlap
      {"abc", "", 0},         {"", "/", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(CountSeparators(c.text, c.sep), c.want) << c.text << " sep=" << c.sep;
}

// Installations configured for GBK or Big5 order Chinese texts by those code
// pages' bytes, which differ from the UTF-8 order.
TEST_F(RangeOrderTest, ByteOrderFollowsSystemCodePage) {
  struct CodePageCase {
    const char* acp;
    bool zhong_a_exchanged;  // 中 before 啊
    bool yi_ding_exchanged;  // 乙 before 丁
  } cases[] = {
      {"", false, true},  // no value: UTF-8
      {"65001", false, true},
      {"936", true, true},
      {"950", false, false},
  };
  for (const CodePageCase& c : cases) {
    SCOPED_TRACE(c.acp);
    SetCodePage(c.acp);
    Check(Type(vt_String), {"中", "啊", c.zhong_a_exchanged});
    Check(Type(vt_String), {"乙", "丁", c.yi_ding_exchanged});
    Check(Type(vt_Date), {"乙", "丁", c.yi_ding_exchanged});  // dt_NoneCare compares bytes too
  }
  // A text the code page cannot hold (here not even UTF-8) keeps its own bytes.
  SetCodePage("936");
  Check(Type(vt_String), {"\xff", "中", true});
  Check(Type(vt_String), {"中", "\xff", false});
  Check(Type(vt_String), {"😀", "啊", true});
}

}  // namespace
}  // namespace qrv
