// The imaging function items the mode, the freeze, the probe and the scan
// decide: each rule's main cases, and a change of mode in progress deciding
// nothing until it ends.
#include <gtest/gtest.h>

#include <vector>

#include "src/kernel/HStateMails.h"
#include "support/DispModeRecordAnswer.h"
#include "zivudid/component/imaging/marks/HImgFuncEnableCtrl.h"
#include "zivudid/component/ultrasys/src/algorithm/HDispModeInfo.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/framework/arch/HUICenter.h"

namespace {
using Facts = HImgFuncEnableCtrl::Facts;

// Baseline for the table below: whatever is not set here keeps the default of Facts, so a row has
// to state only what differs from a live B picture. The rows for a phased array pass 2 instead of
// the default 1.
Facts LiveB(int32_t probeType = 1) {
  Facts f;
  f.modeId = 4353;
  f.probeType = probeType;
  // Both offers start on, so a refused item is refused by some other fact. Tissue, for instance,
  // is false for probe type 1 although offered, true for type 2, and false again for type 2 once
  // the offer is withdrawn.
  f.lorvexOffered = f.tissueOffered = true;
  return f;
}
}  // namespace

TEST(ImgFuncEnableCtrl, EachItemFollowsItsRule) {
  using D = HImgFuncEnableCtrl::Decision;
  // Takes the facts by value and returns the changed copy, so no row can affect another.
  const auto with = [](Facts f, auto change) {
    change(f);
    return f;
  };
  const struct {
    const char* what;
    Facts facts;
    // Filled by position, so the order of the values must follow the fields of Decision. The
    // sixth, wide view, is compared below as lorvex.
    D want;  // speed, cine compare, trapezoid, pressed, tissue, wide view
  } cases[] = {
      {"live B, convex", LiveB(), {false, false, true, false, false, true}},
      {"live B, trapezoid on", with(LiveB(), [](Facts& f) { f.trapezoid = true; }), {false, false, true, true, false, true}},
      {"live B, scan zoom", with(LiveB(), [](Facts& f) { f.scanZoom = true; }), {false, false, false, false, false, true}},
      {"live B, phased array", LiveB(2), {false, false, false, false, true, false}},
      {"phased array, TDI not offered", with(LiveB(2), [](Facts& f) { f.tissueOffered = false; }),
       {false, false, false, false, false, false}},
      {"live B, colour flow scan", with(LiveB(), [](Facts& f) { f.scanMode = 8; }), {false, false, true, false, false, true}},
      {"live PW scan", with(LiveB(), [](Facts& f) { f.scanMode = 5; }), {false, false, false, false, false, true}},
      {"frozen B", with(LiveB(), [](Facts& f) { f.frozen = true; }), {false, true, false, false, false, false}},
      {"frozen B, a still reviewed", with(LiveB(), [](Facts& f) { f.frozen = f.reviewing = f.reviewingStill = true; }),
       {false, false, false, false, false, false}},
      {"live B, a cine reviewed", with(LiveB(), [](Facts& f) { f.reviewing = true; }), {false, false, true, false, false, false}},
      {"frozen wide view", with(LiveB(), [](Facts& f) { f.modeId = 32769, f.frozen = true; }),
       {false, false, false, false, false, true}},
      {"B with the trace shown", with(LiveB(), [](Facts& f) { f.ecgTraceShown = f.physioPresent = true; }),
       {true, false, true, false, false, true}},
      {"B with the trace, no module", with(LiveB(), [](Facts& f) { f.ecgTraceShown = true; }),
       {false, false, true, false, false, true}},
      {"M/B", with(LiveB(), [](Facts& f) { f.modeId = 8193, f.scanMode = 9; }), {true, false, true, false, false, true}},
      {"dual trigger without module", with(LiveB(), [](Facts& f) { f.modeId = 24576; }),
       {false, false, true, false, false, true}},
      {"volume render", with(LiveB(), [](Facts& f) { f.modeId = 28672; }), {false, false, false, false, false, true}},
      {"tissue in CW codes", with(LiveB(2), [](Facts& f) { f.modeId = 20489; }), {false, false, false, false, false, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Decide is called on the class with plain facts, so no controller, UI centre or mode record
    // is needed here.
    const D d = HImgFuncEnableCtrl::Decide(c.facts);
    EXPECT_EQ(d.speed, c.want.speed);
    EXPECT_EQ(d.cineCompare, c.want.cineCompare);
    EXPECT_EQ(d.trapezoid, c.want.trapezoid);
    // Offered and pressed are separate answers: plain live B gives true and false, and setting the
    // trapezoid fact gives true and true.
    EXPECT_EQ(d.trapezoidPressed, c.want.trapezoidPressed);
    EXPECT_EQ(d.tissue, c.want.tissue);
    EXPECT_EQ(d.lorvex, c.want.lorvex);
  }
}

namespace {
// The UI centre: the last masking of each item it was told.
class UiCentre : public HObject {
 public:
  UiCentre() : HObject(nullptr, UI_CENTER_ID) {}
  void OnMail(HMessage& r) override {
    // Only a running total is kept, not which item or value came, so a test has to compare the
    // total before and after a mail.
    if (r.mailId == UI_MAIL_SET_MASKED) ++told;
  }
  int32_t told = 0;
};
using Context = DispModeRecordAnswer;
}  // namespace

TEST(ImgFuncEnableCtrl, NothingIsDecidedWhileTheModeChanges) {
  // Declared before the controller, these two are destroyed after it.
  UiCentre ui;
  Context context;
  HImgFuncEnableCtrl ctrl(nullptr);
  context.info.modeId = 4353;
  // Returns the maskings told during one publish. Taking the difference leaves out any sent
  // earlier, such as during construction; the total is read straight after PublishMail, so the
  // decision must be made before that call returns.
  const auto decisions = [&](int32_t mail) {
    const int32_t before = ui.told;
    context.PublishMail(mail, 0, 0);
    return ui.told - before;
  };
  // Shows that a freeze announcement normally leads to a decision; without this, the zero expected
  // for the same mail during the change would prove nothing.
  EXPECT_GT(decisions(FREEZE_MAIL_ANNOUNCE), 0);
  EXPECT_EQ(decisions(DISP_MODE_MAIL_CHANGING), 0);
  EXPECT_EQ(decisions(FREEZE_MAIL_ANNOUNCE), 0) << "decided while the mode changes";
  // The end of the change must bring a decision by itself, and the freeze announcement after it
  // must work again. The order of these five lines matters, as the controller carries its state
  // from one to the next.
  EXPECT_GT(decisions(DISP_MODE_CHANGED_MAIL), 0);
  EXPECT_GT(decisions(FREEZE_MAIL_ANNOUNCE), 0);
}
