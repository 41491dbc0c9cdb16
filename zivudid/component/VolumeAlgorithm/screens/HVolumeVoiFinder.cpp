/*
 * Draws the marks over the render screen's pictures: the active view's indicator and scale, a
 * section's cut lines, arrows, VOI frame and handle dots, and the box around the VOI on the 3D
 * view. A section takes its positions from the image proxy each time it updates, prompted by the
 * transmitter's change mails or by events of the view find it is bound to. The update methods
 * make, move or delete marks to fit the present state, so they can be called repeatedly. A section
 * also remembers the cross point and VOI it last drew, for RefreshStaleMarks to compare. A press
 * on an area sends its index to the render view find.
 */
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeVoiFinder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "src/kernel/HMail.h"
#include "zivudid/application/UltraSys/SysCtrl/UltraImgSysChiefCtrl.h"
#include "zivudid/component/VolumeAlgorithm/HVolumeGrid.h"
#include "zivudid/component/VolumeAlgorithm/HVolumeRayCaster.h"
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeImageAxis.h"
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeRenderImage.h"
#include "zivudid/component/imaging/views/HGradualDashedCurve.h"
#include "zivudid/component/imaging/views/HHandleDots.h"
#include "zivudid/framework/simulator/HBitPattern.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

namespace {
// A side from a to b, every point, or two on and two off (the dash of the
// moving state).
void DrawSide(HSinglePtn& p, HPoint a, HPoint b, bool dashed) {
  // The longer extent sets the number of steps, so the side has no gaps: (0,0) to (4,2) takes 4
  // steps with y running 0, 0, 1, 1, 2. When both ends are the same point n is 0, and the tests
  // below avoid the division and give one point.
  const int32_t n = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y));
  for (int32_t i = 0; i <= n; ++i) {
    // Steps 0 and 1 are drawn, 2 and 3 left out, 4 and 5 drawn again.
    if (dashed && (i / 2) % 2 == 1) continue;
    const int32_t x = n ? a.x + (b.x - a.x) * i / n : a.x, y = n ? a.y + (b.y - a.y) * i / n : a.y;
    p.AppendPoint(x, y);
  }
}
}  // namespace

// The proxy answers in the section's own pixels; the graph's position is added to reach the
// screen. Without a proxy or a VOI the rectangle is empty, which callers test for.
HRect HVoiViewFinder::HVoiViewFinderWindow::GetRect() const {
  int32_t r[4] = {};
  if (!m_proxy || !m_proxy->GetSectionVoiRect(r, m_section)) return {};
  const int32_t x = m_graph ? m_graph->GetX() : 0, y = m_graph ? m_graph->GetY() : 0;
  return {r[0] + x, r[1] + y, r[2] + x, r[3] + y};
}

// The curved side has a pattern of its own because it keeps its own colour while the frame's
// colour follows the style. The closing Redraw draws the VOI at once, so whoever makes a finder
// need not.
HVoiViewFinder::HVoiViewFinder(HObject* parent, int32_t id, int32_t section, HGraphObject* graph,
                               const HVolumeRenderImgQueryProxy* proxy, int32_t identity, int32_t findingId,
                               const std::array<uint32_t, 3>& colours)
    : HImageViewFinderBase(parent, id, graph, identity, findingId, {colours[0], colours[1], colours[2]}),
      m_window(proxy, section, graph),
      m_curve(new HSinglePtn(graph, -1, 0, 0, graph ? graph->GetWidth() : 0, graph ? graph->GetHeight() : 0)) {
  GetPattern()->SetColor(kFrameColour);
  m_curve->SetColor(kCurveColour);
  m_curve->Show();
  Redraw();
}

HVoiViewFinder::~HVoiViewFinder() { delete m_curve; }

void HVoiViewFinder::Redraw() {
  HSinglePtn& frame = *GetPattern();
  // Both patterns are emptied before any test, so every early return leaves the VOI without a
  // drawing instead of with its old one.
  frame.ClearPoints();
  m_curve->ClearPoints();
  const HRect r = GetBoxRect();
  if (r.right <= r.left || r.bottom <= r.top) return;
  const int32_t s = FinderStyle();
  // Only the styles that work on the VOI go on from here; the rotating style and values out of
  // range show no frame.
  if (s == kRotating || s > kBending || s < 0) return;
  const HPoint tl(r.left, r.top), tr(r.right, r.top), bl(r.left, r.bottom), br(r.right, r.bottom);
  // The sides by the scene's numbers: left, right, bottom, top.
  const std::array<std::pair<HPoint, HPoint>, 4> sides{{{bl, tl}, {br, tr}, {bl, br}, {tl, tr}}};
  // Sections 1 to 3 become 0 to 2 for the scene. The side it names is left out of the frame below
  // and drawn by DrawCurvedSide.
  const int32_t curved = HVolumeSceneAlgorithm::GetCurvedSide((m_window.Section() - 1) % 3);
  const bool dashed = s == kMoving;
  for (int32_t side = 0; side < 4; ++side)
    if (side != curved) DrawSide(frame, sides[side].first, sides[side].second, dashed);
  // The frame is dashed only while moving, but the curve is dashed while bending too. Bending
  // gives the frame the inactive colour.
  frame.SetColor(s == kMoving ? Colours().dragging : s == kSizing ? Colours().sizing : Colours().inactive);
  // Sizing adds a filled square of 6 x 6 pixels at each corner: a corner at (10,10) covers 7 to 12
  // both ways.
  if (s == kSizing)
    for (const HPoint c : {tl, tr, bl, br})
      for (int32_t y = c.y - 3; y < c.y + 3; ++y) DrawSide(frame, HPoint(c.x - 3, y), HPoint(c.x + 2, y), false);
  if (curved >= 0 && curved < 4)
    DrawCurvedSide(curved, sides[curved].first, sides[curved].second, s == kMoving || s == kBending);
}

// The end points come in screen pixels, while the control point is in the section's own and is
// moved by the graph's position to match them. Without a proxy or a control point nothing is drawn
// for this side.
void HVoiViewFinder::DrawCurvedSide(int32_t side, HPoint a, HPoint b, bool dashed) {
  int16_t at[2] = {};
  const HVolumeRenderImgQueryProxy* proxy = m_window.Proxy();
  if (!proxy || !proxy->GetSectionCurvePoint(at, m_window.Section())) return;
  const HGraphObject* graph = m_window.Graph();
  const HPoint control(at[0] + (graph ? graph->GetX() : 0), at[1] + (graph ? graph->GetY() : 0));
  // Level with an end along the side, the control point bends nothing.
  const bool along = side >= 2;
  // Sides 2 and 3 are bottom and top and run along x, so x is compared for them; left and right
  // run along y.
  if (along ? (control.x == a.x || control.x == b.x) : (control.y == a.y || control.y == b.y)) return;
  const std::vector<HPoint> line = HVolumeRenderImgQueryProxy::GetSectionCurveLine(control, a, b);
  if (line.size() < 2) return;
  HBitPatternExport sink(m_curve);
  const auto count = static_cast<int32_t>(line.size());
  if (dashed)
    DrawGradualDashedCurve(&sink, line.data(), count, control.x, control.y);
  else
    DrawCurve(&sink, line.data(), count);
  sink.End();
}

HVolumeRenderArea::HVolumeRenderArea(HObject* parent, int32_t index, const HVolumeRenderImgQueryProxy* proxy,
                                     int32_t x, int32_t y, int32_t width, int32_t height)
    : HGraphGroup(parent, -1, x, y, width, height), m_proxy(proxy), m_index(index),
      m_indicator(new HColorChangableWidget(this, -1, 0, 0, kIndicatorSize, kIndicatorSize)) {
  m_indicator->SetBackColor(kInactiveColour);
  m_indicator->SetBorderColor(kInactiveColour);
  m_indicator->SetTextColor(kLetterColour);
  m_indicator->SetTextAlign(1, 1);
  m_indicator->Show();
}

HVolumeRenderArea::~HVolumeRenderArea() {
  // The axis is a child of the area's parent, not of the area, so the area has to delete it
  // itself. It is null unless the area is active.
  delete m_axis;
  delete m_indicator;
}

void HVolumeRenderArea::OnLButtonDown(HMessage& mail) {
  (void)mail;
  SelectThisView();
}

void HVolumeRenderArea::OnTouchDown(HMessage& mail) {
  HGraphGroup::OnTouchDown(mail);
  SelectThisView();
}

// The right and bottom edges are outside: an area at x 100 with width 50 takes 100 to 149. Areas
// that meet at an edge therefore never both claim a press.
bool HVolumeRenderArea::HitTest(const HMessage& mail) {
  const int32_t x = PointerX(mail), y = PointerY(mail);
  return x >= GetX() && x < GetX() + GetWidth() && y >= GetY() && y < GetY() + GetHeight();
}

void HVolumeRenderArea::SelectThisView() {
  UltraImgSysChiefCtrl* chief = UltraImgSysChiefCtrl::GetInstance();
  // The selection is bracketed as one change when the chief control exists; without it the mail is
  // still sent.
  if (chief) chief->BeginChange();
  SendMail(VolumeFindMail::kRenderViewFindId, VolumeFindMail::kSelectArea, 0, m_index);
  if (chief) chief->EndChange();
}

// The box sits 3 pixels in from the corner that faces the neighbouring pictures. In quad the 3D
// view is bottom right and gets its top left corner, while section 1, top left, gets its bottom
// right. In dual both boxes lie at the bottom beside the shared edge, and single uses the bottom
// right. An unknown layout or index gives a box at (0,0).
HRect HVolumeRenderArea::CornerBox(int32_t layout, int32_t index, int32_t width, int32_t height) {
  const int32_t near = 3, farX = width - kCornerBoxSize - near, farY = height - kCornerBoxSize - near;
  HPoint at(0, 0);
  if (index >= 0 && index <= 3) switch (layout) {
      case 0: at = HPoint(farX, farY); break;
      case 1: at = index == 0 ? HPoint(near, farY) : HPoint(farX, farY); break;
      case 2: {
        const HPoint quad[4] = {{near, near}, {farX, farY}, {near, farY}, {farX, near}};
        at = quad[index];
        break;
      }
      default: break;
    }
  return {at.x, at.y, at.x + kCornerBoxSize, at.y + kCornerBoxSize};
}

// Follows the layouts' rectangles: the single picture counts as left, in dual the sections are
// left, in quad sections 1 and 3. An unknown layout answers false.
bool HVolumeRenderArea::IsLeftColumn(int32_t layout, int32_t index) {
  switch (layout) {
    case 0: return true;
    case 1: return index >= 1 && index <= 3;
    case 2: return index == 1 || index == 3;
    default: return false;
  }
}

void HVolumeRenderArea::SetIndicatorRect(const HRect& box) {
  m_indicator->SetPosition(box.left, box.top);
  m_indicator->SetWidth(box.right - box.left);
  m_indicator->SetHeight(box.bottom - box.top);
}

void HVolumeRenderArea::Activate() {
  m_active = true;
  m_indicator->SetBackColor(kActiveColour);
  m_indicator->SetBorderColor(kActiveColour);
  // Beside the area, not within it: the scale's labels stand in the margin.
  const bool made = !m_axis;
  // A repeated activation keeps the axis and only refreshes its side and scale.
  if (made) {
    m_axis = new HVolumeImageAxis(GetParent(), -1, *this, m_proxy);
    m_axis->SetOwnerSlot(&m_axis);
  }
  // Without a proxy the layout passes as -1, which IsLeftColumn answers with false.
  m_axis->SetLeftColumn(IsLeftColumn(m_proxy ? m_proxy->GetLayoutSelect() : -1, m_index));
  m_axis->RefreshScale();
  // A new axis is shown only after its side and scale are set, so it does not appear in the wrong
  // place first.
  if (made) m_axis->Show();
  OnActivated();
}

void HVolumeRenderArea::RefreshStaleAxis() {
  if (m_axis && !m_axis->IsCurrent()) m_axis->RefreshScale();
}

void HVolumeRenderArea::Deactivate() {
  // The scale belongs to the active area alone, so it is removed here and the next Activate makes
  // it anew.
  delete m_axis;
  m_axis = nullptr;
  m_active = false;
  m_indicator->SetBackColor(kInactiveColour);
  m_indicator->SetBorderColor(kInactiveColour);
  OnDeactivated();
}

namespace {
// The arrow pointing down, 8 wide and 14 high: a shaft of four columns, a
// head below it; the others are its mirror and transposes.
std::vector<HPoint> DownArrow() {
  std::vector<HPoint> points;
  const auto row = [&](int32_t y, int32_t from, int32_t to) {
    for (int32_t x = from; x <= to; ++x) points.emplace_back(x, y);
  };
  for (int32_t y = 0; y <= 8; ++y) row(y, 2, 5);
  row(9, 0, 7);
  row(10, 1, 6);
  row(11, 2, 5);
  row(12, 3, 4);
  row(13, 3, 4);
  return points;
}

enum class HArrow { kDown, kUp, kRight, kLeft };

void DrawArrow(HSinglePtn& tab, HArrow kind) {
  tab.ClearPoints();
  // The points are offset by the pattern's present position, so a caller has to place the pattern
  // before drawing its arrow.
  const HRect r = tab.GetRect();
  constexpr int32_t last = HVolumeSectionArea::kArrowLong - 1;
  for (const HPoint p : DownArrow()) {
    HPoint at = p;
    // The mirror acts on the long direction, which is y only before the swap, so it has to come
    // first. Right is the swap alone: the tip's pixel (3,13) lands on (13,3). Left is both steps.
    if (kind == HArrow::kUp || kind == HArrow::kLeft) at.y = last - p.y;
    if (kind == HArrow::kRight || kind == HArrow::kLeft) at = HPoint(at.y, at.x);
    tab.AppendPoint(r.left + at.x, r.top + at.y);
  }
}

// Where a handle dot sits on the VOI's window: per coordinate the low edge,
// the middle or the high edge; no dot where the view shows none.
struct HDotPlace {
  int8_t x, y;  // 0 low, 1 middle, 2 high; -1 none
};
struct HSectionDots {
  HDotPlace square, circle;
};
constexpr HDotPlace kNone{-1, -1};
// By view direction (0 to 5), then section A, B, C.
constexpr HSectionDots kHandleDots[6][3] = {
    {{{0, 2}, kNone}, {{1, 2}, {0, 1}}, {kNone, {0, 2}}},
    {{{2, 0}, kNone}, {{1, 0}, {0, 1}}, {kNone, {2, 2}}},
    {{{2, 2}, kNone}, {kNone, {0, 2}}, {{2, 1}, {1, 2}}},
    {{{0, 0}, kNone}, {kNone, {0, 0}}, {{0, 1}, {1, 2}}},
    {{{1, 2}, {0, 1}}, {{2, 2}, kNone}, {kNone, {0, 0}}},
    {{{1, 0}, {0, 1}}, {{0, 0}, kNone}, {kNone, {0, 2}}},
};

// Made when absent and moved, or gone where the table names no place.
template <typename Dot>
void PlaceDot(HGraphGroup* area, Dot*& dot, HDotPlace place, const HRect& r, int32_t size, uint32_t colour) {
  // The pointer is taken by reference, so the caller's member becomes null with the dot and a
  // later call can make it again. A negative x alone marks the missing place.
  if (place.x < 0) {
    delete dot;
    dot = nullptr;
    return;
  }
  // The middle truncates: edges 10 and 31 give 20.
  const int32_t xs[3] = {r.left, (r.left + r.right) / 2, r.right}, ys[3] = {r.top, (r.top + r.bottom) / 2, r.bottom};
  const int32_t x = xs[place.x], y = ys[place.y];
  if (!dot) {
    dot = new Dot(area, -1, x, y, size);
    dot->SetColor(colour);
    dot->Show();
  }
  dot->MoveCentreTo(x, y);
}
}  // namespace

namespace {
// What a section hears of the render image from its transmitter: the slice
// marks' switch and style and the sections' coordinates move its lines and
// centre; the VOI, its camber and the view direction its finder and dots.
constexpr int32_t kShowSliceMarkChanged = 2166;
// The constructor and the destructor both walk this list, which keeps subscribing and
// unsubscribing matched. A mail added here also needs a case in OnMail, or it falls through to the
// base class.
constexpr int32_t kSectionChanges[] = {kShowSliceMarkChanged,
                                       VolumeRenderMail::kSliceMarkStyleChanged,
                                       VolumeGeometryMail::kCoordAChanged,
                                       VolumeGeometryMail::kCoordBChanged,
                                       VolumeGeometryMail::kCoordCChanged,
                                       VolumeGeometryMail::kVoiChanged,
                                       VolumeGeometryMail::kCamberChanged,
                                       VolumeControls::kViewDirection.publishMail};
}  // namespace

uint32_t HVolumeSectionArea::SectionColour(int32_t section) {
  static constexpr uint32_t kColours[3] = {0x73A2BF, 0xFFFF00, 0xFA7C2E};
  return section >= 1 && section <= 3 ? kColours[section - 1] : 0;
}

// Section A draws C's plane as its horizontal line and B's as its vertical one; B shows C and A,
// and C shows A and B, in the same order. A section outside 1 to 3 gives 0.
uint32_t HVolumeSectionArea::LineColour(int32_t section, bool vertical) {
  // Each section shows the two others' planes in their own colours.
  static constexpr uint32_t kLines[3][2] = {{0xFA7C2E, 0xFFFF00}, {0xFA7C2E, 0x73A2BF}, {0x73A2BF, 0xFFFF00}};
  return section >= 1 && section <= 3 ? kLines[section - 1][vertical ? 1 : 0] : 0;
}

HVolumeSectionArea::HVolumeSectionArea(HObject* parent, int32_t section, const HVolumeRenderImgQueryProxy* proxy,
                                       int32_t x, int32_t y, int32_t width, int32_t height)
    : HVolumeRenderArea(parent, section, proxy, x, y, width, height),
      m_centre(new HQuadrateDot(this, -1, 1, 1, kCentreSize)) {
  m_centre->SetColor(SectionColour(section));
  m_centre->Show();
  static const char* const kLetters[3] = {"A", "B", "C"};
  if (section >= 1 && section <= 3) Indicator()->SetText(kLetters[section - 1]);
  // Bound at once, since the find may already exist; if it does not, kFindsRebuilt brings the area
  // back to BindViewFind.
  BindViewFind();
  SubscribeMail(VolumeFindMail::kFindsRebuilt, VolumeFindMail::kRenderViewFindId);
  for (int32_t mail : kSectionChanges) SubscribeMail(mail, VolumeRenderMail::kRenderTransmitterId);
}

HVolumeSectionArea::~HVolumeSectionArea() {
  // The mails are cut off first, so that none can start an update while the marks are being taken
  // down.
  for (int32_t mail : kSectionChanges) UnsubscribeMail(mail, VolumeRenderMail::kRenderTransmitterId);
  UnsubscribeMail(VolumeFindMail::kFindsRebuilt, VolumeFindMail::kRenderViewFindId);
  // With m_bound cleared, UpdateVoiFinder sees no VOI find and deletes the finder, and through
  // PlaceHandleDots the handle dots as well.
  Unsubscribe();
  UpdateVoiFinder();
  DropCutLines();
  delete m_centre;
  if (m_slot) *m_slot = nullptr;
}

void HVolumeSectionArea::OnMail(HMessage& record) {
  switch (record.mailId) {
    case VolumeFindMail::kFindsRebuilt: BindViewFind(); return;
    case kShowSliceMarkChanged: case VolumeRenderMail::kSliceMarkStyleChanged:
    case VolumeGeometryMail::kCoordAChanged: case VolumeGeometryMail::kCoordBChanged:
    case VolumeGeometryMail::kCoordCChanged:
      UpdateCutLines();
      return;
    case VolumeGeometryMail::kVoiChanged: case VolumeGeometryMail::kCamberChanged:
    case VolumeControls::kViewDirection.publishMail:
      UpdateVoiFinder();
      return;
    default: HVolumeRenderArea::OnMail(record);
  }
}

void HVolumeSectionArea::BindViewFind() {
  // The section goes in the parameter's high byte, 0x200 for section 2. The answer is an object's
  // address; null or an object of another type leaves the area unbound.
  const intptr_t answer = SendMail(VolumeFindMail::kRenderViewFindId, VolumeFindMail::kFindOfView,
                                   static_cast<uint16_t>(Section() << 8), 0);
  auto* find = dynamic_cast<HRefPlaneViewFind*>(reinterpret_cast<HObject*>(answer));
  // An unchanged find keeps its subscriptions, which would otherwise be made twice. The marks are
  // updated either way, since its VOI find may have come or gone.
  if (find != m_bound) {
    Unsubscribe();
    m_bound = find;
    if (m_bound) {
      m_bound->VoiFindCreated.Subscribe(this, &HVolumeSectionArea::OnVoiFindCreated);
      m_bound->VoiFindDropped.Subscribe(this, &HVolumeSectionArea::OnVoiFindDropped);
      m_bound->Destroyed.Subscribe(this, &HVolumeSectionArea::UnbindViewFind);
    }
  }
  UpdateVoiFinder();
  UpdateCutLines();
}

// Runs from within the find's destructor, so m_bound has to be let go here before it points at a
// dead object.
void HVolumeSectionArea::UnbindViewFind() {
  Unsubscribe();
  UpdateVoiFinder();
  UpdateCutLines();
}

void HVolumeSectionArea::Unsubscribe() {
  if (!m_bound) return;
  m_bound->VoiFindCreated.Unsubscribe(this, &HVolumeSectionArea::OnVoiFindCreated);
  m_bound->VoiFindDropped.Unsubscribe(this, &HVolumeSectionArea::OnVoiFindDropped);
  m_bound->Destroyed.Unsubscribe(this, &HVolumeSectionArea::UnbindViewFind);
  m_bound = nullptr;
}

void HVolumeSectionArea::OnVoiFindCreated() {
  UpdateVoiFinder();
  UpdateCutLines();
}

void HVolumeSectionArea::OnVoiFindDropped() {
  UpdateCutLines();
  UpdateVoiFinder();
}

void HVolumeSectionArea::OnAreaChanged() {
  UpdateVoiFinder();
  UpdateCutLines();
}

// Keeps a finder exactly as long as the bound find has a VOI find: deleted without one, made when
// missing, redrawn otherwise. A new finder draws itself in its constructor.
void HVolumeSectionArea::UpdateVoiFinder() {
  if (!m_bound || !m_bound->VoiFind()) {
    delete m_finder;
    m_finder = nullptr;
  } else if (!m_finder) {
    m_finder = new HVoiViewFinder(this, -1, Section(), this, m_proxy, Section(), HVoiViewFinder::kFindingId,
                                  {kVoiColour, kVoiColour, kVoiColour});
  } else {
    m_finder->Redraw();
  }
  int32_t voi[4] = {};
  if (m_finder && m_proxy) m_proxy->GetSectionVoiRect(voi, Section());
  // Remembers the rectangle just drawn, or zeros when there is no finder, for RefreshStaleMarks.
  std::copy(std::begin(voi), std::end(voi), m_drawnVoi.begin());
  PlaceHandleDots();
}

void HVolumeSectionArea::PlaceHandleDots() {
  const int32_t direction = m_proxy ? m_proxy->GetViewDirection() : -1;
  HRect r = m_finder ? m_finder->Window().GetRect() : HRect{};
  // The dots exist only with a finder and a VOI that has some width. The range test on the
  // direction also protects the table lookup below.
  if (!m_finder || direction < 0 || direction > 5 || r.right <= r.left) {
    delete m_square;
    delete m_circle;
    m_square = nullptr;
    m_circle = nullptr;
    return;
  }
  // The window is on the screen; the dots are placed in the area.
  r = {r.left - GetX(), r.top - GetY(), r.right - GetX(), r.bottom - GetY()};
  // Direction 0 in section B, for example, puts the square at the middle of the bottom edge and
  // the circle at the middle of the left edge. In each direction one section has both dots, one
  // only the square and one only the circle. The lookup needs a section from 1 to 3.
  const HSectionDots& dots = kHandleDots[direction][Section() - 1];
  PlaceDot(this, m_square, dots.square, r, kSquareSize, kHandleColour);
  PlaceDot(this, m_circle, dots.circle, r, kCircleSize, kHandleColour);
}

void HVolumeSectionArea::UpdateCutLines() {
  int32_t shown = 0;
  if (m_proxy && m_proxy->QueryValue(VolumeRenderMail::kShowSliceMarkMail, &shown) && shown) {
    // The two lines and four arrows are made and dropped together, so the first line stands for
    // all six.
    if (!m_lines[0]) {
      // At least one pixel each way, even while the area still has no size.
      m_lines[0] = new HSinglePtn(this, -1, 0, 0, std::max(GetWidth(), 1), 1);
      m_lines[1] = new HSinglePtn(this, -1, 0, 0, 1, std::max(GetHeight(), 1));
      for (size_t i = 0; i < 4; ++i) {
        // Arrows 0 and 1 stand upright on the horizontal line, 2 and 3 lie across the vertical
        // one; each pair shares its line's colour.
        const bool onVertical = i >= 2;
        m_arrows[i] = onVertical ? new HSinglePtn(this, -1, 0, 0, kArrowLong, kArrowShort)
                                 : new HSinglePtn(this, -1, 0, 0, kArrowShort, kArrowLong);
      }
      for (size_t i = 0; i < 2; ++i) m_lines[i]->SetColor(LineColour(Section(), i == 1));
      for (size_t i = 0; i < 4; ++i) m_arrows[i]->SetColor(LineColour(Section(), i >= 2));
      for (HSinglePtn* p : m_lines) p->Show();
      for (HSinglePtn* p : m_arrows) p->Show();
    }
    LayoutCutLines();
  } else {
    DropCutLines();
  }
  int32_t cross[2] = {};
  // The centre dot follows the cross point whether or not the lines are switched on.
  if (m_proxy && m_proxy->GetSectionCrossPoint(cross, Section())) m_centre->MoveCentreTo(cross[0], cross[1]);
  m_drawnCross = {cross[0], cross[1]};
}

// Redraws only when the proxy's cross point or VOI rectangle differs from what was last drawn. A
// change of style, camber or view direction alone is not noticed here and relies on its mail.
void HVolumeSectionArea::RefreshStaleMarks() {
  if (!m_proxy) return;
  int32_t cross[2] = {};
  m_proxy->GetSectionCrossPoint(cross, Section());
  if (cross[0] != m_drawnCross[0] || cross[1] != m_drawnCross[1]) UpdateCutLines();
  int32_t voi[4] = {};
  if (m_finder && m_proxy->GetSectionVoiRect(voi, Section()) &&
      !std::equal(std::begin(voi), std::end(voi), m_drawnVoi.begin()))
    UpdateVoiFinder();
}

void HVolumeSectionArea::DropCutLines() {
  // Going through references sets the members themselves to null, which is how UpdateCutLines
  // knows to make them again.
  for (HSinglePtn*& p : m_lines) {
    delete p;
    p = nullptr;
  }
  for (HSinglePtn*& p : m_arrows) {
    delete p;
    p = nullptr;
  }
}

// Needs a proxy and all six patterns in place, as UpdateCutLines ensures before it calls.
void HVolumeSectionArea::LayoutCutLines() {
  for (HSinglePtn* p : m_lines) p->ClearPoints();
  for (HSinglePtn* p : m_arrows) p->ClearPoints();
  int32_t cross[2] = {};
  m_proxy->GetSectionCrossPoint(cross, Section());
  const int32_t x = cross[0], y = cross[1];
  // Both lines are placed before any points are added, because run reads their position from
  // GetRect.
  m_lines[0]->SetPosition(0, y);
  m_lines[1]->SetPosition(x, 0);
  int32_t style = 0;
  m_proxy->QueryValue(VolumeRenderMail::kSliceMarkStyleMail, &style);
  // Style 2 shows neither lines nor arrows: the patterns stay, emptied above, and only the centre
  // dot remains visible.
  if (style == 2) return;
  // In the area's own pixels: the horizontal line spans its width, the
  // vertical one its height.
  const int32_t w = GetWidth(), h = GetHeight();
  const auto run = [](HSinglePtn& line, bool vertical, int32_t from, int32_t to) {
    const HRect r = line.GetRect();
    for (int32_t i = from; i < to; ++i) line.AppendPoint(vertical ? r.left : r.left + i, vertical ? r.top + i : r.top);
  };
  // The short pieces near each end, also used to place the arrows. A width of 640 gives 20 to 60
  // and 580 to 620; style 1 draws just these, while the full line runs from 20 to 620.
  const int32_t hEnds[2][2] = {{w / 32, 3 * w / 32}, {w - 3 * w / 32, w - w / 32}};
  const int32_t vEnds[2][2] = {{h / 32, 3 * h / 32}, {h - 3 * h / 32, h - h / 32}};
  if (style == 1) {
    for (const auto& e : hEnds) run(*m_lines[0], false, e[0], e[1]);
    for (const auto& e : vEnds) run(*m_lines[1], true, e[0], e[1]);
  } else {
    run(*m_lines[0], false, w / 32, w - w / 32);
    run(*m_lines[1], true, h / 32, h - h / 32);
  }
  // The arrows mark the side each plane is viewed from.
  static constexpr int32_t kSigns[3][2] = {{1, -1}, {1, 1}, {-1, -1}};
  // A positive sign puts the arrow above or left of its line, pointing down or right; a negative
  // one puts it on the other side, pointing back. Section A has {1, -1}: arrows above the
  // horizontal line pointing down, and right of the vertical line pointing left.
  const int32_t sh = kSigns[Section() - 1][0], sv = kSigns[Section() - 1][1];
  for (size_t i = 0; i < 2; ++i) {
    // The arrow is centred on its end piece: 20 to 60 has its middle at 40, so the 8 columns cover
    // 37 to 44. At y - 19 its 14 rows end at y - 6, just short of the line.
    const int32_t mid = (hEnds[i][0] + hEnds[i][1]) / 2;
    m_arrows[i]->SetPosition(mid - 3, sh > 0 ? y - 19 : y + 5);
    DrawArrow(*m_arrows[i], sh > 0 ? HArrow::kDown : HArrow::kUp);
  }
  for (size_t i = 0; i < 2; ++i) {
    const int32_t mid = (vEnds[i][0] + vEnds[i][1]) / 2;
    m_arrows[i + 2]->SetPosition(sv > 0 ? x - 19 : x + 5, mid - 3);
    DrawArrow(*m_arrows[i + 2], sv > 0 ? HArrow::kRight : HArrow::kLeft);
  }
}

namespace {
constexpr int32_t kVoiMarkChanges[] = {VolumeRenderMail::kAdjustingVoiChanged, VolumeGeometryMail::kVoiChanged,
                                       VolumeControls::kViewDirection.publishMail,
                                       VolumeControls::kViewRotation.publishMail};
}  // namespace

H3DRenderArea::H3DRenderArea(HObject* parent, const HVolumeRenderImgQueryProxy* proxy, int32_t x, int32_t y,
                             int32_t width, int32_t height)
    : HVolumeRenderArea(parent, 0, proxy, x, y, width, height) {
  // Destroying the area has to undo these subscriptions from the same list, so the two loops
  // belong together.
  for (int32_t mail : kVoiMarkChanges) SubscribeMail(mail, VolumeRenderMail::kRenderTransmitterId);
}

H3DRenderArea::~H3DRenderArea() {
  for (int32_t mail : kVoiMarkChanges) UnsubscribeMail(mail, VolumeRenderMail::kRenderTransmitterId);
  DropVoiMarks();
  if (m_slot) *m_slot = nullptr;
}

void H3DRenderArea::OnMail(HMessage& record) {
  for (int32_t mail : kVoiMarkChanges)
    if (record.mailId == mail) {
      // UpdateVoiMarks needs the scene, sides and VOI handed in, which the area does not keep, so
      // a change only calls the refresh callback. With none set the mail is still taken as
      // handled.
      if (m_refresh) m_refresh();
      return;
    }
  HVolumeRenderArea::OnMail(record);
}

void H3DRenderArea::DropVoiMarks() {
  delete m_square;
  delete m_circle;
  m_square = nullptr;
  m_circle = nullptr;
  for (HCorner*& c : m_corners) {
    delete c;
    c = nullptr;
  }
  // The stored box is emptied along with the marks it belonged to.
  m_box = {};
}

// Projects the VOI's eight corners into the area and takes the smallest upright box around them,
// then sets two dots and four corner marks on that box. Marks are made at the first call and only
// moved afterwards, until DropVoiMarks.
void H3DRenderArea::UpdateVoiMarks(const HVolumeScene& scene, const std::array<int32_t, 3>& sides,
                                   const float (&voi)[6], int32_t viewRotation) {
  // A share of the volume is one of the side it is taken along.
  double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
  // Each bit of the counter picks the low or high end along one axis, so corner 5 uses voi[1],
  // voi[2] and voi[5]. A share of 0.75 on a side of 200 becomes 150.
  for (int32_t corner = 0; corner < 8; ++corner) {
    const double p[3] = {voi[(corner & 1) ? 1 : 0] * sides[0], voi[(corner & 2) ? 3 : 2] * sides[1],
                         voi[(corner & 4) ? 5 : 4] * sides[2]};
    double x = 0, y = 0;
    HVolumeRayCaster::ProjectToPort(scene, p, GetWidth(), GetHeight(), x, y);
    // The limits start reversed at 1e9 and -1e9, so the first corner already sets all four.
    left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
  }
  const auto px = [](double v) { return static_cast<int32_t>(std::lround(v)); };
  m_box = {px(left), px(top), px(right), px(bottom)};
  const int32_t x0 = m_box.left, y0 = m_box.top, x1 = m_box.right, y1 = m_box.bottom;
  const int32_t mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
  HPoint square, circle;
  // The dots go round the box clockwise with the rotation, the circle a quarter turn behind the
  // square. For a box of (10, 20, 110, 80), rotation 0 puts the square at (60,20) and the circle
  // at (10,50); at 90 they are at (110,50) and (60,20).
  switch (viewRotation) {
    case 0: square = HPoint(mx, y0), circle = HPoint(x0, my); break;
    case 90: square = HPoint(x1, my), circle = HPoint(mx, y0); break;
    case 180: square = HPoint(mx, y1), circle = HPoint(x1, my); break;
    case 270: square = HPoint(x0, my), circle = HPoint(mx, y1); break;
    default: break;
  }
  if (!m_square) {
    m_square = new HQuadrateDot(this, -1, square.x, square.y, kSquareSize);
    m_square->SetColor(kDotColour);
    m_square->Show();
  }
  m_square->MoveCentreTo(square.x, square.y);
  if (!m_circle) {
    m_circle = new HCircleDot(this, -1, circle.x, circle.y, kCircleSize);
    m_circle->SetColor(kDotColour);
    m_circle->Show();
  }
  m_circle->MoveCentreTo(circle.x, circle.y);
  const HPoint at[4] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
  // In the order of the points above: arms is true for the two left corners, down for the two
  // upper ones. Both are given only when a corner is made, since its place in the order never
  // changes.
  const bool arms[4] = {true, false, true, false}, down[4] = {true, true, false, false};
  for (size_t i = 0; i < 4; ++i) {
    if (!m_corners[i]) {
      m_corners[i] = new HCorner(this, -1, at[i].x, at[i].y, kCornerSize, arms[i], down[i]);
      m_corners[i]->SetColor(kCornerColour);
      m_corners[i]->Show();
    }
    m_corners[i]->MoveCornerTo(at[i].x, at[i].y);
  }
}
