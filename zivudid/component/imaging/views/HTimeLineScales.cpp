#include "zivudid/component/imaging/views/HTimeLineScales.h"

#include <cmath>

namespace {
// The depth an unzoomed M trace spreads over.
constexpr int32_t kFullRunPixels = 480;
}  // namespace

float TimeColumnsPerSecond(float msPerColumn) {
  if (!(msPerColumn > 0) || !std::isfinite(msPerColumn)) return 0;
  return 1000.0f / msPerColumn;
}

HTickSpacing TimeScaleStep() {
  // A tick every 0.1 s, a major one every 0.5 s.
  return {0.1f, 5};
}

HEquidistanceScale TimeScale(const HStripRect& image, float msPerColumn) {
  HEquidistanceScale scale;
  const HTickSpacing step = TimeScaleStep();
  scale.Set(image.x, image.Right(), 0.0f, 0.0f, TimeColumnsPerSecond(msPerColumn), step.interval, step.period);
  return scale;
}

int32_t MDepthRunPixels(float zoomFactor, int32_t imageHeight) {
  return std::fabs(zoomFactor - 1.0f) < 0.0001f ? kFullRunPixels : imageHeight;
}

float MDepthPixelsPerCm(float depthMm, float zoomFactor, int32_t imageHeight, float displayScale) {
  // Unzoomed, the depth fills the full run whatever the strip's height.
  const int32_t pixels = std::fabs(zoomFactor - 1.0f) < 0.001f ? kFullRunPixels : imageHeight;
  if (!(depthMm > 0) || pixels <= 0 || !(displayScale > 0)) return 0;
  const float mmPerPixel = depthMm / static_cast<float>(pixels) / displayScale;
  return std::isfinite(mmPerPixel) && mmPerPixel > 0 ? 10.0f / mmPerPixel : 0;
}

HVelocityRun VelocityRun(const HStripRect& image, float upper, float lower, bool inverted) {
  HVelocityRun run;
  if (image.height <= 0 || !(upper > lower) || !std::isfinite(upper) || !std::isfinite(lower)) return run;
  run.valid = true;
  run.start = inverted ? image.Bottom() : image.y;
  run.end = inverted ? image.y : image.Bottom();
  run.startValue = upper;
  run.perUnit = static_cast<float>(run.end - run.start) / (lower - upper);
  return run;
}

int32_t VelocityBaselineY(const HStripRect& image, const HVelocityRun& run, float upper, float lower) {
  if (!run.valid || image.width <= 0 || upper < 0 || lower > 0) return -1;
  // Zero lies upper / (upper - lower) of the way from the run's start, worked
  // out from the limits so that a row boundary is not lost to the scale's
  // rounding.
  const double share = static_cast<double>(upper) / (static_cast<double>(upper) - lower);
  return NearestPixel(run.start + share * (run.end - run.start));
}

std::array<float, 3> VelocityLabels(float upper, float lower, float step, bool inverted) {
  return {inverted ? lower : upper, step, inverted ? upper : lower};
}
