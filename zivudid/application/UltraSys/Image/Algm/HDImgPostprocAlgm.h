#pragma once
// The Zivudid post-processing: each spectral line record becomes one column
// of the spectral display. The spectrum is turned to the base line,
// smoothed, log-compressed to display bytes, resampled to the area height,
// mapped through the display colours and placed upright or inverted about
// the base-line pixel. The PW and CW classes add their line ring, kind and
// store.
#include <cstdint>
#include <memory>
#include <vector>

#include "zivudid/application/UltraSys/Image/Algm/HDAutoCalcKT30.h"
#include "zivudid/application/UltraSys/Image/Algm/HDSpecTeqProcess.h"
#include "zivudid/application/UltraSys/Image/Algm/HDTraceDetector.h"
#include "zivudid/component/ultrasys/src/algorithm/HTImgAlgm.h"

// What the Zivudid back-end parameters set for the display of a strip.
struct HZivudidDisplayBlock {
  uint32_t colourMap[256] = {};
  int32_t invert = 0;
  int32_t baseLine = 128;  // zero-velocity bin 0..255
  uint8_t traceMax = 0;  // the peak curve
  uint8_t traceAvg = 0;  // the mean curve
  int32_t traceSide = 1;  // 1 upper, 2 lower, 3 dominant side
  uint8_t autoCalc = 0;
  uint8_t replaySwitch = 0;  // a replay holds the calculation on its range
  int32_t calcRate = 10;  // ms per line, for the cycle detection
  double gain = 1.0;
  // What the display's smoothing and noise floor compare with.
  double threshold[5] = {0, 0.5, 0, 0, 4.0};
  float traceScale = 1.0f;
  HDTraceParams trace;
  // Noise floor factor, gain exponent, contrast values, noise suppression,
  // dynamic range.
  float compression[6] = {0.0f, 9.0f, 0.0f, 4.0f, 1.0f, 2.5f};
  uint32_t baseLineColour = 0xFFFFFF;
  uint8_t audioOn = 1;
  // The gain of the sound channels into the output's -1..1 at level 1: half
  // of what brings a channel of 65,536 to full scale.
  static constexpr float kUnitVolume = 1.0f / 131072.0f;
  float audioVolume = kUnitVolume;
  HZivudidDisplayBlock() {
    for (uint32_t i = 0; i < 256; ++i) colourMap[i] = i * 0x010101u;
  }
};

class HDSoundOutput;

class HDImgPostprocAlgm : public HTImgPostprocAlgm {
 public:
  static constexpr int32_t kBins = 256;
  static constexpr int32_t kLogEntries = 209715;
  static constexpr int32_t kMaxColumn = 1024;
  // The largest smoothed magnitude whose power the trace detection takes.
  static constexpr int64_t kMaxMagnitude = int64_t{1} << 26;

  HDImgPostprocAlgm();
  ~HDImgPostprocAlgm() override;

  // One column of rect's height into the column buffer; true.
  bool ProcessLine(const uint8_t* record, const HImgRect& rect, int32_t index, bool redraw);
  bool BuildColumn(const uint8_t* line, const HImgRect& rect, int32_t serial, int32_t flag) override {
    return ProcessLine(line, rect, serial, flag != 0);
  }
  void Initialise(int32_t area);
  void BuildColumnTables(int32_t length);
  void SetDisplayBlock(const HZivudidDisplayBlock& block) { m_block = block; }
  const HZivudidDisplayBlock& DisplayBlock() const { return m_block; }

  // The steps of a column, each on its own.
  static void RotateToBaseLine(const float* in, int32_t baseLine, float* out);
  void Smooth(const float* in, int32_t windowLength, int64_t* out) const;
  // How many bins one frequency of power strongest reaches above level in
  // the smoothed spectrum of a windowLength-sample window.
  double ToneReach(int32_t windowLength, double strongest, double level) const;
  uint8_t DisplayByte(double value) const;
  void Compress(const int64_t* in, int32_t windowLength, uint8_t* out) const;
  // n = length - 1 display values from the 256 bytes.
  void Resample(const uint8_t* bytes, uint8_t* out) const;
  // m pixels about the base-line pixel from the m - 1 colours.
  void PlaceColumn(const uint32_t* colours, int32_t m, uint32_t* column);
  int32_t SourceLength() const { return m_sourceLength; }
  int32_t LineCount() const { return m_lines; }

  // The traces of the last line, the detection behind them and the
  // automatic calculation they feed.
  const HDTraceRecord& Traces() const { return m_trace; }
  const HDTraceDetector& Detector() const { return m_detector; }
  HDAutoCalcKT30& AutoCalc() { return m_autoCalc; }
  // The trace side for drawing and calculation: upper and lower swap on an
  // inverted display.
  int32_t TraceSide() const;
  void RestartAutoCalc() { m_autoCalc.Restart(m_block.calcRate); }
  // Frozen lines first to last are drawn again: with the replay switch on
  // the calculation keeps the cycle it found on them.
  void ReplayRange(int32_t first, int32_t last) override;
  void SetReplayPosition(int32_t line) override;
  // With the automatic calculation off for it: its cycles are the replay's.
  void WarmUpColumn(const uint8_t* line, const HImgRect& rect, int32_t serial) override;
  // The one-key optimisation: while on, every line is collected; kind 0
  // proposes a scale and base line for the current scale value, kind 1 a
  // gain (the noise reference divided by k squared).
  void SetAutoOptimise(bool on) { m_autoOptimise = on; }
  void RunOptimisation(int32_t kind, float scale, HDSpecTeqProcess::Params params, int32_t k);
  const HDSpecTeqProcess& Optimiser() const { return m_teq; }
  // The one-key optimisation's measurement: switched on, a fresh collection
  // starts; once it holds kOptimiseLines lines (a second of spectrum at the
  // usual 10 ms a line) it is evaluated against the current scale and base
  // line, the proposal goes into the optimisation box, the device reports
  // it and the collection stops.
  static constexpr int32_t kOptimiseLines = 100;
  void SetOptimiseSwitch(bool on) override;
  bool IsOptimising() const { return m_autoOptimise; }

  // The record's two sound channels go to the sound output, at the Zivudid
  // sample rate the pre-processing set.
  void FeedAudio(const uint8_t* record) override;
  // Also forgets where a replay's sound had got to.
  void StopAudio() override;
  void SetAudioRate(float kiloHertz) override;
  // With the replay switch on, the replayed lines' sound follows the
  // replay: a replay that starts (or goes back, or jumps past what was fed)
  // starts the sound afresh at its position with a lead of kSoundLeadMs of
  // lines; later positions feed the lines up to that lead. With the switch
  // off the sound stops.
  static constexpr int32_t kSoundLeadMs = 150;
  void ReplaySound(int32_t soundLine, int32_t lastLine, const LineReader& read) override;
  float AudioRate() const { return m_audioRate; }
  HDSoundOutput& SoundOutput() { return *m_sound; }

 protected:
  HZivudidDisplayBlock m_block;

 private:
  // The line's outline of the flow into trace (power: the spectrum's
  // squared magnitudes turned to the base line; h: half the clutter band).
  void DetectTraces(const int64_t* power, HDTraceRecord& trace, int32_t h);
  // The trace segments painted into the held column of n colours.
  void DrawTraces(const HDTraceRecord& trace, uint32_t* colours, int32_t n);
  // The record's two sound channels to the sound output; false without a
  // sample rate to play them at.
  bool WriteSound(const uint8_t* record);
  static const std::vector<float>& LogTable();

  double m_offset = 0, m_scale = 0, m_bias = 0;
  int32_t m_sourceLength = 256;
  int32_t m_columnLength = 0;
  std::vector<float> m_fraction;
  std::vector<int32_t> m_weight, m_index;
  std::vector<uint32_t> m_previous;
  int32_t m_lines = 0;
  std::unique_ptr<HDSoundOutput> m_sound;
  float m_audioRate = 0;
  std::vector<float> m_audioA, m_audioB;
  // The replay's sound: the next line to feed and the first line of the
  // run (-1: no replay sound running).
  int32_t m_soundNext = 0, m_soundFirst = -1;
  HDTraceDetector m_detector;
  HDTraceDrawer m_drawer;
  HDTraceRecord m_trace;
  HDAutoCalcKT30 m_autoCalc;
  bool m_replayLine = false;  // the next line comes from the cine
  bool m_warmingUp = false;
  HDSpecTeqProcess m_teq;
  bool m_autoOptimise = false;
};

struct HRealDImgBePara;

// What tells the PW and CW strips apart: their time-line kind (line ring
// and requests), track table, engine record and area.
struct HZivudidStripKind {
  int32_t kind;
  int32_t table;
  HRealDImgBePara* (*record)(int32_t sn);
  HImgRect (*rect)(int32_t sn);
  HScreenImg* (*screen)(int32_t sn);
};
extern const HZivudidStripKind kPwStrip, kCwStrip;

// A spectral strip of one kind: registers the kind's line ring while it
// lives and takes its display values from the kind's engine record.
class HZivudidStripPostprocAlgm : public HDImgPostprocAlgm {
 public:
  explicit HZivudidStripPostprocAlgm(const HZivudidStripKind& kind);
  ~HZivudidStripPostprocAlgm() override;
  int32_t GetKind() override;
  int32_t GetTable() override;
  // The area laid out again: canvas, state and column tables renewed, its
  // store cleared and its track as wide as the area.
  void ResetArea(int32_t area) override;
  void WriteToStore(HRealCinePartition* memory, int32_t position, int32_t length, int32_t area);
  void NoteLine(HRealCinePartition* memory, int32_t page, int32_t width, int32_t area) override {
    WriteToStore(memory, page, width, area);
  }
  // The display values the back-end parameters keep in the engine's record
  // of the kind, taken for the next columns.
  void ReloadDisplayValues() override;
  void LoadDisplayBlock();

 private:
  const HZivudidStripKind& m_kind;
};

class HPwImgPostprocAlgm : public HZivudidStripPostprocAlgm {
 public:
  HPwImgPostprocAlgm() : HZivudidStripPostprocAlgm(kPwStrip) {}
};

class HCwImgPostprocAlgm : public HZivudidStripPostprocAlgm {
 public:
  HCwImgPostprocAlgm() : HZivudidStripPostprocAlgm(kCwStrip) {}
};
