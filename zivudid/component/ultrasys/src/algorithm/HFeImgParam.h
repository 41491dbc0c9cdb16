#pragma once
// The acquisition-side values the engine needs to take apart what the probe
// sends: line and dot counts per kind, Zivudid read sizes, gaps and PRF, the
// M line handling, the volume sweep tables and the ECG read size. The
// front-end computation writes them between scans; the parser, the package
// processors and the frame sources read them while frames arrive, and the
// service's parameter dump prints them under these names.
#include <atomic>
#include <cstdint>
#include <mutex>

#include "zivudid/component/ultrasys/src/algorithm/HBeImgRecord.h"

// B persistence.
struct HPersistPara {
  uint8_t m_ucBlockRow = 0;
  uint8_t m_ucBlockCol = 0;
  uint8_t m_ucK = 0;
  uint8_t m_ucS = 0;
  uint8_t m_ucT = 0;
  bool m_bBAPersitnOn = false;
};

struct HBcFePara {
  uint16_t BLineCount = 256;
  int32_t BFrmK = 51;
  int32_t CFrmK = 0;
  uint8_t CFrmCorreTable[256] = {};
  int32_t BDynamicRange = 0;
  int32_t BFrmAveThre = 0;
  int32_t BFrmAveThreRange = 0;
  int32_t BGainLevel = 0;
  uint16_t BDotInRect = 512;
  uint8_t BLineComplex = 0;
  int32_t CScanMode = 0;
  uint16_t CLineCount = 256;
  uint16_t CDotInRect = 256;
  int32_t BCActiveCine = 0;
  // Written by the front-end computation, read by the save thread: both
  // through std::atomic_ref.
  float BUploadFrmRate = 0.0f;
  uint16_t BDisplayFrmRate = 0;
  uint16_t BStartLineNo = 6;
  uint16_t BStartDotNo = 0;
  uint16_t CStartLineNo = 4;
  uint16_t CStartDotNo = 0;
  uint16_t CEndDotNo = 0;
  HPersistPara BAPersistPara;
  uint8_t BContrastTimeOn = 0;
  int32_t BContrastFrameTime = 0;
  uint8_t BLineSmoothParaA = 0;
  uint8_t BLineSmoothParaKH[3] = {};
  uint8_t BLineSmoothParaKB[3] = {};
  float BcZoomRate = 1.0f;
  // How the B/C pre-processing completes a frame.
  uint8_t TwoLinesPerRecord = 0;
  uint8_t LinePair = 0;
  int32_t ScanMode = 0;  // 1 frame groups, 3 compounding, 4 three directions
  int32_t GroupSize = 1;
  int32_t RoiFirstLine = 0, RoiLastLine = 0, RoiFirstSample = 0, RoiLastSample = 0;
  int32_t BPersistWeight = 0;  // 0..256
  int32_t CPersistWeight = 0;
  uint8_t CPersistTable[256] = {};
  uint8_t ColourPowerMode = 0;
  uint8_t FlashEnable = 0;
  int32_t FlashCount = 0;
  int32_t FlashWidth = 10;
  int32_t FlashOffset = 0;
  int32_t FlashNeighbours = 9;
};

// The PW record's start values; CW starts from them with its own PRF,
// down-sampling and first wall-filter set (HFeImgParam's construction).
struct HZivudidFePara {
  int32_t ReadDotCount = 8000;
  int32_t ContinueDotCount = 0;
  int32_t BGapDotCount = 0;
  int32_t CGapDotCount = 0;
  int32_t TotalDotCount = 0;
  float Prf = 7.1f;
  int32_t CdRatePeriod = 0;
  int32_t DownSampRate = 1;
  float IQSoundGain = 1.0f;
  float WallFiltA[9] = {};
  float WallFiltB[9] = {0.8641f, -1.7356f, 0.8715f, 0.8641f, -1.7282f, 0.8641f, 0.8641f, -1.7209f, 0.8568f};
  // The wall filters x 2048, truncated (PW only).
  int32_t WallFiltAFix[9] = {};
  int32_t WallFiltBFix[9] = {1769, -3554, 1784, 1769, -3539, 1769, 1769, -3524, 1754};
  int32_t SampleGateSize = 1;
  int32_t DataClearLineCount = 10;
  int32_t HilbertFilterRank = 3;
  float HannWinWidth = 0.0f;
  uint8_t TeqSwitch = 0;
  float TeqPara[8] = {10000, 10, 7, 0.7f, 1000, 60, 1, 1000};
};

// How the Zivudid stream of a kind is turned into spectral lines and sound.
// Wall-filter sections s = 0..2: denominator wallA[3s..3s+2], numerator
// wallB[3s..3s+2].
struct HZivudidProcPara {
  float sampleRate = 4.0f;  // raw samples per millisecond
  int32_t decimation = 1;
  float audioGain = 1.0f;
  float wallA[9] = {1, 0, 0, 1, 0, 0, 1, 0, 0};
  float wallB[9] = {1, 0, 0, 1, 0, 0, 1, 0, 0};
  int32_t inputDivisor = 1;
  int32_t mutedBlocks = 2;
  int32_t quadratureLength = 33;
  float windowLines = 4.0f;
};

// What the PW gap filler takes on every call: the projection length, seven
// settings, the three wall-filter sections and their start-state
// projections (two vectors of projection length per section).
struct HGapFillPara {
  static constexpr int32_t kMaxProjection = 40;
  int32_t projection = 40;
  int32_t baseOffset = 20;
  int32_t extraOffset = 0;
  int32_t searchLength = 20;
  int32_t neighbourDistance = 1;
  int32_t adaptiveTaper = 1;
  int32_t halfTaper = 10;
  int32_t spanDivisor = 8;
  float a[9] = {1, -1.8421f, 0.8903f, 1, -1.6823f, 0.7262f, 1, -1.6020f, 0.6439f};
  float b[9] = {0.8641f, -1.7356f, 0.8715f, 0.8641f, -1.7282f, 0.8641f, 0.8641f, -1.7209f, 0.8568f};
  float projections[6][kMaxProjection] = {};
};

struct HMFePara {
  uint16_t ScanDotPerLine = 512;
  int32_t ReadLineCount = 8;
  int32_t LineCoefft = 51;
  int32_t LineUpSpeed = 1;
  // Written by the M package processor, read by the time-line thread.
  std::atomic<int32_t> LineUpCount{0};
  // The samples of an M line that the displayed depth covers (0 until the
  // front end has said how far apart its samples lie); the strip spreads
  // them over its height.
  std::atomic<int32_t> DisplayDotCount{0};
};

struct HCmFePara {
  uint16_t ScanDotPerCMLine = 0;
  int32_t ReadLineCount = 0;
  float InterpTimes = 0.0f;
  int32_t LineTimeInterval = 0;
  float LineCorrelateCoeff[3] = {};
  uint8_t FlagVTP = 0;
  uint8_t VTPVelThre = 0;
  float SmoothCoeff[15] = {};
  uint8_t PowerFrmThre = 0;
  uint8_t VelFrmThre = 0;
  uint8_t FlagPower = 0;
};

struct HEcgFePara {
  uint16_t FrameNo = 0;
  float TimeSyncCoef = 0.0f;
  int32_t ReadDotCount = 16;
};

// An entry of the volume sweep's angle tables.
struct HVolumeAngleEntry {
  int32_t index = 0;
  float angle = 0.0f;
};

struct HVolumeFePara {
  static constexpr int32_t kSplayEntries = 21;
  static constexpr int32_t kPositionEntries = 101;
  HVolumeFePara();
  uint8_t NonlinearAdjustFlag = 0;
  // Entry k: {5k, 5k} degrees.
  HVolumeAngleEntry SplayAngleTable[kSplayEntries];
  // Entry i + 50: {i, i} for i = -50 .. 50.
  HVolumeAngleEntry AnglePositionTable[kPositionEntries];
  int32_t ProbeSplayAngle = 40;
  float AngleStepMotor = 0.0f;
  float GearRatioLinear = 0.0f;
  int32_t DivNum = 0;
};

// The imaging modes whose per-mode parameter sets are in use (1 in use).
enum HFeImgMode : int32_t {
  FE_IMG_B,
  FE_IMG_C,
  FE_IMG_M,
  FE_IMG_AM,
  FE_IMG_PW,
  FE_IMG_CW,
  FE_IMG_ECG,
  FE_IMG_VOL1,
  FE_IMG_VOL2,
  FE_IMG_CM,
  FE_IMG_MODES
};

// What the front-end computation tells image processing about its set-up:
// one slot per value it hands over. Written on the application thread
// between scans.
struct HFeSetupValues {
  uint8_t modes[FE_IMG_MODES] = {};
  uint8_t extraChannel = 0;
  uint8_t bWithColour = 0, colourM = 0, ecgLayout = 0;
  int32_t pointCount = 0;
  float depth = 0.0f;
  float frameRate = 0.0f;
  int32_t fixedRate = 0;
  int32_t bFrameCorre = 0;
  uint8_t mLineCorre = 0;
  int32_t bRecvLineA = 0, bRecvLineB = 0;
  float bRecvLineRatio = 0.0f;
  int32_t bLinePointsA = 0, bLinePointsB = 0;
  int32_t sampPointGap = 0;
  int32_t cDispLines = 0;
  int32_t cFrameCorre = 0;
  uint8_t cFrameCorreTable[256] = {};
  float zivudidSampleRate = 0.0f;
  float dPrf = 0.0f;
  int32_t dPrfIndex = 0;
  int32_t cwScale = 0;
  int32_t mPrf = 0;
  int32_t mLineCount = 0;
  int32_t pwGateSize = 0;
  int32_t pwGateRecord[4] = {};
  int32_t wallFilterA[9] = {};
  int32_t wallFilterB[9] = {};
  uint8_t spaceComp[104] = {};
  uint8_t cEnhance[52] = {};
  uint8_t endChange = 0;
  int32_t ctrlTriple[3] = {};
  int32_t scanSequence = 0;
  int32_t dBurstSize = 0;
};

// What the automatic border tools (endocardium trace) search with: the
// angles of their rays, the sizes of the search and the factors of the
// smoothing and of the edge threshold. The tools read and write it in place.
struct HFeAutoTracePara {
  int32_t startAngleDeg = 0;
  int32_t angleStepDeg = 10;
  int32_t rayLength = 120;
  int32_t searchBox = 9;
  float smoothFactor = 0.5f;
  float edgeFactor = 0.35f;
};

class HFeImgParam {
 public:
  static HFeImgParam& GetInstance();
  virtual ~HFeImgParam() = default;

  HBcFePara m_Bc;
  HZivudidFePara m_Pw;
  HZivudidFePara m_Cw;
  HMFePara m_M;
  HCmFePara m_Cm;
  HEcgFePara m_Ecg;
  HVolumeFePara m_Volume;
  // The imaging depth the front end set.
  float m_fDepth = 86.0f;
  HZivudidProcPara m_PwProc;
  HZivudidProcPara m_CwProc;
  HGapFillPara m_GapFill;
  HFeAutoTracePara m_AutoTrace;
  // Raised by a front-end change that makes the kind's Zivudid processing
  // settle again (the CW one also by its own start): the processing takes
  // it down and clears its history for the blocks that follow. The PW one
  // is the gate's mark below.
  std::atomic<uint8_t> m_bDLineChanged{0};
  // Count the changes of the PW and CW processing blocks (rates, the PW
  // wall filter): the kind's processing starts over with the new block when
  // it sees a new count.
  std::atomic<uint32_t> m_pwBlockChanges{0};
  std::atomic<uint32_t> m_cwBlockChanges{0};
  std::atomic<bool> m_bReady{false};
  std::atomic<int32_t> m_nPacketCount{0};
  std::atomic<uint8_t> m_bZoom{0};
  // The ECG trigger the probe's ECG register carries beside its channel bit
  // (trigger kind in bits 4-5, the delays in 10 ms in bits 8-15 and 16-23).
  std::atomic<uint32_t> m_ecgTrigger{0};
  std::atomic<uint8_t> m_bCaptureDone{0};
  // Volumes a second of the volume probe's sweep, as its motor plan gives it.
  std::atomic<float> m_VolumeRate{0.0f};
  HFeSetupValues m_Fe;

  void EnableMode(HFeImgMode mode) { m_Fe.modes[mode] = 1; }
  void DisableMode(HFeImgMode mode) { m_Fe.modes[mode] = 0; }
  // Every mode but ECG (which has a switch of its own) and the extra channel.
  void ClearModes() {
    for (int32_t m = 0; m < FE_IMG_MODES; ++m)
      if (m != FE_IMG_ECG) m_Fe.modes[m] = 0;
    m_Fe.extraChannel = 0;
  }
  bool IsModeOn(HFeImgMode mode) const { return m_Fe.modes[mode] != 0; }

  // CW is sampled at ten times its PRF and every ten samples make one value
  // of the spectrum, so the spectrum spans the PRF the scale names: the
  // front end's clock divided by the scale's divider.
  static constexpr int32_t kCwDecimation = 10;
  static constexpr float kCwClockHz = 800000.0f;
  // Raw CW samples per second for a scale divider (0 for a divider of 0 or
  // less, which names no rate).
  static float CwSampleRateHz(int32_t divider);
  // The CW sound takes a value every `decimation` samples (rate in samples
  // per millisecond), or every 50 when those values would come faster than
  // 16 kHz.
  static int32_t CwAudioDecimation(float samplesPerMs, int32_t decimation);
  // The PW sound takes a value every `decimation` samples, or every other
  // one when those values would come faster than 16 kHz.
  static int32_t PwAudioDecimation(float samplesPerMs, int32_t decimation);
  // The length of a sound's quadrature filter: it grows with the sound's
  // rate (Hz), so that the directions stay apart down to the same low
  // shifts (about 300 Hz, where 33 taps reach at 8 kHz); odd, 33 to 299.
  static int32_t QuadratureLength(double soundHz);
  // Each sound value is played twice.
  static int32_t CwQuadratureLength(float samplesPerMs, int32_t decimation) {
    return QuadratureLength(2000.0 * samplesPerMs / CwAudioDecimation(samplesPerMs, decimation));
  }
  static int32_t PwQuadratureLength(float samplesPerMs, int32_t decimation) {
    return QuadratureLength(2000.0 * samplesPerMs / PwAudioDecimation(samplesPerMs, decimation));
  }
  // The CW scale's divider: the CW stream's rate and decimation follow it.
  void SetCwScale(int32_t divider);
  // The PW PRF (Hz): the probe takes one PW sample a pulse, so the PW
  // stream's rate is the PRF and its spectrum spans it. A PRF of 0 or less
  // names no rate and changes nothing.
  void SetPwPrf(float prfHz);
  // The PW gate: the PW processing starts its settling again on the mark,
  // also for a size equal to the old one.
  void SetPwSampleGateSize(int32_t size);
  // The PW wall filter's two coefficient sets as the probe gives them: the
  // nine values, and the first n of them x 2048 as the fixed-point copy.
  void SetPwWallFiltA(const float values[9], int32_t n);
  void SetPwWallFiltB(const float values[9], int32_t n);
  std::atomic<uint8_t> m_bPwGateChanged{0};
  // Duplex and triplex: the PW samples between two interruptions, and how
  // many a B line and a colour line take out of the stream (all 0: no
  // gaps to fill). The gap lengths are taken only while imaging is frozen:
  // live, a setter changes nothing and tells no one.
  void SetPwContinueDotCount(int32_t count);
  void SetPwBGapDotCount(int32_t count);
  void SetPwCGapDotCount(int32_t count);
  // The CW record's two wall-filter sets, stored as given (no fixed-point
  // copy); the second tells the read thread.
  void SetCwWallFiltA(const float values[9]);
  void SetCwWallFiltB(const float values[9]);
  // The PW gap filler's model, whole; the filler takes its copy under the
  // same lock at every gap, so a change reaches it whole or not yet.
  void SetPwGapFillPara(const HGapFillPara& para);
  HGapFillPara CopyGapFill() const;

  // The probe's PW wall filter (denominators a0..a8, numerators b0..b8, three
  // sections of three) into the PW processing block, which starts over with
  // it. A filter with a value that is not a number, or whose sections are not
  // stable, would fill the sound and the spectrum with noise or overflow:
  // it is refused (false) and the filter in force stays.
  bool SetPwWallFilter(const double a[9], const double b[9]);
  // CW's sections, as PW's, at the rate of CW's sound values: the same
  // filter's cut-off is the same share of that rate.
  bool SetCwWallFilter(const double a[9], const double b[9]);
  // The PW spectrum's analysis window in lines: a longer window resolves
  // finer velocities and follows changes in time more slowly. The stream starts
  // over with a new length; a length that is not positive and finite is
  // refused (false).
  bool SetPwWindowLines(float lines);
  // CW's window, as PW's.
  bool SetCwWindowLines(float lines);

  // The PW and CW processing blocks whole: every writer of a block holds
  // the block lock, and the processing takes its copy under it, so that a
  // filter, rate or window change reaches it whole or not yet.
  HZivudidProcPara CopyPwProc() const;
  HZivudidProcPara CopyCwProc() const;

  // The box of the 2-D image a volume is swept in (first and last line,
  // first and last sample) and the splay it is swept over, from the volume
  // being shown: the volume cine sizes its slices from the box.
  void SetVolLineRange(int32_t first, int32_t last) {
    m_Bc.RoiFirstLine = first;
    m_Bc.RoiLastLine = last;
  }
  void SetVolDotRange(int32_t first, int32_t last) {
    m_Bc.RoiFirstSample = first;
    m_Bc.RoiLastSample = last;
  }
  void SetProbeSplayAngle(int32_t degrees) { m_Volume.ProbeSplayAngle = degrees; }
  void GetVolLineRange(int32_t& first, int32_t& last) const {
    first = m_Bc.RoiFirstLine;
    last = m_Bc.RoiLastLine;
  }
  void GetVolDotRange(int32_t& first, int32_t& last) const {
    first = m_Bc.RoiFirstSample;
    last = m_Bc.RoiLastSample;
  }
  // The sub-frames a compounded picture is made of: the steered angles
  // when the compounding steers (type 1), else the one frame.
  int32_t GetSpatCompAngleNum() const;
  // The compounding geometry's fixed constants.
  static constexpr float GetSpatCompConst1() { return 137.16017f; }
  static constexpr float GetSpatCompConst2() { return 395.91415f; }
  static constexpr float GetSpatCompConst3() { return 0.632f; }

  // Back to the start values (tests).
  void ResetForTests();

  // What scan mode 3 compounds with: the steering geometry of the
  // sub-frames and the probe kind the tables are built for (0 linear, 1
  // convex). The front-end computation sets it between scans; the frame
  // pre-processing takes a copy for every frame.
  void SetCompounding(const HBSpatCompPara& para, int32_t probeType);
  HBSpatCompPara GetCompounding(int32_t* probeType) const;

 private:
  HFeImgParam();
  // Every store into the PW (code 4) or CW (code 5) record after start-up
  // tells the read thread, whether the value changed or not.
  void ZivudidChanged(int16_t code) const;
  bool SetWallFilter(HZivudidProcPara& block, std::atomic<uint32_t>& changes, const double a[9], const double b[9]);
  bool SetWindowLines(HZivudidProcPara& block, std::atomic<uint32_t>& changes, float lines);
  mutable std::mutex m_procLock;
  mutable std::mutex m_compoundLock;
  HBSpatCompPara m_compound;
  int32_t m_compoundProbe = -1;
};
