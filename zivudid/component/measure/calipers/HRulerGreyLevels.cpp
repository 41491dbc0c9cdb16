/*
 * Reads grey levels and colour codes out of a borrowed copy of the frozen image and hands them on
 * as histograms or line profiles. Each measurement goes the same way: LendFrozenImage fills a
 * HFrozenImageView, a sampling or counting function copies what it needs into a vector,
 * ReturnFrozenImage gives the frame back, and only then does the controller get the curve. The
 * rulers' FillFinalResults methods start this once the shape is complete and the method asks for
 * the curve. The curves go to OnRulerCurve, while lengths and axes go into the result set.
 */
#include "zivudid/component/measure/calipers/HRulerGreyLevels.h"

#include <cmath>

#include "zivudid/component/measure/calipers/HDrawerTrace.h"
#include "zivudid/component/measure/calipers/HEllipseDrawer.h"
#include "zivudid/component/measure/calipers/HBasicControllerInterface.h"
#include "zivudid/component/measure/calipers/HTwoAnchorDrawer.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/framework/commontool/HEllipse.h"
#include "zivudid/framework/commontool/HErose.h"

namespace {
constexpr int32_t kGreyProfileMeaning = 16, kGreyLineLengthMeaning = 15;
constexpr int32_t kGreyLevelCount = 256;
}  // namespace

bool LendFrozenImage(HFrozenImageView& view) {
  // Giving back first keeps a view from holding two borrowings when it is lent to twice.
  ReturnFrozenImage(view);
  HMeasImgInterface* image = GetMeasImgInterfaceHolder().Get();
  // The size test is what WordAt relies on: y * width + x must lie inside the vector for every x
  // and y within the frame. The signs are tested first, since a negative width would turn into a
  // huge size_t.
  if (!image || !image->GetWorkingImage(view.m_pixels, view.m_width, view.m_height) || view.m_width <= 0 ||
      view.m_height <= 0 || view.m_pixels.size() < static_cast<size_t>(view.m_width) * static_cast<size_t>(view.m_height)) {
    // The call may have filled some of the fields before a test failed; clearing them all makes
    // IsEmpty true, which the readers go by.
    ReturnFrozenImage(view);
    return false;
  }
  return true;
}

void ReturnFrozenImage(HFrozenImageView& view) {
  // Runs also when nothing is lent, because LendFrozenImage begins and fails through here.
  if (HMeasImgInterface* image = GetMeasImgInterfaceHolder().Get()) image->ReleaseWorkingImage();
  view.m_pixels.clear();
  // clear() alone keeps the capacity; this asks for the frame's memory to be given up as well.
  view.m_pixels.shrink_to_fit();
  view.m_width = view.m_height = 0;
}

uint32_t HFrozenImageView::WordAt(int32_t x, int32_t y) const {
  if (IsEmpty() || x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
  // Widened before multiplying, so that a large frame cannot overflow 32 bits.
  return m_pixels[static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)];
}

int32_t HFrozenImageView::GreyAt(int32_t x, int32_t y) const {
  if (IsEmpty()) return -1;
  if (x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
  return MeasGreyOfPixel(WordAt(x, y));
}

// Codes wrap round modulo 256, so they are unrolled into the 256 steps that start at d - 128. For
// -64 to 64, c is 0.5 and d is 0: code 200 gives (200 - 128) * 0.5 = 36. For 0 to 128, d is 128:
// code 100 gives (128 + 228 - 128) * 0.5 = 114, where a plain code - 128 would fall below the
// range.
float ConvertColourCode(float low, float high, int32_t code) {
  if (code == 128) return 0.0f;
  const float c = (high - low) / 256.0f;
  const float middle = (low + high) * 0.5f / c + 0.5f;
  // A range without width (or one too narrow for its middle to be counted
  // in steps) has no scale to convert by.
  if (c == 0.0f || !(std::fabs(middle) < 1e9f)) return 0.0f;
  // Must stay below the test above: converting a NaN or a float too large for int32_t is
  // undefined. The test is written negated so that NaN fails it too.
  const auto d = static_cast<int32_t>(middle);
  return static_cast<float>(d + ((code - d) & 0xFF) - 128) * c;
}

float ConvertedPixelAt(const HFrozenImageView& view, HPoint p, float low, float high) {
  // A word of 0x0000C800 holds code 200.
  return ConvertColourCode(low, high, static_cast<int32_t>((view.WordAt(p.x, p.y) >> 8) & 0xFF));
}

namespace {
// Visits the line's raster points in the order GetPoints gives them, one value per point; a line
// without points gives an empty vector.
template <typename Value, typename Sample>
std::vector<Value> SampleAlong(HLine& line, Sample sample) {
  int32_t count = 0;
  const HPoint* points = line.GetPoints(count);
  std::vector<Value> out;
  for (int32_t i = 0; points && i < count; ++i) out.push_back(sample(points[i]));
  return out;
}
}  // namespace

std::vector<float> SampleNibbleAlong(const HFrozenImageView& view, HLine line) {
  // A word of 0x00A00000 gives 10.
  return SampleAlong<float>(line, [&](HPoint p) { return static_cast<float>((view.WordAt(p.x, p.y) >> 20) & 0xF); });
}

std::vector<float> SampleConvertedAlong(const HFrozenImageView& view, HLine line, float low, float high) {
  return SampleAlong<float>(line, [&](HPoint p) { return ConvertedPixelAt(view, p, low, high); });
}

std::vector<int32_t> SampleGreyAlong(const HFrozenImageView& view, HLine line) {
  return SampleAlong<int32_t>(line, [&](HPoint p) { return view.GreyAt(p.x, p.y); });
}

std::vector<int32_t> CountGreyHistogram(const HFrozenImageView& view, HShape& shape) {
  std::vector<int32_t> counts(kGreyLevelCount, 0);
  // GreyAt answers -1 for an empty view, which would index far outside counts; leaving here also
  // comes before any spans are fetched.
  if (view.IsEmpty()) return counts;
  const int16_t* spans = nullptr;
  int32_t values = 0;
  shape.GetSpans(spans, values);
  // Spans come as triples of first x, last x and row, both ends included: 10, 12, 5 counts three
  // pixels of row 5. An incomplete triple at the end is ignored.
  for (int32_t i = 0; spans && i + 2 < values; i += 3)
    for (int32_t x = spans[i]; x <= spans[i + 1]; ++x) ++counts[static_cast<size_t>(view.GreyAt(x, spans[i + 2]))];
  shape.ReleaseSpans();
  return counts;
}

namespace {
// Hands the ruler's listener the grey-level counts inside the shape.
void SendHistogram(HBasicControllerInterface* controller, HShape& shape) {
  if (!controller) return;
  HFrozenImageView frame;
  // The result is not needed: without a frame the view is empty and the controller gets 256 zeros.
  LendFrozenImage(frame);
  const std::vector<int32_t> counts = CountGreyHistogram(frame, shape);
  // The counts are a copy of their own, so the frame can go back before the controller is called.
  ReturnFrozenImage(frame);
  controller->OnRulerCurve(kGreyHistogramMeaning, counts);
}
}  // namespace

int32_t AutoTraceMode(int32_t setting, bool inverted) {
  switch (setting) {
    case 0: return inverted ? 1 : 0;
    case 1: return inverted ? 0 : 1;
    case 2: return 2;
    default: return 0;
  }
}

// The display's turn counts twice: it chooses the mode and is also passed on as it is.
void RequestAutoTrace(int32_t source, int16_t* output, int32_t count, int32_t extra, bool inverted, int32_t setting) {
  if (HMeasImgInterface* image = GetMeasImgInterfaceHolder().Get())
    image->TraceZivudidEnvelope(AutoTraceMode(setting, inverted), source, count, output, extra, inverted);
}

void SendGreyHistogram(HBasicControllerInterface* controller, HShape& shape) { SendHistogram(controller, shape); }

HRulerHistEllipse::HRulerHistEllipse(HObject* parent, HRulerView* view, const HRulerStartInfo& request)
    : HRulerEllipse(parent, view, request) {}

// Takes the base ruler's values in their order and replaces only meanings 7 and 8. With a first
// axis of 10 pixels, a second of 20 and 0.5 mm per pixel, 7 becomes 5 mm and 8 becomes 10 mm.
void HRulerHistEllipse::FillResults(std::vector<HRulerValue>& set) {
  std::vector<HRulerValue> all;
  HRulerEllipse::FillResults(all);
  const auto* drawer = static_cast<HEllipseDrawer*>(GetDrawer());
  const HEllipse* shape = drawer ? drawer->GetCurrentShape() : nullptr;
  for (HRulerValue& v : all) {
    // The axes as drawn, not the longer first.
    if (shape && (v.meaning == 7 || v.meaning == 8))
      v.value = (v.meaning == 7 ? shape->Axis1() : shape->Axis2()).Length() * GetMmPerPixel();
    set.push_back(v);
  }
}

// Only the histogram: the ellipse's values stood while it was drawn.
void HRulerHistEllipse::FillFinalResults(std::vector<HRulerValue>& set) {
  (void)set;
  const auto* drawer = static_cast<HEllipseDrawer*>(GetDrawer());
  const HEllipse* shape = drawer ? drawer->GetCurrentShape() : nullptr;
  if (!shape || shape->IsEmpty() || !Asks(kGreyHistogramMeaning)) return;
  // Counting needs a shape it may change, and the drawer lends its own as const, so a copy is
  // counted.
  HEllipse copy(shape->Axis1(), shape->Axis2());
  SendHistogram(Controller(), copy);
}

HRulerHistTrace::HRulerHistTrace(HObject* parent, HRulerView* view, const HRulerStartInfo& request)
    : HRulerTrace(parent, view, request) {}

// Only the histogram, of the outline joined to its start.
void HRulerHistTrace::FillFinalResults(std::vector<HRulerValue>& set) {
  (void)set;
  const auto* drawer = static_cast<HDrawerTrace*>(GetDrawer());
  const HErose* shape = drawer ? drawer->GetCurrentShape() : nullptr;
  // Fewer than three points enclose no area.
  if (!shape || shape->Count() < 3 || !Asks(kGreyHistogramMeaning)) return;
  HErose copy(*shape);
  SendHistogram(Controller(), copy);
}

HRulerRectangle::HRulerRectangle(HObject* parent, HRulerView* view, const HRulerStartInfo& request)
    : HSingleShapeDrawerRuler(parent, view, request) {
  auto* drawer = new HRectangleDrawer(this, Marks());
  // A dotted outline.
  drawer->SetDashPattern(1, 1, 1);
  Install(drawer);
}

// A rectangle that is not asked for the histogram reads no pixels, so it may be set on a live
// image too.
bool HRulerRectangle::AcceptsSet() { return !Asks(kGreyHistogramMeaning) || !View() || View()->IsImageFrozen(); }

// Only the histogram: a rectangle has no value of its own.
void HRulerRectangle::FillFinalResults(std::vector<HRulerValue>& set) {
  (void)set;
  const auto* drawer = static_cast<HRectangleDrawer*>(GetDrawer());
  // Equal corners mean nothing has been drawn out yet.
  if (!drawer || drawer->Line().Start() == drawer->Line().End() || !Asks(kGreyHistogramMeaning)) return;
  HRectangle rectangle = drawer->Rectangle();
  SendHistogram(Controller(), rectangle);
}

HRulerProfileLine::HRulerProfileLine(HObject* parent, HRulerView* view, const HRulerStartInfo& request)
    : HRulerLine(parent, view, request) {
  // The profile's line stays drawn, whatever the line setting.
  if (auto* d = dynamic_cast<HTwoAnchorDrawer*>(GetDrawer())) d->SetKeepLine(true);
}

// The entry is put in even before there is a line, with length 0.
void HRulerProfileLine::FillResults(std::vector<HRulerValue>& set) {
  const auto* d = static_cast<HTwoAnchorDrawer*>(GetDrawer());
  const bool drawn = d && !d->Line().IsEmpty();
  set.push_back({kGreyLineLengthMeaning, 3002, drawn ? d->Line().Length() * GetMmPerPixel() : 0.0f});
}

void HRulerProfileLine::FillFinalResults(std::vector<HRulerValue>& set) {
  // The length comes first and by itself, so it is reported even when no profile is asked for or
  // no controller listens.
  FillResults(set);
  const auto* d = static_cast<HTwoAnchorDrawer*>(GetDrawer());
  if (!d || d->Line().IsEmpty() || !Asks(kGreyProfileMeaning) || !Controller()) return;
  HFrozenImageView frame;
  LendFrozenImage(frame);
  // Without a frame every sample is -1, so the curve still has one value per raster point.
  const std::vector<int32_t> grey = SampleGreyAlong(frame, d->Line());
  ReturnFrozenImage(frame);
  Controller()->OnRulerCurve(kGreyProfileMeaning, grey);
}
