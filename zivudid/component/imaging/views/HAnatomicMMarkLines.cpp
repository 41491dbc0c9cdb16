/*
 * Draws the anatomical M sampling lines over the B image, each with a round handle and an
 * arrowhead at its second end. The group takes the line set from the last report if there has been
 * one, otherwise from the image's face, and makes or deletes a line object for each entry. Each
 * line shifts its model points, converts them to screen points and strokes them into a pattern of
 * its own laid over the owner. The converter is asked of the parent once, at construction, and
 * without it a line stays empty.
 */
#include "zivudid/component/imaging/views/HAnatomicMMarkLines.h"

#include <cmath>

#include "zivudid/component/imaging/dispmode/HCoordiConvert.h"
#include "zivudid/framework/commontool/HEllipse.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"

namespace {

constexpr double kPi = 3.1415926;
constexpr int32_t kBConvertNotify = 4023;

void Stroke(HBitPattern& pattern, HPoint a, HPoint b) {
  HBitPatternExport sink(&pattern);
  HLine(a, b).Export(&sink, 6);
}

}  // namespace

// Gives 0 to 180 degrees from the size of the x difference, mirrored when q lies left of p; the
// sign of the y difference plays no part. From (0, 0) to (10, 10) gives 45, from (10, 0) to (0,
// 10) gives 135. Coinciding points give 0, which avoids a division by zero.
double AMLineAngle(HPhysPoint p, HPhysPoint q) {
  const double length = std::hypot(q.x - p.x, q.y - p.y);
  if (length <= 0) return 0;
  const double a = std::acos(std::fabs(q.x - p.x) / length) * 180 / kPi;
  return p.x > q.x ? 180 - a : a;
}

HAnatomicMMarkLine::HAnatomicMMarkLine(HObject* group, int32_t index, HGraphObject* owner)
    : HObject(group, -1), m_index(index) {
  const HRect& r = owner->GetRect();
  m_pattern = new HSinglePtn(owner, -1, 0, 0, r.Width(), r.Height());
  m_pattern->SetColor(static_cast<uint32_t>(::Layout("Kavrin_MOVE_LINE_COLOR")));
  m_pattern->SetVisibleFlag(true);
  // The line spans the picture: a finger on the picture is the view's, which
  // hands its drag to the line's controller.
  m_pattern->SetMouseTransparent(true);
  // The answer is a pointer carried in the notification's result. The line does not own it and
  // never deletes it.
  m_convert = reinterpret_cast<HCoordiConvert*>(NotifyParent(kBConvertNotify, 0, 0));
}

HAnatomicMMarkLine::~HAnatomicMMarkLine() { delete m_pattern; }

void HAnatomicMMarkLine::MoveToBack() { m_pattern->MoveToBack(); }

// Model points are millimetres of the scan, x from the area's centre column.
void HAnatomicMMarkLine::Draw(const HAMViewLineSet& set) {
  // Cleared before the checks, so a line that has lost its points also loses its old drawing.
  m_pattern->ClearPoints();
  const double* points = set.lines[m_index].points;
  if (!m_convert || !points) return;
  // Model x counts from the area's centre column.
  const double shift = m_convert->ModelShift();
  const HPhysPoint m0{points[0] + shift, points[1]}, m1{points[2] + shift, points[3]},
      handle{points[4] + shift, points[5]};
  const HPoint s0 = PhysicalToScreen(*m_convert, m0), s1 = PhysicalToScreen(*m_convert, m1);
  const HPoint s2 = PhysicalToScreen(*m_convert, handle);
  Stroke(*m_pattern, s0, s1);
  HBitPatternExport sink(m_pattern);
  // The left, right, top and bottom points of a circle of radius 3 around the handle, in screen
  // units, so its size does not follow the zoom.
  HEllipse(HPoint(s2.x - 3, s2.y), HPoint(s2.x + 3, s2.y), HPoint(s2.x, s2.y - 3), HPoint(s2.x, s2.y + 3))
      .Export(&sink, 6);
  DrawArrow(m0, m1);
  m_pattern->Show();
}

// Two strokes 30 degrees either side of the line, pointing back from its end.
void HAnatomicMMarkLine::DrawArrow(HPhysPoint p, HPhysPoint q) {
  const double a = AMLineAngle(p, q);
  // Six screen units turned into model length, because the strokes are worked out in model points.
  const double length = ScreenToPhysicalLength(*m_convert, 6.0);
  const double ux = std::cos(a * kPi / 180), uy = std::sin(a * kPi / 180);
  for (double b : {a + 30, a - 30}) {
    // Wrapping by 180 turns the direction round but keeps the same slope, so both ends of the
    // slope are tried below. For a level line to the right, a is 0 and the slopes are 30 and 150:
    // the first keeps its second end, the other its first, and both lie behind q.
    if (b > 180) b -= 180;
    if (b < 0) b += 180;
    const double cx = std::cos(b * kPi / 180) * length, cy = std::sin(b * kPi / 180) * length;
    const HPhysPoint first{q.x + cx, q.y + cy}, second{q.x - cx, q.y - cy};
    auto back = [&](HPhysPoint e) { return (e.x - q.x) * ux + (e.y - q.y) * uy < 0; };
    const HPhysPoint kept = back(first) ? first : back(second) ? second : first;
    Stroke(*m_pattern, PhysicalToScreen(*m_convert, kept), PhysicalToScreen(*m_convert, q));
  }
}

HAnatomicMMarkLineGroup::HAnatomicMMarkLineGroup(HObject* parent, int32_t id, HGraphObject* owner)
    : HObject(parent, id), m_owner(owner), m_proxy(AMQueryOf(QueryViewImage(AM_IMAGE_TRANSMITTER_ID, IMG_PROXY_AM))) {}

HAnatomicMMarkLineGroup::~HAnatomicMMarkLineGroup() {
  for (int32_t i = 0; i < 3; ++i) DeleteLine(i);
}

void HAnatomicMMarkLineGroup::DeleteLine(int32_t i) {
  delete m_lines[i];
  m_lines[i] = nullptr;
}

void HAnatomicMMarkLineGroup::UpdateFromProxy() {
  if (m_reported) {
    // The set's entries point into m_reportedPoints, a member, so they stay valid after this call.
    FillViewLineSet(*m_reported, m_reportedPoints, m_reportedSet);
    UpdateLines(m_reportedSet);
  } else if (m_proxy && m_proxy->GetLineSet()) {
    UpdateLines(*m_proxy->GetLineSet());
  }
}

// Once a report has come, it takes precedence over the image's face from then on. A null report
// redraws from what is already there.
void HAnatomicMMarkLineGroup::UpdateFromReport(const AnatomicMMarkInfo* info) {
  if (info) m_reported = *info;
  UpdateFromProxy();
}

void HAnatomicMMarkLineGroup::UpdateLines(const HAMViewLineSet& set) {
  if (!set.linesOn || set.linesSuppressed) {
    for (int32_t i = 0; i < 3; ++i) DeleteLine(i);
    return;
  }
  for (int32_t i = 0; i < 3; ++i) {
    // The state alone decides whether a line is drawn; shown is not looked at here.
    if (set.lines[i].state == 0) {
      DeleteLine(i);
      continue;
    }
    if (!m_lines[i]) m_lines[i] = new HAnatomicMMarkLine(this, i, m_owner);
    // Set on every update, since an existing line may have been selected or deselected since the
    // last one.
    m_lines[i]->GetPattern()->SetColor(set.lines[i].state == 1
                                           ? static_cast<uint32_t>(::Layout("Kavrin_MOVE_LINE_COLOR"))
                                           : AM_LINE_COLOR);
    m_lines[i]->Draw(set);
  }
  // A pass of its own, after every line has been made and drawn; a selected line has a state other
  // than 0, so its object exists here.
  for (int32_t i = 0; i < 3; ++i)
    if (set.lines[i].state == 1) m_lines[i]->MoveToBack();
}
