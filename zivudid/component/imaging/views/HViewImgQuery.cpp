#include "zivudid/component/imaging/views/HViewImgQuery.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "src/kernel/HObject.h"
#include "zivudid/application/UltraSys/Para/HParaFunctions.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/imaging/cine/HCinePartition.h"
#include "zivudid/component/imaging/cine/HCinePlayer.h"
#include "zivudid/component/imaging/image/HImg.h"
#include "zivudid/component/imaging/dispmode/HScanGeometryFill.h"
#include "zivudid/component/imaging/image/HAMImg.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/image/HImgQueryProxy.h"
#include "zivudid/component/imaging/image/HTimeLineImg.h"
#include "zivudid/component/imaging/image/HMarkValues.h"
#include "zivudid/component/imaging/views/HAMLineSet.h"
#include "zivudid/component/imaging/views/HMarkImgQuery.h"
#include "zivudid/component/imaging/views/HCineProgressGraph.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

namespace {

// A cine player as the progress graph reads it. Frames, the play range and
// the current frame are the player's own; the line is the partition's frames,
// and at least every frame the player walks: a partition that counts fewer
// (the B picture a spectrum stood beside, played on its own side) would
// hold the marker at the line's start while the frames run.
class HCinePlayerFace : public HViewCinePlayer {
 public:
  explicit HCinePlayerFace(const HCinePlayer* player) : m_player(player) {}
  int32_t GetCapacity() const override {
    const HCinePartition* partition = m_player->GetPartition();
    return partition ? std::max(partition->GetFrameCount(), m_player->GetDisplayLast()) : 0;
  }
  int32_t GetFirstFrame() const override { return m_player->GetDisplayFirst(); }
  int32_t GetLastFrame() const override { return m_player->GetDisplayLast(); }
  int32_t GetFrameCount() const override { return m_player->GetDisplayFrameCount(); }
  int32_t GetRegionStart() const override { return m_player->GetRangeStart(); }
  int32_t GetRegionEnd() const override { return m_player->GetRangeEnd(); }
  int32_t GetCurrentFrame() const override { return m_player->GetCurrent(); }
  // The player's next mark sets the range's end while its mark side is 1.
  bool IsAdjustingStart() const override { return m_player->GetMarkSide() == 0; }
  // Time-line players count in seconds, B players in frames.
  bool CountsInFrames() const override { return m_player->IsBCPlayer(); }
  int32_t GetPartitionKind() const override { return m_player->GetKindCode(); }
  int32_t GetCurrentTimeMs() const override { return static_cast<int32_t>(m_player->GetCurrentTime()); }
  int32_t GetTotalTimeMs() const override { return static_cast<int32_t>(m_player->GetTotalTime()); }

 private:
  const HCinePlayer* m_player;
};

// The mark values every image face reads from the image itself, looked up
// by id at every question, never kept. The id too is asked each time
// (GetImgId): a face over a proxy is kept by the proxy's address, and a
// later image's proxy may take the address of one that is gone. The B
// geometry is the one the overlays are converted with, so marks and picture
// agree even before the image's record holds a depth.
class HImgMarkFace : public HMarkImgQuery {
 public:
  explicit HImgMarkFace(int32_t imageId = 0) : m_imageId(imageId) {}
  int32_t GetImgId() const override { return m_imageId; }

  float GetPixelScale() const override {
    const HScanGeometry g = BGeometry();
    const double zoom = g.Zoom > 0 ? g.Zoom : 1.0;
    return g.PixelsPerSample > 0 ? static_cast<float>(g.SampleSpacing / g.PixelsPerSample / zoom) : 0.0f;
  }
  float GetDepth() const override {
    const HBCImg* b = BImage();
    if (!b) return 0;
    if (b->GetParaRec().depthValue > 0) return b->GetParaRec().depthValue;
    const HScanGeometry g = BGeometry();
    return static_cast<float>((g.StartDepth + g.SampleSpacing * g.SampleLast) / 10);
  }
  float GetStartDepth() const override { return static_cast<float>(BGeometry().StartDepth); }
  float GetSampleSpacing() const override { return static_cast<float>(BGeometry().SampleSpacing); }
  void GetLineSpan(int32_t& first, int32_t& last) const override {
    const HScanGeometry g = BGeometry();
    first = g.SampleFirst;
    last = g.SampleLast;
  }
  int32_t GetScanShape() const override {
    if (!BImage()) return -1;
    const HScanGeometry g = BGeometry();
    if (g.Trapezium) return 2;
    return g.ProbeType == 0 ? 1 : 0;
  }
  int32_t GetProbeCode() const override {
    const HBCImg* b = BImage();
    return b ? b->GetQueryProxy()->GetProbeId() : 0;
  }
  bool IsColorOn() const override {
    const HBCImg* b = BImage();
    return b && b->GetParaRec().colorMode != 0;
  }
  // The colour bar's ends, as the image's velocity scale last gave them
  // (the B picture's, or the colour M trace's).
  float GetColorScaleUpper() const override { return ColourScaleEnd(1); }
  float GetColorScaleLower() const override { return ColourScaleEnd(0); }
  int32_t GetTeeAngle() const override {
    const HBCImg* b = BImage();
    return b ? b->GetParaRec().teeProbeAngle : 0;
  }
  // The picture's flips and turn as its geometric transform shows it.
  bool IsLeftRightFlipped() const override {
    const HBCImg* b = BImage();
    return b && b->GetDispParaRec().transformFlags[0] != 0;
  }
  bool IsUpDownFlipped() const override {
    const HBCImg* b = BImage();
    return b && b->GetDispParaRec().transformFlags[1] != 0;
  }
  int32_t GetRotation() const override {
    const HBCImg* b = BImage();
    return b ? b->GetDispParaRec().transformSixth : 0;
  }
  HScanBox GetColorBox() const override {
    const HBCImg* b = BImage();
    if (!b) return {};
    const HBCImgParaRec& r = b->GetParaRec();
    if (r.cLineRange[1] > r.cLineRange[0] && r.cPointRange[1] > r.cPointRange[0]) {
      HScanBox box{r.cLineRange[0], r.cLineRange[1], r.cPointRange[0], r.cPointRange[1]};
      DisplayBoxToColourScan(b->GetImgIndex(), GetFeParaInfo().DisplayScale, box.startLine, box.endLine, box.nearDepth,
                             box.farDepth);
      return box;
    }
    // Until the front end lays the box out, it is where the engine colours.
    HBeImgParam* engine = HBeImgParam::GetInstance();
    HBeImgParamLock lock(engine);
    const HBeImgRecord* live = engine->GetRecord(b->GetImgIndex());
    if (!live) return {};
    const HColourWindow& w = live->colourWindow;
    return {w.firstLine, w.lastLine, w.firstSample, w.lastSample};
  }
  // The scan zoom's box, as its owner keeps it at every question: lines in
  // sixteenths, points of 480 over the depth shown, in scan lines and
  // samples here.
  HScanBox GetZoomBox() const override {
    if (!BImage()) return {};
    HObject asker;
    const auto lines = static_cast<uint32_t>(asker.SendMail(SCAN_ZOOM_PARAMETER_ID, SCAN_ZOOM_MAIL_BOX_LINES, 0, 0));
    const auto points = static_cast<uint32_t>(asker.SendMail(SCAN_ZOOM_PARAMETER_ID, SCAN_ZOOM_MAIL_BOX_POINTS, 0, 0));
    if (lines == 0 && points == 0) return {};
    const float spacing = GetSampleSpacing();
    const float mmPerPoint = GetDepth() * 10.0f / 479.0f;
    auto sample = [&](uint32_t point) {
      return spacing > 0 ? static_cast<int32_t>(std::lround(static_cast<float>(point) * mmPerPoint / spacing)) : 0;
    };
    return {LowSixteenthsToFloat(lines), HighSixteenthsToFloat(lines), sample(points & 0xFFFF),
            sample(points >> 16)};
  }
  float GetStoredMarkLinePos() const override {
    const HBCImg* b = BImage();
    return b ? b->GetParaRec().scanLineDepth : 0;
  }
  bool IsImgActive() const override {
    const HImg* image = Image();
    return image && image->IsActive();
  }
  float GetMLinePos() const override { return MMarkLine(Image()); }
  float GetPwLinePos() const override { return PwMarkValues(Image()).line; }
  float GetPwGateDepth() const override { return PwMarkValues(Image()).gateDepth; }
  float GetPwGateSize() const override { return PwMarkValues(Image()).gateSize; }
  int32_t GetPwAngle() const override { return PwMarkValues(Image()).angle; }
  float GetCwLinePos() const override { return CwMarkValues(Image()).line; }
  float GetCwGateDepth() const override { return CwMarkValues(Image()).gateDepth; }
  int32_t GetCwAngle() const override { return CwMarkValues(Image()).angle; }

 protected:
  const HImg* Image() const { return dynamic_cast<const HImg*>(FindObjectById(GetImgId())); }
  const HBCImg* BImage() const { return dynamic_cast<const HBCImg*>(Image()); }
  float ColourScaleEnd(size_t end) const {
    if (const HBCImg* b = BImage()) return b->GetDispParaRec().velocity[end];
    const auto* m = dynamic_cast<const HMImg*>(Image());
    return m ? m->GetDispParaRec().velocity[end] : 0;
  }
  HScanGeometry BGeometry() const {
    HScanGeometry g;
    if (const HBCImg* b = BImage()) FillScanGeometry(b->GetQueryProxy(), &g);
    return g;
  }

 private:
  int32_t m_imageId;
};

// What every face over a query proxy reads from it.
template <class Face>
class HProxyFace : public Face {
 public:
  template <class... Args>
  explicit HProxyFace(const HImgQueryProxy* proxy, Args... args) : Face(args...), m_proxy(proxy) {}
  bool IsCineEmpty() const override { return m_proxy->IsCineEmpty(); }
  bool IsLive() const override { return m_proxy->IsLive(); }
  bool IsCurrent() const override { return m_proxy->IsCurrent(); }
  int32_t GetRectX() const override { return m_proxy->GetRectX(); }
  int32_t GetRectY() const override { return m_proxy->GetRectY(); }
  int32_t GetRectHeight() const override { return m_proxy->GetRectHeight(); }
  int32_t GetRectWidth() const override { return m_proxy->GetRectWidth(); }
  int32_t GetImgId() const override { return m_proxy->GetImgId(); }
  int32_t GetImgType() const override { return m_proxy->GetImgType(); }
  const HImgQueryProxy* GetProxy() const { return m_proxy; }

 protected:
  const HImgQueryProxy* m_proxy;
};

// The image's query proxy as the views read it.
class HImgViewFace : public HProxyFace<HImgMarkFace> {
 public:
  explicit HImgViewFace(const HImgQueryProxy* proxy) : HProxyFace(proxy) {}
  // B images are numbered from 1 by their engine index.
  int32_t GetImageNumber() const override {
    const HImg* image = Image();
    return image && m_proxy->GetImgType() == IMG_PROXY_BC && image->GetImgIndex() >= 0 ? image->GetImgIndex() + 1 : 0;
  }
  // A biplane picture's plane: 0 the first, 1 the second, -1 none.
  int32_t GetPlane() const override {
    const auto* bc = dynamic_cast<const HBCImg*>(Image());
    if (!bc || bc->GetDualRole() < 3) return -1;
    return bc->GetDualRole() == 4 ? 1 : 0;
  }
  // The B/colour image's and the colour M trace's colour mode count as the
  // kinds do (0 off, 1 colour, 2 power, 3 and 4 tissue velocity and energy).
  int32_t GetColorKind() const override {
    if (const auto* bc = dynamic_cast<const HBCImgQueryProxy*>(m_proxy)) return bc->GetColorMode();
    const auto* m = dynamic_cast<const HMImgQueryProxy*>(m_proxy);
    return m ? m->GetColorMode() : 0;
  }
  bool IsTeqOn() const override {
    const auto* bc = dynamic_cast<const HBCImgQueryProxy*>(m_proxy);
    return bc && bc->IsTeqOn();
  }
  int32_t GetTissueDopplerMode() const override {
    const auto* pw = dynamic_cast<const HPwImgQueryProxy*>(m_proxy);
    return pw ? pw->GetTdiMode() : 0;
  }
  const HViewCinePlayer* GetCinePlayer() const override;
  bool IsCineReviewed() const override {
    const HImg* image = Image();
    return image && image->IsCineReviewed();
  }
};

// An image that answers no query proxy (the time-line strips), read from
// the image object itself.
class HImgObjectFace : public HImgMarkFace {
 public:
  explicit HImgObjectFace(const int32_t* imageId) : HImgMarkFace(*imageId) {}
  bool IsCineEmpty() const override { return !IsLive(); }
  bool IsLive() const override { return Read(&HImg::IsLive); }
  bool IsCurrent() const override { return Read(&HImg::IsCurrent); }
  int32_t GetRectX() const override { return Read(&HImg::GetRectX); }
  int32_t GetRectY() const override { return Read(&HImg::GetRectY); }
  int32_t GetRectHeight() const override { return Read(&HImg::GetRectHeight); }
  int32_t GetRectWidth() const override { return Read(&HImg::GetRectWidth); }
  int32_t GetImgType() const override {
    const HImg* image = Image();
    return image ? image->GetImgType() : -1;
  }

 private:
  template <class T>
  T Read(T (HImg::*get)() const) const {
    const HImg* image = Image();
    return image ? (image->*get)() : T{};
  }
};

// The anatomical M image's proxy, with the image's line set as the views
// read it: the lines come from the image whenever asked.
class HAMImgViewFace : public HProxyFace<HAMImgQuery> {
 public:
  explicit HAMImgViewFace(const HAMImgQueryProxy* proxy) : HProxyFace(proxy), m_amProxy(proxy) {}
  const HAMViewLineSet* GetLineSet() const override {
    const HAMImg* image = m_amProxy->GetAMImage();
    if (!image) return nullptr;
    FillViewLineSet(image->GetLineSet().ToInfo(), m_points, m_set);
    return &m_set;
  }
  float GetZoom() const override {
    const HAMImg* image = m_amProxy->GetAMImage();
    return image ? image->GetHeightScale() : 1.0f;
  }
  bool GetTimeMark() const override { return m_amProxy->GetTimeMark(); }

 private:
  const HAMImgQueryProxy* m_amProxy;
  mutable HAMViewLineSet m_set;
  mutable double m_points[HAnatomicMMarkModelPack::kLines][6] = {};
};

template <class Face, class Source>
const Face* FaceOf(const Source* source) {
  static std::map<const Source*, std::unique_ptr<Face>> faces;
  std::unique_ptr<Face>& face = faces[source];
  if (!face) face = std::make_unique<Face>(source);
  return face.get();
}

const HViewCinePlayer* HImgViewFace::GetCinePlayer() const {
  const HImg* image = Image();
  // The image knows its player by its own small interface; only a cine
  // player behind it has frames to show.
  const auto* player = image ? dynamic_cast<const HCinePlayer*>(image->GetCinePlayer()) : nullptr;
  return ViewCinePlayerOf(player);
}

}  // namespace

const HViewCinePlayer* ViewCinePlayerOf(const HCinePlayer* player) {
  return player ? FaceOf<HCinePlayerFace>(player) : nullptr;
}

const HViewImgQuery* QueryViewImage(int32_t imageId, uint16_t kind) {
  if (imageId == 0) return nullptr;
  HObject asker;
  const auto* proxy = reinterpret_cast<const HImgQueryProxy*>(asker.SendMail(imageId, IMG_MAIL_QUERY_PROXY, kind, 0));
  if (!proxy) {
    // Images without a proxy of any kind are read directly; an image that
    // refused this kind, and any other object, has no face.
    if (!dynamic_cast<const HImg*>(FindObjectById(imageId))) return nullptr;
    if (kind != IMG_PROXY_OWN && asker.SendMail(imageId, IMG_MAIL_QUERY_PROXY, IMG_PROXY_OWN, 0)) return nullptr;
    static std::map<int32_t, int32_t> ids;
    return FaceOf<HImgObjectFace>(&ids.emplace(imageId, imageId).first->second);
  }
  if (const auto* face = dynamic_cast<const HViewImgQuery*>(proxy)) return face;
  if (const auto* am = dynamic_cast<const HAMImgQueryProxy*>(proxy)) return FaceOf<HAMImgViewFace>(am);
  return FaceOf<HImgViewFace>(proxy);
}

const HImgQueryProxy* ImgQueryProxyOf(const HViewImgQuery* face) {
  if (const auto* wrapper = dynamic_cast<const HImgViewFace*>(face)) return wrapper->GetProxy();
  if (const auto* am = dynamic_cast<const HAMImgViewFace*>(face)) return am->GetProxy();
  return dynamic_cast<const HImgQueryProxy*>(face);
}
