/*
 * Draws a growth chart: standard curves, axes, and marks for the current and earlier values of
 * each fetus. Construction copies the data, derives the layout from the table's largest standard
 * value and turns the values into pixel points; painting then works from those stored points. An
 * empty point stands for a value that could not be placed, and painting and the status text both
 * test for it by its negative x. Refresh takes in new values and recomputes points, keeping the
 * layout, so the layout has to exist before any mark is placed.
 */
#include "zivudid/component/report/growth/HGrowCurve.h"

#include <algorithm>
#include <cmath>

#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/commontool/HUnits.h"
#include "zivudid/framework/simulator/HPainter.h"
#include "zivudid/framework/widgets/HWidgetUIDelegate.h"

namespace {
constexpr uint32_t kPaper = 0xFFFFFF;
constexpr int32_t kLegendMark = 14;

// History values this far out are damaged rows, never plotted.
bool Sane(float v) { return v > -1e15f && v < 1e15f; }

// The text may run from x to the widget's right edge: at x = 100 in a width of 300 it gets 200
// pixels. A start beyond the edge gives 0 rather than a negative width.
void Text(HPainter& p, int32_t x, int32_t y, int32_t width, const std::string& text) {
  p.DrawTextEllipsis(x, y, std::max(0, width - x), text.c_str());
}
}  // namespace

HGrowCurve::HGrowCurve(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                       bool patientHasId, const HGrowCurveData& data, bool showHistory, int32_t gestationDays)
    : HColorChangableWidget(parent, id, x, y, width, height),
      m_noPatientId(!patientHasId), m_noGA(!data.gaKnown), m_showHistory(showHistory), m_gestation(gestationDays),
      m_layout(width, height, -1.0f), m_marks(HGrowCurveData::kFetusSlots), m_history(HGrowCurveData::kFetusSlots) {
  SetBackColor(kPaper);
  // Without a table the widget keeps an empty record: nothing can be placed.
  if (data.RowCount() > 0) m_data = data;
  // Has to follow the copy of the data and precede the marks, because it replaces the placeholder
  // layout that Place would otherwise use.
  CalcGeometry();
  if (m_noPatientId || m_noGA) return;
  CreateValueMarks();
  if (m_showHistory) CreateHistoryMarks();
}

void HGrowCurve::CalcGeometry() {
  m_layout = HGrowCurveLayout(GetWidth(), GetHeight(), m_data.RowCount() > 0 ? m_data.GetMaxStandardValue() : -1.0f);
}

// Takes the same maximum as CalcGeometry, so that the ticks match the scale of the curves.
HGrowCurveTicks HGrowCurve::ChooseValueStep() const {
  return GrowCurveTicksFor(m_data.RowCount() > 0 ? m_data.GetMaxStandardValue() : -1.0f);
}

// Column 0 of a row is the horizontal position and 3 - k picks the value: k = 0 reads column 3, k
// = 1 column 2, k = 2 column 1. The result holds one point per row even when a bound is missing.
void HGrowCurve::CalcCurvePoints(int32_t k, std::vector<HGrowCurvePoint>& points) const {
  points.clear();
  for (const HGrowCurveData::Row& row : m_data.Rows())
    points.push_back(k != 1 && !m_data.hasRange ? m_layout.StandardPoint(0, 0)
                                                : m_layout.StandardPoint(row[0], row[static_cast<size_t>(3 - k)]));
}

// Converts a value to the table's unit and then to a pixel position. The conversion is skipped
// when either unit is not positive, and the value is then taken as already being in the table's
// unit.
HGrowCurvePoint HGrowCurve::Place(int32_t gaDays, float value, int32_t unit) const {
  if (m_data.RowCount() <= 0) return {};
  if (unit > 0 && m_data.unit > 0 && unit != m_data.unit) value = ConvertUnit(unit, value, m_data.unit);
  const HGrowCurvePoint p = m_layout.MarkPoint(static_cast<float>(gaDays), value, m_gestation);
  const int32_t left = HGrowCurveLayout::kLeft, top = HGrowCurveLayout::kTop;
  const int32_t right = GetWidth() - HGrowCurveLayout::kRightMargin;
  const int32_t bottom = GetHeight() - HGrowCurveLayout::kBottomMargin;
  // The limits are strict: a point exactly on an axis or on the plot's edge counts as not placed.
  if (p.x <= left || p.x >= right || p.y <= top || p.y >= bottom) return {};
  return p;
}

void HGrowCurve::CreateValueMarks() {
  for (int32_t n = 0; n < HGrowCurveData::kFetusSlots; ++n) {
    const HTrendFetusSlot& slot = m_data.slots[static_cast<size_t>(n)];
    m_marks[static_cast<size_t>(n)] = slot.hasValue ? Place(slot.gaDays, slot.value, slot.unit) : HGrowCurvePoint{};
  }
}

void HGrowCurve::CreateHistoryMarks() {
  for (int32_t n = 0; n < HGrowCurveData::kFetusSlots; ++n) {
    const HTrendFetusSlot& slot = m_data.slots[static_cast<size_t>(n)];
    std::vector<HGrowCurvePoint>& history = m_history[static_cast<size_t>(n)];
    history.clear();
    if (!slot.hasHistory) continue;
    const int32_t shown = std::min(slot.history.Size(), kHistoryShown);
    for (int32_t i = 0; i < shown; ++i) {
      const HTrendHistoryItem& item = slot.history.At(i);
      // An item that can't be placed still gets an entry, so positions here match those in the
      // slot's history. NaN fails both comparisons in Sane and ends up as an empty point too.
      history.push_back(Sane(item.value) ? Place(item.gaDays, item.value, item.unit) : HGrowCurvePoint{});
    }
  }
}

// Without withHistory the earlier history marks stay as they were. The guard matches the
// constructor's, so a chart lacking a patient ID or GA never gains marks.
void HGrowCurve::Refresh(const HGrowCurveData& data, bool withHistory) {
  if (m_noPatientId || m_noGA) return;
  m_data.UpdateValuesFrom(data);
  CreateValueMarks();
  if (withHistory) CreateHistoryMarks();
}

bool HGrowCurve::AnyMarkPlaced() const {
  const auto placed = [](const HGrowCurvePoint& p) { return p.x >= 0; };
  if (std::any_of(m_marks.begin(), m_marks.end(), placed)) return true;
  return std::any_of(m_history.begin(), m_history.end(), [&](const std::vector<HGrowCurvePoint>& h) {
    return std::any_of(h.begin(), h.end(), placed);
  });
}

// Counts history even when it is not displayed, unlike the check in StatusText.
bool HGrowCurve::HasFetusData() const {
  return std::any_of(m_data.slots.begin(), m_data.slots.end(),
                     [](const HTrendFetusSlot& s) { return s.hasValue || s.hasHistory; });
}

// The first reason that applies wins, from missing prerequisites to values that exist but fall
// outside the plot. The texts are untranslated keys; DrawStatusText translates them.
std::string HGrowCurve::StatusText() const {
  if (m_noPatientId) return "Current patient has no ID.";
  if (m_noGA) return "No GA!";
  const bool present = std::any_of(m_data.slots.begin(), m_data.slots.end(), [this](const HTrendFetusSlot& s) {
    return s.hasValue || (m_showHistory && s.hasHistory);
  });
  if (!present) return "No measurement data.";
  if (!AnyMarkPlaced()) return "Data is out of range.";
  return "";
}

void HGrowCurve::Paint(HPainter& painter) {
  HRectView::Paint(painter);
  HDelegateFontScope font(painter, this);
  if (!painter.GetFont()) painter.SetFont(HPainter::GetDefaultFont());
  // Saved so that the painter is handed back with its colours unchanged. The early return below
  // restores just the pen, as the background has not been changed by then.
  const uint32_t pen = painter.GetColor(), back = painter.GetBackColor();
  painter.SetColor(kPen);
  const int32_t width = GetWidth(), height = GetHeight();
  const int32_t left = HGrowCurveLayout::kLeft;
  if (m_data.RowCount() <= 0) {
    Text(painter, 100, 95, width, Translate("Sorry, no standard data"));
    painter.SetColor(pen);
    return;
  }
  DrawStatusText(painter);
  // Upper, mean, lower; without a range the bounds lie at the origin.
  std::vector<HGrowCurvePoint> points;
  for (int32_t k = 0; k < 3; ++k) {
    CalcCurvePoints(k, points);
    // Starts at the second point, so a table with a single row draws no line.
    for (size_t r = 1; r < points.size(); ++r) painter.DrawLine(points[r - 1].x, points[r - 1].y, points[r].x, points[r].y);
  }
  // Curve parts beyond the last week are covered.
  painter.SetBackColor(kBand);
  const int32_t band = left + static_cast<int32_t>(std::trunc(HGrowCurveLayout::kWeeks * 7.0f * m_layout.PixelsPerDay()));
  // Painted after the curves but before axes and marks, which would otherwise be covered as well.
  painter.FillRect(band, 0, width, height);
  DrawAxes(painter);
  for (int32_t n = 0; n < HGrowCurveData::kFetusSlots; ++n) {
    const HGrowCurvePoint& m = m_marks[static_cast<size_t>(n)];
    // Slots above 2 share the mark of slot 0. Current values are drawn at size 14 and history at
    // 8, which tells them apart.
    if (m.x >= 0) DrawGrowCurveMark(painter, n <= 2 ? n : 0, m.x, m.y, 14);
    for (const HGrowCurvePoint& h : m_history[static_cast<size_t>(n)])
      if (h.x >= 0) DrawGrowCurveMark(painter, n <= 2 ? n : 0, h.x, h.y, 8);
  }
  DrawLegend(painter);
  painter.SetColor(pen);
  painter.SetBackColor(back);
}

void HGrowCurve::DrawAxes(HPainter& painter) {
  const int32_t width = GetWidth();
  const int32_t left = HGrowCurveLayout::kLeft, top = HGrowCurveLayout::kTop;
  const int32_t right = width - HGrowCurveLayout::kRightMargin;
  const int32_t bottom = GetHeight() - HGrowCurveLayout::kBottomMargin;
  if (const char* unit = GetUnitName(m_data.unit); unit && *unit) Text(painter, left + 10, top, width, unit);
  const HGrowCurveTicks ticks = ChooseValueStep();
  // With a step of practically zero there is nothing to label, so the vertical axis is left out
  // and only the week axis is drawn.
  if (std::fabs(ticks.step) >= 1e-6f) {
    painter.DrawLine(left, top, left, bottom);
    HPainterFont* font = painter.GetFont();
    for (int32_t k = 1; k <= ticks.count; ++k) {
      const float v = static_cast<float>(k) * ticks.step;
      // Adding 0.5 before truncating rounds to the nearest pixel: at 0.25 pixels per unit a value
      // of 50 gives 12.5 + 0.5 = 13.
      const int32_t y = static_cast<int32_t>(std::trunc(m_layout.PixelsPerUnit() * v + 0.5f));
      painter.DrawLine(left, bottom - y, left + 3, bottom - y);
      const std::string label = GrowCurveTickLabel(v, ticks.step, ticks.exponent);
      const int32_t w = font ? font->GetTextWidth(label.c_str(), -1) : 0;
      // Right-aligned to end 5 pixels before the axis; a label too wide for that starts at 0
      // instead of being cut off on the left.
      Text(painter, std::max(0, left - w - 5), bottom - y - 5, width, label);
    }
  }
  painter.DrawLine(left, bottom, right, bottom);
  Text(painter, left - 5, bottom + 3, width, "0");
  for (int32_t week = 5; week <= HGrowCurveLayout::kWeeks; week += 5) {
    const int32_t x = m_layout.WeekX(week);
    painter.DrawLine(x, bottom, x, bottom - 3);
    Text(painter, x - 5, bottom + 3, width, std::to_string(week));
  }
  Text(painter, right - 85, bottom - 23, width, Translate("GA(week)"));
}

void HGrowCurve::DrawStatusText(HPainter& painter) {
  const std::string status = StatusText();
  if (status.empty()) return;
  Text(painter, HGrowCurveLayout::kLeft + 10, GetHeight() - HGrowCurveLayout::kBottomMargin - 23, GetWidth(),
       Translate(status.c_str()));
}

// With a single fetus, or with no mark on the chart, there is nothing to tell apart and no legend
// is drawn.
void HGrowCurve::DrawLegend(HPainter& painter) {
  if (m_data.fetusCount <= 1 || !AnyMarkPlaced()) return;
  const int32_t x0 = GetWidth() - 50;
  int32_t listed = 0;
  for (int32_t n = 0; n < HGrowCurveData::kFetusSlots; ++n) {
    const HTrendFetusSlot& slot = m_data.slots[static_cast<size_t>(n)];
    if (!slot.hasValue && !slot.hasHistory) continue;
    // Rows close up over empty slots while the letter follows the slot: with slots 0 and 2 in use,
    // A stands at y = 20 and C at y = 50.
    const int32_t y = 20 + 30 * listed++;
    const char letter[2] = {static_cast<char>('A' + n), 0};
    Text(painter, x0, y, GetWidth(), letter);
    DrawGrowCurveMark(painter, n <= 2 ? n : 0, x0 + 20, y + 10, kLegendMark);
  }
}

