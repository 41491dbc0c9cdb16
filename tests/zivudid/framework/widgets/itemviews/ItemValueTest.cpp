// Values of the item views: the sort order over every kind and the write-back
// of edited text, and the range arithmetic of selections.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zivudid/framework/commontool/HDateTime.h"
#include "zivudid/framework/widgets/HItemData.h"
#include "zivudid/framework/widgets/HItemSelectionModel.h"
#include "zivudid/framework/widgets/HTreeModel.h"

namespace {

// The slots are fixed: 1 to 3 text, 4 and 5 integers, 6 and 7 booleans, 8 and 9 dates, 10 and 11
// times, 12 a date with time, 13 a thumbnail name. The sorting test picks pairs by these numbers,
// lower value first, so a new kind belongs at the end.
std::vector<HVariant> OneOfEveryKind() {
  const HDate d1(HDate::kFirstDay + 1), d2(HDate::kFirstDay + 2);
  const HTime t1(1000), t2(2000);
  const HDateTime dt(d1, t1);
  std::vector<HVariant> v(14);
  v[1].SetText("a");
  v[2].SetText("b");
  v[3].SetText2("B");
  v[4].SetInt(-3);
  v[5].SetInt(4);
  v[6].SetBool(false);
  v[7].SetBool(true);
  v[8] = HVariant(&d1);
  v[9] = HVariant(&d2);
  v[10] = HVariant(&t1);
  v[11] = HVariant(&t2);
  v[12].SetDateTime(&dt, 0);
  v[13].SetThumbnailName("x.MFR");
  return v;  // v[0] stays empty
}

// std::sort has undefined behaviour without a strict weak order. All 14 x 14 x 14 triples are
// tried, because a break in transitivity takes three values to show.
TEST(ItemValueTest, SortingIsAStrictWeakOrderOverMixedAndEmptyValues) {
  const std::vector<HVariant> v = OneOfEveryKind();
  const size_t n = v.size();
  // Equivalence: neither sorts before the other.
  auto equivalent = [&](size_t a, size_t b) {
    return !HVariant::SortsBefore(v[a], v[b]) && !HVariant::SortsBefore(v[b], v[a]);
  };
  for (size_t a = 0; a < n; ++a) {
    EXPECT_FALSE(HVariant::SortsBefore(v[a], v[a])) << a;
    for (size_t b = 0; b < n; ++b) {
      if (HVariant::SortsBefore(v[a], v[b])) {
        EXPECT_FALSE(HVariant::SortsBefore(v[b], v[a])) << a << " " << b;
      }
      for (size_t c = 0; c < n; ++c) {
        if (HVariant::SortsBefore(v[a], v[b]) && HVariant::SortsBefore(v[b], v[c])) {
          EXPECT_TRUE(HVariant::SortsBefore(v[a], v[c])) << a << " " << b << " " << c;
        }
        // Ties must carry over as well: if one value tied with two that do not tie with each
        // other, the order would not be a weak one.
        if (equivalent(a, b) && equivalent(b, c)) {
          EXPECT_TRUE(equivalent(a, c)) << a << " " << b << " " << c;
        }
      }
    }
  }
  // Empty values first; values of one kind in their own order.
  for (size_t a = 1; a < n; ++a) EXPECT_TRUE(HVariant::SortsBefore(v[0], v[a])) << a;
  EXPECT_TRUE(HVariant::SortsBefore(v[1], v[2]));
  EXPECT_TRUE(HVariant::SortsBefore(v[4], v[5]));
  EXPECT_TRUE(HVariant::SortsBefore(v[8], v[9]));
  EXPECT_TRUE(HVariant::SortsBefore(v[10], v[11]));
}

TEST(ItemValueTest, EditedTextIsWrittenBackInTheCellsOwnKind) {
  struct Case {
    int32_t kind;
    const char* text;
    bool accepted;
    int32_t kindAfter;
    const char* shown;
  };
  // A refused text leaves kind and value as they were, which is why 1 is still shown after 4x. The
  // whole text must be a number, and 99999999999 is refused although it is all digits, being past
  // the 32-bit limit of 2147483647. A null in the last column skips the text comparison.
  const Case cases[] = {
      {VariantEmpty, "new", true, VariantText, "new"},  {VariantText, "7", true, VariantText, "7"},
      {VariantInt, "42", true, VariantInt, "42"},       {VariantInt, "-5", true, VariantInt, "-5"},
      {VariantInt, "4x", false, VariantInt, "1"},       {VariantInt, "99999999999", false, VariantInt, "1"},
      {VariantBool, "0", true, VariantBool, nullptr},   {VariantBool, "yes", false, VariantBool, nullptr},
      {VariantThumb, "a", false, VariantThumb, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " " + c.text);
    HVariant v;
    if (c.kind == VariantText) v.SetText("old");
    if (c.kind == VariantInt) v.SetInt(1);
    // Starts at true so that an accepted 0 is a visible change.
    if (c.kind == VariantBool) v.SetBool(true);
    if (c.kind == VariantThumb) v.SetThumbnailName("x.MFR");
    EXPECT_EQ(v.SetFromText(c.text), c.accepted);
    EXPECT_EQ(v.Kind(), c.kindAfter);
    if (c.shown) {
      EXPECT_STREQ(v.ToString(), c.shown);
    }
    if (c.kind == VariantBool) {
      EXPECT_EQ(v.Value(), c.accepted ? 0 : 1);
    }
  }
}

TEST(ItemValueTest, RangesIntersectAndSubtractUnderOneParent) {
  HTreeModel model(nullptr);
  model.SetHeaderData(4, 0, HVariant("e"), ROLE_DISPLAY);  // five columns
  ASSERT_TRUE(model.InsertRows(0, 6, HModelIndex()));
  ASSERT_TRUE(model.InsertRows(0, 2, model.Index(0, 0, HModelIndex())));
  const HModelIndex top;
  // The arguments are top row, left column, bottom row, right column.
  auto range = [&](int32_t r0, int32_t c0, int32_t r1, int32_t c1, const HModelIndex& p) {
    return HItemSelectionRange(model.Index(r0, c0, p), model.Index(r1, c1, p));
  };
  const HItemSelectionRange a = range(1, 0, 3, 1, top), b = range(2, 1, 5, 4, top);
  EXPECT_TRUE(a.Intersects(b));
  // Rows 1 to 3 and 2 to 5 share 2 and 3; columns 0 to 1 and 1 to 4 share column 1.
  const HItemSelectionRange both = a.Intersected(b);
  EXPECT_EQ(both.Top(), 2);
  EXPECT_EQ(both.Bottom(), 3);
  EXPECT_EQ(both.Left(), 1);
  EXPECT_EQ(both.Right(), 1);
  // Its numbers overlap those of a in row 1, yet its cells lie under row 0, and ranges with
  // different parents have nothing in common.
  const HItemSelectionRange child = range(0, 0, 1, 1, model.Index(0, 0, top));
  EXPECT_FALSE(a.Intersects(child));
  EXPECT_FALSE(a.Intersected(child).IsValid());

  // The middle of a 3 x 3 block leaves four bands, top to bottom.
  const std::vector<HItemSelectionRange> rest = range(1, 1, 3, 3, top).Subtract(range(2, 2, 2, 2, top));
  ASSERT_EQ(rest.size(), 4u);
  // Top, left, bottom, right. The full-width rows above and below take the corners, so the side
  // bands are one cell each and no cell appears twice: 3 + 1 + 1 + 3 = 8 of 9.
  const int32_t expected[4][4] = {{1, 1, 1, 3}, {2, 1, 2, 1}, {2, 3, 2, 3}, {3, 1, 3, 3}};
  for (size_t i = 0; i < rest.size(); ++i) {
    EXPECT_EQ(rest[i].Top(), expected[i][0]) << i;
    EXPECT_EQ(rest[i].Left(), expected[i][1]) << i;
    EXPECT_EQ(rest[i].Bottom(), expected[i][2]) << i;
    EXPECT_EQ(rest[i].Right(), expected[i][3]) << i;
  }
  EXPECT_TRUE(a.Subtract(a).empty());
  // Row 5 does not touch rows 1 to 3, so nothing is cut and one range stays.
  EXPECT_EQ(a.Subtract(range(5, 3, 5, 4, top)).size(), 1u);
}

TEST(TreeModelColumnsTest, InsertedColumnsKeepEveryCaptionOverItsValues) {
  HTreeModel model(nullptr);
  for (int32_t c = 0; c < 3; ++c)
    model.SetHeaderData(c, 0, HVariant(std::string(1, static_cast<char>('a' + c)).c_str()), ROLE_DISPLAY);
  model.InsertRows(0, 1, HModelIndex());
  for (int32_t c = 0; c < 3; ++c)
    model.SetData(model.Index(0, c, HModelIndex()), HVariant(std::string(1, static_cast<char>('A' + c)).c_str()),
                  ROLE_DISPLAY, false);
  // Captions and cells must shift alike. abc becomes -abc, then -a-bc, since position 2 of the
  // second call already counts the column added by the first.
  EXPECT_TRUE(model.InsertColumns(0, 1, HModelIndex()));
  EXPECT_TRUE(model.InsertColumns(2, 1, HModelIndex()));
  EXPECT_FALSE(model.InsertColumns(9, 1, HModelIndex()));  // past the end
  // Each column's caption is the lower case of its value; the new ones are empty.
  ASSERT_EQ(model.ColumnCount(HModelIndex()), 5);
  std::string captions, values;
  for (int32_t c = 0; c < 5; ++c) {
    HVariant caption, value;
    model.HeaderData(caption, c, 0, ROLE_DISPLAY);
    model.Data(model.Index(0, c, HModelIndex()), value, ROLE_DISPLAY);
    // An unset value and an empty text both show as a dash, so either is accepted for a new
    // column.
    captions += caption.IsEmpty() || !*caption.ToString() ? "-" : caption.ToString();
    values += value.IsEmpty() || !*value.ToString() ? "-" : value.ToString();
  }
  EXPECT_EQ(captions, "-a-bc");
  EXPECT_EQ(values, "-A-BC");
}

}  // namespace
