#pragma once
// An image tool whose time-line surface is a plain pixel array: it records
// every locked rectangle, so a test sees what was presented and where.
#include <vector>

#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgTool.h"

class HSurfaceRecorder : public HRealImgTool {
 public:
  static constexpr int32_t kWidth = 1368, kHeight = 768;
  HSurfaceRecorder() : pixels(static_cast<size_t>(kWidth) * kHeight, 0) { HRealImgTool::Install(this); }
  ~HSurfaceRecorder() override { HRealImgTool::Install(nullptr); }
  bool LockSurface(int32_t kind, uint32_t** out, int32_t* pitchBytes, const HImgRect* rect) override {
    locks.push_back(*rect);
    kinds.push_back(kind);
    *out = pixels.data() + static_cast<size_t>(rect->top) * kWidth + rect->left;
    *pitchBytes = kWidth * 4;
    return true;
  }
  bool UnlockSurface(int32_t, const HImgRect*) override { return true; }
  uint32_t At(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * kWidth + x]; }

  std::vector<uint32_t> pixels;
  std::vector<HImgRect> locks;
  std::vector<int32_t> kinds;
};
