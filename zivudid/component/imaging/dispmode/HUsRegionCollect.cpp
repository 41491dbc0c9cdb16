#include "zivudid/component/imaging/dispmode/HUsRegionCollect.h"

#include <cmath>
#include <cstring>

#include "src/kernel/HObject.h"
#include "zivudid/component/imaging/dispmode/HCoordiConvert.h"
#include "zivudid/component/ultrasys/src/algorithm/HDispModeInfo.h"
#include "zivudid/component/imaging/dispmode/HModeObjects.h"
#include "zivudid/component/imaging/dispmode/HScanGeometryFill.h"
#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/component/imaging/image/HAMImg.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/image/HBeImgExamMode.h"
#include "zivudid/component/imaging/image/HImgQueryProxy.h"
#include "zivudid/component/imaging/image/HTimeLineImg.h"
#include "zivudid/component/ultrasys/src/algorithm/HAMSamplingParams.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

namespace {

const HImg* ImageOf(const HModeImage* slot) { return slot ? slot->GetImage() : nullptr; }
bool Shows(const HImg* image) { return image && !image->IsCineEmpty(); }

void CopyText(char (&to)[HUsRegion::kTextBytes], const char* from, size_t most) {
  std::memset(to, 0, sizeof to);
  if (from) std::memcpy(to, from, strnlen(from, most));
}

// What every region takes from its image: the area, the probe, the exam.
HUsRegion Area(const HImg& image, const char* probe, const char* exam) {
  HUsRegion r;
  r.flags = 1;
  r.minX = image.GetRectX();
  r.minY = image.GetRectY();
  r.maxX = r.minX + image.GetRectWidth() - 1;
  r.maxY = r.minY + image.GetRectHeight() - 1;
  CopyText(r.probeName, probe, 16);
  CopyText(r.examMode, exam, 32);
  return r;
}

bool BRegion(const HBCImg& image, const char* exam, HUsRegion& r) {
  const HBCImgQueryProxy* proxy = image.GetQueryProxy();
  if (!proxy) return false;
  r = Area(image, image.GetParaRec().probeName, exam);
  r.spatialFormat = 1;
  r.dataType = 1;
  r.unitsX = r.unitsY = 3;
  // The scale and the scan's top centre as the overlays and calipers
  // convert them.
  HScanGeometry g;
  FillScanGeometry(proxy, &g);
  HCoordiConvert convert(&g);
  const double mmPerPixel = convert.PixelsToDistance(1.0);
  if (!(mmPerPixel > 0) || !std::isfinite(mmPerPixel)) return false;
  r.deltaX = r.deltaY = mmPerPixel / 10.0;
  HPoint top;
  convert.ScanToScreenPoint((g.LineCount - 1) * 0.5, 0.0, &top);
  r.referenceX = top.x - r.minX;
  r.referenceY = top.y - r.minY;
  // The corner's distance from the reference pixel as it is: cut to whole
  // centimetres, a viewer's depth and lateral readouts would be off by up
  // to a centimetre.
  r.referenceValueX = r.referenceX * r.deltaX;
  r.referenceValueY = r.referenceY * r.deltaY;
  return true;
}

bool MRegion(const HMImg& image, const char* exam, HUsRegion& r) {
  const HMImgQueryProxy* proxy = image.GetQueryProxy();
  const int32_t height = image.GetRectHeight();
  if (!proxy || height <= 0) return false;
  r = Area(image, image.GetParaRec().probeName, exam);
  r.spatialFormat = 2;
  r.dataType = 1;
  r.unitsX = 4;
  r.unitsY = 3;
  // The strip shows the depth (over the zoom) from top to bottom.
  const float zoom = proxy->GetZoomFactor() > 0 ? proxy->GetZoomFactor() : 1.0f;
  const float mmPerPixel = 10.0f * proxy->GetDepthValue() / zoom / static_cast<float>(height);
  if (!(mmPerPixel > 0) || !std::isfinite(mmPerPixel)) return false;
  r.deltaX = proxy->GetSweepTime() / 1000.0;
  r.deltaY = mmPerPixel / 10.0;
  r.referenceY = -static_cast<int32_t>(proxy->GetZoomStartDepth() / mmPerPixel + 0.5f);
  r.referenceValueY = r.referenceY * r.deltaY;
  return true;
}

// The strips of the anatomical M image, one region for each active line
// in line order: the line's strip of the image, time along it as the strip
// sweeps (the trace's line period a column) and the line's length over the
// strip's height, as its axis shows them. The lines are drawn on the B
// image, whose probe they sample.
template <class Add>
void AMLineRegions(const HAMImg& image, const char* probe, const char* exam, Add add) {
  const HAnatomicMMarkModelPack& pack = image.GetLineSet();
  const HAMStrips strips = pack.Strips(image.GetHeightScale(), image.GetRectHeight());
  if (strips.height <= 0) return;
  const double msPerColumn = HAMSamplingParams::GetInstance().Get().linePeriod;
  for (int32_t i = 0; i < HAnatomicMMarkModelPack::kLines; ++i) {
    if (!pack.InStrip(i)) continue;
    const HAnatomicMMarkModel& line = pack.GetModel(i);
    const double mm = AMLineLength(line.length, line.points[0].x, line.points[0].y, line.points[1].x, line.points[1].y);
    HUsRegion r = Area(image, probe, exam);
    r.minY += strips.TopOf(i);
    r.maxY = r.minY + strips.height - 1;
    r.spatialFormat = 2;
    r.dataType = 1;
    r.unitsX = 4;
    r.unitsY = 3;
    r.deltaX = msPerColumn / 1000.0;
    r.deltaY = mm / strips.height / 10.0;
    add(mm > 0 && std::isfinite(mm), r);
  }
}

template <class Image>
bool SpectralRegion(const Image& image, uint16_t dataType, const char* exam, HUsRegion& r) {
  const auto* proxy = image.GetQueryProxy();
  const int32_t height = image.GetRectHeight();
  if (!proxy || height <= 0) return false;
  r = Area(image, image.GetParaRec().probeName, exam);
  r.spatialFormat = 3;
  r.dataType = dataType;
  r.unitsX = 4;
  r.unitsY = 7;
  const float span = proxy->GetVelocityMax() - proxy->GetVelocityMin();
  if (!(span > 0)) return false;
  r.deltaX = proxy->GetSweepTime() / 1000.0;
  r.deltaY = static_cast<double>(span) / height;
  // The row of the zero line: the top end of the scale above it.
  const double top = proxy->IsReversed() ? -proxy->GetVelocityMin() : proxy->GetVelocityMax();
  r.referenceY = static_cast<int32_t>(top / r.deltaY + 0.5);
  r.referenceValueY = r.referenceY * r.deltaY;
  return true;
}

}  // namespace

int32_t CollectUsRegions(const HDispModeInfo& info, const char* exam, HUsRegion* regions, int32_t capacity) {
  HUsRegion found[kMaxUsRegions + 8];
  int32_t n = 0;
  const auto add = [&](bool made, const HUsRegion& r) {
    if (!made) return;
    if (n < static_cast<int32_t>(std::size(found))) found[n] = r;
    ++n;
  };
  HUsRegion r;
  if (info.contrastShown) {
    // The contrast pair: both images, whatever their cines hold, marked as
    // the pair.
    for (const HModeImage* slot : info.contrastImg)
      if (const auto* b = dynamic_cast<const HBCImg*>(ImageOf(slot)); b && BRegion(*b, exam, r)) {
        r.pairFlag = 1;
        add(true, r);
      }
  } else {
    // B images in order, up to the first with nothing to show.
    for (int32_t i = 0; i < info.shown2DCount && i < 4; ++i) {
      const auto* b = dynamic_cast<const HBCImg*>(ImageOf(info.shown2D[i]));
      if (!Shows(b)) break;
      add(BRegion(*b, exam, r), r);
    }
  }
  for (int32_t i = 0; i < info.shownMCount && i < 4; ++i) {
    const auto* m = dynamic_cast<const HMImg*>(ImageOf(info.shownM[i]));
    if (!Shows(m)) break;
    add(MRegion(*m, exam, r), r);
  }
  if (info.amShown)
    if (const auto* am = dynamic_cast<const HAMImg*>(ImageOf(info.amImg)); Shows(am)) {
      const auto* b = info.shown2DCount > 0 ? dynamic_cast<const HBCImg*>(ImageOf(info.shown2D[0])) : nullptr;
      AMLineRegions(*am, b ? b->GetParaRec().probeName : nullptr, exam, add);
    }
  if (info.pwShown)
    if (const auto* pw = dynamic_cast<const HPwImg*>(ImageOf(info.pwImg)); Shows(pw))
      add(SpectralRegion(*pw, 3, exam, r), r);
  if (info.cwShown)
    if (const auto* cw = dynamic_cast<const HCwImg*>(ImageOf(info.cwImg)); Shows(cw))
      add(SpectralRegion(*cw, 4, exam, r), r);
  if (info.singleBShown)
    if (const auto* b = dynamic_cast<const HBCImg*>(ImageOf(info.singleBImg)); Shows(b)) add(BRegion(*b, exam, r), r);
  if (n > capacity || n > static_cast<int32_t>(std::size(found))) return -1;
  for (int32_t i = 0; i < n; ++i) regions[i] = found[i];
  return n;
}

bool WriteUsRegions(HElement* parent) {
  HObject asker;
  const auto* info = reinterpret_cast<const HDispModeInfo*>(asker.SendMail(DISP_MODE_CONTEXT_ID, DISP_MODE_MAIL_RECORD, 0, 0));
  if (!info) return false;
  const char* exam = FindObjectById(HBeImgExamMode::kObjectId)
                         ? reinterpret_cast<const char*>(
                               asker.SendMail(HBeImgExamMode::kObjectId, HBeImgExamMode::kNameMail, ParaOp::kQuery, 0))
                         : nullptr;
  HUsRegion regions[kMaxUsRegions];
  const int32_t n = CollectUsRegions(*info, exam, regions, kMaxUsRegions);
  return n >= 0 && WriteUsRegionList(parent, kUsRegionFileTag, regions, n);
}
