#pragma once
// Images and controls for the overlay tests: an image whose face carries the
// B geometry and mark values the test sets, the current mark control's
// answers, and a recorder of the mails a fixed object receives.
#include <cstdint>
#include <vector>

#include "src/kernel/HObject.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/imaging/image/HImgQueryProxy.h"
#include "zivudid/component/imaging/views/HMarkActivation.h"
#include "zivudid/component/imaging/views/HAMLineSet.h"
#include "zivudid/component/imaging/views/HMarkImgQuery.h"
#include "FakeViewImage.h"

// The overlay tests draw on a smaller image than the view tests.
template <class Face>
struct FakeOverlayFace : FakeFaceBase<Face> {
  FakeOverlayFace() {
    this->x = 100;
    this->y = 50;
    this->width = 400;
    this->height = 300;
  }
};

struct FakeMarkFace : FakeOverlayFace<HMarkImgQuery> {
  float pixelScale = 0.2f, depth = 10, startDepth = 0, sampleSpacing = 0.2f;
  int32_t spanFirst = 0, spanLast = 499;
  int32_t scanShape = 1;
  bool colorOn = false, biopsy = false, flipped = false, upsideDown = false, active = true;
  int32_t iconKind = 0, teeAngle = 0, probeCode = 0, rotation = 0;
  HScanBox colorBox, zoomBox;
  float storedLine = 0, pwLine = 0, pwGate = 0, pwSize = 0, cwLine = 0, cwGate = 0, mLine = 0;
  std::vector<float> extraGates;
  int32_t pwAngle = 0, cwAngle = 0, colorMKind = 0, rangeFirst = 0, rangeLast = 0;

  float GetPixelScale() const override { return pixelScale; }
  float GetDepth() const override { return depth; }
  float GetStartDepth() const override { return startDepth; }
  float GetSampleSpacing() const override { return sampleSpacing; }
  void GetLineSpan(int32_t& first, int32_t& last) const override {
    first = spanFirst;
    last = spanLast;
  }
  int32_t GetScanShape() const override { return scanShape; }
  bool IsColorOn() const override { return colorOn; }
  HScanBox GetColorBox() const override { return colorBox; }
  HScanBox GetZoomBox() const override { return zoomBox; }
  bool IsBiopsyGuideOn() const override { return biopsy; }
  int32_t GetValidIconKind() const override { return iconKind; }
  bool IsLeftRightFlipped() const override { return flipped; }
  bool IsUpDownFlipped() const override { return upsideDown; }
  int32_t GetRotation() const override { return rotation; }
  int32_t GetTeeAngle() const override { return teeAngle; }
  int32_t GetProbeCode() const override { return probeCode; }
  float GetStoredMarkLinePos() const override { return storedLine; }
  bool IsImgActive() const override { return active; }
  float GetPwLinePos() const override { return pwLine; }
  float GetPwGateDepth() const override { return pwGate; }
  float GetPwGateSize() const override { return pwSize; }
  int32_t GetPwExtraGateCount() const override { return static_cast<int32_t>(extraGates.size()); }
  float GetPwExtraGateDepth(int32_t i) const override { return extraGates[static_cast<size_t>(i)]; }
  int32_t GetPwAngle() const override { return pwAngle; }
  float GetCwLinePos() const override { return cwLine; }
  float GetCwGateDepth() const override { return cwGate; }
  int32_t GetCwAngle() const override { return cwAngle; }
  float GetMLinePos() const override { return mLine; }
  int32_t GetColorMKind() const override { return colorMKind; }
  void GetColorRange(int32_t& first, int32_t& last) const override {
    first = rangeFirst;
    last = rangeLast;
  }
};

struct FakeAMFace : FakeOverlayFace<HAMImgQuery> {
  HAMViewLineSet lines;
  float zoom = 1;
  const HAMViewLineSet* GetLineSet() const override { return &lines; }
  float GetZoom() const override { return zoom; }
};

// Answers the face query with its face and the Zivudid-kind question.
class FakeMarkImage : public HObject {
 public:
  explicit FakeMarkImage(int32_t id) : HObject(nullptr, id) { face.id = id; }
  void OnMail(HMessage& r) override {
    if (r.mailId == IMG_MAIL_QUERY_PROXY && answers) r.result = reinterpret_cast<intptr_t>(static_cast<const HImgQueryProxy*>(&face));
    if (r.mailId == 25046 && r.param == 9) r.result = zivudidKind;
  }
  FakeMarkFace face;
  bool answers = true;  // false: no face, as an object that is no image
  intptr_t zivudidKind = 0;
};

// The current mark control's answers: which kind is current, whether the
// trackball holds it, and (per kind) whether its mark is the active current one.
class FakeMarkControl : public HObject {
 public:
  FakeMarkControl() : HObject(nullptr, CURRENT_MARK_CONTROL_ID) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == MARK_QUERY_KIND_MAIL) r.result = kind;
    if (r.mailId == MARK_QUERY_ACTIVATED_MAIL) r.result = activated;
    if (r.mailId == MARK_QUERY_IS_ACTIVE_MAIL) r.result = r.param == kind && activated;
  }
  intptr_t kind = MARK_KIND_PW;
  bool activated = true;
};

struct RecordedMail {
  int32_t mailId;
  uint16_t param;
  intptr_t data;
  friend bool operator==(const RecordedMail&, const RecordedMail&) = default;
};

class MailLog : public HObject {
 public:
  explicit MailLog(int32_t id) : HObject(nullptr, id) {}
  void OnMail(HMessage& r) override { mails.push_back({r.mailId, r.param, r.data}); }
  std::vector<RecordedMail> mails;
};
