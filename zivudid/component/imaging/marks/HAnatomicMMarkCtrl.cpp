
#include "zivudid/component/imaging/marks/HAnatomicMMarkCtrl.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "src/kernel/HResManager.h"
#include "src/kernel/HStateMails.h"
#include "zivudid/application/UltraSys/Para/HAMOnOff.h"
#include "zivudid/application/UltraSys/SysCtrl/HChangeCollector.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/application/UltraSys/SysCtrl/UltraImgSysChiefCtrl.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/component/imaging/dispmode/HAnatomicMLineGeometry.h"
#include "zivudid/component/imaging/dispmode/HScanGeometryFill.h"
#include "zivudid/component/imaging/image/HImgQueryProxy.h"
#include "zivudid/component/imaging/views/HAnatomicMMarkLines.h"
#include "zivudid/component/imaging/views/HImageViews.h"
#include "zivudid/framework/arch/HInputResManager.h"
#include "zivudid/framework/widgets/HToolBar.h"

namespace {
constexpr int32_t kAmcDispModeContext = 3803;
constexpr uint16_t kAmcBProxyKind = 0;
constexpr uint16_t kAmcQueryOp = 9, kAmcDefaultOp = 24;
// Further questions the turn mail is asked (a value's range, step, name).
constexpr uint16_t kAmcFirstRotateQueryOp = 76, kAmcLastRotateQueryOp = 78;
constexpr int32_t kAmcFirstLineSwitch = 2366;
// All the lines on sampled (0) or only the edited one (1).
constexpr int32_t kAmcSolo = 2369;
constexpr uint16_t kAmcValueReport = 65;
// Kinds of a set handed to the image: placed anew, the edited line chosen,
// the edited line moved.
constexpr int32_t kAmcPushPlaced = 0, kAmcPushSelected = 1, kAmcPushMoved = 2;
// The B values that move the scan under the lines, as the B image's and
// the anatomical M image's transmitters publish them (a whole record too),
// and the imaging system's new probe or exam.
constexpr int32_t kAmcScanMails[] = {1900, 1901, 1913, 1914, 1940, 1967, 1977, 1989, 2300};
constexpr int32_t kAmcExamApplied = PROBE_EXAM_MAIL_APPLIED;
// How far inside the scan a line that left it is fitted (lines, samples).
constexpr int32_t kAmcFitMargin = 2;
// How far inside the scan's edges a moved centre stays (a line, a sample).
constexpr double kAmcCentreMargin = 1.0;
constexpr uint16_t kAmcTrackballTag = 0;
constexpr int32_t kAmcTrackballPriority = 2;
}  // namespace

// The trackball claim of one line that is on, with its button on the
// imaging cursor bar ("SampleCubage1" to "SampleCubage3"): the trackball's
// keys and a tap on a button hand the trackball from line to line, and the
// line that gains it is the one edited.
class HAnatomicMMarkCtrl::Applicant : public HMouseResApplicant {
 public:
  Applicant(HAnatomicMMarkCtrl* owner, int32_t line) : HMouseResApplicant(owner, MOUSE_MANAGER_ID), m_line(line) {}
  void Claim() {
    const std::string name = "SampleCubage" + std::to_string(m_line + 1);
    const HCursorToolButtonSpec spec(IMAGE_BAR_ID, name.c_str(), nullptr, nullptr, -1);
    Apply(false, false, kAmcTrackballTag, kAmcTrackballPriority, false, &spec, true, nullptr, 0);
  }
  bool Holds() { return Query(RES_TAG_ANY) == 2; }

 private:
  int32_t m_line;
};

HAnatomicMMarkCtrl::HAnatomicMMarkCtrl(HObject* parent)
    : HObject(parent, kObjectId),
      m_knob(std::make_unique<HMultiEncoderResApplicant>(this)) {
  SubscribeMail(DISP_MODE_CHANGED_MAIL, kAmcDispModeContext);
  for (const int32_t mail : kAmcScanMails) {
    SubscribeMail(mail, AM_IMAGE_TRANSMITTER_ID);
    SubscribeMail(mail, B_TRANSMITTER_ID);
  }
  SubscribeMail(kAmcExamApplied, IMAGING_SYSTEM_ID);
  if (UltraImgSysChiefCtrl* chief = UltraImgSysChiefCtrl::GetInstance()) chief->AddObserver(this);
}

HAnatomicMMarkCtrl::~HAnatomicMMarkCtrl() {
  if (UltraImgSysChiefCtrl* chief = UltraImgSysChiefCtrl::GetInstance()) chief->RemoveObserver(this);
  UnsubscribeMail(kAmcExamApplied, IMAGING_SYSTEM_ID);
  for (const int32_t mail : kAmcScanMails) {
    UnsubscribeMail(mail, AM_IMAGE_TRANSMITTER_ID);
    UnsubscribeMail(mail, B_TRANSMITTER_ID);
  }
  UnsubscribeMail(DISP_MODE_CHANGED_MAIL, kAmcDispModeContext);
  // The claims go before the set they edit.
  for (auto& claim : m_claims) claim.reset();
  m_knob.reset();
  delete m_set;
}

bool HAnatomicMMarkCtrl::OwnsTrackball() const {
  return std::any_of(m_claims.begin(), m_claims.end(), [](const auto& claim) { return claim && claim->Holds(); });
}

// The trackball manager tells the claims' owner of a loss (A) and a gain
// (B); the claims are all this controller's, so each report sets every line
// by whether its own claim holds now. The knob goes and comes with the
// trackball.
void HAnatomicMMarkCtrl::DelegateCallA(intptr_t, intptr_t, intptr_t) {
  if (m_busy) return;
  if (!OwnsTrackball() && m_knob->Query(RES_TAG_ANY) != 0) m_knob->Release(RES_TAG_ANY);
  OnHolderChange();
}

void HAnatomicMMarkCtrl::DelegateCallB(intptr_t, intptr_t, intptr_t) {
  if (m_busy) return;
  if (OwnsTrackball()) ApplyKnob();
  OnHolderChange();
}

// The line whose claim holds the trackball (state 1) is edited from now
// on; the others on are drawn as lines on (state 2). Alone, the trace then
// takes the line edited.
void HAnatomicMMarkCtrl::OnHolderChange() {
  if (!m_set) return;
  int32_t edited = -1;
  for (int32_t i = 0; i < HAnatomicMMarkModelPack::kLines; ++i) {
    HAnatomicMMarkModel& model = m_set->GetModel(i);
    if (!model.IsOn()) continue;
    const auto& claim = m_claims[static_cast<size_t>(i)];
    model.state = claim && claim->Holds() ? 1 : 2;
    if (model.state == 1 && edited < 0) edited = i;
  }
  HChiefChangeScope batch;
  if (edited >= 0 && edited != m_set->activeIndex) {
    m_set->activeIndex = edited;
    PushLines(SetSolo(m_set->solo) ? kAmcPushPlaced : kAmcPushSelected, edited);
  } else {
    PushLines(kAmcPushSelected, m_set->activeIndex);
  }
  PublishLines();
}

void HAnatomicMMarkCtrl::OnMail(HMessage& record) {
  switch (record.mailId) {
    case AM_MAIL_LINES:
      if (record.data == 1)
        EnterLines();
      else
        LeaveLines();
      return;
    case AM_MAIL_ADJUST:
      m_adjusting = m_set != nullptr;
      if (m_adjusting) {
        Acquire();
        PushLines(kAmcPushSelected, m_set->activeIndex);
        PublishLines();
      }
      return;
    case AM_MAIL_RELEASE:
      m_adjusting = false;
      Release();
      return;
    case AM_MAIL_REACTIVATE:
      if (m_set && m_adjusting) {
        Acquire();
        PushLines(kAmcPushSelected, m_set->activeIndex);
        PublishLines();
      }
      return;
    case DISP_MODE_CHANGED_MAIL:
      ReportAMState();
      return;
    case AM_MAIL_ROTATE: {
      // The edited line turned as the knob turns it, from wherever the
      // turn comes; a question of its value has no answer.
      if (!m_set) return;
      const uint16_t op = record.param & 0xFFFF;
      if (op == kAmcQueryOp || (op >= kAmcFirstRotateQueryOp && op <= kAmcLastRotateQueryOp)) {
        record.result = 0;
        return;
      }
      const HAnatomicMMarkModel& active = m_set->GetModel(m_set->activeIndex);
      const auto& claim = m_claims[static_cast<size_t>(m_set->activeIndex)];
      if (active.GetKind() != HAnatomicMMarkModel::kStraight || active.state != 1 || !claim) return;
      HChiefChangeScope batch;
      OnKnob(record);
      PublishLines();
      return;
    }
    case kAmcFirstLineSwitch:
    case kAmcFirstLineSwitch + 1:
    case kAmcFirstLineSwitch + 2: {
      if (!m_set) return;
      const int32_t index = record.mailId - kAmcFirstLineSwitch;
      const bool on = m_set->GetModel(index).IsOn();
      if ((record.param & 0xFF) == kAmcQueryOp) {
        record.result = on ? 1 : 0;
        return;
      }
      HChiefChangeScope batch;
      if (SwitchLine(index, !on)) {
        PublishMail(record.mailId, kAmcValueReport, on ? 0 : 1);
        HChangeCollector::Record(HIdentifiableVariant(kObjectId, record.mailId, kAmcValueReport, on ? 0 : 1));
      }
      record.result = m_set->GetModel(index).IsOn() ? 1 : 0;
      return;
    }
    case kAmcSolo: {
      if (!m_set) return;
      if ((record.param & 0xFF) == kAmcQueryOp) {
        record.result = m_set->solo;
        return;
      }
      HChiefChangeScope batch;
      SetSolo(m_set->solo ? 0 : 1);
      PushLines(kAmcPushPlaced, 0);
      PublishLines();
      PublishMail(kAmcSolo, kAmcValueReport, m_set->solo);
      HChangeCollector::Record(HIdentifiableVariant(kObjectId, kAmcSolo, kAmcValueReport, m_set->solo));
      record.result = m_set->solo;
      return;
    }
    case INPUT_MAIL_LEFT_BUTTON:
    case INPUT_MAIL_LEFT_BUTTON + 1:
    case INPUT_MAIL_RIGHT_BUTTON:
    case INPUT_MAIL_RIGHT_BUTTON + 1:
      // The trackball's keys step the cursor bar to the next line's button.
      if (!m_set || !OwnsTrackball() || !m_keys.Handle(*this, record.mailId, record.result)) HObject::OnMail(record);
      return;
    case HBImageView::kDragMail: {
      // A finger dragged over the B picture carries the edited line as far
      // as it went on the screen, as long as the line is being edited,
      // whoever holds the trackball.
      if (!m_set || !m_adjusting) return;
      const auto edited = static_cast<size_t>(m_set->activeIndex);
      if (edited >= m_claims.size() || !m_claims[edited]) return;
      HChiefChangeScope batch;
      const auto step = static_cast<uint32_t>(record.data);
      MoveBy(static_cast<int16_t>(step & 0xFFFF), static_cast<int16_t>(step >> 16));
      record.result = 1;
      return;
    }
    case INPUT_MAIL_MOVE: {
      if (!m_set || !OwnsTrackball()) return HObject::OnMail(record);
      // The views learn of the move once, at the end of the batch.
      HChiefChangeScope batch;
      const auto step = static_cast<uint32_t>(record.data);
      MoveBy(static_cast<int16_t>(step & 0xFFFF), static_cast<int16_t>(step >> 16));
      record.result = 1;
      return;
    }
    default:
      if (IsScanMail(record.mailId)) {
        // The B image tells first: the lines are marked for fitting, and
        // fitted once the anatomical M image has the same value.
        if (record.sender && record.sender->GetObjectId() == B_TRANSMITTER_ID)
          MarkStale();
        else
          Resync();
        return;
      }
      HObject::OnMail(record);
  }
}

bool HAnatomicMMarkCtrl::IsScanMail(int32_t mailId) {
  return mailId == kAmcExamApplied ||
         std::find(std::begin(kAmcScanMails), std::end(kAmcScanMails), mailId) != std::end(kAmcScanMails);
}

void HAnatomicMMarkCtrl::MarkStale() {
  if (!m_set) return;
  HAnatomicMMarkModelPack* image = QueryImageSet();
  if (!image) return;
  HChiefChangeScope batch;
  image->NotifyStale();
  m_set->stale = 1;
  PublishLines();
}

// The lines follow a scan the image has taken: fitted when it moved under
// them, placed anew when they belong to no scan (another probe). The B
// image's scan conversion takes its values only as their batch ends: the
// lines wait for that.
void HAnatomicMMarkCtrl::Resync() {
  if (!m_set) return;
  const UltraImgSysChiefCtrl* chief = UltraImgSysChiefCtrl::GetInstance();
  if (chief && chief->IsChanging()) {
    m_resyncPending = true;
    return;
  }
  const HAnatomicMMarkModelPack* image = QueryImageSet();
  if (!image || (image->enabled && !image->stale)) return;
  if (image->enabled) {
    FitLines();
    return;
  }
  HChiefChangeScope batch;
  PlaceDefaultLines(*m_set);
  // The lines the defaults switch on claim the trackball as the lines on do.
  if (m_adjusting) Acquire();
  PushLines(kAmcPushPlaced, 0);
  PublishLines();
}

bool HAnatomicMMarkCtrl::LoadGeometry() {
  const auto* proxy = reinterpret_cast<const HImgQueryProxy*>(SendMail(B_TRANSMITTER_ID, IMG_MAIL_QUERY_PROXY, kAmcBProxyKind, 0));
  const auto* b = dynamic_cast<const HBCImgQueryProxy*>(proxy);
  m_geometry = HScanGeometry{};
  if (!b) return false;
  FillScanGeometry(b, &m_geometry);
  // The trackball moves the line as the screen shows the picture: mirrored
  // or turned, the line goes the way the hand goes.
  FillShownPlacement(b, &m_geometry);
  return m_geometry.LineLast > m_geometry.LineFirst && m_geometry.SampleLast > m_geometry.SampleFirst;
}

HAnatomicMMarkModelPack* HAnatomicMMarkCtrl::QueryImageSet() {
  return reinterpret_cast<HAnatomicMMarkModelPack*>(SendMail(AM_IMAGE_TRANSMITTER_ID, AM_MAIL_QUERY_LINES, 0, 0));
}

void HAnatomicMMarkCtrl::EnterLines() {
  const HAnatomicMMarkModelPack* image = QueryImageSet();
  delete m_set;
  m_set = new HAnatomicMMarkModelPack(this, 0);
  if (image) m_set->CopyFrom(*image);
  // Lines placed on a scan that has changed since keep their places on the
  // new one; lines never placed, or of another probe, start from the
  // defaults.
  if (!m_set->enabled) {
    PlaceDefaultLines(*m_set);
    PushLines(kAmcPushPlaced, 0);
  } else if (m_set->stale) {
    FitLines();
    return;
  }
  PublishLines();
}

void HAnatomicMMarkCtrl::Shutdown() {
  m_adjusting = false;
  Release();
  delete m_set;
  m_set = nullptr;
}

void HAnatomicMMarkCtrl::LeaveLines() {
  if (!m_set) return;
  m_adjusting = false;
  Release();
  PushLines(kAmcPushPlaced, 0);
  delete m_set;
  m_set = nullptr;
}

// Three vertical lines at the quarters of the scan's lines; those the
// preset switches on are shown, the middle one when it switches on none.
void HAnatomicMMarkCtrl::PlaceDefaultLines(HAnatomicMMarkModelPack& set) {
  if (!LoadGeometry()) return;
  set.enabled = 1;
  set.stale = 0;
  const float quarter = static_cast<float>(m_geometry.LineLast - m_geometry.LineFirst) * 0.25f;
  int32_t firstOn = -1;
  for (int32_t i = 0; i < HAnatomicMMarkModelPack::kLines; ++i) {
    const double line = m_geometry.LineFirst + (i + 1) * static_cast<double>(quarter);
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    m_convert.ScanToPhysical(line, static_cast<double>(m_geometry.SampleFirst), &x0, &y0);
    m_convert.ScanToPhysical(line, static_cast<double>(m_geometry.SampleLast), &x1, &y1);
    HAnatomicMMarkModel& model = set.GetModel(i);
    const double shift = m_convert.ModelShift();
    model.SetLine(x0 - shift, y0, x1 - shift, y1, std::hypot(x1 - x0, y1 - y0));
    // The preset sets the flag when it has a value, and answers the value.
    int32_t found = 0;
    const intptr_t shown =
        SendMail(IMG_PRESET_PROXY_ID, kAmcFirstLineSwitch + i, kAmcDefaultOp, reinterpret_cast<intptr_t>(&found));
    model.state = found != 0 && shown != 0 ? 2 : 0;
    model.included = 1;
    if (model.state != 0 && firstOn < 0) firstOn = i;
  }
  set.activeIndex = firstOn >= 0 ? firstOn : 1;
  set.GetModel(set.activeIndex).state = 1;
}

// Every push hands over the whole set: an edit still settling goes with
// it, and the trace is taken along it even when the push only tells of
// another line edited.
void HAnatomicMMarkCtrl::PushLines(int32_t kind, int32_t index) {
  if (m_settle.IsActive()) {
    m_settle.Stop();
    if (kind == kAmcPushSelected) kind = kAmcPushMoved;
  }
  if (m_set) SendMail(AM_IMAGE_TRANSMITTER_ID, AM_MAIL_APPLY_LINES, kind * 256 + index, reinterpret_cast<intptr_t>(m_set));
}

void HAnatomicMMarkCtrl::PublishLines() {
  if (!m_set) return;
  m_reported = m_set->ToInfo();
  HChangeCollector::Record(HIdentifiableVariant(kObjectId, kLinesChange, 0, reinterpret_cast<intptr_t>(&m_reported)));
}

void HAnatomicMMarkCtrl::ReportAMState() {
  const bool on = SendMail(AM_ON_OFF_ID, HAMOnOff::kMail, kAmcQueryOp, 0) == 1;
  HChangeCollector::Record(HIdentifiableVariant(kObjectId, kStateChange, on ? 1 : 0, 0));
}

// Every line on claims the trackball, the edited one last, so that it
// holds it; a line off gives its claim and its button up. Lines not placed
// yet (the scan has no lines) are all off: the edited one holds the
// trackball meanwhile.
void HAnatomicMMarkCtrl::Acquire() {
  m_busy = true;
  for (int32_t i = 0; i < HAnatomicMMarkModelPack::kLines; ++i) {
    auto& claim = m_claims[static_cast<size_t>(i)];
    if (!m_set || (!m_set->GetModel(i).IsOn() && i != m_set->activeIndex)) {
      claim.reset();
      continue;
    }
    if (!claim) claim = std::make_unique<Applicant>(this, i);
    if (i != m_set->activeIndex) claim->Claim();
  }
  if (m_set && m_claims[static_cast<size_t>(m_set->activeIndex)]) m_claims[static_cast<size_t>(m_set->activeIndex)]->Claim();
  m_busy = false;
  if (OwnsTrackball()) ApplyKnob();
}

void HAnatomicMMarkCtrl::ApplyKnob() {
  if (m_knob->Query(RES_TAG_ANY) == 0) m_knob->Apply(kAmcTrackballTag, kAmcTrackballPriority, nullptr, nullptr);
}

void HAnatomicMMarkCtrl::Release() {
  m_settle.Stop();
  m_busy = true;
  for (auto& claim : m_claims) claim.reset();
  m_busy = false;
  if (m_knob->Query(RES_TAG_ANY) != 0) m_knob->Release(RES_TAG_ANY);
}

void HAnatomicMMarkCtrl::OnBroadcast(HMessage& record) {
  if (record.mailId != INPUT_MAIL_KNOB_STEP || !m_set || !OwnsTrackball()) return HObject::OnBroadcast(record);
  HChiefChangeScope batch;
  OnKnob(record);
}

void HAnatomicMMarkCtrl::OnKnob(const HMessage& record) {
  const auto steps = static_cast<int32_t>(record.data);
  int32_t degrees = (record.param & 0xFFFF) == 2 ? steps : -steps;
  if (degrees == 0 || !LoadGeometry()) return;
  // A picture mirrored once shows every turn the other way round; the line
  // turns the way the knob does on the screen.
  if ((m_geometry.FlipX != 0) != (m_geometry.FlipY != 0)) degrees = -degrees;
  RotateBy(degrees);
}

void HAnatomicMMarkCtrl::OnSettled() {
  if (!m_set) return;
  HChiefChangeScope batch;
  PushLines(kAmcPushMoved, m_set->activeIndex);
}

bool HAnatomicMMarkCtrl::InsideScan(double x, double y) {
  double line = 0, sample = 0;
  m_convert.PhysicalToScan(x, y, &line, &sample);
  return line >= 0 && sample >= 0;
}

// A line's centre stands a line and a sample inside the scan's edges: on
// the outermost line the line would run along the scan's side.
bool HAnatomicMMarkCtrl::WellInsideScan(double x, double y) {
  double line = 0, sample = 0;
  m_convert.PhysicalToScan(x, y, &line, &sample);
  return line >= m_geometry.LineFirst + kAmcCentreMargin && line <= m_geometry.LineLast - kAmcCentreMargin &&
         sample >= m_geometry.SampleFirst + kAmcCentreMargin && sample <= m_geometry.SampleLast - kAmcCentreMargin;
}

bool HAnatomicMMarkCtrl::PlaceLine(HAnatomicMMarkModel& model, MarkPoint centre, double angleDeg) {
  if (!InsideScan(centre.x, centre.y)) return false;
  // The line runs from boundary to boundary of the scan through its centre.
  const HAnatomicMLineGeometry geometry(m_convert, m_geometry);
  MarkPoint ends[2];
  if (geometry.ChordAtAngle(centre, angleDeg, ends) != 2) return false;
  MarkPoint a = ends[0], b = ends[1];
  const double length = AMLineGeometry::PointDistance(a, b);
  if (length < 0.0001) return false;
  // The upper end first; across, the left one.
  if (b.y < a.y - 0.0001 || (std::fabs(b.y - a.y) < 0.0001 && b.x < a.x)) std::swap(a, b);
  const double shift = m_convert.ModelShift();
  model.points = {MarkPoint{a.x - shift, a.y}, MarkPoint{b.x - shift, b.y}, MarkPoint{centre.x - shift, centre.y}};
  model.length = static_cast<float>(length);
  return true;
}

// The edited line's centre follows the trackball in screen pixels; a step
// that would take it out of the scan, or nearer its edges than a line and a
// sample, is not taken.
void HAnatomicMMarkCtrl::MoveBy(int32_t dx, int32_t dy) {
  if ((dx == 0 && dy == 0) || !LoadGeometry()) return;
  HAnatomicMMarkModel& model = m_set->GetModel(m_set->activeIndex);
  if (!model.IsOn()) return;
  double sx = 0, sy = 0;
  m_convert.PhysicalToScreen(model.points[2].x + m_convert.ModelShift(), model.points[2].y, &sx, &sy);
  MarkPoint centre;
  m_convert.ScreenToPhysical(std::floor(sx + dx + 0.5), std::floor(sy + dy + 0.5), &centre.x, &centre.y);
  const MarkPoint& p = model.points[0];
  const MarkPoint& q = model.points[1];
  const double angle = AMLineGeometry::LineAngle(p, q);
  if (!WellInsideScan(centre.x, centre.y) || !PlaceLine(model, centre, angle)) return;
  m_settle.Start(kSettleMicroseconds, true);
  PublishLines();
}

void HAnatomicMMarkCtrl::OnChange(const HChangeSet*) {
  if (std::exchange(m_resyncPending, false)) {
    Resync();
    return;
  }
  // Lines never placed (the scan had no lines as anatomical M began) are
  // placed once the scan has lines.
  if (m_set && m_adjusting && !m_set->enabled) FitLines();
}

// Each line keeps its centre and angle in the new scan.
void HAnatomicMMarkCtrl::FitLines() {
  // Lines never placed (the scan had no lines when anatomical M began) have
  // nothing to keep: they start from the defaults once the scan has lines.
  if (!m_set->enabled) {
    PlaceDefaultLines(*m_set);
    if (!m_set->enabled) return;
    HChiefChangeScope batch;
    // The lines placed now claim the trackball as the lines on do.
    if (m_adjusting) Acquire();
    PushLines(kAmcPushPlaced, 0);
    PublishLines();
    return;
  }
  if (!LoadGeometry()) return;
  HChiefChangeScope batch;
  for (int32_t i = 0; i < HAnatomicMMarkModelPack::kLines; ++i) {
    HAnatomicMMarkModel& model = m_set->GetModel(i);
    if (model.GetKind() == HAnatomicMMarkModel::kStraight) FitLine(model);
  }
  m_set->enabled = 1;
  m_set->stale = 0;
  PushLines(kAmcPushPlaced, 0);
  PublishLines();
}

// A centre the scan no longer holds goes the way to the scan's middle as
// far as the scan shrunk by two lines and two samples each side, and no
// nearer its top or bottom than two samples: a line at an edge stays there
// rather than jump to the middle.
void HAnatomicMMarkCtrl::FitLine(HAnatomicMMarkModel& model) {
  const double shift = m_convert.ModelShift();
  const double angle = AMLineGeometry::LineAngle(model.points[0], model.points[1]);
  MarkPoint centre{model.points[2].x + shift, model.points[2].y};
  if (!InsideScan(centre.x, centre.y)) {
    const HScanGeometry full = m_geometry;
    m_geometry.LineFirst += kAmcFitMargin;
    m_geometry.LineLast -= kAmcFitMargin;
    m_geometry.SampleFirst += kAmcFitMargin;
    m_geometry.SampleLast -= kAmcFitMargin;
    MarkPoint middle;
    m_convert.ScanToPhysical((m_geometry.LineFirst + m_geometry.LineLast) / 2.0,
                             (m_geometry.SampleFirst + m_geometry.SampleLast) / 2.0, &middle.x, &middle.y);
    MarkPoint ends[2];
    const int32_t found = HAnatomicMLineGeometry(m_convert, m_geometry).ClipLine(centre, centre, middle, ends);
    m_geometry = full;
    if (found == 2) {
      if (AMLineGeometry::IsWithinBox(ends[0], centre, middle))
        centre = ends[0];
      else if (AMLineGeometry::IsWithinBox(ends[1], centre, middle))
        centre = ends[1];
    }
    double line = 0, sample = 0;
    m_convert.PhysicalToScan(centre.x, centre.y, &line, &sample);
    if (line >= 0 && sample >= 0) {
      sample = std::clamp(sample, static_cast<double>(m_geometry.SampleFirst + kAmcFitMargin),
                          static_cast<double>(m_geometry.SampleLast - kAmcFitMargin));
      m_convert.ScanToPhysical(line, sample, &centre.x, &centre.y);
    }
  }
  PlaceLine(model, centre, angle);
}

// Solo: only the edited line gives points to the trace; else every line on.
bool HAnatomicMMarkCtrl::SetSolo(uint8_t value) {
  bool changed = m_set->solo != value;
  m_set->solo = value;
  for (int32_t i = 0; i < HAnatomicMMarkModelPack::kLines; ++i) {
    const uint8_t included = value == 0 || i == m_set->activeIndex ? 1 : 0;
    changed = changed || m_set->GetModel(i).included != included;
    m_set->GetModel(i).included = included;
  }
  return changed;
}

// The edited line turns about its centre, a degree a knob step; a turn
// whose chord would not hold the centre is not taken.
void HAnatomicMMarkCtrl::RotateBy(int32_t degrees) {
  if (!LoadGeometry()) return;
  HAnatomicMMarkModel& model = m_set->GetModel(m_set->activeIndex);
  if (!model.IsOn() || model.GetKind() != HAnatomicMMarkModel::kStraight) return;
  const double now = std::floor(AMLineGeometry::LineAngle(model.points[0], model.points[1]) + 0.5);
  // A line's direction is taken within half a turn.
  double angle = std::fmod(now + degrees, 180.0);
  if (angle < 0) angle += 180.0;
  const MarkPoint centre{model.points[2].x + m_convert.ModelShift(), model.points[2].y};
  if (!PlaceLine(model, centre, angle)) return;
  m_settle.Start(kSettleMicroseconds, true);
  PublishLines();
}

bool HAnatomicMMarkCtrl::SwitchLine(int32_t index, bool on) {
  int32_t linesOn = 0;
  for (int32_t i = 0; i < HAnatomicMMarkModelPack::kLines; ++i) linesOn += m_set->GetModel(i).IsOn() ? 1 : 0;
  if (!on && linesOn < 2) return false;
  HAnatomicMMarkModel& line = m_set->GetModel(index);
  if (on) {
    line.included = 1;
    m_set->activeIndex = index;
  } else {
    line.state = 0;
    // The next line on, from the one switched off, is edited instead.
    for (int32_t k = 1; k < HAnatomicMMarkModelPack::kLines && m_set->activeIndex == index; ++k) {
      const int32_t next = (index + k) % HAnatomicMMarkModelPack::kLines;
      if (m_set->GetModel(next).IsOn()) m_set->activeIndex = next;
    }
  }
  // The edited line is drawn as such, the others as lines on.
  for (int32_t i = 0; i < HAnatomicMMarkModelPack::kLines; ++i) {
    HAnatomicMMarkModel& model = m_set->GetModel(i);
    if (i == m_set->activeIndex)
      model.state = 1;
    else if (model.IsOn())
      model.state = 2;
  }
  if (m_adjusting) Acquire();
  // Alone, the line now edited is the one sampled.
  if (m_set->solo) SetSolo(1);
  PushLines(kAmcPushPlaced, 0);
  PublishLines();
  return true;
}
