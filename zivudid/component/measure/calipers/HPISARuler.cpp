/*
 * Lets the user set an orifice and then a second point, and draws the line between them with a
 * half circle facing the second point. While the point moves, SetArcFromLine derives the arc and
 * the side it opens to from the line, and DrawLineAndArc puts both into shape pattern 0. The line
 * is what counts: a restored shape has its arc and side worked out from it again. The ruler turns
 * the line's length into a radius in mm and uses the side to pick a limit of the colour scale.
 */
#include "zivudid/component/measure/calipers/HPISARuler.h"

#include <cmath>

#include "zivudid/component/measure/calipers/HPersistShapes.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HEllipse.h"
#include "zivudid/framework/commontool/HTranslate.h"

namespace {

constexpr int32_t kPisaRadiusMeaning = 15, kPisaVelocityMeaning = 32;
constexpr int32_t kPisaMillimetreUnit = 3002, kPisaVelocityUnit = 5002;

// The cast is unchecked; it holds because the states that use it are added only in
// HPISARulerDrawer::CreateStates.
HPISARulerDrawer& PisaOf(HShapeDrawer& d) { return static_cast<HPISARulerDrawer&>(d); }

class HPISARulerDrawerState0 : public HTwoAnchorDrawerState0 {
 public:
  void OnSet(HShapeDrawer& d, int32_t x, int32_t y) override {
    // Both ends start on the orifice, so the line is empty until the end moves away from it.
    PisaOf(d).Line().SetStart(HPoint(x, y));
    PisaOf(d).Line().SetEnd(HPoint(x, y));
    d.DrawCursorMark(0, x, y, true);
    d.GoToState(Next());
  }
};

class HPISARulerDrawerState1 : public HTwoAnchorDrawerState1 {
 public:
  void EnterWithUpdate(HShapeDrawer& d) override {
    d.ClearTextPattern(-1);
    const HPoint end = PisaOf(d).Line().End();
    d.MoveCursorTo(end.x, end.y);
    HTwoAnchorDrawerState1::EnterWithUpdate(d);
  }
  void OnMove(HShapeDrawer& d, int32_t x, int32_t y) override {
    HPISARulerDrawer& p = PisaOf(d);
    d.UpdateNearIndex(p.Line().Start(), HPoint(x, y), 0);
    p.Line().SetEnd(HPoint(x, y));
    // This must come before the drawing, which reads the radius, angles and side kept here.
    p.SetArcFromLine(p.Line());
    p.DrawLineAndArc();
    d.NotifyShapeChanged();
  }
  void OnSet(HShapeDrawer& d, int32_t x, int32_t y) override {
    HPISARulerDrawer& p = PisaOf(d);
    p.Line().SetEnd(HPoint(x, y));
    // On the orifice itself there is no radius yet.
    if (p.Line().End() == p.Line().Start()) return;
    d.ResetDistanceIndex();
    d.DrawCursorMark(0, p.Line().Start().x, p.Line().Start().y, true);
    d.GoToState(d.LastState());
  }
  // Swaps orifice and boundary point, so the half circle turns round and the reported velocity can
  // change with it. With the start at (100,100) and the end at (100,60) the side is 0; after the
  // swap the end lies below the start and the side is 1. The cursor goes to the old start, which
  // is now the end that moves.
  void OnChange(HShapeDrawer& d) override {
    HPISARulerDrawer& p = PisaOf(d);
    const HPoint start = p.Line().Start(), end = p.Line().End();
    p.Line().SetStart(end);
    p.Line().SetEnd(start);
    d.ClearShapePattern(-1);
    d.DrawCursorMark(0, end.x, end.y, true);
    p.SetArcFromLine(p.Line());
    p.DrawLineAndArc();
    d.NotifyShapeChanged();
    d.MoveCursorTo(start.x, start.y);
  }
  void OnBack(HShapeDrawer& d, int32_t, int32_t) override {
    d.ClearShapePattern(-1);
    const HPoint start = PisaOf(d).Line().Start();
    d.MoveCursorTo(start.x, start.y);
    d.GoBackToState(Previous());
  }
};

}  // namespace

HPISARulerDrawer::HPISARulerDrawer(IShapeDrawerEventHandler* handler, HBitPtnGroup* marks)
    : HTwoAnchorDrawer(handler, marks) {
  Build();
}

void HPISARulerDrawer::CreatePatterns() {
  AllocShapePatterns(1);
  AllocCursorPatterns(1);
  AllocTextPatterns(1);
}

void HPISARulerDrawer::CreateStates() {
  AddState(new HPISARulerDrawerState0);
  AddState(new HPISARulerDrawerState1);
  AddState(new HTwoAnchorDrawerState2);
}

void HPISARulerDrawer::SetArcFromLine(const HLine& line) {
  const HPoint o = line.Start(), b = line.End();
  const float a = line.AngleTo(HLine(o, HPoint(o.x + 48, o.y)));
  float start, end;
  // Screen y grows downwards, so this case is up or level. The angle a is taken as unsigned, hence
  // the mirrored 360 - a in the other case. Straight up, a = 90 gives an arc from 0 to 180
  // degrees. Down to the right at 45 degrees, e = 315 gives start 225 and end 405, wrapped to 45,
  // so the end can be smaller than the start.
  if (b.y <= o.y) {
    start = a - 90.0f;
    if (start < 0) start += 360.0f;
    end = a + 90.0f;
    m_selection = 0;
  } else {
    const float e = 360.0f - a;
    end = e + 90.0f;
    if (end > 360.0f) end -= 360.0f;
    start = e - 90.0f;
    m_selection = 1;
  }
  m_arc.centre = line.Start();
  m_arc.start = start / 180.0f * 3.1415925f;
  m_arc.end = end / 180.0f * 3.1415925f;
  const float length = line.Length();
  // The radius is cut to whole pixels, 12.7 to 12, and is 0 when the length does not fit 16 bits;
  // DrawLineAndArc then leaves the arc out.
  m_arc.radius = length > 0 && length < 32768.0f ? static_cast<int16_t>(length) : 0;
}

// With va = -60 and vb = 40, side 0 gives 40, side 1 gives 60 and kNoSide the mean, 50.
float HPISARulerDrawer::AliasingVelocity(int32_t selection, float va, float vb) {
  if (selection == 0) return std::fabs(vb);
  if (selection == 1) return std::fabs(va);
  return (std::fabs(va) + std::fabs(vb)) * 0.5f;
}

void HPISARulerDrawer::DrawLineAndArc() {
  UVectorExport sink;
  HLine line(Line());
  line.Export(&sink, 1);
  if (m_selection != kNoSide && m_arc.radius > 0) {
    HArc arc(Line().Start(), m_arc.radius, m_arc.start, m_arc.end);
    arc.Export(&sink, 6);
  }
  PutPoints(0, 0, sink.points);
}

void HPISARulerDrawer::RedrawMarks(bool inactive) {
  DrawCursorMark(0, Line().Start().x, Line().Start().y, !inactive);
}

std::unique_ptr<HShapePersistObject> HPISARulerDrawer::CreatePersistShape() const {
  auto record = std::make_unique<HPersistPISA>();
  record->line = HPersistLine(Line().Start(), Line().End());
  record->arc = m_arc;
  // The first Set places the line without working out an arc, so the centre is taken from the
  // line.
  record->arc.centre = Line().Start();
  return record;
}

void HPISARulerDrawer::RestoreShape(const HShapePersistObject& shape) {
  const auto* record = dynamic_cast<const HPersistPISA*>(&shape);
  if (!record) return;
  Line().SetStart(record->line.points[0]);
  Line().SetEnd(record->line.points[1]);
  // The half circle follows from the line, whatever the record's arc says.
  SetArcFromLine(Line());
  DrawLineAndArc();
  DrawCursorMark(0, Line().Start().x, Line().Start().y, false);
  DrawLabel(0);
}

HPISARuler::HPISARuler(HObject* parent, HRulerView* view, const HRulerStartInfo& request)
    : HSingleShapeDrawerRuler(parent, view, request) {
  auto* drawer = new HPISARulerDrawer(this, Marks());
  // One dot every 5 mm of the radius, as the line rulers' dotted line.
  drawer->SetLineStep(1);
  Install(drawer);
}

// Only a ruler asked for the radius insists on a frozen image; without a view nothing is checked
// and the point is accepted.
bool HPISARuler::AcceptsSet() {
  if (!Asks(kPisaRadiusMeaning) || !View() || View()->IsImageFrozen()) return true;
  ShowWarningBox(Translate(kFreezeWarning));
  return false;
}

void HPISARuler::FillResults(std::vector<HRulerValue>& set) {
  auto* drawer = static_cast<HPISARulerDrawer*>(GetDrawer());
  // Before the orifice is set, a requested radius is reported as 0 and the velocity is left out.
  if (!drawer || !drawer->CurrentState() || drawer->CurrentState() == drawer->FirstState()) {
    if (Asks(kPisaRadiusMeaning)) set.push_back({kPisaRadiusMeaning, kPisaMillimetreUnit, 0.0f});
    return;
  }
  const HLine& line = drawer->Line();
  // Uses the line's exact length, not the arc's whole-pixel radius: 50 pixels at 0.2 mm each give
  // 10 mm.
  if (Asks(kPisaRadiusMeaning)) set.push_back({kPisaRadiusMeaning, kPisaMillimetreUnit, line.Length() * GetMmPerPixel()});
  if (line.IsEmpty() || !AsksOrUnlisted(kPisaVelocityMeaning)) return;
  float va = 0, vb = 0;
  // Without colour scale limits the velocity row is missing rather than 0.
  if (View() && View()->GetColorScaleLimits(va, vb))
    set.push_back({kPisaVelocityMeaning, kPisaVelocityUnit,
                   HPISARulerDrawer::AliasingVelocity(drawer->GetVelocitySelection(), va, vb)});
}
