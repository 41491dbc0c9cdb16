#pragma once
// The values of one cycle of a spectral envelope: the traced or found
// envelope's screen points turn into velocities, the cycle's peak, its end
// and the velocity farthest from the peak after it, the time integral and
// the times to and from the peak; the Zivudid trace rulers and the automatic
// calculation report them alike.
#include <cstdint>
#include <functional>
#include <vector>

#include "zivudid/component/measure/calipers/HRuler.h"

// The unit codes of the spectral values.
enum HZivudidUnit : int32_t {
  ZIVUDID_UNIT_CM_PER_S = 5002,
  ZIVUDID_UNIT_MMHG = 4002,
  ZIVUDID_UNIT_CM = 19000,
  ZIVUDID_UNIT_MS = 10002,
  ZIVUDID_UNIT_RATIO = 13000,
  ZIVUDID_UNIT_BPM = 11000,
  ZIVUDID_UNIT_DEGREE = 12000,
  ZIVUDID_UNIT_CM_PER_S2 = 15002,
};

// The output record; the caller clears it before the computation.
struct HPWTraceValues {
  float peakVelocity = 0;
  float minVelocity = 0;
  float endVelocity = 0;
  // No value when the envelope spans no time.
  float meanVelocity = 0;
  int32_t peakIndex = 0;
  int32_t minIndex = 0;
  // Trapezoidal integral of the velocity over x, pixel units.
  float area = 0;
  // Sum over every point of velocity squared, pixels squared.
  float sumOfSquares = 0;
  float accelerationTime = 0;
  float decelerationTime = 0;
};

// How the spectrum lies on the screen: cm/s and ms one pixel spans, the row
// of zero velocity and whether the display is turned over.
struct HZivudidScales {
  float velocityPerPixel = 0;
  float msPerPixel = 0;
  int32_t baseline = 0;
  bool inverted = false;
  // The correction angle of the spectrum, whole degrees.
  int32_t angle = 0;
};

// xs and ys are n screen points of the envelope in column order, ys < 0
// marking a column without envelope; ys is overwritten with the velocities
// in pixels (positive towards the probe).
void ComputePWTraceResults(const int16_t* xs, int16_t* ys, int32_t n, HPWTraceValues& out, int32_t baseline,
                           float velocityScale, float timeScale, bool inverted);

// The same for the spectrum strip's own envelope, the fastest flow anywhere
// in the analysis window, which spans a few lines: a rising flank reads the
// later flow, a falling one the earlier, so that envelope stands about a
// column wider than the flow on each side. The peaks, the end and the times
// are the envelope's; the mean, the integral and the squares take the
// lowest flow of each column and its neighbours, as the imaging side's own
// calculation does.
void ComputeStripEnvelopeResults(const int16_t* xs, int16_t* ys, int32_t n, HPWTraceValues& out, int32_t baseline,
                                 float velocityScale, float timeScale, bool inverted);

// The trace rulers' results of an envelope of n > 1 points for the meanings
// asks accepts: the velocities, gradients, integral, times, ratios, the heart
// rate of the cycle and the angle. Nothing when no column has envelope.
// stripEnvelope: the points are the strip's envelope (see above).
void FillPWTraceResults(const int16_t* xs, const int16_t* ys, int32_t n, const HZivudidScales& scales,
                        const std::function<bool(int32_t)>& asks, std::vector<HRulerValue>& out,
                        bool stripEnvelope = false);

// The same for a trace of one point: its velocity and gradient; no time
// values and no heart rate.
void FillPWSinglePointResults(HPoint point, const HZivudidScales& scales, const std::function<bool(int32_t)>& asks,
                              std::vector<HRulerValue>& out);
