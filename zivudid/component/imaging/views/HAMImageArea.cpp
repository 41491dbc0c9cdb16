#include "zivudid/component/imaging/views/HAMImageArea.h"

#include <algorithm>
#include <cmath>

#include "zivudid/component/imaging/image/HAMImg.h"
#include "zivudid/component/imaging/image/HImg.h"
#include "zivudid/component/imaging/views/HCineProgressGraph.h"

HAMStrips AMStrips(const HAMViewLineSet& set, float zoom, int32_t imageHeight) {
  bool active[3];
  for (int32_t i = 0; i < 3; ++i) active[i] = IsActiveAMLine(set.lines[i]);
  return AMStripsOf(active, zoom, imageHeight);
}

void FillViewLineSet(const AnatomicMMarkInfo& info, double (&points)[3][6], HAMViewLineSet& set) {
  set.linesOn = info.enabled != 0;
  set.linesSuppressed = false;
  set.currentLine = info.activeIndex;
  for (size_t i = 0; i < info.lines.size(); ++i) {
    const AnatomicMLineInfo& line = info.lines[i];
    double* p = points[i];
    std::fill_n(p, 6, 0.0);
    for (size_t k = 0; k < line.points.size() && k < 3; ++k) {
      p[2 * k] = line.points[k].x;
      p[2 * k + 1] = line.points[k].y;
    }
    set.lines[i] = HAMLineEntry{line.state, line.included != 0, line.length, p};
  }
}

namespace {

constexpr uint32_t kIndicatorColour = 0xF0F000;
constexpr HPatternPoint kTriangle[] = {{3, 0}, {2, 1}, {3, 1}, {4, 1}, {1, 2}, {2, 2}, {3, 2}, {4, 2},
                                       {5, 2}, {0, 3}, {1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}};

}  // namespace

HAMImageArea::HCurLineIndicator::HCurLineIndicator(HObject* parent, int32_t id, int32_t width, int32_t height)
    : HGraphGroup(parent, id, 0, 0, width, height) {
  m_pattern = new HSinglePtn(this, -1, 0, height - 4, 7, 4);
  m_pattern->SetColor(kIndicatorColour);
  const HRect& r = m_pattern->GetRect();
  for (HPatternPoint p : kTriangle) m_pattern->AppendPoint(r.left + p.x, r.top + p.y);
}

HAMImageArea::HAMImageArea(HObject* parent, int32_t id, const HViewImgQuery* proxy)
    : HImageArea(parent, id, proxy), m_proxy(AMQueryOf(proxy)) {
  for (int32_t change : {int32_t{IMG_CHANGE_CINE_CURSOR}, int32_t{HImgIds::kBackendChanged}, HAMImg::kLinesChange})
    AddInterest(change, GetImgId());
}

HAMImageArea::~HAMImageArea() { DeleteIndicators(); }

void HAMImageArea::DeleteIndicators() {
  for (HCurLineIndicator*& indicator : m_indicators) {
    delete indicator;
    indicator = nullptr;
  }
}

void HAMImageArea::OnMail(HMessage& record) {
  switch (record.mailId) {
    case IMG_CHANGE_CINE_CURSOR:
      OnImageActiveChanged(record);
      return;
    case HImgIds::kBackendChanged:
      MoveIndicators(record);
      return;
    case HAMImg::kLinesChange:
      RebuildIndicators(true);
      return;
    default:
      HImageArea::OnMail(record);
  }
}

void HAMImageArea::PlaceIndicator(HCurLineIndicator* indicator, const HViewCinePlayer* player) {
  if (!indicator || !player) return;
  const int32_t w = GetRect().Width(), current = player->GetCurrentFrame(), stored = player->GetFrameCount();
  int32_t x = current < w ? current - 1 : w - 1;
  if (stored < w) x += w - stored;
  indicator->SetPosition(x - 3, 0);
}

// The player comes from the image's face: a change carries no address.
void HAMImageArea::OnImageActiveChanged(const HMessage& record) {
  if (record.param == 0) {
    DeleteIndicators();
    return;
  }
  RebuildIndicators(false);
}

void HAMImageArea::RebuildIndicators(bool onlyFrozen) {
  DeleteIndicators();
  if (!m_proxy || !m_proxy->GetLineSet()) return;
  if (onlyFrozen && m_proxy->IsLive()) return;
  const HAMStrips strips = AMStrips(*m_proxy->GetLineSet(), m_proxy->GetZoom(), GetRect().Height());
  for (int32_t i = 0; i < 3; ++i) {
    const int32_t k = strips.index[i];
    if (k < 0) continue;
    // The triangle sits on the strip's bottom rows.
    m_indicators[i] = new HCurLineIndicator(this, -1, 7, k * strips.gap + (k + 1) * strips.height - 1);
    PlaceIndicator(m_indicators[i], m_proxy->GetCinePlayer());
    m_indicators[i]->Show();
  }
}

void HAMImageArea::MoveIndicators(const HMessage& record) {
  if (record.param != 0 || !m_proxy) return;
  for (HCurLineIndicator* indicator : m_indicators) PlaceIndicator(indicator, m_proxy->GetCinePlayer());
}
