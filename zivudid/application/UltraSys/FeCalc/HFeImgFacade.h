#pragma once
// The path by which the front-end computation tells image processing what
// changed: active modes, correlations, line and point counts, PRFs, gates,
// wall filters, post-processing curves and the enhancement records, and a
// few small computations shared with the preset screens. Holds nothing;
// the values live in the engine's front- and back-end parameter blocks.
#include <cstdint>

class HFeImgFacade {
 public:
  static HFeImgFacade& GetInstance();
  // Asked for before mode changes; carries no state.
  static HFeImgFacade& GetModeInstance();

  // Record sizes: what the callers hand in, and what is sent.
  static constexpr int32_t kBEnhanceIn = 148;
  static constexpr int32_t kBEnhanceOut = 152;
  static constexpr int32_t kCEnhanceIn = 36;
  static constexpr int32_t kCEnhanceOut = 52;
  static constexpr int32_t kSpaceCompIn = 12;
  static constexpr int32_t kSpaceCompOut = 104;
  // Post-parameter kinds.
  static constexpr int32_t kKindCGap32 = 1;
  static constexpr int32_t kKindBEnhance = 2;
  static constexpr int32_t kKindSpaceComp = 3;
  static constexpr int32_t kKindCEnhance = 4;
  static constexpr int32_t kKindCGap16 = 9;

  // --- modes ---
  void ClearAllModes();
  void EnableB();
  void EnableC();
  void EnableM();
  void EnableAm();
  void EnablePw();
  void EnableCw();
  void EnableEcgMode();
  void EnableVol1();
  void EnableVol2();
  void EnableCm();
  void EnableExtraChannel();
  void DisableEcgMode();

  // --- values ---
  void SetBFrameCorre(int32_t v);
  // The rate at which the probe delivers B frames: a cine saved by
  // duration takes this many frames a second.
  void SetBUploadFrameRate(float fps);
  void SetBRecvLineA(int32_t v);
  void SetBRecvLineB(int32_t v);
  void SetBRecvLineRatio(float v);
  void SetBLinePointsA(int32_t v);
  void SetBLinePointsB(int32_t v);
  void SetCFrameCorre(int32_t v);
  void SetCFrameCorreTable(const uint8_t table[256]);
  void SetSampPointGap(int32_t v);
  void SetCDispLines(int32_t v);
  void SetCDispPoints(int32_t range, int32_t first, int32_t last);
  void MarkDLineChanged();
  void SetZivudidSampleRate(float rate);
  void SetCwScale(int32_t v);
  // n of 0 leaves the image-side value as it was (no division by zero).
  void SetCmUserPrt(int32_t n);
  void SetMGain(float gain);
  void SetMLineCorre(int32_t v);
  void SetMPrf(int32_t v);
  void SetMLineCount(int32_t v);
  void SetMLogTable(const int32_t* table, int32_t count);
  void SetCtrlTripleA(int32_t v);
  void SetCtrlTripleB(int32_t v);
  void SetCtrlTripleC(int32_t v);
  void SetScanSequenceValue(int32_t v);
  void SetDPrf(float prf);
  void SetDPrfIndex(int32_t index);
  void SetPwGateSize(int32_t v);
  void SetPwGateRecord(const int32_t record[4]);
  // Cut-off and an 18-word record (null: two lists of zeros).
  void SetPwWallFilter(float cutOff, const int32_t* record18);
  void SetEndChangeFlag(int32_t on);

  // --- records to the post-parameter transmitter ---
  void SendBSpaceComp(bool flag, const uint8_t record[kSpaceCompIn]);
  void SendBImgEnhance(int32_t state, const uint8_t record[kBEnhanceIn]);
  void SendCImgEnhance(int32_t state, const uint8_t record[kCEnhanceIn]);
  void SendCSampPointGap16(int32_t v);
  void SendCSampPointGap32(int32_t v);
  // The colour M trace's samples per line (16 bits), to the M channel's
  // images.
  void SendCmDotPerLine(int32_t dots);
  // The records as sent (zero where nothing is defined).
  static void PackBSpaceComp(bool flag, const uint8_t* in, uint8_t out[kSpaceCompOut]);
  static void PackBImgEnhance(int32_t state, const uint8_t* in, uint8_t out[kBEnhanceOut]);
  static void PackCImgEnhance(int32_t state, const uint8_t* in, uint8_t out[kCEnhanceOut]);

  // Post-processing curves 1 to 4 (0: none in force); false for any other
  // set, which changes nothing.
  bool BuildPostCurves(int32_t set);
  static bool MakePostCurves(int32_t set, int16_t out[768]);

  // --- small computations ---
  // The 16-bit value at byte 4 (kind 1), 6 (2) or 8 (3) of the line
  // records first..last of the current image.
  bool QueryLineValues(int32_t first, int32_t last, int32_t kind, uint16_t* out);
  int32_t GetBaseImageValue();
  // 16 on a USB or wireless probe link, 4 otherwise.
  static int32_t GetLinkLineFactor();
  // The velocity range (cm/s) the scale levels span; true when it changed.
  static bool SetVelocityRange(double lo, double hi);
  static double ScaleLevelToPrf(int32_t level, double freq, double c);
  // The highest level whose PRF (as ScaleLevelToPrf) is at most prf, 0
  // when none.
  static int32_t FindScaleLevelDown(double prf, double freq, double c);
  // The lowest level whose PRF is at least prf, 29 when none.
  static int32_t FindScaleLevelUp(double prf, double freq, double c);
  static int32_t StepScaleLevel(int32_t oldLevel, int32_t newLevel, double freq, double lineRate, double c,
                                int32_t& divider);
  // Index of the focus depth (of 16) nearest the target the box gives.
  static int32_t PickCFocusIndex(double depth, double span, double pos, int32_t step, const float depths[16]);
  static int32_t PickCFocusIndexAtCentre(double depth, double pos, double span, const float depths[16]);
  static float CalcLineTimeTerm(double a, double b, double c);
  static float ClockToFreq(int32_t n);
  static int32_t ListSetBits(uint32_t mask, int32_t out[16]);

 private:
  HFeImgFacade() = default;
};
