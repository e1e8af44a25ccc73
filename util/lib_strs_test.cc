#include "util/lib_strs.h"

#include <gtest/gtest.h>

#include <string>

namespace qrv {
namespace {

DateTime D(int y, int m, int d) {
  DateTime out = 0;
  EXPECT_TRUE(TryEncodeDate(y, m, d, out));
  return out;
}

TEST(GetFieldTest, Table) {
  struct Case {
    const char* s;
    const char* sep;
    int n;
    const char* want;
  } cases[] = {
      {"a,b,c", ",", 1, "a"},
      {"a,b,c", ",", 2, "b"},
      {"a,b,c", ",", 3, "c"},
      {"a,b,c", ",", 4, ""},
      {"a,b,", ",", 3, ""},
      {"a,b,", ",", 4, ""},
      {"abc", ",", 1, "abc"},
      {"abc", ",", 2, ""},
      {"a,b", ",", 0, ""},
      {"a,b", ",", -3, ""},
      {",x", ",", 1, ""},
      {",x", ",", 2, "x"},
      {"", ",", 1, ""},
      {"abc", "", 1, "abc"},
      {"abc", "", 2, ""},
      {"UPDATE ACTMA SET", " ", 2, "ACTMA"},
      {"UPDATE  ACTMA SET", " ", 2, ""},
      {"a--b--c", "--", 3, "c"},
      {"甲，乙，丙", "，", 2, "乙"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetField(c.s, c.sep, c.n), c.want) << c.s << " sep=" << c.sep << " n=" << c.n;
  }
}

TEST(TakeTokenTest, Table) {
  struct Case {
    const char* s;
    const char* sep;
    const char* token;
    const char* rest;
  };
  const Case cases[] = {
      // Walking through a list, one call after the other.
      {"A,B", ",", "A", "B"},
      {"B", ",", "B", ""},
      {"", ",", "", ""},
      // Separators of several characters; the first occurrence counts.
      {"UPDATE T1 SET A=1, B=2", " SET ", "UPDATE T1", "A=1, B=2"},
      {"SELECT X FROM T WHERE Y FROM Z", "FROM", "SELECT X ", " T WHERE Y FROM Z"},
      // Edges: separator first, none, empty.
      {",x", ",", "", "x"},
      {"no separator", ")", "no separator", ""},
      {"abc", "", "abc", ""},
  };
  for (const Case& c : cases) {
    std::string s = c.s;
    EXPECT_EQ(TakeToken(s, c.sep), c.token) << c.s << " sep=" << c.sep;
    EXPECT_EQ(s, c.rest) << c.s << " sep=" << c.sep;
  }
}

TEST(FormatDateStyleTest, StylesOnOneDate) {
  const DateTime date = D(2003, 1, 31);
  struct Case {
    int style;
    const char* sep;
    const char* want;
  } cases[] = {
      {1, "-", "2003-01-31"}, {1, "", "20030131"},    {1, "/.", "2003/01/31"},
      {2, "-", "01-31-2003"}, {3, ".", "31.01.2003"}, {4, "/", "92/01/31"},
      {5, "/", "092/01/31"},  {5, "", "0920131"},     {1, "年", "2003年01年31"},
  };
  for (const Case& c : cases) {
    std::string result;
    FormatDateStyle(c.style, c.sep, result, date);
    EXPECT_EQ(result, c.want) << "style " << c.style << " sep " << c.sep;
  }
}

TEST(FormatDateStyleTest, EraYearsAtTheEdges) {
  struct Case {
    DateTime date;
    int style;
    const char* want;
  } cases[] = {
      {D(2011, 12, 1), 4, "100/12/01"},  // three digits once the era year reaches 100
      {D(2011, 12, 1), 5, "100/12/01"}, {D(1912, 1, 1), 4, "01/01/01"},  {D(1911, 6, 5), 4, "00/06/05"},
      {D(1911, 6, 5), 5, "000/06/05"},  {D(1910, 6, 5), 4, "-01/06/05"}, {D(1800, 6, 5), 5, "-111/06/05"},
  };
  for (const Case& c : cases) {
    std::string result;
    FormatDateStyle(c.style, "/", result, c.date);
    EXPECT_EQ(result, c.want);
  }
}

TEST(FormatDateStyleTest, NoDateAndUnknownStyles) {
  std::string result = "old";
  FormatDateStyle(1, "-", result, 0);
  EXPECT_EQ(result, "");

  result = "old";
  FormatDateStyle(9, "-", result, 0);  // no date clears whatever the style
  EXPECT_EQ(result, "");

  for (int style : {0, 6, -1}) {
    result = "old";
    FormatDateStyle(style, "-", result, D(2003, 1, 31));
    EXPECT_EQ(result, "old") << style;
  }

  // Day counts outside the calendar cannot be split into parts.
  for (DateTime bad : {1e300, -1e300, 3e6, -7e5}) {
    result = "old";
    FormatDateStyle(1, "-", result, bad);
    EXPECT_EQ(result, "") << bad;
  }

  // The time of day does not show.
  FormatDateStyle(1, "-", result, D(2003, 1, 31) + 0.75);
  EXPECT_EQ(result, "2003-01-31");
}

TEST(ParseYYYYMMDDTest, Table) {
  struct Case {
    const char* s;
    DateTime want;
  } cases[] = {
      {"20030131", D(2003, 1, 31)},
      {"20040229", D(2004, 2, 29)},
      {"00010101", D(1, 1, 1)},
      {"99991231", D(9999, 12, 31)},
      {"20030230", 0},  // 30 February
      {"20030229", 0},
      {"20031301", 0},  // month 13
      {"2003131", 0},   // seven characters
      {"200301311", 0},
      {"", 0},
      {"2003AB31", 0},  // letters in place of the month
      {"00000131", 0},  // year 0000
      {"20030031", 0},
      {"20030100", 0},
      {"2003-1-1", 0},  // negative parts
      // Each part is read as the system reads an integer: blanks around it
      // and a sign are allowed.
      {"2003 1 1", D(2003, 1, 1)},
      {"2003+1+1", D(2003, 1, 1)},
      {"+0030101", D(3, 1, 1)},
      {"2003+0+1", 0},
      {"2003+-11", 0},
      {"200301 +", 0},
      {"2003$101", 0},  // no hexadecimal forms
      {"2003０1", 0},   // full-width digit: eight bytes but not digits
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseYYYYMMDD(c.s), c.want) << c.s;
  }
}

// The result is returned by value; that a copied array is independent of its
// source is Variant's own contract (platform/core_test.cc).
TEST(IIfTest, ChoosesTheValueByTheCondition) {
  const Variant arr = Variant::ArrayOf({Variant("x"), Variant(1)});
  EXPECT_TRUE(IIf(true, arr, Variant::Null()).IsArray());
  EXPECT_TRUE(IIf(false, arr, Variant::Null()).IsNull());
  EXPECT_TRUE(IIf(true, Variant::Null(), arr).IsNull());
  EXPECT_EQ(IIf(false, Variant::Null(), arr).At(0).AsString(), "x");
}

TEST(ReplaceAllTest, Table) {
  struct Case {
    const char* s;
    const char* old_text;
    const char* new_text;
    bool trim;
    const char* want;
  } cases[] = {
      {"SELECT * FROM $$ACTMA, $$ACTMB", "$$", "DB1..", false, "SELECT * FROM DB1..ACTMA, DB1..ACTMB"},
      {"$$A $$B$$", "$$", "", false, "A B"},
      {"a$$$", "$$", "$", false, "a$"},  // a replacement that forms a new occurrence
      {"a$$$$$$$", "$$", "$", false, "a$"},
      {"x$$$$y$$$z", "$$", "$", false, "x$y$z"},
      {"axxb", "x", "X", false, "axxb"},  // equal without regard to case
      {"aXb", "X", "x", false, "aXb"},
      {"abc", "", "z", false, "abc"},  // an empty old text is never found
      {"  abc  ", "b", "X", true, "aXc"},
      {"  abc  ", "b", "b", true, "abc"},  // trimmed even without replacement
      {"  abc  ", "q", "z", false, "  abc  "},
      {"aab", "ab", "b", false, "b"},  // cascade that begins before the replaced text
      {"abab", "ab", "ba", false, "bbaa"},
      {"中$$文", "$$", "¥", false, "中¥文"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReplaceAll(c.s, c.old_text, c.new_text, c.trim), c.want)
        << c.s << " '" << c.old_text << "' -> '" << c.new_text << "'";
  }
}

// A replacement text that holds the old text would be found again forever;
// each original occurrence is replaced once instead.
TEST(ReplaceAllTest, NewTextHoldingOldTextTerminates) {
  EXPECT_EQ(ReplaceAll("a.b.c", ".", "..", false), "a..b..c");
  EXPECT_EQ(ReplaceAll("$$T", "$$", "$$$", false), "$$$T");
  EXPECT_EQ(ReplaceAll("xx", "x", "yxy", false), "yxyyxy");
}

// Each "a" before the "b" doubles the "b"s: forty of them would give a text of
// a trillion bytes. The call ends in reasonable time and size.
TEST(ReplaceAllTest, ExplosiveCascadeEnds) {
  std::string s(40, 'a');
  s += 'b';
  std::string got = ReplaceAll(s, "ab", "bba", false);
  EXPECT_LT(got.size(), size_t{1} << 24);
  EXPECT_EQ(ReplaceAll("aaab", "ab", "bba", false), "bbbbbbbbaaa");  // small cascades stay exact
}

// Reference: the search from the start of the text after every replacement,
// literally. For checking the resumed search only.
std::string ReplaceFromStart(std::string s, const std::string& o, const std::string& n) {
  for (size_t p = s.find(o); p != std::string::npos; p = s.find(o)) s.replace(p, o.size(), n);
  return s;
}

TEST(ReplaceAllTest, ResumedSearchMatchesSearchFromStart) {
  const char* olds[] = {"ab", "aa", "aba", "$$", "bb"};
  const char* news[] = {"", "a", "b", "ba", "bba", "$", "bb"};
  // All texts of length 0..7 over {a, b, $}.
  for (int len = 0; len <= 7; ++len) {
    int total = 1;
    for (int i = 0; i < len; ++i) total *= 3;
    for (int code = 0; code < total; ++code) {
      std::string s;
      for (int i = 0, c = code; i < len; ++i, c /= 3) s += "ab$"[c % 3];
      for (const char* o : olds) {
        for (const char* n : news) {
          if (std::string(n).find(o) != std::string::npos || std::string(o) == n) continue;
          ASSERT_EQ(ReplaceAll(s, o, n, false), ReplaceFromStart(s, o, n)) << s << " " << o << " " << n;
        }
      }
    }
  }
}

TEST(EscapeHtmlTextTest, Table) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"", ""},
      {"INSERT \"1001\"\t\"现金\"", "INSERT \"1001\"\t\"现金\""},  // bytes kept
      {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"R&D", "R&amp;D"},
      {"&amp;", "&amp;amp;"},  // already escaped text is text too
      {"a>b<c&", "a&gt;b&lt;c&amp;"},
  };
  for (const auto& c : cases) EXPECT_EQ(EscapeHtmlText(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace qrv
