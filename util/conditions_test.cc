/*
 * Tests for the condition-shape classifier, the WHERE builder, the direct range and list builders,
 * and the parameter reader, all built on small helpers that assemble condition values in each
 * shape. Build runs AddWhereCondition on a given or empty clause. It presets the fragment to
 * "stale", so an expected empty fragment also shows that the builder clears it when nothing is
 * produced. Each test constructs its own values and shares no state with the others.
 */
#include "util/conditions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qrv {
namespace {

// The tests read items at indexes 0, 1, 2…, in the order given here, which is how ConditionShape
// and GetVarParam address them.
Variant Arr(std::vector<Variant> items) { return Variant::ArrayOf(std::move(items)); }
// Mark at element 0, begin at 1 and end at 2, matching the range form.
Variant Range(Variant b, Variant e) { return Arr({Variant(std::string(RangeMark)), b, e}); }
// Prepending the mark puts the chosen values at elements 1..high; an empty `items` gives an array
// that holds only the mark.
Variant List(std::vector<Variant> items) {
  items.insert(items.begin(), Variant(std::string(ListMark)));
  return Arr(std::move(items));
}

struct Built {
  std::string where;
  std::string fragment;
};

// `where` defaults to empty, so a produced fragment must come out as "Where " followed by the
// fragment.
Built Build(const Variant& value, int kind, const std::string& field = "TA003", std::string where = "") {
  Built b{std::move(where), "stale"};
  AddWhereCondition(b.where, field, value, kind, b.fragment);
  return b;
}

// Only an array whose element 0 converts to exactly one of the mark texts is a form: "\x05x" is a
// longer text, and the integer 4 converts to the text "4", not the mark.
TEST(ConditionShapeTest, Classifies) {
  EXPECT_EQ(ConditionShape(Variant()), -1);
  EXPECT_EQ(ConditionShape(Variant("\x04")), -1);  // a scalar mark is just a value
  EXPECT_EQ(ConditionShape(Arr({Variant("a"), Variant("b")})), -1);
  EXPECT_EQ(ConditionShape(Range(Variant("a"), Variant("b"))), 0);
  EXPECT_EQ(ConditionShape(List({Variant("a")})), 1);
  EXPECT_EQ(ConditionShape(Arr({Variant("\x05x"), Variant("a")})), -1);
  EXPECT_EQ(ConditionShape(Arr({Variant(4), Variant("a")})), -1);
  // Empty and Null are no mark: the array is a plain pair.
  EXPECT_EQ(ConditionShape(Arr({Variant::Null(), Variant("a")})), -1);
  EXPECT_EQ(ConditionShape(Arr({Variant(), Variant("a")})), -1);
}

// A nested array at element 0 fails the text conversion. Array(0, -1) has no elements and Array(1,
// 3) starts above 0, so both lack element 0 and raise the bounds error.
TEST(ConditionShapeTest, UnreadableElementZeroRaises) {
  EXPECT_THROW(ConditionShape(Arr({Arr({Variant("\x04")}), Variant("a")})), VariantConvertError);
  EXPECT_THROW(ConditionShape(Variant::Array(0, -1)), VariantBoundsError);
  EXPECT_THROW(ConditionShape(Variant::Array(1, 3)), VariantBoundsError);  // no element 0
  std::string where = "W0", fragment;
  // The throw comes from ConditionShape before anything is appended, so the existing clause "W0"
  // is left untouched.
  EXPECT_THROW(AddWhereCondition(where, "F", Arr({Arr({}), Variant("a")}), 1, fragment), VariantConvertError);
  EXPECT_EQ(where, "W0");
}

// Every case starts from an empty clause, so `where` must equal "Where " plus the fragment. Equal
// sides collapse to "=", and sides are compared after trimming for kinds 2 and 3 only.
TEST(AddWhereConditionTest, RangeFragments) {
  const Variant kEmpty;
  struct Case {
    Variant value;
    int kind;
    const char* fragment;
  } cases[] = {
      // Range form.
      {Range(Variant("b"), Variant("e")), 1, " (TA003 Between 'b' and 'e') "},
      {Range(Variant("b"), Variant("e")), 2, " (TA003 Between b and e) "},
      {Range(Variant("b"), Variant("b")), 1, " (TA003='b') "},
      {Range(Variant("b"), Variant("b")), 3, " (TA003=b) "},
      {Range(Variant("b"), Variant("B")), 1, " (TA003 Between 'b' and 'B') "},  // case matters
      {Range(Variant("z"), Variant("a")), 1, " (TA003 Between 'z' and 'a') "},  // order as given
      {Range(Variant("b"), kEmpty), 1, " (TA003>= 'b')"},
      {Range(Variant("b"), Variant::Null()), 2, " (TA003>=b)"},
      {Range(kEmpty, Variant("e")), 1, " (TA003<= 'e' OR TA003 IS NULL )"},
      {Range(Variant::Null(), Variant("e")), 3, " (TA003<=e OR TA003 IS NULL )"},
      {Arr({Variant(std::string(RangeMark)), Variant("b")}), 1, " (TA003>= 'b')"},        // no end element
      {Range(Arr({Variant("x")}), Variant("e")), 1, " (TA003<= 'e' OR TA003 IS NULL )"},  // unreadable begin
      // Plain pair and plain value.
      {Arr({Variant(" 1 "), Variant(" 9 ")}), 3, " (TA003 Between 1 and 9) "},
      {Arr({Variant(" 1 "), Variant(" 9 ")}), 1, " (TA003 Between ' 1 ' and ' 9 ') "},
      {Arr({Variant(" 5"), Variant("5 ")}), 2, " (TA003=5) "},  // equal once trimmed
      {Arr({Variant("a")}), 1, " (TA003>= 'a')"},
      {Arr({Variant::Null(), Variant("9")}), 1, " (TA003<= '9' OR TA003 IS NULL )"},  // a Null side is blank
      {Arr({Variant(), Variant(" 9")}), 2, " (TA003<=9 OR TA003 IS NULL )"},
      {Arr({Variant("1"), Variant::Null()}), 1, " (TA003>= '1')"},
      {Arr({Variant(1), Variant(2.5)}), 2, " (TA003 Between 1 and 2.5) "},
      {Variant("b"), 2, " (TA003>=b)"},
      {Variant(" b "), 1, " (TA003>= ' b ')"},
      {Variant(42), 2, " (TA003>=42)"},
      {Variant::Date(37652), 1, " (TA003>= '2003-01-31')"},
      // Single quotes are doubled for quoted kinds.
      {Range(Variant("O'Hara"), Variant("it''s")), 1, " (TA003 Between 'O''Hara' and 'it''''s') "},
      {Variant("'; DROP TABLE X; --"), 1, " (TA003>= '''; DROP TABLE X; --')"},
  };
  for (const Case& c : cases) {
    Built b = Build(c.value, c.kind);
    EXPECT_EQ(b.fragment, c.fragment);
    EXPECT_EQ(b.where, std::string("Where ") + c.fragment);
  }
}

// Each value here yields no side and no list item, so for kinds 1, 2 and 3 the clause stays "W0"
// and the "stale" fragment is cleared. In Arr({}) the row has no element 0, so GuardedElementText
// gives empty text.
TEST(AddWhereConditionTest, NothingProduced) {
  const Variant cases[] = {
      Variant(),
      Variant::Null(),
      Variant(""),
      Range(Variant(), Variant()),
      Range(Variant(""), Variant::Null()),
      Arr({Variant(), Variant()}),
      Arr({Variant::Null(), Variant::Null()}),
      Arr({Variant::Null(), Variant()}),
      List({Variant(), Variant::Null(), Variant("")}),
      List({}),
      List({Arr({Variant()}), Arr({})}),
  };
  for (const Variant& v : cases) {
    for (int kind : {1, 2, 3}) {
      Built b = Build(v, kind, "F", "W0");
      EXPECT_EQ(b.where, "W0");
      EXPECT_EQ(b.fragment, "");
    }
  }
  // Blanks trim to nothing for unquoted kinds but are a value for kind 1.
  EXPECT_EQ(Build(Variant("   "), 2).fragment, "");
  // Kind 1 skips trimming, so three blanks are a real value and are quoted as they stand.
  EXPECT_EQ(Build(Variant("   "), 1).fragment, " (TA003>= '   ')");
}

// Kinds other than 1, 2 and 3 make AddRangeCondition return at once, but AddListCondition never
// looks at the kind, so the list form still produces its fragment.
TEST(AddWhereConditionTest, OtherKindsProduceOnlyLists) {
  for (int kind : {0, 4, -1}) {
    EXPECT_EQ(Build(Range(Variant("b"), Variant("e")), kind).where, "");
    EXPECT_EQ(Build(Variant("b"), kind).where, "");
    EXPECT_EQ(Build(List({Variant("b")}), kind, "MA001").where, "Where (MA001 IN ('b'))");
  }
}

// A row item contributes its element 0 ("e" here), while the Null and "" items add nothing.
TEST(AddWhereConditionTest, ListFragments) {
  Built b = Build(List({Variant("b"), Arr({Variant("e"), Variant("label")}), Variant::Null(), Variant("")}),
                  1, "MA001");
  EXPECT_EQ(b.fragment, "(MA001 IN ('b', 'e'))");
  EXPECT_EQ(b.where, "Where (MA001 IN ('b', 'e'))");

  // Array order, duplicates kept, texts neither trimmed nor otherwise changed.
  EXPECT_EQ(Build(List({Variant("z"), Variant(" a "), Variant("z"), Variant(7)}), 2, "F").fragment,
            "(F IN ('z', ' a ', 'z', '7'))");
  // Rows whose element 0 cannot be read are skipped.
  EXPECT_EQ(
      Build(List({Arr({Variant::Null(), Variant("x")}), Arr({Arr({})}), Variant("k")}), 1, "F").fragment,
      "(F IN ('k'))");
}

// A quote inside a chosen list value once ended the SQL literal early; list
// values are quoted like every other value now.
TEST(AddWhereConditionTest, ListValuesDoubleEmbeddedQuotes) {
  // Each embedded quote is doubled inside the literal, so "x') OR (1=1" stays one list value
  // instead of closing the IN list.
  EXPECT_EQ(Build(List({Variant("O'Hara"), Variant("x') OR (1=1")}), 1, "F").fragment,
            "(F IN ('O''Hara', 'x'') OR (1=1'))");
}

// Range fragments begin with a blank, which is why two spaces follow " and " here.
TEST(AddWhereConditionTest, JoinsOntoExistingClause) {
  Built b = Build(Range(Variant("b"), Variant("e")), 1, "TA003", "WHERE TA001='X'");
  EXPECT_EQ(b.where, "WHERE TA001='X' and  (TA003 Between 'b' and 'e') ");

  std::string where, fragment;
  AddWhereCondition(where, "A", Variant("1"), 2, fragment);
  // The second call appends to the clause from the first call, while `fragment` holds only the
  // latest fragment.
  AddWhereCondition(where, "B", List({Variant("x")}), 2, fragment);
  EXPECT_EQ(fragment, "(B IN ('x'))");
  EXPECT_EQ(where, "Where  (A>=1) and (B IN ('x'))");
}

TEST(AddWhereConditionTest, FieldNameIsVerbatim) {
  EXPECT_EQ(Build(Variant("1"), 2, "LEFT(T.A,2)").fragment, " (LEFT(T.A,2)>=1)");
}

// Offset 1 passes over element 0 ("x"). Offset 5 addresses no element, so both sides are blank. At
// INT32_MAX the `offset < INT_MAX` guard skips the end read, and the begin is missing, so nothing
// is produced.
TEST(AddRangeConditionTest, DirectCallsWithOffsets) {
  std::string where, fragment = "stale";
  AddRangeCondition(where, "F", Arr({Variant("x"), Variant("b"), Variant("e")}), 1, 1, fragment);
  EXPECT_EQ(fragment, " (F Between 'b' and 'e') ");
  where.clear();
  AddRangeCondition(where, "F", Arr({Variant("b")}), 5, 1, fragment);
  EXPECT_EQ(fragment, "");
  EXPECT_EQ(where, "");
  AddRangeCondition(where, "F", Arr({Variant("b")}), INT32_MAX, 1, fragment);
  EXPECT_EQ(where, "");
}

// The loop starts at max(1, low bound). For bounds 2..3 that is index 2, so both "b" and "c" are
// read. A two-dimensional array fails the DimCount check and adds nothing.
TEST(AddListConditionTest, ScalarsAndOddBounds) {
  std::string where, fragment;
  AddListCondition(where, "F", Variant("v"), fragment);
  EXPECT_EQ(where, "Where (F IN ('v'))");

  // Items are elements 1..high wherever the array starts; indexes that name no
  // element are passed over.
  Variant shifted = Variant::Array(2, 3);
  shifted.At(2) = Variant("b");
  shifted.At(3) = Variant("c");
  where.clear();
  AddListCondition(where, "F", shifted, fragment);
  EXPECT_EQ(fragment, "(F IN ('b', 'c'))");

  Variant two_dim = Variant::Array2(0, 2, 0, 2);
  two_dim.At(1, 0) = Variant("x");
  where.clear();
  AddListCondition(where, "F", two_dim, fragment);
  EXPECT_EQ(fragment, "");
  EXPECT_EQ(where, "");
}

// Element 0 holds the job name, and the parameters sit at 1..5. The scalar 7 at index 4 is
// returned whatever `part` and `sub_part` are.
TEST(GetVarParamTest, WholeElementsAndScalars) {
  Variant params = Arr({Variant("job"), Variant("p1"), Variant(), Variant::Null(), Variant(7),
                        Range(Variant("b"), Variant("e"))});
  EXPECT_EQ(GetVarParam(params, 1, -1, -1).AsString(), "p1");
  EXPECT_TRUE(GetVarParam(params, 2, -1, -1).IsEmpty());
  EXPECT_TRUE(GetVarParam(params, 3, -1, -1).IsNull());
  EXPECT_TRUE(GetVarParam(params, 5, -1, -1).IsArray());
  // A part of a scalar: the scalar itself, Empty and Null as empty text.
  EXPECT_EQ(GetVarParam(params, 4, 3, 2).AsString(), "7");
  Variant v = GetVarParam(params, 3, 0, -1);
  EXPECT_TRUE(v.IsString());
  EXPECT_EQ(v.AsString(), "");
  EXPECT_TRUE(GetVarParam(params, 2, 1, -1).IsString());

  // Index 6 is one past the high bound of 5; index 65535 is the largest uint16_t.
  EXPECT_THROW(GetVarParam(params, 6, -1, -1), VariantBoundsError);
  EXPECT_THROW(GetVarParam(params, 65535, 0, 0), VariantBoundsError);
  EXPECT_THROW(GetVarParam(Variant("x"), 0, -1, -1), VariantConvertError);
}

// In a range form, part 0 reads as 1, and a range element is returned as stored, so sub_part 5 is
// ignored. Part 7 clamps to high bound 2, the end row.
TEST(GetVarParamTest, RangeFormClampsParts) {
  Variant params = Arr({Variant("job"), Range(Variant("b"), Arr({Variant("e"), Variant("E")}))});
  EXPECT_EQ(GetVarParam(params, 1, 0, -1).AsString(), "b");
  EXPECT_EQ(GetVarParam(params, 1, 1, 5).AsString(), "b");
  // The end element is returned as stored: no sub-part rule.
  Variant end = GetVarParam(params, 1, 7, 0);
  ASSERT_TRUE(end.IsArray());
  EXPECT_EQ(end.HighBound(), 1);
  // Only 0 and values above the high bound are adjusted, so part -2 reaches At(-2) and throws.
  EXPECT_THROW(GetVarParam(params, 1, -2, -1), VariantBoundsError);
}

// The row at part 2 has high bound 2: sub_part 9 clamps to 2 ("r2") and -5 to 0 ("r0"). Part 99
// clamps to 3, the Null item. Sub_part 0 on that non-array Null gives empty text, while -1 returns
// the Null as stored.
TEST(GetVarParamTest, ListFormClampsPartsAndSubParts) {
  Variant params =
      Arr({Variant("job"),
           List({Variant("a"), Arr({Variant("r0"), Variant("r1"), Variant("r2")}), Variant::Null()})});
  EXPECT_EQ(GetVarParam(params, 1, 0, -1).AsString(), "a");
  EXPECT_EQ(GetVarParam(params, 1, 2, 9).AsString(), "r2");   // beyond the last column
  EXPECT_EQ(GetVarParam(params, 1, 2, -5).AsString(), "r0");  // below the first
  EXPECT_EQ(GetVarParam(params, 1, 2, 1).AsString(), "r1");
  EXPECT_TRUE(GetVarParam(params, 1, 2, -1).IsArray());
  EXPECT_EQ(GetVarParam(params, 1, 99, 0).AsString(), "");  // last item, Null -> empty text
  EXPECT_TRUE(GetVarParam(params, 1, 99, -1).IsNull());
  // Only the mark: every part clamps to the mark itself.
  Variant only_mark = Arr({Variant("job"), List({})});
  // List({}) has high bound 0. Part 0 first becomes 1 and then clamps back to 0, the mark element
  // itself.
  EXPECT_EQ(GetVarParam(only_mark, 1, 0, -1).AsString(), std::string(ListMark));
}

// A Null or text at element 0 makes a plain pair, so `part` is used unclamped and part 2 is out of
// bounds. The sub-part rule still clamps, so sub_part 5 gives "y".
TEST(GetVarParamTest, PlainPairDoesNotClamp) {
  Variant params = Arr({Variant("job"), Arr({Variant("b"), Arr({Variant("x"), Variant("y")})})});
  EXPECT_EQ(GetVarParam(params, 1, 0, -1).AsString(), "b");
  EXPECT_EQ(GetVarParam(params, 1, 1, 5).AsString(), "y");
  EXPECT_THROW(GetVarParam(params, 1, 2, -1), VariantBoundsError);
  // The empty row has no element that clamping could land on, so sub_part 0 still raises the
  // bounds error.
  Variant empty_row = Arr({Variant("job"), Arr({Variant("b"), Arr({})})});
  EXPECT_THROW(GetVarParam(empty_row, 1, 1, 0), VariantBoundsError);
  Variant null_begin = Arr({Variant("job"), Arr({Variant::Null(), Variant("9")})});
  EXPECT_EQ(GetVarParam(null_begin, 1, 0, -1).type(), VarType::kNull);
  EXPECT_EQ(GetVarParam(null_begin, 1, 0, 0).AsString(), "");
  EXPECT_EQ(GetVarParam(null_begin, 1, 1, -1).AsString(), "9");
  // MarkOf must convert element 0 to text; for a nested array that conversion throws before `part`
  // is looked at.
  Variant nested_mark = Arr({Variant("job"), Arr({Arr({}), Variant("b")})});
  EXPECT_THROW(GetVarParam(nested_mark, 1, 1, -1), VariantConvertError);
}

}  // namespace
}  // namespace qrv
