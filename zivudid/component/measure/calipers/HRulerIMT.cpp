/*
 * Measures three gauge lines in turn: the constructor places the first at the cursor,
 * OnDrawerFinished starts each later one beside the first at its angle, and FillResults reports
 * the lengths in millimetres.
 */
#include "zivudid/component/measure/calipers/HRulerIMT.h"

HRulerIMT::HRulerIMT(HObject* parent, HRulerView* view, const HRulerStartInfo& request)
    : HMultipleShapeDrawerRuler(parent, view, request) {
  const float s = GetMmPerPixel();
  HDrawerIMT* gauges[3] = {new HDrawerIMT(this, Marks(), 1, s), new HDrawerIMT(this, Marks(), 2, s),
                           new HDrawerIMT(this, Marks(), 3, s)};
  SetNudgeDefault(false);
  SetDrawers(gauges[0], gauges[1], gauges[2], nullptr);
  gauges[0]->PlaceCursor(0, GetCursor());
}

HPoint HRulerIMT::NextGaugePoint(HPoint p, const HRect& r) {
  // Right and bottom lie outside the region. With both at 100, p (97, 50) fails here, as 102 is
  // too far, and gives (92, 55).
  if (p.x + 5 < r.right && p.y + 5 < r.bottom) return HPoint(p.x + 5, p.y + 5);
  if (p.x - 5 >= r.left && p.y + 5 < r.bottom) return HPoint(p.x - 5, p.y + 5);
  if (p.x - 5 >= r.left && p.y - 5 >= r.top) return HPoint(p.x - 5, p.y - 5);
  return HPoint(p.x + 5, p.y - 5);
}

void HRulerIMT::FillResults(std::vector<HRulerValue>& set) {
  const float s = GetMmPerPixel();
  float sum = 0;
  for (int32_t i = 0; i < 3; ++i) {
    HDrawerIMT* g = Gauge(i);
    if (!g || !g->IsCursorPlaced()) continue;
    const float mm = g->Line().Length() * s;
    sum += mm;
    set.push_back({24 + i, 3002, mm});
  }
  // The mean waits for the third gauge, since the sum is divided by three.
  if (Gauge(2) && Gauge(2)->IsCursorPlaced()) set.push_back({27, 3002, sum / 3.0f});
}

void HRulerIMT::OnDrawerFinished() {
  // Runs first, so that GetDrawer then names the gauge to start, not the finished one.
  HMultipleShapeDrawerRuler::OnDrawerFinished();
  HShapeDrawer* current = GetDrawer();
  if (!current || (current != Drawer(1) && current != Drawer(2))) return;
  HDrawerIMT* first = Gauge(0);
  static_cast<HDrawerIMT*>(current)->PlaceCursor(first->GetCursorAngle(), NextGaugePoint(first->FirstPoint(), GetRegion()));
}
