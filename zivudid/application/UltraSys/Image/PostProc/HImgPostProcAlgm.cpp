#include "zivudid/application/UltraSys/Image/PostProc/HImgPostProcAlgm.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "pal/HMonotonicClock.h"
#include "src/kernel/HProjectOption.h"
#include "zivudid/application/UltraSys/Image/Algm/HAMImgAlgm.h"
#include "zivudid/component/ultrasys/src/algorithm/HBackFile.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HFrameKeeper.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgDisplayRenderer.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgGlobals.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgCmd.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgTool.h"
#include "zivudid/component/ultrasys/src/algorithm/tools/HImgTools.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {

constexpr int32_t kDispTimeOption = 37;
constexpr int32_t kPostZoomArea = 4;
constexpr size_t kPostLine = BC_LINE_BYTES;

HOperationSystem::HMonotonicClock& PostClock() { return HOperationSystem::GetMonotonicClock(); }

}  // namespace

// ------------------------------------------------------------------ common

HImgPostProcAbstract::HImgPostProcAbstract(bool cine) : m_cine(cine) {
  for (std::vector<uint8_t>& picture : m_colour) picture.assign(BC_PICTURE_BYTES, 0);
}

HImgPostProcAbstract::~HImgPostProcAbstract() = default;

void HImgPostProcAbstract::Restart() {
  m_storedLines = 0;
  m_lastFrameNumber = 0;
  m_displays = 0;
  m_startMs = PostClock().NowMs();
}

void HImgPostProcAbstract::CopyLines(intptr_t request) {
  if (auto* size = reinterpret_cast<int32_t*>(request)) *size = -1;
}

HBcFrameGeometry HImgPostProcAbstract::Geometry(const HBeImgRecord& R, int32_t area) {
  const HBcFePara& fe = HFeImgParam::GetInstance().m_Bc;
  const HBcAreaFrames* frames = BcAreaFrames(area);
  HBcFrameGeometry g;
  g.frontEndLines = fe.BLineCount;
  g.frontEndColourLines = fe.CLineCount;
  // The area never reads lines the front end does not send.
  g.firstLine = R.lineRange.first == kNoScanLine ? 0 : R.lineRange.first;
  g.lastLine = std::min<int32_t>(R.lineRange.last, fe.BLineCount - 1);
  g.TakeColourWindow(R.colourWindow.firstLine, R.colourWindow.lastLine);
  g.colourSamples = R.colourSampleCount;
  g.colourMapMode = R.colourMapMode;
  g.colourOn = R.colourOn;
  g.scanKind = R.scanKind;
  if (frames) {
    g.groupSize = frames->groupSize;
    g.anySubFrame = frames->anySubFrame;
    g.wantedSubFrame = frames->wantedSubFrame;
  }
  // One plane of a biplane probe: the frames of the other are not shown.
  if (const int32_t plane = HBaseImgParam::GetBcPlaneFrames(area); plane != 0) {
    g.anySubFrame = false;
    g.wantedSubFrame = plane;
  }
  g.roiFirstLine = fe.RoiFirstLine;
  g.roiLastLine = fe.RoiLastLine;
  g.roiFirstSample = fe.RoiFirstSample;
  g.roiLastSample = fe.RoiLastSample;
  return g;
}

bool HImgPostProcAbstract::FetchFrame(HBeImgRecord& R, int32_t area, int32_t cineKind, int32_t cineIndex,
                                      int32_t index) {
  HBcAreaFrames* frames = BcAreaFrames(area);
  if (!frames) return false;
  if (!FetchBcFrame(*frames, Geometry(R, area), cineKind, cineIndex, index, area, m_cine, m_fetched)) return false;
  m_lastFrameNumber = frames->lastFrameNumber;
  for (size_t i = 0; i < R.subFrameIndex.size(); ++i) R.subFrameIndex[i] = frames->subFrameIndex[i];
  return true;
}

HZoomInput HImgPostProcAbstract::ZoomInput(const HBeImgRecord& R) const {
  return ZoomInputOf(R, m_cine);
}

HColourSmoothing HColourSmoothing::Of(const HBeImgRecord& R) {
  const HBePostParams::Block4& b = R.postParams.block4;
  HColourSmoothing s;
  s.on = b[0] != 0;
  s.iterations = std::clamp(static_cast<int32_t>(GetLE32(b.data() + 4)), 0, kMaxIterations);
  s.level = std::clamp(static_cast<int32_t>(GetLE32(b.data() + 8)), 0, HCPhaseSmoothAlgm::kLevels - 1);
  return s;
}

void HImgPostProcAlgmRealBC::SmoothColour(const HBeImgRecord& R, int32_t area) {
  const HColourSmoothing s = HColourSmoothing::Of(R);
  HBcAreaFrames* frames = BcAreaFrames(area);
  if (!s.on || !frames) return;
  std::vector<uint8_t>& lines = R.powerDisplay ? frames->power : frames->velocity;
  const HColourWindow& w = R.colourWindow;
  // Only what this frame brought is smoothed: the lines outside the box,
  // and the half of each line that (velocity, power) pairs leave unwritten,
  // hold earlier frames' values, which the smoothing's margins would read.
  const auto first = static_cast<int32_t>(w.firstLine), last = static_cast<int32_t>(w.lastLine);
  const bool pairs = !(R.colourSampleCount > 256 && R.colourSampleCount < 512);
  for (int32_t l = 0; l < BC_MAX_LINES; ++l) {
    uint8_t* line = lines.data() + static_cast<size_t>(l) * kPostLine;
    if (l < first || l > last)
      std::memset(line, 0, kPostLine);
    else if (pairs)
      std::memset(line + kPostLine / 2, 0, kPostLine / 2);
  }
  // The lines hold the box's samples from its first one where the converter
  // reads them so (a front end sending 512 samples or more), else at their
  // own places.
  const bool relative = R.colourSampleCount >= 512;
  m_phaseSmooth.SmoothRegion(lines.data(), static_cast<int32_t>(kPostLine), BC_MAX_LINES, w.firstSample, w.lastSample,
                             w.firstLine, w.lastLine, relative, s.iterations, s.level);
}

void HImgPostProcAbstract::ConvertColour(uint8_t* out1, uint8_t* out2, uint8_t* out3, HBeImgRecord& R,
                                         int32_t area) {
  HBcAreaFrames* frames = BcAreaFrames(area);
  if (!frames) return;
  m_dsc.ConvertColour(out1, out2, out3, &R, frames->velocity.data(), frames->variance.data(), frames->power.data());
}

namespace {
// One picture, one way to the screen: the frame's renderer when the screen
// lent it one (mirrored as the image's transform says), else surface 1 of
// the image tool. The colours are those of the record the picture is shown
// by, or the palette handed in.
void RenderPicture(const uint8_t* shown, const HZoomRect& zoomed, const HBeImgRecord& R, const HBeImgRecord& shownBy,
                   const HViewRect& where, bool area4, const uint32_t* own = nullptr) {
  // Colour over B: the 7-bit B picture and the flow codes, through the
  // display map; B alone keeps its 8 bits, through the whole grey palette.
  const uint32_t* palette = own ? own : R.colourOn ? shownBy.displayMap.data() : shownBy.grayPalette.data();
  HImgDisplayRenderer* renderer = HImgDisplayRenderer::GetInstance();
  const HImgRect source{zoomed.left, zoomed.top, zoomed.right, zoomed.bottom};
  const HImgRect destination{where.left, where.top, where.right, where.bottom};
  if (renderer->DrawWithoutTarget([&] {
        HImgTools::HImgDisplayOutput::GetInstance().ShowImage(shown, source, destination, palette, 800,
                                                              false, false, 0.0f);
      }))
    return;
  const HViewRect zoom{zoomed.left, zoomed.top, zoomed.right, zoomed.bottom};
  // The engine keeps the turn in radians; the screen turns by quarters.
  const auto quarters = static_cast<int32_t>(std::lround(R.rotation / (3.1415926 / 2)));
  renderer->Render(shown, zoom, where, palette, 800, R.mirrorH != 0, R.mirrorV != 0, 1.0f, false, area4, quarters);
}
}  // namespace

void HImgPostProcAbstract::Render(const HBeImgRecord& R, int32_t area, bool area4, const HBeImgRecord* own) {
  const HBeImgRecord& shownBy = own ? *own : R;
  const HViewRect& window = shownBy.imageRect;
  ++m_rendered;
  int32_t twin[4];
  const bool hasTwin = !area4 && HBaseImgParam::GetBcTwin(area, twin);
  // The twin shows the same conversion at the same size: the window's
  // width and height are the picture window's.
  const HViewRect twinWindow = hasTwin ? HViewRect{twin[0], twin[1], twin[0] + R.imageRect.Width(),
                                                   twin[1] + R.imageRect.Height()}
                                       : HViewRect{};
  if (hasTwin && HBaseImgParam::IsBcTwinByTrigger(area)) {
    // Each window stands on the last frame of its own trigger.
    const HBcAreaFrames* frames = BcAreaFrames(area);
    const uint8_t trigger = frames && frames->recordSize > 8 ? frames->recordCopy[8] : 0;
    if (trigger == 1 || trigger == 2)
      RenderPicture(std::as_const(m_dsc).Picture(), m_zoom, R, shownBy, trigger == 2 ? twinWindow : window, false);
    return;
  }
  // Read only: the converter then knows the picture still holds its last
  // conversion alone.
  RenderPicture(std::as_const(m_dsc).Picture(), m_zoom, R, shownBy, window, area4);
  if (!hasTwin || m_twin.empty()) return;
  // A twin with a grey map of its own draws the same picture through it, as
  // the area's display map would hold that grey.
  const HBeImgRecord* look = HBeImgParam::GetInstance()->GetRecord(HBaseImgParam::GetBcTwinLook(area));
  if (!look) {
    RenderPicture(m_twin.data(), m_zoom, R, shownBy, twinWindow, false);
    return;
  }
  std::array<uint32_t, 256> grey = look->grayPalette;
  if (R.colourOn) {
    grey = shownBy.displayMap;
    for (size_t i = 0; i < 128; ++i) grey[i] = shownBy.greyUnderColour ? look->grayPalette[2 * i] : 0;
  }
  RenderPicture(m_twin.data(), m_zoom, R, shownBy, twinWindow, false, grey.data());
}

void HImgPostProcAbstract::KeepTwin(int32_t area) {
  int32_t twin[4];
  if (!HBaseImgParam::GetBcTwin(area, twin)) {
    m_twin.clear();
    return;
  }
  const uint8_t* picture = std::as_const(m_dsc).Picture();
  m_twin.assign(picture, picture + DSC_PIXELS);
}

HBeImgRecord* HImgPostProcAbstract::ConversionRecord(int32_t area, HBeImgRecord* own) const {
  // Only review draws another area's cine; live pictures are their own.
  if (!m_cine || !own || area >= kPostZoomArea) return own;
  const int32_t source = HBaseImgParam::GetBcCineSource(area);
  return source == area ? own : HBeImgParam::GetInstance()->GetRecord(source);
}

void HImgPostProcAbstract::Redisplay(int32_t area) {
  HBeImgRecord* R = HBeImgParam::GetInstance()->GetRecord(area);
  HBeImgRecord* S = ConversionRecord(area, R);
  HBcAreaFrames* frames = BcAreaFrames(area);
  if (!R || !S || !frames || !R->active || !frames->frameReady || frames->recordSize <= 0) return;
  if (HBaseImgParam::IsBcOffScreen(area)) return;
  const HBcFrameGeometry g = Geometry(*S, area);
  if (!g.anySubFrame && g.wantedSubFrame != 0 && g.wantedSubFrame != frames->recordCopy[8]) return;
  // Frozen only: a live picture blends each frame into the one before,
  // and the next beat redraws both windows anyway.
  if (m_cine && area != kPostZoomArea && HBaseImgParam::IsBcTwinByTrigger(area)) RedisplayOtherTrigger(*R, *S, area);
  SpreadBcRecord(*frames, g, m_cine);
  PostProcess(m_colour[0].data(), m_colour[1].data(), m_colour[2].data(), *S, area);
  Render(*S, area, area == kPostZoomArea, R);
}

void HImgPostProcAbstract::RedisplayOtherTrigger(const HBeImgRecord& R, HBeImgRecord& S, int32_t area) {
  HBcAreaFrames* frames = BcAreaFrames(area);
  HScreenImg* screen = HBaseImgParam::GetBcScreenImg(S.imageId);
  int32_t twin[4];
  const int32_t size = frames->recordSize;
  if (!screen || !HBaseImgParam::GetBcTwin(area, twin) || size <= 8) return;
  // The last frame fetched draws the window of its trigger; each other
  // window is drawn from the frame its trigger's slot of the picture kept.
  const uint8_t last = frames->recordCopy[8];
  const std::vector<uint8_t> fetched(frames->recordCopy.begin(), frames->recordCopy.begin() + size);
  std::vector<uint8_t> other(static_cast<size_t>(size));
  for (int32_t slot = 0; slot < 2; ++slot) {
    if (slot + 1 == last) continue;
    screen->Lock();
    const bool held = screen->GetSlots() == 2 && screen->GetImageSize() == size &&
                      screen->ReadImage(other.data(), size, slot) && other[8] == slot + 1;
    screen->Unlock();
    if (!held) continue;
    std::copy(other.begin(), other.end(), frames->recordCopy.begin());
    SpreadBcRecord(*frames, Geometry(S, area), m_cine);
    PostProcess(m_colour[0].data(), m_colour[1].data(), m_colour[2].data(), S, area);
    Render(S, area, false, &R);
  }
  // The last fetched record stays the area's: it is drawn next, and the
  // next redraw starts from it again.
  std::copy(fetched.begin(), fetched.end(), frames->recordCopy.begin());
}

// -------------------------------------------------------------------- live

HImgPostProcAlgmRealBC::HImgPostProcAlgmRealBC()
    : HImgPostProcAbstract(false), m_work(BC_WORK_BYTES, 0), m_processed(m_work.data()) {
  // Three-direction scans persist the whole picture, not the lines.
  m_previousB.assign(BC_PICTURE_BYTES, 0);
}

namespace {
// A pass over the areas holds the back-end records and the shared imaging
// parameters, in that order, for its whole length.
class HAreaPassLock {
 public:
  HAreaPassLock() : be(HBeImgParam::GetInstance()), base(HBaseImgParam::GetInstance()) {
    be->Lock();
    base->Lock();
  }
  ~HAreaPassLock() {
    base->Unlock();
    be->Unlock();
  }
  HAreaPassLock(const HAreaPassLock&) = delete;
  HAreaPassLock& operator=(const HAreaPassLock&) = delete;
  HBeImgParam* const be;
  HBaseImgParam* const base;
};
}  // namespace

bool HImgPostProcAlgmRealBC::Process(const int32_t* request) {
  if (!request) return false;
  const int32_t imageId = request[0];
  HBeImgParam* be = HBeImgParam::GetInstance();
  HBaseImgParam* base = HBaseImgParam::GetInstance();
  be->Lock();
  base->Lock();
  bool shown = false;
  for (int32_t n = 0; n < base->GetActiveAreaCount(); ++n) {
    const int32_t area = base->GetActiveAreaId(n);
    HBeImgRecord* R = be->GetRecord(area);
    HBcAreaFrames* frames = BcAreaFrames(area);
    if (!R || !frames || !R->active || R->imageId != imageId) continue;
    if (!shown && !FetchFrame(*R, area, CINE_KIND_PRE_2D, imageId, -1)) continue;
    // An area without a display interval shows every frame.
    int32_t elapsed = 0;
    const bool due = frames->displayIntervalMs <= 0 ||
                     m_limiters[static_cast<size_t>(area)].IsDue(frames->displayIntervalMs, &elapsed);
    if (!due && frames->wantedSubFrame == 0) continue;
    m_area4 = area == kPostZoomArea;
    PostProcess(m_colour[0].data(), m_colour[1].data(), m_colour[2].data(), *R, area);
    if (area < kPostZoomArea) {
      WriteBack(*R, area);
      shown = true;
    }
    if (shown && !HBaseImgParam::IsBcOffScreen(area)) Display(*R, area);
    m_area4 = false;
  }
  base->Unlock();
  be->Unlock();
  // The anatomical M trace samples the picture just kept; the time-line
  // thread sweeps in what that gave.
  if (shown && g_bModeAM && HAMCapture::GetInstance().Capture() > 0) HRealImgCmd::GetInstance().PostRunTimeLine();
  return shown;
}

void HImgPostProcAlgmRealBC::StartKeeping(const int32_t* request) {
  if (!request) return;
  const HAreaPassLock lock;
  HBeImgParam* be = lock.be;
  HBaseImgParam* base = lock.base;
  // The frames acquired before the sweep stay out of it: a review or a save
  // of the sweep never starts on them.
  {
    HCineMemoryAccess acquired(CINE_KIND_PRE_2D, request[0]);
    m_nextKept = acquired && acquired->GetFrameCount() > 0 ? acquired->GetLastIndex() + 1 : 0;
    // The sweep's frames stay in the acquisition cine until they are kept.
    if (acquired) acquired->HoldFrom(m_nextKept);
  }
  for (int32_t n = 0; n < base->GetActiveAreaCount(); ++n) {
    const int32_t area = base->GetActiveAreaId(n);
    const HBeImgRecord* R = be->GetRecord(area);
    if (!R || !R->active || R->imageId != request[0] || area >= kPostZoomArea) continue;
    if (HCineMemoryAccess cine(CINE_KIND_2D, area); cine && !cine->IsStanding()) cine->Reset();
  }
}

bool HImgPostProcAlgmRealBC::Keep(const int32_t* request) {
  if (!request) return false;
  const int32_t imageId = request[0];
  const HAreaPassLock lock;
  HBeImgParam* be = lock.be;
  HBaseImgParam* base = lock.base;
  int32_t oldest = 0, newest = -1;
  {
    HCineMemoryAccess acquired(CINE_KIND_PRE_2D, imageId);
    if (acquired && acquired->GetFrameCount() > 0) {
      oldest = acquired->GetFirstIndex();
      newest = acquired->GetLastIndex();
    }
  }
  // Every frame, as the stitching takes every one; those the acquisition
  // let go before they were kept are gone.
  m_nextKept = std::max(m_nextKept, oldest);
  m_keepOnly = true;
  bool kept = false;
  for (; m_nextKept <= newest; ++m_nextKept) {
    bool fetched = false;
    for (int32_t n = 0; n < base->GetActiveAreaCount(); ++n) {
      const int32_t area = base->GetActiveAreaId(n);
      HBeImgRecord* R = be->GetRecord(area);
      if (!R || !BcAreaFrames(area) || !R->active || R->imageId != imageId || area >= kPostZoomArea) continue;
      const int32_t records = Geometry(*R, area).RecordsPerFetch();
      if (!fetched && !FetchFrame(*R, area, CINE_KIND_PRE_2D, imageId, m_nextKept + 1 - records)) break;
      fetched = true;
      PostProcess(m_colour[0].data(), m_colour[1].data(), m_colour[2].data(), *R, area);
      WriteBack(*R, area);
      kept = true;
    }
  }
  m_keepOnly = false;
  if (HCineMemoryAccess acquired(CINE_KIND_PRE_2D, imageId); acquired) acquired->HoldFrom(m_nextKept);
  return kept;
}

void HImgPostProcAlgmRealBC::PostProcess(uint8_t* out1, uint8_t* out2, uint8_t* out3, HBeImgRecord& R, int32_t area) {
  HBcAreaFrames* frames = BcAreaFrames(area);
  if (!frames) return;
  const HBcFrameGeometry g = Geometry(R, area);
  const int32_t weight = HFeImgParam::GetInstance().m_Bc.BPersistWeight;
  // The flow is smoothed once, as it is acquired: the display cine keeps
  // the smoothed lines, which review shows as they were drawn.
  if (g.colourOn) SmoothColour(R, area);
  if (!m_area4 && g.IsValid()) {
    const size_t bytes = static_cast<size_t>(g.Lines()) * kPostLine;
    // The second B copy, which the colour overlay compares against, keeps
    // the lines as acquired; the first is the enhancement's output (the
    // lines copied as they are while it is off or absent), so the lines are
    // read once, not copied and then enhanced in place.
    const int32_t samples = std::clamp<int32_t>(R.bSamplesPerLine, 1, static_cast<int32_t>(kPostLine));
    const bool blend = m_lastFrameNumber != 0;
    // Lines that neither the enhancement nor the persistence changes, with
    // no second copy beside them and the record's every line among them,
    // are read where they were spread: the work copy would only repeat them.
    const bool direct = !g.colourOn && g.Lines() == g.frontEndLines && (g.scanKind == 4 || !blend || weight == 0) &&
                        !m_enhancer.Enhances(g.Lines(), 0, samples - 1, static_cast<int32_t>(kPostLine),
                                             R.enhanceBlock.data());
    m_processed = direct ? frames->bLines.data() : m_work.data();
    if (!direct) {
      if (g.colourOn) std::memcpy(m_work.data() + bytes, frames->bLines.data(), bytes);
      m_enhancer.EnhanceFrame(m_work.data(), frames->bLines.data(), g.Lines(), 0, samples - 1,
                              static_cast<int32_t>(kPostLine), R.enhanceBlock.data());
    }
    if (g.scanKind != 4) PersistB(m_processed, m_previousB.data(), static_cast<int32_t>(bytes), weight, blend);
    // A frame only kept is written back from its lines; nothing draws its
    // picture.
    if (m_keepOnly) return;
    m_dsc.ConvertFrame(m_processed, &R);
    if (g.scanKind == 4) PersistB(m_dsc.Picture(), m_previousB.data(), BC_PICTURE_BYTES, weight, m_lastFrameNumber != 0);
    KeepTwin(area);
  }
  m_zoom = ZoomRectangle(ZoomInput(R));
  if (g.colourOn) ConvertColour(out1, out2, out3, R, area);
}

void HImgPostProcAlgmRealBC::WriteBack(const HBeImgRecord& R, int32_t area) {
  HBcAreaFrames* frames = BcAreaFrames(area);
  const HBcFrameGeometry g = Geometry(R, area);
  std::vector<uint8_t>& record = m_record;
  BuildWriteBack(*frames, g, m_processed, record);
  if (record.empty()) return;
  int32_t stored = -1;
  HRealCinePartition* partition = nullptr;
  {
    HCineMemoryAccess cine(CINE_KIND_2D, area);
    // Only a record of the display cine's own size is kept there.
    if (cine && static_cast<int32_t>(record.size()) == cine->GetFrameSize() &&
        cine->WriteFrame(record.data(), static_cast<int32_t>(record.size()), -1))
      stored = cine->GetLastIndex();
    partition = cine.Get();
  }
  if (stored >= 0) QueueBcSaveFrame(CINE_KIND_2D, area, stored);
  KeepShownRecord(area, area, partition, record.data(), static_cast<int32_t>(record.size()), g.scanKind == 4 ? 3 : 1);
}

void HImgPostProcAlgmRealBC::Display(const HBeImgRecord& R, int32_t area) {
  ++m_displays;
  if (m_displays <= 3) {
    // The first pictures after a start are not drawn; the time to the
    // first one can be shown instead.
    if (m_displays == 1 && HProjectOption::GetInstance().GetValue(kDispTimeOption))
      if (HRealImgTool* tool = HRealImgTool::GetInstance()) {
        char text[32];
        std::snprintf(text, sizeof text, "%d ms", static_cast<int32_t>(PostClock().NowMs() - m_startMs));
        const HImgRect where{8, 8, 160, 28};
        tool->DrawText(text, &where);
      }
    return;
  }
  Render(R, area, m_area4);
}

// -------------------------------------------------------------------- cine

HImgPostProcAlgmCineBC::HImgPostProcAlgmCineBC() : HImgPostProcAbstract(true), m_work(BC_WORK_BYTES, 0) {}

void HImgPostProcAlgmCineBC::ConvertStored(HBeImgRecord& R, int32_t area) {
  HBcAreaFrames* frames = BcAreaFrames(area);
  const HBcFrameGeometry g = Geometry(R, area);
  if (!frames || !g.IsValid()) return;
  std::memcpy(m_work.data(), frames->bLines.data(), 2 * static_cast<size_t>(g.Lines()) * kPostLine);
  m_dsc.ConvertFrame(m_work.data(), &R);
  KeepTwin(area);
  if (g.colourOn) ConvertColour(m_colour[0].data(), m_colour[1].data(), m_colour[2].data(), R, area);
  m_zoom = ZoomRectangle(ZoomInput(R));
}

bool HImgPostProcAlgmCineBC::Process(const int32_t* request) {
  if (!request) return true;
  const int32_t imageId = request[0];
  const int32_t index = request[1];
  const int32_t area = request[4];
  HBeImgParam* be = HBeImgParam::GetInstance();
  HBaseImgParam* base = HBaseImgParam::GetInstance();
  be->Lock();
  base->Lock();
  HBeImgRecord* R = be->GetRecord(area);
  // An area reviewing another's cine converts with that area's record: the
  // frames were scanned with it.
  HBeImgRecord* S = ConversionRecord(area, R);
  if (area == kPostZoomArea) {
    m_zoom = HZoomRect{};
  } else if (R && S && (R->active || S != R) && S->imageId == imageId) {
    if (S->scanKind == 4) {
      int32_t count = 0;
      {
        HCineMemoryAccess cine(CINE_KIND_2D, imageId);
        count = cine ? cine->GetFrameCount() : 0;
      }
      for (int32_t i = 0; i < 3; ++i) {
        const int32_t at = count == 3 ? i : index > 1 ? index - 2 + i : index;
        if (FetchFrame(*S, area, CINE_KIND_2D, imageId, at)) ConvertStored(*S, area);
      }
    } else if (FetchFrame(*S, area, CINE_KIND_2D, imageId, index)) {
      ConvertStored(*S, area);
    }
  }
  // A reviewed frame is no more drawn over what a display shows in an
  // off-screen area's place than a scanned one; an area shown only once the
  // layout places its window keeps the frame for the redraw that follows the
  // placing.
  if (R && S && (R->active || S == R) && (area == kPostZoomArea || !HBaseImgParam::IsBcOffScreen(area)))
    Render(*S, area, area == kPostZoomArea, R);
  base->Unlock();
  be->Unlock();
  return true;
}

void HImgPostProcAlgmCineBC::PostProcess(uint8_t* out1, uint8_t* out2, uint8_t* out3, HBeImgRecord& R, int32_t area) {
  HBcAreaFrames* frames = BcAreaFrames(area);
  const HBcFrameGeometry g = Geometry(R, area);
  if (!frames || !g.IsValid()) return;
  const size_t bytes = static_cast<size_t>(g.Lines()) * kPostLine;
  std::memcpy(m_work.data(), frames->bLines.data(), bytes);
  if (g.colourOn) std::memcpy(m_work.data() + bytes, m_work.data(), bytes);
  m_dsc.ConvertFrame(m_work.data(), &R);
  KeepTwin(area);
  m_zoom = ZoomRectangle(ZoomInput(R));
  if (g.colourOn) ConvertColour(out1, out2, out3, R, area);
}
