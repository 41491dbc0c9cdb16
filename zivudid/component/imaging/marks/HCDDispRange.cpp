
#include "zivudid/component/imaging/marks/HCDDispRange.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/Para/HCScanPara.h"
#include "zivudid/application/UltraSys/Para/HFeHolderManager.h"
#include "zivudid/application/UltraSys/Para/HParaCtrl.h"
#include "zivudid/application/UltraSys/Para/HParaFunctions.h"
#include "zivudid/application/UltraSys/Para/HScanModePara.h"
#include "zivudid/application/UltraSys/Para/HTimeLineScanPara.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/application/UltraSys/SysCtrl/HFeNotifier.h"
#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/component/imaging/dispmode/HCoordiConvert.h"
#include "zivudid/component/imaging/dispmode/HScanGeometryFill.h"
#include "zivudid/component/imaging/image/HImg.h"
#include "zivudid/component/imaging/image/HImgQueryProxy.h"
#include "zivudid/component/imaging/marks/HMarkControls.h"
#include "zivudid/component/imaging/views/HViewImgQuery.h"

namespace {

constexpr int32_t kPwImage = 3813, kCwImage = 3814;
constexpr int32_t kMLineValue = 1912, kDLineValue = 1916, kGateDepthValue = 1917, kGateSizeValue = 1918;
constexpr int32_t kCwGateValue = 1984;
constexpr uint16_t kQuery = 9;
constexpr float kTolerance = 0.000001f;
// Before a mode is entered (so that the views it builds find the B image's
// line in place) and after (the entry resets the strip images it shows).
constexpr int32_t kModeMails[] = {2314, DISP_MODE_CHANGED_MAIL};
// The scan mode's new value; a link may begin or end with it.
constexpr int32_t kScanModeChanged = HScanModePara::kTargetMailId;
// The display states of plain B, one to four images.
constexpr int32_t kFirstBState = 0x1101, kLastBState = 0x1104;

// The line's limits in sixteenths and its step per count.
struct LineLimits {
  int32_t minimum, maximum, step;
};
LineLimits LineLimitsOf(const HScanGeometry& g) {
  const auto first = static_cast<int32_t>(g.LineFirst), last = static_cast<int32_t>(g.LineLast);
  return {first * 16, last * 16, StepOfRange(static_cast<int32_t>(g.LineLast - g.LineFirst + 0.5))};
}

float DepthOfSample(const HScanGeometry& g, int32_t sample) {
  return static_cast<float>((sample * g.SampleSpacing + g.StartDepth) / 10);
}

// Millimetres per screen pixel of the scan as it is shown.
double PixelScale(const HScanGeometry& g) {
  const double zoom = g.Zoom > 0 ? g.Zoom : 1.0;
  return g.PixelsPerSample > 0 ? g.SampleSpacing / g.PixelsPerSample / zoom : 0.0;
}

}  // namespace

HCDDispRange::HCDDispRange(HObject* parent) : HObject(parent, kObjectId) {
  m_lineRangeParam = new HCDispLineRange(this);
  m_pointRangeParam = new HCDispPointRange(this);
  m_lineParam = new HMDScanLine(this);
  m_gateSizeParam = new HPwSampleGateSize(this);
  m_gatePosParam = new HPwSampleGatePos(this);
  m_cwGateParam = new HCwGatePos(this);
  for (int32_t mail : kModeMails) SubscribeMail(mail, DISP_MODE_CONTEXT_ID);
  SubscribeMail(ADJUST_MAIL_FINISHED, ANY_SENDER);
  SubscribeMail(kScanModeChanged, ANY_SENDER);
}

HCDDispRange::~HCDDispRange() {
  UnsubscribeMail(kScanModeChanged, ANY_SENDER);
  UnsubscribeMail(ADJUST_MAIL_FINISHED, ANY_SENDER);
  for (int32_t mail : kModeMails) UnsubscribeMail(mail, DISP_MODE_CONTEXT_ID);
}

void HCDDispRangeAlarmee::OnTimer() {
  if (m_owner.GetAdjustState() != HCDDispRange::kIdle) m_owner.Settle();
}

void HCDDispRange::SetAdjustState(AdjustState state) {
  m_adjustState = state;
  // The cine save waits while the cursors are being adjusted.
  PublishMail(kAdjustStateMail, static_cast<uint16_t>(state), state);
}

void HCDDispRange::HoldChildren(bool on) {
  m_lineRangeParam->SetHold(on);
  m_pointRangeParam->SetHold(on);
  m_lineParam->SetHold(on);
  m_gateSizeParam->SetHold(on);
  m_gatePosParam->SetHold(on);
  m_cwGateParam->SetHold(on);
}

void HCDDispRange::BeginAdjust() {
  SetAdjustState(kAdjusting);
  m_settleTimer.Start(kSettleMicroseconds, false);
  HoldChildren(true);
}

void HCDDispRange::StartOrProlongAdjust() {
  if (m_adjustState == kIdle)
    BeginAdjust();
  else
    m_settleTimer.Start(kSettleMicroseconds, false);
}

void HCDDispRange::Settle() {
  if (m_adjustState == kIdle) return;
  SetAdjustState(kSettling);
  m_settleTimer.Stop();
  // What the holds kept back reaches the probe in one download.
  HFeParamFacade::BeginParaChange();
  HoldChildren(false);
  HFeParamFacade::EndParaChange();
  if (m_boxMoved) {
    m_boxMoved = false;
    if (SuspendsColourWhileBoxMoves()) PublishMail(kColourResumedMail, 0, 0);
  }
  SetAdjustState(kIdle);
}

float HCDDispRange::ClampGate(float centre, float length, float top, float bottom, float spacingMm) {
  return HPwSampleGatePos::ClampCentre(centre, length, top, bottom, spacingMm);
}

float HCDDispRange::SnapGateSize(float x) { return HPwSampleGateSize::kSizes[HPwSampleGateSize::Nearest(x, 1, 12)]; }

int32_t HCDDispRange::BImageId() const {
  const auto* proxy = reinterpret_cast<const HImgQueryProxy*>(
      const_cast<HCDDispRange*>(this)->SendMail(B_TRANSMITTER_ID, IMG_MAIL_QUERY_PROXY, IMG_PROXY_BC, 0));
  return proxy ? proxy->GetImgId() : 0;
}

bool HCDDispRange::Geometry(HScanGeometry& g, int32_t* probeId) const {
  const auto* proxy = reinterpret_cast<const HImgQueryProxy*>(
      const_cast<HCDDispRange*>(this)->SendMail(B_TRANSMITTER_ID, IMG_MAIL_QUERY_PROXY, IMG_PROXY_BC, 0));
  const auto* bc = dynamic_cast<const HBCImgQueryProxy*>(proxy);
  if (!bc) return false;
  FillScanGeometry(bc, &g);
  if (probeId) *probeId = bc->GetProbeId();
  return g.SampleSpacing > 0 && g.LineLast > g.LineFirst && g.SampleLast > g.SampleFirst;
}

bool HCDDispRange::EnsureSet() {
  if (m_set) return true;
  HScanGeometry g;
  if (!Geometry(g)) return false;
  // The line and the gate where the preset puts them (the middle line and
  // mid-depth without one); the gate length the preset gives it, else in
  // the middle of its range.
  m_lineParam->SetLines(static_cast<float>(g.LineFirst), static_cast<float>(g.LineLast));
  BoundBox(g);
  m_line = m_lineParam->GetDefaultValue();
  m_gateSize =
      SnapGateSize(m_gateSizeParam->PresetLengthOr((HPwSampleGateSize::kSizes[1] + HPwSampleGateSize::kSizes[12]) / 2));
  const float top = DepthOfSample(g, g.SampleFirst), bottom = DepthOfSample(g, g.SampleLast);
  m_gatePosParam->SetImageRange(top, bottom, static_cast<float>(g.SampleSpacing), m_gateSize);
  m_gateDepth = m_gatePosParam->DefaultCentre(bottom);
  m_cwGateDepth = ClampGate(m_cwGateParam->DefaultDepth(bottom), 0, top, bottom, static_cast<float>(g.SampleSpacing));
  m_cwGateProbe = kNoProbe;
  m_set = true;
  return true;
}

void HCDDispRange::StepLine(uint16_t op, intptr_t count) {
  HScanGeometry g;
  if (!EnsureSet() || !Geometry(g)) return;
  const LineLimits limits = LineLimitsOf(g);
  const int64_t delta = static_cast<int64_t>(count) * limits.step * (op == MARK_OP_STEP_UP ? 1 : -1);
  const auto line = static_cast<int32_t>(std::clamp<int64_t>(m_line + delta, limits.minimum, limits.maximum));
  if (line == m_line) return;
  m_line = line;
  SendLine();
  m_linkage.Changed(CD_SIDE_CURSOR, CD_QUANTITY_LINES);
}

void HCDDispRange::StepGate(HMessage& record, bool cw) {
  const uint16_t op = record.param & 0xFF;
  HScanGeometry g;
  int32_t probe = kNoProbe;
  if (!EnsureSet() || !Geometry(g, &probe)) return;
  const float top = DepthOfSample(g, g.SampleFirst), bottom = DepthOfSample(g, g.SampleLast);
  if (!cw) {
    // The gate parameter steps itself by the count's screen pixels of the
    // current image, inside the image.
    m_gatePosParam->SetImageRange(top, bottom, static_cast<float>(g.SampleSpacing), m_gateSize);
    m_gatePosParam->SetPixelScale(PixelScale(g));
    if (std::fabs(m_gatePosParam->GetValue() - m_gateDepth) >= kTolerance) m_gatePosParam->Place(m_gateDepth);
    m_gatePosParam->OnMail(record);
    const float depth = m_gatePosParam->GetValue();
    if (std::fabs(depth - m_gateDepth) < kTolerance) return;
    m_gateDepth = depth;
    SendToImage(kPwImage, kGateDepthValue, reinterpret_cast<intptr_t>(&m_gateDepth));
    m_linkage.Changed(CD_SIDE_CURSOR, CD_QUANTITY_DEPTH);
    return;
  }
  // A CW gate not yet placed on this probe's field steps from mid-depth.
  if (probe != m_cwGateProbe) SendCwGate();
  m_cwGateProbe = probe;
  // The count is in screen pixels of the current image. The CW gate is a
  // focus point: no length.
  const auto amount = static_cast<float>(static_cast<double>(record.data) * PixelScale(g) / 10);
  const float depth = ClampGate(m_cwGateDepth + (op == MARK_OP_STEP_UP ? amount : -amount), 0, top, bottom,
                                static_cast<float>(g.SampleSpacing));
  if (std::fabs(depth - m_cwGateDepth) < kTolerance) return;
  m_cwGateDepth = depth;
  SendCwGate();
  m_linkage.Changed(CD_SIDE_CURSOR, CD_QUANTITY_DEPTH);
}

void HCDDispRange::SendToImage(int32_t imageId, int32_t paraId, intptr_t value) {
  if (imageId == 0 || !FindObjectById(imageId)) return;
  HImgParaValue v{paraId, 0, value};
  SendMail(imageId, HolderMail::kZivudidDirect, 0, reinterpret_cast<intptr_t>(&v));
}

void HCDDispRange::SendLine() {
  // The probe fires the line the cursor shows: the M line in the modes that
  // trace one, else the Zivudid line.
  const auto scanMode = static_cast<int32_t>(SendMail(SCAN_MODE_PARAMETER_ID, HParaCtrl::kScanModeMail, kQuery, 0));
  HScanGeometry g;
  if (Geometry(g)) m_lineParam->SetLines(static_cast<float>(g.LineFirst), static_cast<float>(g.LineLast));
  m_lineParam->SetScanMode(scanMode);
  m_lineParam->Place(m_line);
  for (int32_t image : {kPwImage, kCwImage}) SendToImage(image, kDLineValue, m_line);
  for (int32_t image : {BImageId(), M_IMAGE_ID}) SendToImage(image, kMLineValue, m_line);
}

void HCDDispRange::SendGate() {
  // The probe samples where the gate is drawn.
  HFeParamFacade::BeginParaChange();
  HScanGeometry g;
  if (Geometry(g)) {
    m_gateSizeParam->SetImageSpan(DepthOfSample(g, g.SampleLast) - DepthOfSample(g, g.SampleFirst));
    m_gatePosParam->SetImageRange(DepthOfSample(g, g.SampleFirst), DepthOfSample(g, g.SampleLast),
                                  static_cast<float>(g.SampleSpacing), m_gateSize);
  }
  // Linked to the colour box, the gate is no longer than the box is deep.
  if (m_gateCap > 0) {
    float limits[2] = {std::min(HPwSampleGateSize::kDefaultMinimum, m_gateCap), m_gateCap};
    SendMail(HPwSampleGateSize::kObjectId, HPwSampleGateSize::kLimitsMail, 0, reinterpret_cast<intptr_t>(limits));
  }
  // One download for both.
  m_gatePosParam->Place(m_gateDepth);
  m_gateSizeParam->Place(m_gateSize);
  HFeParamFacade::EndParaChange();
  SendToImage(kPwImage, kGateDepthValue, reinterpret_cast<intptr_t>(&m_gateDepth));
  SendToImage(kPwImage, kGateSizeValue, reinterpret_cast<intptr_t>(&m_gateSize));
}

void HCDDispRange::SendCwGate() {
  // Until the user places it, the gate stands at the preset's tenths of
  // the depth set (mid-depth without one), whichever field the B image
  // had when the cursor values were first set. One the user placed on
  // another probe, or left beyond the field after a depth change, starts
  // there again; one inside the field of the probe it was placed on stays
  // where the user put it.
  HScanGeometry g;
  int32_t probe = kNoProbe;
  if (Geometry(g, &probe)) {
    const float top = DepthOfSample(g, g.SampleFirst), bottom = DepthOfSample(g, g.SampleLast);
    const auto spacing = static_cast<float>(g.SampleSpacing);
    const bool placedHere = probe == m_cwGateProbe && m_cwGateDepth >= top && m_cwGateDepth <= bottom;
    if (!placedHere) m_cwGateProbe = kNoProbe;
    const float start = placedHere ? m_cwGateDepth : m_cwGateParam->DefaultDepth(bottom);
    m_cwGateDepth = ClampGate(start, 0, top, bottom, spacing);
    m_cwGateParam->SetImageRange(top, bottom);
  }
  // The probe focuses CW where the gate is drawn (once a drag pauses).
  m_cwGateParam->Place(m_cwGateDepth);
  SendToImage(kCwImage, kCwGateValue, reinterpret_cast<intptr_t>(&m_cwGateDepth));
}

void HCDDispRange::BoundBox(const HScanGeometry& g) {
  // The colour box may span the displayed B lines (the colour lines the
  // front end fires are numbered on them) and the displayed points of the
  // B point range, the 480 points the front end divides the depth into;
  // where it lies stays as the front end has it until a box is set.
  m_lineRangeParam->SetBounds(static_cast<float>(g.LineFirst), static_cast<float>(g.LineLast));
  const auto points = static_cast<int32_t>(SendMail(FeNotice::kBDispPointRange, FeNotice::kBDispPointRangeMail, kQuery, 0));
  int32_t first = points & 0xFFFF, last = points >> 16 & 0xFFFF;
  if (last <= first) first = 0, last = kDisplayPoints - 1;
  const float spacing = GetFeParaInfo().DisplayScale;
  m_pointRangeParam->SetBounds(first, last, spacing > 0 ? spacing : static_cast<float>(g.SampleSpacing), 0.0f);
}

void HCDDispRange::NoteBoxMoved() {
  if (m_boxMoved) return;
  m_boxMoved = true;
  // The one USB probe that cannot change its colour lines while it colours
  // has its colour display suspended until the box is applied.
  if (SuspendsColourWhileBoxMoves()) PublishMail(kColourSuspendedMail, 0, 0);
}

bool HCDDispRange::SuspendsColourWhileBoxMoves() {
  return HProbeLink::GetInstance().GetLinkType() == kUsbLink && GetFeParaInfo().ProbeCode == kSuspendingProbe;
}

void HCDDispRange::PlaceBox() {
  // The scan may have changed since the cursors were first set.
  HScanGeometry g;
  if (Geometry(g)) BoundBox(g);
  if (m_lineRangeParam->GetValue() == 0) m_lineRangeParam->ResetToDefault();
  if (m_pointRangeParam->GetValue() == 0) m_pointRangeParam->ResetToDefault();
}

void HCDDispRange::StepBox(bool resize, intptr_t data) {
  const auto lateral = static_cast<int16_t>(data & 0xFFFF);
  const auto depth = static_cast<int16_t>(data >> 16 & 0xFFFF);
  if (lateral == 0 && depth == 0) return;
  NoteBoxMoved();
  StartOrProlongAdjust();
  PlaceBox();
  if (lateral != 0) resize ? m_lineRangeParam->ResizeBy(lateral) : m_lineRangeParam->MoveBy(lateral);
  if (depth != 0) resize ? m_pointRangeParam->ResizeBy(depth) : m_pointRangeParam->MoveBy(depth);
  m_linkage.Changed(CD_SIDE_BOX, lateral == 0  ? CD_QUANTITY_DEPTH
                                 : depth == 0 ? CD_QUANTITY_LINES
                                              : CD_QUANTITY_BOTH);
}

int32_t HCDDispRange::ScanMode() {
  return static_cast<int32_t>(SendMail(SCAN_MODE_PARAMETER_ID, HParaCtrl::kScanModeMail, kQuery, 0));
}

void HCDDispRange::OnMarkActivation() {
  if (int32_t{m_pwMarkActive} + int32_t{m_cwMarkActive} + int32_t{m_mMarkActive} >= 2) return;
  HCDLinkKind kind = CD_LINK_NONE;
  const int32_t scanMode = ScanMode();
  if (scanMode == kPwColourScanMode || scanMode == kCwColourScanMode || scanMode == kBColourScanMode)
    kind = m_pwMarkActive ? CD_LINK_PW_GATE : m_cwMarkActive ? CD_LINK_CW_GATE : CD_LINK_NONE;
  const bool wanted = kind != CD_LINK_NONE;
  if (wanted == m_linkage.IsLinked() && (!wanted || m_linkage.GetKind() == kind)) return;
  // The cursors and the box are set before they can follow each other.
  if (wanted && !EnsureSet()) return;
  if (wanted) {
    PlaceBox();
    m_linkage.Link(kind, CD_SIDE_BOX);
  } else {
    m_linkage.Unlink();
  }
}

float HCDDispRange::DepthOfPoint(int32_t point) const {
  const HCDispPointRange::Image& image = m_pointRangeParam->GetImage();
  return (static_cast<float>(point) * image.spacingMm + image.originMm) / 10;
}

HCDLinkPlaces HCDDispRange::Places() const {
  HCDLinkPlaces p;
  p.boxFirstLine = m_lineRangeParam->First();
  p.boxLastLine = m_lineRangeParam->Last();
  p.boxTop = DepthOfPoint(m_pointRangeParam->First());
  p.boxBottom = DepthOfPoint(m_pointRangeParam->Last());
  p.line = static_cast<float>(m_line) / 16;
  p.gateCentre = m_gateDepth;
  p.gateLength = m_gateSize;
  p.cwGate = m_cwGateDepth;
  return p;
}

float HCDDispRange::ImageTop() const { return DepthOfPoint(m_pointRangeParam->GetImage().firstPoint); }

float HCDDispRange::ImageBottom() const { return DepthOfPoint(m_pointRangeParam->GetImage().lastPoint); }

float HCDDispRange::PointDepth() const { return m_pointRangeParam->GetImage().spacingMm / 10; }

float HCDDispRange::LateralMargin() const {
  // Fans keep four lines; a linear probe keeps two centimetres of its lines.
  constexpr float kFanLines = 4, kLinearMm = 20;
  HScanGeometry g;
  if (!Geometry(g) || g.ProbeType != 0 || g.LineCount < 2 || g.LinearWidth <= 0) return kFanLines;
  return kLinearMm / static_cast<float>(g.LinearWidth / (g.LineCount - 1));
}

bool HCDDispRange::LinkMayCentre() const {
  const auto state = static_cast<int32_t>(
      const_cast<HCDDispRange*>(this)->SendMail(DISP_MODE_CONTEXT_ID, DISP_MODE_MAIL_CODE, 0, 0));
  return state >= kFirstBState && state <= kLastBState;
}

void HCDDispRange::WriteBoxLines(float first, float last) {
  NoteBoxMoved();
  m_lineRangeParam->SetValue(HCDispLineRange::Pack(std::max(first, 0.0f), std::max(last, 0.0f)));
  m_linkage.Changed(CD_SIDE_BOX, CD_QUANTITY_LINES);
}

void HCDDispRange::WriteBoxDepths(float top, float bottom) {
  const HCDispPointRange::Image& image = m_pointRangeParam->GetImage();
  if (image.spacingMm <= 0) return;
  const auto point = [&](float depth) {
    return std::max(0, static_cast<int32_t>(std::trunc((depth * 10 - image.originMm) / image.spacingMm + 0.5f)));
  };
  NoteBoxMoved();
  m_pointRangeParam->SetValue(HCDispPointRange::Pack(point(top), point(bottom)));
  m_linkage.Changed(CD_SIDE_BOX, CD_QUANTITY_DEPTH);
}

void HCDDispRange::WriteLine(int32_t sixteenths) {
  HScanGeometry g;
  if (!Geometry(g)) return;
  const LineLimits limits = LineLimitsOf(g);
  const int32_t line = std::clamp(sixteenths, limits.minimum, limits.maximum);
  if (line == m_line) return;
  m_line = line;
  SendLine();
  m_linkage.Changed(CD_SIDE_CURSOR, CD_QUANTITY_LINES);
}

float HCDDispRange::FitGateSize(float length) const {
  const float longest = m_gateCap > 0 ? std::min(length, m_gateCap) : length;
  size_t best = 1;
  for (size_t i = 1; i < std::size(HPwSampleGateSize::kSizes) - 1; ++i)
    if (HPwSampleGateSize::kSizes[i] <= longest + 0.0001f) best = i;
  return HPwSampleGateSize::kSizes[best];
}

void HCDDispRange::WritePwGate(float length, float centre) {
  HScanGeometry g;
  if (!Geometry(g)) return;
  const float top = DepthOfSample(g, g.SampleFirst), bottom = DepthOfSample(g, g.SampleLast);
  const float size = FitGateSize(length);
  const float depth = ClampGate(centre, size, top, bottom, static_cast<float>(g.SampleSpacing));
  if (std::fabs(depth - m_gateDepth) < kTolerance && std::fabs(size - m_gateSize) < kTolerance) return;
  m_gateDepth = depth;
  m_gateSize = size;
  SendGate();
  m_linkage.Changed(CD_SIDE_CURSOR, CD_QUANTITY_DEPTH);
}

void HCDDispRange::WriteCwGate(float depth) {
  HScanGeometry g;
  int32_t probe = kNoProbe;
  if (!Geometry(g, &probe)) return;
  const float top = DepthOfSample(g, g.SampleFirst), bottom = DepthOfSample(g, g.SampleLast);
  const float placed = ClampGate(depth, 0, top, bottom, static_cast<float>(g.SampleSpacing));
  if (std::fabs(placed - m_cwGateDepth) < kTolerance) return;
  // Placed by the link as if by the user: it stays on this probe's field.
  m_cwGateProbe = probe;
  m_cwGateDepth = placed;
  SendCwGate();
  m_linkage.Changed(CD_SIDE_CURSOR, CD_QUANTITY_DEPTH);
}

void HCDDispRange::CapGateLength(float longest) {
  m_gateCap = longest;
  if (longest <= 0) return;
  const float size = FitGateSize(m_gateSize);
  if (std::fabs(size - m_gateSize) < kTolerance) return;
  m_gateSize = size;
  SendGate();
}

void HCDDispRange::OnMail(HMessage& record) {
  const uint16_t op = record.param & 0xFF;
  switch (record.mailId) {
    case MARK_STEP_M_LINE:
    case MARK_STEP_D_LINE:
      if (op == MARK_OP_STEP_UP || op == MARK_OP_STEP_DOWN) {
        StartOrProlongAdjust();
        StepLine(op, record.data);
      }
      // Placed by a steering linkage, in sixteenths of a line.
      if (op == ParaOp::kSet) WriteLine(static_cast<int32_t>(record.data));
      if (op == kQuery) record.result = m_line;
      return;
    case MARK_STEP_PW_GATE:
    case MARK_STEP_CW_GATE: {
      const bool cw = record.mailId == MARK_STEP_CW_GATE;
      if (op == MARK_OP_STEP_UP || op == MARK_OP_STEP_DOWN) {
        StartOrProlongAdjust();
        StepGate(record, cw);
      }
      // The PW gate's centre (cm) placed by a steering linkage.
      if (op == ParaOp::kSet && !cw && record.data != 0)
        WritePwGate(m_gateSize, *reinterpret_cast<const float*>(record.data));
      if (op == kQuery) record.result = reinterpret_cast<intptr_t>(cw ? &m_cwGateDepth : &m_gateDepth);
      return;
    }
    case kMoveBoxMail:
    case kResizeBoxMail:
      if (record.data != 0 && EnsureSet()) StepBox(record.mailId == kResizeBoxMail, record.data);
      // No step: the box is shown. Colour fires its lines from the first
      // picture on, before the trackball moves it.
      if (record.data == 0 && EnsureSet()) {
        HFeParamFacade::BeginParaChange();
        PlaceBox();
        HFeParamFacade::EndParaChange();
      }
      return;
    case kAdjustStateMail:
      record.result = m_adjustState;
      return;
    case kLinkKindMail:
      record.result = m_linkage.GetKind();
      return;
    case MARK_ZIVUDID_ACTIVE_MAIL:
      if ((record.param & 0xFFFF) == 2) m_pwMarkActive = record.data != 0;
      if ((record.param & 0xFFFF) == 3) m_cwMarkActive = record.data != 0;
      OnMarkActivation();
      return;
    case MARK_M_ACTIVE_MAIL:
      m_mMarkActive = record.data != 0;
      OnMarkActivation();
      return;
    case kScanModeChanged:
      OnMarkActivation();
      return;
    case ADJUST_MAIL_FINISHED:
      if (m_adjustState == kAdjusting) Settle();
      return;
    case DISP_MODE_MAIL_CHANGING:
    case DISP_MODE_CHANGED_MAIL: {
      const HViewImgQuery* b = QueryViewImage(B_TRANSMITTER_ID, IMG_PROXY_OWN);
      if (!b || !b->IsLive() || !EnsureSet()) return;
      // One download for both, when no change of the mode holds it already;
      // an adjustment under way ends first, so that the new mode's values
      // are not held from the probe.
      HFeParamFacade::BeginParaChange();
      Settle();
      SendLine();
      SendGate();
      SendCwGate();
      OnMarkActivation();
      HFeParamFacade::EndParaChange();
      return;
    }
    default:
      HObject::OnMail(record);
  }
}
