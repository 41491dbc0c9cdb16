#pragma once
// The Zivudid pre-processing: cuts the stream of 16-byte I/Q sample records
// into one block per display line and turns every block into a spectral
// line record (a 256-bin magnitude spectrum and two sound channels, A from
// I delayed and B from Q through a quadrature filter), pushed into the line
// ring of its kind for the time-line thread. The PW and CW classes choose
// the ring, the parameter block and the restart rule.
#include <atomic>
#include <cstdint>
#include <vector>

#include "zivudid/application/UltraSys/Image/Algm/HSpectrumFft.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgFactory.h"
#include "zivudid/component/ultrasys/src/algorithm/tools/HImgTools.h"

class HTImgBuffer;
class HRealCineMemory;

// The spectral line record, little-endian, 5164 bytes.
namespace HSpectralLine {
constexpr int32_t kBytes = 5164;
constexpr int32_t kBins = 256;
constexpr int32_t kMaxAudio = 512;
constexpr int32_t kSequenceOffset = 0;
constexpr int32_t kSpectrumOffset = 32;
constexpr int32_t kAudioCountOffset = 1056;
constexpr int32_t kAudioAOffset = 1060;
constexpr int32_t kAudioBOffset = 3108;
constexpr int32_t kWindowGainOffset = 5156;
constexpr int32_t kWindowLengthOffset = 5160;
static_assert(kAudioBOffset + kMaxAudio * 4 + 8 == kBytes, "record layout");
}  // namespace HSpectralLine

// One cascade of three second-order sections in direct form I; coefficient
// a0 is not used.
using HBiquadState = HImgTools::HBiquadState;
void RunBiquads(float* data, int32_t count, const float* a, const float* b, HBiquadState* state);

class HDImgPreprocAlgm : public HTImgPreprocAlgm {
 public:
  static constexpr int32_t kRecordBytes = 16;
  static constexpr int32_t kBins = HSpectralLine::kBins;
  // Longest quadrature filter the history holds.
  static constexpr int32_t kMaxQuadrature = 300;
  // Raw samples one line may take; the sound channels hold at most 256
  // values a line, so a longer line is not processed.
  static constexpr int32_t kMaxLineSamples = 4096;

  struct HWindow {
    int32_t length = 0;
    float gain = 0;
    int32_t rawSamples = 0;
    float coefficients[kBins] = {};
  };

  HDImgPreprocAlgm();
  ~HDImgPreprocAlgm() override;

  // HTImgPreprocAlgm
  void Process(const uint8_t* records, int32_t count) override { ProcessSamples(records, count); }
  void Reset() override { Initialise(); }
  void Reload() override { Initialise(); }

  // True when it ran; false (nothing consumed) without a line ring.
  bool ProcessSamples(const uint8_t* records, int32_t count);
  virtual void Initialise();
  void BuildWindows();
  void SetMode(int32_t value) { m_mode = value; }
  virtual HTImgBuffer* GetLineQueue() = 0;
  virtual HZivudidProcPara GetParameterBlock() = 0;
  virtual int32_t GetKind() = 0;
  virtual int32_t GetAudioDecimation() = 0;
  // The front end's count of changes to the kind's processing block.
  virtual const std::atomic<uint32_t>& BlockChanges() = 0;
  // True when the front end changed the kind's stream since the last
  // initialisation.
  bool StreamChanged() { return BlockChanges().load() != m_blockChanges; }
  // From 0 up while the filters must restart on every block; -1 here.
  virtual int32_t RestartCount(const uint8_t* records, int32_t count) { return -1; }
  // The spectrum's decimation by factor in place (block means here); the
  // values written.
  virtual int32_t DecimateSpectrum(float* i, float* q, int32_t factor, int32_t count) {
    return Decimate(i, q, factor, count);
  }
  // The sound's own decimation, with a value for a last partial block.
  virtual int32_t DecimateAudio(float* i, float* q, int32_t factor, int32_t count) {
    return DecimateWithRest(i, q, factor, count);
  }

  int32_t SamplesForLine() const;
  // Wall filter, doubling, low-pass and quadrature split of n values into
  // 2n samples of each channel.
  void AudioChain(float* i, float* q, int32_t n, float* outA, float* outB);
  static int32_t Decimate(float* i, float* q, int32_t factor, int32_t count);
  static int32_t DecimateWithRest(float* i, float* q, int32_t factor, int32_t count);
  static void DoubleSamples(const float* i, const float* q, int32_t count, float* outA, float* outB, float gain);
  void QuadratureSplit(float* a, float* b, int32_t count);
  // The spectrum of the block (after decimation) into kBins values.
  void Spectrum(float* i, float* q, int32_t count, float* spectrum);

  const HWindow& Window(int32_t k) const { return m_windows[k]; }
  int32_t WindowInUse() const { return m_windowInUse; }
  uint32_t LineCounter() const { return m_lineCounter; }
  const float* QuadratureCoefficients() const { return m_quad; }
  int32_t PendingCount() const { return m_pendingCount; }
  const HZivudidProcPara& Parameters() const { return m_para; }

 protected:
  void ResetState();
  // Takes the block length and window for the next line; false when no line
  // can be made now.
  bool TakeBlockLength(int32_t* c);
  // The line ring of a kind when it holds spectral line records.
  static HTImgBuffer* LineRing(int32_t kind);
  // The audio rate (kHz) the post-processing plays at: two sound samples
  // for every decimated one.
  void PublishAudioRate();

  HZivudidProcPara m_para;
  int32_t m_period = 0;
  int32_t m_mode = 0;

 private:
  uint32_t m_blockChanges = 0;  // the front end's count this block was built at
  int32_t m_priming = 2;
  int32_t m_muted = 0;
  uint32_t m_lineCounter = 0;
  int32_t m_suppressed = 0;
  int64_t m_lastSequence = -1;
  HBiquadState m_specWall[2][3];
  HBiquadState m_audioWall[2][3];
  HBiquadState m_lowPass[2][3];
  float m_histI[kBins] = {};
  float m_histQ[kBins] = {};
  HWindow m_windows[2];
  int32_t m_windowInUse = 0;
  float m_quad[kMaxQuadrature] = {};
  int32_t m_quadLength = 0;
  float m_quadHistory[kMaxQuadrature] = {};
  float m_delayHistory[kMaxQuadrature] = {};
  std::vector<uint8_t> m_pending;
  int32_t m_pendingCount = 0;
  int32_t m_pendingCapacity = 0;
  HSpectrumFft m_fft;
  // Working buffers of one line.
  std::vector<uint8_t> m_block;
  std::vector<float> m_i, m_q, m_audioI, m_audioQ, m_outA, m_outB, m_work;
  std::vector<uint8_t> m_record;
};

// PW: line ring of kind 4, the PW blocks, a settle countdown after a
// disturbed stream or a front-end restart.
class HPwImgPreprocAlgm : public HDImgPreprocAlgm {
 public:
  HPwImgPreprocAlgm();
  void Initialise() override;
  HTImgBuffer* GetLineQueue() override;
  HZivudidProcPara GetParameterBlock() override;
  int32_t GetKind() override { return 0; }
  int32_t GetAudioDecimation() override;
  const std::atomic<uint32_t>& BlockChanges() override;
  int32_t RestartCount(const uint8_t* records, int32_t count) override;
  int32_t Countdown() const { return m_countdown; }

 private:
  int32_t m_countdown = -1;
};

// A windowed decimation stage: each output is the Hann-weighted mean of 2k
// samples, advancing by k, so consecutive outputs overlap by half; the last
// k samples of a block lead the next one, so its first output spans the
// boundary. The very first block leads with copies of its first sample.
class HWindowDecimator {
 public:
  void Setup(int32_t factor);
  // count samples of I and Q in place; the values written. withRest adds
  // the mean of the final factor samples for a partial last block (after at
  // most 255 whole ones).
  int32_t Run(float* i, float* q, int32_t count, bool withRest);
  int32_t Factor() const { return m_k; }

 private:
  int32_t m_k = 0;
  std::vector<double> m_window;
  double m_sum = 0;
  std::vector<float> m_histI, m_histQ, m_extI, m_extQ;
  bool m_first = true;
};

// CW: line ring of kind 5, the CW blocks, windowed decimation for the
// spectrum and the sound, a longer restart countdown after every change of
// its parameters.
class HCwImgPreprocAlgm : public HDImgPreprocAlgm {
 public:
  HCwImgPreprocAlgm();
  void Initialise() override;
  HTImgBuffer* GetLineQueue() override;
  HZivudidProcPara GetParameterBlock() override;
  int32_t GetKind() override { return 1; }
  int32_t GetAudioDecimation() override;
  const std::atomic<uint32_t>& BlockChanges() override;
  int32_t RestartCount(const uint8_t* records, int32_t count) override;
  int32_t DecimateSpectrum(float* i, float* q, int32_t factor, int32_t count) override;
  int32_t DecimateAudio(float* i, float* q, int32_t factor, int32_t count) override;
  int32_t Countdown() const { return m_countdown; }

 private:
  int32_t m_countdown = -1;
  HWindowDecimator m_spectral, m_audio;
};
