/*
 * Turns an item's standard curves and the fetuses' values into pixel points once, in the
 * constructor, and paints them later in Draw. The layout does the scaling; a value that can't be
 * placed keeps an x of -1, which the mark drawing skips. Draw works in layers: curves, a
 * paper-coloured cover over what lies beyond the last week, then axes, texts, marks and legend, so
 * nothing painted after the cover is lost. Item and table names must be set before Draw to show.
 */
#include "zivudid/component/measure/HGrowCurveChart.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "zivudid/framework/commontool/HUnits.h"
#include "zivudid/framework/simulator/HImageDevice.h"
#include "zivudid/framework/simulator/HPainter.h"
#include "zivudid/framework/simulator/HRegion.h"

namespace {
constexpr uint32_t kWhite = 0xFFFFFF, kGrey = 0x8F8F8F, kBlack = 0x000000;
constexpr uint32_t kGreyPaper = 0x808080;

// NaN fails both comparisons and so counts as not finite, like anything of 1e15 or more in size.
bool Finite(float v) { return v > -1e15f && v < 1e15f; }

int32_t TextWidth(HPainter& p, const char* text) {
  HPainterFont* font = p.GetFont();
  return font ? font->GetTextWidth(text, -1) : 0;
}

void Text(HPainter& p, int32_t x, int32_t y, const std::string& text) {
  p.DrawText(x, y, text.c_str(), static_cast<int32_t>(text.size()));
}
}  // namespace

void DrawGrowCurveMark(HPainter& p, int32_t slot, int32_t x, int32_t y, int32_t size) {
  const int32_t h = size / 2;
  // Slot 2 gets three strokes: this horizontal one and the two diagonals below, without the
  // vertical one of slot 0.
  if (slot == 0 || slot == 2) {
    p.DrawLine(x - h, y, x + h, y);
    if (slot == 0) p.DrawLine(x, y - h, x, y + h);
  }
  if (slot == 1 || slot == 2) {
    p.DrawLine(x - h, y - h, x + h, y + h);
    p.DrawLine(x + h, y - h, x - h, y + h);
  }
}

HGrowCurveChart::HGrowCurveChart(const HTrendData& record, int32_t width, int32_t height, bool usable,
                                 bool withHistory, int32_t gestationDays)
    : m_record(record), m_width(width), m_height(height), m_disabled(!usable), m_gaMissing(!record.gaKnown),
      m_withHistory(withHistory), m_gestation(gestationDays),
      m_layout(width, height, record.GetMaxStandardValue()),
      m_marks(HTrendData::kFetusSlots), m_history(HTrendData::kFetusSlots) {
  // A row holds the age, then the lower, normal and upper value.
  for (const HTrendData::Row& row : m_record.Rows()) {
    m_normal.push_back(m_layout.StandardPoint(row[0], row[2]));
    if (m_record.hasRange) {
      m_lower.push_back(m_layout.StandardPoint(row[0], row[1]));
      m_upper.push_back(m_layout.StandardPoint(row[0], row[3]));
    }
  }
  // The curves are placed by now, so a chart without usable information or a known age still shows
  // them, just without marks.
  if (m_disabled || m_gaMissing) return;
  for (int32_t n = 0; n < HTrendData::kFetusSlots; ++n) {
    const HTrendFetusSlot& slot = m_record.slots[static_cast<size_t>(n)];
    if (slot.hasValue) m_marks[static_cast<size_t>(n)] = Place(static_cast<float>(slot.gaDays), slot.value, slot.unit);
    if (!m_withHistory || !slot.hasHistory) continue;
    // The limit counts items looked at, not marks made: a non-finite value among the first 50 uses
    // up its place.
    const int32_t shown = std::min(slot.history.Size(), kHistoryShown);
    for (int32_t i = 0; i < shown; ++i) {
      const HTrendHistoryItem& item = slot.history.At(i);
      if (Finite(item.value))
        m_history[static_cast<size_t>(n)].push_back(Place(static_cast<float>(item.gaDays), item.value, item.unit));
    }
  }
}

// A value in the record's unit at its age; not placed outside the chart.
HGrowCurvePoint HGrowCurveChart::Place(float gaDays, float value, int32_t unit) const {
  // Converted before placing, because MarkPoint compares the value with the table's maximum. If
  // either unit is not positive, the value is taken as it stands.
  if (unit > 0 && m_record.unit > 0 && unit != m_record.unit) value = ConvertUnit(unit, value, m_record.unit);
  return m_layout.MarkPoint(gaDays, value, m_gestation);
}

void HGrowCurveChart::Draw(HImage& image, bool grayBackground, HPainterFont* font) {
  // Reset before the size check, so a refused image doesn't leave the answer of an earlier drawing
  // behind.
  m_drewValue = false;
  if (image.GetWidth() != m_width || image.GetHeight() != m_height || !image.GetPixels()) return;
  std::fill(image.GetPixels(), image.GetPixels() + static_cast<size_t>(m_width) * m_height, kWhite);
  HPrinterLikeImageDevice device(&image, m_width, grayBackground ? kGreyPaper : kWhite);
  const HRegion clip(HRect(0, 0, m_width, m_height));
  HPainter p(&device, nullptr, &clip, 0, 0);
  if (font) p.SetFont(font);
  const uint32_t paper = grayBackground ? kGrey : kWhite;
  if (grayBackground) {
    p.SetColor(kGrey);
    for (int32_t y = 0; y < m_height; ++y) p.DrawHLine(0, m_width, y);
  }
  p.SetColor(kBlack);
  const int32_t plotWidth = m_width - HGrowCurveLayout::kRightMargin - HGrowCurveLayout::kLeft;
  // Leaves before the marks, so DrewAnyValue stays false here even if values were placed.
  if (m_normal.empty()) {
    Text(p, 70, m_height - 50, "Sorry, no standard data");
    return;
  }
  for (const std::vector<HGrowCurvePoint>* curve : {&m_upper, &m_normal, &m_lower})
    for (size_t i = 1; i < curve->size(); ++i)
      p.DrawLine((*curve)[i - 1].x, (*curve)[i - 1].y, (*curve)[i].x, (*curve)[i].y);
  // Nothing is drawn beyond the last week.
  p.SetColor(paper);
  // Covers the curves from the last week's x to the right edge. This has to follow the curves and
  // precede the axes and texts, which it would otherwise paint over.
  const int32_t beyond =
      static_cast<int32_t>(std::trunc(HGrowCurveLayout::kWeeks * 7.0 * m_layout.PixelsPerDay())) + HGrowCurveLayout::kLeft;
  const int32_t plotRows = m_height - HGrowCurveLayout::kBottomMargin - HGrowCurveLayout::kTop;
  for (int32_t y = 0; y < plotRows; ++y) p.DrawHLine(beyond, m_width, y);
  p.SetColor(kBlack);
  DrawAxes(p, plotWidth);
  Text(p, 120, 10, "Item Name:");
  Text(p, 125 + TextWidth(p, "Item Name:"), 10, m_itemName);
  const int32_t formulaX = (plotWidth - 60) / 2 + 120;
  Text(p, formulaX, 10, "Formula Name:");
  Text(p, formulaX + TextWidth(p, "Formula Name:") + 5, 10, m_tableName);
  m_drewValue = DrawMarks(p);
  // Also appears when no value was placed at all, for example with an unknown gestational age, as
  // only the outcome of DrawMarks counts.
  if (!m_drewValue) Text(p, 70, m_height - 50, "Data is out of range.");
  DrawLegend(p);
}

void HGrowCurveChart::DrawAxes(HPainter& p, int32_t plotWidth) {
  const char* unit = GetUnitName(m_record.unit);
  if (unit && *unit) Text(p, 70, 10, unit);
  const HGrowCurveTicks& ticks = m_layout.Ticks();
  const int32_t base = m_height - HGrowCurveLayout::kBottomMargin;
  // A step of 0 means no ticks were found for the maximum; the vertical axis is then left out,
  // while the week axis is still drawn.
  if (std::fabs(ticks.step) >= 1e-6f) {
    p.DrawLine(HGrowCurveLayout::kLeft, HGrowCurveLayout::kTop, HGrowCurveLayout::kLeft, base);
    for (int32_t k = 1; k <= ticks.count; ++k) {
      const float v = static_cast<float>(k) * ticks.step;
      const int32_t y = m_height - static_cast<int32_t>(std::trunc(v * m_layout.PixelsPerUnit() + 0.5f)) -
                        HGrowCurveLayout::kBottomMargin;
      p.DrawLine(HGrowCurveLayout::kLeft, y, HGrowCurveLayout::kLeft + 3, y);
      const std::string label = GrowCurveTickLabel(v, ticks.step, ticks.exponent);
      // Right-aligned to end 3 pixels before the axis; a label too wide for the margin starts at
      // the left edge instead of outside the picture.
      Text(p, std::max(0, HGrowCurveLayout::kLeft - 3 - TextWidth(p, label.c_str())), y - 5, label);
    }
  }
  p.DrawLine(HGrowCurveLayout::kLeft, base, plotWidth, base);
  Text(p, HGrowCurveLayout::kLeft, m_height - 17, "0");
  for (int32_t week = 5; week <= HGrowCurveLayout::kWeeks; week += 5) {
    const int32_t x = m_layout.WeekX(week);
    p.DrawLine(x, base - 3, x, base);
    Text(p, x - 5, m_height - 17, std::to_string(week));
  }
  Text(p, m_width - 85, m_height - 43, "GA(week)");
}

// True when any value counts as drawn: a fetus beyond the third has no mark
// of its own but still counts.
bool HGrowCurveChart::DrawMarks(HPainter& p) {
  bool drew = false;
  for (int32_t n = 0; n < HTrendData::kFetusSlots; ++n) {
    const HGrowCurvePoint& mark = m_marks[static_cast<size_t>(n)];
    if (mark.x > 0) {
      DrawGrowCurveMark(p, n, mark.x, mark.y, kRunningMarkSize);
      drew = true;
    }
    for (const HGrowCurvePoint& h : m_history[static_cast<size_t>(n)])
      if (h.x >= 1) {
        DrawGrowCurveMark(p, n, h.x, h.y, kHistoryMarkSize);
        drew = true;
      }
  }
  return drew;
}

void HGrowCurveChart::DrawLegend(HPainter& p) {
  // With a single fetus there is nothing to tell apart.
  if (m_record.fetusCount < 2) return;
  int32_t k = 0;
  for (int32_t n = 0; n < HTrendData::kFetusSlots; ++n) {
    const HTrendFetusSlot& slot = m_record.slots[static_cast<size_t>(n)];
    if (!slot.hasValue && !slot.hasHistory) continue;
    // The letter follows the order of the filled slots, the mark the slot itself: with slots 0 and
    // 2 filled, B stands at y 70 beside the mark of slot 2.
    const char letter[2] = {static_cast<char>('A' + k), 0};
    Text(p, m_width - 65, 40 + 30 * k, letter);
    DrawGrowCurveMark(p, n, m_width - 45, 50 + 30 * k, kRunningMarkSize);
    ++k;
  }
}
