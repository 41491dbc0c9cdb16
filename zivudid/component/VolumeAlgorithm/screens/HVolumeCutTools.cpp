/*
 * Lets the user draw on the 3D view and sends the drawn area to the cut history. The pad shows an
 * idle cursor until a left click starts the selected tool, which claims the trackball and follows
 * the pointer through Track. When the shape is complete the tool raises its finished signal; the
 * pad fetches the region, mails it as a preview or a cut, and raises the closed signal, which
 * brings back the idle state. A tool draws into its pattern in screen coordinates and records the
 * same shape in a row table or mask, from which the region is built.
 */
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeCutTools.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "src/kernel/HInputMails.h"
#include "src/kernel/HMail.h"
#include "src/kernel/HResManager.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeRenderImage.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderMails.h"
#include "zivudid/component/imaging/views/HDispModeLayouting.h"
#include "zivudid/framework/simulator/HBitPattern.h"
#include "zivudid/framework/widgets/HToolBar.h"

namespace {
using namespace VolumeCutDraw;
// Used by the pad's idle claim and by the tools' own claims alike.
constexpr int32_t kCutTrackballPriority = 2;
constexpr uint16_t kPadQueryOp = 9;

// A pattern the given size at (x, y) relative to its parent, in the colour.
HSinglePtn* NewPattern(HObject* parent, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
  auto* p = new HSinglePtn(parent, -1, x, y, w, h);
  p->SetColor(colour);
  return p;
}

// The pattern's place relative to its parent for a screen position.
void MovePatternTo(HSinglePtn& p, int32_t x, int32_t y) {
  int32_t px = 0, py = 0;
  if (HGraphObject* parent = AsGraphObject(p.GetParent())) px = parent->GetX(), py = parent->GetY();
  p.SetPosition(x - px, y - py);
}

// Walks the line with an integer error term, both ends included; equal ends give one point. From
// (0,0) to (4,2) the points are (0,0), (1,0), (2,1), (3,1), (4,2).
void AppendLine(HSinglePtn& p, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  const int32_t dx = std::abs(x1 - x0), dy = std::abs(y1 - y0), sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int32_t err = dx - dy;
  for (;;) {
    p.AppendPoint(x0, y0);
    if (x0 == x1 && y0 == y1) return;
    // Taken once before either step, so that both tests judge the same error and a diagonal step
    // can move x and y together.
    const int32_t e2 = 2 * err;
    if (e2 > -dy) err -= dy, x0 += sx;
    if (e2 < dx) err += dx, y0 += sy;
  }
}

int32_t ToolValueFrom(HObject& asker) {
  return static_cast<int32_t>(asker.SendMail(HVolumeCutToolkit::kToolId, HVolumeCutToolkit::kToolMail, kPadQueryOp, 0));
}

// Whether a screen position lies on the object.
bool Covers(const HGraphObject& o, int32_t x, int32_t y) {
  // The right and bottom edges lie outside: an object at 100 with width 50 covers 100 to 149.
  return x >= o.GetX() && y >= o.GetY() && x < o.GetX() + o.GetWidth() && y < o.GetY() + o.GetHeight();
}

// The two rubbers count as inside tools: what they rub is what goes.
bool IsInsideTool(int32_t value) {
  return value != kOutsideContour && value != kOutsideRect && value != kOutsidePolygon;
}
}  // namespace

// ------------------------------------------------------------------ cursors

void DrawCircleOutline(HSinglePtn& pattern, int32_t cx, int32_t cy, int32_t r) {
  // A radius of 0 or less still leaves a visible point.
  if (r <= 0) {
    pattern.AppendPoint(cx, cy);
    return;
  }
  // An eighth of the circle mirrored, so that no side has gaps.
  for (int32_t i = 0; i <= r; ++i) {
    const auto j = static_cast<int32_t>(std::sqrt(static_cast<float>(r * r - i * i)) + 0.5F);
    // Past the diagonal the mirrored points would repeat. For r = 5, i from 0 to 3 gives j = 5, 5,
    // 5, 4; i = 4 gives 3 and ends the loop.
    if (j < i) break;
    for (const auto& [ox, oy] : {std::pair{i, j}, std::pair{j, i}})
      for (const int32_t sx : {1, -1})
        for (const int32_t sy : {1, -1}) pattern.AppendPoint(cx + sx * ox, cy + sy * oy);
  }
}

void HVolumeCutCursor::Erase() {
  if (m_pattern) m_pattern->ClearPoints();
}

void HVolumeCutCursor::OnDeactivate() {
  if (!m_pattern) return;
  m_pattern->ClearPoints();
}

void HVolumeCutCursor::OnActivate() {
  if (m_pattern && !m_pattern->IsShown()) m_pattern->Show();
}

// Uses the pattern unchecked: the DrawAt methods test it before they call this or Line.
void HVolumeCutCursor::PlaceAt(int32_t x, int32_t y) {
  m_pattern->ClearPoints();
  MovePatternTo(*m_pattern, x, y);
}

void HVolumeCutCursor::Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1) { AppendLine(*m_pattern, x0, y0, x1, y1); }

void HVolumeCutCrossCursor::DrawAt(int32_t x, int32_t y) {
  if (!m_pattern) return;
  const int32_t w = m_pattern->GetWidth(), h = m_pattern->GetHeight();
  // Centres the cross on the pointer: a pattern 32 wide at x = 100 spans 84 to 115, with the
  // upright at 100.
  const int32_t left = x - w / 2, top = y - h / 2;
  PlaceAt(left, top);
  Line(left, top + h / 2, left + w - 1, top + h / 2);
  Line(left + w / 2, top, left + w / 2, top + h - 1);
}

void HVolumeCutPenCursor::DrawAt(int32_t x, int32_t y) {
  if (!m_pattern) return;
  // The pointer is at the pen's top left end, not at its middle.
  PlaceAt(x, y);
  Line(x, y, x + m_pattern->GetWidth() - 1, y + m_pattern->GetHeight() - 1);
}

void HVolumeCutRectCursor::DrawAt(int32_t x, int32_t y) {
  if (!m_pattern) return;
  const int32_t r = x + m_pattern->GetWidth() - 1, b = y + m_pattern->GetHeight() - 1;
  PlaceAt(x, y);
  Line(x, y, r, y);
  Line(x, b, r, b);
  // The corners are already in the top and bottom lines, so the sides start one row in.
  Line(x, y + 1, x, b - 1);
  Line(r, y + 1, r, b - 1);
}

void HVolumeCutRoundCursor::DrawAt(int32_t x, int32_t y) {
  if (!m_pattern) return;
  // The radius whose circle, 2d + 1 pixels across, fits the pattern: width 21 gives 11 - 1 = 10
  // and a circle of 21 pixels.
  const int32_t d = static_cast<int32_t>(static_cast<float>(m_pattern->GetWidth()) * 0.5F + 0.5F) - 1;
  PlaceAt(x - d, y - d);
  DrawCircleOutline(*m_pattern, x, y, d);
}

// -------------------------------------------------------------------- tools

HVolumeCutContour::HVolumeCutContour(HObject* parent, int32_t width, int32_t height, uint32_t colour)
    : HGraphGroup(parent, -1, 0, 0, width, height), m_trackball(new HMouseResApplicant(this, MOUSE_MANAGER_ID)),
      m_pattern(NewPattern(this, 0, 0, width, height, colour)) {
  m_rows.SetOrigin(GetX(), GetY());
  m_closed.Subscribe(this, &HVolumeCutContour::OnClosedSelf);
}

HVolumeCutContour::~HVolumeCutContour() {
  m_closed.Unsubscribe(this, &HVolumeCutContour::OnClosedSelf);
  ReleaseTrackball();
}

bool HVolumeCutContour::Inside(int32_t x, int32_t y) const { return Covers(*this, x, y); }

// A pointer outside the tool is replaced by the tool's centre, and a held trackball moves along so
// that both agree. A tool of 400 x 300 at (100, 50) gives (300, 200).
HPoint HVolumeCutContour::PointerInside() {
  if (!Inside(m_pointer.x, m_pointer.y)) {
    m_pointer = HPoint(GetX() + GetWidth() / 2, GetY() + GetHeight() / 2);
    if (HoldsTrackball()) m_trackball->ApplySimple(m_pointer.x, m_pointer.y, 0);
  }
  return m_pointer;
}

// The order matters: the row table subtracts the origin as points are added, Start takes m_pointer
// as the beginning of the shape, and the claim is made with the cursor set before this call.
void HVolumeCutContour::Activate() {
  // Screen coordinates from where the tool stands now.
  m_rows.SetOrigin(GetX(), GetY());
  // Without a screen the position given through SetPointer stays in use.
  if (GetScreen()) {
    int32_t cw = 0, ch = 0;
    GetMouseInfo(m_pointer.x, m_pointer.y, cw, ch);
  }
  Start();
  const HCursorToolButtonSpec button(IMAGE_BAR_ID, "3dcut", nullptr, nullptr, -1);
  m_trackball->Apply(true, false, 0, kCutTrackballPriority, true, &button, true, m_cursor, 0);
  // The claim's shape becomes the cursor's only when the claim is told so.
  m_trackball->SetCursorShape(m_cursor, 0);
  // Sent after Start, which may have moved the pointer to the centre.
  m_trackball->ApplySimple(m_pointer.x, m_pointer.y, 0);
}

void HVolumeCutContour::Clear() {
  m_pattern->ClearPoints();
  m_rows.Clear();
}

bool HVolumeCutContour::HoldsTrackball() const { return m_trackball && m_trackball->Query(RES_TAG_ANY) == 2; }

void HVolumeCutContour::ReleaseTrackball() {
  if (m_trackball) m_trackball->Release(RES_TAG_ANY);
}

intptr_t HVolumeCutContour::RouteMailA(HMessage& mail) { return HandleMailA(mail, 1); }

// Phase 0 is passed over. The four pointer mails answer 5 even when their handler ignored the
// position; other mails answer 0.
intptr_t HVolumeCutContour::HandleMailA(HMessage& mail, uint8_t phase) {
  if (phase == 0) return 0;
  switch (mail.mailId) {
    case INPUT_MAIL_MOVE: OnMouseMove(mail); break;
    case INPUT_MAIL_LEFT_BUTTON: OnLButtonDown(mail); break;
    case GM_LBUTTON_EXTRA: OnLButtonDblClk(mail); break;
    case INPUT_MAIL_RIGHT_BUTTON: OnRButtonDown(mail); break;
    default: return 0;
  }
  return 5;
}

void HVolumeCutContour::OnMouseMove(HMessage& mail) {
  const int32_t x = PointerX(mail), y = PointerY(mail);
  // Moves outside are ignored, so m_pointer remains the last place inside the tool.
  if (!Inside(x, y)) return;
  m_pointer = HPoint(x, y);
  m_trackball->ApplySimple(static_cast<int16_t>(x), static_cast<int16_t>(y), 0);
  Track(x, y);
}

// Steps along the longer axis, so neighbouring points differ by at most one in each direction, as
// FillOutline needs. The end b is left out because the next edge begins with it: (0,0) to (4,2)
// gives (0,0), (1,1), (2,1), (3,2).
void HVolumeCutContour::AddEdge(HPoint a, HPoint b) {
  const int32_t dx = b.x - a.x, dy = b.y - a.y, steps = std::max(std::abs(dx), std::abs(dy));
  if (steps == 0) return;
  const float sx = static_cast<float>(dx) / static_cast<float>(steps), sy = static_cast<float>(dy) / static_cast<float>(steps);
  for (int32_t i = 0; i < steps; ++i) {
    // Held at the tool's left and top edges, beyond which the row table's coordinates would be
    // negative.
    const int32_t x = std::max(GetX() + 0, a.x + static_cast<int32_t>(std::lround(sx * static_cast<float>(i))));
    const int32_t y = std::max(GetY() + 0, a.y + static_cast<int32_t>(std::lround(sy * static_cast<float>(i))));
    m_rows.AddPoint(x, y);
    m_pattern->AppendPoint(x, y);
  }
}

void HVolumeCutOutliner::Clear() {
  HVolumeCutContour::Clear();
  m_extent = 0.0F;
}

void HVolumeCutOutliner::Start() {
  Clear();
  // The three points start out equal, so no edge or vertex is recorded until the pointer has
  // really moved.
  m_start = m_last = m_current = PointerInside();
}

float HVolumeCutOutliner::DistanceFromStart(HPoint p) const {
  return std::hypot(static_cast<float>(p.x - m_start.x), static_cast<float>(p.y - m_start.y));
}

bool HVolumeCutOutliner::GetCutRegion(HVolumeCutRegion& region) {
  m_rows.FillOutline();
  // FillOutline leaves the table as it was for a short outline, so its rows must not be read then.
  if (m_rows.OutlineSize() < HVolumeCutRowTable::kMinOutline) {
    region.ClearLists();
    return false;
  }
  return BuildRegion(m_rows, region);
}

void HVolumeCutTracingMark::Track(int32_t x, int32_t y) {
  const HPoint p(x, y);
  if (p == m_last) return;
  const HPoint before = m_last;
  m_last = p;
  // The farthest the pointer has been from the start; it does not shrink when the pointer comes
  // back.
  m_extent = std::max(m_extent, DistanceFromStart(p));
  AddEdge(before, p);
  // Returning near the start closes the outline, but only after it has once been farther away than
  // kMinExtent. Without that second test the first small moves would close it at once.
  if (DistanceFromStart(p) < kCloseDistance && m_extent > kMinExtent) {
    AddEdge(p, m_start);
    // Raised last, because the pad answers by fetching the region and closing the tool, which
    // clears the outline.
    m_finished.Raise();
  }
}

void HVolumeCutTracingMark::OnLButtonDown(HMessage&) {
  // A click closes the shape with a straight edge from wherever the pointer is; GetCutRegion
  // refuses it if it has too few points.
  AddEdge(m_last, m_start);
  m_finished.Raise();
}

void HVolumeCutRect::Start() {
  HVolumeCutOutliner::Start();
  m_anchor = m_corner = m_start;
}

// The corner may lie on any side of the anchor, while the drawing and the row runs need left
// before right and top before bottom.
HRect HVolumeCutRect::Normalised() const {
  return {std::min(m_anchor.x, m_corner.x), std::min(m_anchor.y, m_corner.y), std::max(m_anchor.x, m_corner.x),
          std::max(m_anchor.y, m_corner.y)};
}

void HVolumeCutRect::Track(int32_t x, int32_t y) {
  m_corner = HPoint(x, y);
  // The rectangle is drawn anew on each move; the anchor is not touched by this.
  Clear();
  const HRect r = Normalised();
  AppendLine(*m_pattern, r.left, r.top, r.right, r.top);
  if (r.bottom != r.top) AppendLine(*m_pattern, r.left, r.bottom, r.right, r.bottom);
  // Two rows leave nothing between top and bottom, and a rectangle one column wide draws its side
  // once, so no point is added twice.
  if (r.bottom - r.top > 1) {
    AppendLine(*m_pattern, r.left, r.top + 1, r.left, r.bottom - 1);
    if (r.right != r.left) AppendLine(*m_pattern, r.right, r.top + 1, r.right, r.bottom - 1);
  }
  m_rows.AddRowRuns(r.left, r.top, r.right, r.bottom);
}

bool HVolumeCutRect::GetCutRegion(HVolumeCutRegion& region) {
  // What Track left is the same rectangle: built afresh, never twice over.
  m_rows.Clear();
  const HRect r = Normalised();
  m_rows.AddRowRuns(r.left, r.top, r.right, r.bottom);
  return BuildRegion(m_rows, region);
}

HVolumeCutPolygon::HVolumeCutPolygon(HObject* parent, int32_t width, int32_t height)
    : HVolumeCutOutliner(parent, width, height, kLineColour), m_rubber(NewPattern(this, 0, 0, width, height, kLineColour)) {}

void HVolumeCutPolygon::Clear() {
  HVolumeCutOutliner::Clear();
  m_rubber->ClearPoints();
  m_vertices = 0;
}

void HVolumeCutPolygon::Start() {
  HVolumeCutOutliner::Start();
  m_vertices = 0;
}

void HVolumeCutPolygon::Track(int32_t x, int32_t y) {
  m_current = HPoint(x, y);
  if (m_current == m_last) return;
  // The rubber line runs from the last vertex to the pointer and is replaced on each move; edges
  // of placed vertices are in the tool's own pattern and stay.
  m_rubber->ClearPoints();
  AppendLine(*m_rubber, m_last.x, m_last.y, m_current.x, m_current.y);
  // The start and two placed vertices make at least a triangle. The extent grows in PlaceVertex
  // alone, so it measures the placed shape and not the pointer's wandering.
  if (DistanceFromStart(m_current) < kCloseDistance && m_extent > kMinExtent && m_vertices >= 2) {
    AddEdge(m_last, m_current);
    m_last = m_current;
    AddEdge(m_last, m_start);
    m_rubber->ClearPoints();
    m_finished.Raise();
  }
}

void HVolumeCutPolygon::PlaceVertex() {
  // A click without a move places nothing, so the second click of a double click adds no empty
  // edge or extra vertex.
  if (m_current == m_last) return;
  m_extent = std::max(m_extent, DistanceFromStart(m_last));
  AddEdge(m_last, m_current);
  ++m_vertices;
  m_last = m_current;
  // The vertex placed is as far as the shape reaches so far.
  m_extent = std::max(m_extent, DistanceFromStart(m_last));
}

void HVolumeCutPolygon::OnLButtonDown(HMessage&) { PlaceVertex(); }

void HVolumeCutPolygon::OnLButtonDblClk(HMessage&) {
  PlaceVertex();
  // Too small a shape, or fewer than two vertices, cannot be closed: the outline is dropped and
  // the trackball given up below.
  if (m_extent > kMinExtent && m_vertices >= 2) {
    AddEdge(m_last, m_start);
    m_rubber->ClearPoints();
    m_finished.Raise();
    return;
  }
  Clear();
  ReleaseTrackball();
}

HVolumeCutRoundRubber::HVolumeCutRoundRubber(HObject* parent, int32_t width, int32_t height)
    : HVolumeCutContour(parent, width, height, kErasedColour), m_mask(width, height) {}

// The pattern gets its size when it is made, so a new diameter means a new pattern; deleting a
// null one is harmless. The circle is drawn about m_pointer, which therefore has to be set before.
void HVolumeCutRoundRubber::SetDiameter(int32_t diameter) {
  m_diameter = std::max(diameter, 1);
  delete m_outline;
  m_outline = NewPattern(this, 0, 0, m_diameter + 1, m_diameter + 1, kLineColour);
  const int32_t r = static_cast<int32_t>(static_cast<float>(m_diameter) * 0.5F + 0.5F);
  MovePatternTo(*m_outline, m_pointer.x - m_diameter / 2, m_pointer.y - m_diameter / 2);
  DrawCircleOutline(*m_outline, m_pointer.x, m_pointer.y, r);
  m_outline->Show();
}

void HVolumeCutRoundRubber::Clear() {
  HVolumeCutContour::Clear();
  m_mask.Clear();
}

void HVolumeCutRoundRubber::Start() {
  Clear();
  // Otherwise the first stamp would be joined by a band to where the eraser last stood.
  m_hasPrevious = false;
  // The click that starts the eraser rubs where it lands.
  if (Inside(m_pointer.x, m_pointer.y)) Track(m_pointer.x, m_pointer.y);
}

void HVolumeCutRoundRubber::CoverPixel(int32_t x, int32_t y) {
  // The mask counts from the tool's corner, the pattern takes screen positions.
  const int32_t cx = x - GetX(), cy = y - GetY();
  if (cx <= 0 || cy <= 0 || cx >= GetWidth() || cy >= GetHeight() || m_mask.Get(cx, cy)) return;
  // Stamps and sweeps overlap a good deal; the mask sees to it that a pixel is appended to the
  // pattern once.
  m_mask.Set(cx, cy);
  m_pattern->AppendPoint(x, y);
}

void HVolumeCutRoundRubber::CoverRow(int32_t y, int32_t x0, int32_t x1) {
  for (int32_t x = std::min(x0, x1); x <= std::max(x0, x1); ++x) CoverPixel(x, y);
}

// Fills a disc row by row, mirrored about its centre row, which is drawn once. Diameter 9 gives r
// = 4 and half widths of 4, 3, 3, 2, 0 from the centre outwards.
void HVolumeCutRoundRubber::Stamp(int32_t cx, int32_t cy) {
  const int32_t r = m_diameter / 2;
  for (int32_t i = 0; i <= r; ++i) {
    const auto half = static_cast<int32_t>(std::sqrt(static_cast<float>(r * r - i * i) + 0.5F));
    CoverRow(cy + i, cx - half, cx + half);
    if (i != 0) CoverRow(cy - i, cx - half, cx + half);
  }
}

// Fills the band between two positions of the eraser, so that a fast move leaves no gaps between
// the discs. The round ends come from Stamp.
void HVolumeCutRoundRubber::Sweep(HPoint from, HPoint to) {
  const int32_t half = m_diameter / 2;
  if (from.x == to.x || from.y == to.y) {
    // Straight across or down: the strip between the two discs.
    if (from.y == to.y) {
      for (int32_t y = from.y - half; y <= from.y + half; ++y) CoverRow(y, from.x, to.x);
    } else {
      for (int32_t y = std::min(from.y, to.y); y <= std::max(from.y, to.y); ++y) CoverRow(y, from.x - half, from.x + half);
    }
    return;
  }
  // The band's corners half the diameter to either side across the motion.
  const float dx = static_cast<float>(to.x - from.x), dy = static_cast<float>(to.y - from.y);
  // The length is above 0, because equal points took the branch above. Moving by (30, 40) with
  // half = 5 gives len = 50 and the offset (-4, 3), at right angles to the motion.
  const float len = std::hypot(dx, dy), nx = -dy / len * static_cast<float>(half), ny = dx / len * static_cast<float>(half);
  const float corners[4][2] = {{from.x + nx, from.y + ny}, {to.x + nx, to.y + ny}, {to.x - nx, to.y - ny},
                               {from.x - nx, from.y - ny}};
  int32_t top = 1 << 30, bottom = -(1 << 30);
  for (const auto& c : corners) {
    // Adding a half before floor rounds negative values the same way as positive ones, where a
    // plain cast would pull them towards 0.
    top = std::min(top, static_cast<int32_t>(std::floor(c[1] + 0.5F)));
    bottom = std::max(bottom, static_cast<int32_t>(std::floor(c[1] + 0.5F)));
  }
  for (int32_t y = top; y <= bottom; ++y) {
    // Where the band's four sides cross this row: its left and right boundary.
    float left = 1e9F, right = -1e9F;
    for (int32_t k = 0; k < 4; ++k) {
      const float* a = corners[k];
      const float* b = corners[(k + 1) % 4];
      const float fy = static_cast<float>(y);
      // The half row of tolerance lets the rounded top and bottom rows still meet a side.
      if ((fy < std::min(a[1], b[1]) - 0.5F) || (fy > std::max(a[1], b[1]) + 0.5F)) continue;
      // A side with equal ends in y would divide by 0; it takes t = 0 and adds both its ends
      // below. Diameter 1 leads here, as half is 0 and two sides shrink to points. The clamp keeps
      // crossings from the tolerance on the side.
      const float t = a[1] == b[1] ? 0.0F : std::clamp((fy - a[1]) / (b[1] - a[1]), 0.0F, 1.0F);
      const float x = a[0] + t * (b[0] - a[0]);
      left = std::min(left, x);
      right = std::max(right, x);
      if (a[1] == b[1]) left = std::min(left, std::min(a[0], b[0])), right = std::max(right, std::max(a[0], b[0]));
    }
    // Holds only if some side met this row.
    if (left <= right)
      CoverRow(y, static_cast<int32_t>(std::floor(left + 0.5F)), static_cast<int32_t>(std::floor(right + 0.5F)));
  }
}

void HVolumeCutRoundRubber::Track(int32_t x, int32_t y) {
  const HPoint centre(x, y);
  // The same position again would rub nothing new.
  if (m_hasPrevious && centre == m_previous) return;
  if (m_hasPrevious) Sweep(m_previous, centre);
  Stamp(x, y);
  m_previous = centre;
  m_hasPrevious = true;
  // The outline shows the eraser's present place only, so it is cleared and moved, while the
  // rubbed pixels stay in the tool's pattern.
  if (m_outline) {
    m_outline->ClearPoints();
    MovePatternTo(*m_outline, x - m_diameter / 2, y - m_diameter / 2);
    DrawCircleOutline(*m_outline, x, y, static_cast<int32_t>(static_cast<float>(m_diameter) * 0.5F + 0.5F));
  }
}

bool HVolumeCutRoundRubber::GetCutRegion(HVolumeCutRegion& region) {
  // Each run of rubbed pixels, its last column included.
  for (int32_t y = 0; y < m_mask.Height(); ++y) {
    const std::vector<bool>& row = m_mask.Row(y);
    for (int32_t x = 0; x < m_mask.Width();) {
      if (!row[static_cast<size_t>(x)]) {
        ++x;
        continue;
      }
      int32_t end = x;
      while (end + 1 < m_mask.Width() && row[static_cast<size_t>(end + 1)]) ++end;
      // Back to screen coordinates, since the table subtracts its origin again. Columns 3 to 6
      // rubbed give one pair, 3 and 6; the runs come from left to right, so a row's columns are in
      // order without sorting.
      m_rows.AddRowRuns(GetX() + x, GetY() + y, GetX() + end, GetY() + y);
      x = end + 1;
    }
  }
  // With the mask emptied a second call adds no run twice.
  m_mask.Clear();
  return BuildRegion(m_rows, region);
}

// ---------------------------------------------------------------------- pad

HVolumeCutTracingPad::HVolumeCutTracingPad(HObject* parent, int32_t id, HObject* sender, int32_t x, int32_t y,
                                           int32_t width, int32_t height)
    : HGraphGroup(parent, id, x, y, width, height), m_sender(sender),
      m_small(NewPattern(this, 0, 0, kSmallShape, kSmallShape, kLineColour)),
      m_big(NewPattern(this, 0, 0, kBigShape, kBigShape, kLineColour)),
      m_cross(new HVolumeCutCrossCursor(m_small)), m_pen(new HVolumeCutPenCursor(m_small)),
      m_roundSmall(new HVolumeCutRoundCursor(m_small)), m_roundBig(new HVolumeCutRoundCursor(m_big)),
      m_trackball(new HMouseResApplicant(this, MOUSE_MANAGER_ID)) {
  m_contour = new HVolumeCutTracingMark(this, width, height, kLineColour);
  m_rect = new HVolumeCutRect(this, width, height, kLineColour);
  m_polygon = new HVolumeCutPolygon(this, width, height);
  m_rubber = new HVolumeCutRoundRubber(this, width, height);
  // The tools are made once and kept invisible; StartTool shows the one it starts.
  for (HVolumeCutContour* tool : {static_cast<HVolumeCutContour*>(m_contour), static_cast<HVolumeCutContour*>(m_rect),
                                  static_cast<HVolumeCutContour*>(m_polygon), static_cast<HVolumeCutContour*>(m_rubber)})
    tool->SetVisibleFlag(false);
  UpdateCursor();
  SubscribeMail(kToolChangedMail, HVolumeCutToolkit::kToolId);
  SubscribeMail(kPadQueryMail, ANY_SENDER);
  // Announces the pad by its address; the destructor publishes the same mail with 0, so receivers
  // can drop the pointer.
  PublishMail(kPadMail, 22, reinterpret_cast<intptr_t>(this));
}

HVolumeCutTracingPad::~HVolumeCutTracingPad() {
  m_trackball->Release(RES_TAG_ANY);
  if (m_current) m_current->ReleaseTrackball();
  UnsubscribeMail(kToolChangedMail, HVolumeCutToolkit::kToolId);
  UnsubscribeMail(kPadQueryMail, ANY_SENDER);
  PublishMail(kPadMail, 22, 0);
  // Tells the owner that the pad is gone, also when the parent view deletes it.
  if (m_slot) *m_slot = nullptr;
  // The tools and patterns are children and go with the group.
}

int32_t HVolumeCutTracingPad::ToolValue() { return ToolValueFrom(*this); }

// The inside and outside kinds share one object, as do the two rubbers. Which kind was meant is
// read from the tool value again when the region is sent.
HVolumeCutContour* HVolumeCutTracingPad::Tool(int32_t value) const {
  switch (value) {
    case kInsideContour: case kOutsideContour: return m_contour;
    case kInsideRect: case kOutsideRect: return m_rect;
    case kBigRubber: case kSmallRubber: return m_rubber;
    case kInsidePolygon: case kOutsidePolygon: return m_polygon;
    default: return nullptr;
  }
}

HVolumeCutCursor* HVolumeCutTracingPad::RunningCursor(int32_t value) const {
  if (value == kBigRubber) return m_roundBig.get();
  if (value == kSmallRubber) return m_roundSmall.get();
  return value >= 0 && value <= kOutsidePolygon ? m_pen.get() : nullptr;
}

// Differs from the running cursor for the outlining tools alone: a cross while waiting, a pen
// while drawing. A value out of range gives null, upon which ApplyTrackball lets the claim go.
HVolumeCutCursor* HVolumeCutTracingPad::IdleCursorOf(int32_t value) const {
  if (value == kBigRubber) return m_roundBig.get();
  if (value == kSmallRubber) return m_roundSmall.get();
  return value >= 0 && value <= kOutsidePolygon ? m_cross.get() : nullptr;
}

void HVolumeCutTracingPad::ApplyTrackball() {
  // The pad takes the trackball while idle, so that the click that starts a
  // tool lands here whatever held it before.
  if (!m_idle) {
    m_trackball->Release(RES_TAG_ANY);
    return;
  }
  if (GetScreen()) {
    int32_t cw = 0, ch = 0;
    GetMouseInfo(m_pointer.x, m_pointer.y, cw, ch);
  }
  // As in the tools, a pointer outside starts from the centre.
  if (!Inside(m_pointer.x, m_pointer.y)) m_pointer = HPoint(GetX() + GetWidth() / 2, GetY() + GetHeight() / 2);
  const HCursorToolButtonSpec button(IMAGE_BAR_ID, "3dcut", nullptr, nullptr, -1);
  m_trackball->Apply(true, false, 0, kCutTrackballPriority, true, &button, true, m_idle, 0);
  m_trackball->SetCursorShape(m_idle, 0);
  m_trackball->ApplySimple(m_pointer.x, m_pointer.y, 0);
  m_idle->OnActivate();
  m_idle->DrawAt(m_pointer.x, m_pointer.y);
}

bool HVolumeCutTracingPad::Inside(int32_t x, int32_t y) const { return Covers(*this, x, y); }

void HVolumeCutTracingPad::UpdateCursor() {
  HVolumeCutCursor* idle = IdleCursorOf(ToolValue());
  // The old cursor's points would otherwise stay on the screen beside the new one.
  if (m_idle && m_idle != idle) m_idle->Erase();
  m_idle = idle;
  // While a tool runs the trackball is the tool's; the pad takes it back when OnToolClosed has
  // emptied m_current.
  if (!m_current) ApplyTrackball();
}

void HVolumeCutTracingPad::StartTool() {
  const int32_t value = ToolValue();
  HVolumeCutContour* tool = Tool(value);
  if (!tool) return;
  // Before SetDiameter, which draws the eraser's outline about this point.
  tool->SetPointer(m_pointer);
  if (value == kBigRubber || value == kSmallRubber)
    m_rubber->SetDiameter((value == kBigRubber ? m_big : m_small)->GetWidth());
  if (m_idle) m_idle->Erase();
  // Before Activate, which gives the tool the pointer: the pad has to be listening for the tool's
  // signals by then.
  SetCurrentTool(tool);
  // Activate passes this cursor on with its claim, so it has to be set first.
  tool->SetRunningCursor(RunningCursor(value));
  tool->SetVisibleFlag(true);
  tool->Show();
  tool->Activate();
}

void HVolumeCutTracingPad::SetCurrentTool(HVolumeCutContour* tool) {
  // Setting the same tool again would clear its drawing and subscribe a second time.
  if (tool == m_current) return;
  if (m_current) {
    m_current->Hide();
    m_current->SetVisibleFlag(false);
    m_current->Clear();
    m_current->Finished().Unsubscribe(this, &HVolumeCutTracingPad::OnToolFinished);
    m_current->Closed().Unsubscribe(this, &HVolumeCutTracingPad::OnToolClosed);
  }
  m_current = tool;
  if (m_current) {
    m_current->Finished().Subscribe(this, &HVolumeCutTracingPad::OnToolFinished);
    m_current->Closed().Subscribe(this, &HVolumeCutTracingPad::OnToolClosed);
  }
  PublishMail(kPadMail, 7, reinterpret_cast<intptr_t>(m_current));
}

void HVolumeCutTracingPad::OnToolFinished() {
  HVolumeCutContour* tool = m_current;
  if (!tool) return;
  HVolumeCutRegion region;
  // A shape without a region sends nothing, but the tool is closed all the same.
  if (tool->GetCutRegion(region)) {
    region.inside = IsInsideTool(ToolValue()) ? 1 : 0;
    const bool fullDepth =
        SendMail(HVolumeCutToolkit::kFullDepthId, HVolumeCutToolkit::kFullDepthMail, kPadQueryOp, 0) != 0;
    HObject* from = m_sender ? m_sender : this;
    // Full depth on cuts at once, off shows a preview that waits to be accepted. The region is a
    // local passed by address, so a receiver has to copy what it keeps, as
    // HVolumeCutHistory::Preview does.
    from->SendMail(VolumeRenderMail::kRenderTransmitterId, fullDepth ? VolumeCutMail::kCutAtOnce : VolumeCutMail::kPreview,
                   0, reinterpret_cast<intptr_t>(&region));
  }
  // Through the local pointer, because the handler for this signal sets m_current to null.
  tool->Closed().Raise();
}

void HVolumeCutTracingPad::OnToolClosed() {
  // First of the two, as UpdateCursor claims the trackball only when no tool is current.
  SetCurrentTool(nullptr);
  UpdateCursor();
}

intptr_t HVolumeCutTracingPad::RouteMailA(HMessage& mail) { return HandleMailA(mail, 1); }

intptr_t HVolumeCutTracingPad::HandleMailA(HMessage& mail, uint8_t phase) {
  if (phase == 0) return 0;
  if (mail.mailId == INPUT_MAIL_MOVE)
    OnMouseMove(mail);
  else if (mail.mailId == INPUT_MAIL_LEFT_BUTTON)
    OnLButtonDown(mail);
  else
    return 0;
  return 5;
}

void HVolumeCutTracingPad::OnMouseMove(HMessage& mail) {
  const int32_t x = PointerX(mail), y = PointerY(mail);
  if (!Inside(x, y)) return;
  m_pointer = HPoint(x, y);
  m_trackball->ApplySimple(static_cast<int16_t>(x), static_cast<int16_t>(y), 0);
  if (m_idle) m_idle->DrawAt(x, y);
}

void HVolumeCutTracingPad::OnLButtonDown(HMessage& mail) {
  if (Inside(PointerX(mail), PointerY(mail))) m_pointer = HPoint(PointerX(mail), PointerY(mail));
  // A click that reaches the pad while a tool is running finishes that tool.
  if (m_current)
    OnToolFinished();
  else
    StartTool();
}

void HVolumeCutTracingPad::OnMail(HMessage& record) {
  switch (record.mailId) {
    case kToolChangedMail:
      // Closed is raised and not finished, so the shape being drawn is given up without a region.
      if (m_current) m_current->Closed().Raise();
      UpdateCursor();
      return;
    case kPadQueryMail:
      // The mail goes to any listener; the first pad to answer marks it, and a later one leaves
      // the record alone.
      if (IsHandled(record)) return;
      if (auto* out = reinterpret_cast<HVolumeCutPadRecord*>(record.data)) {
        out->pad = this;
        out->tool = m_current;
      }
      MarkHandled(record);
      return;
    default: HGraphGroup::OnMail(record);
  }
}

// The pad becomes a child of the volume view, while the sender is the object its region mails go
// out from. The result is null when view, image or proxy is absent or the 3D rectangle is empty.
HVolumeCutTracingPad* CreateCutPadOverRender(HObject* sender) {
  HGraphObject* view = AsGraphObject(FindObjectById(VIEW_ID_VOLUME));
  const auto* image = dynamic_cast<const HVolumeRenderImage*>(FindObjectById(VolumeRenderMail::kRenderImageId));
  const auto* proxy = reinterpret_cast<const IVolumeRenderQuery*>(
      sender->SendMail(VolumeRenderMail::kRenderTransmitterId, IMG_MAIL_QUERY_PROXY, IVolumeRenderQuery::kProxyKind, 0));
  // Left, top, right and bottom from the image's corner. With the image at 200, the view at 150
  // and columns 10 to 410, the pad stands at 200 + 10 - 150 = 60 and is 400 wide.
  int32_t rect[4] = {};
  if (!view || !image || !proxy || !proxy->GetRenderRect(0, rect) || rect[2] <= rect[0] || rect[3] <= rect[1])
    return nullptr;
  // The 3D view's rectangle is the image's, from the image's corner.
  auto* pad = new HVolumeCutTracingPad(view, -1, sender, image->GetRectX() + rect[0] - view->GetX(),
                                       image->GetRectY() + rect[1] - view->GetY(), rect[2] - rect[0], rect[3] - rect[1]);
  pad->Show();
  return pad;
}
