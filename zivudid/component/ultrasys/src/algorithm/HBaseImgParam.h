#pragma once
// What every imaging step shares that is neither a front-end nor a back-end
// parameter: the imaging parameter lock, the current 2-D and M images, the
// time-line speed divisor, and the registries of display records, one per
// image kind, keyed by serial number.
#include <array>
#include <atomic>
#include <cstdint>
#include <iterator>
#include <list>
#include <memory>

#include "zivudid/component/ultrasys/src/algorithm/HScreenImg.h"
#include "zivudid/component/ultrasys/src/algorithm/HSyncObject.h"

// A rectangle of four 32-bit words; right and bottom are exclusive.
struct HImgRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// Records keyed by the smallest unused serial number, kept in ascending
// order of serial number; the list owns its records.
template <typename T>
class HSnList {
 public:
  struct NewType {
    int32_t sn;
    std::unique_ptr<T> record;
  };

  int32_t Add() {
    auto record = std::make_unique<T>();
    int32_t sn = NewSn();
    auto it = m_entries.begin();
    std::advance(it, sn);
    m_entries.insert(it, NewType{sn, std::move(record)});
    return sn;
  }
  void Remove(int32_t sn) {
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
      if (it->sn == sn) {
        m_entries.erase(it);
        return;
      }
  }
  T* Find(int32_t sn) const {
    for (const NewType& e : m_entries)
      if (e.sn == sn) return e.record.get();
    return nullptr;
  }
  int32_t GetSn(int32_t n) const {
    if (n < 0 || n >= Count()) return -1;
    auto it = m_entries.begin();
    std::advance(it, n);
    return it->sn;
  }
  int32_t Count() const { return static_cast<int32_t>(m_entries.size()); }
  int32_t NewSn() const {
    int32_t i = 0;
    for (const NewType& e : m_entries) {
      if (e.sn != i) return i;
      ++i;
    }
    return i;
  }
  void Clear() { m_entries.clear(); }

 private:
  std::list<NewType> m_entries;
};

namespace HBaseImgParamDef {

struct DisplayRecord {
  HImgRect m_Rect{0, 0, 1, 1};
  bool m_bShow = false;
  HScreenImg m_ScreenImg;
};
struct AmBeParam : DisplayRecord {
  int32_t m_nStart = 0;
  int32_t m_nEnd = 1;
  bool m_bChanged = false;
  bool m_bBlank = false;
};
struct BcBeParam : DisplayRecord {};
struct CwBeParam : DisplayRecord {};
struct EcgBeParam : DisplayRecord {
  int32_t m_nSource = 0;
  float m_fPos = 1.0f;
  uint8_t m_ucGain = 1;
  // The cine memory that feeds the trace and its zoom-out.
  int32_t m_nCineNum = 0;
  uint8_t m_YZoomOutRate = 0;
  bool m_XZoomOutOn = false;
};
struct MBeParam : DisplayRecord {
  bool m_bOption = false;
  int32_t m_SweepState[5] = {0, 0, -1, -1, 0};
};
struct PwBeParam : DisplayRecord {};
// The volume display's and the wide view's own window and grey map
// (entry i the 0x00RRGGBB shown for grey level i).
struct ViewBeParam {
  bool m_windowOn = false;
  std::array<uint32_t, 256> m_BlackMap{};
};

}  // namespace HBaseImgParamDef

// Kind codes of the time-line strips in requests.
constexpr int32_t TIMELINE_KIND_M = 3;
constexpr int32_t TIMELINE_KIND_PW = 4;
constexpr int32_t TIMELINE_KIND_CW = 5;
constexpr int32_t TIMELINE_KIND_ECG = 6;
constexpr int32_t TIMELINE_KIND_AM = 9;
// Tables of the track registry.
constexpr int32_t TRACK_TABLE_PW = 0;
constexpr int32_t TRACK_TABLE_CW = 1;
constexpr int32_t TRACK_TABLE_ECG = 4;
// The ECG and the anatomical M cines: a channel per image area, whose trace
// is frozen, reviewed and saved beside that area's pictures.
constexpr int32_t kAreaTraceCines = 4;

class HBaseImgParam {
 public:
  static HBaseImgParam* GetInstance();
  virtual ~HBaseImgParam();

  void Lock() { m_pSync->Lock(); }
  void Unlock() { m_pSync->Unlock(); }
  int32_t GetCurBcSn() const { return m_nCurBcSn.load(); }
  void SetCurBcSn(int32_t sn) { m_nCurBcSn = sn; }
  int32_t GetCurEcgSn() const { return m_nCurEcgSn.load(); }
  void SetCurEcgSn(int32_t sn) { m_nCurEcgSn = sn; }
  int32_t GetCurMSn() const { return m_nCurMSn.load(); }
  void SetCurMSn(int32_t sn) { m_nCurMSn = sn; }
  int32_t GetSpeedDiv() const { return m_nSpeedDiv.load(); }
  // The divisor divides the time-line step counts: only 1 to 16 is taken.
  bool SetSpeedDiv(int32_t div);
  // Milliseconds of Zivudid signal in one spectral line.
  int32_t GetZivudidLinePeriod() const { return m_nZivudidLinePeriod.load(); }
  void SetZivudidLinePeriod(int32_t ms) { m_nZivudidLinePeriod = ms; }
  // The image areas in use, in display order (ids 0 to 7).
  int32_t GetActiveAreaCount();
  // -1 when n is outside the list.
  int32_t GetActiveAreaId(int32_t n);
  void SetActiveAreas(const int32_t* ids, int32_t count);

#define HBASE_REGISTRY(Xx, Type)                                                         \
  static int32_t Add##Xx##Param();                                                       \
  static void Del##Xx##Param(int32_t sn);                                                \
  static HBaseImgParamDef::Type* Get##Xx##Param(int32_t sn) { return s_##Xx.Find(sn); } \
  static HScreenImg* Get##Xx##ScreenImg(int32_t sn) {                                    \
    auto* r = s_##Xx.Find(sn);                                                           \
    return r ? &r->m_ScreenImg : nullptr;                                                \
  }                                                                                      \
  static int32_t Get##Xx##Count() { return s_##Xx.Count(); }                             \
  static int32_t Get##Xx##Sn(int32_t n) { return s_##Xx.GetSn(n); }
  HBASE_REGISTRY(Am, AmBeParam)
  HBASE_REGISTRY(Bc, BcBeParam)
  HBASE_REGISTRY(Cw, CwBeParam)
  HBASE_REGISTRY(Ecg, EcgBeParam)
  HBASE_REGISTRY(M, MBeParam)
  HBASE_REGISTRY(Pw, PwBeParam)
#undef HBASE_REGISTRY

  // Rectangles and show flags (AM, CW, ECG, M, PW). Setters of a record
  // that does not exist do nothing; getters answer an empty rectangle.
  static HImgRect GetAmRect(int32_t sn);
  static HImgRect GetCwRect(int32_t sn);
  static HImgRect GetEcgRect(int32_t sn);
  static HImgRect GetMRect(int32_t sn);
  static HImgRect GetPwRect(int32_t sn);
  static bool IsAmShow(int32_t sn);
  static bool IsCwShow(int32_t sn);
  static bool IsEcgShow(int32_t sn);
  static bool IsMShow(int32_t sn);
  static bool IsPwShow(int32_t sn);
  static void SetAmShow(int32_t sn, bool show);
  static void SetCwShow(int32_t sn, bool show);
  static void SetEcgShow(int32_t sn, bool show);
  static void SetMShow(int32_t sn, bool show);
  static void SetPwShow(int32_t sn, bool show);
  // A B area kept off the screen while it scans on (its frames still reach
  // its cine): the anatomical M strip alone samples a picture not shown.
  static void SetBcOffScreen(int32_t area, bool off);
  static bool IsBcOffScreen(int32_t area);
  // A second window that shows the B area's picture without its colour
  // (the B/colour synchronised display): left, top, right, bottom on the
  // screen. An empty window shows none.
  static void SetBcTwin(int32_t area, int32_t left, int32_t top, int32_t right, int32_t bottom);
  // The area's twin window, false when it has none.
  static bool GetBcTwin(int32_t area, int32_t (&rect)[4]);
  // The twin window draws its grey through the maps of another engine slot
  // (the twin's own image, which can hold a grey map of its own); -1, or
  // the area itself, through the area's.
  static void SetBcTwinLook(int32_t area, int32_t slot);
  static int32_t GetBcTwinLook(int32_t area);
  // Two ECG triggers a beat: the twin window shows the frames acquired at
  // the second trigger, the area's own window those of the first, and
  // frames of no trigger show in neither.
  static void SetBcTwinByTrigger(int32_t area, bool on);
  static bool IsBcTwinByTrigger(int32_t area);
  // A biplane probe marks each frame with its plane (1 or 2) where the
  // triggers mark theirs: an area set to a plane shows that plane's frames
  // only (0: every frame).
  static void SetBcPlaneFrames(int32_t area, int32_t plane);
  static int32_t GetBcPlaneFrames(int32_t area);
  // A B area that reviews the cine of another (two moments of one loop side
  // by side): its stored frames are converted with that area's record and
  // shown in its own window. A negative source, or the area itself, undoes
  // it.
  static void SetBcCineSource(int32_t area, int32_t source);
  // The area whose record converts this area's reviewed frames (the area
  // itself unless another was set).
  static int32_t GetBcCineSource(int32_t area);
  static void SetAmRect(int32_t sn, int32_t left, int32_t top, int32_t right, int32_t bottom);
  static void SetCwRect(int32_t sn, int32_t left, int32_t top, int32_t right, int32_t bottom);
  static void SetPwRect(int32_t sn, int32_t left, int32_t top, int32_t right, int32_t bottom);
  static void SetMRect(int32_t sn, int32_t left, int32_t top, int32_t right, int32_t bottom);
  static void SetEcgRect(int32_t sn, int32_t left, int32_t top, int32_t right, int32_t bottom);
  static void GetAmRange(int32_t sn, int32_t& start, int32_t& end);
  static void SetAmRange(int32_t sn, int32_t start, int32_t end);
  static bool GetAmChanged(int32_t sn);
  static void SetAmChanged(int32_t sn, bool changed);
  static bool GetAmBlank(int32_t sn);
  static void SetAmBlank(int32_t sn, bool blank);
  static int32_t GetEcgSource(int32_t sn);
  static void SetEcgSource(int32_t sn, int32_t source);
  static float GetEcgPos(int32_t sn);
  static void SetEcgPos(int32_t sn, float pos);
  static uint8_t GetEcgGain(int32_t sn);
  static void SetEcgGain(int32_t sn, uint8_t gain);
  static HImgRect GetEcgTraceRect(int32_t sn);
  static int32_t GetEcgCineNum(int32_t sn);
  static void SetEcgCineNum(int32_t sn, int32_t cine);
  // The ECG cine channel that feeds an area's trace (and takes its records
  // while it scans): the area's cine number, the first channel when the
  // area has none of the four.
  static int32_t EcgCineOf(int32_t sn);
  static uint8_t GetEcgYZoomOutRate(int32_t sn);
  static void SetEcgYZoomOutRate(int32_t sn, uint8_t rate);
  static bool GetEcgXZoomOutOn(int32_t sn);
  static void SetEcgXZoomOutOn(int32_t sn, bool on);
  // The volume display's and the wide view's records: record 0 only, there
  // from the start. Another serial number reads off and no map (null), and
  // is written nowhere.
  static HBaseImgParamDef::ViewBeParam* Get3DParam(int32_t sn) { return s_3D.Find(sn); }
  static int32_t Get3DCount() { return s_3D.Count(); }
  static HBaseImgParamDef::ViewBeParam* GetWideParam(int32_t sn) { return s_Wide.Find(sn); }
  static int32_t GetWideCount() { return s_Wide.Count(); }
  static bool Get3DWindowOn(int32_t sn);
  static void Set3DWindowOn(int32_t sn, bool on);
  static const uint32_t* Get3DBlackMap(int32_t sn);
  static void Set3DBlackMap(int32_t sn, const uint32_t* map256);
  static bool GetWideWindowOn(int32_t sn);
  static void SetWideWindowOn(int32_t sn, bool on);
  static const uint32_t* GetWideBlackMap(int32_t sn);
  static void SetWideBlackMap(int32_t sn, const uint32_t* map256);
  // Both views' windows off; their grey maps stay.
  static void ResetViewWindows();
  static bool GetMOption(int32_t sn);
  static void SetMOption(int32_t sn, bool option);
  static void GetMSweepState(int32_t sn, int32_t* words);
  static void SetMSweepState(int32_t sn, const int32_t* words);

  // Empties every registry and restores the start values (tests).
  static void ResetForTests();

 private:
  HBaseImgParam();
  std::unique_ptr<HSyncObject> m_pSync;
  std::atomic<int32_t> m_nCurBcSn{0};
  std::atomic<int32_t> m_nCurEcgSn{0};
  std::atomic<int32_t> m_nCurMSn{0};
  std::atomic<int32_t> m_nSpeedDiv{8};
  std::atomic<int32_t> m_nZivudidLinePeriod{10};
  // Written on the application thread, read by the imaging threads.
  std::array<std::atomic<int32_t>, 8> m_activeAreas{};
  std::atomic<int32_t> m_activeAreaCount{1};

  static HSnList<HBaseImgParamDef::AmBeParam> s_Am;
  static HSnList<HBaseImgParamDef::BcBeParam> s_Bc;
  static HSnList<HBaseImgParamDef::CwBeParam> s_Cw;
  static HSnList<HBaseImgParamDef::EcgBeParam> s_Ecg;
  static HSnList<HBaseImgParamDef::MBeParam> s_M;
  static HSnList<HBaseImgParamDef::PwBeParam> s_Pw;
  static HSnList<HBaseImgParamDef::ViewBeParam> s_3D;
  static HSnList<HBaseImgParamDef::ViewBeParam> s_Wide;
  static void AddViewRecords();
};
