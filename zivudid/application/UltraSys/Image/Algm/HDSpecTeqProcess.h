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

class HDSpecTeqProcess {
 public:
  static constexpr int32_t kLines = 500;
  static constexpr int32_t kBins = 256;

  // Noise reference, threshold factor, run length, fill fraction, SNR
  // limit, gain offset, gain slope.
  struct Params {
    float noise = 0, factor = 0, run = 0, fill = 0, snrLimit = 0, gainOffset = 0, gainSlope = 0;
  };
  struct Result {
    uint8_t noQuietBin = 0;
    uint8_t fromEdges = 0;
    float scale = 0;
    int32_t baseLine = 0;
    int32_t gain = 0;
    uint8_t upperSide = 0;
  };

  HDSpecTeqProcess() { Clear(); }
  virtual ~HDSpecTeqProcess() = default;
  void AddLine(const int64_t* power, int32_t upperBin, int32_t lowerBin, int32_t baseLine, int32_t halfBand);
  void EvaluateScale(float scale, int32_t baseLine, const Params& params);
  void EvaluateGain(const Params& params);
  void Clear();
  int32_t Lines() const { return m_count; }
  // The last proposal.
  const Result& LastResult() const { return m_result; }

 private:
  float NoiseLevel() const;

  std::vector<float> m_store = std::vector<float>(static_cast<std::size_t>(kLines) * kBins);
  std::vector<std::array<int16_t, 2>> m_envelope = std::vector<std::array<int16_t, 2>>(kLines);
  std::array<float, kBins> m_max{}, m_mean{};
  int32_t m_count = 0;
  int32_t m_bandTop = 0, m_bandBottom = 0;
  Result m_result;
};
