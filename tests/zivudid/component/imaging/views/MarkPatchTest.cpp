// The mark activation patches tell the display range and the image menu of
// a change of the trackball's cursor once, after the batch; the mark
// parameter areas show the gates in millimetres and follow them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeMarkImage.h"
#include "zivudid/application/UltraSys/SysCtrl/HChangeCollector.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/application/UltraSys/SysCtrl/UltraImgSysChiefCtrl.h"
#include "zivudid/component/imaging/views/HChangeInterestedViews.h"
#include "zivudid/component/imaging/views/HMarkActivation.h"
#include "zivudid/component/imaging/views/HMarkParaAreas.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"

namespace {

// Held as the first member of both fixtures, so that the ids are reset before the chief, the
// images and the logs are constructed.
struct MarkFreshIds {
  MarkFreshIds() { ResetObjectIds(); }
};

// The two logs stand under the ids of the display range and the image menu and record what the
// patches send there. The patches outlive a single test, so their state has to be brought back by
// hand.
class MarkPatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every patch starts the test inactive, whatever an earlier test left.
    control.activated = false;
    // A patch is refreshed while the control is inactive, which turns it off if an earlier test
    // left it on.
    for (int32_t kind : {0, 1, 2}) {
      control.kind = kind;
      MarkActivationPatch(kind)->Refresh();
    }
    // Cleared after the refreshes, because a patch that turns off sends mails of its own.
    range.mails.clear();
    menu.mails.clear();
    control.activated = true;
  }
  // A refresh inside a change batch.
  void RefreshInBatch(HMarkActivationPatch& patch) {
    const size_t before = range.mails.size();
    // The batch ends when this scope is destroyed on return, after the check below. Callers can
    // therefore expect the mails in the logs as soon as this method returns.
    HChiefChangeScope batch;
    patch.Refresh();
    EXPECT_EQ(range.mails.size(), before) << "sent before the batch ended";
  }

  MarkFreshIds freshIds;
  UltraImgSysChiefCtrl chief{nullptr};
  FakeMarkImage bImage{B_TRANSMITTER_ID};
  FakeMarkControl control;
  MailLog range{CD_DISP_RANGE_ID};
  MailLog menu{IMG_MENU_CTRL_ID};
};

TEST_F(MarkPatchTest, EachKindTellsTheRangeAndTheMenuOnceAfterTheBatch) {
  struct Case {
    int32_t kind;
    RecordedMail rangeOn, menuOn;
  };
  // PW and CW share a mail number, and the range tells them apart by the middle field, 2 or 3; the
  // menu gets 0 for both. M has a number of its own. The last field is 1 for on and 0 for off.
  const Case cases[] = {
      {MARK_KIND_PW, {24566, 2, 1}, {24566, 0, 1}},
      {MARK_KIND_CW, {24566, 3, 1}, {24566, 0, 1}},
      {MARK_KIND_M, {24567, 0, 1}, {24567, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    range.mails.clear();
    menu.mails.clear();
    HMarkActivationPatch& patch = *MarkActivationPatch(c.kind);
    control.kind = c.kind;
    // The case before ended with a frozen image, so it has to be made live again.
    bImage.face.live = true;
    RefreshInBatch(patch);
    EXPECT_EQ(range.mails, std::vector<RecordedMail>{c.rangeOn});
    EXPECT_EQ(menu.mails, std::vector<RecordedMail>{c.menuOn});
    EXPECT_TRUE(patch.IsActivated());

    patch.Refresh();  // unchanged: nothing more
    EXPECT_EQ(range.mails.size(), 1u);

    // Freezing the B image deactivates the cursor.
    bImage.face.live = false;
    // The control still names this kind as activated; the frozen image alone must turn the cursor
    // off.
    RefreshInBatch(patch);
    RecordedMail rangeOff = c.rangeOn, menuOff = c.menuOn;
    rangeOff.data = menuOff.data = 0;
    // The logs were not cleared in between, so this also checks the order, on before off, and that
    // neither was sent twice.
    EXPECT_EQ(range.mails, (std::vector<RecordedMail>{c.rangeOn, rangeOff}));
    EXPECT_EQ(menu.mails, (std::vector<RecordedMail>{c.menuOn, menuOff}));
  }
}

// The first row meets all the conditions and each later row drops exactly one, so a failing row
// names the condition that was missed.
TEST_F(MarkPatchTest, ActivationNeedsTheKindTheTrackballAndALiveCurrentImage) {
  struct Case {
    const char* name;
    intptr_t currentKind;
    bool activated, live, bImageThere;
    bool expected;
  };
  const Case cases[] = {
      {"all there", MARK_KIND_CW, true, true, true, true},
      {"another kind is current", MARK_KIND_PW, true, true, true, false},
      {"trackball elsewhere", MARK_KIND_CW, false, true, true, false},
      {"frozen", MARK_KIND_CW, true, false, true, false},
      {"no current B image", MARK_KIND_CW, true, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    control.kind = c.currentKind;
    control.activated = c.activated;
    bImage.face.live = c.live;
    bImage.answers = c.bImageThere;
    // No Refresh comes before this, so the patch has to work out its answer from the control and
    // the image as they stand now.
    EXPECT_EQ(HCwMarkActivationPatch::Instance().IsActivated(), c.expected);
  }
}

// The mark parameter areas, docked into a column as the B view does.
class MarkParaAreaTest : public ::testing::Test {
 protected:
  // The faces hold centimetres and the areas show millimetres with one decimal: 3.25 becomes 32.5
  // and 0.2 becomes 2.0.
  void SetUp() override {
    HLayoutInfoFile::Instance().Clear();
    HLayoutInfoFile::Instance().SetValue("PARAM_AREA_DOCK_WIDTH", 120);
    pwImage.face.pwGate = 3.25f;
    pwImage.face.pwSize = 0.2f;
    cwImage.face.cwGate = 4.5f;
  }
  // The change is only recorded inside the batch and is handed on when the scope closes, so the
  // areas are up to date once this returns.
  void Change(int32_t image, int32_t mailId) {
    HChiefChangeScope batch;
    HChangeCollector::Record({image, mailId, 65, 1});
  }

  MarkFreshIds freshIds;
  UltraImgSysChiefCtrl chief{nullptr};
  HChangeObserverForView observer;
  FakeMarkImage bImage{B_TRANSMITTER_ID};
  FakeMarkImage pwImage{3813};
  FakeMarkImage cwImage{3814};
  // The image layer's place, where the changes of a batch go down.
  HChangeInterestedGraphGroup view{nullptr, CHANGE_IMAGE_LAYER_ID, 0, 0, 800, 600};
};

TEST_F(MarkParaAreaTest, GatesShowInMillimetresAndFollowTheirChanges) {
  chief.AddObserver(&observer);
  HPwMarkParaAreaSpec pwDesc;
  auto* pw = new HPwMarkParaArea(&view, -1, QueryViewImage(3813, IMG_PROXY_OWN), pwDesc, nullptr);
  auto* cw = new HCwMarkParaArea(&view, -1, QueryViewImage(3814, IMG_PROXY_OWN), HCwMarkParaAreaSpec{}, nullptr);
  ASSERT_NE(pw->GetDepthItem(), nullptr);
  ASSERT_NE(pw->GetSizeItem(), nullptr);
  ASSERT_NE(cw->GetDepthItem(), nullptr);
  EXPECT_EQ(pw->GetSizeItem()->GetFunctionId(), 53482);
  EXPECT_EQ(pw->GetDepthItem()->GetLabel(), pwDesc.svdItem.text);

  pw->RefreshValues();
  cw->RefreshValues();
  EXPECT_EQ(pw->GetDepthItem()->GetValueText(), "32.5");
  EXPECT_EQ(pw->GetSizeItem()->GetValueText(), "2.0");
  EXPECT_EQ(cw->GetDepthItem()->GetValueText(), "45.0");

  pwImage.face.pwGate = 5.0f;
  pwImage.face.pwSize = 0.5f;
  cwImage.face.cwGate = 1.0f;
  // The mail carries 1 and not the gate, so the area must read the new 5.0 cm from its image. The
  // other two values have changed as well, but their texts wait for their own mails.
  Change(3813, MARK_CHANGE_PW_GATE_POS);
  EXPECT_EQ(pw->GetDepthItem()->GetValueText(), "50.0");
  EXPECT_EQ(pw->GetSizeItem()->GetValueText(), "2.0") << "size waits for its own change";
  Change(3813, MARK_CHANGE_PW_GATE_SIZE);
  EXPECT_EQ(pw->GetSizeItem()->GetValueText(), "5.0");
  EXPECT_EQ(cw->GetDepthItem()->GetValueText(), "45.0");
  Change(3814, MARK_CHANGE_CW_GATE_POS);
  EXPECT_EQ(cw->GetDepthItem()->GetValueText(), "10.0");
  // The observer is declared after the chief and so is destroyed before it; it must be taken off
  // while it still exists.
  chief.RemoveObserver(&observer);
}

TEST_F(MarkParaAreaTest, AHiddenRowHasNoItemAndItsChangesAreSkipped) {
  HPwMarkParaAreaSpec desc;
  // Without the size row there is no item to write to, so both the single change and the full
  // refresh have to pass over it and still fill the depth.
  desc.svItem.visible = false;
  HPwMarkParaArea pw(&view, -1, QueryViewImage(3813, IMG_PROXY_OWN), desc, nullptr);
  EXPECT_EQ(pw.GetSizeItem(), nullptr);
  HMessage sizeChange(nullptr, 0, MARK_CHANGE_PW_GATE_SIZE, 65, 1);
  pw.OnMail(sizeChange);
  pw.RefreshValues();
  EXPECT_EQ(pw.GetDepthItem()->GetValueText(), "32.5");
}

// Kinds 3 and 4 give one title, 0 and 2 the other. One area goes through all the cases, so their
// order matters: 7 keeps the title set by 4, and -1 the one set by 2.
TEST_F(MarkParaAreaTest, ThePwTitleFollowsTheCurrentImagesZivudidKind) {
  HPwMarkParaArea pw(&view, -1, QueryViewImage(3813, IMG_PROXY_OWN), HPwMarkParaAreaSpec{}, nullptr);
  ASSERT_NE(pw.GetCaption(), nullptr);
  struct Case {
    intptr_t kind;
    const char* title;
  };
  // An unknown kind leaves what the title said before.
  for (const Case& c : {Case{3, "TVD"}, Case{0, "[PW]"}, Case{4, "TVD"}, Case{7, "TVD"}, Case{2, "[PW]"},
                        Case{-1, "[PW]"}}) {
    SCOPED_TRACE(c.kind);
    // The kind is set on the B image, although the area was made with the face of the PW image.
    bImage.zivudidKind = c.kind;
    pw.RefreshValues();
    EXPECT_STREQ(pw.GetCaption()->GetText(), c.title);
  }
}

}  // namespace
