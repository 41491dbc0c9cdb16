/*
 * Lets the user place two crossing lines on an image, point by point, as a distance cross or as an
 * area cross with an ellipse. CrossGeometry holds the pure calculations; the drawers own the two
 * lines and the patterns; one state object per step turns set, move, change and back into edits of
 * those lines. A state changes the lines first, then redraws, and moves on to the next state last.
 * Both crosses share the first and last steps, and the area cross derives its second from the
 * distance cross. The ticks take their direction from the first line, so that line must be up to
 * date before any tick is drawn.
 */
#include "zivudid/component/measure/calipers/HCrossDrawer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Cuts towards zero, so 7.9 gives 7 and -7.9 gives -7.
int32_t Trunc(float v) { return static_cast<int32_t>(v); }
// A line of no length is both vertical and horizontal. Code that tests Horizontal first therefore
// adds !Vertical where the two cases must not be confused.
bool Vertical(const HLine& l) { return l.Start().x == l.End().x; }
bool Horizontal(const HLine& l) { return l.Start().y == l.End().y; }
// Divides by the width of the line, so callers rule out a vertical line first.
float Slope(const HLine& l) {
  return static_cast<float>(l.End().y - l.Start().y) / static_cast<float>(l.End().x - l.Start().x);
}

}  // namespace

namespace CrossGeometry {

// Without keep the segment is centred on p; with keep it starts at out's own start and runs l
// towards the side p lies on. Vertical ref, p (100, 50), l 20: (110, 50) to (90, 50). Kept start
// (130, 50) with l 60: the end is (70, 50), and p is the middle.
void BuildPerpendicularSegment(HLine& out, const HLine& ref, HPoint p, float l, bool keep) {
  HPoint start = out.Start();
  if (Vertical(ref)) {
    if (!keep) start = HPoint(Trunc(p.x + l / 2), p.y);
    out.SetStart(start);
    out.SetEnd(HPoint(Trunc(p.x < start.x ? start.x - l : start.x + l), p.y));
    return;
  }
  if (Horizontal(ref)) {
    if (!keep) start = HPoint(p.x, Trunc(p.y + l / 2));
    out.SetStart(start);
    out.SetEnd(HPoint(p.x, Trunc(p.y < start.y ? start.y - l : start.y + l)));
    return;
  }
  const float k = Slope(ref);
  const float c = 1.0f / std::sqrt(k * k + 1.0f), s = c * k;
  // Chosen from the start out had on entry, before a new one is worked out. Slope 0.75 gives c 0.8
  // and s 0.6: a kept start (100, 100) with p (106, 92) and l 20 ends at (112, 84).
  const float t = p.x < start.x ? -1.0f : 1.0f;
  if (k <= 0) {
    if (!keep) start = HPoint(Trunc(s * l / 2 * t + p.x), Trunc(p.y - c * l / 2 * t));
    out.SetEnd(HPoint(Trunc(start.x - s * l * t), Trunc(c * l * t + start.y)));
  } else {
    if (!keep) start = HPoint(Trunc(p.x - s * l / 2 * t), Trunc(c * l / 2 * t + p.y));
    out.SetEnd(HPoint(Trunc(s * l * t + start.x), Trunc(start.y - c * l * t)));
  }
  out.SetStart(start);
}

// The counterpart along ref. With a sloping ref the end always lies on one fixed side of the
// start: to the right for a positive slope, to the left for a negative one; the position of p has
// no say in it. Level ref, p (50, 40), l 10, no keep: (55, 40) to (45, 40).
void BuildParallelSegment(HLine& out, const HLine& ref, HPoint p, float l, bool keep) {
  HPoint start = out.Start();
  if (Vertical(ref)) {
    if (!keep) start = HPoint(p.x, Trunc(p.y + l / 2));
    out.SetStart(start);
    out.SetEnd(HPoint(p.x, Trunc(p.y < start.y ? start.y - l : start.y + l)));
    return;
  }
  if (Horizontal(ref)) {
    if (!keep) start = HPoint(Trunc(p.x + l / 2), p.y);
    out.SetStart(start);
    out.SetEnd(HPoint(Trunc(p.x < start.x ? start.x - l : start.x + l), p.y));
    return;
  }
  const float k = Slope(ref);
  const float c = 1.0f / std::sqrt(k * k + 1.0f), s = c * k;
  if (k > 0) {
    if (!keep) start = HPoint(Trunc(p.x - c * l / 2), Trunc(p.y - s * l / 2));
    out.SetEnd(HPoint(Trunc(start.x + c * l), Trunc(start.y + s * l)));
  } else {
    if (!keep) start = HPoint(Trunc(c * l / 2 + p.x), Trunc(s * l / 2 + p.y));
    out.SetEnd(HPoint(Trunc(start.x - c * l), Trunc(start.y - s * l)));
  }
  out.SetStart(start);
}

// PerpendicularFoot works on two lines, so p is handed over as a line of no length.
HPoint ProjectOntoLine(const HLine& line, HPoint p) { return HLine::PerpendicularFoot(line, HLine(p, p)); }

// Keeps one pixel off the left and top borders. The inner max is for a region too small to have an
// inside: std::clamp is undefined when its upper bound is below its lower one, so both then become
// left + 1 or top + 1.
HPoint ClampInsideRect(HPoint p, const HRect& r) {
  return HPoint(std::clamp<int32_t>(p.x, r.left + 1, std::max(r.left + 1, r.right - 1)),
                std::clamp<int32_t>(p.y, r.top + 1, std::max(r.top + 1, r.bottom - 1)));
}

// The image's right and bottom are exclusive: a clamped end lands on the
// last column or row, so the finished cross stays inside the image.
void ClampSecondLineEnd(HLine& second, const HLine& first, const HRect& r) {
  HPoint end = second.End();
  const int32_t right = r.right - 1, bottom = r.bottom - 1;
  if (Vertical(first)) {
    if (end.x >= right) end.x = static_cast<int16_t>(right);
    if (end.x <= r.left) end.x = static_cast<int16_t>(r.left + 1);
  } else if (Horizontal(first)) {
    if (end.y >= bottom) end.y = static_cast<int16_t>(bottom);
    if (end.y <= r.top) end.y = static_cast<int16_t>(r.top + 1);
  } else {
    const HPoint s = second.Start();
    // The slope of the second line. An end outside is drawn back along the line through the start,
    // so the direction stays. Start (100, 100), q -1, end (220, -20), top 0: the end becomes (200,
    // 0).
    const float q = -1.0f / Slope(first);
    int32_t x = end.x, y = end.y;
    if (y <= r.top) {
      y = r.top;
      x = Trunc(s.x - (s.y - r.top) / q);
    } else if (y >= bottom) {
      y = bottom;
      x = Trunc(s.x - (s.y - bottom) / q);
    }
    // Tested on the end as already corrected. With right at 149 the (200, 0) above comes back
    // further, to (149, 51).
    if (x <= r.left) {
      x = r.left;
      y = Trunc(s.y - (s.x - r.left) * q);
    } else if (x >= right) {
      x = right;
      y = Trunc(s.y - (s.x - right) * q);
    }
    end = HPoint(x, y);
  }
  second.SetEnd(end);
}

// Goes from p through its foot f and h further. First line level at y 100, p (50, 80), h 20: the
// reach is 20 + 20 and the result (50, 120). A p on the line itself has no side and goes the
// positive way.
HPoint PointBeyondFoot(const HLine& first, HPoint p, HPoint f, float h) {
  const float reach = first.DistanceToPoint(p) + h;
  if (Horizontal(first) && !Vertical(first)) return HPoint(p.x, Trunc(p.y + reach * (f.y < p.y ? -1.0f : 1.0f)));
  const float sigma = f.x < p.x ? -1.0f : 1.0f;
  if (Vertical(first)) return HPoint(Trunc(p.x + reach * sigma), p.y);
  const float q = -1.0f / Slope(first);
  const float c = 1.0f / std::sqrt(q * q + 1.0f);
  return HPoint(Trunc(c * reach * sigma + p.x), Trunc(c * q * reach * sigma + p.y));
}

// The full length of a perpendicular centred on the line that still fits, hence the factor 2. A
// level line at y 100 in an image of rows 0 to 480 has 100 pixels above it and gets 200.
float MaxPerpendicularLength(const HRect& r, HPoint a, HPoint b, HPoint p) {
  const HLine first(a, b);
  if (Horizontal(first) && !Vertical(first)) return 2.0f * static_cast<float>(std::min(a.y - r.top, r.bottom - a.y));
  if (Vertical(first)) return 2.0f * static_cast<float>(std::min(a.x - r.left, r.right - a.x));
  const float k = Slope(first);
  const bool above = p.y < Trunc(static_cast<float>(r.top + r.bottom) * 0.5f);
  const bool leftSide = p.x < Trunc(static_cast<float>(r.left + r.right) * 0.5f);
  const HPoint corner(leftSide ? r.left : r.right, above ? r.top : r.bottom);
  const float root = std::sqrt(k * k + 1.0f);
  // How far p is from the nearer side border (dv) and from the nearer top or bottom (dh), measured
  // along the perpendicular. Slope 1 and p (100, 60) near the corner (0, 0) give 141.4 and 84.9.
  const float dv = static_cast<float>(std::abs(p.x - corner.x)) * root / std::fabs(k);
  const float dh = static_cast<float>(std::abs(p.y - corner.y)) * root;
  const HPoint fc = ProjectOntoLine(first, corner);
  const float nearer = std::min(dv, dh);
  float d;
  // When the perpendicular meets the two borders in opposite directions, the smaller distance
  // limits it: 84.9 above, so 169.7 in all. When it heads for the corner itself, the foot of the
  // corner on the first line tells on which side of the corner it passes and so which border it
  // meets.
  if (above && leftSide) d = k > 0 ? nearer : (p.x < fc.x ? dv : dh);
  else if (above) d = k > 0 ? (p.x < fc.x ? dh : dv) : nearer;
  else if (leftSide) d = k > 0 ? (p.x < fc.x ? dv : dh) : nearer;
  else d = k > 0 ? nearer : (p.x >= fc.x ? dv : dh);
  return 2.0f * d;
}

// Moves the end by a along the line while the start stays. The caller passes downward minus
// rightward motion, which is why a level line subtracts a: 5 to the right arrives as -5 and moves
// the end 5 to the right.
void SlideSecondLineEnd(HLine& second, const HLine& first, float a) {
  const HPoint s = second.Start(), e = second.End();
  if (s.x == e.x) {
    second.SetEnd(HPoint(e.x, Trunc(e.y + a)));
    return;
  }
  if (s.y == e.y) {
    second.SetEnd(HPoint(Trunc(e.x - a), e.y));
    return;
  }
  // The direction comes from the first line, not from the truncated end: a
  // line worked out again from its own rounded end would turn a little with
  // every move.
  float ux = static_cast<float>(e.x - s.x), uy = static_cast<float>(e.y - s.y);
  if (!Vertical(first) && !Horizontal(first)) {
    const float q = -1.0f / Slope(first);
    ux = 1.0f;
    uy = q;
  }
  const float norm = std::sqrt(ux * ux + uy * uy);
  ux /= norm;
  uy /= norm;
  // The direction is turned to point left, so that a has the same sense for a sloping line as for
  // a level one, whichever way the line was drawn.
  if (ux > 0) {
    ux = -ux;
    uy = -uy;
  }
  // Where the end stands along that direction, then a further on.
  const float along = (static_cast<float>(e.x - s.x) * ux + static_cast<float>(e.y - s.y) * uy) >= 0
                          ? second.Length()
                          : -second.Length();
  // Rounded, not truncated: truncating every one-pixel step would lose up
  // to a pixel a step, and a slowly lengthened line would not grow at all.
  second.SetEnd(HPoint(static_cast<int32_t>(std::lround(s.x + ux * (along + a))),
                       static_cast<int32_t>(std::lround(s.y + uy * (along + a)))));
}

// The largest half-width an ellipse on the axis a-b can have before it touches the image border.
int32_t MaxEllipseSemiAxis(const HRect& r, HPoint a, HPoint b) {
  constexpr int32_t kLargest = 300;
  const HPoint m((a.x + b.x) / 2, (a.y + b.y) / 2);
  const HLine first(a, b);
  if (Horizontal(first) && !Vertical(first)) return std::min(std::abs(m.y - r.top), std::abs(r.bottom - m.y));
  if (Vertical(first)) return std::min(std::abs(m.x - r.left), std::abs(r.right - m.x));
  const float k = Slope(first), half = first.Length() / 2.0f, root = std::sqrt(k * k + 1.0f);
  const int32_t ex = m.x < (r.left + r.right) / 2 ? r.left : r.right;
  const int32_t ey = m.y < (r.top + r.bottom) / 2 ? r.top : r.bottom;
  // An ellipse with half axes half and b reaches sqrt(half² + b²k²) / root sideways and
  // sqrt(half²k² + b²) / root up and down. Setting these equal to the room at the middle and
  // solving for b gives the two squares below. Slope 1, half 100 and 100 pixels of room both ways
  // leave a b of about 100.
  const float bigX = static_cast<float>(m.x - ex) * root / k, bigY = static_cast<float>(ey - m.y) * root;
  const auto room = [&](float squared) {
    // A negative square means that the first line alone already uses up the room. It gives 0, and
    // the root is not taken.
    return squared < 0 ? 0 : std::min(kLargest, Trunc(std::sqrt(squared)));
  };
  return std::min(room(bigX * bigX - (half / k) * (half / k)), room(bigY * bigY - (half * k) * (half * k)));
}

// Counts only the longer direction of the line, positive from start to end. For a line from (100,
// 50) to (40, 60) a cursor going from x 70 to x 65 gives 5, whatever its y does.
int32_t MotionAlongLine(const HLine& line, HPoint last, HPoint cursor) {
  const int32_t lx = line.End().x - line.Start().x, ly = line.End().y - line.Start().y;
  if (std::abs(ly) < std::abs(lx)) return lx < 0 ? last.x - cursor.x : cursor.x - last.x;
  return ly < 0 ? last.y - cursor.y : cursor.y - last.y;
}

// Unlike SlideSecondLineEnd, a positive a lengthens the line on whichever side of the start its
// end lies. Start (100, 100), end (100, 60), a 3: the end goes to (100, 57).
void ExtendSecondLine(HLine& second, const HLine& first, float a) {
  const HPoint s = second.Start(), e = second.End();
  if (s.x == e.x) {
    second.SetEnd(HPoint(e.x, Trunc(e.y + (e.y < s.y ? -a : a))));
    return;
  }
  if (s.y == e.y) {
    second.SetEnd(HPoint(Trunc(e.x + (e.x < s.x ? -a : a)), e.y));
    return;
  }
  // Along the perpendicular of the first line, which the second line keeps
  // whatever its own rounded end says.
  float ux = 0, uy = 1;
  if (!Vertical(first) && !Horizontal(first)) {
    const float q = -1.0f / Slope(first), c = 1.0f / std::sqrt(q * q + 1.0f);
    ux = c;
    uy = c * q;
  } else if (Horizontal(first)) {
    ux = 0;
    uy = 1;
  } else {
    ux = 1;
    uy = 0;
  }
  // The side the end lies on is read from the larger component, where a pixel of rounding is least
  // able to turn the sign.
  const bool byX = std::fabs(uy) <= std::fabs(ux);
  const float sigma = (byX ? ux * static_cast<float>(e.x - s.x) : uy * static_cast<float>(e.y - s.y)) >= 0 ? 1.0f : -1.0f;
  const float reach = (second.Length() + a) * sigma;
  // Rounded, not truncated: truncation would lose up to a pixel a step and a
  // line lengthened pixel by pixel would not grow.
  second.SetEnd(HPoint(static_cast<int32_t>(std::lround(ux * reach + s.x)),
                       static_cast<int32_t>(std::lround(uy * reach + s.y))));
}

// True when the second line reaches the first at f, the foot of its start. The comparisons are
// strict, so an end exactly on the foot counts as reaching it. First line level at y 100: a second
// line from y 80 to 90 falls short, one from 80 to 100 does not.
bool CrossesFirstLine(const HLine& second, const HLine& first, HPoint f) {
  const HPoint s = second.Start(), e = second.End();
  const auto sameSide = [](int32_t u, int32_t v, int32_t at) { return (u < at && v < at) || (u > at && v > at); };
  if (Horizontal(first) && sameSide(s.y, e.y, f.y)) return false;
  if (Vertical(first) && sameSide(s.x, e.x, f.x)) return false;
  if (second.Length() < first.DistanceToPoint(s)) return false;
  return !sameSide(s.x, e.x, f.x);
}

}  // namespace CrossGeometry

using namespace CrossGeometry;

const HLine* HCrossDrawer::GetLine(int32_t i) const { return i == 0 ? &firstLine : i == 1 ? &secondLine : nullptr; }

// The numbers follow the order of CreateStates: 0 and 1 place the first line, 2 and 3 the second,
// and 4 is the finished cross. False without a current state.
bool HCrossDrawer::IsSecondLineStarted() const {
  const HShapeDrawerState* now = CurrentState();
  return now && (now == State(2) || now == State(3) || now == State(4));
}

// Anchors 0 and 1 are the first line's start and end, 2 and 3 the second line's. Other indices are
// ignored.
void HCrossDrawer::SetAnchor(int32_t index, HPoint p) {
  if (index == 0) firstLine.SetStart(p);
  if (index == 1) firstLine.SetEnd(p);
  if (index == 2) secondLine.SetStart(p);
  if (index == 3) secondLine.SetEnd(p);
}

const HPoint* HCrossDrawer::GetAnchor(int32_t index) const {
  if (index < 0 || index > 3) return nullptr;
  const HLine& line = index < 2 ? firstLine : secondLine;
  // The lines hold the real points; m_anchors is a copy refreshed by this call, which is why a
  // const method writes to it. A pointer kept from earlier shows the old place until the same
  // index is asked for again.
  auto* self = const_cast<HCrossDrawer*>(this);
  self->m_anchors[index] = index % 2 == 0 ? line.Start() : line.End();
  return &m_anchors[index];
}

void HCrossDrawer::DrawLabel(int32_t index) { DrawLabelAt(index, firstLine.Start().x, firstLine.Start().y); }

void HCrossDrawer::RedrawMarks(bool inactive) {
  for (int32_t i = 0; i < 4; ++i) {
    const HPoint p = *GetAnchor(i);
    DrawCursorMark(i, p.x, p.y, !inactive);
  }
}

void HCrossDrawer::DrawLine(const HLine& line, int32_t pattern) {
  // The pattern is emptied first, so a line redrawn with every move leaves no trail.
  ClearShapePattern(pattern);
  HLine copy(line);
  DrawShape(copy, pattern, true);
}

void HCrossDrawer::DrawTick(int32_t pattern, HPoint p, bool parallel, bool clamp) {
  if (clamp) p = ClampInsideRect(p, GetImageRegion());
  HLine tick;
  if (parallel)
    BuildParallelSegment(tick, firstLine, p, kTickLength, false);
  else
    BuildPerpendicularSegment(tick, firstLine, p, kTickLength, false);
  // Afterwards the step is kDottedStep, whatever it was before the call. A caller that uses
  // another step has to set it again after drawing ticks.
  SetLineStep(0);
  DrawLine(tick, pattern);
  SetLineStep(kDottedStep);
}

void HCrossDrawer::DrawPerpendicularTick(int32_t pattern, HPoint p, bool clamp) { DrawTick(pattern, p, false, clamp); }
void HCrossDrawer::DrawParallelTick(int32_t pattern, HPoint p, bool clamp) { DrawTick(pattern, p, true, clamp); }

// Patterns 2 and 3 hold these ticks, 4 and 5 those of the second line. A clamped tick is shifted
// inside the image; the line's own end is not touched.
void HCrossDrawer::DrawFirstTicks(bool clampEnd) {
  DrawPerpendicularTick(2, firstLine.Start());
  DrawPerpendicularTick(3, firstLine.End(), clampEnd);
}

void HCrossDrawer::DrawSecondTicks(bool clampStart, bool clampEnd) {
  DrawParallelTick(4, secondLine.Start(), clampStart);
  DrawParallelTick(5, secondLine.End(), clampEnd);
}

std::unique_ptr<HShapePersistObject> HCrossDrawer::CreatePersistShape() const {
  return std::make_unique<HPersistDistCross>(firstLine, secondLine);
}

void HCrossDrawer::RestoreShape(const HShapePersistObject& shape) {
  // A shape of another kind leaves the lines and the drawing as they are.
  const auto* cross = dynamic_cast<const HPersistDistCross*>(&shape);
  if (!cross) return;
  firstLine = HLine(cross->points[0], cross->points[1]);
  secondLine = HLine(cross->points[2], cross->points[3]);
  // Both lines are set by now, as the marks read their places from them and all four ticks follow
  // the first line.
  RedrawMarks(false);
  DrawLine(firstLine, 0);
  DrawLine(secondLine, 1);
  DrawFirstTicks(false);
  DrawSecondTicks(false, false);
  DrawLabel(0);
}

namespace {

// The cast is unchecked: it holds because the states of this file are added only by the two cross
// drawers.
HCrossDrawer& CrossOf(HShapeDrawer& d) { return static_cast<HCrossDrawer&>(d); }

// The second line is rebuilt from a start at p, which stays: the foot of p
// on the first line.
HPoint StartSecondLineAt(HCrossDrawer& c, HPoint p) {
  // Whoever calls this sets the flag back to false when done, on early returns too.
  c.SetKeepSecondStart(true);
  return ProjectOntoLine(c.FirstLine(), p);
}

// Back into a state of the second line: the cursor on the line's start and
// the mark of the point that state sets taken away.
void ResumeAtSecondStart(HShapeDrawer& d, int32_t mark) {
  const HPoint start = CrossOf(d).SecondLine().Start();
  d.MoveCursorTo(start.x, start.y);
  d.ClearCursorPattern(mark);
}

class HCrossDrawerState0 : public HShapeDrawerState {
 public:
  HCrossDrawerState0() { SetHelpText("[Set] Start point of the first line"); }
  void OnSet(HShapeDrawer& d, int32_t x, int32_t y) override {
    HCrossDrawer& c = CrossOf(d);
    // Both ends take the same point, so the line has no length yet. It counts as vertical, and its
    // ticks lie level until the end moves away.
    c.SetAnchor(0, HPoint(x, y));
    c.SetAnchor(1, HPoint(x, y));
    c.DrawLine(c.FirstLine(), 0);
    d.MoveCursorTo(x, y);
    c.DrawFirstTicks(false);
    d.DrawCursorMark(0, x, y, true);
    d.GoToState(Next());
  }
  void OnBack(HShapeDrawer& d, int32_t, int32_t) override { d.GoBackToState(Previous()); }
};

// The last state of both crosses: the label at the first line, and the
// ruler learns that the cross is done.
class HCrossDrawerState4 : public HLabelledEndState {};

// Places the end of the first line and lays out a first second line. SecondLength and
// DrawSecondLine are the two steps the area cross replaces; everything else serves both crosses.
class HDistCrossDrawerState1 : public HShapeDrawerState {
 public:
  HDistCrossDrawerState1() {
    SetHelpTextKey("HCrossDrawerState1 Switch", "[Set] End point of the first line;[Change] Switch");
  }
  void OnMove(HShapeDrawer& d, int32_t x, int32_t y) override {
    HCrossDrawer& c = CrossOf(d);
    // Too near the start the direction of the line is not yet meant.
    if (HLine::PointDistance(c.FirstLine().Start(), HPoint(x, y)) < 6.0f) return;
    c.SetAnchor(1, HPoint(x, y));
    c.DrawLine(c.FirstLine(), 0);
    c.DrawFirstTicks(true);
    d.NotifyShapeChanged();
  }
  // Swaps the ends, so the user goes on with the point set before: mark 0 goes to the new start
  // and the cursor to the new end. With both ends on one point there is nothing to swap.
  void OnChange(HShapeDrawer& d) override {
    HLine& first = CrossOf(d).FirstLine();
    if (first.Start() == first.End()) return;
    first = HLine(first.End(), first.Start());
    d.DrawCursorMark(0, first.Start().x, first.Start().y, true);
    d.MoveCursorTo(first.End().x, first.End().y);
  }
  void OnBack(HShapeDrawer& d, int32_t, int32_t) override {
    HCrossDrawer& c = CrossOf(d);
    d.ClearShapePattern(-1);
    d.MoveCursorTo(c.FirstLine().Start().x, c.FirstLine().Start().y);
    c.SetKeepSecondStart(false);
    d.GoBackToState(Previous());
  }
  void EnterWithUpdate(HShapeDrawer& d) override {
    const HPoint end = CrossOf(d).FirstLine().End();
    d.MoveCursorTo(end.x, end.y);
    // This state sets point 1, so its mark goes while the point is open again.
    d.ClearCursorPattern(1);
    HShapeDrawerState::EnterWithUpdate(d);
  }
  // The second line across the middle of the first.
  void OnSet(HShapeDrawer& d, int32_t x, int32_t y) override {
    HCrossDrawer& c = CrossOf(d);
    const HPoint start = c.FirstLine().Start(), end(x, y);
    if (start == end) return;
    // OnMove ignores points less than 6 pixels from the start, so the line may not yet end where
    // the user sets it. The end is stored again before the perpendicular is built on it.
    c.SetAnchor(1, end);
    BuildPerpendicularSegment(c.SecondLine(), c.FirstLine(), c.FirstLine().MidPoint(), SecondLength(d, start, end),
                              false);
    DrawSecondLine(c);
    // The next state moves the start of the second line, so the cursor is put there before the
    // change of state.
    d.MoveCursorTo(c.SecondLine().Start().x, c.SecondLine().Start().y);
    c.DrawFirstTicks(false);
    c.DrawSecondTicks(false, false);
    d.DrawCursorMark(1, x, y, false);
    d.NotifyShapeChanged();
    d.GoToState(Next());
  }

 protected:
  // As long as the first line, as far as the image leaves room.
  virtual float SecondLength(HShapeDrawer& d, HPoint start, HPoint end) const {
    const HPoint mid((start.x + end.x) / 2, (start.y + end.y) / 2);
    return std::min(HLine::PointDistance(start, end), MaxPerpendicularLength(d.GetImageRegion(), start, end, mid));
  }
  virtual void DrawSecondLine(HCrossDrawer& c) const {
    c.DrawLine(c.FirstLine(), 0);
    c.DrawLine(c.SecondLine(), 1);
  }
};

class HDistCrossDrawerState2 : public HShapeDrawerState {
 public:
  HDistCrossDrawerState2() {
    SetHelpTextKey("HDistCrossDrawerState2 Switch", "[Set] Start point of the second line;[Change] Switch");
  }
  // The second line starts at the cursor and runs through the first line as
  // far again beyond it, as far as the image leaves room.
  void OnMove(HShapeDrawer& d, int32_t x, int32_t y) override {
    HCrossDrawer& c = CrossOf(d);
    const HLine& first = c.FirstLine();
    const HPoint p(x, y);
    const HPoint foot = StartSecondLineAt(c, p);
    const float distance = first.DistanceToPoint(p);
    // Half the room or the distance of p, whichever is less. First line level at y 100, cursor
    // (150, 70), rows 0 to 480: the distance is 30 and the second line ends at (150, 130).
    const float half =
        std::min(MaxPerpendicularLength(d.GetImageRegion(), first.Start(), first.End(), foot), 2.0f * distance) / 2.0f;
    c.SetAnchor(2, p);
    c.SetAnchor(3, PointBeyondFoot(first, p, foot, half));
    // The room was measured from the foot, and the end can still land on the border. In the same
    // image a cursor at (150, 300) gives 100 beyond the foot and an end at row 0, which becomes
    // row 1.
    ClampSecondLineEnd(c.SecondLine(), first, d.GetImageRegion());
    c.DrawLine(c.SecondLine(), 1);
    d.NotifyShapeChanged();
    c.SetKeepSecondStart(false);
    c.DrawSecondTicks(true, true);
  }
  // The mark takes the start from the line, not from the cursor position passed in.
  void OnSet(HShapeDrawer& d, int32_t, int32_t) override {
    const HPoint start = CrossOf(d).SecondLine().Start();
    d.DrawCursorMark(2, start.x, start.y, false);
    d.NotifyShapeChanged();
    d.GoToState(Next());
  }
  void OnChange(HShapeDrawer& d) override { OnBack(d, 0, 0); }
  void OnBack(HShapeDrawer& d, int32_t, int32_t) override {
    HCrossDrawer& c = CrossOf(d);
    for (int32_t i : {1, 4, 5}) d.ClearShapePattern(i);
    c.SetKeepSecondStart(false);
    const HPoint mid = c.FirstLine().MidPoint();
    // The second line shrinks to the middle of the first, so no old end remains for the state
    // before.
    c.SecondLine() = HLine(mid, mid);
    d.GoBackToState(Previous());
  }
  void EnterWithUpdate(HShapeDrawer& d) override {
    ResumeAtSecondStart(d, 2);
    HShapeDrawerState::EnterWithUpdate(d);
  }
};

class HDistCrossDrawerState3 : public HShapeDrawerState {
 public:
  HDistCrossDrawerState3() {
    SetHelpTextKey("HDistCrossDrawerState3 Switch", "[Set] End point of the second line;[Change] Switch");
  }
  // The cursor stays on the second line's end; the trackball's motion slides
  // the end along the line.
  void OnMove(HShapeDrawer& d, int32_t x, int32_t y) override {
    HCrossDrawer& c = CrossOf(d);
    const HPoint end = c.SecondLine().End();
    d.MoveCursorTo(end.x, end.y);
    const int32_t dx = x - d.GetLastPosition().x, dy = y - d.GetLastPosition().y;
    // Only the difference counts: 4 to the right and 1 down slide by -3, while 3 and 3 cancel out
    // and need no redraw.
    if (dx == dy) return;
    SlideSecondLineEnd(c.SecondLine(), c.FirstLine(), static_cast<float>(dy - dx));
    ClampSecondLineEnd(c.SecondLine(), c.FirstLine(), d.GetImageRegion());
    // Read again, since the clamp may have pulled the end back and the cursor must sit on the end
    // as drawn.
    const HPoint moved = c.SecondLine().End();
    d.MoveCursorTo(moved.x, moved.y);
    c.DrawLine(c.SecondLine(), 1);
    d.NotifyShapeChanged();
    c.DrawSecondTicks(false, true);
  }
  void OnSet(HShapeDrawer& d, int32_t, int32_t) override {
    HCrossDrawer& c = CrossOf(d);
    c.DrawSecondTicks(false, false);
    d.DrawCursorMark(3, c.SecondLine().End().x, c.SecondLine().End().y, false);
    d.GoToState(Next());
  }
  // Swaps the ends, so the other one can be moved. Mark 2 follows the new start; the cursor is not
  // moved here but goes to the new end with the next OnMove.
  void OnChange(HShapeDrawer& d) override {
    HLine& second = CrossOf(d).SecondLine();
    if (second.Start() == second.End()) return;
    second = HLine(second.End(), second.Start());
    d.ClearCursorPattern(2);
    d.DrawCursorMark(2, second.Start().x, second.Start().y, false);
  }
  void OnBack(HShapeDrawer& d, int32_t, int32_t) override { d.GoBackToState(Previous()); }
  void EnterWithUpdate(HShapeDrawer& d) override {
    ResumeAtSecondStart(d, 3);
    HShapeDrawerState::EnterWithUpdate(d);
  }
};

}  // namespace

HDistCrossDrawer::HDistCrossDrawer(IShapeDrawerEventHandler* handler, HBitPtnGroup* marks)
    : HCrossDrawer(handler, marks) {
  // Called here and not in the base constructor, during which virtual calls would not reach this
  // class's CreatePatterns and CreateStates.
  Build();
}

// Shape patterns 0 and 1 hold the lines, 2 and 3 the first line's ticks, 4 and 5 the second
// line's. There is one cursor mark for each of the four anchors, and one text for the label.
void HDistCrossDrawer::CreatePatterns() {
  AllocShapePatterns(6);
  AllocCursorPatterns(4);
  AllocTextPatterns(1);
}

// The order is part of the logic: the states step with Next and Previous, and IsSecondLineStarted
// asks for them by number.
void HDistCrossDrawer::CreateStates() {
  AddState(new HCrossDrawerState0);
  AddState(new HDistCrossDrawerState1);
  AddState(new HDistCrossDrawerState2);
  AddState(new HDistCrossDrawerState3);
  AddState(new HCrossDrawerState4);
}

// --- the area cross ---

namespace {

// Holds only for states that HAreaCrossDrawer adds, since the shared ones may run on a distance
// cross.
HAreaCrossDrawer& AreaOf(HShapeDrawer& d) { return static_cast<HAreaCrossDrawer&>(d); }

class HAreaCrossDrawerState1 : public HDistCrossDrawerState1 {
 protected:
  // As long as the first line and as the image leaves the ellipse room.
  float SecondLength(HShapeDrawer& d, HPoint start, HPoint end) const override {
    return std::min(static_cast<float>(MaxEllipseSemiAxis(d.GetImageRegion(), start, end)),
                    HLine::PointDistance(start, end));
  }
  void DrawSecondLine(HCrossDrawer& c) const override { static_cast<HAreaCrossDrawer&>(c).DrawLinesEllipse(); }
};

class HAreaCrossDrawerState2 : public HShapeDrawerState {
 public:
  HAreaCrossDrawerState2() {
    SetHelpTextKey("HAreaCrossDrawerState2 Switch", "[Set] Start point of the second line;[Change] Switch");
  }
  // The second line starts at the cursor and runs through its foot on the
  // first line as far again; a foot off the first line, or within two
  // pixels of its ends, is refused and the cursor goes back.
  void OnMove(HShapeDrawer& d, int32_t x, int32_t y) override {
    HAreaCrossDrawer& c = AreaOf(d);
    const HLine& first = c.FirstLine();
    const HPoint p(x, y);
    const HPoint foot = StartSecondLineAt(c, p);
    // The foot lies on the endless line, so the box around the first line's ends decides whether
    // it is on the line itself. First line (100, 100) to (200, 100), cursor (250, 60): the foot
    // (250, 100) is outside and the move is refused.
    const bool within = foot.x >= std::min(first.Start().x, first.End().x) &&
                        foot.x <= std::max(first.Start().x, first.End().x) &&
                        foot.y >= std::min(first.Start().y, first.End().y) &&
                        foot.y <= std::max(first.Start().y, first.End().y);
    if (!within || HLine::PointDistance(foot, first.Start()) <= 2.0f || HLine::PointDistance(foot, first.End()) <= 2.0f) {
      c.SetKeepSecondStart(false);
      d.MoveCursorTo(c.SecondLine().Start().x, c.SecondLine().Start().y);
      return;
    }
    // Has to come before the build, which is told to keep the start it finds. With the foot as p
    // and twice the distance as length, the line reaches as far beyond the first line as the
    // cursor is from it.
    c.SetAnchor(2, p);
    BuildPerpendicularSegment(c.SecondLine(), first, foot, 2.0f * first.DistanceToPoint(p), true);
    c.DrawLinesEllipse();
    d.NotifyShapeChanged();
    c.SetKeepSecondStart(false);
    c.DrawSecondTicks(false, false);
  }
  void OnSet(HShapeDrawer& d, int32_t, int32_t) override {
    HAreaCrossDrawer& c = AreaOf(d);
    c.SetKeepSecondStart(false);
    const HPoint start = c.SecondLine().Start();
    c.DrawParallelTick(4, start);
    d.DrawCursorMark(2, start.x, start.y, false);
    d.SetNudgeCursor(false);
    d.GoToState(Next());
  }
  void OnChange(HShapeDrawer& d) override { OnBack(d, 0, 0); }
  // The ellipse in pattern 6 goes together with the second line, as it has no second axis without
  // it.
  void OnBack(HShapeDrawer& d, int32_t, int32_t) override {
    HAreaCrossDrawer& c = AreaOf(d);
    for (int32_t i : {1, 4, 5, 6}) d.ClearShapePattern(i);
    c.SetKeepSecondStart(false);
    c.CollapseSecondLine();
    d.GoBackToState(Previous());
  }
  void EnterWithUpdate(HShapeDrawer& d) override {
    d.ClearCursorPattern(2);
    HShapeDrawerState::EnterWithUpdate(d);
  }
};

class HAreaCrossDrawerState3 : public HShapeDrawerState {
 public:
  HAreaCrossDrawerState3() {
    SetHelpTextKey("HAreaCrossDrawerState3 Switch", "[Set] End point of the second line;[Change] Switch");
  }
  // The trackball's motion along the second line lengthens or shortens it;
  // it never ends short of the first line.
  void OnMove(HShapeDrawer& d, int32_t x, int32_t y) override {
    HAreaCrossDrawer& c = AreaOf(d);
    HLine& second = c.SecondLine();
    const int32_t along = MotionAlongLine(second, d.GetLastPosition(), HPoint(x, y));
    if (along == 0) return;
    // The start does not move here, so its foot serves the whole step, both as test point and as
    // the place to fall back to.
    const HPoint foot = ProjectOntoLine(c.FirstLine(), second.Start());
    ExtendSecondLine(second, c.FirstLine(), static_cast<float>(along));
    // First line level at y 100, second from (150, 80) to (150, 120): 30 pixels upwards would put
    // the end at row 90, short of the first line, so it stops at (150, 100).
    if (!CrossesFirstLine(second, c.FirstLine(), foot)) second.SetEnd(foot);
    ClampSecondLineEnd(second, c.FirstLine(), d.GetImageRegion());
    c.DrawLinesEllipse();
    d.NotifyShapeChanged();
    d.MoveCursorTo(second.End().x, second.End().y);
    c.DrawSecondTicks(false, false);
  }
  void OnSet(HShapeDrawer& d, int32_t, int32_t) override {
    HAreaCrossDrawer& c = AreaOf(d);
    const HPoint end = c.SecondLine().End();
    c.DrawParallelTick(5, end);
    d.DrawCursorMark(3, end.x, end.y, false);
    d.NotifyShapeChanged();
    d.GoToState(Next());
  }
  // The lines and the ellipse cover the same place after the swap, so only mark 2 has to move.
  void OnChange(HShapeDrawer& d) override {
    HLine& second = AreaOf(d).SecondLine();
    if (second.Start() == second.End()) return;
    second = HLine(second.End(), second.Start());
    d.ClearCursorPattern(2);
    d.DrawCursorMark(2, second.Start().x, second.Start().y, false);
  }
  void OnBack(HShapeDrawer& d, int32_t, int32_t) override { d.GoBackToState(Previous()); }
  void EnterWithUpdate(HShapeDrawer& d) override {
    d.ClearCursorPattern(3);
    HShapeDrawerState::EnterWithUpdate(d);
  }
};

class HAreaCrossDrawerState4 : public HCrossDrawerState4 {
 public:
  void Enter(HShapeDrawer& d) override {
    HCrossDrawerState4::Enter(d);
    const HPoint end = AreaOf(d).SecondLine().End();
    // Done after the base's Enter, so that this position is the one that remains.
    d.MoveCursorTo(end.x, end.y);
  }
};

}  // namespace

HAreaCrossDrawer::HAreaCrossDrawer(IShapeDrawerEventHandler* handler, HBitPtnGroup* marks)
    : HCrossDrawer(handler, marks) {
  Build();
}

void HAreaCrossDrawer::CreatePatterns() {
  // One more than the distance cross: pattern 6 is the ellipse.
  AllocShapePatterns(7);
  AllocCursorPatterns(4);
  AllocTextPatterns(1);
}

void HAreaCrossDrawer::CreateStates() {
  AddState(new HCrossDrawerState0);
  AddState(new HAreaCrossDrawerState1);
  AddState(new HAreaCrossDrawerState2);
  AddState(new HAreaCrossDrawerState3);
  AddState(new HAreaCrossDrawerState4);
}

// Draws the second line and the ellipse over both lines; pattern 0 with the first line is left as
// it is. The ellipse is also kept in areaEllipse, from whose first axis CollapseSecondLine takes
// the middle.
void HAreaCrossDrawer::DrawLinesEllipse() {
  HCrossEllipse ellipse(FirstLine(), SecondLine());
  DrawLine(SecondLine(), 1);
  ClearShapePattern(6);
  DrawShape(ellipse, 6, true);
  areaEllipse = ellipse;
}

void HAreaCrossDrawer::CollapseSecondLine() {
  const HPoint mid = areaEllipse.Axis1().MidPoint();
  SecondLine() = HLine(mid, mid);
  areaEllipse.SetAxis2(SecondLine());
}

void HAreaCrossDrawer::RestoreShape(const HShapePersistObject& shape) {
  HCrossDrawer::RestoreShape(shape);
  // The base returns without a word for a shape of another kind, so the kind is tested again here;
  // otherwise an ellipse would be drawn over the old lines.
  if (!dynamic_cast<const HPersistDistCross*>(&shape)) return;
  HCrossEllipse ellipse(FirstLine(), SecondLine());
  ClearShapePattern(6);
  DrawShape(ellipse, 6, true);
}
