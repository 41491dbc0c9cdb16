/*
 * Moves the two B pictures of a dual layout sideways until they meet, and puts them back when they
 * no longer fit together. OnMail turns the switch mails and the changes of layout, freeze and scan
 * values into state and calls Evaluate. That chooses between TryMerge, which checks the conditions
 * for a first join, Merge, which works the shifts out again, and Unmerge. m_on is what was asked
 * for and m_merged what has been done, so the switch can be on while the pictures stand apart.
 * m_moved remembers the pair last joined.
 */
#include "zivudid/component/imaging/image/HBImgMergeCtrl.h"

#include <cmath>

#include "src/kernel/HStateMails.h"
#include "zivudid/application/UltraSys/Para/HDepth.h"
#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/application/UltraSys/Para/HScanModePara.h"
#include "zivudid/application/UltraSys/SysCtrl/HChangeCollector.h"
#include "zivudid/application/UltraSys/SysCtrl/HDscCoefParam.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/image/HBackendControllers.h"
#include "zivudid/component/imaging/image/HBeGeomTransPara.h"
#include "zivudid/component/imaging/image/HImg.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgRecord.h"
#include "zivudid/component/ultrasys/src/algorithm/HDispModeInfo.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

namespace b_merge {
// The B pictures' values whose change may part the pair.
constexpr int32_t kDepth = HDepth::kTargetMailId, kScanRange = B_SCAN_RANGE_CHANGED,
                  kLineDensity = B_LINE_DENSITY_CHANGED, kSameWidth = B_SAME_WIDTH_CHANGED, kSteer = B_STEER_CHANGED,
                  kScanMode = HScanModePara::kTargetMailId;
constexpr int32_t kGeometry = HBeGeomTransPara::kGeometryParaId;
// The constructor and the destructor walk this same list, so subscriptions and their removal stay
// in step. A mail added here also needs a case in OnMail, or it goes to the base class.
constexpr int32_t kBSenderMails[] = {kDepth, kScanRange, kGeometry, kSameWidth, kSteer, kScanMode, kLineDensity};
constexpr float kUnitTolerance = 0.0001f, kSpanTolerance = 0.001f;
}  // namespace b_merge

// Two pictures can meet side by side when neither is zoomed or turned by a quarter and both stand
// the same way round.
bool HBImgMergeCtrl::Matches(const Geometry& a, const Geometry& b) {
  using namespace b_merge;
  if (std::fabs(a.zoom - 1.0f) > kUnitTolerance || std::fabs(b.zoom - 1.0f) > kUnitTolerance) return false;
  const auto quarter = [](int32_t degrees) { return degrees == 90 || degrees == 270; };
  if (quarter(a.rotation) || quarter(b.rotation)) return false;
  // A half turn is both flips: what counts is how each picture stands.
  const bool ra = a.rotation == 180, rb = b.rotation == 180;
  // A picture turned by 180 without flips gives true for both directions, and so does an unturned
  // one with both flips, so these two match.
  return (a.flipH != ra) == (b.flipH != rb) && (a.flipV != ra) == (b.flipV != rb);
}

// The spans are counted in scan lines, the widths in pixels. Unequal spans, or a picture wider
// than its view, return without setting apply.
HBImgMergeCtrl::Shifts HBImgMergeCtrl::ShiftsOf(float spanA, float spanB, float scannedWidth, int32_t viewWidth) {
  using namespace b_merge;
  Shifts s;
  if (std::fabs(spanA - spanB) > kSpanTolerance) return s;
  const auto o = static_cast<int32_t>(scannedWidth);
  if (viewWidth < o) return s;
  // Each picture stands centred in its view: half the gap closes it.
  s.apply = true;
  // The 0.5 before each cast rounds halves away from zero, so both shifts have the same size. A
  // view of 501 and a picture of 400 leave 101: the second gets 51 and the first -51.
  s.second = static_cast<int32_t>((viewWidth - o) * 0.5 + 0.5);
  s.first = static_cast<int32_t>((o - viewWidth) * 0.5 - 0.5);
  return s;
}

HBImgMergeCtrl::HBImgMergeCtrl(HObject* parent) : HObject(parent, kObjectId) {
  using namespace b_merge;
  for (int32_t mail : {DISP_MODE_MAIL_CHANGING, DISP_MODE_CHANGED_MAIL, FREEZE_MAIL_ANNOUNCE})
    SubscribeMail(mail, DISP_MODE_CONTEXT_ID);
  for (int32_t mail : kBSenderMails) SubscribeMail(mail, B_TRANSMITTER_ID);
  SubscribeMail(PROBE_EXAM_MAIL_APPLIED, IMAGING_SYSTEM_ID);
}

// Must undo the constructor's subscriptions one for one, sender included.
HBImgMergeCtrl::~HBImgMergeCtrl() {
  using namespace b_merge;
  for (int32_t mail : {DISP_MODE_MAIL_CHANGING, DISP_MODE_CHANGED_MAIL, FREEZE_MAIL_ANNOUNCE})
    UnsubscribeMail(mail, DISP_MODE_CONTEXT_ID);
  for (int32_t mail : kBSenderMails) UnsubscribeMail(mail, B_TRANSMITTER_ID);
  UnsubscribeMail(PROBE_EXAM_MAIL_APPLIED, IMAGING_SYSTEM_ID);
}

void HBImgMergeCtrl::OnMail(HMessage& record) {
  using namespace b_merge;
  const uint8_t op = ParaOpOf(record);
  switch (record.mailId) {
    case kKeyMail:
      if (op == ParaOp::kQuery) {
        record.result = m_on;
        return;
      }
      // Both step codes flip the switch, whatever number comes with them. Operations other than
      // these, set and query leave without a result.
      if (op == ParaOp::kStepUpBy || op == ParaOp::kStepDownBy) SetOn(!m_on);
      else if (op == ParaOp::kSet) SetOn(record.data != 0);
      else return;
      record.result = m_on;
      return;
    case kQueryMail:
      record.result = m_on;
      return;
    case kRestoreMail:
      if (op != ParaOp::kPublish) return;
      // With m_merged cleared, Evaluate goes through TryMerge and its full checks. If data is 0,
      // Unmerge returns at once and no shift is sent.
      m_merged = false;
      m_on = record.data != 0;
      Report(m_on);
      Evaluate(record.mailId);
      return;
    case FREEZE_MAIL_ANNOUNCE:
      // The switch as it stood at the freeze comes back at the thaw: on before the freeze and
      // turned off while frozen, it is on again afterwards.
      if (record.data != 0) {
        m_savedOn = m_on;
      } else {
        m_on = m_savedOn;
        Report(m_on);
        m_suppressed = false;
      }
      Evaluate(record.mailId);
      return;
    case DISP_MODE_MAIL_CHANGING:
      // The layout is on its way from here until the changed mail, and Evaluate does nothing while
      // this is set.
      m_suppressed = true;
      return;
    case DISP_MODE_CHANGED_MAIL:
      m_suppressed = false;
      Evaluate(record.mailId);
      return;
    case kGeometry:
      // The first geometry mail heard while SetShifts runs uses up its mark and stops here;
      // evaluated, it could lead to Merge and shift the pair again.
      if (m_ownChange) {
        m_ownChange = false;
        return;
      }
      Evaluate(record.mailId);
      return;
    case kDepth: case kScanRange: case kLineDensity: case kSameWidth: case kSteer: case kScanMode:
    case PROBE_EXAM_MAIL_APPLIED:
      // A new scan value or probe also ends a pending suppression, so the pair is judged at once.
      m_suppressed = false;
      Evaluate(record.mailId);
      return;
    default:
      HObject::OnMail(record);
  }
}

// The switch is published before the pictures move. Setting the state it already has still
// evaluates the pair again.
void HBImgMergeCtrl::SetOn(bool on) {
  m_on = on;
  Report(m_on);
  m_suppressed = false;
  Evaluate(kKeyMail);
}

void HBImgMergeCtrl::Reset() {
  // m_savedOn is cleared too, or the next thaw could bring the switch back.
  m_on = m_savedOn = false;
  Report(false);
  if (m_merged) Unmerge(Images());
}

void HBImgMergeCtrl::Report(bool on) {
  PublishMail(kChangedMail, ParaOp::kPublish, on ? 1 : 0);
  HChangeCollector::Record(HIdentifiableVariant(GetObjectId(), kChangedMail, ParaOp::kPublish, on ? 1 : 0));
}

bool HBImgMergeCtrl::IsDualB(int32_t code) { return code == 4625 || code == 4626 || code == 4643 || code == 4644; }

// Tells a missing mode record from a layout that isn't dual: for the first Evaluate does nothing,
// for the second it takes a join back.
bool HBImgMergeCtrl::HasModeRecord() {
  return SendMail(DISP_MODE_CONTEXT_ID, DISP_MODE_MAIL_RECORD, 0, 0) != 0;
}

int32_t HBImgMergeCtrl::ModeCode() {
  const auto* info = reinterpret_cast<const HDispModeInfo*>(SendMail(DISP_MODE_CONTEXT_ID, DISP_MODE_MAIL_RECORD, 0, 0));
  return info ? info->modeId : 0;
}

// Gives an empty pair outside the dual layouts or under another kind of parent, so callers test
// the pointers.
HBImgMergeCtrl::Pair HBImgMergeCtrl::Images() {
  Pair pair;
  const auto* owner = dynamic_cast<const HBackendControllers*>(GetParent());
  const int32_t code = ModeCode();
  if (!owner || !IsDualB(code)) return pair;
  // The first dual pair shows B images 1 and 2, the second 3 and 4.
  const int32_t base = code >= 4643 ? 2 : 0;
  pair.first = owner->GetBImageAt(base);
  pair.second = owner->GetBImageAt(base + 1);
  return pair;
}

const HBCImgQueryProxy* HBImgMergeCtrl::Proxy(const HBCImg* image) { return image ? image->GetQueryProxy() : nullptr; }

HBImgMergeCtrl::Geometry HBImgMergeCtrl::GeometryOf(const HBCImg& image) {
  Geometry g;
  if (const HBeGeomTransPara* t = image.GetGeomTrans()) {
    const HGeomTransValue& r = t->GetRecord();
    // The stored scale counts only while the zoom is active: a scale of 2 left over with the zoom
    // off reads as 1 and doesn't prevent a join.
    g.zoom = r.values[HBeGeomTransPara::kZoomActive] ? r.scale : 1.0f;
    g.rotation = r.values[HBeGeomTransPara::kRotation];
    g.flipH = r.flags[0] != 0;
    g.flipV = r.flags[1] != 0;
  }
  return g;
}

bool HBImgMergeCtrl::Widened(const HBCImgQueryProxy& p) { return p.IsTrapezoid(); }
bool HBImgMergeCtrl::Empty(const HBCImgQueryProxy& p) { return p.IsCineEmpty(); }
bool HBImgMergeCtrl::ColourOn(const HBCImgQueryProxy& p) { return p.GetColorMode() != 0; }
bool HBImgMergeCtrl::Steered(const HBCImgQueryProxy& p) { return p.GetBSteer() != 0; }
// Only TryMerge asks this here, so a guide shown after the join doesn't part the pictures by
// itself.
bool HBImgMergeCtrl::Blocked(const HBCImgQueryProxy& p) { return p.IsGuideShown(); }

// Compared exactly: with another depth or line count the pictures differ in scale, and structures
// would not run on across the seam.
bool HBImgMergeCtrl::ScannedAlike(const HBCImgQueryProxy& a, const HBCImgQueryProxy& b) {
  return a.GetProbeType() == b.GetProbeType() && a.GetDepth() == b.GetDepth() &&
         a.GetLineCount() == b.GetLineCount() && a.GetScanLineValue() == b.GetScanLineValue();
}

// The width setting and the colour needn't belong to the same picture: sameWidth on the first and
// colour on the second is enough.
bool HBImgMergeCtrl::NarrowedByColour(const Pair& pair) {
  const HBCImgQueryProxy *a = Proxy(pair.first), *b = Proxy(pair.second);
  if (!a || !b) return false;
  const auto sameWidth = [](const HBCImg& image) { return image.GetParaRec().sameWidth != 0; };
  return (sameWidth(*pair.first) || sameWidth(*pair.second)) && (ColourOn(*a) || ColourOn(*b));
}

// Gives the width in screen pixels, or 0 when the size of a pixel isn't known. The image must have
// a query proxy.
float HBImgMergeCtrl::ScannedWidth(const HBCImg& image) {
  const HBCImgQueryProxy* p = image.GetQueryProxy();
  if (p->GetDepthScale() > 0.0f) {
    // A stored picture's record keeps the geometry it was scanned with.
    float first = 0, last = 0;
    p->GetDispLineRange(first, last);
    const float perPixel = p->GetPixelScale();
    return perPixel > 0 ? p->GetDepthScale() * (p->GetLinePitch() * (last - first)) / perPixel : 0.0f;
  }
  // A live picture's record holds none: the scan-conversion area that draws
  // it knows how wide it stands, in scan-image units that the window's
  // height scales onto the screen.
  const DscAreaParam& a = HDscCoefParam::GetInstance()->Area(p->GetConversionArea());
  // In a window half as high as DSC_HEIGHT the factor is 0.5, so an area width of 600 stands 300
  // pixels wide.
  const double areaScale = p->GetRectHeight() > 0 ? p->GetRectHeight() / static_cast<double>(DSC_HEIGHT) : 1.0;
  if (a.m_BGeometry == 1) return static_cast<float>(a.m_BWidth * areaScale);
  if (!(a.m_PixelSize > 0)) return 0.0f;
  // A fan is widest at its foot, the area's last row from its apex.
  const double radius = a.m_BGeometry == 0 ? a.m_BRadius : 0.0;
  const double reach = radius + DSC_HEIGHT * a.m_PixelSize;
  // This is the chord across the fan at its reach, turned into pixels. A reach of 200, a half span
  // of 30 degrees (held in radians) and a pixel size of 0.25 give 2 * 200 * 0.5 / 0.25 = 800
  // before areaScale.
  return static_cast<float>(2.0 * reach * std::sin(static_cast<double>(a.m_BHalfSpan)) / a.m_PixelSize * areaScale);
}

// mailId matters only for a pair already joined; before that, whichever mail comes leads to the
// same checks.
void HBImgMergeCtrl::Evaluate(int32_t mailId) {
  using namespace b_merge;
  if (m_suppressed || !HasModeRecord()) return;
  const Pair pair = Images();
  const bool two = pair.first && pair.second;
  // Stands before the test of the switch and leaves m_on alone, so a later mail can join the
  // pictures again once the colour or the width setting is gone.
  if (two && NarrowedByColour(pair)) {
    if (m_merged || m_on) Unmerge(pair);
    return;
  }
  if (!m_on) {
    Unmerge(pair);
    return;
  }
  if (!m_merged) {
    TryMerge(pair);
    return;
  }
  if (!two) {
    Unmerge(pair);
    return;
  }
  switch (mailId) {
    // The pictures may no longer come from equal scans. The switch stays on, so the next mail
    // reaches TryMerge, which joins them if they match again.
    case kScanRange: case kDepth: case kLineDensity: case PROBE_EXAM_MAIL_APPLIED:
      Unmerge(pair);
      return;
    case FREEZE_MAIL_ANNOUNCE: case DISP_MODE_CHANGED_MAIL: {
      const HBCImgQueryProxy *a = Proxy(pair.first), *b = Proxy(pair.second);
      // The views or the pair may be different now, so Merge works the shifts out anew.
      if (a->GetProbeType() == b->GetProbeType()) {
        Merge(pair);
        return;
      }
      // Pictures of two probes never join: the switch goes off and both
      // stand in their own views again. The picture the controls act on
      // too: nothing else on this road (a thaw, a layout change) would put
      // it back, and with the switch off no picture stands moved.
      m_merged = false;
      m_on = false;
      Report(false);
      SetShifts(pair.first, 0, pair.second, 0);
      return;
    }
    case kGeometry:
      if (Matches(GeometryOf(*pair.first), GeometryOf(*pair.second))) Merge(pair);
      else Unmerge(pair);
      return;
    case kSteer:
      // Steering in either picture parts the pair; steering that returns to 0 changes nothing
      // here.
      if (Steered(*Proxy(pair.first)) || Steered(*Proxy(pair.second))) Unmerge(pair);
      return;
    case kSameWidth: case kScanMode:
      // The width shown may have changed, so the shifts are worked out again, without TryMerge's
      // checks.
      Merge(pair);
      return;
    default:
      return;
  }
}

// A check that fails leaves m_on as it is, and later mails try again. The pointers are tested
// first because the checks after them dereference both images.
void HBImgMergeCtrl::TryMerge(const Pair& pair) {
  if (!pair.first || !pair.second) return;
  const HBCImgQueryProxy *a = Proxy(pair.first), *b = Proxy(pair.second);
  if (!a || !b || Widened(*a) || Widened(*b)) return;
  if (!Matches(GeometryOf(*pair.first), GeometryOf(*pair.second))) return;
  if (Empty(*a) || Empty(*b) || !ScannedAlike(*a, *b) || Blocked(*a) || Blocked(*b)) return;
  Merge(pair);
}

// Also runs for a pair already joined. The shifts are set as positions, not added as steps, so
// repeated calls don't pile up.
void HBImgMergeCtrl::Merge(const Pair& pair) {
  if (!pair.first || !pair.second) return;
  const HBCImgQueryProxy *a = Proxy(pair.first), *b = Proxy(pair.second);
  float a0 = 0, a1 = 0, b0 = 0, b1 = 0;
  a->GetDispLineRange(a0, a1);
  b->GetDispLineRange(b0, b1);
  // The first picture's width serves for both, since ShiftsOf moves them only when their line
  // spans agree.
  const Shifts s = ShiftsOf(a1 - a0, b1 - b0, ScannedWidth(*pair.first), a->GetRectWidth());
  // Set even when ShiftsOf gives no move: the pair then counts as joined and no new shift is sent
  // to it.
  m_merged = true;
  // Another pair moved before (the other dual layout) stands still again.
  if (m_moved.first && m_moved.first != pair.first) SetShifts(m_moved.first, 0, m_moved.second, 0);
  m_moved = pair;
  // The signs turn here: for a view of 500 and a picture of 400, ShiftsOf gives -50 and 50, and
  // the pictures are sent 50 and -50.
  if (s.apply) SetShifts(pair.first, -s.first, pair.second, -s.second);
}

void HBImgMergeCtrl::Unmerge(const Pair& pair) {
  // Nothing is sent for a pair that isn't joined, so Evaluate can call this on each mail while the
  // switch is off.
  if (!m_merged) return;
  if (!pair.first || !pair.second) {
    // Out of the dual layouts (single B, a one-dimensional mode) the moved
    // pictures would stand off their views' middle: the moves go back.
    m_merged = false;
    // The pair at hand is incomplete, so m_moved names the pictures. Its pointers come from an
    // earlier Merge, and those images must still exist.
    SetShifts(m_moved.first, 0, m_moved.second, 0);
    return;
  }
  const HBCImgQueryProxy *a = Proxy(pair.first), *b = Proxy(pair.second);
  // With an empty cine the pair stays marked as joined and keeps its shifts until a later mail.
  if (Empty(*a) || Empty(*b)) return;
  // Cleared before the shifts go out, so a mail heard meanwhile finds the pair parted.
  m_merged = false;
  SetShifts(pair.first, 0, pair.second, 0);
}

void HBImgMergeCtrl::SetShifts(HBCImg* first, int32_t a, HBCImg* second, int32_t b) {
  // The moves bring no transform change of their own; one heard while they
  // are made is theirs.
  m_ownChange = true;
  SetShift(first, a);
  SetShift(second, b);
  m_ownChange = false;
}

// shift is measured from the centred position, so 0 puts the picture back. A null image is passed
// over, and set lives only as long as this call.
void HBImgMergeCtrl::SetShift(HBCImg* image, int32_t shift) {
  if (!image) return;
  HImgParaQuery set{ParaOp::kSet, B_IMAGE_SHIFT_MAIL, shift, 0};
  SendMail(image->GetObjectId(), IMG_MAIL_QUERY, 0, reinterpret_cast<intptr_t>(&set));
}
