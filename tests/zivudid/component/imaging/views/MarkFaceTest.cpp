// The faces of real images that the overlays over the B picture read: the B
// image's scan as the overlays are converted with it, its colour box and
// stored cursor line, and the cursor values the M and PW images are sent.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <new>
#include <string>

#include "LinkedBCine.h"
#include "support/ConvexBScan.h"
#include "src/kernel/HObject.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/image/HImgQueryProxy.h"
#include "zivudid/component/imaging/image/HTimeLineImg.h"
#include "zivudid/component/imaging/views/HMarkImgQuery.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"

namespace {

struct FreshIds {
  FreshIds() {
    ResetObjectIds();
    HLayoutInfoFile::Instance().Clear();
  }
};

// A value as the cursor parameters send it to an image.
void Send(int32_t imageId, int32_t paraId, intptr_t value) {
  HImgParaValue v{paraId, 0, value};
  HObject sender;
  sender.SendMail(imageId, 25026, 0, reinterpret_cast<intptr_t>(&v));
}

class MarkFaceTest : public ::testing::Test {
 protected:
  MarkFaceTest() {
    // The convex scan with colour on in a box of lines 40..80 and samples
    // 100..300, the cursor line at 64.
    HBCImgParaRec& r = b.GetParaRec();
    FillConvexBScan(r);
    r.colorMode = 1;
    r.cLineRange[0] = 40;
    r.cLineRange[1] = 80;
    r.cPointRange[0] = 100;
    r.cPointRange[1] = 300;
    r.scanLineDepth = 64;
    b.SetImageRect(160, 60, 640, 480);
  }

  FreshIds freshIds;
  LinkedBImage b{nullptr, 3737};
  HMImg m{nullptr};
  HPwImg pw{nullptr};
};

TEST_F(MarkFaceTest, EachImageAnswersItsOwnMarkValues) {
  float gate = 4.5f, size = 0.5f;
  Send(HMImg::kObjectId, 1912, 20 * 16);
  Send(HPwImg::kObjectId, 1916, 30 * 16);
  Send(HPwImg::kObjectId, 1917, reinterpret_cast<intptr_t>(&gate));
  Send(HPwImg::kObjectId, 1918, reinterpret_cast<intptr_t>(&size));

  // The scan zoom's box: lines 4 to 25 (in sixteenths), points 16 to 200
  // of 480 over the depth shown.
  struct ZoomOwner : HObject {
    ZoomOwner() : HObject(nullptr, SCAN_ZOOM_PARAMETER_ID) {}
    void OnMail(HMessage& r) override {
      if (r.mailId == SCAN_ZOOM_MAIL_BOX_LINES) r.result = 400 << 16 | 64;
      if (r.mailId == SCAN_ZOOM_MAIL_BOX_POINTS) r.result = 200 << 16 | 16;
    }
  } zoomOwner;

  const HMarkImgQuery* bFace = QueryMarkImage(3737);
  const HMarkImgQuery* mFace = QueryMarkImage(HMImg::kObjectId);
  const HMarkImgQuery* pwFace = QueryMarkImage(HPwImg::kObjectId);
  ASSERT_NE(bFace, nullptr);
  ASSERT_NE(mFace, nullptr) << "an image without a proxy is read directly";
  ASSERT_NE(pwFace, nullptr);
  int32_t first = -1, last = -1;
  bFace->GetLineSpan(first, last);
  const HScanBox box = bFace->GetColorBox();
  const HScanBox zoomBox = bFace->GetZoomBox();
  // A point of 480 over 8 cm, in samples of the scan.
  const double samplesPerPoint = 80.0 / 479.0 / bFace->GetSampleSpacing();
  struct Value {
    const char* name;
    double got, expected;
  } const values[] = {
      {"pixel scale", bFace->GetPixelScale(), 0.2},
      {"depth", bFace->GetDepth(), 8},
      {"first sample", static_cast<double>(first), 0},
      {"last sample", static_cast<double>(last), 400},
      {"scan shape (fan)", static_cast<double>(bFace->GetScanShape()), 0},
      {"colour on", static_cast<double>(bFace->IsColorOn()), 1},
      {"colour box start line", box.startLine, 40},
      {"colour box end line", box.endLine, 80},
      {"colour box near", static_cast<double>(box.nearDepth), 100},
      {"colour box far", static_cast<double>(box.farDepth), 300},
      {"zoom box start line", zoomBox.startLine, 4},
      {"zoom box end line", zoomBox.endLine, 25},
      {"zoom box near", static_cast<double>(zoomBox.nearDepth), std::round(16 * samplesPerPoint)},
      {"zoom box far", static_cast<double>(zoomBox.farDepth), std::round(200 * samplesPerPoint)},
      {"stored cursor line", bFace->GetStoredMarkLinePos(), 64},
      {"B has no M line", bFace->GetMLinePos(), 0},
      {"M line", mFace->GetMLinePos(), 20},
      {"M image type", static_cast<double>(mFace->GetImgType()), 1},
      {"PW line", pwFace->GetPwLinePos(), 30},
      {"PW gate", pwFace->GetPwGateDepth(), 4.5},
      {"PW gate size", pwFace->GetPwGateSize(), 0.5},
      {"PW has no M line", pwFace->GetMLinePos(), 0},
      {"PW image has no scan", static_cast<double>(pwFace->GetScanShape()), -1},
  };
  for (const Value& v : values) EXPECT_NEAR(v.got, v.expected, 1e-5) << v.name;
}

TEST_F(MarkFaceTest, ObjectsThatAreNoImagesAndKindsAnImageRefusesHaveNoFace) {
  HObject other{nullptr, 4000};
  EXPECT_EQ(QueryMarkImage(4000), nullptr);
  EXPECT_EQ(QueryViewImage(3737, IMG_PROXY_PW), nullptr) << "the B image answers only its own kinds";
  EXPECT_NE(QueryViewImage(HPwImg::kObjectId, IMG_PROXY_PW), nullptr);
}

// An object that answers the face query with a B proxy it keeps in one
// place, so that a second image's proxy stands where the first one's was,
// as the allocator hands a freed proxy's address to the next image.
class ProxyHost : public HObject {
 public:
  ProxyHost() : HObject(nullptr, 4100) {}
  ~ProxyHost() override { Drop(); }
  void Show(const HBCImg& image) {
    Drop();
    m_proxy = new (m_storage) HBCImgQueryProxy(&image);
  }
  void OnMail(HMessage& r) override {
    if (r.mailId == IMG_MAIL_QUERY_PROXY) r.result = reinterpret_cast<intptr_t>(static_cast<const HImgQueryProxy*>(m_proxy));
  }

 private:
  void Drop() {
    if (m_proxy) m_proxy->~HBCImgQueryProxy();
    m_proxy = nullptr;
  }
  alignas(HBCImgQueryProxy) unsigned char m_storage[sizeof(HBCImgQueryProxy)];
  HBCImgQueryProxy* m_proxy = nullptr;
};

TEST_F(MarkFaceTest, AFaceReadsTheImageWhoseProxyNowStandsAtItsAddress) {
  LinkedBImage other{nullptr, 3738};
  HBCImgParaRec& r = other.GetParaRec();
  FillConvexBScan(r);
  r.depthValue = 12.0f;
  r.colorMode = 0;
  r.scanLineDepth = 90;
  ProxyHost host;

  host.Show(b);
  const HMarkImgQuery* first = QueryMarkImage(4100);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetImgId(), 3737);
  EXPECT_FLOAT_EQ(first->GetDepth(), 8);

  host.Show(other);
  const HMarkImgQuery* second = QueryMarkImage(4100);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetImgId(), 3738);
  EXPECT_FLOAT_EQ(second->GetDepth(), 12) << "not the image whose proxy stood there before";
  EXPECT_FALSE(second->IsColorOn());
  EXPECT_FLOAT_EQ(second->GetStoredMarkLinePos(), 90);
}

}  // namespace
