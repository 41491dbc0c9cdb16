
/*
 * Draws a probe angle as a needle over a half disc with labels, and keeps a temperature label
 * below. Update reads the angle once and passes it to the labels and the drawing; between updates
 * an idle tick refreshes the temperature alone. Labels, chart and patterns are created at first
 * use and then kept, so a pattern is emptied before it is drawn again. The temperature label is
 * also deleted whenever it must not show.
 */
#include "zivudid/component/imaging/views/HBTEEAngleChart.h"

#include <cmath>
#include <cstdio>

#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/component/ultrasys/src/algorithm/HDispModeInfo.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"

// Probe code 0 gives false without asking the front end.
bool FrontEndReportsTeeProbe(int32_t probeCode) { return probeCode != 0 && HFeParamFacade::IsTeeProbe(probeCode); }

float FrontEndProbeTemperature() { return 0.0f; }

namespace {

constexpr uint32_t kChartGray = 0x666666;

struct LabelSpec {
  int32_t x, y, width, height;
  int32_t fontSize;
  uint32_t back, text;
  int32_t hAlign, vAlign;
};

// The pointer comes by reference, so a new label lands in the caller's member. Place, font and
// colours are set only at creation; a later call just shows the label again.
HColorChangableWidget* EnsureLabel(HObject* parent, HColorChangableWidget*& label, const LabelSpec& s) {
  if (!label) {
    label = new HColorChangableWidget(parent, -1, s.x, s.y, s.width, s.height);
    label->SetFontFace("Arial", s.fontSize, 0, 0, 0, 0, 0);
    label->SetBackColor(s.back);
    label->SetTextColor(s.text);
    label->SetTextAlign(s.hAlign, s.vAlign);
  }
  label->SetVisibleFlag(true);
  label->Show();
  return label;
}

constexpr LabelSpec kAngleLabel{0, 0, 90, 20, 24, 0, 0x999999, 1, 1};
constexpr LabelSpec kZeroLabel{0, 20, 12, 20, 16, 0, kChartGray, 0, 1};
constexpr LabelSpec kEndLabel{72, 20, 38, 20, 16, 0, kChartGray, 0, 1};
constexpr LabelSpec kTemperatureLabel{5, 60, 80, 20, 24, 0x999999, 0x010101, 1, 1};

// Adds the line's points to those the pattern already holds, which lets many segments build one
// shape.
void DrawSegment(HBitPattern* pattern, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  HBitPatternExport sink(pattern);
  HLine(x1, y1, x2, y2).Export(&sink, 6);
}

}  // namespace

HBTEEAngleChart::HAngleChart::HAngleChart(HObject* parent, int32_t id, int32_t x, int32_t y,
                                          const HViewImgQuery* proxy)
    : HGraphGroup(parent, id, x, y, kWidth, kHeight), m_proxy(proxy) {}

// Read from the proxy at each call, so the next draw follows an image that has moved; the proxy
// must not be null. An image at (100, 50) that is 640 wide has its centre at (657, 85).
HPoint HBTEEAngleChart::HAngleChart::Centre() const {
  return HPoint(m_proxy->GetRectX() + m_proxy->GetRectWidth() - 83, m_proxy->GetRectY() + 35);
}

// A kept pattern comes back hidden and empty, and the drawing method shows it once it is filled.
// The colour counts only when the pattern is created.
HSinglePtn* HBTEEAngleChart::HAngleChart::Fresh(HSinglePtn* pattern, uint32_t colour) {
  if (pattern) {
    pattern->Hide();
    pattern->SetVisibleFlag(false);
    pattern->ClearPoints();
    return pattern;
  }
  pattern = new HSinglePtn(this, -1, 0, 0, kWidth, kHeight);
  pattern->SetColor(colour);
  pattern->SetVisibleFlag(true);
  return pattern;
}

void HBTEEAngleChart::HAngleChart::Draw(int32_t angle) {
  m_disc = Fresh(m_disc, kChartGray);
  m_needle = Fresh(m_needle, static_cast<uint32_t>(::Layout("Kavrin_B_AXIS_COLOR")));
  DrawHalfDisc();
  DrawNeedle(angle);
}

// The lower half of a disc of radius 30, row by row.
void HBTEEAngleChart::HAngleChart::DrawHalfDisc() {
  const HPoint c = Centre();
  for (int32_t i = 0; i < 30; ++i) {
    // Half the width of row i: 30 at row 0, 24 at row 18 (root of 576) and 7 at row 29 (root of
    // 59, cut). Stopping before 30 keeps the root above zero.
    const auto r = static_cast<int32_t>(std::sqrt(static_cast<double>(900 - i * i)));
    DrawSegment(m_disc, c.x - r, c.y + i, c.x + r, c.y + i);
  }
  m_disc->SetVisibleFlag(true);
  m_disc->Show();
}

// 180 degrees points right, 90 down, 0 left; the needle is two pixels wide.
void HBTEEAngleChart::HAngleChart::DrawNeedle(int32_t angle) {
  const HPoint c = Centre();
  // The casts below cut toward zero. Angle 180 gives theta 0 and a tip 30 pixels to the right;
  // angle 90 gives theta 1.57 and a tip 29 pixels down, as 29.99 is cut to 29.
  const double theta = (180 - angle) * 3.14 / 180;
  const int32_t ex = c.x - static_cast<int32_t>(std::cos(theta) * -30);
  const int32_t ey = c.y - static_cast<int32_t>(std::sin(theta) * -30);
  DrawSegment(m_needle, c.x, c.y, ex, ey);
  DrawSegment(m_needle, c.x + 1, c.y, ex + 1, ey);
  m_needle->SetVisibleFlag(true);
  m_needle->Show();
}

HBTEEAngleChart::HBTEEAngleChart(HObject* parent, int32_t id, int32_t x, int32_t y, const HViewImgQuery* proxy)
    : HGraphGroup(parent, id, x, y, kWidth, kHeight), m_proxy(proxy) {
  SubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
}

void HBTEEAngleChart::OnMail(HMessage& record) {
  if (record.mailId == LOOP_MAIL_IDLE_TICKS) {
    UpdateTemperature();
    return;
  }
  HGraphGroup::OnMail(record);
}

void HBTEEAngleChart::Update() {
  const HMarkImgQuery* marks = MarkQueryOf(m_proxy);
  // Without a mark query the chart is still drawn, at angle 0.
  const int32_t angle = marks ? marks->GetTeeAngle() : 0;
  UpdateLabels(angle);
  UpdateChart(angle);
  UpdateTemperature();
}

void HBTEEAngleChart::UpdateLabels(int32_t angle) {
  EnsureLabel(this, m_zero, kZeroLabel)->SetText("0");
  EnsureLabel(this, m_end, kEndLabel)->SetText("180");
  char text[16];
  std::snprintf(text, sizeof text, "%d", angle);
  EnsureLabel(this, m_angle, kAngleLabel)->SetText(text);
}

void HBTEEAngleChart::UpdateChart(int32_t angle) {
  if (!m_chart) {
    m_chart = new HAngleChart(this, -1, 12, 20, m_proxy);
    m_chart->SetVisibleFlag(true);
    m_chart->Show();
  }
  m_chart->Draw(angle);
}

// With several images the temperature shows only beside the current one.
void HBTEEAngleChart::UpdateTemperature() {
  // A temporary object serves only to send the question; the answer is a pointer carried in the
  // mail's return value. With no answer the label is shown as for a single image.
  HObject asker;
  const auto* mode = reinterpret_cast<const HDispModeInfo*>(
      asker.SendMail(DISP_MODE_CONTEXT_ID, DISP_MODE_MAIL_RECORD, 0, 0));
  if (mode && mode->shown2DCount > 1 && !m_proxy->IsCurrent()) {
    delete m_temperature;
    // Must be reset, because EnsureLabel takes a non-null pointer for a usable label.
    m_temperature = nullptr;
    return;
  }
  char text[32];
  // At least four characters with one decimal: 0 prints as " 0.0C" and 37.5 as "37.5C".
  std::snprintf(text, sizeof text, "%4.1fC", static_cast<double>(FrontEndProbeTemperature()));
  EnsureLabel(this, m_temperature, kTemperatureLabel)->SetText(text);
}
