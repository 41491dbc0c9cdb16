// The wide-view image: what it takes over from the B image a panorama was
// built from, the millimetres a screen pixel of the panorama spans at each
// zoom, the view values it stores and publishes (the rotation shown the
// other way round), its own review blocks and its proxy's answers.
#include <cstring>
#include <string>
#include <vector>

#include "tests/zivudid/component/imaging/image/ImageFixture.h"
#include "zivudid/component/imaging/image/HImgParaRecordBC.h"
#include "zivudid/component/imaging/image/HWVImg.h"

namespace {

constexpr int32_t kProxyMail = 24951, kRotateKeyMail = 25080, kStoreBlock = 24961, kLoadBlock = 24962;

using WideViewImage = ImageFixture;

HBCImgParaRec SourceB() {
  HBCImgParaRec b;
  std::strcpy(b.probeName, "L741");
  std::strcpy(b.bFreqText, "7.5MHz");
  b.probeId = 0x0123;
  b.probeType = 0;
  b.acousticPower = 80;
  b.frameRate = 31.5f;
  b.depthValue = 6.0f;
  b.bGain = 120;
  b.bDynamic = 66;
  b.bIP = 3;
  b.pair2001[0] = 4;
  b.pair2001[1] = 9;
  b.depthScale = 0.125f;
  return b;
}

}  // namespace

TEST_F(WideViewImage, ItKeepsTheBValuesAndAPixelSpansTheDepthScaleOverTheDisplayScaleAndZoom) {
  HWVImg image(nullptr);
  HObject asker;
  // The proxy answers for the wide view's own kind and for any kind only.
  const auto* proxy =
      reinterpret_cast<const HWVImgQueryProxy*>(asker.SendMail(HWVImg::kObjectId, kProxyMail, HWVImg::kImgType, 0));
  ASSERT_EQ(proxy, image.GetQueryProxy());
  EXPECT_EQ(asker.SendMail(HWVImg::kObjectId, kProxyMail, 10, 0), reinterpret_cast<intptr_t>(proxy));
  EXPECT_EQ(asker.SendMail(HWVImg::kObjectId, kProxyMail, 0, 0), 0);
  EXPECT_EQ(proxy->GetPixelScale(), 0.0f) << "no panorama yet: no zoom, no scale";
  EXPECT_FALSE(image.IsCineEmpty()) << "its values are always published";

  image.TakeOverBRecord(SourceB(), 1.25f);
  EXPECT_STREQ(image.GetParaRec().probeName, "L741");
  EXPECT_STREQ(proxy->GetProbeFrqText(), "7.5MHz");
  EXPECT_EQ(proxy->GetProbeId(), 0x0123);
  EXPECT_EQ(proxy->GetAcousticPower(), 80);
  EXPECT_EQ(proxy->GetFrameRate(), 31.5f);
  EXPECT_EQ(proxy->GetDepthValue(), 6.0f);
  EXPECT_EQ(proxy->GetBGain(), 120);
  EXPECT_EQ(proxy->GetBDynamic(), 66);
  EXPECT_EQ(proxy->GetBIP(), 3);
  EXPECT_EQ(image.GetParaRec().pair2001[1], 9);

  // Each zoom the review hands over: the record keeps it, the observers hear
  // the value and that the view changed, and the scale follows.
  std::vector<std::string> heard;
  PublicationLog observer(heard, {HWVImg::kZoomMail, HWVImg::kViewChangedMail});
  for (const float zoom : {1.0f, 0.8f, 2.0f}) {
    SCOPED_TRACE(zoom);
    heard.clear();
    float value = zoom;
    asker.SendMail(HWVImg::kObjectId, HWVImg::kZoomMail, 0, reinterpret_cast<intptr_t>(&value));
    EXPECT_EQ(proxy->GetZoomFactor(), zoom);
    EXPECT_FLOAT_EQ(proxy->GetPixelScale(), 0.125f / (1.25f * zoom));
    ASSERT_EQ(heard.size(), 2U);
    EXPECT_EQ(heard[1], "publish 2341(65,0)");
  }
  // A reset puts the record's view back to 1:1 without a panorama's values.
  image.ResetImage();
  EXPECT_EQ(proxy->GetZoomFactor(), 1.0f);
  EXPECT_FLOAT_EQ(proxy->GetPixelScale(), 0.1f);
}

TEST_F(WideViewImage, TheStoredRotationTurnsOneWayAndTheShownOneTheOther) {
  HWVImg image(nullptr);
  HObject asker;
  std::vector<std::string> heard;
  PublicationLog observer(heard, {HWVImg::kRotationMail});
  const struct {
    int32_t stored, shown;
  } cases[] = {{0, 0}, {-5, 5}, {5, 355}, {-355, 355}, {90, 270}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    heard.clear();
    asker.SendMail(HWVImg::kObjectId, HWVImg::kRotationMail, 0, c.stored);
    EXPECT_EQ(image.GetParaRec().rotation, c.stored);
    ASSERT_EQ(heard.size(), 1U);
    EXPECT_EQ(heard[0], "publish 2339(65," + std::to_string(c.shown) + ")");
    EXPECT_EQ(asker.SendMail(HWVImg::kObjectId, kRotateKeyMail, 9, 0), c.shown);
  }
}

TEST_F(WideViewImage, ItKeepsItsTwoReviewBlocksAndAnswersNoFrameBeforeAStore) {
  HWVImg image(nullptr);
  HObject asker;
  uint8_t block[HImgIds::kCineBlockBytes];
  for (uint16_t index : {0, 1, 2}) {
    std::memset(block, 0x55, sizeof block);
    asker.SendMail(HWVImg::kObjectId, kLoadBlock, index, reinterpret_cast<intptr_t>(block));
    int32_t frame = 0;
    std::memcpy(&frame, block, sizeof frame);
    EXPECT_EQ(frame, -1) << index;
    for (size_t i = sizeof frame; i < sizeof block; ++i) ASSERT_EQ(block[i], 0) << index << " byte " << i;
  }
  uint8_t stored[HImgIds::kCineBlockBytes];
  for (size_t i = 0; i < sizeof stored; ++i) stored[i] = static_cast<uint8_t>(i + 1);
  asker.SendMail(HWVImg::kObjectId, kStoreBlock, 1, reinterpret_cast<intptr_t>(stored));
  asker.SendMail(HWVImg::kObjectId, kLoadBlock, 1, reinterpret_cast<intptr_t>(block));
  EXPECT_EQ(std::memcmp(block, stored, sizeof block), 0);
  asker.SendMail(HWVImg::kObjectId, kLoadBlock, 0, reinterpret_cast<intptr_t>(block));
  EXPECT_EQ(block[4], 0) << "block 0 is its own";
}
