#pragma once
// The image preset record of one exam mode and one probe: a 4-byte header
// (exam mode, probe), block A with the values the exam mode keeps for every
// probe and block B with the probe's own. Fields are signed 16-bit words,
// word n at byte 2n, little-endian; 32-bit fields take two words, the low
// word first. The bytes are the record's stored form.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

constexpr size_t kImgPresetRecordBytes = 3404;
constexpr size_t kImgPresetBlockAOffset = 4, kImgPresetBlockABytes = 888;
constexpr size_t kImgPresetBlockBOffset = 892, kImgPresetBlockBBytes = 2512;
static_assert(kImgPresetBlockBOffset + kImgPresetBlockBBytes == kImgPresetRecordBytes);

// A wireless probe keeps its image preset in a block of its own: spans of
// the record's bytes (the header, then parts of both blocks) at their
// places in the block. The block's other bytes are no record's.
constexpr size_t kImgPresetTerminalBlockBytes = 288;
struct ImgPresetTerminalSpan {
  uint16_t block, record, bytes;
};
inline constexpr ImgPresetTerminalSpan kImgPresetTerminalSpans[] = {
    {0, 0, 4},       {4, 4, 16},      {20, 164, 10},   {30, 246, 8},    {38, 326, 10},   {48, 336, 8},
    {56, 352, 6},    {62, 364, 38},   {100, 474, 2},   {116, 692, 4},   {120, 892, 32},  {152, 924, 24},
    {176, 948, 6},   {184, 956, 20},  {204, 976, 32},  {236, 1010, 2},  {238, 1040, 4},  {242, 1052, 2},
    {244, 1122, 18}, {262, 1142, 2},  {264, 1172, 4},  {268, 1246, 20}};

// B's frequency indices 3 to 5 are harmonic: a preset naming one of them
// starts B on its THI grey maps, so a map recorded under it belongs there.
constexpr bool IsHarmonicFrequencyIndex(int32_t index) { return index >= 3 && index <= 5; }

// Where the preset screens and the imaging parameters find their fields:
// each the word of its field in the tag maps (the preset file's record set
// is written from these bytes by those maps).
namespace ImgPresetWord {
enum : int32_t {
  kExamMode = 0,
  kProbe = 1,
  // Block A: the exam mode's values for all probes.
  kAcousticPower = 2,
  kTic = 3,
  kTib = 4,
  kTis = 5,
  kBColorize = 6,
  kTsi = 7,
  kMSweepSpeed = 82,
  kMTimeMark = 83,
  kMColorize = 84,
  kMColorizeSwitch = 85,
  kMDisplayFormat = 86,
  kAmTimeMark = 123,
  kAmColorize = 124,
  kAmColorizeSwitch = 125,
  kAmDisplayFormat = 126,
  // The "Other" page's words, after the second sweep speed: the display
  // format an exam starts in, whether a new probe keeps the 2-D picture,
  // and whether a mode key enters a one-dimensional mode at once rather
  // than first showing its cursor.
  kOtherDisplayMode = 339,
  kOtherKeep2D = 340,
  kOtherEnter1D = 341,
  // The ECG trace's words. The file names the two switches "off", but they
  // hold what the running switches answer: 1 scans with the ECG trace (the
  // trace shows with it), 1 shows the heart rate beside the heart, so a
  // reset record starts with neither. The trace's place in its window
  // is a step of 0 (foot) to 20 (top). The first and second trigger's
  // delays, the timer's interval (milliseconds) and the AT value (25 to
  // 100) are what the trigger settings hold; then the trace's gain.
  kEcgScanOn = 348,
  kEcgPosition = 350,  // 32-bit
  kEcgHeartRateShown = 352,
  kEcgDelay1 = 354,         // 32-bit
  kEcgDelay2 = 356,         // 32-bit
  kEcgTimerInterval = 358,  // 32-bit
  kEcgAtDelay = 360,        // 32-bit
  kEcgGain = 362,           // 32-bit
  // The contrast pictures' tint switches and tints: the tissue picture's,
  // then the contrast picture's.
  kContTissueColorizeSwitch = 436,
  kContColorizeSwitch = 437,
  kContTissueColorize = 438,  // 32-bit
  kContColorize = 440,        // 32-bit
  kContAcousticPower = 444,
  // Block B: the exam mode's values for this probe.
  kDepth = 446,
  kFrequency = 447,
  kThiFrequency = 448,
  kBSteer = 450,
  kFocus = 451,
  kLeftRightFlip = 452,
  kUpDownFlip = 453,
  kBGain = 455,
  kThiGain = 456,
  kThiSwitch = 457,
  kBGrayMap = 458,
  kThiGrayMap = 459,
  kTrapezoid = 460,
  kCompounding = 461,
  kBDynamic = 462,        // 32-bit
  kImageEnhance = 464,    // 32-bit
  kBFrameAverage = 466,   // 32-bit
  kThiDynamic = 468,      // 32-bit
  kThiFrameAverage = 472, // 32-bit
  kMGain = 475,
  kMGrayMap = 476,
  kMDynamic = 478,        // 32-bit
  kMSoften = 482,         // 32-bit
  kAmGrayMap = 488,
  // Whether each of the three anatomical M lines is on when the lines are
  // first placed on a probe's picture.
  kAmLine1Shown = 489,
  kAmLine2Shown = 490,
  kAmLine3Shown = 491,
  // The contrast pictures' grey maps (tissue, contrast) and the dual live
  // display.
  kContTissueGrayMap = 648,
  kContGrayMap = 649,
  // Contrast imaging's own values: the agent destruction's time (ms) and
  // power, B's frequency index (the probe's transmit entries, so the
  // probe's word), the line density, the contrast picture's gain, the first focal
  // zone and the frame correlation.
  kContDestructTime = 650,
  kContDestructPower = 651,
  kContrastFrequency = 652,
  kContDensity = 653,
  // B's gain of the third band of transmit frequencies, beside the first
  // band's (kBGain) and the harmonic band's (kThiGain).
  kContBGain = 655,
  kContGain = 656,
  kContFocus = 657,
  kContFrameCorrelation = 658,
  // The contrast picture's processing set in force (1 to 8) and the eight
  // sets, each twelve words: dynamic range, smoothing, frame correlation
  // (32-bit each), two words unused, enhancement and noise rejection
  // (32-bit each).
  kContHemoIpLevel = 660,
  kContHemoIpRows = 758,
  kContDualLive = 854,
  // Colour, power and PW: block A.
  kCBaseLine = 163,
  kCInvert = 164,
  kPowerInvert = 178,
  kPwBaseLine = 182,
  kPwSweepSpeed = 184,
  kPwAngle = 185,
  kPwTraceArea = 188,
  kPwColorize = 194,
  kPwDynamic = 198,
  kPwVolume = 200,
  kPwInvert = 183,
  kPwTraceMax = 186,
  kPwTraceMean = 187,
  kPwTraceSensitivity = 189,
  kPwTraceSmooth = 190,
  kPwTimeMark = 191,
  kPwDuplex = 193,
  kPwColorizeSwitch = 195,
  kPwHprf = 196,
  kPwDisplayFormat = 199,
  kPwAutoCalc = 237,
  // The tissue Doppler set and CW: block A.
  kTvdColorizeMap = 238,
  kTvdColorize = 239,
  kTvdDynamic = 276,
  kTvdInvert = 277,
  kTvdTraceMax = 278,
  kTvdTraceMean = 279,
  kTvdTraceArea = 280,
  kTvdTraceSmooth = 281,
  kTvdBaseLine = 283,
  kTvdTraceSensitivity = 285,
  kTvdAutoCalc = 286,
  kTvdVolume = 287,
  kCwBaseLine = 288,
  kCwInvert = 289,
  kCwTraceMax = 290,
  kCwTraceMean = 291,
  kCwTraceArea = 292,
  kCwTraceSensitivity = 293,
  kCwTraceSmooth = 294,
  kCwTimeMark = 295,
  kCwColorizeMap = 297,
  kCwColorize = 298,
  kCwDynamic = 300,
  kCwDisplayFormat = 301,
  kCwAutoCalc = 302,
  // Colour, power and PW: block B.
  kCSteer = 492,
  kCFrequency = 493,
  kCPacketSize = 494,
  kCGain = 496,
  kCPriority = 497,
  kCPersistence = 505,
  kCScale = 520,
  kCWallFilter = 521,
  kPowerPacketSize = 561,
  kPowerGain = 563,
  kPowerPriority = 564,
  kPowerDynamic = 568,
  kPowerPersistence = 571,
  kPowerScale = 586,
  kPowerWallFilter = 587,
  kPwSteer = 623,
  kPwScale = 624,
  kPwFrequency = 625,
  kPwGain = 626,
  kPwWallFilter = 627,
  kPwGatePosition = 628,
  kPwGateSize = 629,
  kPwGrayMap = 631,
  kPwResolution = 632,
  // The tissue Doppler set and CW: block B.
  kTvdGrayMap = 633,
  kTvdScale = 634,
  kTvdFrequency = 635,
  kTvdGain = 636,
  kTvdWallFilter = 637,
  kTvdResolution = 638,
  kTvdHrs = 639,
  kCwScale = 640,
  kCwGain = 641,
  kCwWallFilter = 642,
  kCwResolution = 644,
  kCwGrayMap = 647,
  // The colour page's block A values beside its base line, and the
  // flow-state choice and ROI of its block B.
  kCFocus = 167,
  kCMinScaleFloat = 168,  // 32-bit float at byte 336, the maximum at byte 340
  kCMaxScaleFloat = 170,
  kCFlowState = 500,
  kCRoiHeight = 502,
  kCRoiCentre = 503,
  kPowerFocus = 177,
  kPowerFlowState = 566,
  kTviFlowState = 534,
  kTeiFlowState = 599,
  kCMap = 498,
  kPowerMap = 567,
};
}  // namespace ImgPresetWord

// M and the spectral modes scan at one sweep speed, which the record keeps
// twice: under M, the word every mode starts from, and under PW, whose page
// (and CW's) shows it. A page that stores one stores its twin, as taking
// the running values fills both. -1 for any other word.
constexpr int32_t ImgPresetSweepSpeedTwin(int32_t word) {
  if (word == ImgPresetWord::kMSweepSpeed) return ImgPresetWord::kPwSweepSpeed;
  if (word == ImgPresetWord::kPwSweepSpeed) return ImgPresetWord::kMSweepSpeed;
  return -1;
}

struct ImgPresetRecord {
  std::array<uint8_t, kImgPresetRecordBytes> bytes{};

  ImgPresetRecord() {
    SetWord(ImgPresetWord::kExamMode, -1);
    SetWord(ImgPresetWord::kProbe, -1);
  }
  int16_t Word(int32_t n) const {
    const size_t at = static_cast<size_t>(n) * 2;
    if (n < 0 || at + 2 > bytes.size()) return 0;
    return static_cast<int16_t>(bytes[at] | (bytes[at + 1] << 8));
  }
  void SetWord(int32_t n, int32_t value) {
    const size_t at = static_cast<size_t>(n) * 2;
    if (n < 0 || at + 2 > bytes.size()) return;
    const auto v = static_cast<uint16_t>(value);
    bytes[at] = static_cast<uint8_t>(v & 0xFF);
    bytes[at + 1] = static_cast<uint8_t>(v >> 8);
  }
  int32_t Long(int32_t n) const {
    return static_cast<int32_t>(static_cast<uint16_t>(Word(n)) | (static_cast<uint32_t>(static_cast<uint16_t>(Word(n + 1))) << 16));
  }
  void SetLong(int32_t n, int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    SetWord(n, static_cast<int32_t>(v & 0xFFFF));
    SetWord(n + 1, static_cast<int32_t>(v >> 16));
  }
  int16_t ExamMode() const { return Word(ImgPresetWord::kExamMode); }
  int16_t Probe() const { return Word(ImgPresetWord::kProbe); }
  void SetHeader(int32_t examMode, int32_t probe) {
    SetWord(ImgPresetWord::kExamMode, examMode);
    SetWord(ImgPresetWord::kProbe, probe);
  }
  void CopyBlockA(const ImgPresetRecord& from) {
    std::memcpy(bytes.data() + kImgPresetBlockAOffset, from.bytes.data() + kImgPresetBlockAOffset, kImgPresetBlockABytes);
  }
  void CopyBlockB(const ImgPresetRecord& from) {
    std::memcpy(bytes.data() + kImgPresetBlockBOffset, from.bytes.data() + kImgPresetBlockBOffset, kImgPresetBlockBBytes);
  }
  bool SameBlockA(const ImgPresetRecord& o) const {
    return std::memcmp(bytes.data() + kImgPresetBlockAOffset, o.bytes.data() + kImgPresetBlockAOffset, kImgPresetBlockABytes) == 0;
  }
  bool SameBlockB(const ImgPresetRecord& o) const {
    return std::memcmp(bytes.data() + kImgPresetBlockBOffset, o.bytes.data() + kImgPresetBlockBOffset, kImgPresetBlockBBytes) == 0;
  }
};
static_assert(sizeof(ImgPresetRecord::bytes) == kImgPresetRecordBytes);
