// The M and PW images: the window and visibility they are given reach the
// engine's time-line record of their kind, which the time-line thread draws
// the strip into; without that record nothing is touched.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "tests/zivudid/component/imaging/image/ImageFixture.h"
#include "zivudid/component/imaging/image/HBackendControllers.h"
#include "zivudid/component/imaging/image/HTimeLineImg.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"

namespace {

struct Kind {
  const char* name;
  int32_t objectId;
  int32_t type;
  std::function<HTimeLineImg*(HBackendControllers&)> pick;
  std::function<int32_t()> addRecord;
  std::function<HImgRect(int32_t)> rect;
  std::function<bool(int32_t)> shown;
};

class TimeLineImage : public ImageFixture {
 protected:
  TimeLineImage() { HBaseImgParam::ResetForTests(); }
  ~TimeLineImage() override { HBaseImgParam::ResetForTests(); }
};

TEST_F(TimeLineImage, WindowAndVisibilityReachTheEngineRecordOfTheKind) {
  const Kind kinds[] = {
      {"M", 3741, 1, [](HBackendControllers& b) -> HTimeLineImg* { return b.GetMImage(); },
       [] {
         const int32_t sn = HBaseImgParam::AddMParam();
         HBaseImgParam::GetInstance()->SetCurMSn(sn);
         return sn;
       },
       &HBaseImgParam::GetMRect, &HBaseImgParam::IsMShow},
      {"PW", 3813, 2, [](HBackendControllers& b) -> HTimeLineImg* { return b.GetPwImage(); },
       &HBaseImgParam::AddPwParam, &HBaseImgParam::GetPwRect, &HBaseImgParam::IsPwShow},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.name);
    HBaseImgParam::ResetForTests();
    ResetObjectIds();
    HBackendControllers controllers(nullptr);
    HTimeLineImg* image = k.pick(controllers);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetObjectId(), k.objectId);
    EXPECT_EQ(image->GetImgType(), k.type);
    // No engine record yet: the window is kept, nothing else happens.
    image->SetImageRect(160, 300, 640, 200);
    image->SetActive(true);
    EXPECT_EQ(image->GetRectHeight(), 200);
    const int32_t sn = k.addRecord();
    // Showing again reaches the record made since, at the kept window.
    image->SetActive(false);
    image->SetActive(true);
    HImgRect r = k.rect(sn);
    EXPECT_EQ(r.left, 160);
    EXPECT_EQ(r.top, 300);
    EXPECT_EQ(r.right, 800);
    EXPECT_EQ(r.bottom, 500);
    EXPECT_TRUE(k.shown(sn));
    image->SetImageRect(0, 100, 400, 512);
    r = k.rect(sn);
    EXPECT_EQ(r.right, 400);
    EXPECT_EQ(r.bottom, 612);
    image->SetActive(false);
    EXPECT_FALSE(k.shown(sn));
    EXPECT_EQ(k.rect(sn).bottom, 612) << "a hidden strip keeps its place";
  }
  ResetObjectIds();
}

}  // namespace
