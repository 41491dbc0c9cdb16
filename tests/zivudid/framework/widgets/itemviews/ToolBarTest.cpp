// Tool bars: buttons made from specs, counted per key, laid out left to
// right with wrapping or from a bottom-right anchor, and bars placed side by
// side in a cool bar.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "WidgetHarness.h"
#include "src/kernel/HInputQueues.h"
#include "src/kernel/HResManager.h"
#include "zivudid/application/UltraSys/SysCtrl/UltraImgSysChiefCtrl.h"
#include "zivudid/framework/arch/HInputResManager.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/simulator/HBitPattern.h"
#include "zivudid/framework/simulator/HColorRoleLib.h"
#include "zivudid/framework/simulator/HIconLib.h"
#include "zivudid/framework/simulator/HImage.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HToolBar.h"

namespace {

class ToolBarTest : public WidgetHarness {
 protected:
  // A bar with buttons 30 high; each button width as given (ids from 3001).
  HToolBar* MakeBar(int32_t maxWidth, const std::vector<int32_t>& widths, bool forward = true) {
    auto* bar = new HToolBar(Screen(), 3000 + static_cast<int32_t>(bars.size()) * 100, 400, 300, 0, 30, 24, 30);
    bars.push_back(bar);
    bar->SetMaxWidth(maxWidth);
    bar->SetForward(forward);
    for (size_t i = 0; i < widths.size(); ++i) {
      HPictureToolButtonSpec spec(bar->GetObjectId() + 1 + static_cast<int32_t>(i), "Zoom", nullptr, "tip", -1);
      Mail(bar, TOOLBAR_ADD_SPEC, reinterpret_cast<intptr_t>(&spec));
      bar->Buttons().back()->SetWidth(widths[i]);
    }
    bar->Relayout();
    return bar;
  }
  void Mail(HObject* to, int32_t id, intptr_t data) {
    HMessage record(nullptr, reinterpret_cast<intptr_t>(to), id, 0, data);
    to->OnMail(record);
  }
  // A trackball claim of the applicant, with or without a cursor spec.
  const MouseResUserInfo& Holder(HResourceApplicant* who, bool withSpec) {
    holder.ReleaseOwned();
    holder.applicant = who;
    holder.toolButtonSpec = withSpec ? new HCursorToolButtonSpec(28, "Zoom", nullptr, nullptr, -1) : nullptr;
    return holder;
  }
  static std::vector<std::pair<int32_t, int32_t>> Places(const HToolBar* bar) {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (HToolButton* b : bar->Buttons()) out.emplace_back(b->GetX() - bar->GetX(), b->GetY() - bar->GetY());
    return out;
  }
  ~ToolBarTest() override {
    for (HToolBar* b : bars) delete b;
  }
  std::vector<HToolBar*> bars;
  MouseResUserInfo holder;
  const int32_t m = HLayoutInfoFile::Instance().GetValue("MUF_TOOLBUTTON_H_MARGIN");
};

TEST_F(ToolBarTest, ForwardLayoutWrapsAtTheMaximumWidth) {
  struct Case {
    int32_t maxWidth;
    std::vector<int32_t> widths;
    std::vector<std::pair<int32_t, int32_t>> places;  // in margins m and row height 30
    int32_t width, height;
  };
  // x positions in terms of the widths and the margin.
  const std::vector<Case> cases = {
      {100, {}, {}, 25, 0},
      {100, {20, 20}, {{0, 0}, {20 + m, 0}}, 40 + 2 * m, 30},
      {50, {30, 30, 30}, {{0, 0}, {0, 30}, {0, 60}}, 30 + m, 90},
      // A first button wider than the row starts on the second row.
      {10, {20}, {{0, 30}}, 20 + m, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.maxWidth);
    HToolBar* bar = MakeBar(c.maxWidth, c.widths);
    EXPECT_EQ(Places(bar), c.places);
    EXPECT_EQ(bar->GetWidth(), c.width);
    EXPECT_EQ(bar->GetHeight(), c.height);
  }
}

TEST_F(ToolBarTest, BackwardLayoutKeepsTheBottomRightCornerAtTheAnchor) {
  HToolBar* bar = MakeBar(100, {20, 20, 60}, false);
  const int32_t h = 30;
  // Two rows: the first two buttons at the bottom from the right, the third above.
  const int32_t width = std::max(m + 20 + m + 20 + m, m + 60 + m), height = 2 * m + h + h + m;
  EXPECT_EQ(bar->GetWidth(), width);
  EXPECT_EQ(bar->GetHeight(), height);
  EXPECT_EQ(bar->GetX() + bar->GetWidth(), 400);
  EXPECT_EQ(bar->GetY() + bar->GetHeight(), 300);
  const std::vector<std::pair<int32_t, int32_t>> places = {
      {width - m - 20, height - h - m}, {width - m - 20 - m - 20, height - h - m}, {width - m - 60, height - 2 * h - 2 * m}};
  EXPECT_EQ(Places(bar), places);
}

TEST_F(ToolBarTest, AButtonAddedTwiceStaysUntilRemovedTwice) {
  HToolBar* bar = MakeBar(200, {});
  HFuncToolButtonSpec spec(49359, "RDServiceIcon", nullptr, "Remote", -1);
  Mail(bar, TOOLBAR_ADD_SPEC, reinterpret_cast<intptr_t>(&spec));
  Mail(bar, TOOLBAR_ADD_SPEC, reinterpret_cast<intptr_t>(&spec));
  ASSERT_EQ(bar->Buttons().size(), 1u);
  EXPECT_EQ(bar->Buttons()[0]->GetRefCount(), 2);
  EXPECT_EQ(bar->Buttons()[0]->GetParent(), bar);
  EXPECT_EQ(bar->Buttons()[0]->GetHeight(), 30);
  Mail(bar, TOOLBAR_REMOVE_KEY, 12345);  // no such key: nothing
  Mail(bar, TOOLBAR_REMOVE_KEY, 49359);
  EXPECT_EQ(bar->Buttons().size(), 1u);
  Mail(bar, TOOLBAR_REMOVE_KEY, 49359);
  EXPECT_TRUE(bar->Buttons().empty());

  // A list of specs replaces the buttons; 0x4017 empties without a relayout.
  HFuncToolButtonSpec play(101, "IconPlay", nullptr, nullptr, -1), stop(102, "IconStop", nullptr, nullptr, -1);
  std::vector<HToolButtonSpec*> list = {&play, &stop, &play};
  Mail(bar, RES_MAIL_APPLY, reinterpret_cast<intptr_t>(&list));
  ASSERT_EQ(bar->Buttons().size(), 2u);
  EXPECT_EQ(bar->Buttons()[0]->GetRefCount(), 2);
  const int32_t width = bar->GetWidth();
  Mail(bar, RES_MAIL_RELEASE, 0);
  EXPECT_TRUE(bar->Buttons().empty());
  EXPECT_EQ(bar->GetWidth(), width);
}

TEST_F(ToolBarTest, FunctionButtonsAnimateFollowEnableStatesAndStepTheirFrames) {
  HToolBar* bar = MakeBar(200, {});
  HFuncToolButtonSpec spec(32778, "NoSuchPicture", nullptr, nullptr, -1);
  Mail(bar, TOOLBAR_ADD_SPEC, reinterpret_cast<intptr_t>(&spec));
  auto* button = dynamic_cast<HFuncToolButton*>(bar->Buttons().at(0));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->GetKey(), 32778);
  EXPECT_FALSE(button->DetectAnimation("NoSuchPicture"));
  EXPECT_EQ(button->GetFrameCount(), 0);
  EXPECT_FALSE(button->AdvanceFrame());
  EXPECT_STREQ(button->GetPictureName(), "NoSuchPicture");
}

TEST_F(ToolBarTest, ACoolBarPlacesItsShownBarsSideBySide) {
  auto* cool = new HCoolBar(Screen(), 25, 0, 400, 600, 40);
  auto* image = new HCursorToolBar(cool, 28, 0, 0, 0, 30, 32, 30);
  auto* meas = new HCursorToolBar(cool, 32, 0, 0, 0, 30, 32, 30);
  image->SetMaxWidth(300);
  meas->SetMaxWidth(300);
  cool->Show();
  image->Show();
  meas->Show();
  ASSERT_TRUE(meas->IsShown());
  HCursorToolButtonSpec a(28, "Zoom", nullptr, nullptr, -1), b(28, "Meas", nullptr, nullptr, -1);
  a.applicant = reinterpret_cast<HResourceApplicant*>(0x10);
  b.applicant = reinterpret_cast<HResourceApplicant*>(0x20);
  Mail(cool, TOOLBAR_ADD_SPEC, reinterpret_cast<intptr_t>(&a));
  Mail(cool, TOOLBAR_ADD_SPEC, reinterpret_cast<intptr_t>(&b));
  HCursorToolButtonSpec lost(77, "Lost", nullptr, nullptr, -1);  // no bar 77: nothing
  Mail(cool, TOOLBAR_ADD_SPEC, reinterpret_cast<intptr_t>(&lost));
  ASSERT_EQ(image->Buttons().size(), 2u);
  EXPECT_EQ(image->GetX() - cool->GetX(), 5);
  EXPECT_EQ(meas->GetX() - cool->GetX(), 5 + image->GetWidth());

  image->ShowHolder(Holder(b.applicant, true));
  EXPECT_EQ(image->GetActive(), image->Buttons()[1]);
  EXPECT_TRUE(image->GetActive()->IsHighlighted());
  // An unknown holder, or one without a cursor spec: the old one stays, unlit.
  for (const auto& [who, withSpec] : {std::pair{0x99, true}, std::pair{0x20, false}}) {
    image->ShowHolder(Holder(reinterpret_cast<HResourceApplicant*>(who), true));
    image->ShowHolder(Holder(b.applicant, true));
    image->ShowHolder(Holder(reinterpret_cast<HResourceApplicant*>(who), withSpec));
    EXPECT_EQ(image->GetActive(), image->Buttons()[1]);
    EXPECT_FALSE(image->GetActive()->IsHighlighted());
  }

  // The cursor bar removes on the first removal, whatever the count.
  Mail(cool, TOOLBAR_ADD_SPEC, reinterpret_cast<intptr_t>(&b));
  Mail(cool, TOOLBAR_REMOVE_KEY, reinterpret_cast<intptr_t>(b.applicant));
  ASSERT_EQ(image->Buttons().size(), 1u);
  EXPECT_EQ(image->GetActive(), nullptr);
  meas->Hide();
  cool->PlaceBars();
  EXPECT_EQ(image->GetX() - cool->GetX(), 5);
  delete cool;
}

TEST_F(ToolBarTest, FunctionButtonsAnimateByTheValueMailAndCountTicksOnlyInTheNormalState) {
  const uint32_t lit = 0xFFFFFF;
  for (const char* name : {"Spin1_Normal", "Spin2_Normal", "Spin3_Normal", "Solo1_Normal", "Plain", "Plain1_Normal",
                           "Plain2_Normal"})
    HIconLib::Instance().Put(name, new HImage(1, 1, &lit));
  constexpr int32_t kItem = 0x7A01, kValueMail = 4321;
  HFuncItem item;
  item.Set(kItem, 6, 0, 60, 990, kValueMail, 0, 0, "spin", 0, "", 0);
  GetFuncItemCatalog().AddItem(item);
  HToolBar* bar = MakeBar(200, {});
  HFuncToolButtonSpec spec(kItem, "Plain", nullptr, nullptr, -1);
  Mail(bar, TOOLBAR_ADD_SPEC, reinterpret_cast<intptr_t>(&spec));
  auto* button = dynamic_cast<HFuncToolButton*>(bar->Buttons().at(0));
  ASSERT_NE(button, nullptr);

  // Frames need at least two icons, and never when the plain name has one.
  for (const auto& [name, frames] : {std::pair{"Spin", 3}, {"Solo", 0}, {"Plain", 0}, {"Missing", 0}}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(button->DetectAnimation(name), frames > 0);
    EXPECT_EQ(button->GetFrameCount(), frames);
  }

  auto value = [&](const char* picture, const char* tip, uint16_t param = 4) {
    HToolButtonValue v{picture, tip};
    Screen()->PublishMail(kValueMail, param, reinterpret_cast<intptr_t>(&v));
  };
  auto frames = [&](std::initializer_list<int32_t> ticks) {
    std::vector<int32_t> seen;
    for (int32_t t : ticks) {
      Idle(t);
      seen.push_back(button->GetCurrentFrame());
    }
    return seen;
  };
  value("Spin", "Busy");
  EXPECT_TRUE(button->IsAnimated());
  EXPECT_STREQ(button->GetPictureName(), "Spin1");
  EXPECT_STREQ(button->GetToolTipText(), "Busy");
  EXPECT_EQ(frames({30, 20, 49, 1, 50}), (std::vector<int32_t>{1, 2, 2, 3, 1}));

  // Under the pointer the picture holds still; it runs on after the pointer leaves.
  HMessage pointer(nullptr, 0, 0x4030, 0, 0);
  button->OnMouseEnter(pointer);
  EXPECT_FALSE(button->IsTicking());
  EXPECT_EQ(frames({100}), (std::vector<int32_t>{1}));
  button->OnMouseLeave();
  EXPECT_EQ(frames({50}), (std::vector<int32_t>{2}));

  // Disabled (not the normal state) the ticks do not count.
  const HFuncItemState off[] = {{0x1234, 1}, {kItem, 0}}, on[] = {{kItem, 1}};
  Screen()->PublishMail(14, 2, reinterpret_cast<intptr_t>(off));
  EXPECT_TRUE(button->IsDisabled());
  EXPECT_EQ(frames({100}), (std::vector<int32_t>{2}));
  Screen()->PublishMail(14, 1, reinterpret_cast<intptr_t>(on));
  EXPECT_EQ(frames({50}), (std::vector<int32_t>{3}));

  // The same picture again changes only the tip; other parameters are ignored.
  value("Spin", "Done");
  EXPECT_EQ(button->GetCurrentFrame(), 3);
  EXPECT_STREQ(button->GetToolTipText(), "Done");
  value("Plain", nullptr);
  EXPECT_FALSE(button->IsAnimated());
  EXPECT_FALSE(button->IsTicking());
  value("Spin", "x", 5);
  EXPECT_STREQ(button->GetPictureName(), "Plain");
  GetFuncItemCatalog().RemoveItem(kItem);
}

TEST_F(ToolBarTest, FunctionButtonsPostStepsOnlyForSteppingItems) {
  struct Case {
    int32_t kind;
    std::vector<std::tuple<int32_t, int32_t>> left, right;  // {action, value} posted
  };
  const std::vector<Case> cases = {
      {6, {{2, 0}}, {}},
      {2, {{4, 1}}, {{4, -1}}},
      {19, {{4, 1}}, {{4, -1}}},
  };
  HStandardUi drop;
  while (PopUiInput(drop)) {
  }
  HToolBar* bar = MakeBar(200, {});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const int32_t id = 0x7B00 + c.kind;
    HFuncItem item;
    item.Set(id, c.kind, 0, 60, 990, 0, 0, 0, "item", 0, "", 0);
    GetFuncItemCatalog().AddItem(item);
    HFuncToolButtonSpec spec(id, "Zoom", nullptr, nullptr, -1);
    Mail(bar, TOOLBAR_ADD_SPEC, reinterpret_cast<intptr_t>(&spec));
    HToolButton* button = bar->Buttons().back();
    auto posted = [&] {
      std::vector<std::tuple<int32_t, int32_t>> out;
      for (HStandardUi r; PopUiInput(r);) {
        EXPECT_EQ(r.itemId, id);
        out.emplace_back(r.action, r.value);
      }
      return out;
    };
    HMessage at(nullptr, 0, 0, 0, 0);
    button->OnLButtonUp(at);  // a release without a press posts nothing
    EXPECT_TRUE(posted().empty());
    button->OnLButtonDown(at);
    button->OnLButtonUp(at);
    EXPECT_EQ(posted(), c.left);
    button->OnRButtonUp(at);
    EXPECT_TRUE(posted().empty());
    button->OnRButtonDown(at);
    button->OnRButtonUp(at);
    EXPECT_EQ(posted(), c.right);
    GetFuncItemCatalog().RemoveItem(id);
  }
}

TEST_F(ToolBarTest, AnExplicitImageIsShownAsAMaskInOneColour) {
  // Black pixels (whatever their top byte) stay clear.
  const uint32_t pixels[6] = {0, 0x10, 0, 0xFF000000, 0x808080, 0};
  HImage picture(3, 2, pixels);
  HPictureToolButtonSpec spec(3999, "Zoom", &picture, nullptr, -1);
  HToolButton* button = spec.CreateButton();
  ASSERT_EQ(button->GetHeight(), 10);  // until a bar adopts it
  HSinglePtn* child = button->GetImageChild();
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->GetParent(), button);
  EXPECT_EQ(child->GetRect(), HRect(0, 4, 3, 6));
  ASSERT_EQ(child->GetPointCount(), 2);
  EXPECT_EQ(child->GetPoint(0).x, 1);
  EXPECT_EQ(child->GetPoint(0).y, 4);
  EXPECT_EQ(child->GetPoint(1).x, 1);
  EXPECT_EQ(child->GetPoint(1).y, 5);
  EXPECT_EQ(child->GetColor(), HColorRoleLib::Instance().GetColor(1, 0));
  button->SetEnabled(false);
  EXPECT_EQ(child->GetColor(), HColorRoleLib::Instance().GetColor(12, 1));
  button->SetImage(nullptr);
  EXPECT_EQ(button->GetImageChild(), nullptr);
  EXPECT_EQ(button->GetFirstChild(), nullptr);
  delete button;
}

// A trackball tool: notes whether a change batch of the imaging system was
// open each time it lost the trackball.
class TrackballTool : public HObject {
 public:
  TrackballTool() : HObject(nullptr, AutoId{}), applicant(this) {}
  void DelegateCallA(intptr_t, intptr_t, intptr_t) override {
    const UltraImgSysChiefCtrl* chief = UltraImgSysChiefCtrl::GetInstance();
    lostInBatch.push_back(chief && chief->IsChanging());
  }
  void Claim(const HCursorToolButtonSpec& spec) { applicant.Apply(false, false, 7, 2, true, &spec, false, nullptr, 0); }
  HMouseResApplicant applicant;
  std::vector<bool> lostInBatch;
};

TEST_F(ToolBarTest, TheCursorCoolBarShowsTheHoldersBarAndItsButtonsHandTheTrackballOver) {
  auto* cool = dynamic_cast<HCursorCoolBar*>(SystemLayer()->FindChildById(25));
  ASSERT_NE(cool, nullptr);
  auto* image = dynamic_cast<HCursorToolBar*>(cool->FindChildById(28));
  auto* meas = dynamic_cast<HCursorToolBar*>(cool->FindChildById(32));
  ASSERT_TRUE(image && meas);
  auto* manager = dynamic_cast<HMouseResManager*>(Screen()->FindChildById(MOUSE_MANAGER_ID));
  ASSERT_NE(manager, nullptr);
  cool->Show();
  UltraImgSysChiefCtrl chief(nullptr);
  const HCursorToolButtonSpec zoomSpec(28, "Zoom", nullptr, nullptr, -1), caliperSpec(28, "Caliper", nullptr, nullptr, -1),
      noteSpec(32, "Comment", nullptr, nullptr, -1);
  TrackballTool zoom, caliper, note;
  auto shown = [&] { return std::pair{image->IsShown(), meas->IsShown()}; };

  zoom.Claim(zoomSpec);
  caliper.Claim(caliperSpec);
  ASSERT_EQ(image->Buttons().size(), 2u);
  auto* zoomButton = static_cast<HCursorToolButton*>(image->Buttons()[0]);
  auto* caliperButton = static_cast<HCursorToolButton*>(image->Buttons()[1]);
  for (int32_t corner = 0; corner < 4; ++corner) EXPECT_TRUE(zoomButton->IsEdgeVisible(corner));
  EXPECT_EQ(image->GetActive(), caliperButton);
  EXPECT_TRUE(caliperButton->IsHighlighted());
  EXPECT_EQ(shown(), std::pair(true, false));
  EXPECT_EQ(image->GetX() - cool->GetX(), 5);

  note.Claim(noteSpec);
  EXPECT_EQ(shown(), std::pair(false, true));
  EXPECT_EQ(meas->GetX() - cool->GetX(), 5);
  note.applicant.Release(RES_TAG_ANY);
  EXPECT_TRUE(meas->Buttons().empty());
  EXPECT_EQ(shown(), std::pair(true, false));

  // A touched button hands the trackball over inside one change batch; the
  // highlight follows the manager's announcement.
  caliper.lostInBatch.clear();
  HMessage touch(nullptr, 0, 0x403B, 0, 0);
  zoomButton->OnPointerUp(touch);
  EXPECT_EQ(caliper.lostInBatch, std::vector<bool>{true});
  EXPECT_FALSE(chief.IsChanging());
  EXPECT_EQ(manager->GetHolder()->applicant, &zoom.applicant);
  EXPECT_EQ(image->GetActive(), zoomButton);
  EXPECT_FALSE(caliperButton->IsHighlighted());

  // The holder steps through the bar: next (0x4045) and previous (0x4044,
  // parameter 0), passing over disabled buttons back to itself.
  auto step = [&](int32_t mail) {
    HMessage r(nullptr, 0, mail, 0, 28);
    cool->OnMail(r);
    return manager->GetHolder()->applicant;
  };
  caliperButton->SetEnabled(false);
  EXPECT_EQ(step(0x4045), &zoom.applicant);
  caliperButton->SetEnabled(true);
  EXPECT_EQ(step(0x4045), &caliper.applicant);
  EXPECT_EQ(step(0x4044), &zoom.applicant);

  // Mail 58 passes the manager's answer on to the screen (none: the screen
  // takes the pointer) and stops there.
  HMessage select(nullptr, 0, 58, 0, 0);
  cool->OnMail(select);
  EXPECT_EQ(select.stop, 1);
  EXPECT_EQ(manager->GetHolder()->applicant->GetOwner(), Screen());
  EXPECT_EQ(image->GetActive(), zoomButton);  // the screen's claim names no bar
  // The screen's claim has no button on the bar, so a click of the keys it
  // shares (the bar as data) leaves the trackball with it.
  const HResourceApplicant* screenClaim = manager->GetHolder()->applicant;
  EXPECT_EQ(step(0x4045), screenClaim);
}

}  // namespace
