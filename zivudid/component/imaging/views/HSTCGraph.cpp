/*
 * Spreads eight gain levels over a pixel-by-pixel profile and plots it in one of three stacked
 * point layers; the other two hold the axes and ticks, drawn once by the constructor. A levels
 * mail runs SetProfile, which fills m_profile with Bisect's help, then Replot, which turns the
 * profile into points and zeroes the idle count. Tick mails raise that count until the parent is
 * asked to close the curve.
 */
#include "zivudid/component/imaging/views/HSTCGraph.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

#include "src/kernel/HLoopMails.h"
#include "zivudid/application/UltraSys/Para/HBDspPara.h"

HSTCGraph::HSTCGraph(HObject* parent, int32_t x, int32_t y, int32_t width, int32_t height, bool vertical,
                     bool reversed, bool oriented, uint16_t timeout, const uint8_t* levels)
    : HGraphGroup(parent, kObjectId, x, y, width, height),
      m_timeout(timeout),
      m_length(vertical ? height - 3 : width - 3),
      m_vertical(vertical),
      m_reversed(reversed),
      m_oriented(oriented) {
  // The curve over the image takes no pointer: a press there reaches
  // whatever lies under it (a body mark, a comment, the image).
  SetMouseTransparent(true);
  // Sized before SetProfile runs, since that writes by index and does not grow the vector; a
  // length of zero or less gives an empty profile.
  m_profile.assign(static_cast<size_t>(m_length > 0 ? m_length : 0), 0);
  m_axes = new HSinglePtn(this, -1, 0, 0, width, height);
  m_axes->SetColor(kAxisColour);
  m_tickMarks = new HSinglePtn(this, -1, 0, 0, width, height);
  m_tickMarks->SetColor(kTickColour);
  m_curve = new HSinglePtn(this, -1, 0, 0, width, height);
  m_curve->SetColor(kCurveColour);
  for (HSinglePtn* p : {m_axes, m_tickMarks, m_curve}) p->SetMouseTransparent(true);
  DrawAxes();
  if (levels) SetProfile(levels, kLevels);
  Replot();
  SubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
}

HSTCGraph::~HSTCGraph() { UnsubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER); }

void HSTCGraph::OnMail(HMessage& record) {
  switch (record.mailId) {
    case LOOP_MAIL_IDLE_TICKS:
      // The test is strict: with a timeout of 150 the first request goes out at 151 or more.
      m_ticks = static_cast<uint16_t>(m_ticks + static_cast<uint16_t>(record.data));
      // Posted on every later tick too, until the view takes the curve away.
      if (m_ticks > m_timeout) NotifyParentAsync(kCloseMail, 0, 0);
      return;
    case HDigitalTGC::kTargetMailId:
      if (!record.data) return;
      SetProfile(reinterpret_cast<const uint8_t*>(record.data), kLevels);
      Replot();
      return;
    default:
      HGraphGroup::OnMail(record);
  }
}

// Interpolates by halving: it writes the middle, recurses into the near half and loops on through
// the far one. From (0, 0) to (8, 8) it sets pixel 4, then 2, 1, 3, then 6, 5, 7.
void HSTCGraph::Bisect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  while (std::abs(x1 - x0) > 1 || std::abs(y1 - y0) > 1) {
    const int32_t mid = (x0 + x1) / 2, value = (y0 + y1) / 2;
    if (mid >= 0 && mid < m_length) m_profile[static_cast<size_t>(mid)] = static_cast<uint8_t>(value);
    Bisect(x0, y0, mid, value);
    x0 = mid;
    y0 = value;
  }
}

void HSTCGraph::SetProfile(const uint8_t* levels, int32_t n) {
  const int32_t P = m_length;
  if (n <= 0 || P < n) return;
  // Levels per spare pixel, which picks the method: with eight levels, 80 pixels give 8/72 and the
  // stretching branch, 12 give 2 and the inserted means. Equal counts would divide by zero.
  const double b = P == n ? 1.0 : static_cast<double>(n) / (P - n);
  if (b < 1) {
    // Many more pixels than levels: each level at its place, the pixels
    // between two levels filled by halving, the last level held to the end.
    m_profile[0] = levels[0];
    // This works out to P / n, the pixels per level: with 80 pixels and eight levels it is 10, so
    // level 1 lands on pixel 10 and level 7 on pixel 70.
    const double c = 1 / b + 1;
    double p = c;
    for (int32_t j = 0; j + 1 < n; ++j, p += c) {
      const auto at = static_cast<int32_t>(p);
      if (at < P) m_profile[static_cast<size_t>(at)] = levels[j + 1];
      Bisect(static_cast<int32_t>(p - c), levels[j], at, levels[j + 1]);
    }
    Bisect(static_cast<int32_t>(p - c), levels[n - 1], P, levels[n - 1]);
    return;
  }
  // Hardly more pixels than levels: the levels one after the other, a mean
  // of two neighbours put between them every b levels.
  int32_t k = 0;
  double threshold = b;
  for (int32_t j = 0; j < n; ++j) {
    // With 12 pixels b is 2, so means go in before levels 2, 4 and 6; that fills eleven pixels,
    // and the twelfth repeats level 7 after the loop.
    if (j > 0 && j >= static_cast<int32_t>(threshold)) {
      if (k < P) m_profile[static_cast<size_t>(k++)] = static_cast<uint8_t>((levels[j] + levels[j - 1]) / 2);
      threshold += b;
    }
    if (k < P) m_profile[static_cast<size_t>(k++)] = levels[j];
  }
  if (k < P) m_profile[static_cast<size_t>(k)] = levels[n - 1];
}

void HSTCGraph::Replot() {
  m_ticks = 0;
  const bool shown = m_curve->IsShown();
  if (shown) m_curve->Erase();
  m_curve->ClearPoints();
  const int32_t P = m_length;
  const int32_t x = GetX(), y = GetY();
  const bool lying = m_oriented && !m_vertical;
  for (int32_t i = 0; i < P; ++i) {
    const bool fromFarEnd = m_reversed && m_oriented;
    const int32_t v = m_profile[static_cast<size_t>(fromFarEnd ? P - 1 - i : i)];
    // A quarter of the level is plotted, two pixels in: 0 lands at 2, 128 at 34 and 255 at 65.
    if (lying)
      m_curve->AppendPoint(x + P - 3 - i, y + v / 4 + 2);
    else
      m_curve->AppendPoint(x + v / 4 + 2, y + i + 2);
  }
  if (IsShown())
    m_curve->Show();
  else
    Show();
}

void HSTCGraph::DrawAxes() {
  const int32_t x = GetX(), y = GetY(), w = GetWidth(), h = GetHeight();
  auto across = [&](HSinglePtn* p, int32_t row, int32_t from, int32_t to) {
    for (int32_t i = from; i <= to; ++i) p->AppendPoint(x + i, y + row);
  };
  auto down = [&](HSinglePtn* p, int32_t column, int32_t from, int32_t to) {
    for (int32_t i = from; i <= to; ++i) p->AppendPoint(x + column, y + i);
  };
  // A lying graph that is not oriented takes this layout too, matching Replot's choice. The depth
  // axis starts at row 3 because the value axis already holds row 2.
  if (m_vertical || !m_oriented) {
    // The value axis along the top, the depth axis down the left side.
    across(m_axes, 2, 0, w - 3);
    down(m_axes, 2, 3, h - 1);
    const int32_t step = (w - 1) / 4;
    for (int32_t t = 2; step > 0 && t <= w - 3; t += step) down(m_tickMarks, t, 0, 2);
  } else {
    across(m_axes, 2, 0, w - 4);
    down(m_axes, w - 3, 0, h - 3);
    const int32_t step = (h - 1) / 4;
    for (int32_t t = 2; step > 0 && t <= h - 3; t += step) across(m_tickMarks, t, w - 3, w - 1);
  }
}

bool HTgcLevelsSeen::Moved(const uint8_t* levels) {
  if (!levels) return false;
  // Must come before the copy, which overwrites the old levels; a null pointer leaves the
  // remembered set untouched.
  const bool moved = m_known && !std::equal(m_levels.begin(), m_levels.end(), levels);
  std::copy(levels, levels + m_levels.size(), m_levels.begin());
  m_known = true;
  return moved;
}
