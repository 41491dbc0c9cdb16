/*
 * Places three joint lines one after the other and turns their directions into two angles. The
 * first state passes trackball and knob events to HJointDrawer, which moves m_cursor and copies
 * its long line to m_line and its angle to m_direction; the fixed line and the results are read
 * from these copies. Setting a line freezes it and leaves for the end state, after which the
 * ruler's OnDrawerFinished places the next cursor. The active flag tells FillResults which joints
 * count.
 */
#include "zivudid/component/measure/calipers/HRulerJoint.h"

#include <cstdlib>

namespace {

constexpr int32_t kAlphaMeaning = 22, kBetaMeaning = 23, kDegreeUnit = 12000;

// The cast holds because these states are added only in HJointDrawer::CreateStates.
HJointDrawer& JointOf(HShapeDrawer& d) { return static_cast<HJointDrawer&>(d); }

const char* JointPrompt(int32_t variant) {
  switch (variant) {
    case 1: return "[TB] Position;[Knob] Direction";
    case 2: return "[TB] Position1;[Knob] Direction1";
    case 3: return "[TB] Position2;[Knob] Direction2";
    default: return "";
  }
}

// A joint line's states prompt by the line they place.
class HJointDrawerState : public HShapeDrawerState {
 public:
  explicit HJointDrawerState(int32_t variant) { SetHelpText(JointPrompt(variant)); }
};

class HJointDrawerState0 : public HJointDrawerState {
 public:
  explicit HJointDrawerState0(int32_t variant) : HJointDrawerState(variant) {}
  void Enter(HShapeDrawer& d) override {
    JointOf(d).ShowJointCursor(true);
    // Set before the notification, so that values read in answer to it already include this joint.
    JointOf(d).SetActive(true);
    d.NotifyShapeChanged();
    HShapeDrawerState::Enter(d);
  }
  // Takes up a line that was already set: the fixed line is removed and the cursor shown again at
  // the place it had.
  void EnterWithUpdate(HShapeDrawer& d) override {
    HJointDrawer& j = JointOf(d);
    d.ClearShapePattern(HJointDrawer::kLinePattern);
    const HPoint p = j.GetCursorPosition();
    d.MoveCursorTo(p.x, p.y);
    j.ShowJointCursor(true);
    HShapeDrawerState::EnterWithUpdate(d);
  }
  // Moving leaves the direction as it is, so no angle changes and no notification is sent; the
  // knob does send one.
  void OnMove(HShapeDrawer& d, int32_t x, int32_t y) override { JointOf(d).MoveJointCursor(x, y); }
  void OnKnob(HShapeDrawer& d, int32_t delta) override {
    if (delta == 0) return;
    JointOf(d).TurnJointCursor(delta);
    d.NotifyShapeChanged();
  }
  void OnSet(HShapeDrawer& d, int32_t x, int32_t y) override {
    // Comes before FixLine, which draws m_line: the line must first stand at the point that was
    // set.
    JointOf(d).MoveJointCursor(x, y);
    JointOf(d).FixLine();
    d.NotifyShapeChanged();
    d.GoToState(Next());
  }
  void OnBack(HShapeDrawer& d, int32_t, int32_t) override {
    JointOf(d).ShowJointCursor(false);
    // An inactive joint drops its angle from the results, so this too precedes the notification.
    JointOf(d).SetActive(false);
    d.NotifyShapeChanged();
    d.GoBackToState(nullptr);
  }
};

}  // namespace

HJointDrawer::HJointDrawer(IShapeDrawerEventHandler* handler, HBitPtnGroup* marks, int32_t variant)
    : HShapeDrawer(handler, marks), m_cursor(HRect()), m_variant(variant) {
  // Called from this body, where m_variant is already set for CreateStates and virtual calls reach
  // this class's overrides.
  Build();
}

void HJointDrawer::CreatePatterns() { AllocShapePatterns(2); }

void HJointDrawer::CreateStates() {
  AddState(new HJointDrawerState0(m_variant));
  AddState(new HLabelledEndState);
}

// A cursor is bound to the region it was made with, so a changed region needs a new one. Position
// and angle are carried over, and while the region stays the same nothing is done.
void HJointDrawer::FitCursorToRegion() {
  if (m_cursorRegion == GetImageRegion()) return;
  m_cursorRegion = GetImageRegion();
  const HPoint centre = m_cursor.GetCentre();
  const int32_t angle = m_cursor.GetAngle();
  m_cursor = HJointCursor(m_cursorRegion);
  m_cursor.SetAngleAndCentre(angle, centre.x, centre.y);
  m_cursor.ComputeLines();
}

void HJointDrawer::ShowJointCursor(bool shown) {
  ClearShapePattern(kCursorPattern);
  if (!shown) return;
  FitCursorToRegion();
  HLine first(m_cursor.GetFirstLine()), second(m_cursor.GetSecondLine());
  DrawShape(first, kCursorPattern, false);
  UVectorExport sink;
  second.Export(&sink, 0);
  // The long line is already in the pattern; its points are read back and the cross line's added,
  // so that one pattern holds the whole cursor.
  std::vector<HPoint> points = ShapePoints(kCursorPattern);
  points.insert(points.end(), sink.points.begin(), sink.points.end());
  PutPoints(0, kCursorPattern, points);
}

void HJointDrawer::MoveJointCursor(int32_t x, int32_t y) {
  FitCursorToRegion();
  m_cursor.SetCentre(x, y);
  m_line = m_cursor.GetFirstLine();
  // m_line follows in any state, but the cursor is drawn only while the line is being placed;
  // otherwise it would appear beside a fixed line or for a joint not yet begun.
  if (IsCurrentState(FirstState())) ShowJointCursor(true);
}

void HJointDrawer::SetJointCursor(int32_t direction, int32_t x, int32_t y) {
  FitCursorToRegion();
  m_cursor.SetCentre(x, y);
  m_cursor.SetAngle(direction);
  // Read back from the cursor, so that m_direction agrees with the angle the line is drawn at.
  m_direction = m_cursor.GetAngle();
  m_line = m_cursor.GetFirstLine();
  MoveCursorTo(x, y);
  if (IsCurrentState(FirstState())) ShowJointCursor(true);
}

void HJointDrawer::TurnJointCursor(int32_t delta) {
  FitCursorToRegion();
  m_cursor.Rotate(delta);
  m_direction = m_cursor.GetAngle();
  m_line = m_cursor.GetFirstLine();
  ShowJointCursor(true);
}

void HJointDrawer::FixLine() {
  ShowJointCursor(false);
  ClearShapePattern(kLinePattern);
  HLine line(m_line);
  DrawShape(line, kLinePattern, true);
}

// Tests both ends of the long line, with right and bottom outside; the short cross line is not
// looked at.
bool HJointDrawer::IsInside(const HRect& r) const {
  const auto in = [&r](HPoint p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; };
  return in(m_line.Start()) && in(m_line.End());
}

std::unique_ptr<HShapePersistObject> HJointDrawer::CreatePersistShape() const {
  return std::make_unique<HPersistJoint>(m_cursor.GetCentre(), m_cursor.GetAngle());
}

void HJointDrawer::RestoreShape(const HShapePersistObject& shape) {
  const auto* joint = dynamic_cast<const HPersistJoint*>(&shape);
  // A kept shape of another kind leaves the drawer unchanged.
  if (!joint) return;
  FitCursorToRegion();
  m_cursor.SetCentre(joint->Position().x, joint->Position().y);
  m_cursor.SetAngle(joint->Direction());
  m_direction = m_cursor.GetAngle();
  m_line = m_cursor.GetFirstLine();
  // Needs m_line from the line above. The active flag then lets the restored joint count in the
  // results.
  FixLine();
  m_active = true;
  ExitAllStates();
}

HRulerJoint::HRulerJoint(HObject* parent, HRulerView* view, const HRulerStartInfo& request)
    : HMultipleShapeDrawerRuler(parent, view, request) {
  HJointDrawer* joints[3] = {new HJointDrawer(this, Marks(), 1), new HJointDrawer(this, Marks(), 2),
                             new HJointDrawer(this, Marks(), 3)};
  for (HJointDrawer* j : joints) j->SetDashPattern(2, 8, 1);
  SetNudgeDefault(false);
  SetDrawers(joints[0], joints[1], joints[2], nullptr);
  joints[0]->MoveJointCursor(GetCursor().x, GetCursor().y);
}

// Takes the shorter way round: 350 and 10 differ by 340, which gives 20.
int32_t HRulerJoint::AlphaAngle(int32_t a1, int32_t a2) {
  const int32_t b = std::abs(a2 - a1) % 360;
  return b <= 180 ? b : 360 - b;
}

// Gives 180 less the angle between the directions: 10 and 130 differ by 120, then 300, which gives
// 60. Equal directions give 180, opposite ones 0.
int32_t HRulerJoint::BetaAngle(int32_t a1, int32_t a3) {
  const int32_t m = (std::abs(a3 - a1) % 360 + 180) % 360;
  return m >= 180 ? 360 - m : m;
}

void HRulerJoint::FillResults(std::vector<HRulerValue>& set) {
  HJointDrawer* first = Joint(0);
  // Both angles are taken from the first line, so its direction is fetched before the others.
  const int32_t a1 = first && first->IsActive() ? first->GetDirection() : 0;
  m_directions[0] = static_cast<int16_t>(a1);
  if (HJointDrawer* second = Joint(1); second && second->IsActive()) {
    set.push_back({kAlphaMeaning, kDegreeUnit, static_cast<float>(AlphaAngle(a1, second->GetDirection()))});
    m_directions[1] = static_cast<int16_t>(second->GetDirection());
  }
  if (HJointDrawer* third = Joint(2); third && third->IsActive()) {
    set.push_back({kBetaMeaning, kDegreeUnit, static_cast<float>(BetaAngle(a1, third->GetDirection()))});
    m_directions[2] = static_cast<int16_t>(third->GetDirection());
  }
}

// Each later cursor starts at the one before, turned from the first line:
// 55 degrees for the second, 120 for the third.
void HRulerJoint::OnDrawerFinished() {
  HMultipleShapeDrawerRuler::OnDrawerFinished();
  HShapeDrawer* current = GetDrawer();
  if (!current || (current != Drawer(1) && current != Drawer(2))) return;
  const int32_t a1 = Joint(0)->GetDirection();
  const HJointDrawer* before = current == Drawer(1) ? Joint(0) : Joint(1);
  const HPoint at = before->GetCursorPosition();
  // The place comes from the joint before, the turn from the first line. With a1 at 90 the second
  // starts at 35 and the third at -30, giving 55 and 60 degrees at once.
  static_cast<HJointDrawer*>(current)->SetJointCursor(current == Drawer(1) ? a1 - 55 : a1 - 120, at.x, at.y);
  // SetJointCursor sends no notification, so the ruler is told here of the new direction.
  OnShapeChanged();
}
