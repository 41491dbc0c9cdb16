#pragma once
// The front end's numeric kernels: probe geometry and focusing (element
// positions, transmit focus offsets, line geometry, receive apertures and
// per-channel delays) and the gain, filter and transmit-waveform tables.
// They keep no state and write only into the caller's arrays. Arithmetic is
// single precision with double-precision trigonometry and square roots;
// nearest() rounds halves away from zero. What reaches the hardware depends
// on every rounding, so the build keeps each operation as written (no fused
// multiply-add).
#include <cstddef>
#include <cstdint>

namespace FeKernel {

// One clock of the delay counters: 1 / 160 MHz in microseconds.
constexpr float kClockUs = 0.00625f;

inline float NearestF(float v) { return v >= 0 ? static_cast<float>(static_cast<int64_t>(v + 0.5f)) : static_cast<float>(static_cast<int64_t>(v - 0.5f)); }
int32_t Nearest(float v);
int32_t NearestD(double v);
// Q15 direction: trunc(s * 32768 +- 0.5), at most 32767.
int32_t ToQ15(float s);

// ------------------------------------------------------------ geometry

// (x, z) per element in clock lengths; nothing for n <= 0 or an unknown kind.
void CalcElementPositions(int32_t kind, int16_t n, float pitch, float radius, int16_t c, float* xz);
// The B transmit lines of a receive line range: half the receive multiple
// k (a byte) before the first line and after the last, one step in, the
// end then reaching a whole number of steps past the start. False, leaving
// start and end, for a step that is not positive.
bool AdjustBScanRange(int32_t first, int32_t last, uint8_t k, int32_t step, int32_t& start, int32_t& end);
// An element position as the front end keeps it: the axial coordinate in
// the high half, the lateral one in the low half, each in quarter clocks.
uint32_t ElementPositionWord(float x, float z);
// Two 64-entry tables of transmit focus offsets (lateral, axial).
void CalcEmitDeltaFocus(int32_t kind, float depth, float spanBase, uint8_t active, int32_t elements, uint8_t scale,
                        float factor, float radius, int16_t c, float factorL, int16_t* p, int16_t* q);
void ToQ15SinCos(float angle, int32_t out[2]);
float CalcLineSecant(int32_t kind, int32_t line, int32_t steered, float step, float angle0, float offset);
void CalcScanRegionStart(int32_t kind, int16_t n, float p, float r, int32_t lines, float d, float g, float h,
                         uint16_t* out, int32_t steered, float l1, float l2, float l3);
float CalcSteerOffset(int16_t m, float pitch, float angle, float radius, float span, int32_t expanded, float depth,
                      int32_t mode);
float CalcApertureOffset(int16_t m, float pitch, float angle, float radius, float span, int32_t expanded);
float CalcScaledApexDepth(int32_t kind, float pitch, int16_t n, float radius, uint8_t m, int32_t expanded, float span,
                          float steer, float offset);
// The spacing; writes the half spread. Inputs that would divide by zero
// leave the spacing 0.
float CalcLineSpacing(int32_t kind, float divisor, float pitch, float radius, int32_t lines, uint8_t m,
                      int32_t steered, float span, float* halfSpread, float depth, float angle, float previous);
float CalcLineSpacingPlain(int32_t kind, float pitch, float radius, int32_t lines, uint8_t m, int32_t steered,
                           float span, float previous);

struct HLineGeometry {
  int32_t direction[2] = {0, 0};  // Q15 sine, cosine
  float x = 0, z = 0;             // origin in quarter clock lengths
  float centre = 0, centre2 = 0;
  float path = 0;
};
HLineGeometry CalcLineGeometry(float T, int16_t c, int32_t kind, int16_t n, int32_t line, float pitch, float apex,
                               int32_t steered, float step, float radius, float offset, float steer, float angle0);
// The half-line forms: B and colour (path 0) and Zivudid (the origin on the
// virtual-apex circle and the path length from there).
enum class HHalfLine { B, C, D };
HLineGeometry CalcHalfLineGeometry(HHalfLine which, float divisor, float T, int16_t c, int32_t kind, int16_t n,
                                   int32_t line, float pitch, float apex, int32_t steered, float step, float radius,
                                   float offset, float steer, float angle0, int32_t decimation);

struct HChannelDelayInput {
  int32_t aperture;      // A
  float T;
  int16_t c;
  int32_t elements;      // N
  int32_t direction[2];  // Q15 sine, cosine
  float x, z;            // origin in quarter clock lengths
  float centre;
  const uint32_t* positions;  // element-position words (high z, low x)
  int32_t positionCount;
  int32_t apertureLimit;  // M
  float focusStep;
  int32_t focusIndex;
  float steer;
  float ceiling;
  int32_t channelKind;
  int32_t centreOnly;
};
// Delays per channel (at most 64) and the four channel-mask words; false
// when the aperture does not fit its channel table.
bool CalcChannelDelays(const HChannelDelayInput& in, float* delays, uint32_t mask[4]);
void PackNineBitWords(int32_t header, const int32_t values[16], int32_t out[20]);

// ------------------------------------------------- gains, filters, pulses

void SplitAtgcCurve(const float* curve, float step, int16_t level, float ceiling, uint8_t* codes, float* residual,
                    float span);
void BuildApodTable(const uint8_t* weights, int32_t offset, const uint16_t* slopes, uint8_t* out);
void BuildAtgcGainTable(const uint8_t* weights, int32_t offset, const uint16_t* slopes, const float* extraDb,
                        const float* residualDb, uint32_t* out);
int32_t CalcWeightSumCutNum(int32_t a, uint8_t taps, uint16_t n, int32_t d);
int32_t CalcCutPoint(int32_t a, uint8_t taps, uint16_t n);
void MakeWindow(int32_t type, float* values, int32_t n);
bool DesignDownSampleFir(bool symmetric, int32_t window, int32_t ratio, int32_t d, int32_t e, float cutoff,
                         uint8_t tapLimit, int16_t* out, int32_t bits, int32_t factor, float* unquantised = nullptr);
bool DesignZivudidFir(uint16_t ratio, int32_t window, float cutoff, uint8_t tapLimit, int16_t* out, int32_t bits,
                      int32_t factor, float* unquantised = nullptr);
bool PlaceFirTaps(bool symmetric, const float* taps, int32_t length, int32_t n, int16_t* out, int32_t bits);
void InterpDbGains(const int8_t p[2], uint16_t share, const int8_t q[2], const uint16_t* shares, int8_t n, float* g0,
                   float* g);
void ResampleGainCurve(float gain, const float* curve, int8_t n, uint32_t* out, int8_t ceilingDb);
void ResampleWeightPairs(const float* pairs, float x, float y, int32_t n, uint8_t* out, bool thirtyOne);
int32_t CalcHalfPulse(const uint8_t* durations, uint8_t factor, uint8_t n);
void BuildThresholdTables(const int32_t* t1, const int32_t* t2, int32_t k, float d, int32_t s, int32_t n, float e,
                          float f, float g, float h, float l, int32_t* o1, int32_t* o2);
void BuildThresholdTablesByCount(const int32_t* t1, const int32_t* t2, int32_t k, float d, float e, float f, float g,
                                 float h, float l, float m, int32_t* o1, int32_t* o2, float o);
void EncodeTxPulse(const uint8_t* levels, const uint8_t* durations, uint8_t n, uint8_t repeats, int32_t dividerMode,
                   uint32_t* out);
void ExpandTxPattern(const uint8_t* levels, const uint8_t* durations, uint8_t n, uint8_t repeats, uint8_t* out,
                     uint8_t* flag);
int32_t TruncToInt(double v);

// --- tissue equalisation and channel-group gains ---
// A raw capture: 240 lines of 512 bytes; bytes 16c..16c+15 of every line
// belong to channel group c.
constexpr int32_t kRawLines = 240, kRawLineBytes = 512, kGroupBytes = 16, kChannelGroups = 32;
constexpr size_t kRawCaptureBytes = static_cast<size_t>(kRawLines) * kRawLineBytes;
// A saved slider position that no longer counts (the slider moved since).
constexpr int32_t kTeqSliderMoved = 0xFFFF;
// The depth curve of the eight sliders relative to their saved positions.
void TeqSliderCurve(const int32_t levels[8], const int32_t backup[8], float curve[256]);
// The probe's gain range (dB pair) at the share in percent, as a factor.
float TeqFrequencyGain(const int8_t range[2], float share);
// Receive weights of an equalisation profile, held to 0..65535.
void TeqWeights(const float profile[256], float gain, const float curve[256], float freqGain, uint16_t out[256]);
// Each group's gain (0.5..1.5, inner groups smoothed with their neighbours)
// from a reference and a signal capture of kRawCaptureBytes each.
void ChannelGroupGains(const uint8_t* reference, const uint8_t* signal, float gains[kChannelGroups]);
// Weights 8c..8c+7 scaled by the gain of group c, held to 16 bits.
void ScaleByGroupGain(uint16_t weights[256], const float gains[kChannelGroups]);
}  // namespace FeKernel
