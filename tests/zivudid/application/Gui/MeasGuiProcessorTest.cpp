// The measurement screen agent: the soft-key package of each calculation
// kind, the life of its claim on the bar, and the look-ups it answers.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "WidgetHarness.h"
#include "zivudid/application/Gui/HMeasGUIMsgProcessor.h"
#include "zivudid/application/Gui/HMultiButtonElem.h"
#include "zivudid/application/Gui/HMultiButtonResApplicant.h"
#include "zivudid/application/Gui/HMultiButtonResManager.h"
#include "zivudid/application/Gui/HMultiButtonSpec.h"
#include "zivudid/component/measure/HMeasConverters.h"
#include "zivudid/component/measure/HMeasStartRecord.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/commontool/pictures/HDBImageList.h"

namespace {

// Puts a soft-key bar and the measurement agent on one screen. The bar is declared before the
// processor, so it is created first and stands ready when the agent makes its claim; keep the
// members in this order.
class MeasGuiProcessorTest : public WidgetHarness {
 protected:
  MeasGuiProcessorTest()
      : bar(CreateSoftKeyBar(Screen())), processor(new HMeasGUIMsgProcessor(App(), MEAS_GUI_PROCESSOR_ID)) {}
  ~MeasGuiProcessorTest() override { delete processor; }
  // The reply is ready when the call returns, so no Settle is needed. Pointers travel as intptr_t
  // and the caller casts them back.
  intptr_t Ask(int32_t mail, uint16_t param, intptr_t data) {
    return App()->SendMail(MEAS_GUI_PROCESSOR_ID, mail, param, data);
  }
  static std::vector<int32_t> Functions(const HMultiButtonPackageSpec& p) {
    std::vector<int32_t> f;
    for (int32_t i = 0; i < p.GetButtonCount(); ++i) f.push_back(p.GetButton(i)->id);
    return f;
  }
  bool Holds() const { return processor->GetApplicant()->Query(0xFFFF) != 0; }
  HMultiButtonResManager* bar;
  HMeasGUIMsgProcessor* processor;
};

TEST_F(MeasGuiProcessorTest, EachKindGetsItsKeysAndOnlyTheSimplestLacksThePointerKey) {
  // The fourth key follows the tool list and the record kind: MEAS_TOOL_SIDE with kind 1 gives
  // 0xA000, while kind 3 gives 0xD002 with no item as well as with a plain one.
  const HMeasItemInfo sided{3, {1, MEAS_TOOL_SIDE}}, plain{7, {1}};
  const struct {
    const HMeasItemInfo* item;
    int32_t recordKind;
    std::vector<int32_t> functions;
  } cases[] = {
      {nullptr, 1, {45120, 45061, 45129, 45009, 44994, 45010, 45011, 44981}},
      {&sided, 1, {45120, 45061, 45129, 0xA000, 45009, 45011, 44992, 44991, 44993, 45014, 44981, 32777}},
      {nullptr, 3, {45120, 45061, 45129, 0xD002, 45009, 45011, 44992, 44991, 44993, 45014, 44981, 32777}},
      {&plain, 3, {45120, 45061, 45129, 0xD002, 44978, 44979, 44980, 44990, 44995, 44996, 44998, 44999, 45000,
                   45002, 45003, 44981, 32777}},
  };
  for (const auto& c : cases) {
    HMeasStartRecord record{c.item, c.recordKind, true};
    std::unique_ptr<HMultiButtonPackageSpec> p = HMeasGUIMsgProcessor::BuildMeasKeys(&record);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Functions(*p), c.functions) << c.recordKind;
    // The cursor key steps the controller's value; the side key too, when
    // there is one; every other key is a command.
    for (int32_t i = 0; i < p->GetButtonCount(); ++i) {
      const auto* param = dynamic_cast<const HParamMultiButtonSpec*>(p->GetButton(i));
      const bool stepped = p->GetButton(i)->id == 44981 || p->GetButton(i)->id == 0xA000;
      ASSERT_EQ(param != nullptr, stepped) << p->GetButton(i)->id;
      if (param) {
        EXPECT_EQ(param->receiverId, 2141);
        // The side key names the side; the cursor key shows no value.
        ASSERT_NE(param->converter, nullptr);
        const bool side = param->id == 0xA000;
        EXPECT_EQ(ConvertedText(*param->converter, 1), side ? "Left" : "");
        EXPECT_EQ(ConvertedText(*param->converter, 2), side ? "Right" : "");
        // 3 names no side, so even the side key must answer it with an empty text.
        EXPECT_EQ(ConvertedText(*param->converter, 3), "");
      }
    }
    processor->PublishMail(MEAS_MAIL_STARTED, 0, reinterpret_cast<intptr_t>(&record));
    EXPECT_TRUE(Holds());
  }
  HFuncItem side;
  GetFuncItemCatalog().Find(side, 0xA000);
  EXPECT_EQ(side.kind, 19);
  EXPECT_EQ(side.receiver, 2141);
  EXPECT_EQ(side.name, "Side");
}

TEST_F(MeasGuiProcessorTest, OneClaimAtATimeAndTheEndGivesItBack) {
  // The accessor gives a reference to one shared flag that may still be set from before. Clearing
  // it proves that the end mail sets it, even with no claim to give back.
  MeasKeysReleased() = false;
  processor->PublishMail(MEAS_MAIL_ENDED, 0, 0);  // nothing to give back
  EXPECT_TRUE(MeasKeysReleased());
  EXPECT_FALSE(Holds());
  HMeasStartRecord hidden{nullptr, 3, false};
  processor->PublishMail(MEAS_MAIL_STARTED, 0, reinterpret_cast<intptr_t>(&hidden));
  processor->PublishMail(MEAS_MAIL_STARTED, 0, 0);
  EXPECT_FALSE(Holds());
  // The end mail above left the flag set, so one of these two starts has cleared it, although
  // neither took the bar.
  EXPECT_FALSE(MeasKeysReleased());
  // A second start replaces the first request: the bar shows the second
  // package, and one release leaves no request behind.
  HMeasStartRecord first{nullptr, 3, true}, second{nullptr, 1, true};
  processor->PublishMail(MEAS_MAIL_STARTED, 0, reinterpret_cast<intptr_t>(&first));
  processor->PublishMail(MEAS_MAIL_STARTED, 0, reinterpret_cast<intptr_t>(&second));
  Settle();
  // The fourth key tells the packages apart: without an item, kind 3 has 0xD002 there and kind 1
  // has 45009, so 45009 proves that the second request is the one shown.
  ASSERT_NE(bar->GetKey(0, 3), nullptr);
  EXPECT_EQ(bar->GetKey(0, 3)->GetFunctionId(), 45009);
  processor->PublishMail(MEAS_MAIL_ENDED, 0, 0);
  EXPECT_FALSE(Holds());
  EXPECT_TRUE(MeasKeysReleased());
}

// The points of a dot pattern as (x, y), with its header checked.
std::set<std::pair<int, int>> Points(const int16_t* p, int16_t offset, int16_t width, int16_t height) {
  // p[0] is the number of points, p[4] to p[7] hold the offsets and extents, and the x, y pairs
  // start at p[8]. A pattern of 21 points is read up to p[49], so a count above the stored pairs
  // would run past the array.
  EXPECT_EQ(p[1], 0);
  EXPECT_EQ(p[4], offset);
  EXPECT_EQ(p[5], offset);
  EXPECT_EQ(p[6], width);
  EXPECT_EQ(p[7], height);
  std::set<std::pair<int, int>> out;
  for (int i = 0; i < p[0]; ++i) out.insert({p[8 + 2 * i], p[9 + 2 * i]});
  EXPECT_EQ(out.size(), static_cast<size_t>(p[0])) << "a point twice";
  return out;
}

TEST_F(MeasGuiProcessorTest, CaliperMarksFollowStyleAndSizeAndUnknownOnesAreTheLargePlus) {
  // Each offset is minus half the extent, -7 for 14 and -4 for 8, which centres the mark. Size 1
  // alone selects the small marks; 0, 2, 7 and -1 give the large ones. Styles 5 and 0xffff fall
  // back to style 0, hence 21 points again.
  const struct {
    uint16_t style;
    intptr_t size;
    int count;
    int16_t offset, extent;
    std::pair<int, int> in, out;
  } cases[] = {
      {0, 0, 21, -7, 14, {7, 2}, {1, 1}},   {1, 0, 24, -7, 14, {13, 1}, {7, 7}}, {2, 2, 34, -7, 14, {3, 7}, {7, 7}},
      {0, 1, 13, -4, 8, {4, 1}, {1, 1}},    {1, 1, 13, -4, 8, {7, 1}, {4, 1}},   {2, 1, 19, -4, 8, {1, 4}, {2, 1}},
      {5, 7, 21, -7, 14, {7, 12}, {13, 13}}, {0xffff, -1, 21, -7, 14, {12, 7}, {0, 0}},
  };
  for (const auto& c : cases) {
    const auto* p = reinterpret_cast<const int16_t*>(Ask(MEAS_GUI_MAIL_CALIPER_MARK, c.style, c.size));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[0], c.count) << c.style << "/" << c.size;
    const auto points = Points(p, c.offset, c.extent, c.extent);
    // The count alone is not enough: styles 0 and 1 both have 13 points at the small size, but (4,
    // 1) belongs to style 0 and must be missing from style 1.
    EXPECT_TRUE(points.count(c.in)) << c.style << "/" << c.size;
    EXPECT_FALSE(points.count(c.out)) << c.style << "/" << c.size;
  }
}

TEST_F(MeasGuiProcessorTest, GlyphsAndWidgetKindsAnswerOnlyForWhatTheyKnow) {
  const auto* zero = reinterpret_cast<const int16_t*>(Ask(MEAS_GUI_MAIL_GLYPH, 0, 0));
  const auto* one = reinterpret_cast<const int16_t*>(Ask(MEAS_GUI_MAIL_GLYPH, 0, 1));
  ASSERT_NE(zero, nullptr);
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(zero[0], 20);
  EXPECT_EQ(one[0], 26);
  EXPECT_EQ(zero[3], -19276);
  EXPECT_TRUE(Points(one, 0, 16, 8).count({1, 7}));
  EXPECT_EQ(Ask(MEAS_GUI_MAIL_GLYPH, 0, 2), 0);
  const struct {
    intptr_t index;
    intptr_t kind;
  } kinds[] = {{0, 66}, {4, 71}, {7, 75}, {10, 78}, {12, 80}, {13, 0}, {14, 0}, {15, 117}, {-1, 0}};
  // 0 means no widget kind, not the end of the list: 13 and 14 answer 0 although 15 answers 117.
  for (const auto& k : kinds) EXPECT_EQ(Ask(MEAS_GUI_MAIL_WIDGET_KIND, 0, k.index), k.kind) << k.index;
  // A new, empty thumbnail list each time; the asker owns it.
  const intptr_t a = Ask(MEAS_GUI_MAIL_THUMB_LIST, 0, 0), b = Ask(MEAS_GUI_MAIL_THUMB_LIST, 0, 0);
  EXPECT_NE(a, 0);
  // Both lists are still alive here, so different addresses prove two objects; deleting the first
  // before asking again could let the second reuse its address.
  EXPECT_NE(a, b);
  delete reinterpret_cast<HImageList*>(a);
  delete reinterpret_cast<HImageList*>(b);
}

}  // namespace
