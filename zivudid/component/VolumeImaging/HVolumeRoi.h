#pragma once
// The region of interest of a volume acquisition and the freehand sweep
// values, as the facade keeps them for the engine.
#include <cstdint>
#include <mutex>

// A rectangle of floats: left, top, right, bottom.
struct HVolumeRectF {
  float left = 0.0F, top = 0.0F, right = 0.0F, bottom = 0.0F;
};
struct HVolumePixelRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const HVolumePixelRect&) const = default;
};

// A scaled share as a whole count: half away from zero when positive, down
// by a half otherwise, then cut toward zero.
inline int32_t RoundVolumeShare(double v) { return static_cast<int32_t>(v > 0.0 ? v + 0.5 : v - 0.5); }

// The scan area in the image's physical units, and the ROI box as
// fractions of the scan bounds (0 at the first line or sample, 1 at the
// end).
struct HVolumeRoi {
  HVolumeRectF scan;
  HVolumeRectF box{0.25F, 0.25F, 0.75F, 0.75F};
  bool operator==(const HVolumeRoi& o) const;
};

// The engine parameter block's freehand sweep, written under its lock.
struct HVolumeEngineBlock {
  std::mutex lock;
  int32_t sweepType = 0;
  float sweepAngle = 0.0F;
  float sweepRange = 0.0F;
  bool changed = false;
};
