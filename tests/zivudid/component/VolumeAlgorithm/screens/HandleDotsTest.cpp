// The volume boxes' handles: the rows a round dot fills, the square and the
// corner mark, and placing each by the point it marks.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>

#include "zivudid/component/imaging/views/HHandleDots.h"

namespace {

// Each row's leftmost and rightmost point, as drawn.
std::map<int32_t, std::pair<int32_t, int32_t>> RowsOf(const HBitPattern& p) {
  std::map<int32_t, std::pair<int32_t, int32_t>> rows;
  for (int32_t i = 0; i < p.GetPointCount(); ++i) {
    const HPatternPoint q = p.GetPoint(i);
    // The first point of a row opens the entry with both ends at its column, and later points only
    // widen it. Order and repeats of points therefore don't matter, and a gap inside a row doesn't
    // show.
    auto [it, fresh] = rows.try_emplace(q.y, q.x, q.x);
    if (!fresh) it->second = {std::min(it->second.first, int32_t{q.x}), std::max(it->second.second, int32_t{q.x})};
  }
  return rows;
}

TEST(HandleDots, ACircleFillsRowsNarrowingByTheRoundedRootAwayFromItsMiddle) {
  using Rows = std::map<int32_t, std::pair<int32_t, int32_t>>;
  struct Case {
    int32_t size;
    // Maps a row to its first and last drawn column, both included. With size 9, row 99 is one off
    // the middle: root 15 rounds to 4, so it runs from 100 - 4 = 96 to 100 + 4 - 1 = 103. The
    // middle row alone reaches 104.
    Rows rows;
  } cases[] = {
      // Radius 1 or less: the middle line alone. A line's end on the
      // rectangle's right edge lies outside the pattern.
      {2, {{100, {99, 100}}}},
      {3, {{100, {99, 101}}}},
      // Radius 4: half-widths 4 (root 15), 3 (root 12), 3 (root 7) above and below.
      {9,
       {{97, {97, 102}}, {98, {97, 102}}, {99, {96, 103}}, {100, {96, 104}}, {101, {96, 103}}, {102, {97, 102}},
        {103, {97, 102}}}},
  };
  for (const Case& c : cases) {
    const HCircleDot dot(nullptr, 1, 100, 100, c.size);
    EXPECT_EQ(RowsOf(dot), c.rows) << "size " << c.size;
  }
}

TEST(HandleDots, ASquareFillsEachRowAndACornerDrawsItsTwoArms) {
  // An even size has no middle pixel: 10 - 4 / 2 = 8 is the first row and column, and 12 is
  // already outside.
  const HQuadrateDot square(nullptr, 1, 10, 10, 4);
  EXPECT_EQ(RowsOf(square), (std::map<int32_t, std::pair<int32_t, int32_t>>{
                                 {8, {8, 11}}, {9, {8, 11}}, {10, {8, 11}}, {11, {8, 11}}}))
      << "rows top to bottom - 1";

  struct Case {
    // The side of the marked point (50, 60) on which the rectangle lies. Its right and bottom
    // edges are exclusive, so a mark going left or up draws its arms at 49 or 59, one short of the
    // point.
    bool right, down;
    HRect rect;
    int32_t armRow, armColumn;
  } cases[] = {
      {false, false, HRect(42, 52, 50, 60), 59, 49},
      {true, true, HRect(50, 60, 58, 68), 60, 50},
      {true, false, HRect(50, 52, 58, 60), 59, 50},
  };
  for (const Case& c : cases) {
    const std::string what = std::string(c.right ? "right" : "left") + (c.down ? " down" : " up");
    const HCorner corner(nullptr, 1, 50, 60, 8, c.right, c.down);
    EXPECT_EQ(corner.GetRect(), c.rect) << what;
    EXPECT_EQ(corner.CornerPoint(), HPoint(50, 60)) << what;
    const auto rows = RowsOf(corner);
    // Stops here when the row is missing, since at() below would throw.
    ASSERT_TRUE(rows.count(c.armRow)) << what;
    EXPECT_EQ(rows.at(c.armRow), std::make_pair(c.rect.left, c.rect.right - 1)) << what << ": the level arm";
    int32_t onColumn = 0;
    for (int32_t i = 0; i < corner.GetPointCount(); ++i) onColumn += corner.GetPoint(i).x == c.armColumn;
    // Counts points, not distinct rows, so a pixel listed by both arms where they meet may raise
    // the count above the height.
    EXPECT_GE(onColumn, c.rect.Height()) << what << ": the upright arm";
    for (int32_t i = 0; i < corner.GetPointCount(); ++i) {
      const HPatternPoint q = corner.GetPoint(i);
      EXPECT_TRUE(q.x == c.armColumn || q.y == c.armRow) << what << ": a point off both arms";
    }
  }
}

TEST(HandleDots, EachIsPlacedByThePointItMarksAndTakesItsPointsAlong) {
  HCircleDot dot(nullptr, 1, 20, 20, 9);
  const auto before = RowsOf(dot);
  dot.MoveCentreTo(100, 100);
  EXPECT_EQ(dot.GetRect().left, 96);
  EXPECT_EQ(dot.GetRect().top, 96);
  EXPECT_EQ(dot.Centre(), HPoint(100, 100));
  const auto after = RowsOf(dot);
  ASSERT_EQ(after.size(), before.size());
  // The top row goes from 17 to 97, the same 80 as the centre; had only the rectangle moved, the
  // difference would be 0.
  EXPECT_EQ(after.begin()->first - before.begin()->first, 80) << "the drawn points did not move with the dot";

  HCorner corner(nullptr, 2, 50, 60, 8, false, true);
  corner.MoveCornerTo(200, 100);
  // Left and down of the point: x from 200 - 8 to 200, y from 100 to 100 + 8.
  EXPECT_EQ(corner.GetRect(), HRect(192, 100, 200, 108));
  EXPECT_EQ(corner.CornerPoint(), HPoint(200, 100));
}

}  // namespace
