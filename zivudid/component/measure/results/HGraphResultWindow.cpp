/*
 * Turns measurement results that arrive by mail into at most two small charts and keeps a record
 * for each place. OnGraphResult finds a chart by measurement id, then creates, refreshes or
 * deletes one. A chart takes its curve in one pass: the raw samples give the statistics, then the
 * same buffer is overwritten with pixel heights and shortened to the chart's width. That order
 * must hold, since scaling destroys the raw samples. Painting reads only what this pass prepared.
 */
#include "zivudid/component/measure/results/HGraphResultWindow.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "src/kernel/HMail.h"
#include "zivudid/component/measure/HMeasLayer.h"
#include "zivudid/framework/commontool/HToolkit.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HPainter.h"
#include "zivudid/framework/widgets/HWidgetUIDelegate.h"

namespace {

constexpr uint32_t kAxisColour = 0xC8C8C8;
constexpr uint32_t kBarColour = 0xFAFAFA;
constexpr uint32_t kTextColour = 0xFFFFFF;
constexpr int32_t kRowY[] = {2, 18, 34, 50, 66};

std::string Number(double value, int32_t decimals) {
  char text[32] = {};
  FormatFloat(value, decimals, static_cast<int32_t>(sizeof text), text);
  return text;
}

std::string ChartLabel() { return Translate("Chart_Label:"); }

}  // namespace

// ------------------------------------------------------------------ charts

HGraphResultWindowBase::HGraphResultWindowBase(HObject* parent, int32_t measurementId, int32_t x, int32_t y,
                                               int32_t width, int32_t height, int32_t chartNumber, int32_t valueColumn)
    : HColorChangableWidget(parent, -1, x, y, width, height), m_samples(kMaxSamples, 0),
      m_measurementId(measurementId), m_chartNumber(chartNumber), m_valueColumn(valueColumn) {}

// The count starts at 0, so a call that leaves it alone yields an empty curve. m_count has to be
// set before SetSamples, because FitSamplesToWidth reads it and may lower it.
void HGraphResultWindowBase::TakeCurve(const HMeasValue* value) {
  if (!value || value->type != MEAS_VALUE_INT_ARRAY) return;
  int32_t count = 0;
  value->GetIntArray(&count, m_samples.data(), kMaxSamples);
  m_count = std::clamp(count, 0, kMaxSamples);
  SetSamples(m_count, GetWidth(), GetHeight());
}

void HGraphResultWindowBase::FitSamplesToWidth(int32_t width) {
  if (width <= 0 || width >= m_count) return;
  const float f = static_cast<float>(width) / static_cast<float>(m_count);
  std::vector<int32_t> points(static_cast<size_t>(width), 0);
  int32_t begin = 0;
  for (int32_t i = 0; i < width; ++i) {
    // The last run goes to the end of the curve, so rounding can't drop the final samples.
    int32_t end = i == width - 1 ? m_count
                                 : static_cast<int16_t>(static_cast<float>(i + 1) / f + 0.5f);
    end = std::clamp(end, begin, m_count);
    int64_t sum = 0;
    for (int32_t k = begin; k < end; ++k) sum += m_samples[static_cast<size_t>(k)];
    // A run that rounding left empty repeats the sample it stands on.
    points[static_cast<size_t>(i)] = end > begin ? static_cast<int32_t>(sum / (end - begin))
                                                 : m_samples[static_cast<size_t>(std::min(begin, m_count - 1))];
    begin = end;
  }
  // The buffer keeps its full size and old values remain behind the new end, so readers must stop
  // at m_count.
  std::copy(points.begin(), points.end(), m_samples.begin());
  m_count = width;
}

void HGraphResultWindowBase::Paint(HPainter& painter) {
  const int32_t w = GetWidth(), h = GetHeight();
  painter.SetBackColor(GetOwnBackColor());
  painter.FillRect(0, 0, w - 1, h - 1);
  DrawAxes(painter);
  DrawCurve(painter);
  HDelegateFontScope font(painter, this);
  DrawLabels(painter);
}

void HGraphResultWindowBase::DrawAxes(HPainter& painter) {
  const int32_t w = GetWidth(), h = GetHeight();
  painter.SetColor(kAxisColour);
  painter.DrawVLine(0, 0, h - 3);
  painter.DrawHLine(0, w, h - 3);
  DrawTicks(painter, w, static_cast<double>(w) / m_gridParts, h - 3, h);
}

void HGraphResultWindowBase::DrawTicks(HPainter& painter, int32_t width, double step, int32_t top, int32_t bottom) {
  // A step of zero or less would never bring x past the width.
  if (step <= 0) return;
  for (double x = 0; x <= width; x += step) painter.DrawVLine(static_cast<int32_t>(x + 0.5), top, bottom);
}

// Each label ends at the value column, where its value begins; a value too
// wide for the room left of the chart's edge moves left with its label, so
// that it ends at the edge.
void HGraphResultWindowBase::DrawLabels(HPainter& painter) {
  HPainterFont* font = painter.GetFont();
  const auto widthOf = [font](const std::string& text) { return font ? font->GetTextWidth(text.c_str(), -1) : 0; };
  painter.SetColor(kTextColour);
  const std::vector<LabelRow> rows = LabelRows();
  for (size_t i = 0; i < rows.size() && i < std::size(kRowY); ++i) {
    const std::string& label = rows[i].first;
    const std::string& value = rows[i].second;
    // In a chart 230 wide with its value column at 210, a value 12 pixels wide starts at 210, but
    // one 30 pixels wide starts at 229 - 30 = 199, and its label shifts with it.
    const int32_t at = std::min(m_valueColumn, GetWidth() - 1 - widthOf(value));
    painter.DrawText(at - widthOf(label), kRowY[i], label.c_str(), static_cast<int32_t>(label.size()));
    painter.DrawText(at, kRowY[i], value.c_str(), static_cast<int32_t>(value.size()));
  }
}

// The scale squeezes the bars into the width minus the 3 columns at the left: 227 / 230 for a
// width of 230. A width of zero or less gives 0, for which DrawTicks draws nothing.
HHistGraphWindow::HHistGraphWindow(HObject* parent, int32_t measurementId, int32_t x, int32_t y, int32_t width,
                                   int32_t height, int32_t chartNumber, int32_t valueColumn)
    : HGraphResultWindowBase(parent, measurementId, x, y, width, height, chartNumber, valueColumn),
      m_xScale(width > 0 ? static_cast<double>(width - 3) / width : 0.0) {
  m_gridParts = 4;
}

// The samples are bin counts, the bin the grey level.
void HHistGraphWindow::SetSamples(int32_t count, int32_t width, int32_t height) {
  // Say bin 10 holds 1 pixel and bin 12 holds 3: n is 4, weighted 46 and squares 532, so the mean
  // is 11.5, the peak share 3 / 4 = 75 percent, the variance 133 - 132.25 = 0.75 and the deviation
  // about 0.87.
  double n = 0, weighted = 0, squares = 0;
  int32_t maximum = 0;
  for (int32_t i = 0; i < count; ++i) {
    const double c = m_samples[static_cast<size_t>(i)];
    n += c;
    weighted += i * c;
    squares += static_cast<double>(i) * i * c;
    maximum = std::max(maximum, m_samples[static_cast<size_t>(i)]);
  }
  m_n = n;
  m_weighted = weighted;
  // No pixel counted: no statistics, and nothing to scale the bars by.
  m_hasStatistics = n > 0 && maximum > 0;
  if (!m_hasStatistics) {
    m_mean = m_peak = m_sd = 0;
    return;
  }
  m_mean = weighted / n;
  m_peak = maximum / n * 100;
  const double variance = squares / n - m_mean * m_mean;
  // Rounding can leave a tiny negative variance when all pixels share one level, and its root
  // would be NaN.
  m_sd = variance > 0 ? std::sqrt(variance) : 0;
  for (int32_t i = 0; i < count; ++i) {
    int32_t& s = m_samples[static_cast<size_t>(i)];
    // The tallest bin becomes height - 5 pixels: 75 in a chart 80 high, drawn from row 77 up to
    // row 2. Smaller bins are truncated, and one that falls to 0 gets no bar.
    s = static_cast<int32_t>(static_cast<float>(s) / static_cast<float>(maximum) * static_cast<float>(height - 5));
  }
  FitSamplesToWidth(width);
}

// Ticks use the same scale and 3 pixel shift as the bars, so both stay lined up. At a width of 230
// the step is 57.5 * 227 / 230 = 56.75; with 256 bins the ticks at columns 3, 60, 117 and 173 mark
// levels 0, 64, 128 and 192.
void HHistGraphWindow::DrawTicks(HPainter& painter, int32_t width, double step, int32_t top, int32_t bottom) {
  step *= m_xScale;
  if (step <= 0) return;
  for (double x = 3; x <= width; x += step) painter.DrawVLine(static_cast<int32_t>(x + 0.5), top, bottom);
}

void HHistGraphWindow::DrawCurve(HPainter& painter) {
  const int32_t h = GetHeight();
  painter.SetColor(kBarColour);
  for (int32_t i = 0; i < m_count; ++i) {
    const int32_t bar = m_samples[static_cast<size_t>(i)];
    if (bar == 0) continue;
    painter.DrawVLine(static_cast<int32_t>(i * m_xScale + 3 + 0.5), h - 3, h - bar - 3);
  }
}

std::vector<HGraphResultWindowBase::LabelRow> HHistGraphWindow::LabelRows() const {
  std::vector<LabelRow> rows{{ChartLabel(), Number(GetChartNumber(), 0)}};
  const auto value = [this](double v, int32_t decimals) { return m_hasStatistics ? Number(v, decimals) : ""; };
  rows.push_back({Translate("N:"), Number(m_n, 0)});
  rows.push_back({Translate("M:"), value(m_mean, 1)});
  rows.push_back({Translate("MAX:"), m_hasStatistics ? Number(m_peak, 0) + "%" : ""});
  rows.push_back({Translate("SD:"), value(m_sd, 1)});
  return rows;
}

HProfileGraphWindow::HProfileGraphWindow(HObject* parent, int32_t measurementId, int32_t x, int32_t y, int32_t width,
                                         int32_t height, int32_t chartNumber, int32_t valueColumn)
    : HGraphResultWindowBase(parent, measurementId, x, y, width, height, chartNumber, valueColumn) {
  m_gridParts = 16;
}

// The samples are grey levels along the line.
void HProfileGraphWindow::SetSamples(int32_t count, int32_t width, int32_t height) {
  m_hasStatistics = count > 0;
  m_max = 0;
  m_min = 255;
  m_mean = m_sd = 0;
  if (!m_hasStatistics) return;
  int64_t sum = 0;
  for (int32_t i = 0; i < count; ++i) {
    const auto s = static_cast<float>(m_samples[static_cast<size_t>(i)]);
    m_max = std::max(m_max, s);
    m_min = std::min(m_min, s);
    sum += m_samples[static_cast<size_t>(i)];
  }
  m_mean = static_cast<float>(sum) / static_cast<float>(count);
  double squares = 0;
  for (int32_t i = 0; i < count; ++i) {
    const double d = m_samples[static_cast<size_t>(i)] - static_cast<double>(m_mean);
    squares += d * d;
  }
  m_sd = static_cast<float>(std::sqrt(squares / count));
  // A line over black has nothing to scale by: its curve lies on the axis.
  if (m_max <= 0) {
    std::fill(m_samples.begin(), m_samples.begin() + count, 0);
  } else {
    for (int32_t i = 0; i < count; ++i) {
      int32_t& s = m_samples[static_cast<size_t>(i)];
      // The brightest sample reaches height - 3. In a chart 80 high, samples 10, 20 and 30 become
      // 25, 51 and 77, which DrawCurve puts on rows 52, 26 and 0.
      s = static_cast<int32_t>(static_cast<float>(s) / m_max * static_cast<float>(height - 3));
    }
  }
  FitSamplesToWidth(width);
}

void HProfileGraphWindow::DrawCurve(HPainter& painter) {
  const int32_t h = GetHeight();
  painter.SetColor(kAxisColour);
  for (int32_t i = 0; i < m_count; ++i) painter.DrawPoint(i, h - m_samples[static_cast<size_t>(i)] - 3);
}

std::vector<HGraphResultWindowBase::LabelRow> HProfileGraphWindow::LabelRows() const {
  const auto value = [this](double v, int32_t decimals) { return m_hasStatistics ? Number(v, decimals) : ""; };
  return {{ChartLabel(), Number(GetChartNumber(), 0)},
          {Translate("Gmax:"), value(m_max, 0)},
          {Translate("Gmin:"), value(m_min, 0)},
          {Translate("Gmean:"), value(m_mean, 1)},
          {Translate("Gsd:"), value(m_sd, 1)}};
}

// ------------------------------------------------------------------- group

HGraphResultWindow::HGraphResultWindow(HObject* parent, int32_t id, int32_t x, int32_t y) : HGraphGroup(parent, id, x, y) {
  // OnGraphResult matches kept records by place, so both slots need their place numbers before the
  // first mail; otherwise nothing would be remembered.
  m_remembered[0].place = 1;
  m_remembered[1].place = 2;
  SubscribeMail(MEAS_MAIL_GRAPH_RESULT, ANY_SENDER);
}

HGraphResultWindow::~HGraphResultWindow() = default;

void HGraphResultWindow::OnMail(HMessage& record) {
  if (record.mailId == MEAS_MAIL_GRAPH_RESULT && record.data)
    OnGraphResult(*reinterpret_cast<const HMeasGraphResultGroup*>(record.data));
  else if (record.mailId == MEAS_MAIL_RESULT_GROUPS && record.param == kTakeAssignedResults && record.data)
    CollectResults(*reinterpret_cast<std::vector<HMeasGraphResultGroup>*>(record.data));
}

// The pointer must be cleared, because OnGraphResult and SetChartColour test it before use.
// Callers must pass 0 or 1.
void HGraphResultWindow::DeleteChart(int32_t index) {
  delete m_charts[index];
  m_charts[index] = nullptr;
}

void HGraphResultWindow::CloseCharts() {
  DeleteChart(0);
  DeleteChart(1);
}

void HGraphResultWindow::SetChartColour(uint32_t colour) {
  // Kept for charts made later, which get it in ShowNewChart.
  m_colour = colour;
  for (HGraphResultWindowBase* chart : m_charts)
    if (chart) chart->SetBackColor(colour);
}

void HGraphResultWindow::CollectResults(std::vector<HMeasGraphResultGroup>& out) const {
  out.push_back(m_remembered[0]);
  out.push_back(m_remembered[1]);
}

void HGraphResultWindow::GetChartPlacements(std::vector<Placement>& out) const {
  out.push_back({200, 70, 230, 80, 210});
  out.push_back({500, 70, 230, 80, 210});
}

HGraphResultWindowBase* HGraphResultWindow::CreateChart(int32_t graphType, int32_t index,
                                                        const std::vector<Placement>& placements) {
  if (index < 0 || index > 1 || static_cast<size_t>(index) >= placements.size()) return nullptr;
  if (graphType != HMeasGraphResultGroup::kHistogram && graphType != HMeasGraphResultGroup::kProfile)
    return m_charts[index];
  // Both early exits come before this, so a refused index or type never costs the existing chart.
  // The new chart has measurement id 0 until ShowNewChart sets it.
  DeleteChart(index);
  const Placement& p = placements[static_cast<size_t>(index)];
  if (graphType == HMeasGraphResultGroup::kHistogram)
    m_charts[index] = new HHistGraphWindow(this, 0, p.x, p.y, p.width, p.height, index + 1, p.valueColumn);
  else
    m_charts[index] = new HProfileGraphWindow(this, 0, p.x, p.y, p.width, p.height, index + 1, p.valueColumn);
  return m_charts[index];
}

void HGraphResultWindow::UpdateChart(HGraphResultWindowBase& chart, const HMeasValue* value) {
  chart.TakeCurve(value);
  chart.Draw();
}

void HGraphResultWindow::ShowNewChart(const HMeasGraphResultGroup& record) {
  // GetChartPlacements and CreateChart are virtual, so a derived group decides where charts stand
  // and which classes they are. Id, colour and curve are set before Show, so the chart appears
  // complete; without the id, later records could not find it.
  std::vector<Placement> placements;
  GetChartPlacements(placements);
  HGraphResultWindowBase* chart = CreateChart(record.graphType, record.place - 1, placements);
  if (!chart) return;
  chart->SetBackColor(m_colour);
  chart->SetMeasurementId(record.measurementId);
  chart->TakeCurve(record.value.get());
  chart->Show();
}

void HGraphResultWindow::OnGraphResult(const HMeasGraphResultGroup& record) {
  // Only the two places are drawn.
  if (record.place != 1 && record.place != 2) return;
  // The search goes by measurement id, not by place. A record of another measurement for an
  // occupied place therefore finds nothing and, if it is to be shown, replaces the chart there.
  int32_t found = -1;
  for (int32_t i = 0; i < 2 && found < 0; ++i)
    if (m_charts[i] && m_charts[i]->GetMeasurementId() == record.measurementId) found = i;
  if (found < 0) {
    if (!record.show) return;
    if (record.graphType != HMeasGraphResultGroup::kHistogram && record.graphType != HMeasGraphResultGroup::kProfile)
      return;
    ShowNewChart(record);
  } else if (record.show) {
    UpdateChart(*m_charts[found], record.value.get());
  } else {
    DeleteChart(found);
  }
  // The early returns above skip this: a hide record for a measurement without a chart leaves the
  // remembered record as it was, while a hide that closed a chart is remembered.
  for (HMeasGraphResultGroup& kept : m_remembered)
    if (kept.place == record.place) kept = record;
}
