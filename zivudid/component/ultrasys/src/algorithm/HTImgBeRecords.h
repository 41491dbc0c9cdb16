#pragma once
// The back-end records of the time-line images: one Zivudid record for the
// PW registry and one for the CW registry (what the spectrum, its traces and
// the sound are drawn and played with), and the M records (display range,
// enhancement and dynamic-range tables). The system-control side writes
// them on the application thread; the time-line algorithms read them per
// block of lines, through the record or the accessors of HBeImgParam.
#include <cstdint>

struct HRealDImgBePara {
  uint32_t ColorMap[256];
  bool MaxVelTrace;
  bool AvgVelTrace;
  int32_t TraceRng;
  bool ReverseImg;
  int32_t BaseLine;
  bool AutoTraceSwitch;
  bool IsPlayBackSound;
  int32_t Speed;
  float Fn;
  double IQSpecGain;
  double ThSpec;
  double NoiseDecayCoef;
  double NoiseThresh;
  double NoiseUpLimit;
  double NoiseGain;
  float LogCoef[6];
  bool ProcSound;
  bool SmoothEdge;
  float SmoothEdgeCoef[3];
  float PrevNoiseInit;
  float PrevNoiseLimit;
  float EdgeDispThreshold;
  float DownNoiseSNR[3];
  float DownNoiseCoef[3];
  float SoundGain;
  float Prf;
};

// Whether the trace detection can work with a record's values: the
// thresholds with their noise ratios and divisors (what the trace
// sensitivity sets), and the search band with the noise reference's start
// and factors (what the trace smoothing and the front end set). A set that
// fails is never taken.
bool UsableTraceThresholds(const HRealDImgBePara& r);
bool UsableTraceFactors(const HRealDImgBePara& r);
// Five-line taps that keep the level: w0 + w1 + w2 + w1 + w0 near 1.
bool UsableTraceTaps(const float taps[3]);

struct HRealMImgBePara {
  uint32_t ColorMap[256];
  struct {
    int32_t left, top, right, bottom;
  } DisplayRect;
  bool WindowOn;
  int32_t DisplayDotPerLine;
  int32_t DisplayDotStart;
  int32_t DisplayDotEnd;
  bool ImageEnhanceSwitch;
  uint16_t ImageEnhanceCoefTable[768];
  float Gain;
  float DynamicRange;
  uint16_t DynaRangeCoef[256];
};

// Registry sizes: the PW and CW records are asked for with serial number 0;
// M has one record for each of its two images.
constexpr int32_t kZivudidBeRecords = 1;
constexpr int32_t kMBeRecords = 2;
// Request kind codes of the time-line thread.
constexpr int16_t kTimeLineKindM = 3, kTimeLineKindPw = 4, kTimeLineKindCw = 5;

// The plain fields of the Zivudid record: name and type.
#define HAL_ZIVUDID_BE_FIELDS(X) \
  X(MaxVelTrace, bool)           \
  X(AvgVelTrace, bool)           \
  X(ReverseImg, bool)            \
  X(AutoTraceSwitch, bool)       \
  X(SmoothEdge, bool)            \
  X(TraceRng, int32_t)           \
  X(BaseLine, int32_t)           \
  X(Speed, int32_t)              \
  X(Fn, float)                   \
  X(PrevNoiseInit, float)        \
  X(PrevNoiseLimit, float)       \
  X(EdgeDispThreshold, float)    \
  X(SoundGain, float)            \
  X(IQSpecGain, double)          \
  X(ThSpec, double)              \
  X(NoiseDecayCoef, double)      \
  X(NoiseThresh, double)         \
  X(NoiseUpLimit, double)        \
  X(NoiseGain, double)
