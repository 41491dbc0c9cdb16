#pragma once
// The rendered volume's read side as the render screen's finders ask it:
// the arrangement, the selected view, the capture mode and which views are
// shown; the rest answers nothing.
#include <cstdint>

#include "zivudid/component/VolumeImaging/HVolumeRenderMails.h"

struct FakeRenderQuery : IVolumeRenderQuery {
  int32_t layout = 2, select = 0, captureMode = 0;
  bool shown[4] = {true, true, true, true};
  void GetTextureWords(int32_t (&)[kTextureWords]) const override {}
  int32_t GetRenderSelect() const override { return select; }
  int32_t GetCaptureMode() const override { return captureMode; }
  int32_t GetLayoutSelect() const override { return layout; }
  int32_t GetViewDirection() const override { return 0; }
  int32_t GetViewRotation() const override { return 0; }
  int32_t GetZoom() const override { return 100; }
  bool IsRenderValid(int32_t view) const override { return view >= 0 && view < 4 && shown[view]; }
  bool GetRenderRect(int32_t, int32_t (&out)[4]) const override {
    out[0] = out[1] = out[2] = out[3] = 0;
    return false;
  }
  bool QueryValue(int32_t, int32_t* out) const override {
    *out = 0;
    return false;
  }
};
