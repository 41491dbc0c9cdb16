#include "zivudid/component/VolumeAlgorithm/screens/HVolumeVoiFinder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "src/kernel/HMail.h"
#include "zivudid/component/VolumeAlgorithm/HVolumeGrid.h"
#include "zivudid/component/VolumeAlgorithm/HVolumeRayCaster.h"
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeRenderImage.h"
#include "zivudid/component/imaging/views/HGradualDashedCurve.h"
#include "zivudid/component/imaging/views/HHandleDots.h"
#include "zivudid/framework/simulator/HBitPattern.h"

namespace {
// A side from a to b, every point, or two on and two off (the dash of the
// moving state).
void DrawSide(HSinglePtn& p, HPoint a, HPoint b, bool dashed) {
  const int32_t n = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y));
  for (int32_t i = 0; i <= n; ++i) {
    if (dashed && (i / 2) % 2 == 1) continue;
    const int32_t x = n ? a.x + (b.x - a.x) * i / n : a.x, y = n ? a.y + (b.y - a.y) * i / n : a.y;
    p.AppendPoint(x, y);
  }
}
}  // namespace

HRect HVoiViewFinder::HVoiViewFinderWindow::GetRect() const {
  int32_t r[4] = {};
  if (!m_proxy || !m_proxy->GetSectionVoiRect(r, m_section)) return {};
  const int32_t x = m_graph ? m_graph->GetX() : 0, y = m_graph ? m_graph->GetY() : 0;
  return {r[0] + x, r[1] + y, r[2] + x, r[3] + y};
}

HVoiViewFinder::HVoiViewFinder(HObject* parent, int32_t id, int32_t section, HGraphObject* graph,
                               const HVolumeRenderImgQueryProxy* proxy, int32_t identity, int32_t findingId,
                               const std::array<uint32_t, 3>& colours)
    : HObject(parent, id), m_window(proxy, section, graph), m_findingId(findingId), m_identity(identity),
      m_colours(colours),
      m_frame(new HSinglePtn(graph, -1, 0, 0, graph ? graph->GetWidth() : 0, graph ? graph->GetHeight() : 0)),
      m_curve(new HSinglePtn(graph, -1, 0, 0, graph ? graph->GetWidth() : 0, graph ? graph->GetHeight() : 0)) {
  m_frame->SetColor(kFrameColour);
  m_curve->SetColor(kCurveColour);
  m_frame->Show();
  m_curve->Show();
  SubscribeMail(kFindingChanged, findingId);
  Redraw();
}

HVoiViewFinder::~HVoiViewFinder() {
  UnsubscribeMail(kFindingChanged, m_findingId);
  delete m_frame;
  delete m_curve;
}

int32_t HVoiViewFinder::FindingState() {
  return static_cast<int32_t>(SendMail(m_findingId, kFindingStateMail, 0, m_identity));
}

void HVoiViewFinder::Redraw() {
  m_frame->ClearPoints();
  m_curve->ClearPoints();
  const HRect r = m_window.GetRect();
  if (r.right <= r.left || r.bottom <= r.top) return;
  const int32_t s = FindingState();
  if (s == kRotating || s > kBending || s < 0) return;
  const HPoint tl(r.left, r.top), tr(r.right, r.top), bl(r.left, r.bottom), br(r.right, r.bottom);
  // The sides by the scene's numbers: left, right, bottom, top.
  const std::array<std::pair<HPoint, HPoint>, 4> sides{{{bl, tl}, {br, tr}, {bl, br}, {tl, tr}}};
  const int32_t curved = HVolumeSceneAlgorithm::GetCurvedSide((m_window.Section() - 1) % 3);
  const bool dashed = s == kMoving;
  for (int32_t side = 0; side < 4; ++side)
    if (side != curved) DrawSide(*m_frame, sides[side].first, sides[side].second, dashed);
  m_frame->SetColor(s == kMoving ? m_colours[1] : s == kSizing ? m_colours[2] : m_colours[0]);
  if (s == kSizing)
    for (const HPoint c : {tl, tr, bl, br})
      for (int32_t y = c.y - 3; y < c.y + 3; ++y) DrawSide(*m_frame, HPoint(c.x - 3, y), HPoint(c.x + 2, y), false);
  if (curved >= 0 && curved < 4)
    DrawCurvedSide(curved, sides[curved].first, sides[curved].second, s == kMoving || s == kBending);
}

void HVoiViewFinder::DrawCurvedSide(int32_t side, HPoint a, HPoint b, bool dashed) {
  int16_t at[2] = {};
  const HVolumeRenderImgQueryProxy* proxy = m_window.Proxy();
  if (!proxy || !proxy->GetSectionCurvePoint(at, m_window.Section())) return;
  const HGraphObject* graph = m_window.Graph();
  const HPoint control(at[0] + (graph ? graph->GetX() : 0), at[1] + (graph ? graph->GetY() : 0));
  // Level with an end along the side, the control point bends nothing.
  const bool along = side >= 2;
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

void HVoiViewFinder::OnMail(HMessage& record) {
  if (record.mailId == kFindingChanged) {
    Redraw();
    return;
  }
  HObject::OnMail(record);
}

HVolumeSectionArea::HVolumeSectionArea(HObject* parent, int32_t section, const HVolumeRenderImgQueryProxy* proxy,
                                       int32_t x, int32_t y, int32_t width, int32_t height)
    : HGraphGroup(parent, -1, x, y, width, height), m_section(section), m_proxy(proxy) {}

HVolumeSectionArea::~HVolumeSectionArea() {
  delete m_finder;
  if (m_slot) *m_slot = nullptr;
}

void HVolumeSectionArea::UpdateVoiFinder() {
  if (!m_finder)
    m_finder = new HVoiViewFinder(this, -1, m_section, this, m_proxy, m_section, HVoiViewFinder::kFindingId,
                                  {kVoiColour, kVoiColour, kVoiColour});
  else
    m_finder->Redraw();
}

H3DRenderArea::H3DRenderArea(HObject* parent, int32_t x, int32_t y, int32_t width, int32_t height)
    : HGraphGroup(parent, -1, x, y, width, height) {}

H3DRenderArea::~H3DRenderArea() {
  if (m_slot) *m_slot = nullptr;
}

void H3DRenderArea::UpdateVoiMarks(const HVolumeScene& scene, const float (&voi)[6], int32_t viewRotation) {
  // A share of the volume is one of its longest side, as in the sections.
  const double side = HVolumeGrid::kMaxSide;
  double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
  for (int32_t corner = 0; corner < 8; ++corner) {
    const double p[3] = {voi[(corner & 1) ? 1 : 0] * side, voi[(corner & 2) ? 3 : 2] * side, voi[(corner & 4) ? 5 : 4] * side};
    double x = 0, y = 0;
    HVolumeRayCaster::ProjectToPort(scene, p, GetWidth(), GetHeight(), x, y);
    left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
  }
  const auto px = [](double v) { return static_cast<int32_t>(std::lround(v)); };
  m_box = {px(left), px(top), px(right), px(bottom)};
  const int32_t x0 = m_box.left, y0 = m_box.top, x1 = m_box.right, y1 = m_box.bottom;
  const int32_t mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
  HPoint square, circle;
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
