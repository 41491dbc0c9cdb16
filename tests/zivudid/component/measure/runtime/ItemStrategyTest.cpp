// What a study's menu proposes after a measurement, over the built-in
// definitions, and the checks that keep the grey histogram and profile
// off the menu of an image that is not frozen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/kernel/HMail.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/measure/runtime/HMeasItemStrategy.h"
#include "zivudid/component/measure/runtime/HMeasRuntimeMails.h"
#include "zivudid/component/measure/runtime/HMeasTree.h"

namespace {

// Ids of built-in operations, except kGeneral2D, which is a study and is looked up with
// FindStudyDef here. The cases rely on these definitions being loaded; kUnknown has to stay an id
// that none of them uses.
constexpr int32_t kDistance = 100010, kArea = 100368, kParallel = 100373, kAngle = 100377;
constexpr int32_t kProfile = 100395, kHist = 100397, kRap = 104371, kObHc = 115911;
constexpr int32_t kGeneral2D = 112276;
constexpr int32_t kUnknown = 999999;  // no definition has it

// Builds an entry as a plain operation's: item and definition share one id, and kind 5 is an
// operation's own entry. The flag skip makes the automatic choice pass the entry over even while
// it is enabled.
HMeasMenuItem Entry(int32_t item, bool enabled, bool skip = false) {
  HMeasMenuItem e;
  e.itemId = e.defId = item;
  e.kind = 5;
  e.enabled = enabled;
  e.skip = skip;
  return e;
}

// The definitions live in process-wide singletons, so each test loads them afresh and empties both
// managers afterwards; otherwise one test's definitions would reach the next.
class ItemStrategy : public ::testing::Test {
 protected:
  ItemStrategy() {
    LoadBuiltinDefinitions();
    BuildStandardMeasDefinitions({7});
  }
  ~ItemStrategy() override {
    HMeasDefManagerEx::Instance().Clear();
    HMeasPoolDefEx::GetInstance()->Clear();
  }
};

// Entries A enabled, B disabled, C enabled but passed over, D enabled.
TEST_F(ItemStrategy, AutomaticProposesTheNextEntryToMeasureWrappingOnce) {
  // Proposals are indexes into this list, not item ids: 0 distance, 1 area, 2 parallel, 3 angle, 4
  // the item without a definition.
  const std::vector<HMeasMenuItem> list = {Entry(kDistance, true), Entry(kArea, false), Entry(kParallel, true, true),
                                           Entry(kAngle, true), Entry(kUnknown, false)};
  const HAutoItemStrategy automatic;
  // From the distance at 0 the search rejects 1 (disabled) and 2 (passed over) and stops at 3.
  // From the angle at 3 it rejects 4 and wraps to 0. The unknown item is on the list yet yields
  // -1, while the histogram has a definition but no entry.
  const struct {
    int32_t measured;
    int32_t proposed;
    const char* why;
  } cases[] = {{kDistance, 3, "B disabled and C passed over"},
               {kAngle, 0, "past the end it wraps to A"},
               {kParallel, 2, "an entry passed over stays current"},
               {kArea, 3, "after a disabled entry the next one"},
               {-1, -1, "no item"},
               {kHist, -1, "not on the list"},
               {kRap, -1, "the typed-in pressure"},
               {kUnknown, -1, "no definition"}};
  for (const auto& c : cases) EXPECT_EQ(automatic.ProposeEntry(c.measured, list, 0), c.proposed) << c.why;
  // The search may come back to the entry it began with: index 1 is disabled, so it wraps to 0,
  // the item just measured.
  const std::vector<HMeasMenuItem> alone = {Entry(kDistance, true), Entry(kArea, false)};
  EXPECT_EQ(automatic.ProposeEntry(kDistance, alone, 0), 0) << "the only measurable entry, after wrapping";
  // With nothing enabled the search has to end after one round with -1 instead of circling.
  const std::vector<HMeasMenuItem> none = {Entry(kDistance, false), Entry(kArea, false)};
  EXPECT_EQ(automatic.ProposeEntry(kDistance, none, 0), -1);
}

TEST_F(ItemStrategy, LatestProposesTheMeasuredEntryOnlyWhenItMayBeMeasuredAgain) {
  // Every entry is enabled, so a refusal below comes from the item or its method and not from the
  // enabled flag.
  const std::vector<HMeasMenuItem> list = {Entry(kObHc, true), Entry(kDistance, true), Entry(kRap, true),
                                           Entry(kUnknown, true)};
  const HLatestItemStrategy latest;
  // The method counts as well as the item: the distance is repeated at index 1 after method 1 but
  // refused after method 22. Unlike the automatic strategy, this one accepts an item without a
  // definition.
  const struct {
    int32_t measured, method, proposed;
    const char* why;
  } cases[] = {{kDistance, 1, 1, "a plain distance again"},
               {kDistance, 22, -1, "measured by a typed-in method"},
               {kObHc, 44, -1, "the head circumference is not repeated"},
               {kRap, 28, -1, "the typed-in pressure"},
               {kUnknown, 1, 3, "without a definition nothing holds it back"},
               {kAngle, 2, -1, "not on the list"}};
  for (const auto& c : cases) EXPECT_EQ(latest.ProposeEntry(c.measured, list, c.method), c.proposed) << c.why;
  // The same item and method made the latest strategy answer 1, so -1 here is these strategies'
  // own answer.
  EXPECT_EQ(HNoneItemStrategy().ProposeEntry(kDistance, list, 1), -1);
  EXPECT_EQ(HFixedItemStrategy().ProposeEntry(kDistance, list, 1), -1);
}

TEST_F(ItemStrategy, EachTypeIsMadeAndClonedAndAStudysOrderPicksIt) {
  // Types 0 to 4 are the whole range of the factory; a number on either side of it gives null,
  // which callers have to expect.
  for (int32_t type = 0; type <= 4; ++type) {
    const auto made = CreateItemStrategy(type);
    ASSERT_NE(made, nullptr) << type;
    EXPECT_EQ(made->GetType(), type);
    EXPECT_EQ(made->Clone()->GetType(), type);
  }
  EXPECT_EQ(CreateItemStrategy(5), nullptr);
  EXPECT_EQ(CreateItemStrategy(-1), nullptr);
  // Orders 2 and 3 have strategy types of their own; 0, 1 and the negative order all fall back to
  // type 0.
  const struct {
    int32_t order, type;
  } orders[] = {{2, 4}, {3, 3}, {0, 0}, {1, 0}, {-1, 0}};
  for (const auto& o : orders) EXPECT_EQ(HMeasMenuItemList::StrategyTypeOf(o.order), o.type) << o.order;
}

// The list's selection takes its strategy's proposal as the current entry;
// its own next entry wraps to the first.
TEST_F(ItemStrategy, TheListsSelectionTakesTheProposalAndItsNextWraps) {
  HMeasMenuItemList list;
  list.entries = {Entry(kDistance, true), Entry(kArea, false), Entry(kParallel, true, true), Entry(kAngle, true)};
  // SetSelection takes an item id and stores its index in selected; current comes from the
  // strategy alone and is -1 without one.
  list.SetSelection(kDistance, 1);
  EXPECT_EQ(list.selected, 0);
  EXPECT_EQ(list.current, -1) << "no proposal without a strategy of its own";
  list.strategy = CreateItemStrategy(HDefaultMeasStrategy::AUTO);
  list.SetSelection(kDistance, 1);
  EXPECT_EQ(list.current, 3);
  list.SetSelection(kAngle, 1);
  EXPECT_EQ(list.selected, 3);
  EXPECT_EQ(list.current, 0);
  // FindNext takes an index, not an item id. From 0 it passes the disabled 1 and the skipped 2 to
  // reach 3; -1 starts the search at the first entry.
  EXPECT_EQ(list.FindNext(3), 0) << "from the last enabled entry to the first";
  EXPECT_EQ(list.FindNext(0), 3);
  EXPECT_EQ(list.FindNext(-1), 0);
  list.entries = {Entry(kArea, false)};
  EXPECT_EQ(list.FindNext(0), -1);
}

// A plain operation is supported by the modes its method is offered in; a
// calculation needs all of its operations supported, a study any of them;
// the typed-in pressure is offered whatever the image.
TEST_F(ItemStrategy, AnEntryIsEnabledAsTheImageModesOnScreenSupportIt) {
  constexpr int32_t kTime = 100421, kVolume = 100001;
  // One bit for each image mode, combined when several are on screen, such as 2 | 8 = 10 for M
  // with D.
  constexpr uint32_t kB = 1, kM = 2, kColour = 4, kD = 8;
  HMeasDefManagerEx& defs = HMeasDefManagerEx::Instance();
  // The flag all matters for the study: under B alone some of its operations are supported but not
  // every one, so it passes with false and fails with true. An empty mask supports none of them,
  // though the typed-in pressure still passes.
  const struct {
    int32_t id;
    uint32_t mask;
    bool all, supported;
  } cases[] = {{kDistance, kB, true, true},     {kDistance, kM, true, false},    {kDistance, kColour, true, true},
               {kTime, kB, true, false},        {kTime, kM | kD, true, true},    {kRap, 0, true, true},
               {kVolume, kB, true, true},       {kVolume, kM, true, false},      {kGeneral2D, kB, false, true},
               {kGeneral2D, kB, true, false},   {kGeneral2D, kM, false, true},   {kGeneral2D, 0, false, false}};
  for (const auto& c : cases) {
    HBaseMeasOpDef* def = c.id == kGeneral2D ? defs.FindStudyDef(c.id) : defs.FindDef(c.id);
    ASSERT_NE(def, nullptr) << c.id;
    EXPECT_EQ(ModeSupported(*def, c.mask, c.all), c.supported) << c.id << " mask " << c.mask << " all " << c.all;
  }
  HMeasMenuItemList list;
  // The flags start as the opposite of what a B image gives, so the refresh has to write every one
  // of them; the second refresh, under D, turns all three round again.
  list.entries = {Entry(kDistance, false), Entry(kTime, true), Entry(kVolume, false)};
  list.RefreshEnabled(kB);
  EXPECT_TRUE(list.entries[0].enabled);
  EXPECT_FALSE(list.entries[1].enabled);
  EXPECT_TRUE(list.entries[2].enabled);
  list.RefreshEnabled(kD);
  EXPECT_FALSE(list.entries[0].enabled);
  EXPECT_TRUE(list.entries[1].enabled);
  EXPECT_FALSE(list.entries[2].enabled);
}

// The measurement layer, answering whether its image is frozen.
class FrozenLayer : public HObject {
 public:
  // Registered under the measurement layer's id so that a question mailed to the layer reaches
  // this object while it lives.
  FrozenLayer() : HObject(nullptr, MEAS_LAYER_ID) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == MEAS_MAIL_FROZEN) r.result = frozen ? 1 : 0;
  }
  bool frozen = false;
};

TEST_F(ItemStrategy, OnlyTheGreyHistogramAndProfileFollowTheFrozenImage) {
  FrozenLayer layer;
  HObject asker;
  HMeasDefManagerEx& defs = HMeasDefManagerEx::Instance();
  ASSERT_NE(CreateEnableCheck("B.MOPID.GEN.B.Hist", asker), nullptr);
  EXPECT_EQ(CreateEnableCheck("B.MOPID.GEN.Distance", asker), nullptr);
  EXPECT_EQ(CreateEnableCheck(nullptr, asker), nullptr);
  // One check serves both rounds below: it has to ask the layer on each call, since an answer kept
  // from its creation would miss the change of frozen.
  const auto check = CreateEnableCheck("B.MOPID.GEN.B.Profile", asker);
  // Asserted before the loop because the calls in it dereference these lookups.
  for (const int32_t id : {kHist, kProfile, kDistance}) ASSERT_NE(defs.FindDef(id), nullptr) << id;
  ASSERT_NE(defs.FindStudyDef(kGeneral2D), nullptr);
  for (const bool frozen : {false, true}) {
    layer.frozen = frozen;
    EXPECT_EQ(check->IsEnabled(), frozen);
    for (const int32_t id : {kHist, kProfile}) {
      // The check can only take availability away: an enabled entry becomes the layer's answer,
      // and a disabled one stays disabled even on a frozen image.
      EXPECT_EQ(ApplyEnableCheck(*defs.FindDef(id), true, asker), frozen) << id;
      EXPECT_FALSE(ApplyEnableCheck(*defs.FindDef(id), false, asker)) << "a disabled entry stays so";
    }
    EXPECT_TRUE(ApplyEnableCheck(*defs.FindDef(kDistance), true, asker)) << "no check of its own";
    EXPECT_TRUE(ApplyEnableCheck(*defs.FindStudyDef(kGeneral2D), true, asker)) << "studies are not checked";
  }
  // Registration is asked by operation id alone and does not depend on the layer's state.
  EXPECT_TRUE(IsRegisteredOperation(kHist));
  EXPECT_TRUE(IsRegisteredOperation(kProfile));
  EXPECT_FALSE(IsRegisteredOperation(kDistance));
  EXPECT_FALSE(IsRegisteredOperation(kUnknown));
}

// The histogram and profile read the picture the layer shows: a menu offers
// them only while the layer answers that it stands still; a study is
// available when any of its operations is, and needs all of them with all.
TEST_F(ItemStrategy, TheEntriesThatReadTheLayersPictureWaitForItToStandStill) {
  FrozenLayer layer;
  HObject asker;
  HMeasDefManagerEx& defs = HMeasDefManagerEx::Instance();
  HBaseMeasOpDef* study = defs.FindStudyDef(kGeneral2D);
  ASSERT_NE(study, nullptr);
  HMeasMenuItemList list;
  // Each flag starts wrong for the first round, where the image is moving. In the second round the
  // histogram and profile have to come back from disabled, so a refresh works the flags out anew
  // instead of only narrowing them.
  list.entries = {Entry(kHist, true), Entry(kDistance, false), Entry(kProfile, true)};
  for (const bool frozen : {false, true}) {
    SCOPED_TRACE(frozen);
    layer.frozen = frozen;
    EXPECT_EQ(Available(*defs.FindDef(kHist), asker), frozen);
    EXPECT_TRUE(Available(*defs.FindDef(kDistance), asker));
    // With false one available operation is enough, so the study stays available while the image
    // moves; with true, the operations that wait for a frozen image hold the whole study back.
    EXPECT_TRUE(AvailableAll(*study, false, asker));
    EXPECT_EQ(AvailableAll(*study, true, asker), frozen);
    // Mask 1 is the B image, which supports all three entries, so only the layer's answer can
    // disable the histogram and profile here.
    list.RefreshEnabled(1);
    EXPECT_EQ(list.entries[0].enabled, frozen);
    EXPECT_TRUE(list.entries[1].enabled);
    EXPECT_EQ(list.entries[2].enabled, frozen);
  }
}

}  // namespace
