#pragma once
// The one-key optimisation of the spectral display: while it collects, each
// line's power spectrum and trace envelope are kept (up to 500 lines); on
// request it proposes a velocity scale and base line that let the flow fill
// a set share of the display without wrapping, or a gain that puts the flow
// a set number of decibels above the noise.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "zivudid/component/ultrasys/src/algorithm/HSpecOptimise.h"

class HDSpecTeqProcess {
 public:
  static constexpr int32_t kLines = 500;
  static constexpr int32_t kBins = 256;

  // Noise reference, threshold factor, run length, fill fraction, SNR
  // limit, gain offset, gain slope.
  struct Params {
    float noise = 0, factor = 0, run = 0, fill = 0, snrLimit = 0, gainOffset = 0, gainSlope = 0;
  };
  using Result = HSpecOptimiseProposal;
  // What the one-key optimisation evaluates with: the noise reference 0
  // takes the measured noise, so the gain does not hang on the machine's
  // noise level; the gain comes out as a PW gain index (the top index less
  // half the flow's decibels above the noise).
  static Params DefaultParams() {
    Params p;
    p.factor = 4;
    p.run = 3;
    p.fill = 0.8f;
    p.snrLimit = 1e9f;
    p.gainOffset = 30;
    p.gainSlope = 0.5f;
    return p;
  }

  HDSpecTeqProcess() { Clear(); }
  virtual ~HDSpecTeqProcess() = default;
  void AddLine(const int64_t* power, int32_t upperBin, int32_t lowerBin, int32_t baseLine, int32_t halfBand);
  // Each evaluation puts its proposal in the optimisation box and starts the
  // collection over. With no line collected there is nothing to measure:
  // no proposal, false, and what waits in the box stays.
  bool EvaluateScale(float currentScale, int32_t currentBaseline, const Params& params);
  bool EvaluateGain(const Params& params);
  // Both in one proposal, from the same lines: scale and base line, and the
  // gain against the given noise reference (for 0 the noise the scale
  // evaluation measured).
  bool Evaluate(float currentScale, int32_t currentBaseline, const Params& params);
  void Clear();
  int32_t Lines() const { return m_count; }
  // The last proposal.
  const Result& LastResult() const { return m_result; }

 private:
  float NoiseLevel() const;
  // Fill the proposal's scale part and its gain, leaving the lines.
  void ProposeScale(float scale, int32_t baseLine, const Params& params);
  int32_t ProposeGain(const Params& params) const;
  void Send();

  std::vector<float> m_store = std::vector<float>(static_cast<std::size_t>(kLines) * kBins);
  std::vector<std::array<int16_t, 2>> m_envelope = std::vector<std::array<int16_t, 2>>(kLines);
  std::array<float, kBins> m_max{}, m_mean{};
  int32_t m_count = 0;
  int32_t m_bandTop = 0, m_bandBottom = 0;
  // The noise the last scale evaluation measured the flow against.
  float m_noise = 0;
  Result m_result;
};
