#pragma once
// The board family's histogram and profile charts: both stand low on the
// screen, and their statistics move out of the chart into a small panel of
// label and value rows beside it, built again each time the chart paints.
// Application thread only.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/component/measure/results/HGraphResultWindow.h"

// One row of a statistics panel: at most 63 bytes of label and of value.
struct SResultData {
  static constexpr size_t kTextSize = 64;
  std::array<char, kTextSize> label{};
  std::array<char, kTextSize> value{};
  SResultData(const std::string& labelText, const std::string& valueText);
};

class HKT30DataResultWindow : public HColorChangableWidget {
 public:
  static constexpr uint32_t kTextColour = 0xA0A000;
  static constexpr int32_t kValueColumn = 61, kRowStep = 18;
  HKT30DataResultWindow(HObject* parent, int32_t x, int32_t y, int32_t width, int32_t height);
  const char* GetClassName() const override { return "HKT30DataResultWindow"; }
  void Paint(HPainter& painter) override;
  // The value with its decimals, and the suffix after it when there is one.
  void AddRow(const std::string& label, double value, int32_t decimals, const char* suffix = nullptr);
  void ClearRows() { m_rows.clear(); }
  const std::vector<SResultData>& Rows() const { return m_rows; }

 private:
  std::vector<SResultData> m_rows;
};

class HKT30HistGraphWindow : public HHistGraphWindow {
 public:
  HKT30HistGraphWindow(HObject* parent, int32_t measurementId, int32_t x, int32_t y, int32_t width, int32_t height,
                       int32_t chartNumber, int32_t dataWidth);
  ~HKT30HistGraphWindow() override;
  // The statistics go to the panel, not into the chart.
  void DrawLabels(HPainter& painter) override;
  HKT30DataResultWindow* Panel() const { return m_panel; }

 private:
  HKT30DataResultWindow* m_panel = nullptr;  // a child of the chart's parent
};

class HKT30ProfileGraphWindow : public HProfileGraphWindow {
 public:
  HKT30ProfileGraphWindow(HObject* parent, int32_t measurementId, int32_t x, int32_t y, int32_t width, int32_t height,
                          int32_t chartNumber, int32_t dataWidth);
  ~HKT30ProfileGraphWindow() override;
  void DrawLabels(HPainter& painter) override;
  HKT30DataResultWindow* Panel() const { return m_panel; }

 private:
  HKT30DataResultWindow* m_panel = nullptr;
};

class HKT30GraphResultWindow : public HGraphResultWindow {
 public:
  using HGraphResultWindow::HGraphResultWindow;
  // The charts go before the other children: each takes its panel along.
  ~HKT30GraphResultWindow() override { CloseCharts(); }
  const char* GetClassName() const override { return "HKT30GraphResultWindow"; }
  // Both places side by side at the bottom, 200 by 105, panels 105 wide.
  void GetChartPlacements(std::vector<Placement>& out) const override;
  HGraphResultWindowBase* CreateChart(int32_t graphType, int32_t index, const std::vector<Placement>& placements) override;
};
