/*
 * Turns trackball, knob, touch and key input into points for a shape drawer, and turns the
 * drawer's shape into measured values for a controller. HRuler carries the shared state:
 * m_inputEnabled, m_started and m_finished gate nearly every entry point, and m_cursor is the
 * point that a key press sets. The derived rulers build their drawers in the constructor, install
 * them, and supply FillResults. Until the first set point the values describe the cursor as a
 * preview; after it they come from the shape through OnShapeChanged and SendResults. When the last
 * drawer is done, FinishMeasurement gives the input devices back, sends what is still unreported
 * and tells the view, then the controller.
 */
#include "zivudid/component/measure/calipers/HRuler.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "src/kernel/HInputMails.h"
#include "src/kernel/HResManager.h"
#include "zivudid/component/measure/calipers/HCrossDrawer.h"
#include "zivudid/component/measure/calipers/HCursorShapeSet.h"
#include "zivudid/component/measure/calipers/HDrawerDepth.h"
#include "zivudid/component/measure/calipers/HDrawerTrace.h"
#include "zivudid/component/measure/calipers/HEllipseDrawer.h"
#include "zivudid/component/measure/calipers/HMeasCursorStrategy.h"
#include "zivudid/component/measure/calipers/HPersistShapes.h"
#include "zivudid/component/measure/calipers/HRulerGreyLevels.h"
#include "zivudid/component/measure/calipers/HBasicControllerInterface.h"
#include "zivudid/component/measure/calipers/HTwoAnchorDrawer.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/framework/simulator/HBitPattern.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HHelpBarResManager.h"
#include "zivudid/framework/widgets/HWidget.h"

namespace {

constexpr uint16_t kTrackballTag = 0;
constexpr int32_t kTrackballPriority = 2;
constexpr int32_t kDistanceMeaning = HMeasResult::MEANING_DISTANCE;
constexpr int32_t kDepthMeaning = HMeasResult::MEANING_DEPTH;
constexpr int32_t kMillimetreUnit = 3002;

// A move packs two signed 16-bit steps into one number, x in the low half and y in the high half.
// 0xFFFF0003 is 3 to the right and 1 up; without the cast to int16_t that -1 would read as 65535.
int32_t StepX(intptr_t data) { return static_cast<int16_t>(static_cast<uint32_t>(data) & 0xFFFF); }
int32_t StepY(intptr_t data) { return static_cast<int16_t>(static_cast<uint32_t>(data) >> 16); }

uint32_t RulerColour(const char* key, uint32_t fallback) {
  // The presence test comes first, so that a colour of 0 set in the layout still counts and is not
  // taken for a missing one.
  const HLayoutInfoFile& layout = HLayoutInfoFile::Instance();
  return layout.HasValue(key) ? static_cast<uint32_t>(layout.GetValue(key)) : fallback;
}

// The drawer's crosshair cursor, when its cursor is one.
HPwMeasCursorStrategy* CrosshairOf(const HShapeDrawer* drawer) {
  // Null stands both for no drawer and for a cursor of another kind, so callers need one test
  // only.
  return drawer ? dynamic_cast<HPwMeasCursorStrategy*>(drawer->GetCursorStrategy()) : nullptr;
}

}  // namespace

// Leaves the ruler without a drawer: the derived constructor installs it afterwards, and until
// then the input methods return without effect. Only the low 16 bits of the reference identify the
// results.
HRuler::HRuler(HObject* parent, HRulerView* view, const HRulerStartInfo& request)
    : HObject(parent, HObject::AutoId{}), m_view(view), m_request(request), m_results(request.reference & 0xFFFF) {
  // The controller is reached only through its link from here on.
  if (m_request.listener) {
    m_controller = m_request.listener;
    m_controllerLink = m_controller->RulerLink();
    m_request.listener = nullptr;
  }
  m_label = request.label ? request.label : "";
  if (m_view) {
    m_region = m_view->GetImageRegion();
    m_mmPerPixel = m_view->GetMmPerPixel();
  }
  // The cursor starts in the middle of the image, which gives SetPoint a valid place even when no
  // move came before it.
  m_cursor = HPoint((m_region.left + m_region.right) / 2, (m_region.top + m_region.bottom) / 2);
  m_trackball = std::make_unique<HMouseResApplicant>(this, MOUSE_MANAGER_ID);
  // The region is on the screen; the marks are placed from their parent,
  // which need not stand at the screen's origin (a measurement view).
  int32_t originX = 0, originY = 0;
  if (const auto* g = dynamic_cast<const HGraphObject*>(parent)) {
    originX = g->GetX();
    originY = g->GetY();
  }
  // The group is placed relative to its parent: a region at x 120 in a parent at x 20 puts it at
  // 100. The lower bound of 1 keeps an empty region from giving a pattern without size.
  m_marks = new HBitPtnGroup(parent, -1, m_region.left - originX, m_region.top - originY, std::max(m_region.Width(), 1),
                             std::max(m_region.Height(), 1));
  // The marks are a drawing: the pointer passes through them to the view,
  // which starts the next ruler from a move once this one is finished.
  m_marks->SetMouseTransparent(true);
  m_marks->SetColor(ActiveColour());
  m_cursorMark = m_marks->CreateMember(-1, 0, 0);
  m_marks->Show();
  // The [Change] key comes to the newest ruler before the measurement
  // manager, which skips the step when no ruler took it.
  SubscribeMail(WN_LEFT_RELEASE, ANY_SENDER);
}

HRuler::~HRuler() {
  // The drawers are the derived ruler's and gone by now, their cursors with them.
  m_drawer = nullptr;
  // The controller may have gone before the ruler, so it is asked for again here. Which notice it
  // gets depends on m_finished alone, so a ruler that was never started counts as unfinished.
  if (HBasicControllerInterface* controller = Controller()) {
    if (m_finished)
      controller->OnRulerDeletedFinished();
    else
      controller->OnRulerDeletedUnfinished();
  }
  // This runs before the members go, because the help bar knows the text by this ruler's address.
  if (m_helpShown) ClearHelpBarText(this);
  // A finished ruler gave the trackball back in FinishMeasurement or RestoreShapes.
  if (m_started && !m_finished) ReleaseTrackball();
  // GoIdle leaves a ruler unstarted but with the knob applied for, a case the line above passes
  // over.
  if (m_knob && m_knob->Query(RES_TAG_ANY) != 0) m_knob->Release(RES_TAG_ANY);
  m_knob.reset();
  m_trackball.reset();
  for (HSinglePtn* p : m_ownPatterns) delete p;
  delete m_marks;
}

// Gives a drawer a further layer that lies exactly over the marks, with their parent, size and
// present colour. The ruler keeps it in m_ownPatterns and deletes it in the destructor, so the
// caller must not. Returns null without marks.
HSinglePtn* HRuler::CreateOwnPattern() {
  if (!m_marks) return nullptr;
  int32_t x = 0, y = 0;
  m_marks->GetRelativePosition(x, y);
  const HRect area = m_marks->GetRect();
  auto* pattern = new HSinglePtn(m_marks->GetParent(), -1, x, y, std::max(area.Width(), 1), std::max(area.Height(), 1));
  pattern->SetColor(m_marks->GetColor());
  pattern->Show();
  m_ownPatterns.push_back(pattern);
  return pattern;
}

// Applies for the trackball, and for the knob when the drawer uses one, then draws the cursor. The
// result says whether the trackball is held (state 2) at this moment.
bool HRuler::AcquireTrackball() {
  if (!m_trackball) return false;
  m_trackball->Apply(false, false, kTrackballTag, kTrackballPriority, false, nullptr, false, nullptr, 0);
  if (m_drawer && m_drawer->TakesKnob()) {
    if (!m_knob) {
      // The knob resource the installed drawer customisation names.
      HShapeDrawerInterface* custom = GetShapeDrawerInterfaceHolder().Get();
      m_knob = std::make_unique<HMultiEncoderResApplicant>(this, custom ? custom->GetEncoderResourceId() : KNOB_MANAGER_ID);
    }
    // State 0 means that no application stands. The test keeps the repeated calls from SetPoint
    // and GoIdle from applying twice.
    if (m_knob->Query(RES_TAG_ANY) == 0) m_knob->Apply(kTrackballTag, kTrackballPriority, nullptr, nullptr);
  }
  DrawCursor();
  return m_trackball->Query(RES_TAG_ANY) == 2;
}

int32_t HRuler::TrackballState() const { return m_trackball ? m_trackball->Query(RES_TAG_ANY) : 0; }

int32_t HRuler::KnobState() const { return m_knob ? m_knob->Query(RES_TAG_ANY) : 0; }

void HRuler::OnBroadcast(HMessage& record) {
  if (!TurnByKnob(record)) HObject::OnBroadcast(record);
}

// Takes a knob step when this ruler holds the knob, or when the drawer's current state says it
// holds the encoders. False leaves the mail to the other handlers.
bool HRuler::TurnByKnob(HMessage& record) {
  if (record.mailId != INPUT_MAIL_KNOB_STEP) return false;
  const HShapeDrawerState* state = m_drawer ? m_drawer->CurrentState() : nullptr;
  if (KnobState() != 2 && !(state && state->HoldsEncoders())) return false;
  // Only the remainder by 24 counts as steps, and param gives the direction: data 27 with param 3
  // turns by -3. Any param other than 2 or 3 turns by nothing.
  const auto steps = static_cast<int32_t>(record.data % 24);
  const int32_t delta = record.param == 2 ? steps : record.param == 3 ? -steps : 0;
  if (delta != 0 && m_drawer && !m_finished) m_drawer->OnKnob(delta);
  // The mail counts as taken even when it turned nothing, so it is not passed on to a second
  // handler.
  record.result = 1;
  return true;
}

// Gives back the knob and the trackball and removes the cursor from the screen. Each release is
// guarded by a query, so a second call does no harm, as when a finished ruler is deleted.
void HRuler::ReleaseTrackball() {
  if (m_knob && m_knob->Query(RES_TAG_ANY) != 0) m_knob->Release(RES_TAG_ANY);
  if (m_trackball && m_trackball->Query(RES_TAG_ANY) != 0) m_trackball->Release(RES_TAG_ANY);
  // An empty mark also makes the next DrawCursor paint again, since that skips its work only while
  // points stand.
  if (m_cursorMark) m_cursorMark->ClearPoints();
  if (HPwMeasCursorStrategy* crosshair = CrosshairOf(m_drawer)) crosshair->Hide();
}

// The [Change] key is dealt with before HandleInput and goes no further from here; whether it was
// used shows only in the record's handled mark.
void HRuler::OnMail(HMessage& record) {
  if (record.mailId == WN_LEFT_RELEASE) {
    OnChangeKey(record);
    return;
  }
  if (!HandleInput(record)) HObject::OnMail(record);
}

// [Change] on a ruler being drawn switches what its drawer moves; before the
// first [Set] it leaves the key to the step.
void HRuler::OnChangeKey(HMessage& record) {
  // The handled mark is tested first, so that one key press switches one ruler and not each ruler
  // that receives the mail.
  if (!IsHandled(record) && Change()) MarkHandled(record);
}

// Returns whether the key belongs to this ruler, not whether anything switched: with the cursor
// outside the spectral region the key is used up and the drawer is left alone.
bool HRuler::Change() {
  if (!m_inputEnabled || !m_started || m_finished || !m_drawer) return false;
  if (IsInSpectralRegion(m_cursor.x)) m_drawer->OnChange();
  return true;
}

intptr_t HRuler::HandleMailA(HMessage& record, uint8_t phase) {
  return HandleInput(record) ? 1 : HObject::HandleMailA(record, phase);
}

// The common path of both mail entries; true means the mail is used up. The knob is tried first
// because it has conditions of its own, apart from the buttons and moves below.
bool HRuler::HandleInput(HMessage& record) {
  if (TurnByKnob(record)) return true;
  switch (record.mailId) {
    case INPUT_MAIL_MOVE: {
      // A finished ruler lets the move go on, so that the next ruler can be started from it.
      if (m_finished) return false;
      // The right and bottom edges lie outside the image, hence the -1. In a region from 0 to 640
      // a cursor at 630 moved by 20 stops at 639; at 640 MoveTo would refuse it and the cursor
      // would stick short of the edge.
      const int32_t x = std::clamp<int32_t>(m_cursor.x + StepX(record.data), m_region.left, m_region.right - 1);
      const int32_t y = std::clamp<int32_t>(m_cursor.y + StepY(record.data), m_region.top, m_region.bottom - 1);
      // The screen's hover re-check sends a move of no distance: the
      // cursor stays where it was and so do the values it stands for.
      MoveTo(x, y, record.data != 0);
      record.result = 1;
      return true;
    }
    case INPUT_MAIL_LEFT_BUTTON:
      // The button counts as used even when SetPoint refuses the point, for instance on a finished
      // ruler.
      SetPoint(m_cursor.x, m_cursor.y);
      record.result = 1;
      return true;
    case INPUT_MAIL_RIGHT_BUTTON:
      Back();
      record.result = 1;
      return true;
    case INPUT_MAIL_LEFT_BUTTON + 1:
      // The [Set] key let go: a point dragged while it was held stays.
      if (m_drawer && m_inputEnabled && !m_finished) m_drawer->OnSetKeyUp(m_cursor.x, m_cursor.y);
      record.result = 1;
      return true;
    case INPUT_MAIL_RIGHT_BUTTON + 1:
      // Back has already acted on the press; the release is only kept from the other handlers.
      record.result = 1;
      return true;
    default:
      return false;
  }
}

// Left and top belong to the image, right and bottom do not. The clamping in HandleInput relies on
// the same rule.
bool HRuler::IsInsideImage(int32_t x, int32_t y) const {
  return x >= m_region.left && x < m_region.right && y >= m_region.top && y < m_region.bottom;
}

// Moves the cursor a little off the point just set, trying right-down, left-down, left-up and last
// right-up. In a region of 0 to 100 both ways, (50, 50) gives (54, 54), (98, 50) gives (93, 55),
// (98, 98) gives (93, 93) and (2, 98) gives (7, 93).
HPoint HRuler::NudgedPosition(HPoint p, const HRect& r) {
  const int32_t x = std::clamp<int32_t>(p.x, r.left, r.right - 1);
  const int32_t y = std::clamp<int32_t>(p.y, r.top, r.bottom - 1);
  if (x + 4 < r.right && y + 4 < r.bottom) return HPoint(x + 4, y + 4);
  if (x - 5 >= r.left && y + 5 < r.bottom) return HPoint(x - 5, y + 5);
  if (x - 5 >= r.left && y - 5 >= r.top) return HPoint(x - 5, y - 5);
  return HPoint(x + 5, y - 5);
}

// Sets a point as SetPoint does, but without applying for the trackball, moving the cursor aside
// or drawing it again. Touch input and RestorePoints come through here.
void HRuler::SetPointQuietly(int32_t x, int32_t y) {
  if (!m_inputEnabled || !m_drawer || !AcceptsSet()) return;
  if (HBasicControllerInterface* controller = Controller()) controller->OnRulerInput();
  if (!m_started) {
    // The flag is set before the controller is told, so a call back into the ruler finds it
    // started.
    m_started = true;
    if (HBasicControllerInterface* controller = Controller()) controller->OnRulerStarted();
    // This clears the preview of the cursor before the drawer reports values of its own.
    ClearAndReport();
  }
  m_drawer->OnSetKey(x, y);
}

// A touch on the screen sets a point where it lands; on a spectrum only
// inside the spectral region, as the trackball's [Set] there.
void HRuler::SetPointFromPointer(int32_t x, int32_t y) {
  if (!IsInSpectralRegion(x)) return;
  SetPointQuietly(x, y);
}

// Reading the answer uses it up: m_nudgeOnce applies to one point, after which the ruler's default
// holds again.
bool HRuler::ShouldNudgeCursor() {
  const bool nudge = m_nudgeOnce;
  m_nudgeOnce = m_nudgeDefault;
  return nudge;
}

// Sends the given set for a ruler that is finished and leaves the ruler's own m_results unchanged;
// one still being drawn reports through SendResults.
void HRuler::ResendResults(const HMeasResultSet& set) {
  if (HBasicControllerInterface* controller = Controller(); m_finished && controller) controller->OnResults(set);
}

// Sends a set that is empty and marked as having no results, which SendResults does not do: it
// returns at once on an empty list.
void HRuler::ClearAndReport() {
  m_results.ClearResults();
  m_results.hasResults = 0;
  if (HBasicControllerInterface* controller = Controller()) controller->OnResults(m_results);
}

HCursorStrategy* HRuler::CreateCursorStrategy() {
  if (!m_drawer) return nullptr;
  // The strategy is handed to the drawer and read back from it, so the pointer returned is the one
  // the drawer now uses.
  m_drawer->SetCursorStrategy(m_drawer->CreateCursorStrategy(1));
  return m_drawer->GetCursorStrategy();
}

// The qualified call reaches the base version directly, so an override of CreateCursorStrategy can
// use this helper without calling itself.
HCursorStrategy* HRuler::CreateCursorStrategyInRegion() {
  return IsInSpectralRegion(m_cursor.x) ? HRuler::CreateCursorStrategy() : nullptr;
}

// The view is told on which side the point lies before any value goes out. Outside the region the
// listener gets an empty set, so no value of an earlier position stays. The qualified call again
// keeps an override from recursing.
void HRuler::UpdateResultsAtInRegion(HPoint p) {
  const bool inside = IsInSpectralRegion(p.x);
  if (m_view) m_view->OnSpectralRegionState(inside);
  if (inside)
    HRuler::UpdateResultsAt(p);
  else
    ClearAndReport();
}

// Builds the preview for a cursor position: the depth, then the standard rows, then whatever
// AdjustCursorResults changes. That step comes last so that it can see and replace all rows put in
// before it.
void HRuler::UpdateResultsAt(HPoint p) {
  std::vector<HRulerValue> set;
  // On a B image or an M strip the depth of the point below the skin line.
  if (const int32_t kind = m_view ? m_view->GetViewKind() : 6; kind >= 0 && kind <= 2) {
    // The query takes the point in and writes the matching origin over it, so p itself must stay
    // untouched for the distance. With an offset of (30, 40) pixels and 0.2 mm per pixel the depth
    // is 50 * 0.2 = 10 mm. An answer of 0 marks the point as off the image; other answers give no
    // depth row.
    HPoint origin = p;
    const int32_t answer = m_view->QueryPointOnImage(&origin);
    if (answer == 1)
      set.push_back({kDepthMeaning, kMillimetreUnit, std::hypot(static_cast<float>(p.x - origin.x),
                                                                 static_cast<float>(p.y - origin.y)) *
                                                          m_mmPerPixel});
    else if (answer == 0)
      set.push_back({kDepthMeaning, kMillimetreUnit, kOffImage});
  }
  AddStandardResults(set);
  AdjustCursorResults(set);
  SendResults(set, true);
}

// Gives each requested meaning a row without a value, then adds the cursor's real values on a
// spectrum. The blank rows let the listener show a line for a value that does not exist yet.
void HRuler::AddStandardResults(std::vector<HRulerValue>& set) {
  // The spectrum's and the cursor's own meanings get their values below.
  static constexpr int32_t kOwnMeanings[] = {31, 41, 42, 43, 70, 32, 36, 35, 21, 69, 72, 73, 45};
  for (int32_t meaning : m_request.meanings) {
    if (std::find(std::begin(kOwnMeanings), std::end(kOwnMeanings), meaning) != std::end(kOwnMeanings)) continue;
    // A unit of 0 means that the meaning has no default unit; it gets no row.
    if (const int32_t unit = GetDefaultUnit(meaning); unit != 0) set.push_back({meaning, unit, kNoValue});
  }
  // Baseline, velocity scale and angle are read only for view kind 3; other views are left with
  // the blank rows.
  if (!m_view || m_view->GetViewKind() != 3) return;
  float v = kNoValue, pg = kNoValue;
  if (IsInSpectralRegion(m_cursor.x)) {
    // Rows count downwards, so a cursor above the baseline gives a positive velocity. With the
    // baseline at row 300, the cursor at 250 and 2 cm/s per pixel, v is 100 cm/s.
    v = static_cast<float>(m_view->GetBaselineRow() - m_cursor.y) * m_view->GetVelocityPerPixel();
    if (m_view->IsDisplayInverted()) v = -v;
    // The simplified Bernoulli equation, 4 * v * v with v in m/s; the 10000 converts from cm/s
    // squared. 100 cm/s gives 4 mmHg, and an inverted display gives the same, as the sign drops
    // out.
    pg = 4.0f * v * v / 10000.0f;
  }
  constexpr int32_t kCmPerSecond = 5002, kMmHg = 4002, kDegrees = 12000;
  // The rows are added outside the spectral region too, where v and pg still hold kNoValue.
  for (int32_t meaning : {32, 41, 42, 43, 70, 36}) set.push_back({meaning, kCmPerSecond, v});
  set.push_back({72, kMmHg, pg});
  set.push_back({33, kCmPerSecond, v});
  set.push_back({35, kMmHg, pg});
  set.push_back({45, kMmHg, pg});
  set.push_back({69, kDegrees, static_cast<float>(m_view->GetZivudidAngle())});
}

// Takes the values out of the peak rows but keeps the rows. A blanked row moves to the end of the
// list, and a meaning that is not in the list is not added.
void HRuler::BlankZivudidPeakResults(std::vector<HRulerValue>& set) {
  for (int32_t meaning : {41, 42, 43, 45}) {
    auto at = std::find_if(set.begin(), set.end(), [meaning](const HRulerValue& r) { return r.meaning == meaning; });
    if (at == set.end()) continue;
    set.erase(at);
    set.push_back({meaning, meaning == 45 ? 4002 : 5002, kNoValue});
  }
}

// The [Set] key at the cursor. The first accepted point starts the ruler: the trackball is applied
// for, the controller told and the preview cleared, all before the drawer sees the point, because
// the drawer may report values or even finish within OnSetKey.
void HRuler::SetPoint(int32_t x, int32_t y) {
  if (!m_inputEnabled || !m_drawer || !AcceptsSet()) return;
  if (HBasicControllerInterface* controller = Controller()) controller->OnRulerInput();
  if (!m_started) {
    m_started = true;
    AcquireTrackball();
    if (HBasicControllerInterface* controller = Controller()) controller->OnRulerStarted();
    ClearAndReport();
  }
  m_drawer->OnSetKey(x, y);
  // Asked even when the point finished the ruler, because the call also puts the one-time setting
  // back to its default.
  const bool nudge = ShouldNudgeCursor();
  if (nudge && !m_finished) {
    const HPoint to = NudgedPosition(m_cursor, m_region);
    MoveTo(to.x, to.y);
  }
  // The step entered may have made the cursor its near size again.
  DrawCursor();
}

// Moves the cursor on behalf of the trackball. A point outside the image is refused, not clamped,
// so callers bring it inside first. With report false no preview goes out, as for a move of no
// distance or while points are restored.
void HRuler::MoveTo(int32_t x, int32_t y, bool report) {
  if (!m_inputEnabled || !IsInsideImage(x, y) || !m_drawer) return;
  // Before the start a repeated position still goes through, so that the drawer, the cursor mark
  // and the preview get their first values.
  if (HPoint(x, y) == m_cursor && m_started) return;
  // The drawer adjusts the point before it is stored, so cursor, drawing and preview agree on one
  // position.
  m_drawer->AdjustPoint(x, y);
  m_cursor = HPoint(x, y);
  m_drawer->OnMouseMove(x, y);
  // The drawer may have parked the cursor elsewhere; it remembers where.
  m_drawer->SetLastPosition(m_cursor.x, m_cursor.y);
  DrawCursor();
  // A ruler whose values stand from the start reports its own.
  if (report && !m_started && !m_finished && !IsReadyAtStart()) UpdateResultsAt(m_cursor);
  OnCursorMoved();
}

// The touch counterpart of MoveTo. The point as the drawer adjusted it goes back to the caller
// through x and y, and false means that the move was refused and the cursor stayed.
bool HRuler::PointerMove(int32_t& x, int32_t& y) {
  if (!m_inputEnabled || !IsInsideImage(x, y) || !m_drawer) return false;
  m_drawer->AdjustPoint(x, y);
  m_cursor = HPoint(x, y);
  // The finger is no trackball: the drawer takes it as a pointer move,
  // which also records where it stands.
  m_drawer->OnMove(x, y);
  DrawCursor();
  if (!m_started && !m_finished && !IsReadyAtStart()) UpdateResultsAt(m_cursor);
  OnCursorMoved();
  return true;
}

void HRuler::ReattachMarks() {
  if (m_marks) m_marks->AttachToManager();
}

// Copies the drawer's anchors in order and returns how many were written. The first missing anchor
// ends the list, and max bounds it, so the array needs room for max points.
int32_t HRuler::DescribePoints(HPoint* points, int32_t max) const {
  int32_t n = 0;
  if (!m_drawer || !points) return 0;
  for (; n < max; ++n) {
    const HPoint* anchor = m_drawer->GetAnchor(n);
    if (!anchor) break;
    points[n] = *anchor;
  }
  return n;
}

// Replays stored points as if they were drawn: each one is a move followed by a quiet set. The
// loop ends as soon as the ruler finishes, so surplus points are ignored, and it tests m_drawer
// each time because a ruler with several drawers drops its current one on finishing. The qualified
// call only closes the ruler and restores no shape.
bool HRuler::RestorePoints(const HPoint* points, int32_t count) {
  if (!m_drawer) return false;
  for (int32_t i = 0; points && i < count && m_drawer && !m_finished; ++i) {
    MoveTo(points[i].x, points[i].y, false);
    SetPointQuietly(points[i].x, points[i].y);
  }
  // A record of fewer points than the drawer takes still stands finished.
  if (!m_finished) HRuler::RestoreShapes({});
  return true;
}

// Looks at the first eight anchors at most. A ruler without anchors lies in no rectangle, which
// has to be said here because all_of is true for an empty range.
bool HRuler::LiesIn(const HRect& rect) const {
  HPoint points[8];
  const int32_t n = DescribePoints(points, 8);
  if (n == 0) return false;
  return std::all_of(points, points + n, [&rect](HPoint p) {
    return p.x >= rect.left && p.x < rect.right && p.y >= rect.top && p.y < rect.bottom;
  });
}

// Hangs the ruler under another view while its drawing stays where it is on the screen. The region
// and the scale read at construction stay as they are; a null geometry also keeps the old m_view.
void HRuler::MoveToView(HObject* view, HRulerView* geometry) {
  if (!view) return;
  int32_t oldX = 0, oldY = 0, newX = 0, newY = 0;
  // Both origins are read before SetParent, after which the old parent could no longer be asked.
  if (const auto* g = dynamic_cast<const HGraphObject*>(GetParent())) {
    oldX = g->GetX();
    oldY = g->GetY();
  }
  if (const auto* g = dynamic_cast<const HGraphObject*>(view)) {
    newX = g->GetX();
    newY = g->GetY();
  }
  SetParent(view);
  if (geometry) m_view = geometry;
  if (m_marks) {
    int32_t x = 0, y = 0;
    // The offset has to be read while it still refers to the old parent. A mark at 50 in a parent
    // at 100 stands at 150 on the screen; under a parent at 30 it moves to 50 + 100 - 30 = 120,
    // which is 150 again.
    m_marks->GetRelativePosition(x, y);
    m_marks->SetParent(view);
    m_marks->MoveTo(x + oldX - newX, y + oldY - newY);
  }
  for (HSinglePtn* p : m_ownPatterns) {
    int32_t x = 0, y = 0;
    p->GetRelativePosition(x, y);
    p->SetParent(view);
    p->MoveTo(x + oldX - newX, y + oldY - newY);
  }
}

// Sets a point where the drawer last stood, straight on the drawer: neither the start of the ruler
// nor the controller's input notice is triggered.
void HRuler::SetAtLastPosition() {
  if (!m_drawer) return;
  const HPoint at = m_drawer->GetLastPosition();
  m_drawer->OnSetKey(at.x, at.y);
}

void HRuler::Back() {
  // Before the first point there is nothing to take back, so the key has no effect then.
  if (m_inputEnabled && m_started && m_drawer) m_drawer->OnBack(m_cursor.x, m_cursor.y);
}


// Puts the cursor somewhere without telling the drawer, so a drawer can call it from within its
// own move handling. MoveTo reads m_cursor again afterwards for this reason.
void HRuler::MoveCursorTo(int32_t x, int32_t y) {
  m_cursor = HPoint(x, y);
  DrawCursor();
}

// The trackball cursor while the ruler holds it: the mark its drawer's
// cursor strategy gives, else a small open cross.
void HRuler::DrawCursor() {
  if (!m_cursorMark) return;
  if (HPwMeasCursorStrategy* crosshair = CrosshairOf(m_drawer)) {
    // The crosshair replaces the plain mark; emptying the mark keeps two cursors from standing at
    // once.
    m_cursorMark->ClearPoints();
    if (m_finished) {
      crosshair->Hide();
      return;
    }
    // Drawn again where it stands it would only make the screen look at the
    // pointer once more (see below).
    if (crosshair->IsShown() && crosshair->ShownAt() == m_cursor) return;
    // The old crosshair is taken away before the new one is drawn, so that none stays at the
    // earlier position.
    crosshair->Hide();
    crosshair->ShowAt(m_cursor);
    return;
  }
  const HCursorShapeRecord* shape = m_drawer ? m_drawer->GetCursorMarkShape() : nullptr;
  // Drawn again where it stands it would only ask the screen to look at the
  // pointer once more, which moves it by nothing, and so on without end.
  if (!m_finished && m_cursorMark->GetPointCount() > 0 && m_drawnCursor == m_cursor && m_drawnShape == shape)
    return;
  m_cursorMark->ClearPoints();
  // Position and shape are remembered together, since a new shape at the same place must be drawn
  // too.
  m_drawnCursor = m_cursor;
  m_drawnShape = shape;
  if (m_finished) return;
  if (shape) {
    for (HPoint p : CursorShapePoints(shape, m_cursor)) m_cursorMark->AppendPoint(p.x, p.y);
    return;
  }
  // Four arms of four pixels with the centre left open: at (100, 100) the horizontal ones cover x
  // 95 to 98 and 102 to 105, so the image under the measuring point stays visible.
  for (int32_t k = 2; k <= 5; ++k) {
    m_cursorMark->AppendPoint(m_cursor.x - k, m_cursor.y);
    m_cursorMark->AppendPoint(m_cursor.x + k, m_cursor.y);
    m_cursorMark->AppendPoint(m_cursor.x, m_cursor.y - k);
    m_cursorMark->AppendPoint(m_cursor.x, m_cursor.y + k);
  }
}

// Changes the current drawer without starting it. This is the way back to a drawer that already
// has points, and the way to have none; a fresh drawer goes through SetDrawer.
void HRuler::SetCurrentDrawer(HShapeDrawer* drawer) {
  if (drawer == m_drawer) return;
  // The crosshair goes with the drawer that made it.
  if (HPwMeasCursorStrategy* crosshair = CrosshairOf(m_drawer)) crosshair->Hide();
  m_drawer = drawer;
}

// Makes a drawer current and starts it. The region is handed over before Start, so the drawer
// knows its limits from its first step.
void HRuler::SetDrawer(HShapeDrawer* drawer) {
  if (HPwMeasCursorStrategy* crosshair = CrosshairOf(m_drawer); crosshair && drawer != m_drawer) crosshair->Hide();
  m_drawer = drawer;
  if (!drawer) return;
  drawer->SetImageRegion(m_region);
  drawer->Start();
}

void HRuler::SetLabel(const std::string& label) {
  m_label = label;
  if (!m_drawer) return;
  if (label.empty())
    m_drawer->ClearTextPattern(0);
  else
    m_drawer->DrawLabel(0);
}

// Tells whether a value of this meaning is wanted; the FillResults methods use it to leave out the
// others.
bool HRuler::Asks(int32_t meaning) const {
  // A request without a list asks for what the method yields.
  if (m_request.meanings.empty()) {
    const MeasMethodRow* row = FindMeasMethod(m_request.methodCode);
    for (int32_t k = 0; row && k < row->resultCount; ++k)
      if (row->results[k].meaning == meaning) return true;
    return false;
  }
  return std::find(m_request.meanings.begin(), m_request.meanings.end(), meaning) != m_request.meanings.end();
}

// Without the layout's values, those the machine ships with.
uint32_t HRuler::ActiveColour() { return RulerColour("RULER_ACTIVE_RULER_COLOR", 0x00ff00); }
uint32_t HRuler::LayoutColour(const char* key, uint32_t fallback) { return RulerColour(key, fallback); }
uint32_t HRuler::InactiveColour() { return RulerColour("RULER_INACTIVE_RULER_COLOR", 0xffff00); }

uint32_t HRuler::GetMarkColor() const { return m_marks ? m_marks->GetColor() : 0; }

void HRuler::SetMarkColor(uint32_t colour) {
  if (m_marks) m_marks->SetColor(colour);
}

// Returns one value per result of the method's table row, in the table's order, with units running
// parallel to it. A result that is not in the set gives NaN and the table's unit; one that is
// there brings its own unit. An unknown method gives an empty list.
std::vector<float> HRuler::MethodValues(const HMeasResultSet& set, std::vector<int32_t>* units) const {
  std::vector<float> values;
  const MeasMethodRow* row = FindMeasMethod(m_request.methodCode);
  for (int32_t k = 0; row && k < row->resultCount; ++k) {
    float v = std::numeric_limits<float>::quiet_NaN();
    int32_t unit = row->results[k].unit;
    if (const HMeasResult* r = set.FindResult(row->results[k].meaning)) {
      r->GetFloat(v);
      unit = r->unit;
    }
    values.push_back(v);
    if (units) units->push_back(unit);
  }
  return values;
}

// Sends values to the controller twice: as a result set without the blanks, then as rows in the
// form the listener takes. An empty list sends nothing at all, so what was sent before still
// stands.
void HRuler::SendResults(const std::vector<HRulerValue>& set, bool preview) {
  HBasicControllerInterface* controller = Controller();
  if (!controller || set.empty()) return;
  m_results.ClearResults();
  for (const HRulerValue& r : set) {
    // The two markers for no value are no measurements and stay out of m_results; AlreadyReported
    // depends on this. They are still in the list given to the preview and to the listeners by
    // meaning.
    if (r.value == kNoValue || r.value == kOffImage) continue;
    // A later value of a meaning stands in place of an earlier one.
    if (const HMeasResult* earlier = m_results.FindResult(r.meaning)) m_results.RemoveResult(earlier);
    m_results.AddResult(new HMeasResultFloat(r.value, r.meaning, r.unit));
  }
  m_results.hasResults = 1;
  m_results.imageMode = ImageModeOfView();
  controller->OnResults(m_results);
  // Before the first [Set] the rows show what the cursor stands for and
  // keep none of it.
  if (preview) {
    controller->OnRulerPreview(set);
    return;
  }
  const MeasMethodRow* row = FindMeasMethod(m_request.methodCode);
  if (!row || row->resultCount == 0 || ReportsByMeaning()) {
    // These listeners take every value as it was measured, the ones that
    // are none too.
    controller->OnRulerValuesByMeaning(set);
    return;
  }
  std::vector<int32_t> units;
  // The values are read back from m_results, so duplicates and blanks have been settled by then.
  const std::vector<float> values = MethodValues(m_results, &units);
  controller->OnRulerValuesInUnits(values, units);
}

// Maps the view's kind to the image mode sent with the results. Kinds 0 and 4 share a mode, kind 3
// takes its mode from the view, and no view counts as kind 6 and gives -1.
int32_t HRuler::ImageModeOfView() const {
  switch (m_view ? m_view->GetViewKind() : 6) {
    case 0:
    case 4:
      return 0;
    case 1:
      return 1;
    case 2:
      return 2;
    case 3:
      return m_view->GetZivudidSubKind();
    case 5:
      return 3;
    default:
      return -1;
  }
}

void HRuler::OnShapeChanged() {
  // Until the first point the rows belong to the cursor preview, which the values of an empty
  // shape would overwrite. A ruler that is ready at the start has a shape to report from the
  // beginning.
  if (!m_started && !IsReadyAtStart()) return;
  std::vector<HRulerValue> set;
  FillResults(set);
  SendResults(set);
}

// Does nothing here; a derived ruler has to override it to move on to another drawer or to call
// FinishMeasurement.
void HRuler::OnDrawerFinished() {}

// Ties the ruler to another controller, or to none. Pointer and link change together, and an empty
// link counts as expired, so an old controller cannot be reached through it.
void HRuler::TakeController(int32_t key, HBasicControllerInterface* controller) {
  m_request.reference = key;
  m_controller = controller;
  m_controllerLink = controller ? controller->RulerLink() : std::weak_ptr<const void>();
  // Its number and operation stay with the ruler after the controller goes,
  // as a drawn ruler's do.
  int32_t number = 0, operation = 0;
  if (controller && controller->GetSavedIdentity(number, operation)) {
    m_request.group = number;
    m_request.operation = operation;
  }
}

// Takes over a changed start record while the ruler has not started; afterwards its points and
// results belong to the old one, and the call is refused. The marks are hidden while the settings
// change.
bool HRuler::ReloadFromController() {
  HBasicControllerInterface* controller = Controller();
  if (m_started || !controller) return false;
  m_marks->Hide();
  for (HSinglePtn* p : m_ownPatterns) p->Hide();
  const bool labelled = !m_label.empty();
  HRulerStartInfo record = m_request;
  controller->RefillStartRecord(record);
  // As in the constructor, the record must not hold the listener; the controller is reached
  // through its link.
  record.listener = nullptr;
  // A ruler that had no label stays without one, whatever the refilled record says.
  if (!labelled) record.label = "";
  m_request = record;
  m_label = labelled && record.label ? record.label : "";
  m_results.ClearResults();
  m_results.ownerId = record.reference & 0xFFFF;
  // Only a drawer that already has cursor shapes gets new ones. ApplyCursorShapesTo does the
  // opposite and leaves such a drawer alone.
  if (m_drawer && m_drawer->GetCursorShapes()) {
    ApplyRulerCursorShapes(*m_drawer, m_request);
    m_drawer->ApplyCursorStrategy();
  }
  ShowHelpText(m_help);
  m_marks->Show();
  for (HSinglePtn* p : m_ownPatterns) p->Show();
  return true;
}

// The text is kept even while the cursor is outside the spectral region and the region prompt is
// shown in its place; UpdateSpectralRegionFlag brings it back on the return.
void HRuler::ShowHelpText(const std::string& text) {
  m_help = text;
  ShowPromptText(m_cursorInRegion ? text : std::string(kRegionPrompt));
}

void HRuler::UpdateSpectralRegionFlag() {
  const bool inside = IsInSpectralRegion(m_cursor.x);
  // Only a crossing of the border changes the prompt; moves on the same side leave the help bar
  // alone.
  if (inside == m_cursorInRegion) return;
  m_cursorInRegion = inside;
  if (!inside)
    ShowPromptText(kRegionPrompt);
  else if (!m_help.empty())
    ShowPromptText(m_help);
}

void HRuler::ShowPromptText(const std::string& text) {
  if (m_finished) return;
  if (text.empty()) {
    // Only a text that this ruler put up is cleared, so that another ruler's prompt is not wiped.
    if (m_helpShown) ClearHelpBarText(this);
    m_helpShown = false;
    return;
  }
  // The next key press's meaning, in the current language.
  ShowHelpBarPrompt(this, Translate(text.c_str()));
  m_helpShown = true;
}

// With one drawer there is nothing before its first step, so the argument makes no difference and
// the ruler goes idle.
void HRuler::OnDrawerBackAtStart(bool) { GoIdle(); }

// Returns to the state before the first point. Because m_started is cleared, the next [Set] counts
// as a first one again: the controller gets a new OnRulerStarted and the preview runs until then.
// The devices are released before they are applied for again.
void HRuler::GoIdle() {
  ReleaseTrackball();
  if (HBasicControllerInterface* controller = Controller()) controller->OnRulerBackAtStart();
  m_started = false;
  // The cursor stays with the ruler: it waits for a new first [Set].
  AcquireTrackball();
}

void HRuler::ShowInactive() {
  if (m_marks) m_marks->SetColor(InactiveColour());
  // A mark that stands has no next step to tell of.
  if (m_helpShown) ClearHelpBarText(this);
  m_helpShown = false;
}

// A drawer that has no shape to store gives null, and nothing is added for it.
std::vector<std::unique_ptr<HShapePersistObject>> HRuler::CreatePersistShapes() const {
  std::vector<std::unique_ptr<HShapePersistObject>> shapes;
  if (m_drawer)
    if (auto shape = m_drawer->CreatePersistShape()) shapes.push_back(std::move(shape));
  return shapes;
}

// Brings a stored ruler back as finished, without results or a finish notice to the controller,
// which FinishMeasurement would send. Only the first shape is used here. With an empty list it
// just closes the ruler.
void HRuler::RestoreShapes(const std::vector<const HShapePersistObject*>& shapes) {
  if (!shapes.empty() && shapes.front() && m_drawer) m_drawer->RestoreShape(*shapes.front());
  m_inputEnabled = false;
  m_finished = true;
  ReleaseTrackball();
  ShowInactive();
}

// Compares a final set with what was sent last. Blanks count as reported because SendResults drops
// them, and an empty set is reported by definition. The exact float comparison works because an
// unchanged shape runs through the same arithmetic again.
bool HRuler::AlreadyReported(const std::vector<HRulerValue>& set) const {
  return std::all_of(set.begin(), set.end(), [this](const HRulerValue& r) {
    if (r.value == kNoValue || r.value == kOffImage) return true;
    const HMeasResult* had = m_results.FindResult(r.meaning);
    float v = 0;
    if (had) had->GetFloat(v);
    return had && had->unit == r.unit && v == r.value;
  });
}

bool HRuler::SkipsFinalResults() const {
  // Meanings whose values exist only for the finished shape: the grey
  // profile and histogram, their levels, and the two volumes.
  for (int32_t meaning : {16, 12, 13, 14, 64, 65})
    if (Asks(meaning)) return false;
  const int32_t method = m_request.methodCode;
  // Methods 58 to 61 send their final set in any case: 57 may skip it, 58 may not.
  return method < 58 || method > 61;
}

// Closes a ruler that was drawn to its end. The flags are set first, so that input arriving during
// the callbacks below is refused.
void HRuler::FinishMeasurement() {
  m_inputEnabled = false;
  m_finished = true;
  ReleaseTrackball();
  // A ruler whose drawing reports stand skips the final set, unless the
  // last [Set] gave a value no report carried yet (the last of parallel
  // lines, the joint's angle): that value would be lost.
  std::vector<HRulerValue> set;
  FillFinalResults(set);
  if (!SkipsFinalResults() || !AlreadyReported(set)) SendResults(set);
  ShowInactive();
  // The listener's completion may end the controller; the view keeps the ruler.
  HBasicControllerInterface* controller = Controller();
  // The view is told before the controller, whose notice is the last statement: nothing of the
  // ruler is touched after it.
  if (m_view) m_view->OnRulerFinished(this);
  if (controller) controller->OnRulerFinished();
}

// Spaces the marks along a line by real distance: 5 mm for a depth figure below 5, otherwise 10
// mm. At 0.25 mm per pixel 10 mm gives 40 - 0.5 = 39.5, cut to 39. A scale that is not positive is
// replaced by 1 so that the division stays defined.
void SetRulerLineStep(const HRuler& ruler, HShapeDrawer& drawer) {
  const float depth = ruler.GetDepthFigure();
  const float s = ruler.GetMmPerPixel() > 0.0f ? ruler.GetMmPerPixel() : 1.0f;
  const float gap = (depth < 5.0f ? 5.0f : 10.0f) / s - 0.5f;
  // A gap past the widest a dash filter counts is no gap on the screen.
  const auto n = static_cast<int32_t>(std::min(gap, static_cast<float>(INT16_MAX)));
  drawer.SetDashPattern(2, n, 2);
}

HSingleShapeDrawerRuler::~HSingleShapeDrawerRuler() = default;

void HRuler::ApplyCursorShapesTo(HShapeDrawer* drawer) const {
  if (drawer && !drawer->GetCursorShapes()) ApplyRulerCursorShapes(*drawer, m_request);
}

// The ruler owns the drawer from here on. The cursor shapes come before SetDrawer, because that
// starts the drawer.
void HSingleShapeDrawerRuler::Install(HShapeDrawer* drawer) {
  m_owned.reset(drawer);
  ApplyCursorShapesTo(drawer);
  SetDrawer(drawer);
}

void HSingleShapeDrawerRuler::OnDrawerFinished() {
  // The drawer takes its finished look first, so the drawing is complete when the view and the
  // controller hear of the end.
  if (GetDrawer()) GetDrawer()->ShowFinished(false);
  FinishMeasurement();
}

HRulerLine::HRulerLine(HObject* parent, HRulerView* view, const HRulerStartInfo& request)
    : HRulerLineBase(parent, view, request) {
  auto* drawer = new HBLineDrawer(this, Marks());
  SetRulerLineStep(*this, *drawer);
  Install(drawer);
  // This must follow Install: it reaches the drawer through GetDrawer, which has none to give
  // before.
  ApplyKeepLineSetting();
}

// Prefers the line the drawer's current state offers, which can differ from the stored one while a
// point is being moved. Without such a state it falls back on the drawer's own line, and it is
// null for a drawer without two anchors.
const HLine* HRulerLineBase::CurrentLine() const {
  const auto* d = dynamic_cast<const HTwoAnchorDrawer*>(GetDrawer());
  const auto* state = d ? dynamic_cast<const HTwoAnchorDrawerState*>(d->CurrentState()) : nullptr;
  return state ? state->GetLine(*d) : d ? &d->Line() : nullptr;
}

HPoint HRulerLineBase::GetStartPoint() const {
  const HLine* line = CurrentLine();
  // A fixed place stands in while there is no line, so callers always get a point and cannot tell
  // from it whether a line exists.
  return line && !line->IsEmpty() ? line->Start() : HPoint(480, 300);
}

HPoint HRulerLineBase::GetEndPoint() const {
  const HLine* line = CurrentLine();
  return line && !line->IsEmpty() ? line->End() : HPoint(480, 300);
}

namespace {
// A switch of the measurement options; on without options.
bool IsMeasSwitchOn(int32_t option) {
  HMeasPresetInfoAccessor* presets = GetMeasPresetInfoAccessorHolder().Get();
  return !presets || presets->GetMeasOption(option) != 0;
}
}  // namespace

bool HRulerLineBase::IsKeepLineSettingOn() {
  constexpr int32_t kKeepLineOption = 2;
  return IsMeasSwitchOn(kKeepLineOption);
}

void HRulerLineBase::ApplyKeepLineSetting() {
  // The cast skips drawers of another type, so a derived ruler may call this whatever it
  // installed.
  if (auto* d = dynamic_cast<HTwoAnchorDrawer*>(GetDrawer())) d->SetKeepLine(IsKeepLineSettingOn());
}

HRulerDistance::HRulerDistance(HObject* parent, HRulerView* view, const HRulerStartInfo& request)
    : HSingleShapeDrawerRuler(parent, view, request) {
  auto* drawer = new HDistanceDrawer(this, Marks());
  // The finished caliper keeps its dashed line as the presets say.
  drawer->SetKeepLine(HRulerLineBase::IsKeepLineSettingOn());
  drawer->SetDashPattern(8, 8, 1);
  Install(drawer);
}

// Measures the vertical distance only. From (100, 50) to (400, 130) at 0.25 mm per pixel it gives
// 80 * 0.25 = 20 mm; the 300 columns do not count.
void HRulerDistance::FillResults(std::vector<HRulerValue>& set) {
  const auto* d = static_cast<const HTwoAnchorDrawer*>(GetDrawer());
  if (!d) return;
  const float mm = static_cast<float>(std::abs(d->Line().Start().y - d->Line().End().y)) * GetMmPerPixel();
  set.push_back({kDistanceMeaning, kMillimetreUnit, mm});
}

// While there is no line the distance is reported as 0, asked for or not. The real length goes out
// only when the request asks for it.
void HRulerLineBase::FillResults(std::vector<HRulerValue>& set) {
  const HLine* line = CurrentLine();
  if (!line || line->IsEmpty()) {
    set.push_back({kDistanceMeaning, kMillimetreUnit, 0.0f});
    return;
  }
  const float mm = line->Length() * GetMmPerPixel();
  if (Asks(kDistanceMeaning)) set.push_back({kDistanceMeaning, kMillimetreUnit, mm});
}

HRulerDepth::HRulerDepth(HObject* parent, HRulerView* view, const HRulerStartInfo& request)
    : HSingleShapeDrawerRuler(parent, view, request) {
  auto* drawer = new HDrawerDepth(this, Marks());
  drawer->SetDashPattern(8, 7, 1);
  Install(drawer);
}

void HRulerDepth::FillResults(std::vector<HRulerValue>& set) {
  auto* drawer = static_cast<HDrawerDepth*>(GetDrawer());
  // A point off the image still gives a row, carrying the marker: the listener by meaning can show
  // that case, while the result set leaves it out.
  float value = kOffImage;
  if (drawer && drawer->IsPointOnImage()) value = drawer->DepthLine().Length() * GetMmPerPixel();
  set.push_back({kDepthMeaning, kMillimetreUnit, value});
}

HRulerEllipse::HRulerEllipse(HObject* parent, HRulerView* view, const HRulerStartInfo& request)
    : HSingleShapeDrawerRuler(parent, view, request) {
  auto* drawer = new HEllipseDrawer(this, Marks());
  drawer->SetLineStep(0);
  // The dotted axes inside the outline as the measurement options say.
  constexpr int32_t kEllipseAxesOption = 3;
  drawer->SetShowAxes(IsMeasSwitchOn(kEllipseAxesOption));
  Install(drawer);
}

// Takes the axis lengths in pixels and s in mm per pixel. Axes of 40 and 20 at 0.5 are 20 and 10
// mm: area 157.1 square mm, circumference about 49.7 mm. Meanings 7 and 8 sort the axes by length,
// 0 and 1 keep the order they were drawn in.
void HRulerEllipse::EllipseValues(float l1, float l2, float s, std::vector<HRulerValue>& out) {
  constexpr float kPi = 3.1415926f;
  const float d1 = l1 * s, d2 = l2 * s;
  out.push_back({10, 2003, d1 * kPi * d2 * 0.25f});
  // An approximation of the circumference from the root mean square of the axes; it is exact for a
  // circle.
  out.push_back({9, 3002, std::sqrt((l2 * l2 + l1 * l1) * 0.5f) * kPi * s});
  out.push_back({7, 3002, std::max(d1, d2)});
  out.push_back({8, 3002, std::min(d1, d2)});
  out.push_back({0, 3002, d1});
  out.push_back({1, 3002, d2});
  // The volume of an ellipsoid whose third axis equals the shorter one. The divisor joins the 6 of
  // the formula and 1000 for cubic mm to cubic cm: 20 and 10 mm give about 1.05.
  out.push_back({11, 6000, std::max(d1, d2) * kPi * std::min(d1, d2) * std::min(d1, d2) / 6000.0f});
}

void HRulerEllipse::FillResults(std::vector<HRulerValue>& set) {
  auto* drawer = static_cast<HEllipseDrawer*>(GetDrawer());
  const HEllipse* shape = drawer ? drawer->GetCurrentShape() : nullptr;
  // Nothing is added without a shape, and SendResults then leaves the earlier values standing.
  if (!shape || shape->IsEmpty()) return;
  const HEllipse copy(shape->Axis1(), shape->Axis2());
  std::vector<HRulerValue> all;
  EllipseValues(copy.Axis1().Length(), copy.Axis2().Length(), GetMmPerPixel(), all);
  for (const HRulerValue& v : all)
    if (Asks(v.meaning)) set.push_back(v);
}

HRulerTrace::HRulerTrace(HObject* parent, HRulerView* view, const HRulerStartInfo& request)
    : HSingleShapeDrawerRuler(parent, view, request) {
  auto* drawer = new HDrawerTrace(this, Marks());
  // Area, histogram and circumference need an outline joined to its start.
  drawer->SetClosed(Asks(10) || Asks(12) || Asks(9));
  drawer->SetLineStep(0);
  // A nudge goes through MoveTo and so reaches the drawer as a movement of the hand, which has no
  // place in a traced outline.
  SetNudgeCursor(false);
  Install(drawer);
}

HPoint HRulerTrace::GetStartPoint() const {
  auto* d = static_cast<HDrawerTrace*>(GetDrawer());
  return d && d->Trace().Count() > 0 ? d->Trace().Points()[0] : HPoint(480, 300);
}

HPoint HRulerTrace::GetEndPoint() const {
  auto* d = static_cast<HDrawerTrace*>(GetDrawer());
  return d && d->Trace().Count() > 0 ? d->Trace().GetLastPoint() : HPoint(480, 300);
}

// For an outline joined to its start the answer is whether it is finished, for an open one whether
// it has been started.
bool HRulerTrace::IsInProgress() const {
  auto* d = static_cast<HDrawerTrace*>(GetDrawer());
  return d && d->IsClosed() ? IsFinished() : IsStarted();
}

void HRulerTrace::FillResults(std::vector<HRulerValue>& set) {
  auto* drawer = static_cast<HDrawerTrace*>(GetDrawer());
  const HErose* shape = drawer ? drawer->GetCurrentShape() : nullptr;
  if (!shape || shape->Count() == 0) return;
  HErose copy(*shape);
  const float s = GetMmPerPixel();
  const float perimeter = static_cast<float>(copy.Perimeter()) * s;
  // An area takes the scale twice, a length once: at 0.5 mm per pixel 400 pixels are 100 square
  // mm, while a perimeter of 80 pixels is 40 mm.
  if (Asks(10)) set.push_back({10, 2003, static_cast<float>(copy.Area()) * s * s});
  if (Asks(9)) set.push_back({9, 3002, perimeter});
  // Meanings 9 and 15 carry the same length; which of them goes out depends on the request.
  if (Asks(15)) set.push_back({15, 3002, perimeter});
}

// The first line alone does not count yet; the answer turns true with the second line and false
// again at the end.
bool HRulerCross::IsInProgress() const {
  auto* drawer = static_cast<HCrossDrawer*>(GetDrawer());
  return !IsFinished() && drawer && drawer->IsSecondLineStarted();
}

bool HRulerCross::IsShapeInside(const HRect& rect) const { return GetDrawer() && GetDrawer()->IsInside(rect); }

HRulerCrossDist::HRulerCrossDist(HObject* parent, HRulerView* view, const HRulerStartInfo& request)
    : HRulerCross(parent, view, request) {
  auto* drawer = new HDistCrossDrawer(this, Marks());
  drawer->SetLineStep(HCrossDrawer::kDottedStep);
  Install(drawer);
}

void HRulerCrossDist::FillResults(std::vector<HRulerValue>& set) {
  auto* drawer = static_cast<HCrossDrawer*>(GetDrawer());
  if (!drawer) return;
  for (int32_t i = 0; i < 2; ++i) {
    const HLine* line = drawer->GetLine(i);
    // The index of a line is also its meaning, so changing the loop's range changes what is
    // reported.
    if (!line->IsEmpty() && Asks(i)) set.push_back({i, kMillimetreUnit, line->Length() * GetMmPerPixel()});
  }
}

namespace {
// The pixels of a shape's fill spans (first x, last x, row).
int32_t CountShapePixels(HShape& shape) {
  const int16_t* spans = nullptr;
  int32_t values = 0;
  shape.GetSpans(spans, values);
  int32_t count = 0;
  // Both ends of a span belong to it, hence the + 1: columns 10 to 14 are 5 pixels. A reversed
  // span counts as 0, and an incomplete group of three at the end is not read.
  for (int32_t i = 0; spans && i + 2 < values; i += 3) count += std::max(0, spans[i + 1] - spans[i] + 1);
  // The spans must not be read after this, so the count is complete before it.
  shape.ReleaseSpans();
  return count;
}
}  // namespace

HRulerCrossArea::HRulerCrossArea(HObject* parent, HRulerView* view, const HRulerStartInfo& request)
    : HRulerCross(parent, view, request) {
  auto* drawer = new HAreaCrossDrawer(this, Marks());
  drawer->SetLineStep(HCrossDrawer::kDottedStep);
  Install(drawer);
}

// Reports the ellipse when there is one, and each line on its own, so the first line's length goes
// out before the second exists.
void HRulerCrossArea::FillResults(std::vector<HRulerValue>& set) {
  auto* drawer = static_cast<HAreaCrossDrawer*>(GetDrawer());
  if (!drawer) return;
  HCrossEllipse ellipse(drawer->GetAreaEllipse());
  const float s = GetMmPerPixel();
  if (!ellipse.IsEmpty()) {
    if (Asks(9)) set.push_back({9, kMillimetreUnit, static_cast<float>(ellipse.Perimeter()) * s});
    // The area is counted from filled pixels, not worked out from the axes: 900 pixels at 0.5 mm
    // per pixel are 225 square mm.
    if (Asks(10)) set.push_back({10, 2003, static_cast<float>(CountShapePixels(ellipse)) * s * s});
  }
  for (int32_t i = 0; i < 2; ++i) {
    const HLine line = *drawer->GetLine(i);
    if (!line.IsEmpty() && Asks(i)) set.push_back({i, kMillimetreUnit, line.Length() * s});
  }
}

void HRulerCrossArea::FillFinalResults(std::vector<HRulerValue>& set) {
  FillResults(set);
  auto* drawer = static_cast<HAreaCrossDrawer*>(GetDrawer());
  if (!drawer || drawer->GetAreaEllipse().IsEmpty() || !Asks(kGreyHistogramMeaning)) return;
  HCrossEllipse ellipse(drawer->GetAreaEllipse());
  // The histogram goes straight to the controller and not through the set, so it is sent even when
  // FinishMeasurement finds the set already reported.
  SendGreyHistogram(Controller(), ellipse);
}

HMultipleShapeDrawerRuler::~HMultipleShapeDrawerRuler() = default;

// Takes ownership of up to four drawers, to be used in this order. Unused places are null and
// belong at the end, since OnDrawerFinished stops at the first one.
void HMultipleShapeDrawerRuler::SetDrawers(HShapeDrawer* d0, HShapeDrawer* d1, HShapeDrawer* d2, HShapeDrawer* d3) {
  HShapeDrawer* given[kMaxDrawers] = {d0, d1, d2, d3};
  for (int32_t i = 0; i < kMaxDrawers; ++i) {
    m_drawers[static_cast<size_t>(i)].reset(given[i]);
    ApplyCursorShapesTo(given[i]);
    // RestoreShapes can draw into a drawer that was never the current one, so each gets the region
    // here and not only on its turn in SetDrawer.
    if (given[i]) given[i]->SetImageRegion(GetRegion());
  }
  SetDrawer(d0);
}

int32_t HMultipleShapeDrawerRuler::IndexOf(const HShapeDrawer* drawer) const {
  for (int32_t i = 0; drawer && i < kMaxDrawers; ++i)
    if (m_drawers[static_cast<size_t>(i)].get() == drawer) return i;
  return -1;
}

// Passes the drawing on to the next drawer, or ends the measurement when there is none.
void HMultipleShapeDrawerRuler::OnDrawerFinished() {
  const int32_t at = IndexOf(GetDrawer());
  HShapeDrawer* next = at >= 0 && at + 1 < kMaxDrawers ? Drawer(at + 1) : nullptr;
  if (next) {
    SetDrawer(next);
    return;
  }
  // Having no current drawer takes the crosshair away and stops further points. The drawers
  // themselves stay, so values can still be read from them by index.
  SetCurrentDrawer(nullptr);
  for (auto& d : m_drawers)
    if (d) d->ShowFinished(false);
  FinishMeasurement();
}

// Going back past the start of a later drawer returns to the one before it. If beyond is false the
// ruler stays at the present drawer; at the first drawer it goes idle either way.
void HMultipleShapeDrawerRuler::OnDrawerBackAtStart(bool beyond) {
  const int32_t at = IndexOf(GetDrawer());
  HShapeDrawer* previous = at > 0 ? Drawer(at - 1) : nullptr;
  if (previous && beyond) {
    SetCurrentDrawer(previous);
    // The earlier drawer is resumed where it stood; SetDrawer would start it anew.
    previous->ResumeAtLastState();
  } else if (!previous) {
    GoIdle();
  }
}

std::vector<std::unique_ptr<HShapePersistObject>> HMultipleShapeDrawerRuler::CreatePersistShapes() const {
  std::vector<std::unique_ptr<HShapePersistObject>> shapes;
  for (const auto& d : m_drawers)
    if (d)
      if (auto shape = d->CreatePersistShape()) shapes.push_back(std::move(shape));
  return shapes;
}

void HMultipleShapeDrawerRuler::RestoreShapes(const std::vector<const HShapePersistObject*>& shapes) {
  size_t k = 0;
  for (auto& d : m_drawers)
    if (d && k < shapes.size()) {
      if (shapes[k]) d->RestoreShape(*shapes[k]);
      // Counts on for a null shape as well, so the shapes after it still meet their own drawers.
      ++k;
    }
  SetCurrentDrawer(nullptr);
  // The shapes are in place already; the base call with an empty list only marks the ruler as
  // finished and releases its devices.
  HRuler::RestoreShapes({});
}

// True only while the last drawer is at work and has left its first state. With two drawers, that
// is from the second one's first point until the end.
bool HMultipleShapeDrawerRuler::IsInProgress() const {
  HShapeDrawer* current = GetDrawer();
  if (!current || !IsStarted() || IsFinished()) return false;
  int32_t last = -1;
  for (int32_t i = 0; i < kMaxDrawers; ++i)
    if (m_drawers[static_cast<size_t>(i)]) last = i;
  return IndexOf(current) == last && current->CurrentState() != current->FirstState();
}

HRulerBiLine::HRulerBiLine(HObject* parent, HRulerView* view, const HRulerStartInfo& request)
    : HMultipleShapeDrawerRuler(parent, view, request) {
  HBLineDrawer* lines[2] = {new HBLineDrawer(this, Marks()), new HBLineDrawer(this, Marks())};
  for (HBLineDrawer* line : lines) {
    SetRulerLineStep(*this, *line);
    // Both lines stay drawn: the angle is between them.
    line->SetKeepLine(true);
  }
  SetDrawers(lines[0], lines[1], nullptr, nullptr);
}

namespace {
// The cast is unchecked, so this may be given only drawers with two anchors, such as the two that
// HRulerBiLine creates.
const HLine* LineOfDrawer(HShapeDrawer* d) {
  // A drawer that has not taken its first point has no line yet.
  if (!d || !d->CurrentState() || d->CurrentState() == d->FirstState()) return nullptr;
  return &static_cast<HTwoAnchorDrawer*>(d)->Line();
}
}  // namespace

// Works on plain lines, a scale and a test for wanted meanings, so it needs no drawer. The first
// line alone gives only its length; everything else needs both.
void HRulerBiLine::BiLineValues(const HLine* l1, const HLine* l2, float s, const std::function<bool(int32_t)>& asks,
                                std::vector<HRulerValue>& out) {
  if (!l1) return;
  const float a = l1->Length();
  if (asks(0)) out.push_back({0, kMillimetreUnit, a * s});
  if (!l2) return;
  const float b = l2->Length();
  if (asks(1)) out.push_back({1, kMillimetreUnit, b * s});
  if (asks(4)) {
    // Rounds to whole degrees: 37.6 becomes 38, 37.4 becomes 37. The ratio below is given only
    // when the angle is not asked for.
    out.push_back({4, 12000, std::trunc(l2->AngleTo(*l1) + 0.5f)});
  } else if (asks(5)) {
    // Lines of 30 and 40 pixels give 0.75; a second line of nearly no length gives no value
    // instead of a huge one.
    out.push_back({5, 13000, b < 0.001f ? kNoValue : a / b});
  }
  const float longer = std::max(a, b);
  // The difference as a share of the longer line: 30 and 40 give 10 / 40 = 25 percent, whichever
  // was drawn first.
  if (asks(6)) out.push_back({6, 14000, longer > 0 ? std::fabs(a - b) / longer * 100.0f : kNoValue});
}

void HRulerBiLine::FillResults(std::vector<HRulerValue>& set) {
  const HLine* l1 = LineOfDrawer(Drawer(0));
  const HLine* l2 = l1 ? LineOfDrawer(Drawer(1)) : nullptr;
  BiLineValues(l1, l2, GetMmPerPixel(), [this](int32_t m) { return Asks(m); }, set);
}

// During the second line this goes back to the first one by exchanging their places. The former
// first line becomes the last drawer, so finishing it ends the measurement without drawing the
// other again. False means the key was not used here.
bool HRulerBiLine::HandleRepeatedChange(HShapeDrawer* drawer) {
  if (IndexOf(drawer) != 1) return false;
  SwapDrawers(0, 1);
  HShapeDrawer* first = Drawer(1);
  SetCurrentDrawer(first);
  first->ResumeAtLastState();
  // The exchange swaps the two lengths and turns the ratio over, from 30 / 40 = 0.75 to 1.33, so
  // the values have to go out again.
  OnShapeChanged();
  return true;
}

bool HRulerBiLine::IsShapeInside(const HRect& rect) const {
  // Both drawers must exist and both shapes must lie inside; one line within the rectangle is not
  // enough.
  return Drawer(0) && Drawer(1) && Drawer(0)->IsInside(rect) && Drawer(1)->IsInside(rect);
}
