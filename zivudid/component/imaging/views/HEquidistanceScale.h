#pragma once
// The scale of an image axis: which values get ticks over which pixels, how
// far apart they lie for the span shown, and how their labels read.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "zivudid/component/imaging/views/HViewLayoutRecords.h"

// How an axis draws: its switches (the fourth labels major ticks, the fifth
// minor ones), the label format, the tick length, whether labels go to the
// other side of the line, and pixel spans where no label may stand.
struct HAxisSpec {
  bool flags[5] = {false, true, true, true, false};
  std::string labelFormat = "%0.1f";
  int32_t tickLength = 5;
  // Pixels between the axis line and a label; vertical axes always keep 17,
  // so that a label never touches the tick beside it.
  int32_t labelGap = 5;
  bool sideFlip = true;
  std::vector<std::pair<int32_t, int32_t>> labelExclusions;
  bool LabelsMajor() const { return flags[3]; }
  bool LabelsMinor() const { return flags[4]; }
  // Whether a label at this pixel would stand inside an excluded span.
  bool IsExcluded(int32_t pixel) const;
};

// One scale: values from startValue at firstPixel, pixelsPerUnit (signed)
// apart; a tick every interval counted from originValue, every period-th one
// major. The list holds the ticks on the pixels, by value.
struct HEquidistanceScale {
  // One tick: major or minor, its value and the pixel it stands on.
  struct HScale {
    bool major;
    float value;
    int32_t pixel;
  };
  // No scale puts more ticks on an axis than a screen has pixels.
  static constexpr int32_t kMaxTicks = 4096;

  int32_t firstPixel = 0;
  int32_t lastPixel = 0;
  float startValue = 0;
  float originValue = 0;
  float pixelsPerUnit = 0;
  float interval = 0.1f;
  int32_t period = 5;
  std::vector<HScale> ticks;

  void Set(int32_t first, int32_t last, float start, float origin, float perUnit, float step, int32_t every);
};

// Nearest integer, halves away from zero.
int32_t NearestPixel(double v);

struct HTickSpacing {
  float interval;
  int32_t period;
  bool operator==(const HTickSpacing&) const = default;
};

// The tick spacing of a scale table's row for the span shown.
HTickSpacing SelectScaleStep(float span, const HImageAxisScaleDemarcation& table);

// A value that is whole to one decimal prints as a whole number, any other
// with the style's format.
std::string FormatAxisLabel(float value, const std::string& format);
