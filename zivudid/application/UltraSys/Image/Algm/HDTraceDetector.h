#pragma once
// The velocity traces of a spectral line: the outline of the flow (peak),
// its mean and its mode on each side of the base line and on the side where
// the flow dominates. The noise reference adapts from line to line; the
// values are smoothed over five lines and drawn as two curves into the
// column, one line behind the spectrum they belong to.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "zivudid/application/UltraSys/Image/Algm/HDTraceLine.h"

// What the trace back-end parameters set for the detection.
struct HDTraceParams {
  // Noise reference T0, noise averaging coefficient T1, the two signal-level
  // limits T2 and T3 and the edge threshold factor T4.
  double threshold[5] = {4.5, 0.999, 8.0, 20.0, 2.5};
  float band = 0.072f;  // half-width of the search band, of 128 bins
  float scale = 4.5e8f;  // start of the noise reference s, at its upper bound 10 F1 T0
  // F1 scales T0 to the power of the noise; F2 how much more flow one side
  // needs to be the dominant one.
  float factor[2] = {1.0e7f, 1.0f};
  // Where the line's mean power stands against s: ratios and the divisors
  // s is taken down by.
  float ratio[3] = {0.5f, 0.25f, 0.1f};
  float divisor[3] = {1.05f, 1.1f, 1.2f};
  uint8_t smoothOn = 0;
  float taps[3] = {0.0f, 0.05f, 0.9f};
};

// Trace values in bins of the spectrum turned to the base line (255 is the
// top of the upright display).
struct HDTraceRecord {
  enum : int32_t {
    kUpperPeak = 0,
    kLowerPeak = 2,
    kDominantPeak,
    kUpperMean,
    kLowerMean,
    kMean,
    kUpperMode,
    kLowerMode,
    kMode,
    kValues
  };
  int32_t value[kValues] = {};
  uint8_t flag = 0;
};

class HDTraceDetector {
 public:
  static constexpr int32_t kBins = 256;

  // Everything back to the base line b, s to the parameters' start value.
  void Reset(const HDTraceParams& params, int32_t baseLine);
  // One line's power spectrum (turned to the base line) into record, with a
  // search band of halfBand bins about the base line.
  void Detect(const int64_t* power, int32_t halfBand, HDTraceRecord& record);
  // The length in samples of the Hann window the spectrum was analysed
  // with (0: not known). Every frequency in the spectrum is spread over the
  // window's main lobe, so an edge found where the power falls to a noise
  // threshold stands beyond the fastest flow by as far as the lobe reaches
  // down to that threshold; with the length known, the edges are moved
  // back by that reach.
  void SetAnalysisWindow(int32_t samples) { m_window = samples; }
  // How many bins of an N-point window's spectrum (N = samples, 256 bins)
  // the main lobe of one frequency reaches before its power falls to the
  // share q of its peak (0 < q < 1).
  static double LobeReach(double q, int32_t samples);
  // The magnitude of a Hann window's spectrum d of its own bins from the
  // frequency it holds, 1 at d = 0.
  static double HannLobe(double d);
  // How far (bins) a single frequency of power strongest still stands above
  // level once the spectrum's own processing (the window's lobe and any
  // smoothing across bins after it) has spread it. Without one the window's
  // main lobe alone is taken.
  using ToneReach = std::function<double(double strongest, double level)>;
  void SetToneReach(ToneReach reach) { m_toneReach = std::move(reach); }
  float Scale() const { return m_s; }
  int32_t BaseLine() const { return m_b; }

 private:
  void Edges(const int64_t* p, int64_t noise, int64_t mean);
  // Bins an edge found at the threshold level on one side (towards: -1
  // down to the base line, +1 up to it) is moved back by.
  int32_t Spread(const int64_t* p, int32_t edge, int32_t towards, int64_t level) const;
  void Peaks(HDTraceRecord& r) const;
  void Means(const int64_t* p, HDTraceRecord& r);
  void Smooth(HDTraceRecord& r);

  HDTraceParams m_par;
  int32_t m_b = 128;
  int32_t m_window = 0;
  ToneReach m_toneReach;
  float m_s = 1;
  std::array<float, 3> m_level{};  // this line first
  std::array<int32_t, 3> m_lowerEdge{}, m_upperEdge{};
  int32_t m_upperStrong = 128, m_lowerStrong = 128, m_upperExtent = 128, m_lowerExtent = 128;
  int32_t m_dominant = 128;
  std::array<std::array<int32_t, 3>, 3> m_means{};  // upper, lower, overall
  double m_upperSpread = 0, m_lowerSpread = 0;
  std::array<std::array<int32_t, HDTraceRecord::kValues>, 5> m_history{};  // this line first
  int32_t m_lines = 0;
  std::array<std::vector<int64_t>, 2> m_power;
};

// The two trace curves into a column of colours in bin order (c[0] at the
// bottom of the upright display). While a curve is drawn the columns go out
// one line late, so that a jump is split between the columns it joins; with
// both curves off a column goes out as it comes.
class HDTraceDrawer {
 public:
  static constexpr uint32_t kPeakColour = 0xDF1414;
  static constexpr uint32_t kMeanColour = 0x58D2D2;

  void Reset() { m_first = true; }
  // Side 1 upper, 2 lower, 3 dominant (already swapped for an inverted
  // display); draws the peak curve and/or the mean curve and answers in
  // column the column of the line before, with its curve segments.
  void Draw(const HDTraceRecord& r, int32_t baseLine, int32_t side, bool peakOn, bool meanOn, uint32_t* column,
            int32_t n);

 private:
  bool m_first = true;
  HDTraceLine m_peak, m_mean;
  std::vector<uint32_t> m_held;
  std::vector<uint8_t> m_mask;
};
