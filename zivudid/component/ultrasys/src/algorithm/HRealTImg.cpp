#include "zivudid/component/ultrasys/src/algorithm/HRealTImg.h"

#include <algorithm>
#include <utility>

#include "zivudid/component/ultrasys/src/algorithm/HAMSamplingParams.h"
#include "zivudid/component/ultrasys/src/algorithm/HBackFile.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HCurveManager.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgFactory.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgGlobals.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgPreProc.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"
#include "zivudid/component/ultrasys/src/algorithm/HTImgAlgm.h"
#include "zivudid/component/ultrasys/src/algorithm/thread/HImgThreads.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {
constexpr int32_t kZivudidLineBytes = 5164;
constexpr int32_t kMLineBytes = 544;
constexpr int32_t kMRingLines = 500;
// The M package processor hands over at most this many lines at once.
constexpr int32_t kMaxMLinesPerRequest = 64;
}  // namespace

namespace {
// The area each strip of the time-line thread was last laid out in.
struct LaidOutArea {
  const HRealTImg* strip;
  int32_t area;
  HImgRect rect;
};
std::vector<LaidOutArea>& LaidOutAreas() {
  static std::vector<LaidOutArea> areas;
  return areas;
}
}  // namespace

HRealTImg::~HRealTImg() {
  auto& areas = LaidOutAreas();
  areas.erase(std::remove_if(areas.begin(), areas.end(), [this](const LaidOutArea& a) { return a.strip == this; }),
              areas.end());
}

HTImgLeftAreas HRealTImg::LayOut(int32_t area, const HImgRect& now) {
  HTImgLeftAreas result;
  result.kept.push_back(now);
  {
    HBeImgParam* b = HBeImgParam::GetInstance();
    HBeImgParamLock lock(b);
    for (int32_t i = 0; i < 2; ++i) {
      const HBeImgRecord* r = b->GetRecord(i);
      if (!r || !r->active) continue;
      result.kept.push_back({r->imageRect.left, r->imageRect.top, r->imageRect.right, r->imageRect.bottom});
      // A twin window (the second trigger's picture, a B/colour twin) shows
      // the same conversion at the picture's size: a picture too.
      int32_t twin[4];
      if (HBaseImgParam::GetBcTwin(i, twin))
        result.kept.push_back({twin[0], twin[1], twin[0] + r->imageRect.Width(), twin[1] + r->imageRect.Height()});
    }
  }
  auto& areas = LaidOutAreas();
  bool own = false;
  for (auto it = areas.begin(); it != areas.end();) {
    if (it->strip == this && it->area == area) {
      result.left.push_back(std::exchange(it->rect, now));
      own = true;
    } else if (!it->strip->IsShown(it->area)) {
      result.left.push_back(it->rect);
      it = areas.erase(it);
      continue;
    }
    ++it;
  }
  if (!own) areas.push_back({this, area, now});
  return result;
}

int32_t HRealTImg::StoreLine(int32_t kind, int32_t index, const uint8_t* line, int32_t size) {
  int32_t frame = 0;
  {
    HCineMemoryAccess cine(kind, index);
    if (!cine || !cine->WriteFrame(line, size, -1)) return -1;
    frame = cine->GetLastIndex();
  }
  ++m_stored;
  if (m_backFile) {
    m_backFile->QueueIndex(frame, false, 0);
    ReleaseImgSaveSem();
  }
  return frame;
}

namespace {
const HZivudidImgKind kPwImg{TIMELINE_KIND_PW,         CINE_KIND_PW,
                             &HBaseImgParam::GetPwCount, &HBaseImgParam::GetPwSn,
                             &HBaseImgParam::IsPwShow,   &HBaseImgParam::GetPwRect,
                             &HImgFactory::CreatePwPostproc};
const HZivudidImgKind kCwImg{TIMELINE_KIND_CW,         CINE_KIND_CW,
                             &HBaseImgParam::GetCwCount, &HBaseImgParam::GetCwSn,
                             &HBaseImgParam::IsCwShow,   &HBaseImgParam::GetCwRect,
                             &HImgFactory::CreateCwPostproc};
}  // namespace

HRealPWImg::HRealPWImg() : HRealZivudidImg(kPwImg) {}
HRealCWImg::HRealCWImg() : HRealZivudidImg(kCwImg) {}

HRealZivudidImg::HRealZivudidImg(const HZivudidImgKind& kind) : m_kind(kind), m_line(kZivudidLineBytes) {
  if (HImgFactory* f = HImgFactory::GetInstance()) m_post.reset((f->*m_kind.createPost)());
}

HRealZivudidImg::~HRealZivudidImg() = default;

bool HRealZivudidImg::HasData(bool) {
  HTImgBuffer* ring = HImgUpLoadBuffer::GetInstance().GetBuffer(m_kind.timeLineKind);
  if (!ring) return false;
  ring->Lock();
  bool any = ring->Available() > 0;
  ring->Unlock();
  return any;
}

bool HRealZivudidImg::Step() {
  HTImgBuffer* ring = HImgUpLoadBuffer::GetInstance().GetBuffer(m_kind.timeLineKind);
  if (!ring || ring->BlockSize() != kZivudidLineBytes) return false;
  ring->Lock();
  bool got = ring->Read(m_line.data(), 1);
  ring->Unlock();
  if (!got) return false;
  const int32_t frame = StoreLine(m_kind.cineKind, 0, m_line.data(), kZivudidLineBytes);
  if (m_post) m_post->FeedAudio(m_line.data());
  if (m_post && m_kind.count() > 0) {
    const int32_t sn = m_kind.sn(0);
    if (m_kind.shown(sn)) DrawLine(frame, m_kind.rect(sn), sn);
  }
  return true;
}

void HRealZivudidImg::DrawLine(int32_t frame, const HImgRect& rect, int32_t sn) {
  if (!m_post->BuildColumn(m_line.data(), rect, sn, 0)) return;
  m_post->DrawAndAdvance(rect, sn);
  if (frame >= 0)
    m_post->NoteLine(HRealCineDevice::GetInstance().GetCineMemory(m_kind.cineKind, 0), frame, rect.right - rect.left,
                     sn);
}

void HRealZivudidImg::Halt() {
  if (m_post) m_post->StopAudio();
}

int32_t HRealZivudidImg::OnRequest(uint32_t message, intptr_t param) {
  if (message == 1058 && param == 0) Halt();
  if (message == 1062 && m_post) m_post->SetOptimiseSwitch(param != 0);
  // The area moved or changed size: its columns start over at the left edge
  // and within its new width.
  if (message == 1035 && m_post) {
    m_range = TImgPageRange{};
    m_post->ResetArea(static_cast<int32_t>(param));
    const HImgRect rect = m_kind.rect(static_cast<int32_t>(param));
    m_post->ShowBlank(rect, LayOut(static_cast<int32_t>(param), rect));
  }
  if (message == 1030 && param) {
    m_range = *reinterpret_cast<const TImgPageRange*>(param);
    ShowPages(m_range);
  }
  if (message == 1027 && m_post) {
    m_post->ReloadDisplayValues();
    if (m_range.EndPage >= m_range.StartPage && m_range.EndPage != -1) ShowPages(m_range);
  }
  return 1;
}

void HRealZivudidImg::ShowPages(const TImgPageRange& range) {
  if (!m_post || m_kind.count() <= 0 || range.EndPage < range.StartPage) return;
  const int32_t sn = m_kind.sn(0);
  const HImgRect rect = m_kind.rect(sn);
  const int32_t width = rect.right - rect.left;
  if (width <= 0) return;
  // The frozen lines redrawn from the left edge, the last of them (the
  // reviewed one) at the right end.
  const int32_t first = std::max(range.StartPage, range.EndPage - width + 1);
  m_post->ReplayRange(first, range.EndPage);
  m_post->ResetArea(sn);
  m_post->SetSweepPosition(0, sn);
  // The traces need a few lines behind them: the five before the first
  // redrawn one, where the cine still holds them.
  for (int32_t f = std::max(first - 5, 0); f < first; ++f) {
    HCineMemoryAccess cine(m_kind.cineKind, 0);
    if (cine && cine->ReadFrame(m_line.data(), kZivudidLineBytes, f)) m_post->WarmUpColumn(m_line.data(), rect, sn);
  }
  for (int32_t f = first; f <= range.EndPage; ++f) {
    {
      HCineMemoryAccess cine(m_kind.cineKind, 0);
      if (!cine || !cine->ReadFrame(m_line.data(), kZivudidLineBytes, f)) return;
    }
    m_post->SetReplayPosition(f);
    DrawLine(f, rect, sn);
  }
  // The replay's sound follows the line it shows, from the kind's own cine.
  int32_t last = -1;
  {
    HCineMemoryAccess cine(m_kind.cineKind, 0);
    if (cine) last = cine->GetLastIndex();
  }
  m_post->ReplaySound(range.SoundPage, last, [&](int32_t n, uint8_t* line) {
    HCineMemoryAccess cine(m_kind.cineKind, 0);
    return cine && cine->ReadFrame(line, kZivudidLineBytes, n);
  });
}

HRealMImg::HRealMImg() : m_memory(static_cast<size_t>(kMRingLines) * kMLineBytes), m_line(kMLineBytes) {
  m_ring.Attach(m_memory.data(), static_cast<int32_t>(m_memory.size()), kMLineBytes);
  if (HImgFactory* f = HImgFactory::GetInstance()) m_algm.reset(f->CreateMAlgm());
}

HRealMImg::~HRealMImg() = default;

bool HRealMImg::IsShown(int32_t sn) const { return HBaseImgParam::IsMShow(sn); }

void HRealMImg::Start(int32_t speedDiv) {
  if (m_algm) m_algm->Start(speedDiv);
  m_ring.Lock();
  m_ring.Reset();
  m_ring.Unlock();
}

void HRealMImg::Redraw(int32_t sn) {
  if (!m_algm) return;
  m_algm->ShowRangeOrLatest(HRealCineDevice::GetInstance().GetCineMemory(CINE_KIND_M, sn), HBaseImgParam::GetMRect(sn),
                            m_range, kMLineBytes, sn);
}

void HRealMImg::FollowRecord(int32_t sn) {
  m_drawnSn = sn;
  m_range = TImgPageRange{};
  if (!m_algm) return;
  m_algm->Restart(sn);
  m_algm->SetSweepColumn(0);
  Redraw(sn);
}

int32_t HRealMImg::OnRequest(uint32_t message, intptr_t param) {
  const int32_t sn = HBaseImgParam::GetInstance()->GetCurMSn();
  switch (message) {
    case 1035: {
      // The area moved or changed size: the strip starts over at its height
      // and what was reviewed no longer fits it.
      const HImgRect rect = HBaseImgParam::GetMRect(static_cast<int32_t>(param));
      m_range = TImgPageRange{};
      if (m_algm) {
        m_algm->SetHeight(rect.bottom - rect.top, static_cast<int32_t>(param));
        m_algm->ShowBlank(rect, LayOut(static_cast<int32_t>(param), rect));
      }
      return 1;
    }
    case 1077: {
      // Another number of dots a line: the columns are laid out anew for
      // the record's height.
      const HImgRect rect = HBaseImgParam::GetMRect(static_cast<int32_t>(param));
      if (m_algm) m_algm->SetHeight(rect.bottom - rect.top, static_cast<int32_t>(param));
      return 1;
    }
    case 1030:
      if (!param) return 1;
      m_range = *reinterpret_cast<const TImgPageRange*>(param);
      Redraw(sn);
      return 1;
    case 1027:
      Redraw(sn);
      return 1;
    default:
      break;
  }
  if (message != 1039 || !param) return 0;
  int32_t n = HFeImgParam::GetInstance().m_M.LineUpCount.load();
  if (n <= 0) return 0;
  if (n > kMaxMLinesPerRequest) n = kMaxMLinesPerRequest;
  m_ring.Lock();
  m_ring.Write(reinterpret_cast<const uint8_t*>(param), n);
  m_ring.Unlock();
  m_received += n;
  return 1;
}

bool HRealMImg::HasData(bool) {
  m_ring.Lock();
  bool any = m_ring.Available() > 0;
  m_ring.Unlock();
  return any;
}

bool HRealMImg::Step() {
  m_ring.Lock();
  bool got = m_ring.Read(m_line.data(), 1);
  m_ring.Unlock();
  if (!got) return false;
  const int32_t sn = HBaseImgParam::GetInstance()->GetCurMSn();
  if (m_drawnSn < 0)
    m_drawnSn = sn;
  else if (sn != m_drawnSn)
    FollowRecord(sn);
  const int32_t frame = StoreLine(CINE_KIND_M, sn, m_line.data(), kMLineBytes);
  if (m_algm && HBaseImgParam::IsMShow(sn)) {
    const HImgRect rect = HBaseImgParam::GetMRect(sn);
    if (m_algm->LineToColumn(m_line.data(), rect, sn)) {
      m_algm->DrawColumn(rect);
      // The strip's screen store knows every line shown: a still of the
      // strip is saved from it.
      if (frame >= 0)
        m_algm->NoteLine(HRealCineDevice::GetInstance().GetCineMemory(CINE_KIND_M, sn), frame, rect.right - rect.left,
                         sn);
    }
  }
  return true;
}

HRealAMImg::HRealAMImg() : m_line(kLineBytes) {
  if (HImgFactory* f = HImgFactory::GetInstance()) m_algm.reset(f->CreateAmAlgm());
}

HRealAMImg::~HRealAMImg() = default;

namespace {
// The one AM record, -1 before the imaging start made it.
int32_t AmSn() { return HBaseImgParam::GetAmCount() > 0 ? HBaseImgParam::GetAmSn(0) : -1; }
// Each B area's trace keeps its lines in a channel of its own, the area's:
// a line names frames of the picture it was sampled from.
int32_t AmChannel() { return HAMSamplingParams::GetInstance().SourceChannel(); }
HRealCinePartition* AmMemory() { return HRealCineDevice::GetInstance().GetCineMemory(CINE_KIND_AM, AmChannel()); }
}  // namespace

bool HRealAMImg::IsShown(int32_t sn) const { return HBaseImgParam::IsAmShow(sn); }

// A live period starts the trace's cine afresh: lines of an earlier one
// have lost the B pictures they were taken from.
void HRealAMImg::Start(int32_t speedDiv) {
  m_range = TImgPageRange{};
  if (m_algm) m_algm->Start(speedDiv);
  // A trace standing frozen beside the scanning picture keeps its lines.
  for (int32_t channel = 0; channel < kAreaTraceCines; ++channel)
    if (HCineMemoryAccess cine(CINE_KIND_AM, channel); cine && !cine->IsStanding()) cine->Reset();
  m_channel = AmChannel();
}

bool HRealAMImg::HasData(bool) { return m_algm && m_algm->HasEnoughData(); }

bool HRealAMImg::Step() {
  if (!m_algm || !m_algm->TakeLine(m_line.data(), 0)) return false;
  const int32_t channel = AmChannel();
  const int32_t sn = AmSn();
  // The strip now sweeps another area's trace: it starts over at its left
  // edge rather than run on after the other area's columns.
  if (channel != m_channel && sn >= 0) {
    m_channel = channel;
    m_range = TImgPageRange{};
    const HImgRect rect = HBaseImgParam::GetAmRect(sn);
    m_algm->SetSweepColumn(0);
    m_algm->ShowBlank(rect, LayOut(sn, rect));
  }
  const int32_t frame = StoreLine(CINE_KIND_AM, channel, m_line.data(), kLineBytes);
  // A blanked strip keeps taking its lines and draws none of them.
  if (sn >= 0 && HBaseImgParam::IsAmShow(sn) && !HBaseImgParam::GetAmBlank(sn)) {
    const HImgRect rect = HBaseImgParam::GetAmRect(sn);
    if (m_algm->LineToColumn(m_line.data(), rect, sn)) {
      m_algm->DrawColumn(rect);
      if (frame >= 0)
        m_algm->NoteLine(HRealCineDevice::GetInstance().GetCineMemory(CINE_KIND_AM, channel), frame,
                         rect.right - rect.left, sn);
    }
  }
  return true;
}

void HRealAMImg::Redraw(int32_t sn) {
  if (!m_algm || sn < 0) return;
  if (HBaseImgParam::GetAmBlank(sn)) {
    // Blanked, the strip shows clear, and a line moved meanwhile needs no
    // lines sampled again for it.
    m_algm->ShowBlank(HBaseImgParam::GetAmRect(sn), HTImgLeftAreas{});
    HBaseImgParam::SetAmChanged(sn, false);
    return;
  }
  HRealCinePartition* memory = AmMemory();
  // Live, the line moved since the stored lines were taken: they are
  // sampled again along it before the newest are shown, so that the strip
  // shows one line throughout.
  if (g_bImagingRunning && g_bModeAM && HBaseImgParam::GetAmChanged(sn)) Rebuild(memory, sn);
  m_algm->ShowRangeOrLatest(memory, HBaseImgParam::GetAmRect(sn), m_range, kLineBytes, sn);
}

void HRealAMImg::Rebuild(HRealCinePartition* memory, int32_t sn) {
  m_algm->RebuildCineLines(memory);
  HBaseImgParam::SetAmChanged(sn, false);
}

int32_t HRealAMImg::OnRequest(uint32_t message, intptr_t param) {
  const int32_t sn = AmSn();
  if (!m_algm || sn < 0) return 0;
  switch (message) {
    case 1035:
    case 1077: {
      // A new place, or another number of dots a line: the strip starts
      // over there, and what was reviewed no longer fits it.
      const HImgRect rect = HBaseImgParam::GetAmRect(sn);
      m_range = TImgPageRange{};
      m_algm->SetSweepColumn(0);
      m_algm->ShowBlank(rect, LayOut(sn, rect));
      return 1;
    }
    case 1030:
      if (!param) return 1;
      m_range = *reinterpret_cast<const TImgPageRange*>(param);
      Redraw(sn);
      return 1;
    case 1044:
      Rebuild(AmMemory(), sn);
      if (m_range.EndPage != -1) Redraw(sn);
      return 1;
    case 1027:
      Redraw(sn);
      return 1;
    default:
      return 0;
  }
}

// ---------------------------------------------------------------------- ECG

HRealEcgImg::HRealEcgImg() : m_record(kRecordBytes) {
  // The trace is drawn on the curve layer, as wide as the screen.
  HCurveManager::GetInstance().AddCurve(TimeLineTool().GetScreenWidth(), HCurveManager::kTraceCurve);
  if (HImgFactory* f = HImgFactory::GetInstance()) m_post.reset(f->CreateEcgPostproc());
}

HRealEcgImg::~HRealEcgImg() = default;

HImgRect HRealEcgImg::BandOf(int32_t sn) {
  const HImgRect area = HBaseImgParam::GetEcgRect(sn);
  const int32_t areaHeight = area.bottom - area.top;
  const int32_t gain = HBaseImgParam::GetEcgGain(sn);
  // The drawing's own band height for the size, never over 480 rows.
  const int32_t rows = std::min({gain * 127 / 32 + 10, 480, std::max(areaHeight, 0)});
  const int32_t top = BandTop(area.top, areaHeight, rows, HBaseImgParam::GetEcgPos(sn));
  return HImgRect{area.left, top, area.right, top + rows};
}

int32_t HRealEcgImg::BandTop(int32_t areaTop, int32_t areaHeight, int32_t rows, float fromTop) {
  const float pos = std::clamp(fromTop, 0.0f, 1.0f);
  const auto base = static_cast<int32_t>(pos * static_cast<float>(areaHeight - rows % 2) +
                                         static_cast<float>(areaTop - rows / 2));
  return std::clamp(base - kHighestRow, areaTop, std::max(areaTop, areaTop + areaHeight - rows));
}

int32_t HRealEcgImg::DrawnArea() const {
  const int32_t current = HBaseImgParam::GetInstance()->GetCurEcgSn();
  if (HBaseImgParam::GetEcgParam(current) && IsShown(current)) return current;
  for (int32_t n = 0; n < HBaseImgParam::GetEcgCount(); ++n)
    if (const int32_t sn = HBaseImgParam::GetEcgSn(n); IsShown(sn)) return sn;
  return -1;
}

void HRealEcgImg::Restart(int32_t sn) {
  if (!m_post || !HBaseImgParam::GetEcgParam(sn)) return;
  m_post->ResetArea(sn);
  const HImgRect area = HBaseImgParam::GetEcgRect(sn);
  if (area.right > area.left && area.bottom > area.top) m_post->ShowBlank(area, LayOut(sn, area));
}

void HRealEcgImg::Start(int32_t) {
  m_range = TImgPageRange{};
  for (int32_t n = 0; n < HBaseImgParam::GetEcgCount(); ++n) Restart(HBaseImgParam::GetEcgSn(n));
}

int32_t HRealEcgImg::OnRequest(uint32_t message, intptr_t param) {
  if (message == kPageRangeRequest) {
    if (!param) return 1;
    m_range = *reinterpret_cast<const TImgPageRange*>(param);
    m_rangeArea = DrawnArea();
    if (m_post && m_rangeArea >= 0)
      m_post->RedrawRange(BandOf(m_rangeArea), m_range.StartPage, m_range.EndPage, m_rangeArea);
    return 1;
  }
  const auto sn = static_cast<int32_t>(param);
  if (message == 1035) Restart(sn);
  // Frozen, the trace is drawn again from the samples stored (shown again,
  // or laid out anew): the window the review stands at, else the newest.
  if (message == kRedrawRequest && m_post && HBaseImgParam::GetEcgParam(sn)) {
    Restart(sn);
    // No records at all (a file shown without them): the band is emptied
    // where the trace ran, which the area's blanking above need not cover.
    const bool ranged = m_range.EndPage != -1 && m_rangeArea == sn;
    if ((!ranged || !m_post->RedrawRange(BandOf(sn), m_range.StartPage, m_range.EndPage, sn)) &&
        !m_post->RedrawFromCine(BandOf(sn), sn))
      m_post->ShowBlank(BandOf(sn), HTImgLeftAreas{});
  }
  return 1;
}

bool HRealEcgImg::HasData(bool) {
  HTImgBuffer* ring = HImgUpLoadBuffer::GetInstance().GetBuffer(TIMELINE_KIND_ECG);
  if (!ring) return false;
  ring->Lock();
  const bool any = ring->Available() > 0;
  ring->Unlock();
  return any;
}

bool HRealEcgImg::Step() {
  HTImgBuffer* ring = HImgUpLoadBuffer::GetInstance().GetBuffer(TIMELINE_KIND_ECG);
  if (!ring || ring->BlockSize() != kRecordBytes) return false;
  ring->Lock();
  const bool got = ring->Read(m_record.data(), 1);
  ring->Unlock();
  if (!got) return false;
  // The frames' clock starts again with a new live period (a mode change):
  // a record stamped before the newest one begins the ECG cine anew, so
  // that a freeze finds the records of one period, in the frames' order.
  const uint32_t stamp = GetLE32(m_record.data());
  // The records go into the cine of the area whose trace is drawn (the
  // scanned picture's), so that a trace frozen beside another picture keeps
  // its own.
  const int32_t sn = DrawnArea();
  const int32_t channel = HBaseImgParam::EcgCineOf(sn >= 0 ? sn : HBaseImgParam::GetInstance()->GetCurEcgSn());
  if (HCineMemoryAccess cine(CINE_KIND_ECG, channel); cine && stamp < m_lastStamp && !cine->IsStanding()) cine->Reset();
  m_lastStamp = stamp;
  StoreLine(CINE_KIND_ECG, channel, m_record.data(), kRecordBytes);
  if (m_post && sn >= 0) {
    const HImgRect band = BandOf(sn);
    if (band.bottom > band.top && m_post->BuildColumn(m_record.data(), band, sn, 1)) m_post->DrawAndAdvance(band, sn);
  }
  return true;
}
