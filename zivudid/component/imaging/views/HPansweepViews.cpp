/*
 * Draws the curved, ticked scales over a panorama and keeps the parameter rows beside it in step
 * with the image. A mail about the image's view makes the area read the traces again through the
 * wide-view proxy and hand them to the scales, which redraw only for a changed curve. The zoom
 * area joins or leaves the parameter column as the zoom goes on or off, and its notice to the view
 * makes the value area give up or regain its footer. The proxy comes from a dynamic_cast and may
 * be null, so it is tested before values are read.
 */
#include "zivudid/component/imaging/views/HPansweepViews.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "zivudid/component/imaging/image/HImgQueryProxy.h"
#include "zivudid/component/imaging/image/HWVImg.h"
#include "zivudid/component/imaging/views/HImageParameterItem.h"
#include "zivudid/framework/commontool/HShape.h"
#include "zivudid/framework/simulator/HBitPattern.h"

namespace {
// The image's view values and its scale switch move the scales.
constexpr int32_t kScaleChanges[] = {HWVImg::kRotationMail, HWVImg::kZoomMail, HWVImg::kPanMail,
                                     HWVImg::kAxisShownMail};

// Halves round upwards on both sides of zero: 2.5 gives 3 and -2.5 gives -2.
int32_t RoundEnd(double v) { return static_cast<int32_t>(std::floor(v + 0.5)); }

void Stroke(HSinglePtn* pattern, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  HBitPatternExport sink(pattern);
  HLine(x1, y1, x2, y2).Export(&sink, 0);
}
}  // namespace

// ------------------------------------------------------------ the scale

HCurveScale::~HCurveScale() { delete m_pattern; }

// A tick goes to a point that has reached the mark while the next point lies beyond it, so the
// last point never carries one. With scale 2 the span is 5, and the distances 0, 2, 4, 6, 8, 10,
// 12 allow floor(12 / 5) + 1 = 3 ticks, at indexes 0, 3 and 5.
std::vector<int16_t> HCurveScale::TickPoints(const std::vector<int32_t>& distance, float scale) {
  std::vector<int16_t> ticks;
  // Written as a negation so that a NaN scale is refused along with zero and negative ones, before
  // the division.
  if (distance.empty() || !(scale > 0.0F)) return ticks;
  const double d = kTickSpan / static_cast<double>(scale);
  const double most = std::floor(distance.back() / d) + 1;
  // A path shorter than two spans stays bare: with a span of 5, a length of 9 gives 2 here and no
  // ticks.
  if (!(most > 2)) return ticks;
  ticks.push_back(0);
  double t = d;
  for (size_t j = 1; j < distance.size() && static_cast<double>(ticks.size()) < most; ++j)
    if (distance[j - 1] >= t && distance[j] > t) {
      ticks.push_back(static_cast<int16_t>(j - 1));
      t += d;
    }
  if (ticks.size() < 2) ticks.clear();
  return ticks;
}

// Turns the chord by a right angle and brings it to length l. Dividing by the larger of dx and dy
// keeps the slope within 1 and lets a vertical chord through without a division by zero. For the
// chord (3, 4) and l = 8, m is 0.75 and r is 1.25, which gives (-6.4, 4.8).
void HCurveScale::TickHalf(double dx, double dy, double l, double& hx, double& hy) {
  if (std::fabs(dx) < std::fabs(dy)) {
    const double m = dx / dy, r = std::sqrt(m * m + 1);
    hx = -l / r;
    hy = m * l / r;
    return;
  }
  // A chord of no length stands for a level one.
  const double m = dx == 0 ? 0 : dy / dx, r = std::sqrt(m * m + 1);
  hx = -m * l / r;
  hy = l / r;
}

// A negative count, or a null array when there are points, leaves the old curve standing. The
// arrays are copied, so the caller may drop its buffers afterwards, and the copies keep equal
// lengths because drawing uses one index for all three.
void HCurveScale::SetCurve(int32_t count, const int16_t* x, const int16_t* y, const int32_t* distance, float scale) {
  if (count < 0 || (count > 0 && (!x || !y || !distance))) return;
  const auto n = static_cast<size_t>(count);
  if (n == m_x.size() && std::equal(x, x + n, m_x.begin()) && std::equal(y, y + n, m_y.begin()) &&
      std::equal(distance, distance + n, m_distance.begin()))
    return;
  m_x.assign(x, x + n);
  m_y.assign(y, y + n);
  m_distance.assign(distance, distance + n);
  m_scale = scale;
  m_ticks.clear();
  Draw();
}

// The pattern is made anew each time because its box depends on the curve. The box is given
// relative to the area, while the points get the area's left and top added. For x from 10 to 30
// the box starts at 2 and is 37 wide, covering columns 2 to 38.
void HCurveScale::Draw() {
  delete m_pattern;
  m_pattern = nullptr;
  if (m_x.empty()) return;
  const auto [minX, maxX] = std::minmax_element(m_x.begin(), m_x.end());
  const auto [minY, maxY] = std::minmax_element(m_y.begin(), m_y.end());
  // Inclusive of both widened edges: a long tick's end lies on them.
  const int32_t left = *minX - kMargin, top = *minY - kMargin;
  const int32_t width = *maxX + kMargin - left + 1, height = *maxY + kMargin - top + 1;
  if (width <= 0 || height <= 0) return;
  m_pattern = new HSinglePtn(m_area, -1, left, top, width, height);
  m_pattern->SetColor(kColour);
  m_pattern->SetMouseTransparent(true);
  ++m_draws;
  const HRect& at = m_area->GetRect();
  const int32_t ox = at.left, oy = at.top;
  m_pattern->AppendPoint(ox + m_x[0], oy + m_y[0]);
  for (size_t i = 1; i < m_x.size(); ++i) {
    // A step of more than one pixel in either direction would leave a gap, so a line bridges it; a
    // direct neighbour needs only its own pixel.
    if (std::abs(m_x[i] - m_x[i - 1]) > 1 || std::abs(m_y[i] - m_y[i - 1]) > 1)
      Stroke(m_pattern, ox + m_x[i], oy + m_y[i], ox + m_x[i - 1], oy + m_y[i - 1]);
    else
      m_pattern->AppendPoint(ox + m_x[i], oy + m_y[i]);
  }
  DrawTicks();
  // A new pattern takes over the remembered switch, so a redraw does not change whether the scale
  // is seen.
  if (m_shown) m_pattern->Show();
  else m_pattern->Hide();
}

void HCurveScale::DrawTicks() {
  m_ticks = TickPoints(m_distance, m_scale);
  const HRect& at = m_area->GetRect();
  // TickPoints returns either nothing or at least two indexes, so m_ticks[1] exists whenever this
  // loop runs.
  for (size_t k = 0; k < m_ticks.size(); ++k) {
    const auto p = static_cast<size_t>(m_ticks[k]);
    // Across the chord from the tick before (the first: to the next).
    const size_t q = static_cast<size_t>(k == 0 ? m_ticks[1] : m_ticks[k - 1]);
    const double dx = k == 0 ? m_x[q] - m_x[p] : m_x[p] - m_x[q];
    const double dy = k == 0 ? m_y[q] - m_y[p] : m_y[p] - m_y[q];
    double hx = 0, hy = 0;
    TickHalf(dx, dy, k % 5 == 0 ? kLongTick : kShortTick, hx, hy);
    const double px = at.left + m_x[p], py = at.top + m_y[p];
    Stroke(m_pattern, RoundEnd(px + hx), RoundEnd(py + hy), RoundEnd(px - hx), RoundEnd(py - hy));
  }
}

void HCurveScale::Clear() {
  if (m_pattern) m_pattern->Hide();
  delete m_pattern;
  m_pattern = nullptr;
  // The next curve is drawn, whatever it is.
  m_x.clear();
  m_y.clear();
  m_distance.clear();
  m_ticks.clear();
}

void HCurveScale::SetShown(bool on) {
  m_shown = on;
  if (!m_pattern) return;
  if (on) m_pattern->Show();
  else m_pattern->Hide();
}

// ------------------------------------------------------------- the area

HPansweepImageArea::HPansweepImageArea(HObject* parent, int32_t id, const HViewImgQuery* proxy)
    : HImageArea(parent, id, proxy), m_wide(dynamic_cast<const HWVImgQueryProxy*>(ImgQueryProxyOf(proxy))) {
  for (const int32_t change : kScaleChanges) AddInterest(change, GetImgId());
}

HPansweepImageArea::~HPansweepImageArea() {
  for (auto& scale : m_scales) scale.reset();
}

// The scale mails end here; the base class gets only the others.
void HPansweepImageArea::OnMail(HMessage& record) {
  if (std::find(std::begin(kScaleChanges), std::end(kScaleChanges), record.mailId) != std::end(kScaleChanges)) {
    RefreshOverlay();
    return;
  }
  HImageArea::OnMail(record);
}

// With the switch off the scales are destroyed, not just hidden, so switching on again draws them
// from freshly read traces. With it on, a scale must exist before Feed dereferences it, and a new
// one stays hidden until the last loop shows it.
void HPansweepImageArea::RefreshOverlay() {
  if (!m_wide || !m_wide->IsAxisShown()) {
    for (auto& scale : m_scales)
      if (scale) {
        scale->SetShown(false);
        scale.reset();
      }
    return;
  }
  for (int32_t i = 0; i < kScales; ++i) {
    if (!m_scales[i]) m_scales[i] = std::make_unique<HCurveScale>(this);
    Feed(i);
  }
  for (auto& scale : m_scales) scale->SetShown(true);
}

// Relies on RefreshOverlay having tested m_wide and made the scale. A trace that is empty or
// cannot be read clears the scale, so no outdated curve stays on the picture.
void HPansweepImageArea::Feed(int32_t i) {
  HCurveScale& scale = *m_scales[i];
  const int32_t n = m_wide->GetTraceLength(i);
  if (n <= 0) {
    scale.Clear();
    return;
  }
  std::vector<int16_t> x(static_cast<size_t>(n)), y(static_cast<size_t>(n));
  std::vector<int32_t> distance(static_cast<size_t>(n));
  if (!m_wide->GetTrace(i, n, x.data(), y.data(), distance.data())) {
    scale.Clear();
    return;
  }
  // The product sets the tick span: at 0.5 a tick falls every 20 units of distance, at 2 every 5.
  scale.SetCurve(n, x.data(), y.data(), distance.data(), m_wide->GetPixelScale() * m_wide->GetZoomFactor());
}

// ------------------------------------------------------------ the areas

HWVParaArea::HWVParaArea(HObject* parent, int32_t id, const HWVImgQueryProxy* proxy, const HBParaAreaSpec& spec,
                         HDockGraphGroup* dock)
    : HParaArea(parent, id, spec, dock), m_proxy(proxy), m_wvSpec(spec) {
  EnsureValueItem(this, m_frequency, m_wvSpec.frequencyItem, kFrequencyFunction);
  EnsureValueItem(this, m_dynamic, m_wvSpec.drItem, kDynamicFunction);
  EnsureValueItem(this, m_gain, m_wvSpec.gainItem, kGainFunction);
  EnsureValueItem(this, m_frameRate, m_wvSpec.frameRateItem);
  EnsureValueItem(this, m_depth, m_wvSpec.depthItem, kDepthFunction);
  EnsureValueItem(this, m_ip, m_wvSpec.spareItem, kIpFunction);
  // The frame rate is a plain value item without a function id, so it stays out of this list.
  ApplyLiveAccess({m_frequency, m_depth, m_gain, m_dynamic, m_ip}, false);
}

HWVParaArea::~HWVParaArea() {
  for (HImageParameterItem* item : {m_frequency, m_depth, m_gain, m_dynamic, m_ip}) delete item;
  delete m_frameRate;
}

// Rows without an item are skipped. The frame rate is raised by 0.99 and truncated: 24.3 shows as
// 25, while 24.0 stays 24.
void HWVParaArea::RefreshValues() {
  if (!m_proxy) return;
  if (m_frequency) m_frequency->SetText(m_proxy->GetProbeFrqText());
  if (m_depth) m_depth->SetFloatValue(m_proxy->GetDepthValue());
  if (m_gain) m_gain->SetIntValue(m_proxy->GetBGain());
  if (m_dynamic) m_dynamic->SetIntValue(m_proxy->GetBDynamic());
  // A frame rate shows as the whole frames it reaches.
  if (m_frameRate) m_frameRate->SetIntValue(static_cast<int32_t>(m_proxy->GetFrameRate() + 0.99f));
  if (m_ip) m_ip->SetIntValue(m_proxy->GetBIP());
}

// The base class gets no dock group, since this area docks itself later, when the zoom goes on.
HWVZoomParaArea::HWVZoomParaArea(HObject* parent, int32_t id, const HWVImgQueryProxy* proxy,
                                 const HWVZoomParaAreaSpec& spec, HDockGraphGroup* dock)
    : HParaArea(parent, id, spec, nullptr), m_proxy(proxy), m_zoomSpec(spec), m_dock(dock) {
  for (const int32_t change : {HWVImg::kZoomOnChange, HWVImg::kZoomMail}) AddInterest(change, HWVImg::kObjectId);
}

HWVZoomParaArea::~HWVZoomParaArea() {
  if (m_inColumn && m_dock) m_dock->Undock(this);
  delete m_zoom;
}

// The zoom item exists only while the image is zoomed, and m_inColumn remembers the last state
// told to the dock and the parent. Comparing the two makes docking and notifying happen once per
// change, however often this runs.
void HWVZoomParaArea::UpdatePresence() {
  if (m_proxy && m_proxy->IsZoomOn()) {
    if (!m_zoom) EnsureValueItem(this, m_zoom, m_zoomSpec.zoomItem);
  } else {
    delete m_zoom;
    m_zoom = nullptr;
  }
  if (m_zoom && !m_inColumn) {
    if (m_dock) m_dock->Dock(this);
    NotifyParent(HBImageView::kFooterNotify, 0, 1);
    m_inColumn = true;
    Show();
  } else if (!m_zoom && m_inColumn) {
    m_inColumn = false;
    Hide();
    if (m_dock) m_dock->Undock(this);
    NotifyParent(HBImageView::kFooterNotify, 0, 0);
  }
}

void HWVZoomParaArea::RefreshValues() {
  UpdatePresence();
  if (m_zoom && m_proxy) m_zoom->SetFloatValue(m_proxy->GetZoomFactor() * m_proxy->GetZoomFactor());
}

void HWVZoomParaArea::OnMail(HMessage& record) {
  if (record.mailId == HWVImg::kZoomOnChange || record.mailId == HWVImg::kZoomMail) {
    RefreshValues();
    return;
  }
  HParaArea::OnMail(record);
}

// ------------------------------------------------------------- the view

HPansweepImageView::HPansweepImageView(HObject* parent, int32_t id, const HPansweepImageViewLayout& layout,
                                       int32_t imageId)
    : HLayoutImageView<HPansweepImageViewLayout>(parent, id, layout, imageId),
      m_wide(dynamic_cast<const HWVImgQueryProxy*>(ImgQueryProxyOf(GetProxy()))) {}

HImageArea* HPansweepImageView::CreateImageArea() { return new HPansweepImageArea(this, -1, GetProxy()); }

void HPansweepImageView::DockDecorations(HDockGraphGroup* dock) {
  HPansweepImageViewLayout& layout = MutableLayout();
  if (layout.bParams.visible) {
    m_area = new HWVParaArea(this, -1, m_wide, layout.bParams, dock);
    m_area->RefreshValues();
    m_area->Show();
  }
  if (layout.zoomParams.visible) {
    m_zoomArea = new HWVZoomParaArea(this, -1, m_wide, layout.zoomParams, dock);
    // This may dock the zoom area and notify the view at once if the image is already zoomed, so
    // m_area is set up before it. The area shows itself when it joins the column, hence no Show
    // here.
    m_zoomArea->RefreshValues();
  }
}

// Data 1 says the zoom area has joined and hides the footer; 0 brings it back.
void HPansweepImageView::OnChildNotify(HChildMessage& record) {
  if (record.mailId != HBImageView::kFooterNotify) {
    HLayoutImageView<HPansweepImageViewLayout>::OnChildNotify(record);
    return;
  }
  HBParaAreaSpec& values = MutableLayout().bParams;
  values.ShowFooter(record.data == 0);
  // The value area holds its own copy of the spec, so the new height must be handed to it, after
  // ShowFooter has run.
  if (m_area) m_area->SetHeight(values.totalHeight);
}
