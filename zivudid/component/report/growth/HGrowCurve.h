#pragma once
// The fetal growth chart of one obstetric item on the screen: the standard
// table's upper, mean and lower curves over gestational age in weeks, each
// fetus's value of the running exam as a large mark and its earlier exams'
// values as small ones, a legend of the fetuses by letter, and a line that
// says why nothing can be plotted. It only shows the record it was given.
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/component/measure/HGrowCurveChart.h"
#include "zivudid/component/measure/HGrowCurveGeometry.h"
#include "zivudid/component/measure/HTrendData.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

class HGrowCurve : public HColorChangableWidget {
 public:
  static constexpr uint32_t kPen = 0x1E1E1E, kBand = 0x828282;
  static constexpr int32_t kHistoryShown = 50;

  // The record is copied; gestationDays bounds the ages a value is placed
  // at (the species' gestation length).
  HGrowCurve(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, bool patientHasId,
             const HGrowCurveData& data, bool showHistory, int32_t gestationDays);
  const char* GetClassName() const override { return "HGrowCurve"; }
  void Paint(HPainter& painter) override;
  virtual void DrawAxes(HPainter& painter);

  // The fetuses' values (count, flags, values, units, histories) are taken
  // from data and the marks placed again; the table and the stored ages
  // stay. Ignored without a patient ID or an age.
  using HColorChangableWidget::Refresh;
  void Refresh(const HGrowCurveData& data, bool withHistory);
  // Whether any fetus has a value or earlier values.
  bool HasFetusData() const;
  // The status line as painted ("" for none).
  std::string StatusText() const;

  // Widget-local pixels of a fetus slot's mark ((-1, -1): none) and of its
  // earlier values' marks.
  const HGrowCurvePoint& Mark(int32_t slot) const { return m_marks[static_cast<size_t>(slot)]; }
  const std::vector<HGrowCurvePoint>& History(int32_t slot) const { return m_history[static_cast<size_t>(slot)]; }
  const HGrowCurveLayout& Layout() const { return m_layout; }
  const HGrowCurveData& Data() const { return m_data; }
  // The points of curve k (0 upper, 1 mean, 2 lower) per table row, widget
  // pixels; the bounds collapse to the plot's origin without a range.
  void CalcCurvePoints(int32_t k, std::vector<HGrowCurvePoint>& points) const;

 private:
  // The plot rectangle and the scales, from the widget's size and the
  // table's maximum.
  void CalcGeometry();
  // The value axis's step (1, 2 or 5 times a power of ten) and tick count
  // for the table's maximum; a step of 0 when none fits.
  HGrowCurveTicks ChooseValueStep() const;
  // Each fetus's mark of the running exam, and its earlier values' marks.
  void CreateValueMarks();
  void CreateHistoryMarks();
  void DrawStatusText(HPainter& painter);
  // (-1, -1) when the value is not plottable or lies outside the plot.
  HGrowCurvePoint Place(int32_t gaDays, float value, int32_t unit) const;
  void DrawLegend(HPainter& painter);
  // Any value or earlier value has a mark (history marks exist only when
  // they are shown).
  bool AnyMarkPlaced() const;

  HGrowCurveData m_data;
  bool m_noPatientId, m_noGA, m_showHistory;
  int32_t m_gestation;
  HGrowCurveLayout m_layout;
  std::vector<HGrowCurvePoint> m_marks;
  std::vector<std::vector<HGrowCurvePoint>> m_history;
};
