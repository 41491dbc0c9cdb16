// Layout records and parameter-area descriptions: the bar geometry with and
// without the layout file's sizes, the descriptions' heights and cells, and
// copies that keep their own tables.
#include <gtest/gtest.h>

#include <string>

#include "src/kernel/HProjectOption.h"
#include "zivudid/component/imaging/views/HViewLayoutRecords.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"

namespace {

class LayoutRecordsTest : public ::testing::Test {
 protected:
  // The layout file is a singleton and a key that is not set reads as 0, so each test starts from
  // empty and sets just the keys it is about.
  void SetUp() override { HLayoutInfoFile::Instance().Clear(); }
  void TearDown() override {
    HLayoutInfoFile::Instance().Clear();
    // The rows test sets option 5, which changes the caption texts; it is put back so that later
    // tests see the short ones.
    HProjectOption::GetInstance().SetNumber(5, 0);
  }
  static void Set(const char* key, int32_t value) { HLayoutInfoFile::Instance().SetValue(key, value); }
};

// The defaulted comparison lets one EXPECT_EQ check all four numbers of a place at once.
struct Rect {
  int32_t x, y, width, height;
  bool operator==(const Rect&) const = default;
};
Rect RectOf(const HItemLayout& i) { return {i.x, i.y, i.width, i.height}; }

TEST_F(LayoutRecordsTest, ColourBarFallsBackOnBuiltInSizesOnlyWithoutAColourWidth) {
  HColorBarLayout bar;
  SetColorBarGeometry(bar, 0);
  // The built-in parts join without gaps: the gray bar starts at 11, where the colour bar ends,
  // and the bottom label at 20 + 128 = 148.
  EXPECT_EQ(RectOf(bar.colorBar), (Rect{0, 20, 11, 128}));
  EXPECT_EQ(RectOf(bar.grayBar), (Rect{11, 20, 5, 128}));
  EXPECT_EQ(RectOf(bar.topLabel), (Rect{0, 0, 36, 20}));
  EXPECT_EQ(RectOf(bar.bottomLabel), (Rect{0, 148, 36, 20}));
  EXPECT_EQ(bar.topLabel.vAlign, 2);
  EXPECT_EQ(bar.bottomLabel.vAlign, 0);
  SetColorBarGeometry(bar, 2);
  // The second argument moves the whole bar down by 173 for each step, so 2 gives 20 + 346 = 366.
  EXPECT_EQ(RectOf(bar.colorBar), (Rect{0, 20 + 2 * 173, 11, 128}));

  // A colour width without a height: the height is the file's 0.
  Set("COLOR_BAR_WIDTH", 14);
  Set("COMBO_BAR_LEFT", 700);
  Set("COMBO_BAR_TOP", 50);
  SetColorBarGeometry(bar, 0);
  EXPECT_EQ(RectOf(bar.colorBar), (Rect{700, 50, 14, 0}));
  // The gray bar still follows the colour bar, at 700 + 14 = 714; its width is 0 because no gray
  // width was set.
  EXPECT_EQ(RectOf(bar.grayBar), (Rect{714, 50, 0, 0}));
}

// The two functions test different keys. With a colour width of 0 the colour bar ignores the
// file's height of 100, while the gray scale uses it because its own width is 6.
TEST_F(LayoutRecordsTest, GrayScaleTestsTheGrayWidthNotTheColourWidth) {
  Set("COLOR_BAR_WIDTH", 0);
  Set("GRAY_BAR_WIDTH", 6);
  Set("COLOR_BAR_HEIGHT", 100);
  Set("COLOR_BAR_LABEL_HEIGHT", 10);
  HColorBarLayout bar;
  SetColorBarGeometry(bar, 0);
  EXPECT_EQ(RectOf(bar.colorBar), (Rect{0, 20, 11, 128}));
  HItemLayout gray;
  gray.visible = true;
  SetGrayScaleGeometry(gray);
  EXPECT_EQ(RectOf(gray), (Rect{0, 10, 6, 100}));
  EXPECT_TRUE(gray.visible);
  Set("GRAY_BAR_WIDTH", 0);
  SetGrayScaleGeometry(gray);
  // Once the gray width is 0 the built-in place comes back whole, though the height and label
  // height are still in the file.
  EXPECT_EQ(RectOf(gray), (Rect{0, 20, 16, 128}));
}

TEST_F(LayoutRecordsTest, ACopiedRecordOwnsItsTablesAndTexts) {
  HBImageViewLayout original;
  ASSERT_EQ(original.depthAxis.demarcation.size(), 13u);
  EXPECT_EQ(original.depthAxis.demarcation.front().lower, 0.0f);
  EXPECT_EQ(original.depthAxis.demarcation.back().upper, 10000.0f);
  // The copy is changed in a table entry, a text and a list's length; storage shared between the
  // records would show at least one of these in the original.
  HBImageViewLayout copy = original;
  copy.depthAxis.demarcation[0].step = 7;
  copy.bParams.title.text = "[B2]";
  copy.bParams.separators.emplace_back();
  EXPECT_EQ(original.depthAxis.demarcation[0].step, 0.05f);
  EXPECT_EQ(original.bParams.title.text, "[B]");
  EXPECT_TRUE(original.bParams.separators.empty());
}

TEST_F(LayoutRecordsTest, DescriptionHeightsFollowCaptionAndFooter) {
  struct Case {
    const char* name;
    // Each description is kept by value as the common record, which is enough here: the height,
    // the visibility and the caption belong to that part.
    HItemSpecRecord spec;
    int32_t totalHeight;
    bool titled;
  };
  const Case cases[] = {
      {"B", HBParaAreaSpec{}, 142, true},          {"zoom", HZoomParaAreaSpec{}, 54, false},
      {"ECG", HEcgParaAreaSpec{}, 32, true},       {"wide zoom", HWVZoomParaAreaSpec{}, 32, false},
      {"PW", HPwParaAreaSpec{}, 164, true},        {"CW mark", HCwMarkParaAreaSpec{}, 54, true},
      {"deliver", HDeliverParaViewSpec{}, 230, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(c.spec.visible);
    EXPECT_EQ(c.spec.totalHeight, c.totalHeight);
    EXPECT_EQ(c.spec.title.visible, c.titled);
    if (!c.titled) {
      EXPECT_EQ(RectOf(c.spec.title), (Rect{0, 0, 0, 0}));
    }
  }
  HBParaAreaSpec b;
  b.ShowFooter(false);
  // The footer takes 10 and the caption 22, so the B area's 142 falls to 132 and then to 110,
  // which is five rows of 22.
  EXPECT_EQ(b.totalHeight, 132);
  b.ShowTitle(false);
  EXPECT_EQ(b.totalHeight, 110);
  EXPECT_FALSE(b.title.visible);
}

TEST_F(LayoutRecordsTest, RowsLieAtTheirPlacesWithTheirCaptions) {
  // The width has to be set before a description is built, because the constructor works out the
  // cells from it.
  Set("PARAM_AREA_DOCK_WIDTH", 200);
  HBParaAreaSpec b;
  EXPECT_EQ(RectOf(b.frequencyItem), (Rect{0, 22, 200, 22}));
  EXPECT_EQ(b.depthItem.y, 110);
  EXPECT_EQ(b.frameRateItem.decimals, 0);
  EXPECT_FALSE(b.spareItem.visible);
  EXPECT_EQ(b.frequencyItem.text, "Freq");
  HProjectOption::GetInstance().SetNumber(5, 1);
  // Without a translation the key shows as it is, suffix and all.
  EXPECT_EQ(HBParaAreaSpec{}.frequencyItem.text, "Frequency#01");

  HCwParaAreaSpec cw;
  ASSERT_EQ(cw.separators.size(), 1u);
  // The separator is 7 wide, so each half gets (200 - 7) / 2 = 96 and the right half starts at 96
  // + 7 = 103. It ends at 199; the odd pixel stays unused.
  EXPECT_EQ(RectOf(cw.separators[0]), (Rect{96, 22, 7, 22}));
  EXPECT_EQ(RectOf(cw.blankItem), (Rect{0, 22, 96, 22}));
  EXPECT_EQ(RectOf(cw.gItem), (Rect{103, 22, 96, 22}));
  EXPECT_EQ(cw.prfItem.unitText, "k");

  HVolumeRenderParaAreaSpec volume;
  ASSERT_EQ(volume.separators.size(), 2u);
  EXPECT_EQ(volume.bItem.y, 66);
  // Rows are 22 apart, so 132 is the seventh line counting the caption, and x 103 puts the item in
  // the right half.
  EXPECT_EQ(volume.zItem.y, 132);
  EXPECT_EQ(volume.zItem.x, 103);
  EXPECT_EQ(volume.qualityNames[2], "Volume Quality Mid");
}

TEST_F(LayoutRecordsTest, CellWidthsNeverGoBelowNothing) {
  // Widths of 0 and 5 are less than the separator's 7, so taking it off without a lower bound
  // would give a negative cell.
  for (int32_t width : {0, 5, 13}) {
    SCOPED_TRACE(width);
    Set("PARAM_AREA_DOCK_WIDTH", width);
    HCwParaAreaSpec cw;
    // The cast makes a wrapped width visible: -3 held in an unsigned 16-bit field would read as
    // 65533 and pass a plain check against 0.
    EXPECT_GE(static_cast<int16_t>(cw.blankItem.width), 0);
    EXPECT_EQ(cw.blankItem.width, ParaItemHalfWidth());
    EXPECT_GE(ParaItemThirdWidth(), 0);
  }
  // The loop leaves the width at 13, so it is set again; the width functions read the file on each
  // call.
  Set("PARAM_AREA_DOCK_WIDTH", 0);
  EXPECT_EQ(ParaItemHalfWidth(), 0);
  EXPECT_EQ(ParaItemThirdWidth(), 0);
}

}  // namespace
