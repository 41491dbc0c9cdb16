/*
 * Replays a placement on the ruler as pointer moves around a quiet set, and leaves the ruler
 * untouched when the starting point is off its image.
 */
#include "zivudid/component/measure/calipers/HRulerCommand.h"

#include "zivudid/component/measure/calipers/HRuler.h"

bool HRulerCommand::OnImage(HRuler& ruler, HPoint point) {
  const HRect image = ruler.GetImageRegion();
  return image.left <= point.x && point.x < image.right && image.top <= point.y && point.y < image.bottom;
}

void HPointLocationCmd::Apply(HRuler& ruler) const {
  if (!OnImage(ruler, m_point)) return;
  ruler.SetPointQuietly(m_point.x, m_point.y);
  // A point at (100, 80) leaves the pointer at (105, 85).
  ruler.MoveTo(m_point.x + 5, m_point.y + 5);
}

void HEllipseLocationCmd::Apply(HRuler& ruler) const {
  if (!OnImage(ruler, m_first)) return;
  ruler.MoveTo(m_first.x, m_first.y);
  ruler.SetPointQuietly(m_first.x, m_first.y);
  ruler.MoveTo(m_second.x, m_second.y);
}
