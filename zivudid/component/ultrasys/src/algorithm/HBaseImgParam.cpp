/*
 * Keeps the display state that the application, imaging and post-processing threads share: small
 * per-area settings for the B windows, and one record per strip or view looked up by serial
 * number. The area settings live in file-level atomics and locked arrays, while the records live
 * in static lists that the static methods reach without an instance. A getter whose record is
 * missing answers a fixed fallback or leaves its outputs alone, and a setter then does nothing. A
 * new strip rectangle or ECG position is stored first and then announced to the time-line through
 * HRealImgCmd. CW, ECG and PW records also own a track in HTrackRegistry, made and removed along
 * with the record.
 */
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"

#include <algorithm>

#include <cstring>
#include <mutex>

#include "zivudid/component/ultrasys/src/algorithm/HRealImgCmd.h"
#include "zivudid/component/ultrasys/src/algorithm/HTImgBuffer.h"

using namespace HBaseImgParamDef;

// Built at program start in this order and emptied at exit.
HSnList<AmBeParam> HBaseImgParam::s_Am;
HSnList<BcBeParam> HBaseImgParam::s_Bc;
HSnList<CwBeParam> HBaseImgParam::s_Cw;
HSnList<EcgBeParam> HBaseImgParam::s_Ecg;
HSnList<MBeParam> HBaseImgParam::s_M;
HSnList<PwBeParam> HBaseImgParam::s_Pw;
HSnList<ViewBeParam> HBaseImgParam::s_3D;
HSnList<ViewBeParam> HBaseImgParam::s_Wide;

namespace {
// Bit n: B area n is off the screen; its twin goes by the ECG trigger.
std::atomic<uint32_t> g_bcOffScreen{0};
std::atomic<uint32_t> g_bcTwinByTrigger{0};
// Bit n: B area n shows the first plane's frames alone, or the second's.
std::atomic<uint32_t> g_bcFirstPlane{0}, g_bcSecondPlane{0};
// The twin windows of the B areas (set on the application thread, read by
// the post-processing threads).
constexpr int32_t kTwinAreas = 8;
std::mutex g_twinLock;
std::array<std::array<int32_t, 4>, kTwinAreas> g_twins{};
// The B areas' cine sources, -1 where an area reviews its own (under the
// twin lock: set and read alike).
std::array<int32_t, kTwinAreas> g_cineSources = [] {
  // Value initialisation alone would give zeros, and 0 is a valid area, so each entry must be
  // filled with -1 to mean that no other source is set.
  std::array<int32_t, kTwinAreas> all{};
  all.fill(-1);
  return all;
}();
// The engine slot whose grey maps each area's twin window is drawn through,
// -1 where the twin shows the area's own (under the twin lock).
std::array<int32_t, kTwinAreas> g_twinLooks = [] {
  // As with the cine sources, 0 would name a real slot, so the table starts at -1.
  std::array<int32_t, kTwinAreas> all{};
  all.fill(-1);
  return all;
}();
}  // namespace

// A window without width or height is stored as four zeros, whichever side was at fault: 10, 10,
// 10, 50 becomes 0, 0, 0, 0. GetBcTwin relies on this and tests the width alone.
void HBaseImgParam::SetBcTwin(int32_t area, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (area < 0 || area >= kTwinAreas) return;
  std::lock_guard<std::mutex> guard(g_twinLock);
  g_twins[static_cast<size_t>(area)] = right > left && bottom > top ? std::array<int32_t, 4>{left, top, right, bottom}
                                                                    : std::array<int32_t, 4>{};
}

// Copies the four values out under the lock, so a reader never gets half of an old window and half
// of a new one. An area without a twin yields zeros and false; an area outside 0 to 7 yields false
// and leaves rect untouched.
bool HBaseImgParam::GetBcTwin(int32_t area, int32_t (&rect)[4]) {
  if (area < 0 || area >= kTwinAreas) return false;
  std::lock_guard<std::mutex> guard(g_twinLock);
  const std::array<int32_t, 4>& twin = g_twins[static_cast<size_t>(area)];
  for (size_t i = 0; i < 4; ++i) rect[i] = twin[i];
  return twin[2] > twin[0];
}

// The area's own number is folded into -1, so readers have one value to test for the default.
// Unlike a cine source, the slot has no upper limit here.
void HBaseImgParam::SetBcTwinLook(int32_t area, int32_t slot) {
  if (area < 0 || area >= kTwinAreas) return;
  std::lock_guard<std::mutex> guard(g_twinLock);
  g_twinLooks[static_cast<size_t>(area)] = slot >= 0 && slot != area ? slot : -1;
}

int32_t HBaseImgParam::GetBcTwinLook(int32_t area) {
  if (area < 0 || area >= kTwinAreas) return -1;
  std::lock_guard<std::mutex> guard(g_twinLock);
  return g_twinLooks[static_cast<size_t>(area)];
}

// A source outside 0 to 7, or the area itself, is stored as -1, which GetBcCineSource turns back
// into the area.
void HBaseImgParam::SetBcCineSource(int32_t area, int32_t source) {
  if (area < 0 || area >= kTwinAreas) return;
  std::lock_guard<std::mutex> guard(g_twinLock);
  g_cineSources[static_cast<size_t>(area)] = source >= 0 && source < kTwinAreas && source != area ? source : -1;
}

// One step is resolved, not a chain: if area 2 reviews area 1 and area 1 reviews area 0, area 2
// still answers 1. An area outside the table is handed back unchanged.
int32_t HBaseImgParam::GetBcCineSource(int32_t area) {
  if (area < 0 || area >= kTwinAreas) return area;
  std::lock_guard<std::mutex> guard(g_twinLock);
  const int32_t source = g_cineSources[static_cast<size_t>(area)];
  return source >= 0 ? source : area;
}

namespace {
// One bit an area, set and read without a lock.
void SetAreaBit(std::atomic<uint32_t>& bits, int32_t area, bool on) {
  if (area < 0 || area >= 32) return;
  const uint32_t bit = 1u << area;
  if (on)
    bits.fetch_or(bit);
  else
    bits.fetch_and(~bit);
}
bool AreaBit(const std::atomic<uint32_t>& bits, int32_t area) {
  // The shift binds tighter than the mask, so area 3 in a word of 8 gives 8 >> 3 & 1, which is 1.
  // The range test comes first and keeps the shift defined.
  return area >= 0 && area < 32 && (bits.load() >> area & 1u) != 0;
}
}  // namespace

void HBaseImgParam::SetBcTwinByTrigger(int32_t area, bool on) { SetAreaBit(g_bcTwinByTrigger, area, on); }
bool HBaseImgParam::IsBcTwinByTrigger(int32_t area) { return AreaBit(g_bcTwinByTrigger, area); }
// Each call writes both bits, so choosing one plane drops the other, and any value but 1 or 2
// clears both and brings back every frame.
void HBaseImgParam::SetBcPlaneFrames(int32_t area, int32_t plane) {
  SetAreaBit(g_bcFirstPlane, area, plane == 1);
  SetAreaBit(g_bcSecondPlane, area, plane == 2);
}
int32_t HBaseImgParam::GetBcPlaneFrames(int32_t area) {
  return AreaBit(g_bcFirstPlane, area) ? 1 : AreaBit(g_bcSecondPlane, area) ? 2 : 0;
}
void HBaseImgParam::SetBcOffScreen(int32_t area, bool off) { SetAreaBit(g_bcOffScreen, area, off); }
bool HBaseImgParam::IsBcOffScreen(int32_t area) { return AreaBit(g_bcOffScreen, area); }

// The instance is built on the first call, and the language makes that construction thread-safe.
// The constructor touches the static view lists, so the first call must come after those lists
// have been built.
HBaseImgParam* HBaseImgParam::GetInstance() {
  static HBaseImgParam instance;
  return &instance;
}

HBaseImgParam::HBaseImgParam() : m_pSync(std::make_unique<HSyncObject>()) { AddViewRecords(); }

// The count checks make repeated calls harmless: the constructor and ResetForTests can both run
// this and still leave one record, number 0, in each list.
void HBaseImgParam::AddViewRecords() {
  if (s_3D.Count() == 0) s_3D.Add();
  if (s_Wide.Count() == 0) s_Wide.Add();
}
HBaseImgParam::~HBaseImgParam() = default;

int32_t HBaseImgParam::GetActiveAreaCount() { return m_activeAreaCount.load(); }

// The count is read afresh here, so a loop that took the count earlier can get -1 if the list has
// shrunk meanwhile.
int32_t HBaseImgParam::GetActiveAreaId(int32_t n) {
  if (n < 0 || n >= m_activeAreaCount.load()) return -1;
  return m_activeAreas[static_cast<size_t>(n)].load();
}

// A null list or a negative count empties the list, and a count of 12 is cut to 8. The ids
// themselves are not checked.
void HBaseImgParam::SetActiveAreas(const int32_t* ids, int32_t count) {
  count = ids ? std::clamp(count, 0, static_cast<int32_t>(m_activeAreas.size())) : 0;
  for (int32_t i = 0; i < count; ++i) m_activeAreas[static_cast<size_t>(i)] = ids[i];
  // The count is stored after the ids, so when the list grows from 1 to 2, a reader that sees 2
  // also finds the second id written.
  m_activeAreaCount = count;
}

bool HBaseImgParam::SetSpeedDiv(int32_t div) {
  // A refused value leaves the previous divisor in force. Zero must never get through, as the step
  // counts are divided by it.
  if (div < 1 || div > 16) return false;
  m_nSpeedDiv = div;
  return true;
}

// The number returned is the smallest free one, so a deleted number is handed out again. Deleting
// frees the record, and pointers obtained from its getters die with it; pointers to other records
// stay valid.
int32_t HBaseImgParam::AddAmParam() { return s_Am.Add(); }
void HBaseImgParam::DelAmParam(int32_t sn) { s_Am.Remove(sn); }
int32_t HBaseImgParam::AddBcParam() { return s_Bc.Add(); }
void HBaseImgParam::DelBcParam(int32_t sn) { s_Bc.Remove(sn); }
int32_t HBaseImgParam::AddMParam() { return s_M.Add(); }
void HBaseImgParam::DelMParam(int32_t sn) { s_M.Remove(sn); }

// The strip kinds keep a track per record under the record's own serial
// number, so that tracks follow their records whatever order they go in.
namespace {
template <typename T>
int32_t AddTracked(HSnList<T>& list, int32_t table) {
  // NewSn only predicts the number that Add will take. With records 0, 1 and 3, both arrive at 2,
  // and the track and record match as long as nothing changes the list between the two calls.
  HTrackRegistry::GetInstance().AddTrack(table, list.NewSn());
  return list.Add();
}
template <typename T>
void DelTracked(HSnList<T>& list, int32_t table, int32_t sn) {
  // An unknown number stops here, so the registry is not asked to remove a track for a record that
  // the list doesn't hold.
  if (!list.Find(sn)) return;
  HTrackRegistry::GetInstance().RemoveTrack(table, sn);
  list.Remove(sn);
}
}  // namespace

int32_t HBaseImgParam::AddCwParam() { return AddTracked(s_Cw, TRACK_TABLE_CW); }
void HBaseImgParam::DelCwParam(int32_t sn) { DelTracked(s_Cw, TRACK_TABLE_CW, sn); }
int32_t HBaseImgParam::AddEcgParam() { return AddTracked(s_Ecg, TRACK_TABLE_ECG); }
void HBaseImgParam::DelEcgParam(int32_t sn) { DelTracked(s_Ecg, TRACK_TABLE_ECG, sn); }
int32_t HBaseImgParam::AddPwParam() { return AddTracked(s_Pw, TRACK_TABLE_PW); }
void HBaseImgParam::DelPwParam(int32_t sn) { DelTracked(s_Pw, TRACK_TABLE_PW, sn); }

namespace {
// The application thread lays the strips out while the imaging threads draw
// them: a rectangle is read and written whole under this lock, never torn.
std::mutex g_geometryLock;

// Returns a copy, so the caller can use it after the lock is released. A missing record gives four
// zeros, whereas a newly added one has 0, 0, 1, 1.
template <typename T>
HImgRect RectOf(const HSnList<T>& list, int32_t sn) {
  std::lock_guard<std::mutex> g(g_geometryLock);
  const T* r = list.Find(sn);
  return r ? r->m_Rect : HImgRect{};
}
template <typename T>
bool ShowOf(const HSnList<T>& list, int32_t sn) {
  std::lock_guard<std::mutex> g(g_geometryLock);
  const T* r = list.Find(sn);
  return r && r->m_bShow;
}
// The list can be const because Find returns a pointer to a mutable record; constness covers the
// entries, not what they own.
template <typename T>
void SetShowOf(const HSnList<T>& list, int32_t sn, bool show) {
  std::lock_guard<std::mutex> g(g_geometryLock);
  if (T* r = list.Find(sn)) r->m_bShow = show;
}
// The result tells the callers whether a record was really changed, so that they reset a strip
// only in that case.
template <typename T>
bool SetRectOf(const HSnList<T>& list, int32_t sn, int32_t l, int32_t t, int32_t r, int32_t b) {
  std::lock_guard<std::mutex> g(g_geometryLock);
  T* rec = list.Find(sn);
  if (!rec) return false;
  rec->m_Rect = HImgRect{l, t, r, b};
  return true;
}
}  // namespace

HImgRect HBaseImgParam::GetAmRect(int32_t sn) { return RectOf(s_Am, sn); }
HImgRect HBaseImgParam::GetCwRect(int32_t sn) { return RectOf(s_Cw, sn); }
HImgRect HBaseImgParam::GetEcgRect(int32_t sn) { return RectOf(s_Ecg, sn); }
HImgRect HBaseImgParam::GetMRect(int32_t sn) { return RectOf(s_M, sn); }
HImgRect HBaseImgParam::GetPwRect(int32_t sn) { return RectOf(s_Pw, sn); }
bool HBaseImgParam::IsAmShow(int32_t sn) { return ShowOf(s_Am, sn); }
bool HBaseImgParam::IsCwShow(int32_t sn) { return ShowOf(s_Cw, sn); }
bool HBaseImgParam::IsEcgShow(int32_t sn) { return ShowOf(s_Ecg, sn); }
bool HBaseImgParam::IsMShow(int32_t sn) { return ShowOf(s_M, sn); }
bool HBaseImgParam::IsPwShow(int32_t sn) { return ShowOf(s_Pw, sn); }
void HBaseImgParam::SetAmShow(int32_t sn, bool show) { SetShowOf(s_Am, sn, show); }
void HBaseImgParam::SetCwShow(int32_t sn, bool show) { SetShowOf(s_Cw, sn, show); }
void HBaseImgParam::SetEcgShow(int32_t sn, bool show) { SetShowOf(s_Ecg, sn, show); }
void HBaseImgParam::SetMShow(int32_t sn, bool show) { SetShowOf(s_M, sn, show); }
void HBaseImgParam::SetPwShow(int32_t sn, bool show) { SetShowOf(s_Pw, sn, show); }

// The strips take up a new geometry on the time-line thread.
void HBaseImgParam::SetAmRect(int32_t sn, int32_t l, int32_t t, int32_t r, int32_t b) {
  // The geometry lock is already released when the command is issued, because the guard ends with
  // SetRectOf. AM, CW and PW pass index 0 whatever the serial number; M and ECG pass the number
  // itself.
  if (SetRectOf(s_Am, sn, l, t, r, b)) HRealImgCmd::GetInstance().ResetTimeLineStrip(TIMELINE_KIND_AM, 0);
}
void HBaseImgParam::SetCwRect(int32_t sn, int32_t l, int32_t t, int32_t r, int32_t b) {
  if (SetRectOf(s_Cw, sn, l, t, r, b)) HRealImgCmd::GetInstance().ResetTimeLineStrip(TIMELINE_KIND_CW, 0);
}
void HBaseImgParam::SetPwRect(int32_t sn, int32_t l, int32_t t, int32_t r, int32_t b) {
  if (SetRectOf(s_Pw, sn, l, t, r, b)) HRealImgCmd::GetInstance().ResetTimeLineStrip(TIMELINE_KIND_PW, 0);
}
void HBaseImgParam::SetMRect(int32_t sn, int32_t l, int32_t t, int32_t r, int32_t b) {
  if (SetRectOf(s_M, sn, l, t, r, b)) HRealImgCmd::GetInstance().ResetTimeLineStrip(TIMELINE_KIND_M, sn);
}
void HBaseImgParam::SetEcgRect(int32_t sn, int32_t l, int32_t t, int32_t r, int32_t b) {
  if (SetRectOf(s_Ecg, sn, l, t, r, b)) HRealImgCmd::GetInstance().ResetTimeLineStrip(TIMELINE_KIND_ECG, sn);
}

// Start and end keep the caller's values when the record is missing, so they need to be
// initialised before the call.
void HBaseImgParam::GetAmRange(int32_t sn, int32_t& start, int32_t& end) {
  if (const AmBeParam* r = s_Am.Find(sn)) {
    start = r->m_nStart;
    end = r->m_nEnd;
  }
}
void HBaseImgParam::SetAmRange(int32_t sn, int32_t start, int32_t end) {
  if (AmBeParam* r = s_Am.Find(sn)) {
    r->m_nStart = start;
    r->m_nEnd = end;
  }
}
bool HBaseImgParam::GetAmChanged(int32_t sn) {
  const AmBeParam* r = s_Am.Find(sn);
  return r && r->m_bChanged;
}
void HBaseImgParam::SetAmChanged(int32_t sn, bool changed) {
  if (AmBeParam* r = s_Am.Find(sn)) r->m_bChanged = changed;
}
bool HBaseImgParam::GetAmBlank(int32_t sn) {
  const AmBeParam* r = s_Am.Find(sn);
  return r && r->m_bBlank;
}
void HBaseImgParam::SetAmBlank(int32_t sn, bool blank) {
  if (AmBeParam* r = s_Am.Find(sn)) r->m_bBlank = blank;
}
int32_t HBaseImgParam::GetEcgSource(int32_t sn) {
  const EcgBeParam* r = s_Ecg.Find(sn);
  return r ? r->m_nSource : 0;
}
void HBaseImgParam::SetEcgSource(int32_t sn, int32_t source) {
  if (EcgBeParam* r = s_Ecg.Find(sn)) r->m_nSource = static_cast<int16_t>(source);
}
// The fallback equals the start value of a new record, as do those for the source, gain, cine
// number and zoom-out.
float HBaseImgParam::GetEcgPos(int32_t sn) {
  const EcgBeParam* r = s_Ecg.Find(sn);
  return r ? r->m_fPos : 1.0f;
}
void HBaseImgParam::SetEcgPos(int32_t sn, float pos) {
  EcgBeParam* r = s_Ecg.Find(sn);
  if (!r) return;
  r->m_fPos = pos;
  // The strip is reset on every call that finds a record, even if the position is unchanged. The
  // gain and zoom-out setters store their value without a reset.
  HRealImgCmd::GetInstance().ResetTimeLineStrip(TIMELINE_KIND_ECG, sn);
}
uint8_t HBaseImgParam::GetEcgGain(int32_t sn) {
  const EcgBeParam* r = s_Ecg.Find(sn);
  return r ? r->m_ucGain : 1;
}
void HBaseImgParam::SetEcgGain(int32_t sn, uint8_t gain) {
  if (EcgBeParam* r = s_Ecg.Find(sn)) r->m_ucGain = gain;
}

HImgRect HBaseImgParam::GetEcgTraceRect(int32_t sn) {
  // The band height of ECG record 0 sets the margin of every trace.
  int32_t g = GetEcgGain(0);
  // Integer arithmetic, truncated at each division: a gain of 1 gives 127 / 32 = 3, then 13 / 2 =
  // 6 lines, and a gain of 8 gives 31, then 41 / 2 = 20. The margin is added both above and below,
  // so the trace may reach outside the strip's own rectangle.
  int32_t margin = ((g * 127) / 32 + 10) / 2;
  HImgRect r = GetEcgRect(sn);
  r.top -= margin;
  r.bottom += margin;
  return r;
}

int32_t HBaseImgParam::GetEcgCineNum(int32_t sn) {
  const EcgBeParam* r = s_Ecg.Find(sn);
  return r ? r->m_nCineNum : 0;
}
void HBaseImgParam::SetEcgCineNum(int32_t sn, int32_t cine) {
  if (EcgBeParam* r = s_Ecg.Find(sn)) r->m_nCineNum = cine;
}
// GetEcgCineNum reports whatever was stored, while this result can index the four channels
// directly: 3 stays 3, but 4 or -1 becomes 0.
int32_t HBaseImgParam::EcgCineOf(int32_t sn) {
  const int32_t cine = GetEcgCineNum(sn);
  return cine >= 0 && cine < kAreaTraceCines ? cine : 0;
}
uint8_t HBaseImgParam::GetEcgYZoomOutRate(int32_t sn) {
  const EcgBeParam* r = s_Ecg.Find(sn);
  return r ? r->m_YZoomOutRate : 0;
}
void HBaseImgParam::SetEcgYZoomOutRate(int32_t sn, uint8_t rate) {
  if (EcgBeParam* r = s_Ecg.Find(sn)) r->m_YZoomOutRate = rate;
}
bool HBaseImgParam::GetEcgXZoomOutOn(int32_t sn) {
  const EcgBeParam* r = s_Ecg.Find(sn);
  return r && r->m_XZoomOutOn;
}
void HBaseImgParam::SetEcgXZoomOutOn(int32_t sn, bool on) {
  if (EcgBeParam* r = s_Ecg.Find(sn)) r->m_XZoomOutOn = on;
}

namespace {
// These helpers accept null, so the result of Find can be passed straight in and the 3D and wide
// methods need no checks of their own.
bool ViewWindowOn(const ViewBeParam* r) { return r && r->m_windowOn; }
void SetViewWindowOn(ViewBeParam* r, bool on) {
  if (r) r->m_windowOn = on;
}
// Points into the record itself, not at a copy: later writes to the map show through it, and it is
// valid only until the record is cleared.
const uint32_t* ViewBlackMap(const ViewBeParam* r) { return r ? r->m_BlackMap.data() : nullptr; }
void SetViewBlackMap(ViewBeParam* r, const uint32_t* map256) {
  // The source must hold 256 entries, as the length is taken from the record's array. The values
  // are copied, so the caller keeps its buffer.
  if (r && map256) std::copy_n(map256, r->m_BlackMap.size(), r->m_BlackMap.begin());
}
}  // namespace

bool HBaseImgParam::Get3DWindowOn(int32_t sn) { return ViewWindowOn(s_3D.Find(sn)); }
void HBaseImgParam::Set3DWindowOn(int32_t sn, bool on) { SetViewWindowOn(s_3D.Find(sn), on); }
const uint32_t* HBaseImgParam::Get3DBlackMap(int32_t sn) { return ViewBlackMap(s_3D.Find(sn)); }
void HBaseImgParam::Set3DBlackMap(int32_t sn, const uint32_t* map256) { SetViewBlackMap(s_3D.Find(sn), map256); }
bool HBaseImgParam::GetWideWindowOn(int32_t sn) { return ViewWindowOn(s_Wide.Find(sn)); }
void HBaseImgParam::SetWideWindowOn(int32_t sn, bool on) { SetViewWindowOn(s_Wide.Find(sn), on); }
const uint32_t* HBaseImgParam::GetWideBlackMap(int32_t sn) { return ViewBlackMap(s_Wide.Find(sn)); }
void HBaseImgParam::SetWideBlackMap(int32_t sn, const uint32_t* map256) { SetViewBlackMap(s_Wide.Find(sn), map256); }

void HBaseImgParam::ResetViewWindows() {
  SetViewWindowOn(s_3D.Find(0), false);
  SetViewWindowOn(s_Wide.Find(0), false);
}

bool HBaseImgParam::GetMOption(int32_t sn) {
  const MBeParam* r = s_M.Find(sn);
  return r && r->m_bOption;
}
void HBaseImgParam::SetMOption(int32_t sn, bool option) {
  if (MBeParam* r = s_M.Find(sn)) r->m_bOption = option;
}
void HBaseImgParam::GetMSweepState(int32_t sn, int32_t* words) {
  // Copies five 32-bit words, 20 bytes, so the caller's buffer must have room for them. The size
  // comes from the array member and follows it if its length changes. Without a record the buffer
  // is left as it was.
  if (const MBeParam* r = s_M.Find(sn)) std::memcpy(words, r->m_SweepState, sizeof r->m_SweepState);
}
void HBaseImgParam::SetMSweepState(int32_t sn, const int32_t* words) {
  if (MBeParam* r = s_M.Find(sn)) std::memcpy(r->m_SweepState, words, sizeof r->m_SweepState);
}

void HBaseImgParam::ResetForTests() {
  s_Am.Clear();
  s_Bc.Clear();
  s_Cw.Clear();
  s_Ecg.Clear();
  s_M.Clear();
  s_Pw.Clear();
  s_3D.Clear();
  s_Wide.Clear();
  // The view records are put back at once, because their getters and setters expect number 0 to be
  // there.
  AddViewRecords();
  HBaseImgParam* p = GetInstance();
  p->m_nCurBcSn = 0;
  const int32_t firstArea = 0;
  // One active area with id 0 matches the member start values.
  p->SetActiveAreas(&firstArea, 1);
  p->m_nCurEcgSn = 0;
  p->m_nCurMSn = 0;
  // This divisor and the line period below repeat the initialisers in the class, so a change to
  // one has to be made in both places.
  p->m_nSpeedDiv = 8;
  p->m_nZivudidLinePeriod = 10;
  // The strip lists were emptied directly, bypassing DelTracked, so their tracks must be dropped
  // here or they would outlast their records.
  HTrackRegistry::GetInstance().Clear();
}
