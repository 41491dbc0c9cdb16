#pragma once
// The wide view's capture display (state 0x8000): the B scan runs on as in
// single B while the 2-D thread stitches its frames into a panorama, drawn
// in the wide view's main view as it grows; frozen, the whole panorama
// shows with its navigation thumbnail. The wide-view key again, or another
// display, goes back and the 2-D thread to its B stage.
#include "zivudid/component/imaging/dispmode/HBModeStates.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgRecord.h"

#include <memory>

#include "src/kernel/HObject.h"

class HMouseResApplicant;
class HMultiEncoderResApplicant;

// The frozen panorama's review: while it lasts it holds the trackball,
// whose moves pan the main view within the panorama's limits, and the
// knob, whose turns zoom it (1.1 a step up, 0.9 down, 0.1 to 2.0); each
// change that moved something draws both views again and hands the new
// zoom or pan to the wide-view image.
class HWVZoomCtrl : public HObject {
 public:
  static constexpr int32_t kObjectId = 3800;
  explicit HWVZoomCtrl(HObject* parent);
  ~HWVZoomCtrl() override;
  const char* GetClassName() const override { return "HWVZoomCtrl"; }
  intptr_t RouteMailA(HMessage& record) override;
  void OnBroadcast(HMessage& record) override;
  // The knob's steps (n, up or down) as one zoom factor.
  static float KnobFactor(int32_t steps, bool up);

 private:
  std::unique_ptr<HMouseResApplicant> m_trackball;
  std::unique_ptr<HMultiEncoderResApplicant> m_knob;
};

class HWideViewCaptureMode : public HSingleBState {
 public:
  static constexpr int32_t kId = 0x8000;
  HWideViewCaptureMode(HNestedState* parent, HDispModeContext& context, HDispModeRes& res)
      : HSingleBState(parent, kId, context, res, 0) {}
  bool HandleEvent(HDispModeContext& context, const HModeEvent& event) override;
  void OnEnter(HNestedStateContext& context) override;
  void OnExit(HNestedStateContext& context) override;
  // The capture's geometry for a B scan of that many lines of 512 bytes,
  // shown where the B picture is.
  static void PrepareCapture(int32_t lines, const HViewRect& picture);

 protected:
  // Frozen with a panorama, the wide-view image is the one shown.
  void FillModeInfo() override;

 private:
  void StartReview(HDispModeContext& context);
  // The frozen panorama becomes the wide-view image: B image 0's values,
  // its display scale and the engine's view of the panorama.
  void HandOverPanorama();
  std::unique_ptr<HWVZoomCtrl> m_review;
  bool m_panorama = false;
};
