#pragma once
// The back-end records of the time-line images: one Zivudid record for the
// PW registry and one for the CW registry (what the spectrum, its traces and
// the sound are drawn and played with), and the M records (display range,
// enhancement and dynamic-range tables). The system-control side writes
// them on the application thread; the time-line algorithms read them per
// block of lines, through the record or the accessors of HBeImgParam.
#include <cstdint>
#include <memory>

#include "pal/HLock.h"
#include "zivudid/component/ultrasys/src/algorithm/HAMSamplingParams.h"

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

// The colour values of a colour M strip, the part that the colour
// anatomical M strip (record 0 only) has as well: which colour the strip
// shows (rendering mode 0 velocity; other values none), the colour bar the
// flow codes are shown through (its first 256 entries, the codes as the 2-D
// picture has them: 0x80 to 0xBF away from the probe, 0xC0 to 0xFF towards
// it), the stretch of the line colour may cover (in rows of a 480-row
// strip), the grey above which the echo keeps its place over the flow, and
// whether colour shows at all.
struct HRealACMImgBePara {
  static constexpr int32_t kColorMap1DBytes = 16384;
  static constexpr int32_t kColorMap2DBytes = 65536;
  int32_t ColorRenderingMode;
  int32_t DisplayDotPerLine;
  int32_t CMDispStartDotNum;
  int32_t CMDispEndDotNum;
  int32_t m_ColorImgType;
  uint8_t ColorMap[kColorMap1DBytes + kColorMap2DBytes];
  uint8_t m_C_Priority_Th;
  uint8_t m_bPriority[16];
  bool m_bColorOn;
  bool m_bMDisplay;
};

// The colour side of an M strip, one beside each M record, with its
// colour processing level and tissue mixing values, and the dots per line
// the post-processing works with.
struct HRealCMImgBePara : HRealACMImgBePara {
  int32_t m_FSLevel;
  uint8_t m_TDIM_Mixer_KValue;
  uint8_t m_TDIM_Mixer_Th1;
  uint8_t m_TDIM_Mixer_Th2;
  int32_t m_nPostDotPerLine;
};

// The anatomical M strip (record 0 only): the points of its sample line in
// the 2-D picture it samples (scan line, dot of that picture's line), one a
// displayed dot, and the same points in the picture's colour lines; the map
// its grey samples are shown through; its size and the picture (BCineNum,
// its frame rate) it is sampled from. The two point tables change on the
// application thread while the time-line thread samples along them: both
// sides copy them under the record's lock. A colour state reset moves the
// stamp, on which the strip makes its colour look-ups again.
struct HRealAMImgBePara {
  static constexpr int32_t kDots = 600;
  static constexpr int32_t kCoordBytes = kDots * 2 * static_cast<int32_t>(sizeof(float));
  HAMSamplePoint SampleDotCoord[kDots];
  uint32_t ColorMap[256];
  int32_t DisplayDotPerLine;
  int32_t BCineNum;
  float BFrameRate;
  int32_t Interval;
  struct {
    int32_t nStart, nEnd;
  } m_PageRange;
  uint16_t BScanStartLineNo;
  uint16_t BScanEndLineNo;
  bool bReBuildCine;
  bool bFrmMode;
  std::unique_ptr<HOperationSystem::HLock> m_pLock = std::make_unique<HOperationSystem::HLock>();
  HAMSamplePoint m_ColorSampleCoord[kDots];
  uint32_t m_ColourStamp;
};
static_assert(sizeof(HAMSamplePoint) == 2 * sizeof(float), "a sample point is two floats");

// Registry sizes: the PW and CW records are asked for with serial number 0;
// M has one record for each of its two images.
constexpr int32_t kZivudidBeRecords = 1;
constexpr int32_t kMBeRecords = 2;
// Request kind codes of the time-line thread.
constexpr int16_t kTimeLineKindM = 3, kTimeLineKindPw = 4, kTimeLineKindCw = 5, kTimeLineKindAm = 9,
                  kTimeLineKindCm = 10;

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
