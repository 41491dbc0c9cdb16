#pragma once
// The render display of the volume (state 0x7000): the rendered volume
// image takes the imaging area, its 3D view the whole of it, and renders
// while the display lasts; leaving it stops the engine and blanks the area.
// 3D/4D on enters it from any scanning display; off goes back to B.
#include "zivudid/component/imaging/dispmode/HDispFormatInfo.h"
#include "zivudid/component/imaging/dispmode/HDispModeState.h"

class HVolumeRenderMode : public HDispModeState {
 public:
  static constexpr int32_t kId = 0x7000;
  HVolumeRenderMode(HNestedState* parent, HDispModeContext& context, HDispModeRes& res)
      : HDispModeState(parent, kId, context, res) {}
  bool HandleEvent(HDispModeContext& context, const HModeEvent& event) override;
  void OnEnter(HNestedStateContext& context) override;
  void OnExit(HNestedStateContext& context) override;

 private:
  // The volume's own screen: the rendered image with its grey scale, no
  // scan parameters or depth axis.
  HDispFormatInfo m_format;
};
