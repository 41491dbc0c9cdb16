// An image view builds its area while its image has something to show, takes
// it down when it has not, and hears each change of its image once however
// often it was rebuilt.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FakeViewImage.h"
#include "LinkedBCine.h"
#include "src/kernel/HObject.h"
#include "zivudid/application/UltraSys/SysCtrl/HChangeCollector.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/application/UltraSys/SysCtrl/UltraImgSysChiefCtrl.h"
#include "zivudid/component/imaging/cine/HCinePartition.h"
#include "zivudid/component/imaging/cine/HCinePlayer.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/image/HImg.h"
#include "zivudid/component/imaging/image/HImgQueryProxy.h"
#include "zivudid/component/imaging/image/HTimeLineImg.h"
#include "zivudid/component/imaging/views/HImageLayer.h"
#include "zivudid/component/imaging/views/HImageViews.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

namespace {

constexpr int32_t kImageId = 3737;
constexpr int32_t kViewId = 3762;

// Counts the current-flag changes it hears.
class CountingView : public HBImageView {
 public:
  using HBImageView::HBImageView;
  void OnMail(HMessage& r) override {
    if (r.mailId == IMG_CHANGE_CURRENT) ++heard;
    HBImageView::OnMail(r);
  }
  int32_t heard = 0;
};

// The id table starts empty before the fixture's objects take their ids.
struct FreshIds {
  FreshIds() { ResetObjectIds(); }
};

class ImageViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HLayoutInfoFile::Instance().Clear();
    chief.AddObserver(&observer);
  }
  // One batch with one change of the image.
  void Change(int32_t mailId) {
    HChiefChangeScope batch;
    HChangeCollector::Record({kImageId, mailId, 65, 1});
  }
  int32_t Entries(const HImageView& view) const { return static_cast<int32_t>(view.GetInterests().Entries().size()); }

  FreshIds freshIds;
  UltraImgSysChiefCtrl chief{nullptr};
  HChangeObserverForView observer;
  FakeViewImage image{kImageId, 0};
  HImageLayer layer{nullptr, IMAGE_LAYER_ID};
};

TEST_F(ImageViewTest, BuildsWhileTheImageHasSomethingToShowAndFollowsItOnce) {
  auto* view = new CountingView(&layer, kViewId, HBImageViewLayout{}, kImageId);
  EXPECT_FALSE(view->IsBuilt());
  EXPECT_EQ(Entries(*view), 2);  // updated and sync reset only

  for (int32_t round = 1; round <= 3; ++round) {
    SCOPED_TRACE(round);
    image.face.cineEmpty = false;
    Change(HImgIds::kUpdate);
    ASSERT_TRUE(view->IsBuilt());
    ASSERT_NE(view->GetImageArea(), nullptr);
    EXPECT_EQ(view->GetImageArea()->GetX(), 160);
    EXPECT_EQ(view->GetImageArea()->GetWidth(), 640);
    Change(HImgIds::kUpdate);  // a second update builds nothing more
    // Every view's nine, the B image's own (its colour kind, grey map,
    // scan mode, the velocity maps' base lines, the four maps' inversions
    // and the probe that names it among them), the volume preview's coming,
    // from its panel and from its image, and the current mark's kind,
    // showing and 2-D flag.
    EXPECT_EQ(Entries(*view), 9 + 48 + 2 + 3);
    Change(IMG_CHANGE_CURRENT);
    EXPECT_EQ(view->heard, round);

    image.face.cineEmpty = true;
    Change(HImgIds::kUpdate);
    EXPECT_FALSE(view->IsBuilt());
    EXPECT_EQ(view->GetImageArea(), nullptr);
    EXPECT_EQ(Entries(*view), 2);
    Change(IMG_CHANGE_CURRENT);  // not heard while taken down
    EXPECT_EQ(view->heard, round);
    Change(HImgIds::kUpdate);  // a second empty update does nothing more
    EXPECT_FALSE(view->IsBuilt());
  }
}

// A player with frames to review; the graph reads nothing else here.
struct ReviewPlayer : HViewCinePlayer {
  int32_t current = 5;
  int32_t GetCapacity() const override { return 100; }
  int32_t GetFirstFrame() const override { return 1; }
  int32_t GetLastFrame() const override { return 100; }
  int32_t GetFrameCount() const override { return 100; }
  int32_t GetRegionStart() const override { return 1; }
  int32_t GetRegionEnd() const override { return 100; }
  int32_t GetCurrentFrame() const override { return current; }
  bool IsAdjustingStart() const override { return false; }
  bool CountsInFrames() const override { return true; }
  int32_t GetPartitionKind() const override { return 0; }
  int32_t GetCurrentTimeMs() const override { return 0; }
  int32_t GetTotalTimeMs() const override { return 0; }
};

TEST_F(ImageViewTest, TheReviewCursorShowsTheCineProgressWhereTheLayoutSays) {
  HBImageViewLayout layout;
  layout.cineBar.Place(400, 550, 240, 20);
  auto* view = new HBImageView(&layer, kViewId, layout, kImageId);
  ReviewPlayer player;
  image.face.player = &player;
  auto cursor = [&](uint16_t on) {
    HChiefChangeScope batch;
    HChangeCollector::Record({kImageId, IMG_CHANGE_CINE_CURSOR, on, 0});
  };
  cursor(1);  // not built: not heard
  EXPECT_EQ(view->GetCineProgress(), nullptr);
  Change(HImgIds::kUpdate);
  cursor(1);
  ASSERT_NE(view->GetCineProgress(), nullptr);
  EXPECT_EQ(view->GetCineProgress()->GetX(), 400);
  EXPECT_EQ(view->GetCineProgress()->GetY(), 550);
  player.current = 7;
  {
    HChiefChangeScope batch;
    HChangeCollector::Record({kImageId, HImgIds::kBackendChanged, 0, 0});
  }
  EXPECT_EQ(std::string(view->GetCineProgress()->GetLabel()->GetText()), "7/100");
  cursor(0);
  EXPECT_EQ(view->GetCineProgress(), nullptr);
  cursor(1);
  image.face.cineEmpty = true;
  Change(HImgIds::kUpdate);
  EXPECT_EQ(view->GetCineProgress(), nullptr);

  // A layout without a cine bar never shows the graph.
  layout.cineBar.visible = false;
  auto* plain = new HBImageView(&layer, 3763, layout, kImageId);
  image.face.cineEmpty = false;
  Change(HImgIds::kUpdate);
  cursor(1);
  EXPECT_EQ(plain->GetCineProgress(), nullptr);
  EXPECT_NE(view->GetCineProgress(), nullptr);
}

TEST_F(ImageViewTest, PartsLearnTheirImageAndWhetherTheViewCloses) {
  CreateImageView(&layer, kViewId, HBImageViewLayout{}, kImageId, nullptr, false);
  auto* view = dynamic_cast<HImageView*>(FindObjectById(kViewId));
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->GetImageArea(), nullptr);
  HChildMessage ask{0, IMG_NOTIFY_QUERY_PROXY, 0, 0, 0};
  view->GetImageArea()->OnChildNotify(ask);
  EXPECT_EQ(ask.result, reinterpret_cast<intptr_t>(static_cast<const HImgQueryProxy*>(&image.face)));
  HChildMessage closing{0, VIEW_NOTIFY_CLOSING, 0, 0, 0};
  view->OnChildNotify(closing);
  EXPECT_EQ(closing.result, 0);

  // A record that is not visible makes no view.
  HBImageViewLayout hidden;
  hidden.visible = false;
  CreateImageView(&layer, 3763, hidden, kImageId, nullptr, false);
  EXPECT_EQ(FindObjectById(3763), nullptr);
}

// The parent a view lies on; it may look after the optimisation key.
struct KeyParent : HGraphGroup {
  KeyParent() : HGraphGroup(nullptr, -1, 0, 0) {}
  void OnChildNotify(HChildMessage& r) override {
    if (r.mailId == VIEW_NOTIFY_OPTIMIZE_KEY)
      r.result = takesKey ? 1 : 0;
    else
      HGraphGroup::OnChildNotify(r);
  }
  bool takesKey = false;
};

// The PW spectrum's optimisation parameter, answering its value query.
struct PwOptimiseParameter : HObject {
  PwOptimiseParameter() : HObject(nullptr, HImageView::kPwOptimiseParameter) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == HImageView::kPwOptimiseMail && (r.param & 0xFF) == 9) r.result = on ? 1 : 0;
  }
  bool on = false;
};

// A view with nothing of its own: what the optimisation key shows is the
// image view's.
struct PlainView : HImageView {
  using HImageView::HImageView;
  void DockDecorations(HDockGraphGroup*) override {}
  HImageArea* CreateImageArea() override { return nullptr; }
  void CreateDecorations() override {}
  void RefreshDecorations() override {}
  void DestroyDecorations() override {}
  const HViewLayoutHead& GetViewLayout() const override { return layout; }
  HViewLayoutHead layout;
};

// The optimisation key's item lights (its off flag cleared in the UI
// centre) while the current image's optimisation is on: the B picture's
// tissue equalisation, the PW spectrum's optimisation; it goes dark for
// any other current image. It stays as it is for an image that is not
// current, for the ECG strip, for the B picture beside a current PW
// spectrum (the key is the spectrum's then), and for the M trace when the
// parent looks after the key.
TEST_F(ImageViewTest, TheOptimizeKeyShowsWhetherTheCurrentImagesOptimisationIsOn) {
  HUICenter ui(nullptr, nullptr);
  HFuncItem item;
  item.Set(HImageView::kOptimizeFunction, 0, 0, 3652, 24422, 2030, 0, 0, "Optimize", 0, "", 0);
  GetFuncItemCatalog().AddItem(item);
  PwOptimiseParameter pwOptimise;
  enum Lamp { kLit, kDark };
  const struct {
    const char* name;
    int32_t type;
    bool current, teq, pwOn, parentTakes, pwBeside;
    Lamp before, after;
  } cases[] = {
      {"B with TEQ", IMG_PROXY_BC, true, true, false, false, false, kDark, kLit},
      {"B without TEQ", IMG_PROXY_BC, true, false, false, false, false, kLit, kDark},
      {"B not current", IMG_PROXY_BC, false, true, false, false, false, kDark, kDark},
      {"B beside PW", IMG_PROXY_BC, true, true, false, false, true, kDark, kDark},
      {"PW optimising", IMG_PROXY_PW, true, false, true, false, false, kDark, kLit},
      {"PW not optimising", IMG_PROXY_PW, true, false, false, false, false, kLit, kDark},
      {"PW on a B screen", IMG_PROXY_PW, true, false, true, true, false, kDark, kLit},
      {"M", IMG_PROXY_M, true, true, true, false, false, kLit, kDark},
      {"M, the parent's key", IMG_PROXY_M, true, false, false, true, false, kLit, kLit},
      {"ECG", IMG_PROXY_ECG, true, true, true, false, false, kLit, kLit},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<FakeViewImage> pwImage;
    if (c.pwBeside) pwImage = std::make_unique<FakeViewImage>(HPwImg::kObjectId, IMG_PROXY_PW);
    image.face.type = c.type;
    image.face.current = c.current;
    image.face.teqOn = c.teq;
    pwOptimise.on = c.pwOn;
    KeyParent parent;
    parent.takesKey = c.parentTakes;
    auto* view = new PlainView(&parent, kViewId, kImageId);
    GetFuncItemCatalog().SetItemFlags(HImageView::kOptimizeFunction, FUNC_FLAG_OFF, c.before == kDark);
    HMessage changed(nullptr, kImageId, IMG_CHANGE_OPTIMIZE, 0, 0);
    view->OnMail(changed);
    HFuncItem now;
    GetFuncItemCatalog().Find(now, HImageView::kOptimizeFunction);
    EXPECT_EQ((now.flags & FUNC_FLAG_OFF) != 0, c.after == kDark);
    delete view;
  }
  GetFuncItemCatalog().RemoveItem(HImageView::kOptimizeFunction);
}

// The parent hears the safety indices of the current image whenever they
// change, the image updates or it becomes current; an image that is not
// current and an ECG strip tell nothing.
TEST_F(ImageViewTest, TheCurrentImageTellsItsParentItsSafetyIndices) {
  struct MitiParent : HGraphGroup {
    MitiParent() : HGraphGroup(nullptr, -1, 0, 0) {}
    void OnChildNotify(HChildMessage& r) override {
      if (r.mailId == VIEW_NOTIFY_MITI)
        texts.emplace_back(reinterpret_cast<const HMitiRecord*>(r.data)->text);
      else
        HGraphGroup::OnChildNotify(r);
    }
    std::vector<std::string> texts;
  };
  std::strcpy(image.face.miti.text, "MI 1.1 TIS 0.3 ");
  const struct {
    int32_t type;
    bool current;
    size_t told;
  } cases[] = {
      {IMG_PROXY_BC, true, 3}, {IMG_PROXY_M, true, 3},  {IMG_PROXY_PW, true, 3},  {IMG_PROXY_CW, true, 3},
      {IMG_PROXY_AM, true, 3}, {IMG_PROXY_BC, false, 0}, {IMG_PROXY_ECG, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + (c.current ? " current" : " not current"));
    image.face.type = c.type;
    image.face.current = c.current;
    MitiParent parent;
    auto* view = new PlainView(&parent, kViewId, kImageId);
    for (int32_t mail : {int32_t{IMG_CHANGE_MI_TI}, int32_t{HImgIds::kUpdate}, int32_t{IMG_CHANGE_CURRENT}}) {
      HMessage changed(nullptr, kImageId, mail, 0, 0);
      view->OnMail(changed);
    }
    EXPECT_EQ(parent.texts.size(), c.told);
    for (const std::string& t : parent.texts) EXPECT_EQ(t, "MI 1.1 TIS 0.3 ");
    delete view;
  }
}

// Every picture update asks for the lamp; the UI centre (and through it
// the panel) hears only of changes.
TEST_F(ImageViewTest, TheOptimizeLampIsToldOnlyWhenItChanges) {
  HUICenter ui(nullptr, nullptr);
  HFuncItem item;
  item.Set(HImageView::kOptimizeFunction, 0, 0, 3652, 24422, 2030, 0, 0, "Optimize", FUNC_FLAG_OFF, "", 0);
  GetFuncItemCatalog().AddItem(item);
  struct Panel : HObject {
    Panel() : HObject(nullptr, AutoId{}) { SubscribeMail(UI_MAIL_OFF_STATES, UI_CENTER_ID); }
    void OnMail(HMessage&) override { ++told; }
    int32_t told = 0;
  } panel;
  image.face.type = IMG_PROXY_BC;
  image.face.current = true;
  KeyParent parent;
  auto* view = new PlainView(&parent, kViewId, kImageId);
  const struct {
    bool teq;
    int32_t told;
  } updates[] = {{true, 1}, {true, 1}, {true, 1}, {false, 2}, {false, 2}, {true, 3}};
  for (const auto& u : updates) {
    image.face.teqOn = u.teq;
    HMessage updated(nullptr, kImageId, IMG_CHANGE_OPTIMIZE, 0, 0);
    view->OnMail(updated);
    EXPECT_EQ(panel.told, u.told);
  }
  delete view;
  GetFuncItemCatalog().RemoveItem(HImageView::kOptimizeFunction);
}

struct PlayerWithoutFrames : HImgCinePlayer {
  void SetPartition(HImgCinePartition*, int32_t, bool) override {}
  void Stop() override {}
  void SetActive(bool) override {}
};

// The views read a real image through the face the image answers for: its
// rectangle, state and number, and its cine player's frames and times.
TEST(RealImageFace, ViewsReadTheImageAndItsCinePlayer) {
  ResetObjectIds();
  HLayoutInfoFile::Instance().Clear();
  UltraImgSysChiefCtrl chief{nullptr};
  HChangeObserverForView observer;
  chief.AddObserver(&observer);
  HImageLayer layer{nullptr, IMAGE_LAYER_ID};
  LinkedBImage image{nullptr, kImageId};
  image.SetImageRect(120, 40, 512, 400);

  const HViewImgQuery* face = QueryViewImage(kImageId, IMG_PROXY_BC);
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(QueryViewImage(kImageId, IMG_PROXY_OWN), face) << "one face per image";
  EXPECT_EQ(QueryViewImage(kImageId, IMG_PROXY_CW), nullptr);
  EXPECT_EQ(QueryViewImage(kImageId + 1, IMG_PROXY_BC), nullptr);
  EXPECT_EQ(ImgQueryProxyOf(face), image.GetQueryProxy());
  EXPECT_EQ(face->GetImgId(), kImageId);
  EXPECT_EQ(face->GetImgType(), image.GetImgType());
  EXPECT_EQ(std::vector<int32_t>({face->GetRectX(), face->GetRectY(), face->GetRectWidth(), face->GetRectHeight()}),
            std::vector<int32_t>({120, 40, 512, 400}));
  EXPECT_EQ(face->GetImageNumber(), image.GetImgIndex() + 1);
  EXPECT_TRUE(face->IsCineEmpty()) << "a fresh image has nothing to show";
  EXPECT_EQ(face->GetCinePlayer(), nullptr);

  PlayerWithoutFrames bare;
  image.SetCinePlayerLink(&bare);
  EXPECT_EQ(face->GetCinePlayer(), nullptr) << "only a cine player has frames";

  FrozenBCine cine(60, 12);
  LinkedBPlayer player;
  player.Attach(&cine, 0, 0);
  image.SetCinePlayerLink(&player);
  const HViewCinePlayer* graphPlayer = face->GetCinePlayer();
  ASSERT_NE(graphPlayer, nullptr);
  EXPECT_EQ(std::vector<int32_t>({graphPlayer->GetCapacity(), graphPlayer->GetFirstFrame(), graphPlayer->GetLastFrame(),
                                  graphPlayer->GetRegionStart(), graphPlayer->GetRegionEnd(),
                                  graphPlayer->GetCurrentFrame(), graphPlayer->GetPartitionKind()}),
            std::vector<int32_t>({60, 1, 60, 1, 60, 12, 0}));
  EXPECT_TRUE(graphPlayer->CountsInFrames());
  EXPECT_FALSE(graphPlayer->IsAdjustingStart());
  player.ToggleMarkSide();
  EXPECT_TRUE(graphPlayer->IsAdjustingStart());
  EXPECT_EQ(graphPlayer->GetTotalTimeMs(), 2400);
  EXPECT_EQ(graphPlayer->GetCurrentTimeMs(), 480);

  // A view over the live image builds its area where the image lies and its
  // cine graph reads the player.
  HBImageViewLayout layout;
  layout.cineBar.Place(400, 550, 240, 20);
  auto* view = new HBImageView(&layer, kViewId, layout, kImageId);
  image.SetLive(true);
  {
    HChiefChangeScope batch;
    HChangeCollector::Record({kImageId, HImgIds::kUpdate, 65, 1});
  }
  ASSERT_TRUE(view->IsBuilt());
  EXPECT_EQ(view->GetImageArea()->GetX(), 120);
  EXPECT_EQ(view->GetImageArea()->GetHeight(), 400);
  {
    HChiefChangeScope batch;
    HChangeCollector::Record({kImageId, IMG_CHANGE_CINE_CURSOR, 1, 0});
  }
  ASSERT_NE(view->GetCineProgress(), nullptr);
  EXPECT_EQ(std::string(view->GetCineProgress()->GetLabel()->GetText()), "12/60");

  // The colour bar learns the colour kind from the image's colour mode.
  EXPECT_EQ(face->GetColorKind(), 0);
  HImgParaValue powerMode{2011, 0, 2};
  HObject sender;
  sender.SendMail(kImageId, 25026, 0, reinterpret_cast<intptr_t>(&powerMode));
  EXPECT_EQ(face->GetColorKind(), 2);
}

}  // namespace
