/*
 * Supplies a variant of the chart group whose statistics appear in a separate panel next to the
 * chart. The base group still handles the mail and calls the overridden GetChartPlacements and
 * CreateChart; the charts made there create and own their panels. Curves and axes are drawn by the
 * base classes. The overridden DrawLabels, the last step of a chart's Paint, refills the panel's
 * rows from the statistics and then shows and draws the panel, so its figures are as fresh as the
 * chart's last paint.
 */
#include "zivudid/component/measure/results/HKT30GraphResultWindow.h"

#include <algorithm>
#include <cstring>

#include "zivudid/framework/commontool/HToolkit.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HPainter.h"
#include "zivudid/framework/widgets/HWidgetUIDelegate.h"

namespace {
constexpr int32_t kPanelGap = 5, kProfileSecondGap = 2;

void CopyCut(std::array<char, SResultData::kTextSize>& to, const std::string& from) {
  // One byte stays free for the terminator, so a text of 70 bytes is cut to 63. The panel's Paint
  // relies on that terminator when it calls strlen.
  const size_t n = std::min(from.size(), to.size() - 1);
  std::memcpy(to.data(), from.data(), n);
  to[n] = '\0';
}

// Chart 1 has its panel to its left; a profile's second chart to its
// right, a histogram's second to its left too; other charts have none.
HKT30DataResultWindow* MakePanel(HObject* parent, bool profile, int32_t x, int32_t y, int32_t width, int32_t height,
                                 int32_t chartNumber, int32_t dataWidth) {
  if (chartNumber != 1 && chartNumber != 2) return nullptr;
  // For x 250, width 200 and a panel 105 wide, the second profile panel starts at 250 + 200 + 2 =
  // 452; the others start at 250 - 105 - 5 = 140.
  const int32_t px = profile && chartNumber == 2 ? x + width + kProfileSecondGap : x - dataWidth - kPanelGap;
  return new HKT30DataResultWindow(parent, px, y, dataWidth, height);
}

void ShowPanel(HKT30DataResultWindow* panel) {
  if (!panel) return;
  panel->Show();
  panel->Draw();
}
}  // namespace

SResultData::SResultData(const std::string& labelText, const std::string& valueText) {
  CopyCut(label, labelText);
  CopyCut(value, valueText);
}

HKT30DataResultWindow::HKT30DataResultWindow(HObject* parent, int32_t x, int32_t y, int32_t width, int32_t height)
    : HColorChangableWidget(parent, -1, x, y, width, height) {}

void HKT30DataResultWindow::AddRow(const std::string& label, double value, int32_t decimals, const char* suffix) {
  char text[32] = {};
  FormatFloat(value, decimals, static_cast<int32_t>(sizeof text), text);
  std::string shown = text;
  if (suffix) shown += suffix;
  m_rows.emplace_back(label, shown);
}

void HKT30DataResultWindow::Paint(HPainter& painter) {
  painter.SetBackColor(0);
  painter.FillRect(0, 0, GetWidth() - 1, GetHeight() - 1);
  painter.SetColor(kTextColour);
  if (m_rows.empty()) return;
  HDelegateFontScope font(painter, this);
  HPainterFont* f = painter.GetFont();
  for (size_t i = 0; i < m_rows.size(); ++i) {
    // The first row starts one step down, so rows stand at 18, 36, 54 and so on; a profile's fifth
    // is at 90 in a panel 105 high.
    const int32_t y = kRowStep + kRowStep * static_cast<int32_t>(i);
    const char* label = m_rows[i].label.data();
    const char* value = m_rows[i].value.data();
    // Every label ends where the values begin.
    const int32_t labelWidth = f ? f->GetTextWidth(label, -1) : 0;
    painter.DrawText(kValueColumn - labelWidth, y, label, static_cast<int32_t>(std::strlen(label)));
    painter.DrawText(kValueColumn, y, value, static_cast<int32_t>(std::strlen(value)));
  }
}

HKT30HistGraphWindow::HKT30HistGraphWindow(HObject* parent, int32_t measurementId, int32_t x, int32_t y, int32_t width,
                                           int32_t height, int32_t chartNumber, int32_t dataWidth)
    : HHistGraphWindow(parent, measurementId, x, y, width, height, chartNumber, dataWidth),
      m_panel(MakePanel(parent, false, x, y, width, height, chartNumber, dataWidth)) {}

// The panel is a child of the chart's parent, not of the chart, so the chart has to delete it
// itself.
HKT30HistGraphWindow::~HKT30HistGraphWindow() { delete m_panel; }

void HKT30HistGraphWindow::DrawLabels(HPainter&) {
  if (!m_panel) return;
  // No chart number row: the histogram's panel starts with the count.
  m_panel->ClearRows();
  m_panel->AddRow(Translate("N:"), N(), 0);
  m_panel->AddRow(Translate("M:"), Mean(), 1);
  m_panel->AddRow(Translate("MAX:"), PeakShare(), 0, "%");
  m_panel->AddRow(Translate("SD:"), Sd(), 1);
  ShowPanel(m_panel);
}

HKT30ProfileGraphWindow::HKT30ProfileGraphWindow(HObject* parent, int32_t measurementId, int32_t x, int32_t y,
                                                 int32_t width, int32_t height, int32_t chartNumber, int32_t dataWidth)
    : HProfileGraphWindow(parent, measurementId, x, y, width, height, chartNumber, dataWidth),
      m_panel(MakePanel(parent, true, x, y, width, height, chartNumber, dataWidth)) {}

HKT30ProfileGraphWindow::~HKT30ProfileGraphWindow() { delete m_panel; }

void HKT30ProfileGraphWindow::DrawLabels(HPainter&) {
  if (!m_panel) return;
  // Without this the rows would pile up, as DrawLabels runs at each paint of the chart.
  m_panel->ClearRows();
  m_panel->AddRow(Translate("Chart_Label:"), GetChartNumber(), 0);
  m_panel->AddRow(Translate("Gmax:"), Max(), 0);
  m_panel->AddRow(Translate("Gmin:"), Min(), 0);
  m_panel->AddRow(Translate("Gmean:"), Mean(), 1);
  m_panel->AddRow(Translate("Gsd:"), Sd(), 1);
  ShowPanel(m_panel);
}

void HKT30GraphResultWindow::GetChartPlacements(std::vector<Placement>& out) const {
  // Both entries are the same rectangle. The fifth number is the value column in the base group,
  // but here CreateChart passes it on as the panel's width.
  out.push_back({250, 416, 200, 105, 105});
  out.push_back({250, 416, 200, 105, 105});
}

HGraphResultWindowBase* HKT30GraphResultWindow::CreateChart(int32_t graphType, int32_t index,
                                                            const std::vector<Placement>& placements) {
  if (index < 0 || index > 1 || static_cast<size_t>(index) >= placements.size()) return nullptr;
  if (graphType != HMeasGraphResultGroup::kHistogram && graphType != HMeasGraphResultGroup::kProfile)
    return Chart(index);
  // Deleting the old chart also removes its panel, before the new chart makes its own.
  DeleteChart(index);
  const Placement& p = placements[static_cast<size_t>(index)];
  // The cast on one branch gives the conditional a common type; the two chart classes are
  // siblings, and their pointers don't convert to each other.
  HGraphResultWindowBase* chart =
      graphType == HMeasGraphResultGroup::kHistogram
          ? static_cast<HGraphResultWindowBase*>(
                new HKT30HistGraphWindow(this, 0, p.x, p.y, p.width, p.height, index + 1, p.valueColumn))
          : new HKT30ProfileGraphWindow(this, 0, p.x, p.y, p.width, p.height, index + 1, p.valueColumn);
  SetChart(index, chart);
  return chart;
}
