// An image view builds its area while its image has something to show, takes
// it down when it has not, and hears each change of its image once however
// often it was rebuilt.
#include <gtest/gtest.h>

#include <vector>

#include "FakeViewImage.h"
#include "src/kernel/HObject.h"
#include "zivudid/application/UltraSys/SysCtrl/HChangeCollector.h"
#include "zivudid/application/UltraSys/SysCtrl/UltraImgSysChiefCtrl.h"
#include "zivudid/component/imaging/views/HImageLayer.h"
#include "zivudid/component/imaging/views/HImageViews.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"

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
    Change(IMG_CHANGE_UPDATED);
    ASSERT_TRUE(view->IsBuilt());
    ASSERT_NE(view->GetImageArea(), nullptr);
    EXPECT_EQ(view->GetImageArea()->GetX(), 160);
    EXPECT_EQ(view->GetImageArea()->GetWidth(), 640);
    Change(IMG_CHANGE_UPDATED);  // a second update builds nothing more
    EXPECT_EQ(Entries(*view), 9);
    Change(IMG_CHANGE_CURRENT);
    EXPECT_EQ(view->heard, round);

    image.face.cineEmpty = true;
    Change(IMG_CHANGE_UPDATED);
    EXPECT_FALSE(view->IsBuilt());
    EXPECT_EQ(view->GetImageArea(), nullptr);
    EXPECT_EQ(Entries(*view), 2);
    Change(IMG_CHANGE_CURRENT);  // not heard while taken down
    EXPECT_EQ(view->heard, round);
    Change(IMG_CHANGE_UPDATED);  // a second empty update does nothing more
    EXPECT_FALSE(view->IsBuilt());
  }
}

TEST_F(ImageViewTest, PartsLearnTheirImageAndWhetherTheViewCloses) {
  CreateImageView(&layer, kViewId, HBImageViewLayout{}, kImageId, nullptr, false);
  auto* view = dynamic_cast<HImageView*>(FindObjectById(kViewId));
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->GetImageArea(), nullptr);
  HChildMessage ask{0, VIEW_NOTIFY_QUERY_PROXY, 0, 0, 0};
  view->GetImageArea()->OnChildNotify(ask);
  EXPECT_EQ(ask.result, reinterpret_cast<intptr_t>(&image.face));
  HChildMessage closing{0, VIEW_NOTIFY_CLOSING, 0, 0, 0};
  view->OnChildNotify(closing);
  EXPECT_EQ(closing.result, 0);

  // A record that is not visible makes no view.
  HBImageViewLayout hidden;
  hidden.visible = false;
  CreateImageView(&layer, 3763, hidden, kImageId, nullptr, false);
  EXPECT_EQ(FindObjectById(3763), nullptr);
}

}  // namespace
