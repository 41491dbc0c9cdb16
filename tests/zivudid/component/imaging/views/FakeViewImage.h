#pragma once
// An image object for the view tests: it answers the face query, as images
// do, with a query proxy; this one is a view face too, whose answers the test
// sets.
#include <cstdint>
#include <vector>

#include "src/kernel/HObject.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/imaging/image/HImg.h"
#include "zivudid/component/imaging/image/HImgParaRecord.h"
#include "zivudid/component/imaging/image/HImgQueryProxy.h"
#include "zivudid/component/imaging/views/HViewImgQuery.h"

// The image part every fake face answers: rectangle, id, type, live and
// current; Face is the view-side query the test needs.
template <class Face>
struct FakeFaceBase : HImgQueryProxy, Face {
  FakeFaceBase() : HImgQueryProxy(nullptr) {}
  bool cineEmpty = false;
  bool live = true, current = true;
  int32_t x = 160, y = 60, width = 640, height = 480;
  int32_t id = 0;
  int32_t type = 0;
  const HViewCinePlayer* player = nullptr;
  bool IsCineEmpty() const override { return cineEmpty; }
  bool IsLive() const override { return live; }
  bool IsCurrent() const override { return current; }
  bool ShowsParameters() const override { return true; }
  int32_t GetProbeId() const override { return 0; }
  uint8_t GetProbeType() const override { return 0; }
  int32_t GetAcousticPower() const override { return 0; }
  int32_t GetRectX() const override { return x; }
  int32_t GetRectY() const override { return y; }
  int32_t GetRectHeight() const override { return height; }
  int32_t GetRectWidth() const override { return width; }
  int32_t GetImgId() const override { return id; }
  int32_t GetImgType() const override { return type; }
  const HViewCinePlayer* GetCinePlayer() const override { return player; }
  // The safety indices the image keeps.
  HMitiRecord miti;
  bool GetMiTi(HMitiRecord& out) const override {
    out = miti;
    return true;
  }
};

struct FakeImageFace : FakeFaceBase<HViewImgQuery> {
  int32_t number = 0;
  int32_t plane = 0;
  int32_t colorKind = 0;
  float upper = 0, lower = 0;
  const char* mapName = "";
  bool teqOn = false;
  int32_t tissueMode = 0;
  bool IsTeqOn() const override { return teqOn; }
  int32_t GetTissueDopplerMode() const override { return tissueMode; }
  int32_t GetImageNumber() const override { return number; }
  int32_t GetPlane() const override { return plane; }
  int32_t GetColorKind() const override { return colorKind; }
  float GetColorScaleUpper() const override { return upper; }
  float GetColorScaleLower() const override { return lower; }
  const char* GetColorMapName() const override { return mapName; }
};

class FakeViewImage : public HObject {
 public:
  FakeViewImage(int32_t id, int32_t type) : HObject(nullptr, id) {
    face.id = id;
    face.type = type;
  }
  void OnMail(HMessage& r) override {
    if (r.mailId == IMG_MAIL_QUERY_PROXY && (r.param == IMG_PROXY_OWN || r.param == face.type))
      r.result = reinterpret_cast<intptr_t>(static_cast<const HImgQueryProxy*>(&face));
    // The invert queries of the colour kinds.
    if (r.mailId == invertQuery && r.param == 9) r.result = 1;
    if (r.mailId == IMG_MAIL_QUERY && r.data) queries.push_back(*reinterpret_cast<const HImgParaQuery*>(r.data));
  }
  FakeImageFace face;
  // The wrapped parameter queries the image was sent.
  std::vector<HImgParaQuery> queries;
  // The one invert query answered with "inverted"; 0 for none.
  int32_t invertQuery = 0;
};
