/*
 * Keeps the calipers that lie over image areas: it creates them, hands them pointer and touch
 * points, answers their geometry questions and deletes them. All views share the one list of
 * MeasRulerList; a view finds its own calipers there by parent, and m_current points at the one
 * still being drawn. StartRuler sets m_current, the pointer handlers feed it, and OnRulerFinished
 * clears it and asks for the next start. ApplyArea brings in an area's values, and SetClearing
 * drops the calipers when a value they depend on changes. A caliper must leave the list, and
 * m_current if it is there, whenever it is deleted.
 */
#include "zivudid/component/measure/HMeasView.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "src/kernel/HUiObjectIds.h"
#include "zivudid/component/measure/HMeasParamMng.h"
#include "zivudid/component/measure/calipers/HRulerCommand.h"
#include "zivudid/component/measure/calipers/HRulerFactory.h"
#include "zivudid/component/measure/model/HMeasMethods.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/framework/simulator/HBitPattern.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HWidget.h"

namespace {

constexpr uint32_t kTouchMarkColour = 0xF0F0;
constexpr int32_t kTouchButtonWidth = 80, kTouchButtonHeight = 45;

// The methods whose value is typed in, not drawn: they start without the
// pointer over the view.
bool IsValueEntryMethod(int32_t code) {
  static constexpr int32_t kCodes[] = {22, 23, 25, 26, 27, 28, 88, 89};
  return std::find(std::begin(kCodes), std::end(kCodes), code) != std::end(kCodes);
}

// A method that only a colour B view offers.
bool IsColourOnlyMethod(int32_t code) {
  const MeasMethodRow* row = FindMeasMethod(code);
  // Bit 2 (0b100) matches MEAS_VIEW_COLOUR_B and 0b111011 covers the other five kinds. A mask of
  // 0b000100 therefore passes, while 0b000101, shared with grey B, does not. A code without a row
  // counts as not colour-only.
  return row && (row->modeMask & 0b100) != 0 && (row->modeMask & 0b111011) == 0;
}

}  // namespace

// The list holds plain pointers and frees nothing itself; the view that is a caliper's parent
// erases and deletes it. New calipers are pushed at the back, which keeps the order oldest first.
std::vector<HRuler*>& MeasRulerList() {
  static std::vector<HRuler*> list;
  return list;
}

int32_t MeasViewKindOfArea(const HMeasAreaDesc& area) {
  switch (area.type) {
    case HMeasAreaDesc::kB:
      return area.b.IsColour() ? MEAS_VIEW_COLOUR_B : MEAS_VIEW_GREY_B;
    case HMeasAreaDesc::kM:
      return MEAS_VIEW_M;
    case HMeasAreaDesc::kSpectrum:
      return MEAS_VIEW_SPECTRUM;
    case HMeasAreaDesc::kExternal:
      return MEAS_VIEW_EXTERNAL;
    case HMeasAreaDesc::kVolume:
      return MEAS_VIEW_VOLUME;
    default:
      return MEAS_VIEW_NONE;
  }
}

bool MeasViewFitsArea(int32_t kind, const HMeasAreaDesc& area) {
  // A volume view also needs the area to be ready, so one over an area of the right type still
  // does not fit until then.
  if (kind == MEAS_VIEW_VOLUME) return area.type == HMeasAreaDesc::kVolume && area.v.ready != 0;
  // The test for MEAS_VIEW_NONE comes first because an area of unknown type also maps to that
  // kind, and the two would otherwise match.
  return kind != MEAS_VIEW_NONE && MeasViewKindOfArea(area) == kind;
}

// ------------------------------------------------------------------ base

// What a caliper of the view asks: the picture's own geometry when the view
// has a source, else the view's area values; a finished caliper is always
// the view's to keep.
class HMeasView::SourceGeometry : public HRulerView {
 public:
  explicit SourceGeometry(HMeasView& owner) : m_owner(owner) {}
  // A joint view answers with its own rectangle even when it has a source, since the source's
  // region would hold a caliper within one half.
  HRect GetImageRegion() override { return m_owner.m_joint ? m_owner.GetRect() : Target().GetImageRegion(); }
  float GetMmPerPixel() override { return Target().GetMmPerPixel(); }
  void OnRulerFinished(HRuler* ruler) override { m_owner.OnRulerFinished(ruler); }
  int32_t QueryPointOnImage(HPoint* point) override { return Target().QueryPointOnImage(point); }
  float GetVelocityPerPixel() override { return Target().GetVelocityPerPixel(); }
  int32_t GetBaselineRow() override { return Target().GetBaselineRow(); }
  bool IsDisplayInverted() override { return Target().IsDisplayInverted(); }
  float GetMsPerPixel() override { return Target().GetMsPerPixel(); }
  int32_t GetZivudidAngle() override { return Target().GetZivudidAngle(); }
  int32_t GetZivudidSubKind() override { return Target().GetZivudidSubKind(); }
  bool IsImageFrozen() override { return Target().IsImageFrozen(); }
  bool IsImageFlipped() override { return Target().IsImageFlipped(); }
  bool IsImageRotated() override { return Target().IsImageRotated(); }
  // The picture's own scan shape; the area's is only what it was last
  // described with.
  int32_t GetScanShape() override {
    return m_owner.m_source ? m_owner.m_source->GetScanShape() : HRulerView::GetScanShape();
  }
  bool GetBeamLine(HPoint p, HLine& line) override { return Target().GetBeamLine(p, line); }
  bool GetColorScaleLimits(float& va, float& vb) override { return Target().GetColorScaleLimits(va, vb); }
  // This setting comes from the parameter manager and not from the picture, so it is the same for
  // the calipers of every view.
  int32_t GetTraceSetting() override { return HMeasParamMng::GetInstance()->GetPWScope(); }
  float GetDepthFigure() override { return Target().GetDepthFigure(); }
  int32_t GetDisplayModeCode() override { return Target().GetDisplayModeCode(); }
  bool GetReferencePoint(HPoint& point) override { return Target().GetReferencePoint(point); }
  int32_t GetViewKind() override { return Target().GetViewKind(); }
  bool IsInSpectralRegion(int32_t x) override {
    // A joint view takes the base class answer here, because the picture of one half cannot speak
    // for a column in the other.
    return m_owner.m_joint ? HRulerView::IsInSpectralRegion(x) : Target().IsInSpectralRegion(x);
  }
  void OnSpectralRegionState(bool inside) override { Target().OnSpectralRegionState(inside); }

 private:
  // The source is looked up at each question, so a later SetImageSource also changes what existing
  // calipers are told. The source is not owned and must outlive its use here, or be set back to
  // null.
  HRulerView& Target() const { return m_owner.m_source ? *m_owner.m_source : static_cast<HRulerView&>(m_owner); }
  HMeasView& m_owner;
};

// The view starts transparent to the mouse and takes pointer input only after EnterMeasure. m_kind
// is still MEAS_VIEW_NONE here, which AcceptsMethod refuses, until a derived constructor or
// SetKind gives a real kind.
HMeasView::HMeasView(HObject* parent, int32_t id, int16_t x, int16_t y, int16_t width, int16_t height,
                     int32_t areaId)
    : HGraphGroup(parent, id, x, y, width, height), m_areaId(areaId), m_geometry(std::make_unique<SourceGeometry>(*this)) {
  m_viewRect = HRect(x, y, x + width, y + height);
  SetCursorShape(kCursorMeasure);
  SetMouseTransparent(true);
  CreateTouchControls();
}

// Silent, so no removal is published from a view that is going away. The calipers are deleted in
// the destructor's body, while m_geometry, which they were created with, still exists.
HMeasView::~HMeasView() { ClearRulers(true); }

HRulerView* HMeasView::Geometry() const { return m_geometry.get(); }

// Both controls start with their visible flag off; OnDeviceNotice turns it on when there is only
// touch. Either pointer may be null later on, and the handlers test for that.
void HMeasView::CreateTouchControls() {
  m_touchMark = new HSinglePtn(this, -1, 8, 95, 16, 16);
  m_touchMark->ApplyColor(kTouchMarkColour);
  m_touchMark->SetVisibleFlag(false);
  SendMail(MEAS_LAYER_ID, MEAS_VIEW_MAIL_TOUCH_OWNER, 0, reinterpret_cast<intptr_t>(this));
  m_touchButton = GetTouchCtrlFactory()->CreateTouchButton(this, MEAS_VIEW_TOUCH_BUTTON_CHILD, 0,
                                                           GetHeight() - kTouchButtonHeight, kTouchButtonWidth,
                                                           kTouchButtonHeight);
  // The factory returns a general widget, so the bitmap is set only when that widget really is an
  // HButton.
  if (auto* button = dynamic_cast<HButton*>(m_touchButton)) button->SetStateBitmapName(0, "meas_set_touch");
  CreateChildMailQueue(32);
  if (m_touchButton) m_touchButton->SetVisibleFlag(false);
}

// The visible flag is not set here, only the present showing ends. OnPointerUp reads the flag to
// decide whether to show the controls again.
void HMeasView::HideTouchControls() {
  for (HGraphObject* o : {static_cast<HGraphObject*>(m_touchMark), static_cast<HGraphObject*>(m_touchButton)})
    if (o && o->IsShown()) o->Hide();
}

void HMeasView::OnChildMail(HChildMessage& record) {
  if (record.senderId == MEAS_VIEW_TOUCH_BUTTON_CHILD && record.mailId == WN_CLICK) {
    // The click places no point itself; it is passed to the layer. SetPointByTouch is the method
    // that puts the point at the mark.
    SendMail(MEAS_LAYER_ID, MEAS_LAYER_MAIL_PAD_MOVE_FINE, 0, 0);
    return;
  }
  HGraphGroup::OnChildMail(record);
}

// Derived views answer their own queries first and fall back to this method, which in turn falls
// back to the group. An answer goes into record.result or through the address in record.data.
void HMeasView::OnChildNotify(HChildMessage& record) {
  switch (record.mailId) {
    case MEAS_VIEW_NOTIFY_MOVE_RULER:
      // The same record goes up, so whatever the parent writes into it reaches the sender.
      if (GetParent()) GetParent()->OnChildNotify(record);
      return;
    case MEAS_VIEW_NOTIFY_RULER_FINISHED:
      OnRulerFinished(m_current);
      return;
    case MEAS_VIEW_NOTIFY_STOP_FOR_RULER:
      StopForRuler();
      return;
    case MEAS_VIEW_NOTIFY_RESUME_FOR_RULER:
      ResumeForRuler();
      return;
    case CALIPER_MAIL_DRAW_BOUNDS:
      // The result is the address of the view's own rectangle, not a copy, so it is valid only as
      // long as the view lives.
      record.result = reinterpret_cast<intptr_t>(&m_viewRect);
      return;
    case MEAS_VIEW_QUERY_ALL_LIVE:
      record.result = m_allLive ? 1 : 0;
      return;
    case CALIPER_MAIL_FLAG_A:
      record.result = m_flagA ? 1 : 0;
      return;
    case MEAS_VIEW_QUERY_KIND:
      record.result = m_kind;
      return;
    case CALIPER_MAIL_FLAG_B:
      record.result = m_flagB ? 1 : 0;
      return;
    default:
      HGraphGroup::OnChildNotify(record);
  }
}

void HMeasView::SetKind(int32_t kind) {
  if (kind == m_kind) return;
  m_kind = kind;
  OnKindChanged();
}

void HMeasView::LeaveMeasure() {
  SetMouseTransparent(true);
  // State 1 is measuring and state 2 is left, in which StartRuler refuses every request. State 0,
  // set after a finished or refused ruler, is not changed here.
  if (m_state == 1) m_state = 2;
}

void HMeasView::EnterMeasure() {
  m_state = 1;
  SetMouseTransparent(false);
}

// Each differing value clears the calipers as it is copied. Only a clear that finds a caliper
// being drawn publishes its removal, so several changes in one call do not repeat the notice for
// the same one.
void HMeasView::CopySettings(const HMeasView& other) {
  m_areaId = other.m_areaId;
  m_state = other.m_state;
  SetClearing(m_flagA, other.m_flagA);
  SetClearing(m_flagB, other.m_flagB);
  SetClearing(m_wordC, other.m_wordC);
  SetClearing(m_wordD, other.m_wordD);
  SetClearing(m_wordE, other.m_wordE);
  m_currentArea = other.m_currentArea;
  SetFrozen(other.m_frozen);
}

// Derived views store their own values first and call this last.
void HMeasView::ApplyArea(const HMeasAreaDesc& area) {
  SetFrozen(area.frozen);
  m_currentArea = area.current;
}

void HMeasView::OnRulerFinished(HRuler* ruler) {
  // Only the caliper being drawn counts, and only once it says it is finished. A second report for
  // the same one finds m_current cleared and does nothing.
  if (!m_current || m_current != ruler || !m_current->IsFinished()) return;
  // Cleared before the calls below, since AskRestart returns at once while there is a current
  // caliper. The finished one stays in the shared list and is from now on found through Rulers().
  m_current = nullptr;
  SetCursorShape(kCursorMeasure);
  // The layer may hand the finished ruler to the view it lies in.
  NotifyParent(MEAS_VIEW_NOTIFY_MOVE_RULER, 0, reinterpret_cast<intptr_t>(ruler));
  AskRestart();
  // The restart was posted, not sent, so the StartRuler it leads to runs after this line and its
  // state 1 is not overwritten.
  m_state = 0;
}

bool HMeasView::AcceptsMethod(int32_t methodCode) const {
  if (m_kind == MEAS_VIEW_NONE) return false;
  const MeasMethodRow* row = FindMeasMethod(methodCode);
  return row && row->OfferedIn(m_kind);
}

bool HMeasView::StartRuler(const HRulerRequest& request, bool byTrackball) {
  if (m_state == 2) return false;
  // The code is checked as requested, before ResolveMethodCode: a general code such as 38 needs
  // its own row in the method table.
  if (!AcceptsMethod(request.methodCode)) {
    m_state = 0;
    if (IsHover()) SetCursorShape(kCursorPlain);
    return false;
  }
  // Reached only for an accepted method, so a refused request leaves the caliper being drawn
  // alone.
  DiscardCurrentRuler();
  m_state = 1;
  // Without the pointer or a touch on the view, a drawn method does not begin here. The state
  // stays 1 although the result is false, and the previous unfinished caliper is already gone.
  if (!byTrackball && !IsValueEntryMethod(request.methodCode) && !IsHover() && !IsTouchPressed()) return false;
  HRulerRequest copy = request;
  copy.methodCode = ResolveMethodCode(copy.methodCode);
  // The parent must be this view, because Rulers, ClearRulers and the other searches recognise a
  // caliper by its parent. Geometry questions go to m_geometry instead of straight to the view.
  HRuler* ruler = CreateCaliperRuler(this, m_geometry.get(), copy);
  if (!ruler) {
    SetCursorShape(kCursorPlain);
    return false;
  }
  m_current = ruler;
  // The ruler's cursor as it starts (a spectrum's ruler beside the spectrum
  // keeps none of its own).
  ruler->CreateCursorStrategy();
  MeasRulerList().push_back(ruler);
  // The command is applied last, when the caliper is already current and listed.
  if (request.command) request.command->Apply(*ruler);
  return true;
}

void HMeasView::DiscardCurrentRuler() {
  // A finished caliper is never discarded here; it goes through RemoveRuler, ClearRulers or
  // DropUnfitRulers.
  if (!m_current || m_current->IsFinished()) return;
  std::vector<HRuler*>& list = MeasRulerList();
  list.erase(std::remove(list.begin(), list.end(), m_current), list.end());
  HRuler* gone = m_current;
  // The list and m_current both let go before the delete, so code that runs during the destructor
  // cannot reach the dying caliper through them.
  m_current = nullptr;
  delete gone;
}

void HMeasView::StopRuler() {
  // This has to come before the discard, which clears the m_current it asks.
  if (m_current && m_current->IsStarted() && m_touchButton && m_touchButton->IsShown()) m_touchButton->Hide();
  DiscardCurrentRuler();
  SetCursorShape(kCursorPlain);
}

bool HMeasView::ResumeRuler() {
  if (!m_current) return false;
  m_current->AcquireTrackball();
  return true;
}

// The result is a copy, so the shared list may change while a caller walks it, but a pointer in it
// goes stale once its caliper is deleted.
std::vector<HRuler*> HMeasView::Rulers() const {
  std::vector<HRuler*> mine;
  for (HRuler* r : MeasRulerList())
    if (r->GetParent() == this) mine.push_back(r);
  return mine;
}

void HMeasView::ClearRulers(bool silent) {
  HideTouchControls();
  // The key is read now because the caliper no longer exists when the notice is published.
  const int32_t key = m_current ? m_current->GetKey() : 0;
  const bool hadCurrent = m_current != nullptr;
  std::vector<HRuler*>& list = MeasRulerList();
  // The search begins anew after each delete, so no iterator is kept across a destructor that
  // might change the list.
  for (;;) {
    auto it = std::find_if(list.begin(), list.end(), [this](HRuler* r) { return r->GetParent() == this; });
    if (it == list.end()) break;
    HRuler* gone = *it;
    list.erase(it);
    delete gone;
  }
  m_current = nullptr;
  // Published last, with the list and m_current already settled, so a listener that starts a new
  // caliper at once does not lose it to this clearing.
  if (hadCurrent && !silent) PublishMail(MEAS_MAIL_RULER_REMOVED, 0, key);
}

void HMeasView::RemoveRuler(int32_t key, bool finished) {
  std::vector<HRuler*>& list = MeasRulerList();
  auto it = std::find_if(list.begin(), list.end(), [&](HRuler* r) {
    // A finished caliper and one being drawn may carry the same key; the finished flag picks
    // between them. Only the first match, the oldest, is removed.
    return r->GetParent() == this && r->GetKey() == key && r->IsFinished() == finished;
  });
  if (it != list.end()) {
    HRuler* gone = *it;
    if (gone == m_current) m_current = nullptr;
    list.erase(it);
    delete gone;
  }
  HideTouchControls();
  // Done even when nothing matched. AskRestart then does nothing until the pointer enters again, a
  // touch is released or SetPointerInside is called.
  m_pointerInside = false;
}

// Unlike ClearRulers this publishes nothing; the caller learns from the result that the caliper
// being drawn was lost.
bool HMeasView::DropUnfitRulers() {
  bool droppedCurrent = false;
  std::vector<HRuler*>& list = MeasRulerList();
  for (;;) {
    auto it = std::find_if(list.begin(), list.end(),
                           [this](HRuler* r) { return r->GetParent() == this && IsColourOnlyMethod(r->GetMethod()); });
    if (it == list.end()) break;
    HRuler* gone = *it;
    list.erase(it);
    if (gone == m_current) {
      m_current = nullptr;
      droppedCurrent = true;
    }
    // The trackball is given back before the delete, while the caliper can still do so.
    gone->ReleaseTrackball();
    delete gone;
  }
  return droppedCurrent;
}

void HMeasView::SetRulerColour(int32_t key, uint32_t colour) {
  // Every caliper with the key is coloured, finished or not, since one measurement can have
  // several.
  for (HRuler* r : Rulers())
    if (r->GetKey() == key) r->SetMarkColor(colour);
}

namespace {
// "A" to "H" stand for the letters 1 to 8; anything else for none.
int16_t LabelIndexOf(const std::string& label) {
  return label.size() == 1 && label[0] >= 'A' && label[0] <= 'H' ? static_cast<int16_t>(label[0] - 'A' + 1) : 0;
}
}  // namespace

// The new caliper joins the list but never becomes m_current, and neither AcceptsMethod nor the
// view's state is consulted. The stored code is resolved again, which changes nothing if it was
// resolved before: 1 stays 1.
HRuler* HMeasView::RecreateRuler(const HMeasRulerRecord& record) {
  HRulerRequest request;
  request.reference = record.key;
  request.methodCode = ResolveMethodCode(record.methodCode);
  request.label = GetRulerLabelText(record.labelIndex);
  request.listener = record.owner;
  HRuler* ruler = CreateCaliperRuler(this, m_geometry.get(), request);
  if (!ruler) return nullptr;
  MeasRulerList().push_back(ruler);
  HPoint points[HMeasRulerRecord::kMaxPoints];
  // A negative count becomes 0 and one above eight becomes 8, which keeps the loop inside both
  // arrays.
  const int32_t n = std::clamp(record.pointCount, 0, HMeasRulerRecord::kMaxPoints);
  // Coordinates lie in pairs, x before y: point 2 is at indexes 4 and 5.
  for (int32_t i = 0; i < n; ++i) points[i] = HPoint(record.points[2 * i], record.points[2 * i + 1]);
  ruler->RestorePoints(points, n);
  return ruler;
}

// Key, area id and owner are left for the caller to fill.
void DescribeRulerInto(HRuler& ruler, HMeasRulerRecord& record) {
  record.methodCode = ruler.GetMethod();
  record.labelIndex = LabelIndexOf(ruler.GetLabel());
  HPoint points[HMeasRulerRecord::kMaxPoints];
  record.pointCount = std::clamp(ruler.DescribePoints(points, HMeasRulerRecord::kMaxPoints), 0,
                                 HMeasRulerRecord::kMaxPoints);
  for (int32_t i = 0; i < record.pointCount; ++i) {
    // A record keeps 16 bits for each coordinate, so points have to lie within -32768 to 32767 to
    // come back unchanged.
    record.points[2 * i] = static_cast<int16_t>(points[i].x);
    record.points[2 * i + 1] = static_cast<int16_t>(points[i].y);
  }
}

bool HMeasView::DescribeRuler(HMeasRulerRecord& record) const {
  bool found = false;
  for (HRuler* r : Rulers()) {
    // The key is the input and must be set beforehand. The loop does not stop at a match, so with
    // several calipers of one key the newest fills the record.
    if (r->GetKey() != record.key) continue;
    found = true;
    record.areaId = m_areaId;
    DescribeRulerInto(*r, record);
  }
  return found;
}

void HMeasView::StopForRuler() {
  // Does nothing outside state 1 or before the caliper has started. The caliper itself stays
  // current, ready for ResumeForRuler.
  if (m_state != 1 || !HasStartedRuler()) return;
  m_current->ReleaseTrackball();
  if (!m_current->IsNotStarted()) SetCursorShape(kCursorPlain);
}

void HMeasView::ResumeForRuler() {
  if (m_state == 1 && m_current) m_current->AcquireTrackball();
}

void HMeasView::SetFrozen(bool frozen) {
  // Only the step from live to frozen drops the calipers; unfreezing, or freezing twice, keeps
  // them.
  if (!m_frozen && frozen) ClearRulers(false);
  m_frozen = frozen;
}

// ------------------------------------------------------- pointer, touch

void HMeasView::AskRestart() {
  // Callers must set m_pointerInside and clear m_current before they ask.
  if (!m_pointerInside || m_current) return;
  // A nonzero answer from the parent holds the restart back and shows the plain cursor. Otherwise
  // the manager is asked by posted mail, so the start happens after the present handler has
  // returned.
  if (NotifyParent(MEAS_VIEW_NOTIFY_ANY_STARTED, 0, 0) != 0)
    SetCursorShape(kCursorPlain);
  else
    PostMail(MEAS_MANAGER_OBJECT_ID, MEAS_MAIL_FINISHED, 0, 0);
}

void HMeasView::OnMouseEnter(HMessage& mail) {
  // The entry point is remembered so that a first move repeating it does not count as a move in
  // OnMouseMove.
  m_lastPointerX = PointerX(mail);
  m_lastPointerY = PointerY(mail);
  m_pointerInside = true;
  if (!m_current) {
    SetCursorShape(kCursorMeasure);
    AskRestart();
  }
}

void HMeasView::OnMouseMove(HMessage& mail) {
  // The screen's cursor stands at the point by the time the view hears of
  // it, so a real move is one away from the point the view saw last (a
  // hover check or a cursor placed into the view repeats that point).
  const bool moved = PointerX(mail) != m_lastPointerX || PointerY(mail) != m_lastPointerY;
  m_lastPointerX = PointerX(mail);
  m_lastPointerY = PointerY(mail);
  // The manager is asked only after a real move without a caliper. The start is posted with
  // MEAS_START_IF_WAITING, so if a press starts the caliper first, the late mail does not start a
  // second one.
  if (!m_current && moved && SendMail(MEAS_MANAGER_OBJECT_ID, MEAS_VIEW_MAIL_WAITS_FOR_RULER, 0, 0) != 0)
    PostMail(MEAS_MANAGER_OBJECT_ID, MEAS_VIEW_MAIL_START_WAITING, MEAS_START_IF_WAITING, 0);
  HGraphGroup::OnMouseMove(mail);
}

void HMeasView::OnTouchEnter(HMessage& mail) {
  HGraphGroup::OnTouchEnter(mail);
  m_pointerInside = true;
  if (!m_current) AskRestart();
}

void HMeasView::OnLButtonDown(HMessage& mail) {
  SendMail(TOUCH_KEYBOARD_MANAGER_ID, MEAS_MAIL_TOUCH_PANEL, 0, 0);
  // A ruler that waits for the user starts with the press, which then goes
  // on to it: a move's posted start may not have arrived yet (the window
  // hands over a move and a press together), and the press would be lost.
  if (!m_current && SendMail(MEAS_MANAGER_OBJECT_ID, MEAS_VIEW_MAIL_WAITS_FOR_RULER, 0, 0) != 0)
    SendMail(MEAS_MANAGER_OBJECT_ID, MEAS_VIEW_MAIL_START_WAITING, 0, 0);
  // m_current is tested again because the start sent just above may have set it.
  if (m_current) {
    m_current->SetPointFromPointer(PointerX(mail), PointerY(mail));
    MarkHandled(mail);
  }
}

// A right press is swallowed: the base handler is not called and the mail is not marked as
// handled.
void HMeasView::OnRButtonDown(HMessage& mail) { (void)mail; }

void HMeasView::OnTouchDown(HMessage& mail) {
  SetCursorShape(kCursorMeasure);
  SendMail(TOUCH_KEYBOARD_MANAGER_ID, MEAS_MAIL_TOUCH_PANEL, 1, 0);
  m_touchDown = true;
  SendMail(MEAS_LAYER_ID, MEAS_VIEW_MAIL_TOUCH_OWNER, 0, reinterpret_cast<intptr_t>(this));
  if (m_current) {
    m_current->SetPointFromPointer(PointerX(mail), PointerY(mail));
    MarkHandled(mail);
  } else {
    // With no caliper yet, a touch only asks for the start and sets no point. Unlike the mouse
    // press above, this mail is posted.
    PostMail(MEAS_MANAGER_OBJECT_ID, MEAS_VIEW_MAIL_START_WAITING, 0, 0);
  }
}

void HMeasView::OnPointerUp(HMessage& mail) {
  m_touchDown = false;
  const int32_t dx = PointerX(mail) - m_viewRect.left, dy = PointerY(mail) - m_viewRect.top;
  // The button is 80 by 45, so it stands 10 to the right of the touch and ends 10 above it: a
  // touch at (100, 200) puts it at (110, 145). In a view 640 wide, a touch at x 600 would push it
  // past the edge, so it goes to the left, at 520. Within 45 of the top it stands level with the
  // touch.
  int32_t bx = dx + 10, by = dy - 55;
  if (m_viewRect.right < m_viewRect.left + dx + 80) bx = dx - 80;
  if (dy < 45) by = dy;
  if (m_touchButton) {
    m_touchButton->MoveTo(bx, by);
    if (m_touchButton->GetVisibleFlag()) {
      m_touchButton->MoveToFront();
      m_touchButton->Show();
    }
  }
  if (m_touchMark) {
    m_touchMark->MoveTo(dx, dy);
    if (m_touchMark->GetVisibleFlag()) m_touchMark->Show();
  }
}

intptr_t HMeasView::SetPointByTouch() {
  int32_t x = 0, y = 0;
  if (m_touchMark) m_touchMark->GetRelativePosition(x, y);
  // The mark's position is relative to the view while calipers take screen points, hence the
  // view's corner is added.
  x += m_viewRect.left;
  y += m_viewRect.top;
  // For x 300 and y 200 this gives 200 * 65536 + 300 = 13107500. The value is returned even when
  // there is no caliper to take the point.
  const intptr_t packed = (x & 0xFFFF) | ((y & 0xFFFF) << 16);
  if (m_current) {
    SetCursorShape(kCursorMeasure);
    m_current->SetPointFromPointer(x, y);
    if (m_touchButton && m_touchButton->IsShown()) m_touchButton->Hide();
  }
  return packed;
}

void HMeasView::OnTouchMoveMail(HMessage& record) {
  if (m_touchButton && m_touchButton->IsShown()) m_touchButton->Hide();
  // The casts to 16 bits restore the sign of the displacement: a low half of 0xFFFD means -3.
  const auto dx = static_cast<int16_t>(record.data & 0xFFFF);
  const auto dy = static_cast<int16_t>((record.data >> 16) & 0xFFFF);
  m_lastTouch[0] = dx;
  m_lastTouch[1] = dy;
  int32_t mx = 0, my = 0;
  if (m_touchMark) m_touchMark->GetRelativePosition(mx, my);
  // The mark stops at the view's edges: from 5, a displacement of -20 leaves it at 0. The right
  // and bottom limits, width and height themselves, are included.
  mx = std::clamp(mx + dx, 0, GetWidth());
  my = std::clamp(my + dy, 0, GetHeight());
  if (m_touchMark) {
    m_touchMark->MoveTo(mx, my);
    m_touchMark->Show();
  }
  const int32_t sx = m_viewRect.left + mx, sy = m_viewRect.top + my;
  // The displacement in the mail is replaced by the mark's screen position, after the clamping,
  // for whoever reads the record next.
  record.data = static_cast<intptr_t>(static_cast<uint32_t>(sx & 0xFFFF) | (static_cast<uint32_t>(sy & 0xFFFF) << 16));
  if (m_current) {
    // A finger is a pointer, not a trackball: the ruler's drawer may move
    // the point (onto a line, within the picture) before taking it.
    int32_t px = sx, py = sy;
    m_current->PointerMove(px, py);
    MarkHandled(record);
  }
}

void HMeasView::OnTouchReleaseMail() {
  SetPointerTarget(this);
  // Set before AskRestart, which would otherwise return without asking.
  m_pointerInside = true;
  if (!m_current) AskRestart();
}

void HMeasView::OnDeviceNotice(uint16_t flags, const char* device) {
  if ((flags & 0xFF) != 0 || !device || std::strcmp(device, "mouse") != 0) return;
  // The low byte is zero at this point, so this is true for 0x0000 only. A value of 0x0100 takes
  // the other branch and hides the controls, and 0x0001 was already ignored above.
  const bool touchOnly = flags < 256;
  if (m_touchMark) m_touchMark->SetVisibleFlag(touchOnly);
  if (m_touchButton) m_touchButton->SetVisibleFlag(touchOnly);
  if (touchOnly) {
    // The mark shows at once, while the button waits for the next OnPointerUp to be placed and
    // shown.
    if (m_touchMark) m_touchMark->Show();
  } else {
    HideTouchControls();
  }
}

// ------------------------------------------------------------------- B

HBMeasView::HBMeasView(HObject* parent, int32_t id, int16_t x, int16_t y, int16_t width, int16_t height,
                       int32_t areaId)
    : HMeasView(parent, id, x, y, width, height, areaId) {
  // One class serves grey and colour images; SetKind changes it to MEAS_VIEW_COLOUR_B, the kind
  // for which GetColorScaleLimits returns true.
  m_kind = MEAS_VIEW_GREY_B;
}

void HBMeasView::OnChildNotify(HChildMessage& record) {
  switch (record.mailId) {
    case MEAS_VIEW_QUERY_SCALE:
      // The same figure as GetMmPerPixel: a pixel scale of 0.2 is answered as 2.0. The data is the
      // address of the caller's float, and a zero address is skipped.
      if (record.data) *reinterpret_cast<float*>(record.data) = m_pixelScale * 10.0f;
      record.result = 0;
      return;
    case MEAS_VIEW_QUERY_COLOUR_VALUES:
      if (record.data) std::memcpy(reinterpret_cast<void*>(record.data), m_colour, sizeof m_colour);
      return;
    case MEAS_VIEW_QUERY_BLOCK:
      // This hands out the view's own buffer, whose contents change with the next ApplyArea.
      record.result = reinterpret_cast<intptr_t>(m_block);
      return;
    case MEAS_VIEW_QUERY_OFFSET:
      if (record.data) *reinterpret_cast<float*>(record.data) = m_offset;
      return;
    case MEAS_VIEW_QUERY_SCAN_SHAPE:
      record.result = m_scanShape;
      return;
    case MEAS_VIEW_QUERY_DEPTH: {
      const float depth = DepthAtPoint(reinterpret_cast<const HPoint*>(record.data));
      uint32_t bits = 0;
      // The result is an integer, so the float's bits are carried over unchanged and the asker has
      // to copy them back into a float. A depth of 1.0 arrives as 0x3F800000; a plain conversion
      // would lose the fraction.
      std::memcpy(&bits, &depth, sizeof bits);
      record.result = static_cast<intptr_t>(bits);
      return;
    }
    case MEAS_VIEW_QUERY_ROTATION:
      record.result = m_rotation;
      return;
    default:
      HMeasView::OnChildNotify(record);
  }
}

float HBMeasView::DepthAtPoint(const HPoint* point) {
  constexpr float kNoDepth = -9999.0f;
  HMeasImgInterface* image = GetMeasImgInterfaceHolder().Get();
  if (!point || !image) return kNoDepth;
  // The area under the point, as the layer knows it, else this view's own.
  int16_t at[2] = {static_cast<int16_t>(point->x), static_cast<int16_t>(point->y)};
  intptr_t area = NotifyParent(MEAS_LAYER_NOTIFY_AREA_AT, 0, reinterpret_cast<intptr_t>(at));
  if (area <= 0) area = m_areaId;
  HPoint origin = *point;
  // The call gets a copy of the point and moves it to the start of the scan line, so the original
  // is still there to measure from.
  if (image->IsPointInImage(static_cast<int32_t>(area), &origin) < 0) return kNoDepth;
  const float dx = static_cast<float>(point->x - origin.x), dy = static_cast<float>(point->y - origin.y);
  // With offsets of 30 and 40 pixels the distance is 50, and at a scale of 0.2 the depth is 50 *
  // 0.2 * 10 = 100.
  return std::sqrt(dx * dx + dy * dy) * m_pixelScale * 10.0f;
}

bool HBMeasView::GetColorScaleLimits(float& va, float& vb) {
  // Both values are written even when the result is false for a view that is not colour.
  va = m_colour[0];
  vb = m_colour[1];
  return m_kind == MEAS_VIEW_COLOUR_B;
}

void HBMeasView::CopySettings(const HMeasView& other) {
  HMeasView::CopySettings(other);
  const auto* b = dynamic_cast<const HBMeasView*>(&other);
  // A view of another family passes on only the base values.
  if (!b) return;
  SetClearing(m_pixelScale, b->m_pixelScale);
  SetClearing(m_rotation, b->m_rotation);
  m_offset = b->m_offset;
  std::memcpy(m_block, b->m_block, sizeof m_block);
  m_scanShape = b->m_scanShape;
}

// Codes 38 and 42 stand for a different method in each kind: 1 and 12 here, 8 and 13 in an M view.
// The results must not be general codes themselves, since RecreateRuler resolves stored codes
// again.
int32_t HBMeasView::ResolveMethodCode(int32_t code) const {
  if (code == 38) return 1;
  if (code == 42) return 12;
  return code;
}

void HBMeasView::ApplyArea(const HMeasAreaDesc& area) {
  const HMeasAreaDesc::BTail& t = area.b;
  m_scanShape = t.scanShape;
  SetClearing(m_pixelScale, t.pixelScale);
  // The comparison with 0 makes the value a bool like the field, which the template needs for a
  // single type, and any two nonzero flags count as equal.
  SetClearing(m_flagA, t.flagA != 0);
  SetClearing(m_flagB, t.flagB != 0);
  SetClearing(m_rotation, t.rotation);
  SetClearing(m_wordC, t.wordC);
  SetClearing(m_wordD, t.wordD);
  SetClearing(m_wordE, t.wordE);
  // A grey area leaves the last colour limits as they were.
  if (t.IsColour()) {
    m_colour[0] = t.colour1;
    m_colour[1] = t.colour2;
  }
  // Offset, block, scan shape and colour limits are stored without SetClearing, so a change of
  // these keeps the calipers.
  m_offset = t.offset;
  std::memcpy(m_block, t.block, sizeof m_block);
  HMeasView::ApplyArea(area);
}

// ------------------------------------------------------------------- M

HMMeasView::HMMeasView(HObject* parent, int32_t id, int16_t x, int16_t y, int16_t width, int16_t height,
                       int32_t areaId)
    : HMeasView(parent, id, x, y, width, height, areaId) {
  m_kind = MEAS_VIEW_M;
}

void HMMeasView::OnChildNotify(HChildMessage& record) {
  switch (record.mailId) {
    case MEAS_VIEW_QUERY_SCALE:
      if (record.data) *reinterpret_cast<float*>(record.data) = m_depthScale * 10.0f;
      record.result = 0;
      return;
    case MEAS_VIEW_QUERY_TIME_SCALE:
      if (record.data) *reinterpret_cast<float*>(record.data) = m_timeScale;
      record.result = 0;
      return;
    default:
      HMeasView::OnChildNotify(record);
  }
}

int32_t HMMeasView::ResolveMethodCode(int32_t code) const {
  if (code == 38) return 8;
  if (code == 42) return 13;
  return code;
}

// A change of either scale drops the calipers, as both axes of an M line are measured; a new
// offset does not.
void HMMeasView::ApplyArea(const HMeasAreaDesc& area) {
  SetClearing(m_depthScale, area.m.depthScale);
  SetClearing(m_timeScale, area.m.timeScale);
  m_offset = area.m.offset;
  HMeasView::ApplyArea(area);
}

// ------------------------------------------------------------- spectrum

HDMeasView::HDMeasView(HObject* parent, int32_t id, int16_t x, int16_t y, int16_t width, int16_t height,
                       int32_t areaId)
    : HMeasView(parent, id, x, y, width, height, areaId) {
  m_kind = MEAS_VIEW_SPECTRUM;
}

void HDMeasView::OnChildNotify(HChildMessage& record) {
  switch (record.mailId) {
    case MEAS_VIEW_QUERY_TIME_SCALE:
      if (record.data) *reinterpret_cast<float*>(record.data) = m_timeScale;
      record.result = 0;
      return;
    case MEAS_VIEW_QUERY_VELOCITY_SCALE:
      if (record.data) *reinterpret_cast<float*>(record.data) = m_velocityScale;
      record.result = 0;
      return;
    case MEAS_VIEW_QUERY_BASELINE:
      if (record.data) *reinterpret_cast<int32_t*>(record.data) = m_baselineRow;
      return;
    case MEAS_VIEW_QUERY_COLOUR_VALUES:
      // The same query as in a B view, here answered with the lowest and highest velocity, so the
      // address must have room for two floats.
      if (record.data) std::memcpy(reinterpret_cast<void*>(record.data), m_velocity, sizeof m_velocity);
      return;
    case MEAS_VIEW_QUERY_VALUE_F:
      record.result = m_valueF;
      return;
    case MEAS_VIEW_QUERY_SPECTRUM_KIND:
      record.result = m_spectrumKind;
      return;
    default:
      HMeasView::OnChildNotify(record);
  }
}

void HDMeasView::ApplyArea(const HMeasAreaDesc& area) {
  const HMeasAreaDesc::DTail& t = area.d;
  SetClearing(m_velocityScale, t.velocityScale);
  SetClearing(m_timeScale, t.timeScale);
  SetClearing(m_baselineRow, t.baselineRow);
  m_valueF = t.valueF;
  // Only the low byte counts, so 0x0100 is not inverted. The flag serves both IsDisplayInverted
  // and IsImageFlipped.
  SetClearing(m_flagB, (t.inverted & 0xFF) != 0);
  m_velocity[0] = t.minVelocity;
  m_velocity[1] = t.maxVelocity;
  m_spectrumKind = t.spectrumKind;
  HMeasView::ApplyArea(area);
}

// ------------------------------------------------------ external, volume

HExtImgMeasView::HExtImgMeasView(HObject* parent, int32_t id, int16_t x, int16_t y, int16_t width, int16_t height,
                                 int32_t areaId)
    : HBMeasView(parent, id, x, y, width, height, areaId) {
  m_kind = MEAS_VIEW_EXTERNAL;
}

void HExtImgMeasView::SetWidth(int32_t w) {
  const auto seen = static_cast<int16_t>(w);
  // kUnseen marks that no width was told yet, so the first one is only remembered and drops
  // nothing. The width serves for comparison alone and is not passed on to a base setter.
  if (m_seen[2] == kUnseen)
    m_seen[2] = seen;
  else if (m_seen[2] != seen)
    ClearRulers(false);
}

void HExtImgMeasView::SetHeight(int32_t h) {
  const auto seen = static_cast<int16_t>(h);
  if (m_seen[3] == kUnseen)
    m_seen[3] = seen;
  else if (m_seen[3] != seen)
    ClearRulers(false);
}

void HExtImgMeasView::ApplyArea(const HMeasAreaDesc& area) {
  SetClearing(m_pixelScale, area.e.pixelScale);
  // This goes straight to HMeasView and passes over HBMeasView::ApplyArea, which would read the B
  // values of a description that is not a B area.
  HMeasView::ApplyArea(area);
}

HVolumeMeasView::HVolumeMeasView(HObject* parent, int32_t id, int16_t x, int16_t y, int16_t width, int16_t height,
                                 int32_t areaId)
    : HExtImgMeasView(parent, id, x, y, width, height, areaId) {
  // The base constructors have set grey B and then external by now; the last assignment holds.
  m_kind = MEAS_VIEW_VOLUME;
}

void HVolumeMeasView::ApplyArea(const HMeasAreaDesc& area) {
  SetClearing(m_pixelScale, area.v.pixelScale);
  // Offset and volume flag are plain assignments; of the volume's own values only a new pixel
  // scale drops the calipers.
  m_offset = area.v.offset;
  m_volumeFlag = area.v.volumeFlag != 0;
  HMeasView::ApplyArea(area);
}
