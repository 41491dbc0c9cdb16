#pragma once
// The rotation chart of a transesophageal probe in the B image's top-right
// corner: a needle over a half disc with the angle, the end labels and the
// probe temperature.
#include <cstdint>

#include "zivudid/component/imaging/views/HMarkImgQuery.h"
#include "zivudid/framework/simulator/HBitPattern.h"
#include "zivudid/framework/simulator/HGraphObject.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

// The front end's report on the probe (by its id): a transesophageal probe,
// and the probe's temperature (no sensor here: 0).
bool FrontEndReportsTeeProbe(int32_t probeCode);
float FrontEndProbeTemperature();

class HBTEEAngleChart : public HGraphGroup {
 public:
  static constexpr int32_t kWidth = 110, kHeight = 80;

  // The needle and the half disc, drawn in screen points over the chart.
  class HAngleChart : public HGraphGroup {
   public:
    static constexpr int32_t kWidth = 60, kHeight = 40;
    HAngleChart(HObject* parent, int32_t id, int32_t x, int32_t y, const HViewImgQuery* proxy);
    const char* GetClassName() const override { return "HAngleChart"; }
    using HGraphGroup::Draw;
    void Draw(int32_t angle);
    HSinglePtn* GetHalfDisc() const { return m_disc; }
    HSinglePtn* GetNeedle() const { return m_needle; }
    // The disc's centre: 83 pixels left of the image's right edge, 35 below its top.
    HPoint Centre() const;

   private:
    void DrawHalfDisc();
    void DrawNeedle(int32_t angle);
    HSinglePtn* Fresh(HSinglePtn* pattern, uint32_t colour);

    HSinglePtn* m_disc = nullptr;
    HSinglePtn* m_needle = nullptr;
    const HViewImgQuery* m_proxy;
  };

  HBTEEAngleChart(HObject* parent, int32_t id, int32_t x, int32_t y, const HViewImgQuery* proxy);
  const char* GetClassName() const override { return "HBTEEAngleChart"; }
  void OnMail(HMessage& record) override;
  void Update();

  HAngleChart* GetChart() const { return m_chart; }
  HColorChangableWidget* GetAngleLabel() const { return m_angle; }
  HColorChangableWidget* GetTemperatureLabel() const { return m_temperature; }

 private:
  void UpdateLabels(int32_t angle);
  void UpdateChart(int32_t angle);
  void UpdateTemperature();

  HAngleChart* m_chart = nullptr;
  HColorChangableWidget* m_zero = nullptr;
  HColorChangableWidget* m_end = nullptr;
  HColorChangableWidget* m_angle = nullptr;
  HColorChangableWidget* m_temperature = nullptr;
  const HViewImgQuery* m_proxy;
};
