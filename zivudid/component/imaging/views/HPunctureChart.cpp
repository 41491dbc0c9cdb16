/*
 * Draws puncture guide lines over an image area as rows of evenly spaced dots. Refresh deletes the
 * old lines and, if the proxy has a bracket and shows the guide, has DrawAll choose one channel or
 * all of them. For each channel ComputeGuideLine gathers factors and picture size in centimetres,
 * ComputeGuideLineWalk turns them into a start, a step and a dot count, and DrawGuideLine follows
 * that walk and creates the dots. Labelled dots wait for a hover countdown driven by the loop's
 * idle ticks and then show their distance. The chart keeps one line per channel and deletes it
 * itself.
 */
#include "zivudid/component/imaging/views/HPunctureChart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "zivudid/component/imaging/dispmode/HCoordiConvert.h"
#include "zivudid/component/imaging/image/HImgQueryProxy.h"
#include "zivudid/component/imaging/presets/HPunctureSpec.h"
#include "src/kernel/HLoopMails.h"
#include "zivudid/framework/simulator/HPainter.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

namespace {

// Radians as the bracket's angles are turned into them, and their sine,
// cosine and tangent, each in double and kept as float.
float Radians(float degrees) { return static_cast<float>(static_cast<double>(degrees) * 3.1415926 / 180.0); }
float Sin(float rad) { return static_cast<float>(std::sin(static_cast<double>(rad))); }
float Cos(float rad) { return static_cast<float>(std::cos(static_cast<double>(rad))); }
float Tan(float rad) { return static_cast<float>(std::tan(static_cast<double>(rad))); }

// The probe codes whose brackets enter from the side.
bool SideEntry(int32_t probeCode) { return probeCode == 153 || probeCode == 143; }

// Steep paths run their count down the depth, flat ones across the width;
// a start beside the picture moves along the path until it is above it.
void CountAndEnter(HGuideLineWalk& w, float folded, float widthCm, float heightCm) {
  // The 45 degree limit picks the larger of the two steps as divisor: for a folded angle within 90
  // degrees either way it is at least 0.7 of the dot step, so the count stays bounded. The added 1
  // counts the starting dot: 30 degrees, height 16 and step 0.4 give 16 / 0.346 + 1, cut to 47.
  const auto rest = static_cast<float>(std::fmod(static_cast<double>(folded), 180.0));
  if (std::fabs(rest) < 45.0f) {
    w.count = static_cast<int32_t>(std::fabs(heightCm / w.depthStep) + 1.0f);
    // A steep path keeps its start even beside the picture; DrawGuideLine leaves out the dots that
    // miss the view.
    return;
  }
  w.count = static_cast<int32_t>(std::fabs(widthCm / w.lateralStep) + 1.0f);
  // A start moving away from the picture would never enter it: the walk
  // is bounded by its own dots.
  for (int32_t i = 0; i < w.count && (w.startLateral < 0.0f || w.startLateral > widthCm); ++i) {
    // Both coordinates move together, which keeps the start on the same path. Distances are later
    // counted from this moved start.
    w.startLateral += w.lateralStep;
    w.startDepth += w.depthStep;
  }
}

// Plain and labelled dot sizes by the guide's dot size.
int32_t PlainDotSize(int32_t size) { return 1 + size; }
// One more than a plain dot: a guide size of 2 gives 4 against 3.
int32_t LabelledDotSize(int32_t size) { return 2 + size; }

}  // namespace

// Centimetres between dots.
float GuideDotStep(float depthShown) { return depthShown < 8.0f ? 0.5f : 0.4f; }
// Dots from one label to the next: 4 steps of 0.5 put labels 2 cm apart, 2 steps of 0.4 put them
// 0.8 cm apart.
int32_t GuideLabelInterval(float depthShown) { return depthShown < 8.0f ? 4 : 2; }

HGuideLineWalk ComputeGuideLineWalk(const HGuideLineInput& in) {
  const float s = GuideDotStep(in.depthShown);
  const float W = in.widthCm, H = in.heightCm;
  const float a = in.angle;
  HGuideLineWalk w;
  if (SideEntry(in.probeCode)) {
    // Side entry starts just inside the right edge and walks left; the lateral factor is not used.
    w.startLateral = W - 0.1f;
    // The depth factor applies at the middle of the width, so the start is worked back from there.
    // With width 4, depth 3 and 45 degrees the path starts at 3 - 2 = 1 and is 3 deep at the
    // middle.
    w.startDepth = in.depth - (W * 0.5f) / Tan(Radians(a));
    float folded = a;
    bool reversed = false;
    // Folding keeps the lateral step pointing left. 120 degrees becomes 60 with the depth step
    // negated, so the path rises; -120 also becomes 60 but goes down.
    if (a > 90.0f) {
      folded = 180.0f - a;
      reversed = true;
    } else if (a < -90.0f) {
      folded = a + 180.0f;
    }
    w.lateralStep = -(s * Sin(Radians(folded)));
    w.depthStep = s * Cos(Radians(folded));
    if (reversed) w.depthStep = -w.depthStep;
    CountAndEnter(w, folded, W, H);
    return w;
  }
  // Within about half a degree of 90 the tangent below would grow without bound. The path is taken
  // as level instead, at the factor's depth, with the fields not set here left at their defaults.
  if (std::fabs(Cos(Radians(a))) < 0.01f) {
    w.startDepth = in.depth;
    w.lateralStep = s;
    w.count = static_cast<int32_t>(std::fabs(W / s) + 1.0f);
    return w;
  }
  // The lateral position at depth 0, measured from the left edge, from which the path reaches the
  // factors' point. With width 4, lateral 0, depth 2 and 45 degrees it is 2 + 2 = 4.
  w.startLateral = Tan(Radians(a)) * in.depth + (W * 0.5f + in.lateral);
  // Turning by 180 degrees keeps the same line but makes the depth step point down: 120 becomes
  // -60.
  const float folded = a > 90.0f ? a - 180.0f : a < -90.0f ? a + 180.0f : a;
  w.lateralStep = -(s * Sin(Radians(folded)));
  w.depthStep = s * Cos(Radians(folded));
  CountAndEnter(w, folded, W, H);
  return w;
}

// The view is twice as wide and high as the dot painted in it, which leaves a margin around the
// dot.
HPunctureChart::HDot::HDot(HObject* line, int32_t x, int32_t y, int32_t r)
    : HRectView(line, -1, x - r + 1, y - r + 1, 2 * r, 2 * r), m_size(r) {
  SetMouseTransparent(true);
}

void HPunctureChart::HDot::Paint(HPainter& painter) {
  painter.SetColor(kColour);
  const int32_t r = m_size, at = r / 2;
  for (int32_t row = 0; row < r; ++row) painter.DrawHLine(at, at + r - 1, at + row);
}

// A null text becomes empty and a longer one is cut to 9 characters. Pass subscribed as true only
// if the tick mail is already subscribed, since Unsubscribe relies on the flag.
HPunctureChart::HTipsDot::HTipsDot(HObject* line, int32_t x, int32_t y, int32_t r, const char* text, bool subscribed)
    : HDot(line, x, y, r), m_text(text ? std::string(text).substr(0, 9) : std::string()), m_subscribed(subscribed) {
  // HDot's constructor lets the mouse pass through; hovering needs it back.
  SetMouseTransparent(false);
}

// The tip's parent is the screen and not this dot, so the dot has to delete it.
HPunctureChart::HTipsDot::~HTipsDot() {
  DropTip();
  Unsubscribe();
}

// The flag pairs each subscription with one cancellation: leaving after the tip has appeared finds
// it already cleared.
void HPunctureChart::HTipsDot::Unsubscribe() {
  if (!m_subscribed) return;
  UnsubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
  m_subscribed = false;
}

void HPunctureChart::HTipsDot::DropTip() {
  delete m_tip;
  m_tip = nullptr;
}

void HPunctureChart::HTipsDot::OnMouseEnter(HMessage& mail) {
  HDot::OnMouseEnter(mail);
  // Entering restarts the full wait, even while a subscription is still running.
  m_countdown = kHoverTicks;
  if (m_subscribed) return;
  SubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
  m_subscribed = true;
}

void HPunctureChart::HTipsDot::OnMouseLeave() {
  HDot::OnMouseLeave();
  DropTip();
  Unsubscribe();
}

void HPunctureChart::HTipsDot::OnMail(HMessage& record) {
  if (record.mailId != LOOP_MAIL_IDLE_TICKS) {
    HDot::OnMail(record);
    return;
  }
  // The loop's tick mail counts the ticks gone by since the last one.
  if (m_countdown > 0) {
    // At least one tick is taken per mail, so the wait also ends when a mail reports zero. With 5
    // left, a mail of 3 leaves 2 and the next one shows the tip.
    m_countdown -= std::max<int32_t>(1, static_cast<int32_t>(record.data));
    if (m_countdown > 0) return;
  }
  // The tip needs no further ticks once the wait is over.
  Unsubscribe();
  HGraphObject* screen = GetScreen();
  HCtrlAbstractFactory* factory = HCtrlAbstractFactory::GetFactory(1);
  if (!m_tip && screen && factory) {
    HPainterFont* font = HPainter::GetDefaultFont();
    const int32_t textWidth = font ? font->GetTextWidth(m_text.c_str(), static_cast<int32_t>(m_text.size())) : 0;
    const HRect& at = GetRect();
    const int32_t r = GetSize();
    m_tip = factory->CreateLabel(screen, -1, at.left + r + 10, at.top + r + 10, textWidth + 10, 20);
    if (m_tip) m_tip->SetText(m_text.c_str());
  }
  if (m_tip) m_tip->Show();
}

HPunctureChart::HPunctureChart(HGraphObject* area, const HBCImgQueryProxy* proxy, HCoordiConvert* converter)
    : HObject(area, kLocalId), m_area(area), m_proxy(proxy), m_converter(converter) {}

HPunctureChart::~HPunctureChart() { ClearAll(); }

// Clearing comes before the test, so a hidden guide or a missing bracket leaves no old lines
// behind.
void HPunctureChart::Refresh() {
  ClearAll();
  if (m_proxy && m_proxy->GetBracket() && m_proxy->IsGuideShown()) DrawAll();
}

void HPunctureChart::ShowAll() {
  for (auto& [channel, line] : m_lines) line->Show();
}

// The map must be emptied with the lines, or DrawGuideLine would reuse a deleted one.
void HPunctureChart::ClearAll() {
  for (auto& [channel, line] : m_lines) delete line;
  m_lines.clear();
}

// Needs a proxy with a bracket, which Refresh checks. With 3 thimbles, selections 0 to 2 draw that
// channel, 3 draws all of them and other values draw nothing.
void HPunctureChart::DrawAll() {
  const HPunctureShelfSpec* bracket = m_proxy->GetBracket();
  const auto n = static_cast<int32_t>(bracket->thimbles.size());
  const int32_t k = bracket->selectedChannel;
  if (k == n) {
    for (int32_t i = 0; i < n; ++i) DrawGuideLine(ComputeGuideLine(i), i);
  } else if (k >= 0 && k < n) {
    DrawGuideLine(ComputeGuideLine(k), k);
  }
}

HGuideLineWalk HPunctureChart::ComputeGuideLine(int32_t channel) const {
  const HPunctureShelfSpec* bracket = m_proxy ? m_proxy->GetBracket() : nullptr;
  if (!bracket || channel < 0 || channel >= static_cast<int32_t>(bracket->thimbles.size())) return {};
  const HPunctureShelfSpec::HThimble& t = bracket->thimbles[static_cast<size_t>(channel)];
  HGuideLineInput in;
  in.lateral = t.factors[HPunctureShelfSpec::HThimble::kLateral].value;
  in.depth = t.factors[HPunctureShelfSpec::HThimble::kDepth].value;
  in.angle = t.factors[HPunctureShelfSpec::HThimble::kAngle].value;
  in.depthShown = m_proxy->GetDepthValue();
  // The shown depth spans this many pixels, which gives the scale for both directions: at display
  // scale 1 and depth 16 a pixel is 1/30 cm, and 600 pixels are 20 cm. A height of zero pixels
  // makes both sizes 0 instead of dividing by it.
  const auto depthPixels = static_cast<int32_t>(m_proxy->GetDisplayScale() * 480.0f);
  const float perPixel = depthPixels > 0 ? in.depthShown / static_cast<float>(depthPixels) : 0.0f;
  in.widthCm = static_cast<float>(m_proxy->GetRectWidth()) * perPixel;
  in.heightCm = static_cast<float>(m_proxy->GetRectHeight()) * perPixel;
  in.probeCode = bracket->probe;
  return ComputeGuideLineWalk(in);
}

void HPunctureChart::DrawGuideLine(const HGuideLineWalk& walk, int32_t channel) {
  const float depthShown = m_proxy->GetDepthValue();
  const float s = GuideDotStep(depthShown);
  const int32_t interval = GuideLabelInterval(depthShown);
  const int32_t size = m_proxy->GetGuideDotSize();
  // A reference into the map: a new channel starts as null, and the assignment below stores its
  // line there.
  HGuideLine*& line = m_lines[channel];
  if (!line) {
    line = new HGuideLine(m_area, m_area->GetWidth(), m_area->GetHeight());
  } else {
    line->DeleteChildren();
  }
  line->Hide();
  const HRect& r = line->GetRect();
  float lateral = walk.startLateral, depth = walk.startDepth, distance = 0.0f;
  for (int32_t j = 0; j < walk.count && m_converter; ++j) {
    HPoint p;
    // The walk is in centimetres, hence the factor of ten to millimetres.
    m_converter->PhysicalToScreenPoint(static_cast<double>(lateral) * 10.0, static_cast<double>(depth) * 10.0, &p);
    // Dots outside the view are skipped, but the sums below still advance, so the labels of later
    // dots stay right.
    if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) {
      const int32_t x = p.x - line->GetX(), y = p.y - line->GetY();
      HDot* dot = nullptr;
      // The first dot, j 0, is labelled 0.00; with interval 4 and step 0.5 the next label is 2.00
      // at j 4.
      if (j % interval != 0) {
        dot = new HDot(line, x, y, PlainDotSize(size));
      } else {
        char text[16];
        std::snprintf(text, sizeof text, "%2.2f", static_cast<double>(distance));
        dot = new HTipsDot(line, x, y, LabelledDotSize(size), text, false);
      }
      dot->Show();
    }
    lateral += walk.lateralStep;
    depth += walk.depthStep;
    distance += s;
  }
  line->Show();
}
