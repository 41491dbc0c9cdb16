#pragma once
// The back-end image parameters: the B/colour record of each image area,
// the time-line records and what the front-end computation hands the back
// end. The system-control side writes them on the application thread; the
// imaging threads read them, so every access holds the block's lock.
#include <atomic>
#include <cstdint>
#include <array>
#include <map>
#include <memory>
#include <vector>

#include "pal/HLock.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgRecord.h"
#include "zivudid/component/ultrasys/src/algorithm/HTImgBeRecords.h"

// What the front-end computation hands the back end: M gain and log table,
// Zivudid rates, the wall-filter cut-off, the colour point range and the
// post-processing curves.
struct HBeFrontEndValues {
  float mGain = 0.0f;
  std::vector<int32_t> mLogTable;
  float zivudidSampleRate = 0.0f;
  float zivudidPrf = 0.0f;
  float wallFilterCutOff = 0.0f;
  int32_t cPointRange = 0, cPointFirst = 0, cPointLast = 0;
  std::vector<int16_t> postCurves;  // three curves of 256
  int32_t postCurvesInForce = 0;
};

// The buffer the display images are composed in.
struct HDisplayBufferDesc {
  int32_t width = 0;
  int32_t height = 0;
  int32_t bytesPerPixel = 0;
};

class HBeImgParam {
 public:
  static HBeImgParam* GetInstance();

  void Lock() { m_lock.Lock(); }
  void Unlock() { m_lock.Unlock(); }

  // Back to a new block: front-end values, switches and records (tests).
  void Clear();

  // Front-end values; each takes the lock itself.
  void SetMGain(float gain);
  void SetMLogTable(const int32_t* table, int32_t count);
  void SetZivudidSampleRate(float rate);
  // kHz, 0 before the Zivudid pre-processing set it.
  float GetZivudidSampleRate();
  // The Zivudid sound's mute state.
  void SetZivudidAudioMute(bool muted) { m_audioMuted = muted; }
  bool IsZivudidAudioMuted() const { return m_audioMuted.load(); }
  // The engineers' switch that keeps the Zivudid sound being played.
  void SetSaveSound(uint8_t on) { m_saveSound = on; }
  uint8_t GetSaveSound() const { return m_saveSound.load(); }
  void SetZivudidPrf(float prf);
  void SetWallFilterCutOff(float cutOff);
  void SetCDispPointRange(int32_t range, int32_t first, int32_t last);
  void SetPostCurves(const int16_t* values768);
  void SetPostCurvesInForce(int32_t inForce);
  HBeFrontEndValues GetFrontEndValues();

  // The display's height in lines and its buffer, set once by the imaging
  // root; each takes the lock itself.
  void SetDisplayHeight(int32_t lines);
  int32_t GetDisplayHeight();
  void SetDisplayBuffer(const HDisplayBufferDesc& desc);
  HDisplayBufferDesc GetDisplayBuffer();

  // The B/colour record of image area 0..7, made with its defaults on first
  // use; null for any other area.
  HBeImgRecord* GetRecord(int32_t area);
  // Scan-conversion and compounding tables as the coefficient control
  // publishes them, and the area values it reads; the caller holds the lock.
  // A B table larger than the slots' capacity reallocates all three slots.
  // A table of more entries than the picture has pixels is refused (false)
  // and leaves what the slot held.
  bool SetBScanTable(int32_t area, const DscCoefEntry* entries, int32_t count, int32_t slot);
  void SetBLineCounts(int32_t area, const int32_t* counts, int32_t slot);
  bool SetColorScanTable(int32_t area, const DscCoefEntry* entries, int32_t count);
  void SetColorLineCounts(int32_t area, const int32_t* counts);
  void SetColorRowRanges(int32_t area, const HDscRowSpan* ranges);
  void SetDscUpdated(int32_t area, uint8_t value);
  bool SetSpatCompTable(int32_t area, const SpatCoefEntry* entries, int32_t count, int32_t slot);
  // Null when the slot was never published.
  const SpatCoefEntry* GetSpatCompTable(int32_t area, int32_t slot);
  // 0 while the slot was never published.
  uint32_t GetSpatCompTableStamp(int32_t area, int32_t slot);
  void SetTransformNeeded(int32_t area, uint8_t value);
  HBSpatCompPara GetBSpatCompPara(int32_t area);
  // True when the area's compounding settings changed (and so its tables
  // are to be built anew).
  bool SetBSpatCompPara(int32_t area, const HBSpatCompPara& para);
  // The post-processing values of area sn's record by change kind (1, 2, 3,
  // 4 and 9); each takes the lock itself. Any other area reads the start
  // values and writes nothing.
  static uint16_t GetDscCUploadDotPerLine(int32_t sn);
  static void SetDscCUploadDotPerLine(int32_t sn, int16_t dots);
  static HBePostParams::Block2 GetDscBEnhancePara(int32_t sn);
  static void SetDscBEnhancePara(int32_t sn, const uint8_t* bytes152);
  static HBePostParams::Block3 GetDscBSpatCompPara(int32_t sn);
  static void SetDscBSpatCompPara(int32_t sn, const uint8_t* bytes104);
  static HBePostParams::Block4 GetDscPostBlock4(int32_t sn);
  static void SetDscPostBlock4(int32_t sn, const uint8_t* bytes52);
  // The display map's writers and the colour bar's type (locked).
  static void SetDscBlackMap(int32_t sn, const uint8_t* source256x8);
  static void SetDscColorMap(int32_t sn, const uint8_t* source128x8);
  static int32_t GetDscColorType(int32_t sn);
  static void SetDscColorType(int32_t sn, const int32_t* type);
  static std::array<uint32_t, 256> GetDscDisplayMap(int32_t sn);
  // The colour-over-grey priority table (kPriorityLutBytes) and the
  // priority index table (kPriorityIndBytes), copied whole under the lock.
  // Every image but 4 also puts the table's first 1024 bytes, as 256
  // little-endian words, into the front end's colour-priority section and
  // sends it to the probe. The getters point into the record (null for an
  // area that has none); the caller holds the lock while it reads.
  static const uint8_t* GetDscPriorityLut(int32_t sn);
  static int32_t GetDscPriorityLutSize(int32_t) { return kPriorityLutBytes; }
  static void SetDscPriorityLut(int32_t sn, const uint8_t* bytes);
  static const uint8_t* GetDscPriorityInd(int32_t sn);
  static int32_t GetDscPriorityIndSize(int32_t) { return kPriorityIndBytes; }
  static void SetDscPriorityInd(int32_t sn, const uint8_t* bytes);
  // The copy of area sn's current cine frame, under the lock. No source, a
  // negative length or one longer than a frame (DSC_CINE_FRAME_BYTES) is
  // refused (false) and keeps the last frame. The getter answers the copy
  // and its length only while it is marked valid, else null and 0; the
  // caller holds the lock while it reads. Marking it also clears the BC
  // screen image of sn, so that nothing drawn from the old frame stays.
  static bool SetDscCineData(int32_t sn, const void* source, int32_t length);
  static const uint8_t* GetDscCineData(int32_t sn, int32_t* length);
  // Area sn's pixel map (one byte a display pixel, DSC_PIXELS), null for an
  // area that has none; the current 2-D image's. Setting copies count bytes
  // to its start under the lock; more than the map holds, a negative count
  // or no source is refused (false) and the map stays.
  static const uint8_t* GetDscPixelMap(int32_t sn);
  static const uint8_t* GetCurDscPixelMap();
  static bool SetDscPixelMap(int32_t sn, const void* source, int32_t count);
  static bool GetDscCurCineDataValid(int32_t sn);
  static void SetDscCurCineDataValid(int32_t sn, bool valid);
  static uint16_t GetDscPostValue9(int32_t sn);
  static void SetDscPostValue9(int32_t sn, int16_t value);
  HLineRange GetLineRange(int32_t area);
  uint16_t GetSamplesPerLine(int32_t area);

  // The time-line records (serial numbers outside the registry get null
  // records, zero answers and do nothing). Setting the sound off, or the PRF
  // once the records are made, tells the time-line thread at once.
  static HRealDImgBePara* GetPwPara(int32_t sn);
  static HRealDImgBePara* GetCwPara(int32_t sn);
  static HRealMImgBePara* GetMPara(int32_t sn);
#define HAL_ZIVUDID_BE_ACCESSORS(F, T)     \
  static T GetPw##F(int32_t sn);           \
  static void SetPw##F(int32_t sn, T value); \
  static T GetCw##F(int32_t sn);           \
  static void SetCw##F(int32_t sn, T value);
  HAL_ZIVUDID_BE_FIELDS(HAL_ZIVUDID_BE_ACCESSORS)
#undef HAL_ZIVUDID_BE_ACCESSORS
  static const uint32_t* GetPwColorMap(int32_t sn);
  static void SetPwColorMap(int32_t sn, const uint32_t* map256);
  static const uint32_t* GetCwColorMap(int32_t sn);
  static void SetCwColorMap(int32_t sn, const uint32_t* map256);
  static const float* GetPwLogCoef(int32_t sn);
  static void SetPwLogCoef(int32_t sn, const float* values, int32_t n);
  static const float* GetCwLogCoef(int32_t sn);
  static void SetCwLogCoef(int32_t sn, const float* values, int32_t n);
  static const float* GetPwDownNoiseSNR(int32_t sn);
  static void SetPwDownNoiseSNR(int32_t sn, const float* values, int32_t n);
  static const float* GetCwDownNoiseSNR(int32_t sn);
  static void SetCwDownNoiseSNR(int32_t sn, const float* values, int32_t n);
  static const float* GetPwDownNoiseCoef(int32_t sn);
  static void SetPwDownNoiseCoef(int32_t sn, const float* values, int32_t n);
  static const float* GetCwDownNoiseCoef(int32_t sn);
  static void SetCwDownNoiseCoef(int32_t sn, const float* values, int32_t n);
  static const float* GetPwSmoothEdgeCoef(int32_t sn);
  static void SetPwSmoothEdgeCoef(int32_t sn, const float* values3);
  static const float* GetCwSmoothEdgeCoef(int32_t sn);
  static void SetCwSmoothEdgeCoef(int32_t sn, const float* values3);
  static bool GetPwIsPlayBackSound(int32_t sn);
  static void SetPwIsPlayBackSound(int32_t sn, bool on);
  static bool GetCwIsPlayBackSound(int32_t sn);
  static void SetCwIsPlayBackSound(int32_t sn, bool on);
  static bool GetPwProcSound(int32_t sn);
  static void SetPwProcSound(int32_t sn, bool on);
  static bool GetCwProcSound(int32_t sn);
  static void SetCwProcSound(int32_t sn, bool on);
  static float GetPwPrf(int32_t sn);
  static void SetPwPrf(int32_t sn, float prf);
  static float GetCwPrf(int32_t sn);
  static void SetCwPrf(int32_t sn, float prf);

  static const uint32_t* GetMColorMap(int32_t sn);
  static void SetMColorMap(int32_t sn, const uint32_t* map256);
  static int32_t GetMDisplayDotPerLine(int32_t sn);
  static void SetMDisplayDotPerLine(int32_t sn, int32_t dots);
  static void GetMDisplayDots(int32_t sn, int32_t* start, int32_t* end);
  static void SetMDisplayDots(int32_t sn, int32_t start, int32_t end);
  static bool GetMImageEnhanceSwitch(int32_t sn);
  static void SetMImageEnhanceSwitch(int32_t sn, bool on);
  static const uint16_t* GetMImageEnhanceCoefTable(int32_t sn);
  static void SetMImageEnhanceCoefTable(int32_t sn, const void* source, int32_t bytes);
  static float GetMGain(int32_t sn);
  static void SetMGain(int32_t sn, float gain);
  static float GetMDynamicRange(int32_t sn);
  static void SetMDynamicRange(int32_t sn, float range);
  static const uint16_t* GetMDynaRangeCoef(int32_t sn);
  static void SetMDynaRangeCoef(int32_t sn, const uint16_t* values, int32_t n);
  // The colour M record beside M record sn.
  static HRealCMImgBePara* GetCmPara(int32_t sn);
  static int32_t GetCmColorRenderingMode(int32_t sn);
  static void SetCmColorRenderingMode(int32_t sn, int32_t mode);
  static int32_t GetCmDisplayDotPerLine(int32_t sn);
  static void SetCmDisplayDotPerLine(int32_t sn, int32_t dots);
  // The dots per line in effect for the post-processing, as the M image's
  // change lists last set it.
  static int32_t GetCmPostDotPerLine(int32_t sn);
  static void SetCmPostDotPerLine(int32_t sn, int32_t dots);
  static void SetCmDisplayDots(int32_t sn, int32_t start, int32_t end);
  // The stored stretch scaled to the height of M record sn's strip.
  static void GetCmDisplayDots(int32_t sn, int32_t* start, int32_t* end);
  static const uint8_t* GetCmColorMap1D(int32_t sn);
  static void SetCmColorMap1D(int32_t sn, const void* source, int32_t bytes);
  static const uint8_t* GetCmColorMap2D(int32_t sn);
  static int32_t GetCmColorMap2DSize(int32_t sn);
  static void SetCmColorMap2D(int32_t sn, const void* source);
  static uint8_t GetCmPriorityTh(int32_t sn);
  static void SetCmPriorityTh(int32_t sn, uint8_t threshold);
  static bool GetCmMDisplay(int32_t sn);
  static void SetCmMDisplay(int32_t sn, bool on);
  static int32_t GetCmColorImgType(int32_t sn);
  static void SetCmColorImgType(int32_t sn, int32_t type);
  // The 16 colour-over-grey priority switches.
  static const uint8_t* GetCmPriority(int32_t sn);
  static void SetCmPriority(int32_t sn, const uint8_t* bytes16);
  static int32_t GetCmFSLevel(int32_t sn);
  static void SetCmFSLevel(int32_t sn, int32_t level);
  static void GetCmTdimMixer(int32_t sn, uint8_t* k, uint8_t* th1, uint8_t* th2);
  static void SetCmTdimMixer(int32_t sn, uint8_t k, uint8_t th1, uint8_t th2);
  // The colour anatomical M record (callers pass 0). Its display stretch
  // is answered as stored; its dots per line, once inited, are told to the
  // time-line thread as the anatomical M strip's.
  static HRealACMImgBePara* GetAcmPara(int32_t sn);
  static int32_t GetAcmColorRenderingMode(int32_t sn);
  static void SetAcmColorRenderingMode(int32_t sn, int32_t mode);
  static int32_t GetAcmDisplayDotPerLine(int32_t sn);
  static void SetAcmDisplayDotPerLine(int32_t sn, int32_t dots);
  static void SetAcmDisplayDots(int32_t sn, int32_t start, int32_t end);
  static void GetAcmDisplayDots(int32_t sn, int32_t* start, int32_t* end);
  static void SetAcmColorImgType(int32_t sn, int32_t type);
  static const uint8_t* GetAcmColorMap1D(int32_t sn);
  static void SetAcmColorMap1D(int32_t sn, const void* source, int32_t bytes);
  static const uint8_t* GetAcmColorMap2D(int32_t sn);
  static int32_t GetAcmColorMap2DSize(int32_t sn);
  static void SetAcmColorMap2D(int32_t sn, const void* source);
  static uint8_t GetAcmPriorityTh(int32_t sn);
  static void SetAcmPriorityTh(int32_t sn, uint8_t threshold);
  static const uint8_t* GetAcmPriority(int32_t sn);
  static void SetAcmPriority(int32_t sn, const uint8_t* bytes16);
  // Whether flow may show over the anatomical M strip.
  static bool GetAcmColorOn(int32_t sn);
  static void SetAcmColorOn(int32_t sn, bool on);
  static bool GetAcmMDisplay(int32_t sn);
  static void SetAcmMDisplay(int32_t sn, bool on);
  // The anatomical M record (callers pass 0). The two point tables (600
  // points, 4,800 bytes) are copied whole; whoever copies them holds the
  // record's lock (LockAm/UnlockAm), which guards nothing else.
  static HRealAMImgBePara* GetAmPara(int32_t sn);
  static void LockAm(int32_t sn);
  static void UnlockAm(int32_t sn);
  static void GetAmSampleDotCoord(int32_t sn, void* destination);
  static void SetAmSampleDotCoord(int32_t sn, const void* source);
  static void GetAmColorSampleCoord(int32_t sn, void* destination);
  static const HAMSamplePoint* GetAmColorSampleCoordPtr(int32_t sn);
  static void SetAmColorSampleCoord(int32_t sn, const void* source);
  static const uint32_t* GetAmColorMap(int32_t sn);
  static void SetAmColorMap(int32_t sn, const uint32_t* map256);
  static int32_t GetAmDisplayDotPerLine(int32_t sn);
  static void SetAmDisplayDotPerLine(int32_t sn, int32_t dots);
  static int32_t GetAmBCineNum(int32_t sn);
  static void SetAmBCineNum(int32_t sn, int32_t image);
  static float GetAmBFrameRate(int32_t sn);
  static void SetAmBFrameRate(int32_t sn, float rate);
  static int32_t GetAmInterval(int32_t sn);
  static void SetAmInterval(int32_t sn, int32_t interval);
  static void GetAmScanLines(int32_t sn, uint16_t* start, uint16_t* end);
  static void SetAmScanLines(int32_t sn, uint16_t start, uint16_t end);
  // The anatomical M sample line of n points, their depth in rows of the
  // 480-row picture: kept as dots of the lines of the picture the strip
  // samples (BCineNum), the rest of the 600 zero. Only a table that moves
  // by 0.0001 or more is written, and then the strip is marked changed;
  // true when it was.
  static bool SetAmSampleLine(const HAMSamplePoint* points, int32_t n);
  // The strip's colour look-ups are made again from the next line.
  static void ResetAMColorState();
  static uint32_t GetAMColorStamp();
  // Back to the start values, made as at start-up (tests).
  static void ResetTimeLineRecords();

 private:
  HOperationSystem::HLock m_lock;
  HBeFrontEndValues m_fe;
  std::atomic<bool> m_audioMuted{false};
  std::atomic<uint8_t> m_saveSound{0};
  int32_t m_displayHeight = 0;
  HDisplayBufferDesc m_displayBuffer;
  std::array<std::unique_ptr<HBeImgRecord>, DSC_AREAS> m_records;
};

// Holds the block's lock for one scope.
class HBeImgParamLock {
 public:
  explicit HBeImgParamLock(HBeImgParam* block) : m_block(block) { m_block->Lock(); }
  ~HBeImgParamLock() { m_block->Unlock(); }
  HBeImgParamLock(const HBeImgParamLock&) = delete;
  HBeImgParamLock& operator=(const HBeImgParamLock&) = delete;

 private:
  HBeImgParam* m_block;
};
