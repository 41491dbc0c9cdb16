// The colour legend: which bars exist where, what its scale labels say, and
// which map a click on a bar steps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeViewImage.h"
#include "src/kernel/HObject.h"
#include "zivudid/framework/arch/HChangeBatch.h"
#include "zivudid/component/imaging/views/HComboColorBar.h"
#include "zivudid/component/imaging/views/HParamViewItems.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"

namespace {

// Turns the object's right and bottom edges into a width and a height, so that a drawn rectangle
// compares directly with the {x, y, width, height} literals the tests write.
HBarRect RectOf(const HGraphObject* o) {
  const HRect& r = o->GetRect();
  return {r.left, r.top, r.Width(), r.Height()};
}

// A join needs a whole shared edge: equal rows side by side, or equal columns stacked. Colour at x
// 0 with width 11 ends where gray starts at x 11, giving width 11 + 5 = 16. In "corner only" gray
// starts at (11, 148), exactly the colour bar's far corner, so no side is shared. In "same column,
// apart" gray ends at row 60 and colour starts at 61, and that one-row gap is enough to return
// nullopt.
TEST(MergedBarRect, BarsThatTouchInAColumnOrARowJoin) {
  struct Case {
    const char* name;
    HBarRect gray, colour;
    std::optional<HBarRect> merged;
  };
  const Case cases[] = {
      {"colour left of gray", {11, 20, 5, 128}, {0, 20, 11, 128}, HBarRect{0, 20, 16, 128}},
      {"gray left of colour", {0, 20, 5, 128}, {5, 20, 11, 128}, HBarRect{0, 20, 16, 128}},
      {"colour above gray", {0, 60, 8, 40}, {0, 20, 8, 40}, HBarRect{0, 20, 8, 80}},
      {"gray above colour", {0, 20, 8, 40}, {0, 60, 8, 40}, HBarRect{0, 20, 8, 80}},
      {"corner only", {11, 148, 5, 128}, {0, 20, 11, 128}, std::nullopt},
      {"same column, apart", {0, 20, 8, 40}, {0, 61, 8, 40}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MergedBarRect(c.gray, c.colour), c.merged);
  }
}

// The expected entry is entries - 1 - row * entries / height, with the fraction dropped only after
// the subtraction. Row 1 of 200 gives 255 - 1.28 = 253.72, so 253; dividing in whole numbers first
// would give 254. A height of 0 must yield entry 0 without dividing.
TEST(MapBarEntry, RowsSpreadTheMapFromItsLastEntryDown) {
  struct Case {
    int32_t row, height, entries, entry;
  };
  const Case cases[] = {
      {0, 128, 256, 255}, {127, 128, 256, 1},  // two entries a row
      {199, 200, 64, 0},                       // 63 - 63.68 stops at the first entry
      {1, 200, 256, 253},                      // 255 - 1.28, truncated
      {0, 1, 256, 255},   {5, 0, 256, 0},      // no rows to spread over
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.row << " of " << c.height << ", " << c.entries << " entries");
    EXPECT_EQ(MapBarEntry(c.row, c.height, c.entries), c.entry);
  }
}

// For most kinds the first letter decides, but a capital V needs a second letter: R or r gives 1,
// V or v gives 4, and V alone gives 0. The leading V is case-sensitive, so "vR" is 0, while the
// second letter is not. Empty and null names both count as kind 0.
TEST(ColorMapKind, NamesClassifyByTheirFirstLetters) {
  struct Case {
    const char* name;
    int32_t kind;
  };
  for (const Case& c : {Case{"Default", 3}, Case{"power2", 2}, Case{"Q1", 5}, Case{"VRainbow", 1},
                        Case{"Vr", 1}, Case{"VVel", 4}, Case{"Vv", 4}, Case{"vR", 0}, Case{"V", 0},
                        Case{"", 0}, Case{nullptr, 0}}) {
    SCOPED_TRACE(c.name ? c.name : "none");
    EXPECT_EQ(ColorMapKind(c.name), c.kind);
  }
}

class ComboColorBarTest : public ::testing::Test {
 protected:
  // The layout file is one shared instance, so sizes set by another test would otherwise still be
  // there when the built-in places are checked.
  void SetUp() override { HLayoutInfoFile::Instance().Clear(); }
  // Makes all three parts visible and fills in the built-in geometry: colour at x 0 with width 11,
  // gray beside it at x 11 with width 5. Tests take a fresh copy and change only what they need.
  static HComboColorBar::Layout DefaultLayout() {
    HComboColorBar::Layout layout;
    layout.bars.grayBar.visible = layout.bars.colorBar.visible = layout.bars.barItem.visible = true;
    SetColorBarGeometry(layout.bars, 0);
    return layout;
  }

  FakeViewImage image{3737, 0};
  HGraphGroup view{nullptr, -1, 0, 0, 1368, 768};
};

// One legend goes through every stage, so each step also checks that nothing is left over from the
// one before. Without colour the gray bar covers 11 + 5 = 16 columns from x 0.
TEST_F(ComboColorBarTest, WithoutColourTheGrayBarTakesBothPlacesAndTheLabelsHide) {
  HComboColorBar legend(&view, -1, &image.face, DefaultLayout());
  ASSERT_NE(legend.GetGrayBar(), nullptr);
  EXPECT_EQ(legend.GetColorBar(), nullptr);
  EXPECT_EQ(RectOf(legend.GetGrayBar()), (HBarRect{0, 20, 16, 128}));
  EXPECT_FALSE(legend.IsTopLabelVisible());
  EXPECT_FALSE(legend.IsBottomLabelVisible());

  // A layout that keeps each bar in its own place does not merge.
  HComboColorBar::Layout own = DefaultLayout();
  own.colorBarFlag1 = true;
  legend.ApplyLayout(own);
  EXPECT_EQ(RectOf(legend.GetGrayBar()), (HBarRect{11, 20, 5, 128}));

  // Colour on: both bars at their built-in places, labels shown.
  image.face.colorKind = 1;
  legend.ApplyLayout(DefaultLayout());
  ASSERT_NE(legend.GetColorBar(), nullptr);
  EXPECT_EQ(RectOf(legend.GetColorBar()), (HBarRect{0, 20, 11, 128}));
  EXPECT_EQ(RectOf(legend.GetGrayBar()), (HBarRect{11, 20, 5, 128}));
  EXPECT_EQ(RectOf(legend.GetTopLabel()), (HBarRect{0, 0, 36, 20}));
  EXPECT_TRUE(legend.IsTopLabelVisible());
  EXPECT_TRUE(legend.IsBottomLabelVisible());

  // Colour off again: the colour bar goes.
  image.face.colorKind = 0;
  // A refresh takes no layout: it reads the colour kind from the face again and places the bars by
  // the layout applied last. Bars can come and go here, so the test fetches them anew after each
  // call instead of keeping pointers.
  legend.RefreshBars();
  EXPECT_EQ(legend.GetColorBar(), nullptr);
  EXPECT_EQ(RectOf(legend.GetGrayBar()), (HBarRect{0, 20, 16, 128}));

  // Colour switched on while the legend stands: a refresh brings the colour
  // bar and the labels back.
  image.face.colorKind = 1;
  legend.RefreshBars();
  ASSERT_NE(legend.GetColorBar(), nullptr);
  EXPECT_EQ(RectOf(legend.GetColorBar()), (HBarRect{0, 20, 11, 128}));
  EXPECT_EQ(RectOf(legend.GetGrayBar()), (HBarRect{11, 20, 5, 128}));
  EXPECT_TRUE(legend.IsTopLabelVisible());
  EXPECT_TRUE(legend.IsBottomLabelVisible());
}

// Inverting swaps the ends and changes their signs: 80 and -40 become 40 at the top and -80 at the
// bottom. Each colour kind has its own invert mail, 24995 for kind 1 and 25135 for kind 3. Large
// ends drop their fraction, so 120.7 prints as 120, while 0.75 rounds to 0.8. Hidden labels still
// hold their text, which is why the rows for kinds 2 and 4 expect both.
TEST_F(ComboColorBarTest, ScaleLabelsPrintTheScaleEnds) {
  struct Case {
    const char* name;
    int32_t kind;
    float upper, lower;
    int32_t invertQuery;
    const char* mapName;
    const char* top;
    const char* bottom;
    bool topShown, bottomShown;
  };
  const Case cases[] = {
      {"large ends print whole", 1, 120.7f, -120.7f, 0, "Default", "120", "-120", true, true},
      {"small ends print a decimal", 1, 0.75f, -0.5f, 0, "Default", "0.8", "-0.5", true, true},
      {"inverted colour", 1, 80, -40, 24995, "Default", "40.0", "-80.0", true, true},
      {"inverted tissue velocity", 3, 80, -40, 25135, "Default", "40.0", "-80.0", true, true},
      {"a velocity-rainbow map hides the bottom", 1, 80, -40, 0, "VRainbow", "80.0", "-40.0", true, false},
      {"a velocity-variance map keeps it", 1, 80, -40, 0, "Vvar", "80.0", "-40.0", true, true},
      {"power hides both", 2, 80, 0, 0, "Default", "80.0", "0.0", false, false},
      {"tissue energy hides both", 4, 80, 0, 0, "Default", "80.0", "0.0", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    image.face.colorKind = c.kind;
    image.face.upper = c.upper;
    image.face.lower = c.lower;
    image.face.mapName = c.mapName;
    image.invertQuery = c.invertQuery;
    // The face must be filled before this line, because the labels are checked straight after
    // construction with no refresh in between.
    HComboColorBar legend(&view, -1, &image.face, DefaultLayout());
    EXPECT_EQ(legend.GetTopLabel()->GetValueText(), c.top);
    EXPECT_EQ(legend.GetBottomLabel()->GetValueText(), c.bottom);
    EXPECT_EQ(legend.IsTopLabelVisible(), c.topShown);
    EXPECT_EQ(legend.IsBottomLabelVisible(), c.bottomShown);
  }
}

// A result of 0 means that a click has no map to step. For colour bars both the image id and the
// mode must qualify: 3737 gives 25133 in mode 3 but 0 in mode 5, and 3736 gives 0 even in mode 1.
// For gray bars the tissue mode matters to PW images, where 0, 1 and 2 give 25155, 25161 and 0.
TEST(MapBarParam, TheImageAndWhatItShowsNameTheMapAClickSteps) {
  struct Case {
    int32_t imageId, colourMode, param;
  };
  // M, B/colour and anatomical M images by colour mode; the synchronised
  // copy (3817) and the modes past tissue energy step nothing.
  for (const Case& c : {Case{3741, 2, 25011}, Case{3742, 1, 25010}, Case{3737, 3, 25133}, Case{3915, 4, 25138},
                        Case{3870, 1, 25010}, Case{3737, 0, 0}, Case{3737, 5, 0}, Case{3817, 1, 0},
                        Case{3736, 1, 0}, Case{3871, 1, 0}}) {
    SCOPED_TRACE(testing::Message() << c.imageId << " in colour mode " << c.colourMode);
    EXPECT_EQ(ColourFlowBarParam(c.imageId, c.colourMode), c.param);
  }
  struct Kind {
    int32_t kind, tissue, param;
  };
  for (const Kind& k : {Kind{IMG_PROXY_BC, 0, 24986}, Kind{IMG_PROXY_M, 0, 24987}, Kind{IMG_PROXY_PW, 0, 25155},
                        Kind{IMG_PROXY_PW, 1, 25161}, Kind{IMG_PROXY_PW, 2, 0}, Kind{IMG_PROXY_CW, 0, 25201},
                        Kind{IMG_PROXY_AM, 0, 25119}, Kind{IMG_PROXY_ECG, 0, 0}, Kind{IMG_PROXY_PANORAMIC, 0, 0}}) {
    SCOPED_TRACE(testing::Message() << "kind " << k.kind << ", tissue mode " << k.tissue);
    EXPECT_EQ(PseudoColorBarParam(k.kind, k.tissue), k.param);
  }
}

// How many change batches are open.
int g_batchDepth = 0;

// Adds click helpers and counts open change batches. The batch steps are global, so TearDown must
// remove them or later tests would go on changing the counter. The lambdas capture nothing, which
// is why the count lives at namespace scope.
class MapBarClickTest : public ComboColorBarTest {
 protected:
  void SetUp() override {
    ComboColorBarTest::SetUp();
    SetChangeBatchSteps([] { ++g_batchDepth; }, [] { --g_batchDepth; });
  }
  void TearDown() override { SetChangeBatchSteps(nullptr, nullptr); }
  static HMessage Mail() { return HMessage(nullptr, 0, 0, 0, 0); }
  void Left(HColorMapBar* bar) {
    HMessage down = Mail(), up = Mail();
    bar->OnLButtonDown(down);
    bar->OnLButtonUp(up);
  }
  // The pointer gives the right button's press alone.
  void Right(HColorMapBar* bar) {
    HMessage down = Mail();
    bar->OnRButtonDown(down);
  }
};

// Four clicks must leave exactly four queries in click order, so a left press and its release
// together send one. Param 2 steps forward and 1 back, data is the step count, and the mail id
// names the map: 24986 for the gray bar, 25011 for the colour bar in colour kind 2.
TEST_F(MapBarClickTest, LeftStepsToTheNextMapInABatchAndRightToThePreviousOne) {
  image.face.colorKind = 2;
  HComboColorBar legend(&view, -1, &image.face, DefaultLayout());
  ASSERT_NE(legend.GetColorBar(), nullptr);
  struct Seen {
    uint16_t op;
    int32_t mail;
    intptr_t count;
  };
  const auto seen = [&] {
    std::vector<Seen> out;
    for (const HImgParaQuery& q : image.queries) out.push_back({q.param, q.mailId, q.data});
    return out;
  };
  Left(legend.GetGrayBar());
  Right(legend.GetGrayBar());
  Left(legend.GetColorBar());
  Right(legend.GetColorBar());
  const std::vector<Seen> got = seen();
  ASSERT_EQ(got.size(), 4u);
  const Seen want[] = {{2, 24986, 1}, {1, 24986, 1}, {2, 25011, 1}, {1, 25011, 1}};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].op, want[i].op);
    EXPECT_EQ(got[i].mail, want[i].mail);
    EXPECT_EQ(got[i].count, want[i].count);
  }
}

TEST_F(MapBarClickTest, OnlyTheLeftClickOpensAChangeBatch) {
  // The depth has to be noted while the query is being delivered, since the batch is closed again
  // once the click returns. The mail is still passed on to the base, which answers the face query.
  struct BatchWatch : FakeViewImage {
    using FakeViewImage::FakeViewImage;
    void OnMail(HMessage& r) override {
      if (r.mailId == IMG_MAIL_QUERY) depths.push_back(g_batchDepth);
      FakeViewImage::OnMail(r);
    }
    std::vector<int> depths;
  };
  BatchWatch watched(3738, IMG_PROXY_BC);
  HComboColorBar legend(&view, -1, &watched.face, DefaultLayout());
  Left(legend.GetGrayBar());
  Right(legend.GetGrayBar());
  EXPECT_EQ(watched.depths, (std::vector<int>{1, 0}));
  EXPECT_EQ(g_batchDepth, 0);
}

// A step needs a press followed by a release on the same bar, so neither kind of release alone may
// send anything. The last two images do have bars, but their map parameter is 0, so complete
// clicks on them stay silent too.
TEST_F(MapBarClickTest, AReleaseWithoutItsPressOrAnImageWithoutAMapStepsNothing) {
  HComboColorBar legend(&view, -1, &image.face, DefaultLayout());
  HMessage up = Mail();
  legend.GetGrayBar()->OnLButtonUp(up);
  legend.GetGrayBar()->OnPointerUp(up);
  EXPECT_TRUE(image.queries.empty());
  // A touch is a left click.
  HMessage down = Mail();
  legend.GetGrayBar()->OnTouchDown(down);
  legend.GetGrayBar()->OnPointerUp(up);
  ASSERT_EQ(image.queries.size(), 1u);
  EXPECT_EQ(image.queries[0].param, 2);
  image.queries.clear();

  // An ECG image's bar and a synchronised copy's colour bar.
  FakeViewImage ecg(3900, IMG_PROXY_ECG);
  HComboColorBar ecgLegend(&view, -1, &ecg.face, DefaultLayout());
  Left(ecgLegend.GetGrayBar());
  EXPECT_TRUE(ecg.queries.empty());
  FakeViewImage copy(3817, IMG_PROXY_BC);
  copy.face.colorKind = 1;
  HComboColorBar copyLegend(&view, -1, &copy.face, DefaultLayout());
  Left(copyLegend.GetColorBar());
  Right(copyLegend.GetColorBar());
  EXPECT_TRUE(copy.queries.empty());
}

}  // namespace
