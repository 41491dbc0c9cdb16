/*
 * Trackball steps arrive as mails, become whole-line and whole-sample changes of a window, and are
 * stored back as fractions of the scan's bounds. Every change of the frame passes through
 * SetRoiValue(), which tells the parent, the change collector and one listener, in that order.
 * That listener starts or extends a settling period in the depth follower, which idle notices
 * drive to its end. The view find ties the parts together: it feeds the B scan's bounds to the
 * adjuster before it activates the finding, and again on long idle while active. The adjuster can
 * be deleted before the find, so the teardown paths check for it first.
 */
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeCaptureBox.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "src/kernel/HInputMails.h"
#include "src/kernel/HLoopMails.h"
#include "zivudid/application/UltraSys/SysCtrl/HChangeCollector.h"
#include "zivudid/component/VolumeAlgorithm/HVolumeGrid.h"
#include "zivudid/component/VolumeImaging/HVolumeParameter.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderGeometry.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderEngineAdapter.h"
#include "zivudid/component/imaging/dispmode/HScanGeometryFill.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/views/HViewImgQuery.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

// A null proxy and a proxy of another type both fail the cast, and g is then left as the caller
// had it.
bool BScanGeometry(HScanGeometry& g) {
  const auto* proxy = dynamic_cast<const HBCImgQueryProxy*>(ImgQueryProxyOf(QueryViewImage(B_TRANSMITTER_ID, IMG_PROXY_OWN)));
  if (!proxy) return false;
  FillScanGeometry(proxy, &g);
  return true;
}

bool ToVolumeScanGeometry(const HScanGeometry& g, HVolumeScanGeometry& out) {
  // Two lines are the least that leave a gap to divide by. The negated comparison also turns away
  // a NaN spacing, which "<= 0.0" would let through.
  if (g.LineCount < 2 || !(g.SampleSpacing > 0.0)) return false;
  HVolumeScanGeometry v;
  v.probeType = g.ProbeType;
  v.scale = static_cast<float>(g.SampleSpacing);
  // A B frame keeps one sample a picture row.
  v.lineSamples = HVolumeScanGeometry::kPictureRows;
  const double gaps = g.LineCount - 1;
  if (g.ProbeType == 0) {
    // Width per gap, then in samples: a width of 40 over 129 lines with a sample spacing of 0.05
    // gives 40 / 128 / 0.05 = 6.25 samples between lines.
    v.lineSpacing = static_cast<float>(g.LinearWidth / gaps / g.SampleSpacing);
  } else {
    v.lineSpacing = static_cast<float>(g.SectorAngle / gaps);
    // The apex distance counts from the first sample, so the start depth is added: (50 + 0) / 0.05
    // = 1000 samples.
    v.radiusSamples = static_cast<float>((g.RadiusOffset + g.StartDepth) / g.SampleSpacing);
  }
  // An infinite spacing passes the first test, hence the second. The result is built in v and
  // copied only after this point, which keeps out unchanged on failure.
  if (!(v.lineSpacing > 0.0F) || !std::isfinite(v.lineSpacing)) return false;
  out = v;
  return true;
}

namespace {
using namespace VolumeCaptureBoxMail;

// Half away from zero, then cut.
int32_t Round(float v) { return static_cast<int32_t>(v > 0.0F ? v + 0.5F : v - 0.5F); }

// The cast to 16 bits brings the sign back: data 0xFFFE0003 is a lateral step of 3 and an axial
// step of -2.
int16_t Low(intptr_t data) { return static_cast<int16_t>(static_cast<uint32_t>(data) & 0xFFFF); }
int16_t High(intptr_t data) { return static_cast<int16_t>((static_cast<uint32_t>(data) >> 16) & 0xFFFF); }

// One axis of a move of [a, b] by d within [begin, end].
int32_t MoveStep(int32_t d, int32_t a, int32_t b, int32_t begin, int32_t end) {
  // Without a step the frame stays put, even one lying outside the bounds, which the tests below
  // would otherwise pull in.
  if (d == 0) return 0;
  // The step is cut to the room left: [10, 30] moved by -15 with begin 0 moves by -10, so the
  // width of 20 is kept.
  if (a + d < begin) return begin - a;
  if (b + d > end) return end - b;
  return d;
}

// One axis of a resize by d: false (nothing changed) when refused.
bool SizeAxis(int32_t d, int32_t& a, int32_t& b, int32_t begin, int32_t end, int32_t minimum) {
  if (d == 0) return false;
  // Both edges move by d, so the size changes by twice the step. An edge at its bound stays there
  // while the other goes on: [2, 50] grown by 5 within [0, 128] becomes [0, 55].
  const int32_t nb = std::min(end, b + d), na = std::max(begin, a - d);
  // The minimum is capped by the extent, so a scan smaller than the minimum can still be filled.
  // With a minimum of 20, [40, 60] shrunk by 3 would be 14 wide and is refused.
  if (nb - na < std::min(minimum, end - begin)) return false;
  a = na;
  b = nb;
  return true;
}

// One axis of a refit: the frame [a, b] against the extent [lo, hi].
void FitAxis(float& a, float& b, float lo, float hi) {
  // The width is taken before either edge moves, since both shifts below restore it.
  const float w = b - a;
  if (a < lo) {
    a = lo;
    b = lo + w;
  }
  // A frame wider than the extent takes all of it; this is tested before the upper bound, where
  // sliding down by w would push a below lo.
  if (hi - lo < w) {
    a = lo;
    b = hi;
  } else if (b > hi) {
    b = hi;
    a = hi - w;
  }
}

// A frame narrower than the minimum share of the extent grows to it.
void KeepMinimum(float& f0, float& f1, float extent, float minimum) {
  // f0 and f1 are fractions, while extent and minimum share one measure. With extent 100 and
  // minimum 20, the frame 0.9 to 0.95 covers 5 and must grow to a share of 0.2.
  if (!(extent > 0.0F) || (f1 - f0) * extent >= minimum) return;
  const float a = minimum / extent;
  f1 = f0 + a;
  // Growth goes towards the end first and is pushed back when it overruns: 0.9 to 1.1 becomes 0.8
  // to 1.0.
  if (f1 > 1.0F) {
    f1 = 1.0F;
    f0 = std::max(0.0F, 1.0F - a);
  }
}
}  // namespace

// The curver gets the adjuster as its parent, so its change notices come back through
// OnChildNotify().
HRoiAdjuster::HRoiAdjuster(HObject* parent, int32_t id) : HObject(parent, id), m_curve(new IVoiCurver(this)) {}

// Values are in sizes of the box, the unit BendCurveOn() steps in. An unknown direction has an
// empty range, which pins the control point to the origin.
std::array<float, 4> HRoiAdjuster::ControlRange(int32_t direction) {
  switch (direction) {
    case 0: return {-1.0F, 0.0F, -0.4F, 0.4F};
    case 1: return {0.0F, 1.0F, -0.4F, 0.4F};
    case 2: return {-0.4F, 0.4F, 0.0F, 1.0F};
    case 3: return {-0.4F, 0.4F, -1.0F, 0.0F};
    case 4: case 5: return {-0.4F, 0.4F, -0.4F, 0.4F};
    default: return {0.0F, 0.0F, 0.0F, 0.0F};
  }
}

bool HRoiAdjuster::BendCurve(int32_t dx, int32_t dy) {
  HScanGeometry g;
  if (!BScanGeometry(g)) return false;
  // The direction is asked for at every step, so a bend follows the view the preview has at that
  // moment.
  const auto direction = static_cast<int32_t>(SendMail(VolumeRenderMail::kPreviewTransmitterId,
                                                       VolumeControls::kViewDirection.paraMail, VolumeParaOp::kQuery, 0));
  return BendCurveOn(g, direction, dx, dy);
}

bool HRoiAdjuster::BendCurveOn(const HScanGeometry& geometry, int32_t direction, int32_t dx, int32_t dy) {
  if (geometry.FlipX) dx = -dx;
  // The converter takes a pointer to non-const geometry, so it works on a copy and the caller's
  // scan stays as given.
  HScanGeometry g = geometry;
  HCoordiConvert convert(&g);
  const HCaptureWindow f = Window();
  struct Vec {
    double x = 0.0, y = 0.0;
  };
  const auto plane = [&](int32_t line, int32_t sample) {
    Vec v;
    convert.ScanToPhysical(static_cast<double>(line), static_cast<double>(sample), &v.x, &v.y);
    return v;
  };
  const auto distance = [](Vec a, Vec b) { return std::hypot(a.x - b.x, a.y - b.y); };
  const Vec tl = plane(f.left, f.top), tr = plane(f.right, f.top), bl = plane(f.left, f.bottom),
            br = plane(f.right, f.bottom);
  float scale[2] = {1.0F, 1.0F};
  HVolumeRenderEngineAdapter::Proportions(g.ProbeType, scale);
  const auto h = static_cast<float>(distance(bl, tl) * scale[1]);
  // A fan's rows differ in length with depth, so the mean of the top and bottom chords serves as
  // the width. On a linear scan the top edge alone is measured.
  const auto w = static_cast<float>(g.ProbeType == 0 ? distance(tr, tl) * scale[0]
                                                      : (distance(tr, tl) + distance(br, bl)) / 2.0);
  // A box of no size on the image gives no measure to step by.
  if (!(w > 0.0F) || !(h > 0.0F)) return false;
  const H3DCoordinate<float> before = m_curve->Value();
  const float curve[3] = {before.x, before.y, before.z};
  float x = 0.0F, y = 0.0F;
  // The step is applied to the control point as seen from this direction, not to the stored curve:
  // convert, step, clamp, convert back. A step of 10 on a width of 40 moves x by 0.25.
  HVolumeRenderEngineAdapter::CurveToControlPoint(curve, direction, x, y);
  x += static_cast<float>(dx) / w;
  y += static_cast<float>(dy) / h;
  const std::array<float, 4> r = ControlRange(direction);
  x = x < r[0] ? r[0] : (x > r[1] ? r[1] : x);
  y = y < r[2] ? r[2] : (y > r[3] ? r[3] : y);
  float next[3] = {0.0F, 0.0F, 0.0F};
  HVolumeRenderEngineAdapter::ControlPointToCurve(x, y, direction, next);
  m_curve->SetValue({next[0], next[1], next[2]});
  // The value is read back because clamping can swallow the step: in direction 1 a point already
  // at x = 1.0 pushed further right reports false.
  return !(m_curve->Value() == before);
}

void HRoiAdjuster::ResetCurve() { m_curve->SetValue({0.0F, 0.5F, 0.0F}); }

void HRoiAdjuster::OnChildNotify(HChildMessage& record) {
  // Notices of another kind, or without a record, are left to the base class.
  if (record.mailId != kVolumeParaPeers.changed || !record.data) {
    HObject::OnChildNotify(record);
    return;
  }
  const auto& notice = *reinterpret_cast<const HVolumeParaNotice*>(record.data);
  // Other parameter notices end here and are not passed on to the base class.
  if (notice.publishMail != kCurveChanged) return;
  PublishMail(kCurveChanged, 0, notice.value);
  // What draws the VOI's edge follows.
  HChangeCollector::Record(HIdentifiableVariant(GetObjectId(), kCurveChanged, 0, 0));
}

HCaptureWindow HRoiAdjuster::Window() const {
  const float w = static_cast<float>(m_bounds.lineEnd - m_bounds.lineBegin);
  const float h = static_cast<float>(m_bounds.sampleEnd - m_bounds.sampleBegin);
  const HVolumeRectF& f = m_roi.box;
  return {m_bounds.lineBegin + Round(f.left * w), m_bounds.sampleBegin + Round(f.top * h),
          m_bounds.lineBegin + Round(f.right * w), m_bounds.sampleBegin + Round(f.bottom * h)};
}

void HRoiAdjuster::StoreWindow(const HCaptureWindow& win) {
  const float w = static_cast<float>(m_bounds.lineEnd - m_bounds.lineBegin);
  const float h = static_cast<float>(m_bounds.sampleEnd - m_bounds.sampleBegin);
  // Empty bounds would mean dividing by zero, so the frame is left alone; callers compare the
  // stored value to learn whether anything changed.
  if (!(w > 0.0F) || !(h > 0.0F)) return;
  // Only the box is replaced. The scan extent must stay, as RefitToBounds() reads the frame's old
  // position from it.
  HVolumeRoi next = m_roi;
  next.box = {static_cast<float>(win.left - m_bounds.lineBegin) / w, static_cast<float>(win.top - m_bounds.sampleBegin) / h,
              static_cast<float>(win.right - m_bounds.lineBegin) / w,
              static_cast<float>(win.bottom - m_bounds.sampleBegin) / h};
  SetRoiValue(next);
}

void HRoiAdjuster::SetRoiValue(const HVolumeRoi& value) {
  // An equal value stops here, so nobody is told and the settling period does not start over.
  if (value == m_roi) return;
  // Stored before anyone is told: the notice carries the address of m_roi, and the listener's side
  // reads Window(). The notice itself lives on the stack, so a receiver must not keep its address.
  m_roi = value;
  HVolumeParaNotice notice{kRoiChanged, 0, reinterpret_cast<intptr_t>(&m_roi)};
  NotifyParent(kVolumeParaPeers.changed, 0, reinterpret_cast<intptr_t>(&notice));
  // What draws the box follows the change.
  HChangeCollector::Record(HIdentifiableVariant(GetObjectId(), kRoiChanged, 0, 0));
  if (m_listener) m_listener();
}

bool HRoiAdjuster::MoveFrame(int32_t dx, int32_t dy) {
  HCaptureWindow f = Window();
  // At a bound the frame slides up to it and stops; it never shrinks.
  const int32_t sx = MoveStep(dx, f.left, f.right, m_bounds.lineBegin, m_bounds.lineEnd);
  // The axes are cut separately, so a diagonal step against a side bound still slides the frame in
  // depth.
  const int32_t sy = MoveStep(dy, f.top, f.bottom, m_bounds.sampleBegin, m_bounds.sampleEnd);
  if (sx == 0 && sy == 0) return false;
  f.left += sx;
  f.right += sx;
  f.top += sy;
  f.bottom += sy;
  const HVolumeRoi before = m_roi;
  StoreWindow(f);
  return !(before == m_roi);
}

bool HRoiAdjuster::SizeFrame(int32_t dx, int32_t dy) {
  HCaptureWindow f = Window();
  // Symmetric about the centre; a step below the minimum size is refused
  // in that direction as a whole.
  bool accepted = SizeAxis(dx, f.left, f.right, m_bounds.lineBegin, m_bounds.lineEnd, kMinLines);
  // "|=" always evaluates the call, so the depth is sized even when the width has already been
  // accepted, and a refusal on one axis does not hold back the other.
  accepted |= SizeAxis(dy, f.top, f.bottom, m_bounds.sampleBegin, m_bounds.sampleEnd, kMinSamples);
  if (!accepted) return false;
  const HVolumeRoi before = m_roi;
  StoreWindow(f);
  // An accepted step can still change nothing: a frame filling its bounds and asked to grow is cut
  // back to the same edges.
  return !(before == m_roi);
}

void HRoiAdjuster::SetLineRange(int32_t first, int32_t last) {
  m_bounds.lineBegin = first;
  m_bounds.lineEnd = last + 1;
  RefitIfUsable();
}

void HRoiAdjuster::SetSampleRange(int32_t first, int32_t last) {
  m_bounds.sampleBegin = first;
  m_bounds.sampleEnd = last + 1;
  RefitIfUsable();
}

void HRoiAdjuster::SetRanges(int32_t firstLine, int32_t lastLine, int32_t firstSample, int32_t lastSample) {
  // Both ranges are set before the single refit, so the frame is never fitted to new lines
  // combined with old samples.
  m_bounds = {firstLine, firstSample, lastLine + 1, lastSample + 1};
  RefitIfUsable();
}

void HRoiAdjuster::RefitIfUsable() {
  const HVolumeRectF& f = m_roi.box;
  // The bounds are kept even when the refit is held back, so after one range alone has been given,
  // the call that brings the other refits to both.
  if (m_bounds.lineEnd > m_bounds.lineBegin && m_bounds.sampleEnd > m_bounds.sampleBegin && f.right - f.left > 0.0F &&
      f.bottom - f.top > 0.0F)
    RefitToBounds();
}

void HRoiAdjuster::RefitToBounds() {
  const HCaptureBounds& b = m_bounds;
  const float lambda = m_scale.lateral, s = m_scale.spacing, z0 = m_scale.startDepth;
  // The new extent in the measure of the scale: lines times the lateral scale, and depths counted
  // from the start depth.
  const HVolumeRectF e2{static_cast<float>(b.lineBegin) * lambda, z0 + static_cast<float>(b.sampleBegin) * s,
                        static_cast<float>(b.lineEnd) * lambda, z0 + static_cast<float>(b.sampleEnd) * s};
  const float w2 = e2.right - e2.left, h2 = e2.bottom - e2.top;
  const HVolumeRectF& e = m_roi.scan;
  const float w = e.right - e.left, h = e.bottom - e.top;
  HVolumeRectF f = m_roi.box;
  // When the old extent has no size there is no position to carry over; the fractions stay and
  // just the extent is replaced.
  if (w > 1e-5F && h > 1e-5F && w2 > 0.0F && h2 > 0.0F) {
    // Laterally the frame keeps its width and its offset from the centre;
    // axially it keeps its depths.
    const float c = (e.left + e.right) / 2.0F, c2 = (e2.left + e2.right) / 2.0F;
    float l = e.left + f.left * w - c + c2, r = e.left + f.right * w - c + c2;
    // Depths stay absolute: 10 to 30 of an extent of 40 is 0.25 to 0.75, and becomes 0.125 to
    // 0.375 when the extent grows to 80.
    float t = e.top + f.top * h, bt = e.top + f.bottom * h;
    FitAxis(l, r, e2.left, e2.right);
    FitAxis(t, bt, e2.top, e2.bottom);
    f = {(l - e2.left) / w2, (t - e2.top) / h2, (r - e2.left) / w2, (bt - e2.top) / h2};
  }
  // The minimum is turned into the extent's measure and capped at the lines there are, so the
  // share KeepMinimum() works out cannot exceed 1.
  KeepMinimum(f.left, f.right, w2, static_cast<float>(std::min(kMinLines, b.lineEnd - b.lineBegin)) * lambda);
  KeepMinimum(f.top, f.bottom, h2, static_cast<float>(std::min(kMinSamples, b.sampleEnd - b.sampleBegin)) * s);
  SetRoiValue({e2, f});
}

void HRoiAdjuster::OnMail(HMessage& record) {
  switch (record.mailId) {
    case kMoveFrame: MoveFrame(Low(record.data), High(record.data)); return;
    case kSizeFrame: SizeFrame(Low(record.data), High(record.data)); return;
    case kBendCurve: BendCurve(Low(record.data), High(record.data)); return;
    case kCurveMail:
      // The low byte of param picks the operation. The window parameter copies three floats into
      // the caller's buffer, which must have room for them; the rest is the curver's own protocol.
      if ((record.param & 0xFF) == kWindowParam) {
        if (record.data) {
          const H3DCoordinate<float> c = m_curve->Value();
          const float out[3] = {c.x, c.y, c.z};
          std::memcpy(reinterpret_cast<void*>(record.data), out, sizeof out);
        }
      } else {
        m_curve->OnMail(record);
      }
      return;
    case kResetCurve:
      ResetCurve();
      // After a reset the trackball is switched to the curve row, so the next steps bend the
      // curve; the find ignores this mail while inactive.
      SendMail(HVolumeScanViewFind::kObjectId, HVolumeScanViewFind::kCurveRowMail, 0, 0);
      return;
    case kRoiMail:
      if ((record.param & 0xFF) == kWindowParam) {
        // The record is filled whole, so a caller's leftovers never show.
        if (record.data) {
          const HCaptureWindow w = Window();
          std::memcpy(reinterpret_cast<void*>(record.data), &w, sizeof w);
        }
      } else if ((record.param & 0xFF) == VolumeParaOp::kQuery) {
        // A query returns the address of the live value, not a copy: it shows later changes and is
        // valid only as long as the adjuster.
        record.result = reinterpret_cast<intptr_t>(&m_roi);
      } else if ((record.param & 0xFF) == VolumeParaOp::kSet && record.data) {
        SetRoiValue(*reinterpret_cast<const HVolumeRoi*>(record.data));
      }
      return;
    default: HObject::OnMail(record);
  }
}

HCaptureDepthFollower::HCaptureDepthFollower(const HRoiAdjuster& adjuster, HOperationSystem::HMonotonicClock& clock,
                                             std::function<bool()> frozen)
    : m_adjuster(adjuster), m_monitor(clock, kSettleMs), m_frozen(std::move(frozen)), m_sender(nullptr, HObject::AutoId{}) {
  m_monitor.StoppedEvent().Subscribe(this, &HCaptureDepthFollower::PushSampleRange);
}

HCaptureDepthFollower::~HCaptureDepthFollower() {
  // Unsubscribed before the members go, so a change still settling is dropped with the follower.
  m_monitor.StoppedEvent().Unsubscribe(this, &HCaptureDepthFollower::PushSampleRange);
}

void HCaptureDepthFollower::OnFrameChanged() {
  // Changes at 0, 300 and 600 ms share one running period, so the range goes out once, no earlier
  // than 1100 ms.
  if (m_monitor.IsRunning())
    m_monitor.Touch();
  else
    m_monitor.Start();
}

void HCaptureDepthFollower::Deactivate() {
  // Nothing settling means nothing new to tell, so leaving an untouched box sends no range.
  if (!m_monitor.IsRunning()) return;
  m_monitor.Stop();
  PushSampleRange();
}

// The adjuster may be deleted by now, so its window must not be read here as PushSampleRange()
// would.
void HCaptureDepthFollower::Abandon() { m_monitor.Stop(); }

void HCaptureDepthFollower::PushSampleRange() {
  // A live image focuses by its own rules; the frame decides only a
  // frozen one's.
  if (!m_frozen || !m_frozen()) return;
  const HCaptureWindow w = m_adjuster.Window();
  m_range[0] = w.top;
  m_range[1] = w.bottom;
  // The mail carries the address of a member, so the two numbers outlive this call and LastRange()
  // can report them.
  m_sender.SendMail(kFocusObjectId, kFocusRangeMail, VolumeParaOp::kSet, reinterpret_cast<intptr_t>(m_range));
}

namespace {
// The finding of the capture box: the trackball's key (its left button)
// swaps moving and sizing; the curve row is chosen by mail only.
class HCaptureBoxFinding : public HImageViewFinding {
 public:
  using HImageViewFinding::HImageViewFinding;
  const char* GetClassName() const override { return "HCaptureBoxFinding"; }
  intptr_t RouteMailA(HMessage& record) override {
    // Both button mails return 1 without reaching the base class, active or not; the swap hangs on
    // the second of them alone.
    if (record.mailId == INPUT_MAIL_LEFT_BUTTON) return 1;
    if (record.mailId == INPUT_MAIL_LEFT_BUTTON + 1) {
      // From the curve row, index 2, the key goes back to moving.
      if (IsActive()) SelectFactor(GetFactorIndex() == 0 ? 1 : 0);
      return 1;
    }
    return HImageViewFinding::RouteMailA(record);
  }
};

bool BImageFrozen() {
  const HViewImgQuery* face = QueryViewImage(B_TRANSMITTER_ID, IMG_PROXY_OWN);
  // No image counts as not frozen, so no range is sent then.
  return face && !face->IsLive();
}
}  // namespace

HVolumeScanViewFind::HVolumeScanViewFind(HObject* parent, HRoiAdjuster& adjuster,
                                         HOperationSystem::HMonotonicClock& clock, int32_t id)
    : HObject(parent, id),
      m_adjuster(adjuster),
      m_adjusterObject(&adjuster),
      m_adjusterId(adjuster.GetObjectId()),
      m_finding(new HCaptureBoxFinding(this, kFindingId, B_TRANSMITTER_ID)),
      m_follower(adjuster, clock, BImageFrozen) {
  HFindingFactor factors[3];
  // The order matters: the key swaps indices 0 and 1, and the curve row mail selects index 2.
  factors[0] = {HRoiAdjuster::kObjectId, kMoveFrame, "SampleFramePosi", 1, nullptr, {}};
  factors[1] = {HRoiAdjuster::kObjectId, kSizeFrame, "SampleFrameSize", 2, nullptr, {}};
  factors[2] = {HRoiAdjuster::kObjectId, kBendCurve, "SampleFrameCurve", 4, nullptr, {}};
  ReadFindingSpeeds(factors[0], "MA_ViewFindingDrag_Param");
  ReadFindingSpeeds(factors[1], "MA_ViewFindingSize_Param");
  ReadFindingSpeeds(factors[2], "MA_ViewFindingDrag_Param");
  m_finding->SetFindingFactors(factors, 3);
  // The listener captures this find, so the destructor has to clear it while the adjuster still
  // exists.
  m_adjuster.SetChangeListener([this] { m_follower.OnFrameChanged(); });
  SubscribeMail(LOOP_MAIL_LONG_IDLE, ANY_SENDER);
}

HVolumeScanViewFind::~HVolumeScanViewFind() {
  UnsubscribeMail(LOOP_MAIL_LONG_IDLE, ANY_SENDER);
  // m_adjuster is a reference and dangles once the adjuster is deleted, so its id is looked up
  // before it is touched.
  if (!AdjusterGone()) m_adjuster.SetChangeListener(nullptr);
}

void HVolumeScanViewFind::FeedBounds() {
  HScanGeometry g;
  if (!BScanGeometry(g)) return;
  // The box is kept in the scan's lines and samples, the measure the
  // sweep's window is given in; axially it keeps its depths in mm, so a
  // new depth leaves it over the same tissue.
  const HCaptureScale scale{1.0F, g.SampleSpacing > 0.0 ? static_cast<float>(g.SampleSpacing) : 1.0F,
                            static_cast<float>(g.StartDepth)};
  const auto firstLine = static_cast<int32_t>(std::lround(g.LineFirst));
  const auto lastLine = static_cast<int32_t>(std::lround(g.LineLast));
  const HCaptureBounds& b = m_adjuster.Bounds();
  const HCaptureScale& held = m_adjuster.Scale();
  // Unchanged bounds leave the box as it is.
  if (b.lineBegin == firstLine && b.lineEnd == lastLine + 1 && b.sampleBegin == g.SampleFirst &&
      b.sampleEnd == g.SampleLast + 1 && held.lateral == scale.lateral && held.spacing == scale.spacing &&
      held.startDepth == scale.startDepth)
    return;
  // The scale goes first, because SetRanges() refits at once and measures the new extent with it.
  // A refit that changes the value also reaches the listener, so a new depth starts the settling
  // period too.
  m_adjuster.SetScale(scale);
  m_adjuster.SetRanges(firstLine, lastLine, g.SampleFirst, g.SampleLast);
}

void HVolumeScanViewFind::TakeTrackball() {
  FeedBounds();
  m_finding->Activate(B_TRANSMITTER_ID);
}

void HVolumeScanViewFind::GiveUpTrackball() {
  // The finding stops first, so no further trackball step can start a new settling period after
  // the follower has been closed.
  m_finding->Deactivate();
  if (AdjusterGone())
    m_follower.Abandon();
  else
    m_follower.Deactivate();
}

void HVolumeScanViewFind::Activate() {
  TakeTrackball();
  // Sent here because no assembly is involved; Assemble() takes the trackball without this notice.
  HChangeCollector::Record(HIdentifiableVariant(GetObjectId(), kAssembledMail, 0, 0));
}

void HVolumeScanViewFind::Deactivate() {
  GiveUpTrackball();
  HChangeCollector::Record(HIdentifiableVariant(GetObjectId(), kDisassembledMail, 0, 0));
}

// The assembly tells of these itself.
void HVolumeScanViewFind::Assemble() {
  m_assembled = true;
  TakeTrackball();
}

void HVolumeScanViewFind::Disassemble() {
  // A find that was never assembled is left alone, so a trackball taken through Activate() is not
  // given up here.
  if (!m_assembled) return;
  m_assembled = false;
  GiveUpTrackball();
}

void HVolumeScanViewFind::OnMail(HMessage& record) {
  switch (record.mailId) {
    case kSwitchMail:
      if (record.data == 0)
        Activate();
      else
        Deactivate();
      return;
    case kCurveRowMail:
      if (IsActive()) m_finding->SelectFactor(2);
      return;
    case LOOP_MAIL_LONG_IDLE:
      // The follower is served before the bounds are fed, so a period that has run out is judged
      // on the frame that rested, not on one refitted in the same idle notice.
      m_follower.OnIdle();
      // The scan takes a new depth's samples some frames after the depth
      // itself changed: the box follows whenever they differ.
      if (IsActive()) FeedBounds();
      return;
    default: HObject::OnMail(record);
  }
}
