// The M and anatomical M records beyond the shared rules: the M trace
// block's exact length, the focus index, the anatomical M line set.
#include <gtest/gtest.h>

#include <cstring>

#include "ImgRecordHarness.h"
#include "zivudid/component/imaging/image/HImgParaRecordM.h"

namespace {

// Checks the M records where length, bit position or exact equality matters. Stored groups are
// altered in memory or sent through a file, then read into a fresh record and compared with the
// source. A failed read may still have changed the record, so the tests look at the contents as
// well as the result.
TEST(MDispRecord, AShortTraceBlockFillsItsStartAndFailsTheRead) {
  HMDispParaRec r;
  HDataSet set(TAG_KIND_INT);
  ASSERT_TRUE(r.WriteElement(&set, 2));
  HElement* g = FindIntTagGroup(&set, 2);
  ASSERT_TRUE(g->RemoveChild(HIntIDTag(9)));
  std::vector<uint8_t> short1000(1000, 0xAB);
  ASSERT_TRUE(AddIntTagValue(short1000.data(), 1000, 9, g));
  HMDispParaRec back;
  // Marks the first byte past the 1000 supplied, to show that the read stops there.
  back.trace[1000] = 0x11;
  EXPECT_FALSE(back.ReadElement(&set, 2));
  EXPECT_EQ(back.trace[999], 0xAB);
  EXPECT_EQ(back.trace[1000], 0x11);
}

TEST(MImgRecord, FocusIndexIsTheLowestZone) {
  struct Case {
    intptr_t mask;
    int32_t index;
    intptr_t query;
  } cases[] = {{0, 0, 1}, {0b1, 0, 1}, {0b1100, 2, 4}, {static_cast<intptr_t>(0x80000000u), 31, intptr_t{1} << 31}};
  // The query returns the lowest zone as a mask: 0b1100 has bit 2 lowest, so index 2 and 1 << 2 =
  // 4. An empty mask counts as zone 0.
  for (const Case& c : cases) {
    HMImgParaRec r;
    ASSERT_TRUE(r.SetByParaId(1894, c.mask));
    EXPECT_EQ(r.bFocusIndex, c.index) << c.mask;
    intptr_t out = 0;
    ASSERT_TRUE(r.Query(24395, out));
    EXPECT_EQ(out, c.query) << c.mask;
  }
}

TEST(AMDispRecord, LineSetsTravelWholeAndCompare) {
  HAMDispParaRec r;
  AnatomicMMarkInfo lines;
  lines.enabled = 1;
  lines.activeIndex = 1;
  lines.lines[1] = {1, 2, 1, 42.5f, {{-3.5, 10.0}, {4.25, 40.0}, {0.375, 25.0}}};
  lines.lines[2] = {1, 0, 0, 7.25f, {{1.0, 2.0}, {3.0, 4.0}, {2.0, 3.0}}};
  ASSERT_TRUE(r.SetByParaId(2447, reinterpret_cast<intptr_t>(&lines)));
  EXPECT_TRUE(r.SetByParaId(2360, 0));  // none: the lines stay
  EXPECT_EQ(r.lineSet, lines);
  HAMDispParaRec back;
  ASSERT_TRUE(RoundTripThroughFile(r, back, 2));
  EXPECT_EQ(back.lineSet, lines);
  EXPECT_TRUE(back.IsEqual(r));
  back.lineSet.lines[2].length = 7.0f;
  EXPECT_FALSE(back.IsEqual(r));
  // Restores the full set so that the moved point below is the only difference.
  back.lineSet = lines;
  back.lineSet.lines[1].points[1].x = 4.0;
  EXPECT_FALSE(back.IsEqual(r)) << "a moved end is another line";
  back.Reset();
  EXPECT_EQ(back.lineSet, AnatomicMMarkInfo{});
}

}  // namespace
