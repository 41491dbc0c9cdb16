#pragma once
// The small charts of the measurements whose result is a curve: the
// grey-level histogram of a region (N, mean, peak share, standard deviation)
// and the grey-level profile along a line (maximum, minimum, mean, standard
// deviation). At most two stand on the image, in two fixed places; the group
// (object 2134) makes, updates and closes them on mail 3433 and remembers
// the last record of each place. Application thread only.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "zivudid/component/measure/HMeasResultGroup.h"
#include "zivudid/framework/simulator/HGraphObject.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"


class HGraphResultWindowBase : public HColorChangableWidget {
 public:
  static constexpr int32_t kMaxSamples = 1024;
  // A label and its value text, one row of the chart's texts.
  using LabelRow = std::pair<std::string, std::string>;

  HGraphResultWindowBase(HObject* parent, int32_t measurementId, int32_t x, int32_t y, int32_t width, int32_t height,
                         int32_t chartNumber, int32_t valueColumn);
  const char* GetClassName() const override { return "HGraphResultWindowBase"; }
  void Paint(HPainter& painter) override;

  virtual int32_t GetGraphType() const = 0;
  // Averages runs of samples so that no more than width points remain.
  virtual void FitSamplesToWidth(int32_t width);
  virtual void DrawAxes(HPainter& painter);
  virtual void DrawLabels(HPainter& painter);
  virtual void DrawCurve(HPainter& painter) = 0;
  // Works out the statistics of the curve and scales it to the chart.
  virtual void SetSamples(int32_t count, int32_t width, int32_t height) = 0;
  virtual void DrawTicks(HPainter& painter, int32_t width, double step, int32_t top, int32_t bottom);
  // The texts of the five rows, the chart number's first.
  virtual std::vector<LabelRow> LabelRows() const = 0;

  // Takes the curve of an integer array (at most kMaxSamples of it); any
  // other value, or none, leaves the curve as it was.
  void TakeCurve(const HMeasValue* value);
  int32_t GetMeasurementId() const { return m_measurementId; }
  void SetMeasurementId(int32_t id) { m_measurementId = id; }
  int32_t GetChartNumber() const { return m_chartNumber; }
  int32_t GetValueColumn() const { return m_valueColumn; }
  const std::vector<int32_t>& Samples() const { return m_samples; }
  int32_t SampleCount() const { return m_count; }

 protected:
  std::vector<int32_t> m_samples;  // kMaxSamples, allocated once
  int32_t m_count = 0;
  int32_t m_gridParts = 1;
  // Statistics stand only for a curve that has them (N, a count, a maximum).
  bool m_hasStatistics = false;

 private:
  int32_t m_measurementId;
  int32_t m_chartNumber;
  int32_t m_valueColumn;
};

class HHistGraphWindow : public HGraphResultWindowBase {
 public:
  HHistGraphWindow(HObject* parent, int32_t measurementId, int32_t x, int32_t y, int32_t width, int32_t height,
                   int32_t chartNumber, int32_t valueColumn);
  const char* GetClassName() const override { return "HHistGraphWindow"; }
  int32_t GetGraphType() const override { return HMeasGraphResultGroup::kHistogram; }
  void DrawCurve(HPainter& painter) override;
  void SetSamples(int32_t count, int32_t width, int32_t height) override;
  void DrawTicks(HPainter& painter, int32_t width, double step, int32_t top, int32_t bottom) override;
  std::vector<LabelRow> LabelRows() const override;

  double N() const { return m_n; }
  double Mean() const { return m_mean; }
  double PeakShare() const { return m_peak; }
  double Sd() const { return m_sd; }

 private:
  double m_n = 0, m_mean = 0, m_peak = 0, m_sd = 0, m_weighted = 0;
  double m_xScale;
};

class HProfileGraphWindow : public HGraphResultWindowBase {
 public:
  HProfileGraphWindow(HObject* parent, int32_t measurementId, int32_t x, int32_t y, int32_t width, int32_t height,
                      int32_t chartNumber, int32_t valueColumn);
  const char* GetClassName() const override { return "HProfileGraphWindow"; }
  int32_t GetGraphType() const override { return HMeasGraphResultGroup::kProfile; }
  void DrawCurve(HPainter& painter) override;
  void SetSamples(int32_t count, int32_t width, int32_t height) override;
  std::vector<LabelRow> LabelRows() const override;

  float Max() const { return m_max; }
  float Min() const { return m_min; }
  float Mean() const { return m_mean; }
  float Sd() const { return m_sd; }

 private:
  float m_max = 0, m_min = 0, m_mean = 0, m_sd = 0;
};

class HGraphResultWindow : public HGraphGroup {
 public:
  struct Placement {
    int32_t x, y, width, height, valueColumn;
  };

  HGraphResultWindow(HObject* parent, int32_t id, int32_t x, int32_t y);
  ~HGraphResultWindow() override;
  const char* GetClassName() const override { return "HGraphResultWindow"; }
  void OnMail(HMessage& record) override;

  void CloseCharts();
  void SetChartColour(uint32_t colour);
  // Copies of the two remembered records, place 1 first.
  void CollectResults(std::vector<HMeasGraphResultGroup>& out) const;
  virtual void GetChartPlacements(std::vector<Placement>& out) const;
  // A new chart of a histogram or profile type at the index (0 or 1), in
  // place of the one there; any other type leaves that one.
  virtual HGraphResultWindowBase* CreateChart(int32_t graphType, int32_t index, const std::vector<Placement>& placements);
  void OnGraphResult(const HMeasGraphResultGroup& record);

  HGraphResultWindowBase* Chart(int32_t index) const { return index == 0 || index == 1 ? m_charts[index] : nullptr; }
  const HMeasGraphResultGroup& Remembered(int32_t index) const { return m_remembered[index == 1 ? 1 : 0]; }

 protected:
  void DeleteChart(int32_t index);
  // The chart made for the place (0 or 1); a child.
  void SetChart(int32_t index, HGraphResultWindowBase* chart) { m_charts[index == 1 ? 1 : 0] = chart; }

 private:
  void ShowNewChart(const HMeasGraphResultGroup& record);
  void UpdateChart(HGraphResultWindowBase& chart, const HMeasValue* value);

  HGraphResultWindowBase* m_charts[2] = {nullptr, nullptr};  // children
  HMeasGraphResultGroup m_remembered[2];
  uint32_t m_colour = 0;
};
