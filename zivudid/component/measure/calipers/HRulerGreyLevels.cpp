#include "zivudid/component/measure/calipers/HRulerGreyLevels.h"

#include "zivudid/component/measure/calipers/HDrawerTrace.h"
#include "zivudid/component/measure/calipers/HEllipseDrawer.h"
#include "zivudid/component/measure/calipers/HRulerListener.h"
#include "zivudid/component/measure/calipers/HTwoAnchorDrawer.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/framework/commontool/HEllipse.h"
#include "zivudid/framework/commontool/HErose.h"

namespace {
constexpr int32_t kGreyProfileMeaning = 16, kGreyLineLengthMeaning = 15;
constexpr int32_t kGreyLevelCount = 256;
}  // namespace

bool HFrozenImageView::Lend() {
  Return();
  HMeasImgInterface* image = GetMeasImgInterfaceHolder().Get();
  if (!image || !image->GetWorkingImage(m_pixels, m_width, m_height) || m_width <= 0 || m_height <= 0 ||
      m_pixels.size() < static_cast<size_t>(m_width) * static_cast<size_t>(m_height)) {
    Return();
    return false;
  }
  return true;
}

void HFrozenImageView::Return() {
  m_pixels.clear();
  m_pixels.shrink_to_fit();
  m_width = m_height = 0;
}

int32_t HFrozenImageView::GreyAt(int32_t x, int32_t y) const {
  if (IsEmpty()) return -1;
  if (x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
  return MeasGreyOfPixel(m_pixels[static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)]);
}

std::vector<int32_t> SampleGreyAlong(const HFrozenImageView& view, HLine line) {
  int32_t count = 0;
  const HPoint* points = line.GetPoints(count);
  std::vector<int32_t> grey;
  for (int32_t i = 0; points && i < count; ++i) grey.push_back(view.GreyAt(points[i].x, points[i].y));
  return grey;
}

std::vector<int32_t> CountGreyHistogram(const HFrozenImageView& view, HShape& shape) {
  std::vector<int32_t> counts(kGreyLevelCount, 0);
  if (view.IsEmpty()) return counts;
  const int16_t* spans = nullptr;
  int32_t values = 0;
  shape.GetSpans(spans, values);
  for (int32_t i = 0; spans && i + 2 < values; i += 3)
    for (int32_t x = spans[i]; x <= spans[i + 1]; ++x) ++counts[static_cast<size_t>(view.GreyAt(x, spans[i + 2]))];
  shape.ReleaseSpans();
  return counts;
}

namespace {
// Hands the ruler's listener the grey-level counts inside the shape.
void SendHistogram(const HRulerStartInfo& request, HShape& shape) {
  if (!request.listener) return;
  HFrozenImageView frame;
  frame.Lend();
  const std::vector<int32_t> counts = CountGreyHistogram(frame, shape);
  frame.Return();
  request.listener->OnRulerCurve(kGreyHistogramMeaning, counts);
}
}  // namespace

void SendGreyHistogram(const HRulerStartInfo& request, HShape& shape) { SendHistogram(request, shape); }

HRulerHistEllipse::HRulerHistEllipse(HObject* parent, HRulerView* view, const HRulerStartInfo& request)
    : HRulerEllipse(parent, view, request) {}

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
  HEllipse copy(shape->Axis1(), shape->Axis2());
  SendHistogram(Request(), copy);
}

HRulerHistTrace::HRulerHistTrace(HObject* parent, HRulerView* view, const HRulerStartInfo& request)
    : HRulerTrace(parent, view, request) {}

// Only the histogram, of the outline joined to its start.
void HRulerHistTrace::FillFinalResults(std::vector<HRulerValue>& set) {
  (void)set;
  const auto* drawer = static_cast<HDrawerTrace*>(GetDrawer());
  const HErose* shape = drawer ? drawer->GetCurrentShape() : nullptr;
  if (!shape || shape->Count() < 3 || !Asks(kGreyHistogramMeaning)) return;
  HErose copy(*shape);
  SendHistogram(Request(), copy);
}

HRulerRectangle::HRulerRectangle(HObject* parent, HRulerView* view, const HRulerStartInfo& request)
    : HSingleShapeDrawerRuler(parent, view, request) {
  auto* drawer = new HRectangleDrawer(this, Marks());
  // A dotted outline.
  drawer->SetDashPattern(1, 1, 1);
  Install(drawer);
}

bool HRulerRectangle::AcceptsSet() { return !Asks(kGreyHistogramMeaning) || !View() || View()->IsImageFrozen(); }

// Only the histogram: a rectangle has no value of its own.
void HRulerRectangle::FillFinalResults(std::vector<HRulerValue>& set) {
  (void)set;
  const auto* drawer = static_cast<HRectangleDrawer*>(GetDrawer());
  if (!drawer || drawer->Line().Start() == drawer->Line().End() || !Asks(kGreyHistogramMeaning)) return;
  HRectangle rectangle = drawer->Rectangle();
  SendHistogram(Request(), rectangle);
}

HRulerProfileLine::HRulerProfileLine(HObject* parent, HRulerView* view, const HRulerStartInfo& request)
    : HRulerLine(parent, view, request) {}

void HRulerProfileLine::FillResults(std::vector<HRulerValue>& set) {
  const auto* d = static_cast<HTwoAnchorDrawer*>(GetDrawer());
  const bool drawn = d && !d->Line().IsEmpty();
  set.push_back({kGreyLineLengthMeaning, 3002, drawn ? d->Line().Length() * GetMmPerPixel() : 0.0f});
}

void HRulerProfileLine::FillFinalResults(std::vector<HRulerValue>& set) {
  FillResults(set);
  const auto* d = static_cast<HTwoAnchorDrawer*>(GetDrawer());
  if (!d || d->Line().IsEmpty() || !Asks(kGreyProfileMeaning) || !Request().listener) return;
  HFrozenImageView frame;
  frame.Lend();
  const std::vector<int32_t> grey = SampleGreyAlong(frame, d->Line());
  frame.Return();
  Request().listener->OnRulerCurve(kGreyProfileMeaning, grey);
}
