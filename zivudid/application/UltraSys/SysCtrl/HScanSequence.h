#pragma once
// The probe's scan sequence: the list of line slots its front end plays, one
// transmit/receive event (or idle slot) per line period, built in the scan
// RAM of the register image from the scan mode and the prepared line
// tables, with the two line periods, the sequence length, the idle-slot
// thresholds and the frame rate that results. Application thread only.
#include <cstdint>
#include <vector>

class HFeRegImage;

// What the sequence is built from: the beam set-up of the current mode.
struct HScanSeqInput {
  int32_t mode = 0;
  // B lines: scan range and step in lines, interleave, zone, compounding.
  int32_t bScanStart = 0, bScanEnd = 0, bLineStep = 1;
  int32_t lineInterleave = 1;
  int32_t bZone = 0;
  int32_t compound = 0;
  int32_t bRateIndex = 0;
  int32_t bMinLinePeriod = 0;  // 40-MHz ticks
  int32_t b2Fold = 0;
  // M line and its zone.
  int32_t mLinePos = 0, mZone = 0;
  // Zivudid PRF (Hz), the rate (kHz) one Zivudid line alone could repeat
  // at, and the zone code.
  double zivudidPrfHz = 0;
  double zivudidSubRateKHz = 0;
  int32_t zivudidZone = 0;
  // CW samples continuously at this rate (Hz); its sample period goes where
  // a pulsed mode's Zivudid period goes.
  double cwSampleRateHz = 0;
  // Colour lines: groups of lines fired together, the extra firings
  // before an ensemble, the ensemble, the colour byte and steer value the
  // words carry, the transmit lines and the first line's offset, and the
  // colour PRF (kHz).
  int32_t cLineGroups = 0, cExtra = 0, cEnsemble = 0;
  int32_t cByte = 0, cSteer = 0;
  int32_t cTxLines = 0, cLineOffset = 0;
  double cPrfKHz = 0;
  // Every B entry targets the centre line (a service switch).
  int32_t apTest = 0;
  // M frames among the staged frames of B with M (a signed byte).
  int32_t mFrameCount = 0;
};

class HScanSequence {
 public:
  static constexpr int32_t kFrameWords = 8192;
  static constexpr int32_t kSeqStart = 6144;
  static constexpr int32_t kSeqWords = 2048;
  static constexpr int32_t kWorkWords = 4096;
  static constexpr uint32_t kIdle = 64;

  explicit HScanSequence(HFeRegImage& image);

  // Prepares the mode's tables and builds the sequence. Inputs that would
  // divide by zero leave the previous sequence as it was (false); B with
  // colour without a colour PRF builds none (length 0).
  bool Calc(const HScanSeqInput& given);

  int32_t Slots() const { return m_slots; }
  int32_t PeriodA() const { return m_periodA; }
  int32_t PeriodL() const { return m_periodL; }
  float FrameRate() const { return m_frameRate; }
  int32_t BEntries() const { return m_bEntries; }
  const std::vector<uint32_t>& StagingA() const { return m_stagingA; }
  const std::vector<uint32_t>& StagingB() const { return m_stagingB; }
  int32_t CEntries() const { return m_cEntries; }
  int32_t Mode() const { return m_mode; }

  // Hand staged frames (A, B and C are frames 0, 1 and 2) to the simulated
  // IO as its one-dimensional scan frame, as the mode plays them: M alone
  // its frame-count frames, B with M its M frames; frames before A or
  // after C are never handed over.
  void CalcFrameRate();
  void CalcFrameRateSetup() { SetupScan(0, m_frameCount); }
  void SetupScan(int32_t first, int32_t count);

 private:
  bool PrepareBLines(const HScanSeqInput& in);
  void PrepareMLines(const HScanSeqInput& in);
  void PrepareZivudidFrame(const HScanSeqInput& in);
  void BuildBLineTable(const HScanSeqInput& in);
  void BuildColourLineTable(const HScanSeqInput& in);
  // B with colour: per group the B lines, their idle slots, the colour
  // firings and theirs, balanced to fill a fifteenth of a second. Sets
  // the frame rate and answers the slots.
  // The probe's target frame rate, no higher than the register image's
  // maximum.
  float TargetFrameRate() const;
  int32_t BuildBColour(const HScanSeqInput& in, int32_t il, int32_t d, int32_t e, int32_t a, int32_t l,
                       int32_t wIdle, int32_t cwIdle, std::vector<uint32_t>& seq);
  bool BuildScanSequence(const HScanSeqInput& in);
  // Appends an idle run of k slots as words of at most 256, flagging each
  // run that leaves at least the threshold of idle slots after its end.
  static void AppendIdle(std::vector<uint32_t>& out, int32_t k, int32_t threshold);
  // B with Zivudid: bursts of B lines and Zivudid lines in one PRF period.
  // Sets the two periods and answers the slots.
  int32_t BuildBZivudid(const HScanSeqInput& in, int32_t i, int32_t d, int32_t r, int32_t a, int32_t l,
                        std::vector<uint32_t>& seq);
  void CopyToScanRam(const std::vector<uint32_t>& words, int32_t count);
  void HandOver(int32_t first, int32_t count) const;

  HFeRegImage& m_image;
  std::vector<uint32_t> m_stagingA, m_stagingB, m_stagingC;
  int32_t m_bEntries = 0, m_cEntries = 0;
  int32_t m_bNullBase = 0, m_cNullBase = 0;
  uint32_t m_mWord1 = 0, m_mWord7 = 0;
  uint32_t m_dWord = 0;
  int32_t m_slots = 0;
  int32_t m_periodA = 0, m_periodL = 0;
  float m_frameRate = 0.0f;
  int32_t m_frameCount = 1;
  int32_t m_mode = 0, m_mFrameCount = 0;
  int32_t m_burst = 0;

 public:
  // Zivudid lines in one burst of B with Zivudid (0: single lines).
  int32_t Burst() const { return m_burst; }
};
