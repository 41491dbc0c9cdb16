#pragma once
// Where the scales of the time-line strips (the M trace, the PW spectrum)
// run on the screen: the time scale along the sweep, the M depth scale
// beside the trace and the velocity scale with its zero line beside the
// spectrum. Plain arithmetic over the image's rectangle and values, so the
// axes only draw what these say.
#include <array>
#include <cstdint>

#include "zivudid/component/imaging/views/HEquidistanceScale.h"

// An image's rectangle on the screen.
struct HStripRect {
  int32_t x = 0, y = 0, width = 0, height = 0;
  int32_t Right() const { return x + width - 1; }
  int32_t Bottom() const { return y + height - 1; }
};

// Columns per second of a strip swept at msPerColumn; 0 (no time ticks)
// when the sweep stands still or the value is not usable.
float TimeColumnsPerSecond(float msPerColumn);

// The time scale along a strip from its left column (time 0): a tick every
// 0.1 s, every fifth major. No ticks without a sweep.
// The time axes' spacing, whatever the sweep: a tick every 0.1 s, a major
// one every 0.5 s.
HTickSpacing TimeScaleStep();
HEquidistanceScale TimeScale(const HStripRect& image, float msPerColumn);

// The M depth scale: the pixels one depth range covers (480 while the
// image is not zoomed, whatever its height, else the image's height), and
// the pixels per centimetre of depthMm shown over them at displayScale; 0
// when a value is missing.
int32_t MDepthRunPixels(float zoomFactor, int32_t imageHeight);
float MDepthPixelsPerCm(float depthMm, float zoomFactor, int32_t imageHeight, float displayScale);

// The run of a velocity scale over an image's height: the upper limit at
// the top (the lower at the top when inverted), perUnit pixels per cm/s
// (negative when values fall downwards). Not valid when upper is not above
// lower or the image has no height.
struct HVelocityRun {
  bool valid = false;
  int32_t start = 0;
  int32_t end = 0;
  float startValue = 0;
  float perUnit = 0;
};
HVelocityRun VelocityRun(const HStripRect& image, float upper, float lower, bool inverted);

// The row of zero velocity, when the range holds 0 and the image is there;
// -1 otherwise.
int32_t VelocityBaselineY(const HStripRect& image, const HVelocityRun& run, float upper, float lower);

// The three velocity labels: the value at the top, the tick step, the
// value at the bottom.
std::array<float, 3> VelocityLabels(float upper, float lower, float step, bool inverted);

