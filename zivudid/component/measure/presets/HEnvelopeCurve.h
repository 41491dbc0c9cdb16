#pragma once
// The screen points of a continuous curve through a spectral envelope: one
// envelope code (0 to 255, the display's full height) a column, joined so
// that each vertical run between two columns is split at its midpoint.
#include <cstdint>

#include "zivudid/framework/commontool/HShape.h"

struct HEnvelopeCurveArgs {
  const int16_t* xs = nullptr;  // the column of each sample
  int16_t* codes = nullptr;     // in: the codes (negative: none); out: codes[0] is the start row
  int32_t count = 0;            // in: samples; out: points written
  HPoint* points = nullptr;
  int32_t capacity = 0;  // the most points written
  int32_t baselineCode = 0;
  // The display area's rows; bottom exclusive.
  int32_t areaTop = 0, areaBottom = 0;
  bool inverted = false;
};

// Leaves everything as it was when there are no samples, the area is one
// row high or no sample has a code; otherwise writes at most capacity points
// and sets the count to the number written.
void BuildEnvelopeCurvePoints(HEnvelopeCurveArgs& args);
