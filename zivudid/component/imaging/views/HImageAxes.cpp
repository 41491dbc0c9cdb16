/*
 * Turns the depth range of a B image into ticks and labels on the screen. FindDepthRun projects
 * depth 0 and the displayed depth through the converter, ClipRun cuts that run to the image, and
 * the result becomes a scale and a style on an HAxis. PlaceAndDraw then sets the axis rectangle
 * and has DrawScale rebuild the point patterns from the stored state, so line, side, style, scale
 * and keep-clear rectangles must be set before it. The B image axis chooses between a vertical and
 * a horizontal axis by the direction of the run, while the spall axis uses the vertical case along
 * the image's middle.
 */
#include "zivudid/component/imaging/views/HImageAxes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "src/kernel/HUiObjectIds.h"
#include "zivudid/application/UltraSys/Para/HDepth.h"
#include "zivudid/component/imaging/dispmode/HCoordiConvert.h"
#include "zivudid/component/imaging/image/HAMImg.h"
#include "zivudid/component/imaging/image/HImg.h"
#include "zivudid/component/imaging/image/HImgQueryProxy.h"
#include "zivudid/framework/simulator/HBitPattern.h"
#include "zivudid/framework/simulator/HPainter.h"

namespace {

// Axis rectangles stay inside the largest screen the layouts were made for.
constexpr int32_t kMaxAxisRight = 1280;
constexpr int32_t kMaxAxisTop = 1024;
constexpr int32_t kSpallTickLength = 17;
// When no font is bound: about half a "0".
constexpr int32_t kHalfDigitHeight = 8;

int32_t HalfDigitHeight() {
  HPainterFont* font = HPainter::GetDefaultFont();
  return font ? font->GetLineHeight() / 2 : kHalfDigitHeight;
}

int32_t Round(double v) { return static_cast<int32_t>(std::lround(v)); }

// Right and Bottom are the last pixels inside: x 100 and width 200 give 299. The HRects built
// below take x + width instead, one past the last pixel.
struct ImageRect {
  int32_t x, y, width, height;
  int32_t Right() const { return x + width - 1; }
  int32_t Bottom() const { return y + height - 1; }
};

// The image's place on the screen as the converter sees it: the picture
// the geometry describes, wherever it is drawn.
ImageRect RectOf(const HCoordiConvert* c) {
  const HScanGeometry* g = c->GetGeometry();
  return {g->AreaLeft, g->AreaTop, g->AreaWidth, g->AreaHeight};
}

}  // namespace

// ---- axis widget ----


// Glyph pixels drawn at least half covered count.
void AppendAxisText(HSinglePtn& pattern, HPainterFont& font, int32_t x, int32_t y, const std::string& text) {
  // The pen moves by each glyph's advance even when it has no bitmap, so a blank still takes its
  // width. Text ends at its length or at the first NUL, whichever comes first.
  int32_t pen = 0;
  const char* end = text.c_str() + text.size();
  for (const char* p = text.c_str(); p < end && *p; p = font.Next(p)) {
    const HFontGlyphGrids g = font.GetGlyph(p);
    const int32_t bx = x + pen + g.left, by = y + g.top;
    for (int32_t r = 0; g.bitmap && r < g.rows; ++r) {
      const uint8_t* row = g.bitmap + static_cast<intptr_t>(r) * g.pitch;
      // A grey glyph has one byte per pixel; otherwise a byte packs eight pixels with the leftmost
      // in the top bit, so 0x40 in byte 1 is column 9.
      if (g.grays) {
        for (int32_t c = 0; c < g.pitch; ++c)
          if (row[c] >= 128) pattern.AppendPoint(bx + c, by + r);
      } else {
        for (int32_t k = 0; k < g.pitch; ++k)
          for (int32_t bit = 0; bit < 8; ++bit)
            if (row[k] & (0x80u >> bit)) pattern.AppendPoint(bx + 8 * k + bit, by + r);
      }
    }
    pen += g.advance;
  }
}

HAxis::HAxis(HObject* parent, int32_t id, bool vertical) : HGraphGroup(parent, id, 0, 0), m_vertical(vertical) {}

HAxis::~HAxis() { DestroyPatterns(); }

void HAxis::DestroyPatterns() {
  delete m_ticks;
  delete m_labels;
  // DrawScale can return without making new patterns, and the other methods test these pointers,
  // so they must not keep the deleted objects.
  m_ticks = m_labels = nullptr;
}

void HAxis::Show() {
  // Set before the base call because CanShow answers from this flag.
  m_visible = true;
  HGraphGroup::Show();
  if (m_ticks) m_ticks->Show();
  if (m_labels) m_labels->Show();
}

void HAxis::Hide() {
  m_visible = false;
  if (m_ticks) m_ticks->Hide();
  if (m_labels) m_labels->Hide();
  HGraphGroup::Hide();
}

void HAxis::SetTickColor(uint32_t color) {
  // Kept for the patterns the next DrawScale makes, as well as applied to the present ones.
  m_color = color;
  if (m_ticks) m_ticks->SetColor(color);
  if (m_labels) m_labels->SetColor(color);
}

void HAxis::ToPoint(const HEquidistanceScale::HScale& tick, int32_t& x, int32_t& y) const {
  x = m_vertical ? m_line : tick.pixel;
  y = m_vertical ? tick.pixel : m_line;
}

void HAxis::TickGlyph(HSinglePtn& pattern, const HEquidistanceScale::HScale& tick) const {
  int32_t x = 0, y = 0;
  ToPoint(tick, x, y);
  // A minor tick gets half the length, truncated: 9 gives 4. The first point lies on the line
  // itself, so a tick of 4 at x 100 running low covers 100 down to 97.
  const int32_t length = tick.major ? m_spec.tickLength : m_spec.tickLength / 2;
  // Ticks keep the style's side even when DrawScale moves the labels across the line.
  const int32_t step = TowardsLow() ? -1 : 1;
  for (int32_t i = 0; i < length; ++i) {
    if (m_vertical)
      pattern.AppendPoint(x + i * step, y);
    else
      pattern.AppendPoint(x, y + i * step);
  }
}

bool HAxis::IsKeptClear(const HRect& r) const {
  // With no rectangles to keep clear, everything passes.
  return std::none_of(m_keepClear.begin(), m_keepClear.end(), [&r](const HRect& k) { return k.Overlaps(r); });
}

bool HAxis::LabelFor(const HEquidistanceScale::HScale& tick, bool towardsLow, std::string& text, HRect& rect) const {
  HPainterFont* font = HPainter::GetDefaultFont();
  if (!font) return false;
  // Exclusions are tested on the tick's pixel, not on the label's rectangle.
  if (!(tick.major ? m_spec.LabelsMajor() : m_spec.LabelsMinor()) || m_spec.IsExcluded(tick.pixel)) return false;
  text = FormatAxisLabel(tick.value, m_spec.labelFormat);
  const int32_t width = font->GetTextWidth(text.c_str(), static_cast<int32_t>(text.size()));
  const int32_t height = font->GetLineHeight();
  constexpr int32_t kVerticalLabelGap = 17;
  // A vertical axis uses the fixed gap and ignores the style's labelGap.
  const int32_t gap = m_vertical ? kVerticalLabelGap : m_spec.labelGap;
  int32_t x = 0, y = 0;
  ToPoint(tick, x, y);
  if (m_vertical) {
    x = towardsLow ? x - gap - width : x + gap;
    y -= height / 2;
  } else {
    x -= width / 2;
    y = towardsLow ? y - gap - height : y + gap;
  }
  rect = HRect(x, y, x + width, y + height);
  return true;
}

void HAxis::DrawLabel(HSinglePtn& pattern, const HEquidistanceScale::HScale& tick, bool towardsLow) const {
  std::string text;
  HRect r;
  // A label that would stand in another image even on this side is left out.
  if (!LabelFor(tick, towardsLow, text, r) || !IsKeptClear(r)) return;
  AppendAxisText(pattern, *HPainter::GetDefaultFont(), r.left, r.top, text);
}

void HDSpeedAxis::DrawScaleWithZero() {
  // The style keeps the zero line's pixel among those without a label.
  HAxisSpec style = GetSpec();
  for (const HEquidistanceScale::HScale& t : GetScale().ticks)
    if (std::fabs(t.value) < 0.000001f) {
      // The check keeps repeated draws from adding the same pixel again. The changed copy must be
      // stored before the base draws, since LabelFor reads the axis's own style.
      if (!style.IsExcluded(t.pixel)) style.labelExclusions.push_back({t.pixel, t.pixel});
      break;
    }
  SetSpec(style);
  HAxis::DrawScale();
}

void HAxis::DrawScale() {
  // The old patterns go even when the rectangle is empty, so an axis without a rectangle shows no
  // stale ticks.
  DestroyPatterns();
  const HRect& r = m_axisRect;
  if (r.IsEmpty()) return;
  // A child is placed relative to this group, while its points are given in screen coordinates;
  // only the pattern's origin needs this offset.
  const int32_t ox = GetRect().left, oy = GetRect().top;
  m_ticks = new HSinglePtn(this, -1, r.left - ox, r.top - oy, r.Width(), r.Height());
  m_labels = new HSinglePtn(this, -1, r.left - ox, r.top - oy, r.Width(), r.Height());
  // Labels that would stand in another image send all of them to the other
  // side of the line when fewer stand in one there: one side for the scale.
  auto blocked = [this](bool towardsLow) {
    // Counts the labels that would be lost on one side. Ticks that get no label there do not
    // count.
    int32_t count = 0;
    std::string text;
    HRect label;
    for (const HEquidistanceScale::HScale& tick : m_scale.ticks)
      if (LabelFor(tick, towardsLow, text, label) && !IsKeptClear(label)) ++count;
    return count;
  };
  bool towardsLow = TowardsLow();
  // The comparison is strict, so a tie keeps the style's side. With 5 labels blocked on the left
  // and 2 on the right, all go right and those 2 are left out by DrawLabel.
  if (DrawsLabels() && !m_keepClear.empty() && blocked(!towardsLow) < blocked(towardsLow)) towardsLow = !towardsLow;
  for (const HEquidistanceScale::HScale& tick : m_scale.ticks) {
    int32_t x = 0, y = 0;
    ToPoint(tick, x, y);
    // Just the tick's point on the line is tested, and a tick dropped here loses its label too.
    if (!IsKeptClear(HRect(x, y, x + 1, y + 1))) continue;
    TickGlyph(*m_ticks, tick);
    if (DrawsLabels()) DrawLabel(*m_labels, tick, towardsLow);
  }
  m_ticks->SetColor(m_color);
  m_labels->SetColor(m_color);
  // The patterns are new objects, so the axis's visibility has to be applied to them at each draw.
  if (m_visible) {
    m_ticks->Show();
    m_labels->Show();
  } else {
    m_ticks->Hide();
    m_labels->Hide();
  }
}

// ---- the depth run of an image ----

HImageAxis::HImageAxis(HObject* parent, int32_t id, const HBCImgQueryProxy* proxy, HCoordiConvert* converter,
                       const HBImageViewLayout& layout)
    : HChangeInterestedGraphGroup(parent, id, 0, 0), m_proxy(proxy), m_converter(converter), m_layout(layout) {}

void HImageAxis::OnMail(HMessage& record) {
  // The depth change ends here; other mails go on to the base class.
  if (record.mailId == HDepth::kTargetMailId) {
    RefreshScale();
    return;
  }
  HChangeInterestedGraphGroup::OnMail(record);
}

bool HImageAxis::FindDepthRun(const HBCImgQueryProxy* proxy, HCoordiConvert* converter, HDepthRun& run) {
  if (!proxy || !converter) return false;
  const HScanGeometry* g = converter->GetGeometry();
  const double s = converter->PixelsToDistance(1.0);
  // Written as a negated comparison so that NaN is refused as well as zero and negative scales.
  // The middle line taken below needs at least two lines.
  if (!(s > 0) || !std::isfinite(s) || g->LineCount < 2) return false;
  // Depth 0 lies on the first sample of the middle line: how far that is
  // below physical 0, measured on the screen, whichever way the image turns.
  // Both ends go to their nearest pixel. Physical 0 of a phased picture
  // lies above its top row, where the converter's own rounding (which
  // truncates) would move it a pixel down and put depth 0 a pixel high.
  // The distance is the picture's own, taken as it stands unturned and
  // unmirrored: turned or upside down, a tie at half a pixel would round
  // the other way and put depth 0 a pixel off the sample it marks upright.
  HScanGeometry upright = *g;
  upright.FlipX = upright.FlipY = 0;
  upright.RotationDeg = 0;
  HCoordiConvert own(&upright);
  double x0 = 0, y0 = 0;
  // Gives the physical depth of sample 0 on the middle line; its distance on the screen from
  // physical 0 becomes the offset.
  own.ScanToPhysical(g->LineCount * 0.5, 0.0, &x0, &y0);
  // Floor rounds the same way on both sides of zero, which a truncating cast would not: 3.5 goes
  // to 4 and -3.5 to -3.
  const auto nearest = [](double v) { return static_cast<int32_t>(std::floor(v + 0.5001)); };
  double ax = 0, ay = 0, bx = 0, by = 0;
  own.PhysicalToScreen(x0, 0.0, &ax, &ay);
  own.PhysicalToScreen(x0, y0, &bx, &by);
  const int32_t offset = std::max(std::abs(nearest(bx) - nearest(ax)), std::abs(nearest(by) - nearest(ay)));
  // Taking the depth back from whole pixels keeps depth 0 on the pixel grid: 15 pixels at 0.2 mm
  // give 3 mm.
  const double c = s * offset;
  // The image's own depth, or while its record has none, the whole area.
  const double recorded = proxy->GetDepthValue();
  // The recorded depth is in centimetres and the converter works in millimetres, so 16 becomes
  // 160.
  const double depthMm = recorded > 0 ? 10.0 * recorded : g->AreaHeight * s + c;
  double px = 0, py = 0, qx = 0, qy = 0;
  converter->PhysicalToScreen(0.0, c, &px, &py);
  converter->PhysicalToScreen(0.0, c + depthMm, &qx, &qy);
  // The axis follows the direction in which depth moves further on the screen, so a quarter turn
  // gives a horizontal run. Equal distances count as horizontal.
  run.vertical = std::fabs(px - qx) < std::fabs(py - qy);
  run.zero = run.vertical ? py : px;
  run.end = run.vertical ? qy : qx;
  run.mmPerPixel = s;
  run.zeroMm = c;
  return std::isfinite(run.zero) && std::isfinite(run.end);
}

// The first pixel is the end nearer depth 0, so it is greater than the last one when the run goes
// towards low pixels. At 0.2 mm per pixel, a run from 80 to 900 in an image of 100 to 699 gives
// 100, 699 and 50 pixels per centimetre; one from 700 to 100 in 150 to 650 gives 650, 150 and -50.
bool HImageAxis::ClipRun(const HDepthRun& run, int32_t low, int32_t high, int32_t& first, int32_t& last,
                         float& perCm) {
  const double p = run.zero, q = run.end;
  // A run is outside when both ends lie beyond the same bound; one that spans the whole image
  // passes.
  if ((p < low && q < low) || (p > high && q > high)) return false;
  if (p < q) {
    first = Round(std::max<double>(p, low));
    last = Round(std::min<double>(q, high));
    perCm = static_cast<float>(10.0 / run.mmPerPixel);
  } else {
    // Running towards the low pixels, a half pixel goes the run's way too,
    // as it does running up: the run stands as the upright one mirrored.
    const auto towardsLow = [](double v) { return static_cast<int32_t>(std::ceil(v - 0.5)); };
    // A tie goes down here: 412.5 becomes 412, where Round would give 413.
    first = towardsLow(std::min<double>(p, high));
    last = towardsLow(std::max<double>(q, low));
    perCm = static_cast<float>(-10.0 / run.mmPerPixel);
  }
  return true;
}

// Works out and stores the scale but draws nothing; the caller follows a true result with
// PlaceAndDraw. On false the axis is left as it was, so the caller has to hide it.
bool HImageAxis::ScaleVertical(HAxis* axis, int32_t lineX) {
  HDepthRun run;
  if (!FindDepthRun(m_proxy, m_converter, run) || !run.vertical) return false;
  const ImageRect r = RectOf(m_converter);
  int32_t first = 0, last = 0;
  float perCm = 0;
  if (!ClipRun(run, r.y, r.Bottom(), first, last, perCm)) return false;
  axis->SetLine(lineX);
  double x = 0, y = 0;
  m_converter->ScreenToPhysical(lineX, first, &x, &y);
  // The value in centimetres at the first visible pixel, which is not 0 when zooming cuts off the
  // top: a physical depth of 23 mm with depth 0 at 3 mm starts the scale at 2.0.
  const auto start = static_cast<float>((y - run.zeroMm) / 10.0);
  // Both end pixels count, and the sign of perCm is dropped because it only tells the direction:
  // 100 to 699 at 50 pixels per centimetre is 600 / 50 = 12 cm.
  const float span = static_cast<float>(std::abs(last - first) + 1) / std::fabs(perCm);
  const HTickSpacing spacing = SelectScaleStep(span, m_layout.depthAxis.demarcation);
  HAxisSpec style = axis->GetSpec();
  style.sideFlip = m_layout.depthAxis.optionC;
  style.tickLength = m_layout.depthAxis.sizeA;
  // No label right on the image's top edge.
  style.labelExclusions = {{r.y, r.y + HalfDigitHeight()}};
  axis->SetSpec(style);
  HEquidistanceScale scale;
  scale.Set(first, last, start, 0.0f, perCm, spacing.interval, spacing.period);
  axis->SetScale(scale);
  return true;
}

void HImageAxis::PlaceAndDraw(HAxis* axis, const HRect& rect) {
  // DrawScale sizes its patterns from this rectangle. The call is virtual, so the spall axis adds
  // its marker here.
  axis->SetAxisRect(rect);
  axis->DrawScale();
}

// ---- depth axis ----

HBImageAxis::HBImageAxis(HObject* parent, int32_t id, const HBCImgQueryProxy* proxy, HCoordiConvert* converter,
                         const HBImageViewLayout& layout)
    : HImageAxis(parent, id, proxy, converter, layout) {
  RebuildAxes();
}

HBImageAxis::~HBImageAxis() {
  delete m_vertical;
  m_vertical = nullptr;
  delete m_horizontal;
  m_horizontal = nullptr;
}

// The new axes have no scale, rectangle or patterns, so nothing is drawn until the next
// RefreshScale. Pointers taken earlier from the axis getters are no longer valid after this.
void HBImageAxis::RebuildAxes() {
  delete m_horizontal;
  delete m_vertical;
  m_horizontal = new HHorizontalAxis(this, -1);
  m_vertical = new HVerticalAxis(this, -1);
  m_horizontal->Show();
  m_vertical->Show();
}

void HBImageAxis::SetLayout(const HBImageViewLayout& layout) {
  m_layout = layout;
  RebuildAxes();
}

// A run is either vertical or horizontal and the update for the other direction hides its axis, so
// at most one stays shown.
void HBImageAxis::RefreshScale() {
  UpdateHorizontalAxis();
  UpdateVerticalAxis();
}

HRect HBImageAxis::VerticalAxisRect() const {
  const ImageRect r = RectOf(m_converter);
  const HImageAxisLayout& a = m_layout.depthAxis;
  const int32_t tick = a.sizeA;
  int32_t left = 0, right = 0;
  // With placement set, optionC turns the ticks to the right of the line, so the rectangle starts
  // on the line; without it they run left and the room is there. For an image at 100, leftOffset
  // -5 and tick 10, the line is at 95 and the rectangle 95 to 147 or 55 to 137.
  if (a.placement && a.optionC) {
    left = r.x + a.leftOffset;
    right = r.x + a.leftOffset + tick + 42;
  } else if (a.placement) {
    left = r.x + a.leftOffset - tick - 30;
    right = r.x + a.leftOffset + 42;
  } else {
    left = r.Right() + a.rightOffset - 42;
    right = r.Right() + a.rightOffset + tick + 30;
  }
  // Ten pixels are added above and below the image, room for labels centred on ticks at its ends.
  const int32_t top = std::min(std::max(r.y - 10, 0), kMaxAxisTop);
  return HRect(std::max(left, 0), top, std::min(right, kMaxAxisRight), r.y + r.height + 10);
}

HRect HBImageAxis::HorizontalAxisRect() const {
  const ImageRect r = RectOf(m_converter);
  const int32_t left = std::max(r.x - 10, 0);
  // The width counts from the clamped left edge: an image at 50 and 400 wide gives 40 to 469,
  // while one at 5 gives 0 to 429.
  return HRect(left, r.y, left + r.width + 29, r.y + m_layout.depthAxis.sizeA + m_layout.depthAxis.reserved + 22);
}

std::vector<HRect> HBImageAxis::StripRects() const {
  const ImageRect b = RectOf(m_converter);
  const HRect own(b.x, b.y, b.x + b.width, b.y + b.height);
  std::vector<HRect> strips;
  // The time-line images the layout pairs with this picture, and the
  // anatomical M images, which stand beside a B picture without marking it.
  const int32_t am = HAMImg::kObjectId;
  for (int32_t id : {m_layout.markMImageId, m_layout.markPwImageId, m_layout.markCwImageId, am, am + 1, am + 2, am + 3}) {
    // An id of 0 means no image is paired. An object that is not found or is not an HImg gives
    // null, and is passed over like a hidden image.
    const auto* image = id != 0 ? dynamic_cast<const HImg*>(FindObjectById(id)) : nullptr;
    if (!image || !image->IsShown()) continue;
    const HRect r(image->GetRectX(), image->GetRectY(), image->GetRectX() + image->GetRectWidth(),
                  image->GetRectY() + image->GetRectHeight());
    // A strip lies beside the picture, never over it.
    if (r.Width() > 0 && r.Height() > 0 && !r.Overlaps(own)) strips.push_back(r);
  }
  return strips;
}

void HBImageAxis::UpdateVerticalAxis() {
  const HImageAxisLayout& a = m_layout.depthAxis;
  const ImageRect r = RectOf(m_converter);
  // The line stands off the left edge or the right edge of the image, and the side set below must
  // match this choice.
  const int32_t lineX = a.placement ? r.x + a.leftOffset : r.Right() + a.rightOffset;
  m_vertical->SetSide(a.placement ? 1 : 0);
  if (!ScaleVertical(m_vertical, lineX)) {
    m_vertical->Hide();
    return;
  }
  // The strips are looked up at each update, since images may have been shown, hidden or moved
  // since the last draw.
  m_vertical->SetKeepClear(StripRects());
  PlaceAndDraw(m_vertical, VerticalAxisRect());
  // Brings the axis back after an update that had hidden it.
  if (!m_vertical->IsShownFlag()) m_vertical->Show();
}

void HBImageAxis::UpdateHorizontalAxis() {
  HDepthRun run;
  const ImageRect r = RectOf(m_converter);
  int32_t first = 0, last = 0;
  float perCm = 0;
  // The order matters: FindDepthRun fills the run that the next two tests read, and ClipRun sets
  // the pixels used below.
  if (!FindDepthRun(m_proxy, m_converter, run) || run.vertical ||
      !ClipRun(run, r.x, r.Right(), first, last, perCm)) {
    m_horizontal->Hide();
    return;
  }
  const int32_t lineY = r.y + m_layout.depthAxis.reserved;
  m_horizontal->SetLine(lineY);
  m_horizontal->SetSide(1);
  double x = 0, y = 0;
  // Depth is the physical y even though the axis lies across the screen, because the image is
  // turned and not its coordinates.
  m_converter->ScreenToPhysical(first, lineY, &x, &y);
  auto start = static_cast<float>((y - run.zeroMm) / 10.0);
  // A start within a thousandth of a millimetre of 0 is conversion noise, and is made exactly 0
  // before the ticks are counted from it.
  if (std::fabs(start) < 1e-4f) start = 0;
  const float span = static_cast<float>(std::abs(last - first) + 1) / std::fabs(perCm);
  // The step comes from the lateral axis's layout, but the side flip and tick length below come
  // from the depth axis's.
  const HTickSpacing spacing = SelectScaleStep(span, m_layout.lateralAxis.demarcation);
  HAxisSpec style = m_horizontal->GetSpec();
  style.sideFlip = m_layout.depthAxis.optionD;
  style.tickLength = m_layout.depthAxis.sizeB;
  m_horizontal->SetSpec(style);
  HEquidistanceScale scale;
  scale.Set(first, last, start, 0.0f, perCm, spacing.interval, spacing.period);
  m_horizontal->SetScale(scale);
  m_horizontal->SetKeepClear(StripRects());
  PlaceAndDraw(m_horizontal, HorizontalAxisRect());
  if (!m_horizontal->IsShownFlag()) m_horizontal->Show();
}

// ---- spall axis ----

HSpallAxis::HSpallAxis(HObject* parent, int32_t id) : HAxis(parent, id, true) {
  HAxisSpec style;
  style.flags[0] = false;
  style.flags[1] = true;
  style.flags[2] = false;
  style.flags[3] = false;
  style.flags[4] = false;
  style.tickLength = kSpallTickLength;
  style.sideFlip = true;
  SetSpec(style);
  SetTickColor(kColor);
}

HSpallAxis::~HSpallAxis() { delete m_marker; }

// Draws a five-point cross centred on the line, the same for major and minor ticks.
void HSpallAxis::TickGlyph(HSinglePtn& pattern, const HEquidistanceScale::HScale& tick) const {
  int32_t x = 0, y = 0;
  ToPoint(tick, x, y);
  pattern.AppendPoint(x, y - 1);
  pattern.AppendPoint(x - 1, y);
  pattern.AppendPoint(x, y);
  pattern.AppendPoint(x + 1, y);
  pattern.AppendPoint(x, y + 1);
}

void HSpallAxis::DrawScale() {
  HAxis::DrawScale();
  delete m_marker;
  const HRect r = GetAxisRect();
  // The marker stands five pixels right of the rectangle's middle: 300 to 400 gives 355.
  const int32_t cx = (r.left + r.right + 10) / 2;
  // The mean works for a scale running either way; 100 and 699 give 399, the half truncated.
  const int32_t cy = static_cast<int32_t>((GetScale().firstPixel + GetScale().lastPixel) * 0.5);
  // The marker goes with the axis: hidden, it stays hidden.
  m_marker = new HSinglePtn(this, -1, cx - 5 - GetRect().left, cy - 5 - GetRect().top, 10, 10);
  // The arms reach four pixels from the centre, so the marker is 9 by 9 within its 10 by 10
  // pattern. The centre is appended on its own, between the arms.
  for (int32_t d = -4; d <= -1; ++d) m_marker->AppendPoint(cx, cy + d);
  for (int32_t d = -4; d <= -1; ++d) m_marker->AppendPoint(cx + d, cy);
  m_marker->AppendPoint(cx, cy);
  for (int32_t d = 1; d <= 4; ++d) m_marker->AppendPoint(cx + d, cy);
  for (int32_t d = 1; d <= 4; ++d) m_marker->AppendPoint(cx, cy + d);
  m_marker->SetColor(kMarkerColor);
  if (IsShownFlag())
    m_marker->Show();
  else
    m_marker->Hide();
}

void HSpallAxis::Show() {
  // Reaches the ticks and labels but not the marker, which keeps its own colour.
  SetTickColor(kColor);
  HAxis::Show();
  if (m_marker) m_marker->Show();
}

void HSpallAxis::Hide() {
  HAxis::Hide();
  if (m_marker) m_marker->Hide();
}

HBSpallAxis::HBSpallAxis(HObject* parent, int32_t id, const HBCImgQueryProxy* proxy, HCoordiConvert* converter,
                         const HBImageViewLayout& layout)
    : HImageAxis(parent, id, proxy, converter, layout), m_clip(0, 0, 1368, 768) {
  RebuildSpallAxis();
}

HBSpallAxis::~HBSpallAxis() {
  delete m_axis;
  m_axis = nullptr;
}

void HBSpallAxis::RebuildSpallAxis() {
  delete m_axis;
  m_axis = new HSpallAxis(this, -1);
  // A new axis starts hidden, so the wanted state is carried over to it.
  if (m_shown)
    m_axis->Show();
  else
    m_axis->Hide();
}

void HBSpallAxis::SetLayout(const HBImageViewLayout& layout) {
  // The layout is read at the next RefreshScale; until then the rebuilt axis has nothing to draw.
  m_layout = layout;
  RebuildSpallAxis();
}

void HBSpallAxis::SetShown(bool shown) {
  m_shown = shown;
  // The refresh applies the flag, and also runs when hiding, so the line and first tick stay
  // current for GetFirstTick.
  RefreshScale();
}

HRect HBSpallAxis::SpallAxisRect() const {
  const ImageRect r = RectOf(m_converter);
  // The rectangle is set off from the line at the image's middle: for an image at 100, 600 wide,
  // rightOffset 0 and sizeA 10, the line is at 400 and the rectangle runs from 376 to 458.
  const int32_t b = r.x + m_layout.depthAxis.rightOffset + r.width / 2 + 18;
  const int32_t top = std::min(std::max(r.y - 10, 0), kMaxAxisTop);
  return HRect(std::max(b - 42, 0), top, std::min(b + m_layout.depthAxis.sizeA + 30, kMaxAxisRight),
               r.y + r.height + 10);
}

void HBSpallAxis::UpdateSpallAxis() {
  const ImageRect r = RectOf(m_converter);
  if (!ScaleVertical(m_axis, r.x + r.width / 2)) {
    // The wanted state in m_shown is untouched, so the axis returns with the next update that
    // finds a scale. The first tick keeps its last value meanwhile.
    m_axis->Hide();
    return;
  }
  PlaceAndDraw(m_axis, SpallAxisRect());
  m_firstTick = m_axis->GetScale().firstPixel;
  if (m_shown)
    m_axis->Show();
  else
    m_axis->Hide();
}

void HBSpallAxis::GetFirstTick(int16_t& x, int16_t& y) const {
  x = static_cast<int16_t>(m_axis->GetLine());
  y = static_cast<int16_t>(m_firstTick);
}

void HBSpallAxis::OnChildNotify(HChildMessage& record) {
  switch (record.mailId) {
    case CALIPER_MAIL_DRAW_BOUNDS:
      // The answer is the address of this object's own rectangle, valid only while the object
      // lives and not to be freed by the receiver.
      record.result = reinterpret_cast<intptr_t>(&m_clip);
      return;
    case CALIPER_MAIL_FLAG_A:
    case CALIPER_MAIL_FLAG_B:
      record.result = 0;
      return;
    default:
      HImageAxis::OnChildNotify(record);
  }
}
