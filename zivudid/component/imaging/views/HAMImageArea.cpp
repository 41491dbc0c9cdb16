/*
 * Lays out the strips of the anatomical M image and keeps one triangle per active sampling line at
 * the newest column of its strip. Changes of the image arrive through OnMail: a change of the cine
 * cursor's state or of the lines deletes and rebuilds the triangles, while a backend change only
 * moves them. The player, zoom and line set are read from the image's face each time they are
 * needed.
 */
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

// The entries keep pointers into the points array, so it must outlive the set and not be reused
// for another one.
void FillViewLineSet(const AnatomicMMarkInfo& info, double (&points)[3][6], HAMViewLineSet& set) {
  set.linesOn = info.enabled != 0;
  set.linesSuppressed = false;
  set.currentLine = info.activeIndex;
  for (size_t i = 0; i < info.lines.size(); ++i) {
    const AnatomicMLineInfo& line = info.lines[i];
    double* p = points[i];
    // A line with fewer than three stored points has zeros for the rest.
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

}  // namespace

HAMImageArea::HAMImageArea(HObject* parent, int32_t id, const HViewImgQuery* proxy)
    : HImageArea(parent, id, proxy), m_proxy(AMQueryOf(proxy)) {
  for (int32_t change : {int32_t{IMG_CHANGE_CINE_CURSOR}, int32_t{HImgIds::kBackendChanged}, HAMImg::kLinesChange})
    AddInterest(change, GetImgId());
}

HAMImageArea::~HAMImageArea() { DeleteIndicators(); }

void HAMImageArea::DeleteIndicators() {
  for (HCurLineIndicator*& indicator : m_indicators) {
    delete indicator;
    // Cleared because a rebuild may stop early, and the next deletion or move must not meet a dead
    // pointer.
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
      // While the image is live this only removes the triangles; they return with a later cursor
      // change whose param is not 0.
      RebuildIndicators(true);
      return;
    default:
      HImageArea::OnMail(record);
  }
}

void HAMImageArea::PlaceIndicator(HCurLineIndicator* indicator, const HViewCinePlayer* player) {
  if (indicator) indicator->MoveToFrame(player, GetRect().Width());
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
  // Comes before the early returns, so no triangle outlives the lines it was made for.
  DeleteIndicators();
  if (!m_proxy || !m_proxy->GetLineSet()) return;
  if (onlyFrozen && m_proxy->IsLive()) return;
  const HAMStrips strips = AMStrips(*m_proxy->GetLineSet(), m_proxy->GetZoom(), GetRect().Height());
  for (int32_t i = 0; i < 3; ++i) {
    // The strip's number from the top, negative for a line without one. With a height of 100 and a
    // gap of 2, strip 1 covers rows 102 to 201, and 1 * 2 + 2 * 100 - 1 gives 201.
    const int32_t k = strips.index[i];
    if (k < 0) continue;
    // The triangle sits on the strip's bottom rows.
    m_indicators[i] = new HCurLineIndicator(this, -1, k * strips.gap + (k + 1) * strips.height - 1, kIndicatorColour);
    PlaceIndicator(m_indicators[i], m_proxy->GetCinePlayer());
    m_indicators[i]->Show();
  }
}

void HAMImageArea::MoveIndicators(const HMessage& record) {
  if (record.param != 0 || !m_proxy) return;
  // Lines without a strip have a null indicator, which PlaceIndicator skips.
  for (HCurLineIndicator* indicator : m_indicators) PlaceIndicator(indicator, m_proxy->GetCinePlayer());
}
