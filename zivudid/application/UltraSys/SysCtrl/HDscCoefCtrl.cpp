#include "zivudid/application/UltraSys/SysCtrl/HDscCoefCtrl.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include "pal/HTask.h"

#include "zivudid/application/UltraSys/SysCtrl/HDscCoefParam.h"
#include "zivudid/application/UltraSys/SysCtrl/HDscParamFacade.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"

namespace {

bool ValidArea(int32_t area) { return area >= 0 && area < HDscCoefParam::kAreas; }

class CacheBuilder {
 public:
  CacheBuilder& Int(int32_t v) {
    e.ints[static_cast<size_t>(e.intCount++)] = v;
    e.comparedInts = e.intCount;
    return *this;
  }
  // Kept with the entry but left out of the comparison.
  CacheBuilder& StoredInt(int32_t v) {
    e.ints[static_cast<size_t>(e.intCount++)] = v;
    return *this;
  }
  CacheBuilder& Float(float v) {
    e.floats[static_cast<size_t>(e.floatCount++)] = v;
    return *this;
  }
  HDscCacheEntry e;
};

}  // namespace

bool HDscCacheEntry::Matches(const HDscCacheEntry& other) const {
  if (intCount != other.intCount || floatCount != other.floatCount || comparedInts != other.comparedInts) return false;
  for (int32_t i = 0; i < comparedInts; ++i)
    if (ints[static_cast<size_t>(i)] != other.ints[static_cast<size_t>(i)]) return false;
  float sum = 0.0f;
  for (int32_t i = 0; i < floatCount; ++i)
    sum += static_cast<float>(std::fabs(static_cast<double>(floats[static_cast<size_t>(i)]) - other.floats[static_cast<size_t>(i)]));
  return static_cast<double>(sum) <= 1e-5;
}

HDscCoefCtrl* HDscCoefCtrl::GetInstance() {
  static HDscCoefCtrl instance;
  return &instance;
}

HDscCacheEntry HDscCoefCtrl::ScanInputs(int32_t area) const {
  const DscAreaParam& p = HDscCoefParam::GetInstance()->Area(area);
  HBeImgRecord* r = HBeImgParam::GetInstance()->GetRecord(area);
  CacheBuilder b;
  b.Int(p.m_BGeometry).Int(p.m_CGeometry).Int(r->bSamplesPerLine).Int(p.m_CSampleCount).Int(p.m_BLineCount).Int(p.m_CLineCount);
  b.StoredInt(r->imageRect.Width()).StoredInt(r->imageRect.Height());
  b.Float(p.m_BSteerAngle).Float(p.m_CSteerAngle).Float(p.m_BSpare).Float(p.m_BRadius).Float(p.m_CRadius);
  b.Float(p.m_BWidth).Float(p.m_CWidth).Float(p.m_BHalfSpan).Float(p.m_CHalfSpan).Float(p.m_Scale);
  // Where the samples lie: a new sound speed or colour decimation moves
  // them under the same pixels (the pixel size itself is followed through
  // the scale).
  b.Float(p.m_BSampleSpacing).Float(p.m_CSampleSpacing).Float(p.m_BStartDepth);
  b.Float(p.m_CStartDepth).Float(p.m_FaceOffset).Float(p.m_StartCircleShift).Float(p.m_Radii[0]).Float(p.m_Radii[1]);
  b.Float(p.m_LinePitch[0]).Float(p.m_LinePitch[1]).Float(p.m_SteerExtra);
  b.Float(p.m_BFrameLines[0]).Float(p.m_BFrameLines[1]);
  return b.e;
}

HDscCacheEntry HDscCoefCtrl::SpatialInputs(int32_t area) const {
  const DscAreaParam& p = HDscCoefParam::GetInstance()->Area(area);
  const HBSpatCompPara s = HBeImgParam::GetInstance()->GetBSpatCompPara(area);
  CacheBuilder b;
  b.Int(p.m_BGeometry).Int(s.m_DotPerLine).Int(s.m_BeforeLineCount).Int(s.m_LineCount).Int(s.m_nScanAngleNum);
  b.Float(p.m_BWidth).Float(p.m_BRadius).Float(p.m_BHalfSpan);
  for (int32_t i = 0; i < std::clamp(s.m_nScanAngleNum, 0, 3); ++i)
    b.Float(s.m_ScanAngle[i]).Float(s.m_SteerOffsetAngle[i]).Float(s.m_SteerOffsetDist[i]);
  return b.e;
}

HDscCacheEntry HDscCoefCtrl::TransformInputs(int32_t area) const {
  const DscAreaParam& p = HDscCoefParam::GetInstance()->Area(area);
  const HViewRect& d = HBeImgParam::GetInstance()->GetRecord(area)->imageRect;
  CacheBuilder b;
  b.Int(p.m_TransValue2).Int(p.m_TransValue1).Int(p.m_bMirrorH).Int(p.m_bMirrorV).Int(p.m_bKeepZoomWindow);
  b.Int(d.Height() == DSC_HEIGHT ? DSC_WIDTH : d.Width()).Int(d.Height()).Int(d.Width());
  b.Float(p.m_Rotation).Float(p.m_ZoomX).Float(p.m_ZoomY).Float(p.m_Scale);
  for (int32_t v : p.m_ScanWindow) b.Float(static_cast<float>(v));
  return b.e;
}

void HDscCoefCtrl::UpdateArea(int32_t area) {
  if (!ValidArea(area)) return;
  HBeImgParam* engine = HBeImgParam::GetInstance();
  HBeImgParamLock engineLock(engine);
  HDscCoefParam* params = HDscCoefParam::GetInstance();
  DscAreaParam& p = params->Area(area);
  if (!p.m_bChanged) return;
  bool scanRebuilt = false;
  bool rangeChanged = false;

  const int32_t spatType = engine->GetBSpatCompPara(area).m_SpatCompType;
  if (spatType == 1 || spatType == 2) {
    const HDscCacheEntry current = SpatialInputs(area);
    if (!current.Matches(m_spatialCache[static_cast<size_t>(area)])) {
      m_spatialCache[static_cast<size_t>(area)] = current;
      HBaseImgParam* base = HBaseImgParam::GetInstance();
      int32_t source = -1;
      for (int32_t n = 0; n < base->GetActiveAreaCount() && source < 0; ++n) {
        const int32_t other = base->GetActiveAreaId(n);
        if (other == area || !ValidArea(other) || params->IsChanged(other)) continue;
        if (SpatialInputs(other).Matches(current)) source = other;
      }
      if (source >= 0) CopySpatialTables(area, source);
      else RebuildSpatialTables(area);
    }
  }

  const HDscCacheEntry scan = ScanInputs(area);
  if (!scan.Matches(m_scanCache[static_cast<size_t>(area)])) {
    m_scanCache[static_cast<size_t>(area)] = scan;
    // A build the user stopped left a partial table: forget what it was
    // built for, so the next update of the area builds it again.
    if (!RebuildScanTables(area)) m_scanCache[static_cast<size_t>(area)] = HDscCacheEntry{};
    scanRebuilt = true;
  }

  const HLineRange lr = engine->GetLineRange(area);
  const HDscCacheEntry range = CacheBuilder().Int(static_cast<int32_t>(lr.firstLine)).Int(static_cast<int32_t>(lr.lastLine)).e;
  if (!range.Matches(m_rangeCache[static_cast<size_t>(area)])) {
    m_rangeCache[static_cast<size_t>(area)] = range;
    rangeChanged = true;
  }
  rangeChanged = rangeChanged || scanRebuilt;

  const HDscCacheEntry transform = TransformInputs(area);
  bool transformChanged = !transform.Matches(m_transformCache[static_cast<size_t>(area)]);
  if (transformChanged) m_transformCache[static_cast<size_t>(area)] = transform;
  if (transformChanged || rangeChanged) ApplyViewTransform(area);

  p.m_bChanged = 0;
  // The box's samples lie elsewhere once the area's spacing moved.
  HDscParamFacade::GetInstance()->FollowColourBox(area);
  const int32_t quarterTurns = static_cast<int32_t>(static_cast<double>(p.m_Rotation) * 2.0 / 3.1415926 + 0.1);
  const bool needed = p.m_bMirrorH || p.m_bMirrorV || p.m_bKeepZoomWindow || quarterTurns != 0;
  engine->SetTransformNeeded(area, needed ? 1 : 0);
}

void HDscCoefCtrl::ResetArea(int32_t area) {
  if (!ValidArea(area)) return;
  const size_t a = static_cast<size_t>(area);
  m_scanCache[a] = m_spatialCache[a] = m_transformCache[a] = m_rangeCache[a] = HDscCacheEntry{};
}

namespace {
// One table build on a thread of its own, beside the caller's.
class HTableBuildTask : public HOperationSystem::HTask {
 public:
  explicit HTableBuildTask(std::function<bool()> build) : m_build(std::move(build)) {}
  ~HTableBuildTask() override { Terminate(); }
  int32_t Run() override {
    m_completed = m_build();
    return 0;
  }
  // Runs the build here when no thread could be had; false when a stop
  // request cut it short.
  bool Finish() {
    if (!m_resumed) return m_build();
    Wait(HOperationSystem::PAL_WAIT_FOREVER);
    return m_completed;
  }
  void Start() { m_resumed = Resume() == HOperationSystem::PAL_OK; }

 private:
  std::function<bool()> m_build;
  bool m_resumed = false;
  bool m_completed = true;
};
}  // namespace

bool HDscCoefCtrl::RebuildScanTables(int32_t area) {
  HOperationSystem::HLockGuard tableLock(m_tableLock);
  const DscAreaParam& p = HDscCoefParam::GetInstance()->Area(area);
  const HBSpatCompPara s = HBeImgParam::GetInstance()->GetBSpatCompPara(area);
  bool completed = true;
  // The colour table depends on nothing the B builds make: it is built on
  // a second thread while they run, in a table object of its own.
  const int32_t colourKind = p.m_CGeometry;
  const bool colour = colourKind >= 0 && colourKind <= 2;
  const float colourAngle = colourKind == 1 ? p.m_CSteerAngle : 0.0f;
  HTableBuildTask colourBuild([this, colourKind, colourAngle, &p, area] {
    return m_colourTable.Build(colourKind, p.m_CLineCount, colourAngle, 1, area);
  });
  if (colour) colourBuild.Start();
  // Slots of one steering angle (all of them while compounding is off) get
  // the same table: a completed build serves the next slot of its angle.
  // Uncompounded, a linear or convex probe's frames are fired at the
  // image's own steering angle (a phased probe's B is never steered).
  const bool steerable = p.m_BGeometry == 0 || p.m_BGeometry == 1;
  const float steer = s.m_bSpatComp == 0 && steerable ? p.m_BSteerAngle : 0.0f;
  bool built = false;
  float builtAngle = 0.0f;
  auto buildB = [&](int32_t slot) {
    const float angle = s.m_ScanAngle[slot] + steer;
    if (!built || angle != builtAngle) {
      built = m_table.Build(p.m_BGeometry, p.m_BLineCount, angle, 0, area);
      builtAngle = angle;
      completed = built && completed;
    }
    m_table.PublishB(area, slot);
  };
  if (p.m_BGeometry == 1) {
    for (int32_t slot = 0; slot < DSC_B_SLOTS; ++slot) buildB(slot);
  } else if (p.m_BGeometry == 0 || p.m_BGeometry == 2) {
    // Steered sector builds clip to the unsteered footprint, so slot 1
    // (unsteered) comes first; a fan turned by the image's own steer, in
    // every slot, has its straight fan built first for the footprint.
    if (steer != 0.0f) completed = m_table.Build(p.m_BGeometry, p.m_BLineCount, 0.0f, 0, area) && completed;
    for (int32_t slot : {1, 0, 2}) buildB(slot);
  }
  if (colour) {
    completed = colourBuild.Finish() && completed;
    m_colourTable.PublishColour(area);
  }
  HBeImgParam::GetInstance()->SetDscUpdated(area, 1);
  return completed;
}

void HDscCoefCtrl::RebuildSpatialTables(int32_t area) {
  const DscAreaParam& p = HDscCoefParam::GetInstance()->Area(area);
  if (p.m_BGeometry == 0) m_spatial.BuildSector(p.m_BLineCount, area);
  else if (p.m_BGeometry == 1) m_spatial.BuildLinear(p.m_BLineCount, area);
  else return;
  m_spatial.Publish(area);
}

void HDscCoefCtrl::CopySpatialTables(int32_t area, int32_t from) {
  HBeImgParam* engine = HBeImgParam::GetInstance();
  const int32_t frames = std::clamp(engine->GetBSpatCompPara(area).m_nScanAngleNum, 0, DSC_B_SLOTS);
  for (int32_t s = 0; s < frames; ++s)
    if (const SpatCoefEntry* table = engine->GetSpatCompTable(from, s)) engine->SetSpatCompTable(area, table, SPAT_SLOT_ENTRIES, s);
}

void HDscCoefCtrl::ApplyViewTransform(int32_t area) {
  const DscAreaParam& p = HDscCoefParam::GetInstance()->Area(area);
  HBeImgRecord* r = HBeImgParam::GetInstance()->GetRecord(area);
  if (!p.m_bKeepZoomWindow) {
    // A zoom of 0 or less (never meant) shows the whole picture instead of
    // dividing by it.
    const float zx = p.m_ZoomX > 0 ? p.m_ZoomX : 1.0f;
    const float zy = p.m_ZoomY > 0 ? p.m_ZoomY : 1.0f;
    // The scan zoom's box is the whole picture the display zoom works in.
    const int32_t* w = p.m_ScanWindow;
    const bool scanZoom = w[2] > w[0] && w[3] > w[1];
    const float x0 = scanZoom ? static_cast<float>(w[0]) : 0.0f, y0 = scanZoom ? static_cast<float>(w[1]) : 0.0f;
    const float width = scanZoom ? static_cast<float>(w[2] - w[0]) : 800.0f;
    const float height = scanZoom ? static_cast<float>(w[3] - w[1]) : 480.0f;
    const float hx = width / 2 / zx;
    const float hy = height / 2 / zy;
    // The pans move the window's middle; the window stays on the picture.
    const int32_t wanted = static_cast<int32_t>(width / 2 - hx) + p.m_TransValue1;
    const int32_t within = std::clamp(wanted, 0, std::max(0, static_cast<int32_t>(width - 2 * hx)));
    const int32_t left = static_cast<int32_t>(x0) + within;
    r->viewShift = wanted - within;
    const int32_t top = static_cast<int32_t>(y0) +
                        std::clamp(static_cast<int32_t>(height / 2 - hy) + p.m_TransValue2, 0,
                                   std::max(0, static_cast<int32_t>(height - 2 * hy)));
    r->zoomWindow[0] = left;
    r->zoomWindow[1] = top;
    r->zoomWindow[2] = static_cast<int32_t>(static_cast<float>(left) + 2 * hx);
    r->zoomWindow[3] = static_cast<int32_t>(static_cast<float>(top) + 2 * hy);
  }
  r->mirrorH = p.m_bMirrorH ? 1 : 0;
  r->mirrorV = p.m_bMirrorV ? 1 : 0;
  r->rotation = p.m_Rotation;
}
