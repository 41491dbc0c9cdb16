#pragma once
// One growth-curve chart: an item's standard curves (lower, normal and upper
// over gestational age) with the running exam's value of each fetus and the
// values of earlier exams marked on them, drawn into a picture of its own.
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/component/measure/HGrowCurveGeometry.h"
#include "zivudid/component/measure/HTrendData.h"

class HImage;
class HPainter;
class HPainterFont;

class HGrowCurveChart {
 public:
  static constexpr int32_t kRunningMarkSize = 14, kHistoryMarkSize = 8;
  static constexpr int32_t kHistoryShown = 50;

  // usable: the curve information could be read (else no values are
  // placed); gestationDays bounds the ages a value is placed at.
  HGrowCurveChart(const HTrendData& record, int32_t width, int32_t height, bool usable, bool withHistory,
                  int32_t gestationDays);

  // The texts the chart shows beside its curves.
  void SetItemName(std::string name) { m_itemName = std::move(name); }
  void SetTableName(std::string name) { m_tableName = std::move(name); }

  // Draws the whole chart into a width x height image (white, or grey with
  // the grey background), blending text against the paper; font null: the
  // painters' default one.
  void Draw(HImage& image, bool grayBackground, HPainterFont* font);

  const HGrowCurveLayout& Layout() const { return m_layout; }
  // Per table row; the bounds only with a range.
  const std::vector<HGrowCurvePoint>& Lower() const { return m_lower; }
  const std::vector<HGrowCurvePoint>& Normal() const { return m_normal; }
  const std::vector<HGrowCurvePoint>& Upper() const { return m_upper; }
  // Per fetus slot: the running exam's mark and the earlier values' marks
  // ((-1, -1) for one that is not placed).
  const HGrowCurvePoint& Mark(int32_t slot) const { return m_marks[static_cast<size_t>(slot)]; }
  const std::vector<HGrowCurvePoint>& History(int32_t slot) const { return m_history[static_cast<size_t>(slot)]; }
  // After Draw: whether any value was drawn (else the chart says so).
  bool DrewAnyValue() const { return m_drewValue; }

 private:
  void DrawAxes(HPainter& p, int32_t plotWidth);
  bool DrawMarks(HPainter& p);
  void DrawLegend(HPainter& p);
  HGrowCurvePoint Place(float gaDays, float value, int32_t unit) const;

  HTrendData m_record;
  int32_t m_width, m_height;
  bool m_disabled, m_gaMissing, m_withHistory;
  int32_t m_gestation;
  HGrowCurveLayout m_layout;
  std::vector<HGrowCurvePoint> m_lower, m_normal, m_upper;
  std::vector<HGrowCurvePoint> m_marks;
  std::vector<std::vector<HGrowCurvePoint>> m_history;
  std::string m_itemName, m_tableName;
  bool m_drewValue = false;
};

// The mark of fetus slot 0 (a plus), 1 (a cross) or 2 (both) of the given
// size; other slots draw nothing.
void DrawGrowCurveMark(HPainter& p, int32_t slot, int32_t x, int32_t y, int32_t size);
