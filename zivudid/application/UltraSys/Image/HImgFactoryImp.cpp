/*
 * Builds the objects the imaging engine asks its factory for and gives the engine process-wide
 * access to an image tool and a cine data interface. Init installs those two objects, which the
 * factory owns, and the destructor withdraws them again. PW, CW and ECG pre-processors come
 * wrapped in a recorder that notes the frame number of each record in a journal per kind and then
 * passes the records on. One lock guards the journals, and they outlive the recorders, so counts
 * go on across restarts until Clear. The image tool converts between time and frames, holds the
 * redraw and exchange memory and forwards surface work to the first display.
 */
#include "zivudid/application/UltraSys/Image/HImgFactoryImp.h"

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>

#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/application/UltraSys/Image/Algm/HDImgPostprocAlgm.h"
#include "zivudid/application/UltraSys/Image/Algm/HDImgPreprocAlgm.h"
#include "zivudid/application/UltraSys/Image/Algm/HAMImgAlgm.h"
#include "zivudid/application/UltraSys/Image/Algm/HEcgImgPostprocAlgm.h"
#include "zivudid/application/UltraSys/Image/Algm/HMImgAlgm.h"
#include "zivudid/application/UltraSys/Image/HImgPreProcImp.h"
#include "zivudid/application/UltraSys/Image/PostProc/HWidesweepDscPc.h"
#include "zivudid/component/ultrasys/src/algorithm/widesweep/HWideCapBuf.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgCmd.h"
#include "zivudid/framework/simulator/HDisplayDevice.h"
#include "zivudid/framework/simulator/HDisplayStartup.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HFileFind.h"

// ------------------------------------------------------ recording pre-proc

namespace {
// Guards the whole map, including the insertion that looking up a kind for the first time causes,
// so Read and WaitTaken need it as much as Note does.
std::mutex g_journalLock;
std::condition_variable g_journalChanged;
std::map<int32_t, HRecordingPreproc::Journal>& Journals() {
  static std::map<int32_t, HRecordingPreproc::Journal> journals;
  return journals;
}
}  // namespace

// The journal is filled before the inner processor runs, so a thread released by WaitTaken knows
// that the records were handed over, not that their processing is finished. Null or empty input
// changes neither.
void HRecordingPreproc::Process(const uint8_t* records, int32_t count) {
  if (!records || count <= 0) return;
  Note(records, count);
  if (m_inner) m_inner->Process(records, count);
}

// Appends each record's stamp to the journal of this kind and counts the stamps lower than the one
// just before. Stamps 10, 12, 11, 13 give one out of order, because 13 is compared with 11 and not
// with the highest so far. Equal stamps are not counted.
void HRecordingPreproc::Note(const uint8_t* records, int32_t count) {
  std::lock_guard<std::mutex> guard(g_journalLock);
  Journal& j = Journals()[m_kind];
  for (int32_t i = 0; i < count; ++i) {
    // ECG records are 40 bytes, their stamp first; the others 16 with the
    // stamp at byte 2.
    const size_t stride = m_kind == 6 ? 40 : 16;
    // The stamp at byte 2 is not aligned for a 32-bit load, so it is put together from its bytes.
    const auto frame = static_cast<int32_t>(GetLE32(records + static_cast<size_t>(i) * stride + (m_kind == 6 ? 0 : 2)));
    if (j.any && frame < j.last) ++j.outOfOrder;
    j.any = true;
    j.last = frame;
    // Once 4096 numbers are kept the oldest goes first, so the list stays in order of arrival,
    // while the taken count keeps growing.
    if (j.frames.size() >= kKept) j.frames.erase(j.frames.begin());
    j.frames.push_back(frame);
  }
  j.taken += count;
  g_journalChanged.notify_all();
}

// The count runs from the last Clear and a Reset does not restart it, so n has to include what
// earlier runs took. A kind with no records yet gets an empty journal and simply waits.
bool HRecordingPreproc::WaitTaken(int32_t kind, int64_t n, int32_t timeoutMs) {
  std::unique_lock<std::mutex> guard(g_journalLock);
  return g_journalChanged.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return Journals()[kind].taken >= n; });
}

void HRecordingPreproc::Reset() {
  {
    std::lock_guard<std::mutex> guard(g_journalLock);
    // Only the comparison restarts: after a last stamp of 900, a new run may begin at 5 without
    // counting as out of order. The kept frames and the totals stay.
    Journals()[m_kind].any = false;
  }
  if (m_inner) m_inner->Reset();
}

HRecordingPreproc::Journal HRecordingPreproc::Read(int32_t kind) {
  std::lock_guard<std::mutex> guard(g_journalLock);
  return Journals()[kind];
}

void HRecordingPreproc::Clear(int32_t kind) {
  std::lock_guard<std::mutex> guard(g_journalLock);
  Journals()[kind] = Journal{};
}

// The value is the first four bytes of the header, least significant byte first; a null header
// gives 0.
int32_t HCineDataInterfaceKT30::GetHeaderValue(const void* frameHeader) {
  return frameHeader ? static_cast<int32_t>(GetLE32(static_cast<const uint8_t*>(frameHeader))) : 0;
}

// ---------------------------------------------------------------- image tool

namespace {

int32_t SurfaceHandle(int32_t kind) {
  if (kind == 1) return MainLayerHandle();
  if (kind == 2) return OverlayLayerHandle();
  return 0;
}

// A null rectangle stands for the whole display and passes. Right and bottom are exclusive: on a
// display 1368 wide a right edge of 1368 passes and 1369 is refused, as is an empty rectangle with
// left equal to right.
bool InsideDisplay(HDisplayDevice* d, const HImgRect* r) {
  return !r || (r->left >= 0 && r->left < r->right && r->right <= d->GetWidth() && r->top >= 0 && r->top < r->bottom &&
                r->bottom <= d->GetHeight());
}

HRect ToRect(const HImgRect& r) { return HRect(r.left, r.top, r.right, r.bottom); }

}  // namespace

HRealImgToolImp::HRealImgToolImp() : m_scratch(0x40000) {}
HRealImgToolImp::~HRealImgToolImp() = default;

// Each frame is a 32-byte header and 512 bytes per line: 128 lines make 65568 bytes, and two such
// frames 131136.
int32_t HRealImgToolImp::FrameBytes(int32_t lines, int32_t, int32_t frames) {
  return (GetFrameHeaderSize() + lines * 512) * frames;
}

// Walks the current ECG cine from the newest record backwards, counting records and those whose
// byte 32 is set. It goes on until one marker more than cycles is found, since n whole cycles lie
// between n + 1 markers. For two cycles, with the third marker in the 500th record and a divider
// of 2, the result is 1000. If the cine runs out first, the time of what it holds is returned.
int32_t HRealImgToolImp::EcgCyclesToTime(int32_t cycles) {
  HCineMemoryAccess cine(CINE_KIND_ECG, HBaseImgParam::EcgCineOf(HBaseImgParam::GetInstance()->GetCurEcgSn()));
  if (!cine) return 0;
  int32_t taken = 0, markers = 0;
  uint8_t record[40];
  for (int32_t i = cine->GetLastIndex(); i >= cine->GetFirstIndex() && cine->GetFrameCount() > 0; --i) {
    if (!cine->ReadFrame(record, sizeof record, i) || markers > cycles) break;
    ++taken;
    if (record[32]) ++markers;
  }
  return taken * HBaseImgParam::GetInstance()->GetSpeedDiv();
}

int32_t HRealImgToolImp::TimeLineFramesInTime(int32_t ms) { return ms / HBaseImgParam::GetInstance()->GetSpeedDiv(); }

// The fraction is dropped: at 25 frames per second, 100 ms gives 2 frames, not 2.5. The rate is a
// plain float in a shared record, so it is loaded atomically.
int32_t HRealImgToolImp::BcFramesInTime(int32_t ms) {
  const float fps = std::atomic_ref<float>(HFeImgParam::GetInstance().m_Bc.BUploadFrmRate).load();
  return static_cast<int32_t>(fps * static_cast<float>(ms) / 1000.0f);
}

uintptr_t* HRealImgToolImp::GetRedrawTable() {
  return m_global.redrawTable.empty() ? nullptr : m_global.redrawTable.data();
}

uint8_t* HRealImgToolImp::GetRedrawBuffer() {
  return m_global.redrawTable.empty() ? nullptr : reinterpret_cast<uint8_t*>(m_global.redrawTable[0]);
}

// A length beyond the exchange area is refused whole rather than cut, and the earlier contents and
// length then stay.
void HRealImgToolImp::PutCopy(const void* source, int32_t length) {
  if (!source || length < 0 || length > static_cast<int32_t>(sizeof m_global.exchange)) return;
  std::memcpy(m_global.exchange, source, static_cast<size_t>(length));
  m_global.exchangeLength = length;
}

void HRealImgToolImp::GetCopy(void* destination, int32_t length) {
  if (!destination || length < 0 || length > static_cast<int32_t>(sizeof m_global.exchange)) return;
  std::memcpy(destination, m_global.exchange, static_cast<size_t>(length));
}

// False means that the buffer is there already, and it is then left as it was. A non-empty table
// is the sign of an allocation, which is what both getters test as well.
bool HRealImgToolImp::AllocRedrawBuffer() {
  if (!m_global.redrawTable.empty()) return false;
  m_global.redrawBuffer.assign(HRealImgGlobal::kRedrawBufferBytes, 0);
  m_global.redrawTable.assign(HRealImgGlobal::kRedrawTableBytes / 4, 0);
  // The first entry holds the buffer's address, so the buffer must not be resized while the table
  // is in use.
  m_global.redrawTable[0] = reinterpret_cast<uintptr_t>(m_global.redrawBuffer.data());
  return true;
}

// Pointers obtained from either getter are dead after this; the getters return null until the next
// allocation.
void HRealImgToolImp::FreeRedrawBuffer() {
  SetRedrawSize(0, 0);
  m_global.redrawTable.clear();
  m_global.redrawBuffer.clear();
  m_global.redrawBuffer.shrink_to_fit();
}

void HRealImgToolImp::SetDisplayRecord1(const void* record) {
  // The caller's record must hold at least kRecordBytes, as the copy has no length to check.
  if (record) std::memcpy(m_global.sweepA, record, HRealImgGlobal::kRecordBytes);
}

void HRealImgToolImp::SetDisplayRecord2(const void* record) {
  if (record) std::memcpy(m_global.sweepB, record, HRealImgGlobal::kRecordBytes);
}

void HRealImgToolImp::RefreshZivudid() {
  // Clearing the first byte comes before the refreshes, so that they start with the record already
  // changed.
  m_global.sweepA[0] = 0;
  HRealImgCmd::GetInstance().RefreshTimeLine(5);
  HRealImgCmd::GetInstance().RefreshTimeLine(4);
}

// Marks the area dirty on the surface first and only then flags the display as changed, so whoever
// reacts to the flag finds the area recorded.
bool HRealImgToolImp::UpdateSurface(int32_t kind, const HImgRect* rect) {
  HDisplayDevice* d = GetDisplayDevice(0);
  if (!d || !InsideDisplay(d, rect)) return false;
  HDisplaySurface* s = d->GetSurface(SurfaceHandle(kind));
  if (!s) return false;
  HRect r = rect ? ToRect(*rect) : HRect(0, 0, d->GetWidth(), d->GetHeight());
  s->AddDirtyRect(&r);
  d->SetChanged();
  return true;
}

// A rectangle outside the display is refused: a lock never hands out memory
// beyond the surface.
bool HRealImgToolImp::LockSurface(int32_t kind, uint32_t** pixels, int32_t* pitchBytes, const HImgRect* rect) {
  HDisplayDevice* d = GetDisplayDevice(0);
  if (!d || !pixels || !pitchBytes || !InsideDisplay(d, rect)) return false;
  HRect r = rect ? ToRect(*rect) : HRect(0, 0, d->GetWidth(), d->GetHeight());
  // The device counts the pitch in 32-bit pixels and callers get bytes: 1368 pixels become 5472.
  // The outputs are set only when the lock succeeds, as far as the pitch goes.
  int32_t pitch = 0;
  if (!d->LockSurface(SurfaceHandle(kind), pixels, &pitch, &r, 0)) return false;
  *pitchBytes = pitch * 4;
  return true;
}

bool HRealImgToolImp::UnlockSurface(int32_t kind, const HImgRect* rect) {
  HDisplayDevice* d = GetDisplayDevice(0);
  if (!d || !InsideDisplay(d, rect)) return false;
  HRect r = rect ? ToRect(*rect) : HRect(0, 0, d->GetWidth(), d->GetHeight());
  if (!d->UnlockSurface(SurfaceHandle(kind), &r)) return false;
  d->SetChanged();
  return true;
}

bool HRealImgToolImp::DrawText(const char* text, const HImgRect* rect) { return text && rect && UpdateSurface(1, rect); }

bool HRealImgToolImp::SetTickTimer(int32_t periodMs, int32_t resolutionMs, HOperationSystem::HSemaphore** tick) {
  // The semaphore is handed out before the timer is configured, so the caller has it even when
  // false is returned.
  if (tick) *tick = m_timer.Semaphore();
  return m_timer.Configure(periodMs, resolutionMs);
}

const char* HRealImgToolImp::GetBaseTempDir() { return HEnvironmentConfig::Instance().GetValue("BaseTempDir"); }
const char* HRealImgToolImp::GetImgSimData() { return HEnvironmentConfig::Instance().GetValue("ImgSimData"); }

// ----------------------------------------------------------------- factory

HImgFactoryImp::HImgFactoryImp() = default;

// Each global is withdrawn only if it still points to this factory's object; one installed by
// somebody else since then stays. This has to happen here, before the members are destroyed.
HImgFactoryImp::~HImgFactoryImp() {
  if (HRealImgTool::GetInstance() == m_tool.get()) HRealImgTool::Install(nullptr);
  if (GetCineDataInterface() == m_cineData.get()) SetCineDataInterface(nullptr);
}

// May be called again: existing objects are kept and installed once more, so pointers to them stay
// valid.
void HImgFactoryImp::Init() {
  HBaseImgParam::GetInstance();
  HFeImgParam::GetInstance();
  if (!m_tool) m_tool = std::make_unique<HRealImgToolImp>();
  HRealImgTool::Install(m_tool.get());
  if (!m_cineData) m_cineData = std::make_unique<HCineDataInterfaceKT30>();
  SetCineDataInterface(m_cineData.get());
}

HTImgPreprocAlgm* HImgFactoryImp::CreatePwPreproc() {
  // The number is the journal kind, by which Read, Clear and WaitTaken find these records later.
  // The factory keeps no pointer to the new object, so it belongs to the caller.
  return new HRecordingPreproc(4, std::make_unique<HPwImgPreprocAlgm>());
}
HTImgPostprocAlgm* HImgFactoryImp::CreatePwPostproc() { return new HPwImgPostprocAlgm; }
HTImgAlgm* HImgFactoryImp::CreateMAlgm() { return new HMImgAlgm; }
HTImgAlgm* HImgFactoryImp::CreateAmAlgm() { return new HAMImgAlgm; }
HTImgPreprocAlgm* HImgFactoryImp::CreateCwPreproc() {
  return new HRecordingPreproc(5, std::make_unique<HCwImgPreprocAlgm>());
}
HTImgPostprocAlgm* HImgFactoryImp::CreateCwPostproc() { return new HCwImgPostprocAlgm; }
HTImgPreprocAlgm* HImgFactoryImp::CreateEcgPreproc() {
  return new HRecordingPreproc(6, std::make_unique<HEcgImgPreprocAlgm>());
}
HTImgPostprocAlgm* HImgFactoryImp::CreateEcgPostproc() { return new HEcgImgPostprocAlgm; }
HImgPreProc* HImgFactoryImp::CreatePreProc() {
  auto* p = new HImgPreProcImp(this);
  // Remembered without being owned. The pre-processor takes itself off in its destructor, and only
  // if it is still the latest one, so a late end of an old one does not hide its successor. The
  // factory must therefore outlive it.
  m_lastPreProc = p;
  return p;
}

// Unlike the other processors these belong to the factory: each kind is made at its first request
// and the same object is returned afterwards, so callers must not delete it.
HImgPostProcAlgmBC* HImgFactoryImp::CreatePostProcBc(bool cine) {
  if (cine) {
    if (!m_cine) m_cine = std::make_unique<HImgPostProcAlgmCineBC>();
    return m_cine.get();
  }
  if (!m_real) m_real = std::make_unique<HImgPostProcAlgmRealBC>();
  return m_real.get();
}

HFileInterface* HImgFactoryImp::CreateFileInterface(int32_t a, int32_t b) { return new HFileInterfaceImp(a, b); }

AuxImaging::HWideCapBuf* HImgFactoryImp::CreateWideCapture() {
  auto dsc = std::make_unique<HWidesweepDscPc>();
  // The converter is prepared while it is still held here, since the capture buffer takes over its
  // ownership on the next line.
  dsc->Prepare();
  return new AuxImaging::HWideCapBufImp(std::move(dsc));
}
