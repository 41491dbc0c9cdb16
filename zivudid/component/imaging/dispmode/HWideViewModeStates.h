#pragma once
// The wide view's capture display (state 0x8000): the B scan runs on as in
// single B while the 2-D thread stitches its frames into a panorama, drawn
// in the wide view's main view as it grows; frozen, the whole panorama
// shows with its navigation thumbnail. The wide-view key again, or another
// display, goes back and the 2-D thread to its B stage.
#include "zivudid/component/imaging/dispmode/HBModeStates.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgRecord.h"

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
};
