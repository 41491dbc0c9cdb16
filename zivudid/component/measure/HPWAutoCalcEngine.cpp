#include "zivudid/component/measure/HPWAutoCalcEngine.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include "src/kernel/HObject.h"
#include "zivudid/component/measure/calipers/HPWAutoTrace.h"
#include "zivudid/component/measure/calipers/HZivudidTrace.h"

namespace {
HAutoResultsPublisher g_publisher = nullptr;
constexpr float kNoValue = 1e16f;

// The reported items in order: item, unit, the value's place in the
// result, and which shown flag of the user's choice it follows.
struct ItemRow {
  int32_t itemId;
  int32_t unit;
  int32_t value;
  uint8_t HPWParameterValues::*shown;
};
constexpr ItemRow kItems[] = {
    {100136, 5002, HPWAutoResult::PS, &HPWParameterValues::PS},
    {100137, 5002, HPWAutoResult::ED, &HPWParameterValues::ED},
    {100138, 5002, HPWAutoResult::MD, &HPWParameterValues::MD},
    {100139, 5002, HPWAutoResult::TAMAX, &HPWParameterValues::TAMAX},
    {100180, 4002, HPWAutoResult::PPG, &HPWParameterValues::PPG},
    {100140, 4002, HPWAutoResult::MPG, &HPWParameterValues::MPG},
    {100141, 19000, HPWAutoResult::VTI, &HPWParameterValues::VTI},
    {100181, 13000, HPWAutoResult::PI, &HPWParameterValues::PI},
    {100182, 13000, HPWAutoResult::RI, &HPWParameterValues::RI},
    {100183, 13000, HPWAutoResult::SD, &HPWParameterValues::SD},
    {100184, 13000, HPWAutoResult::DS, &HPWParameterValues::DS},
    {100142, 10002, HPWAutoResult::AT, &HPWParameterValues::AT},
    {100143, 10002, HPWAutoResult::DT, &HPWParameterValues::DT},
    {100144, 11000, HPWAutoResult::HR, &HPWParameterValues::HR},
    {112508, 5002, HPWAutoResult::PV, &HPWParameterValues::PV},
};
constexpr int32_t kExtraItem = 100145;
constexpr int32_t kExtraUnit = 12000;

void PublishClear() {
  HObject sender;
  if (g_publisher)
    g_publisher(sender, nullptr);
  else
    sender.PublishMail(MEAS_MAIL_AUTO_RESULTS, 0, 0);
}
}  // namespace

void SetAutoResultsPublisher(HAutoResultsPublisher publisher) { g_publisher = publisher; }

namespace {
// The group stands where the area is on the screen, placed from its layer.
HPoint OriginOf(HObject* layer) {
  const auto* g = dynamic_cast<const HGraphObject*>(layer);
  return g ? HPoint(g->GetX(), g->GetY()) : HPoint(0, 0);
}
}  // namespace

HAuotPWMarkHandler::HAuotPWMarkHandler(HObject* layer, const HRect& area, HPWAutoCalcEngine* engine)
    : HBitPtnGroup(layer, -1, area.left - OriginOf(layer).x, area.top - OriginOf(layer).y,
                   std::max(area.right - area.left, 1), std::max(area.bottom - area.top, 1)),
      m_engine(engine) {
  SetColor(0xfffff7);
}

HAuotPWMarkHandler::~HAuotPWMarkHandler() {
  if (m_engine) m_engine->OnHandlerGone(this);
}

HPWAutoCalcEngine::HPWAutoCalcEngine() { m_definitions.reserve(kDefinitions); }

HPWAutoCalcEngine::~HPWAutoCalcEngine() {
  PublishClear();
  DeleteDrawers();
}

void HPWAutoCalcEngine::ClearGraphics() {
  EraseDrawers();
  PublishClear();
}

void HPWAutoCalcEngine::OnHandlerGone(HAuotPWMarkHandler* handler) {
  if (handler == m_traceHandler) {
    m_traceDrawer.reset();
    m_traceHandler = nullptr;
  }
  if (handler == m_markHandler) {
    m_markDrawer.reset();
    m_markHandler = nullptr;
  }
}

void HPWAutoCalcEngine::DeleteDrawers() {
  m_traceDrawer.reset();
  m_markDrawer.reset();
  for (HAuotPWMarkHandler** h : {&m_traceHandler, &m_markHandler}) {
    if (!*h) continue;
    (*h)->Forget();
    (*h)->Erase();
    delete *h;
    *h = nullptr;
  }
}

void HPWAutoCalcEngine::EraseDrawers() {
  for (HShapeDrawer* d : {static_cast<HShapeDrawer*>(m_traceDrawer.get()), static_cast<HShapeDrawer*>(m_markDrawer.get())}) {
    if (!d) continue;
    for (int32_t i = 0; i < d->ShapePatternCount(); ++i) d->ClearShapePattern(i);
    d->ClearCursorPattern(-1);
  }
}

void HPWAutoCalcEngine::RebuildDrawers() {
  DeleteDrawers();
  if (!m_layer || !m_region) return;
  const HMeasAreaDesc& a = *m_region;
  const HRect area(a.x, a.y, a.x + a.width, a.y + a.height);
  const bool inverted = a.d.inverted != 0;
  // The reader works in screen rows; the region keeps its zero line from its top.
  const int32_t baseline = a.y + a.d.baselineRow;
  const int32_t level = HPWAutoDataReader::ComputeBaselineLevel(inverted, area.top, area.bottom, baseline);
  m_traceHandler = new HAuotPWMarkHandler(m_layer, area, this);
  m_traceDrawer = std::make_unique<HAutoCalcDrawer>(m_traceHandler, m_traceHandler, area,
                                                    std::make_unique<HPWAutoDataReader>(nullptr, inverted, level, baseline));
  m_traceDrawer->SetImageRegion(area);
  m_markHandler = new HAuotPWMarkHandler(m_layer, area, this);
  m_markDrawer = std::make_unique<HAutoPWLabelMarker>(m_markHandler, m_markHandler, area);
  m_markDrawer->SetImageRegion(area);
  m_traceHandler->Show();
  m_markHandler->Show();
}

void HPWAutoCalcEngine::Draw(const std::vector<int16_t>& xs, const std::vector<int16_t>& levels) {
  EraseDrawers();
  if (!m_segment.valid || !m_traceDrawer || !m_markDrawer || !m_region) return;
  const HRect& area = m_traceDrawer->SpectralRegion();
  const auto n = static_cast<int32_t>(std::min(xs.size(), levels.size()));
  if (n <= 0) return;
  if (!m_shown.PV) {
    m_traceDrawer->SetDashPattern(8, 7, 1);
    m_traceHandler->SetColor(kTraceColour);
    HLine first(HPoint(m_segment.start.x, area.top), HPoint(m_segment.start.x, area.bottom));
    HLine last(HPoint(m_segment.end.x, area.top), HPoint(m_segment.end.x, area.bottom));
    m_traceDrawer->DrawShapeDashed(first, 1);
    m_traceDrawer->DrawShapeDashed(last, 2);
    m_traceDrawer->SetPoint1(HPoint(m_segment.start.x, m_segment.start.y));
    m_traceDrawer->SetPoint2(HPoint(m_segment.end.x, m_segment.end.y));
    if (n >= HPWAutoTraceDrawer::kMinSpan) {
      std::vector<int16_t> copy(levels.begin(), levels.begin() + n);
      m_traceDrawer->DrawTrace(xs.data(), copy.data(), n, true);
    }
  }
  m_markDrawer->SetDashPattern(4, 1, 2);
  m_markHandler->SetColor(kMarkColour);
  // The marks stand on the envelope's screen rows; the analysis finds which
  // samples are the peak and the minimum.
  std::vector<int16_t> rows(levels.begin(), levels.begin() + n);
  m_traceDrawer->Reader().LevelsToRows(rows.data(), n, area);
  std::vector<int16_t> heights = rows;
  HPWTraceValues cycle;
  ComputePWTraceResults(xs.data(), heights.data(), n, cycle, m_traceDrawer->Reader().GetBaseline(),
                        m_region->d.velocityScale, m_region->d.timeScale, m_region->d.inverted != 0);
  const auto at = [&](int32_t i) { return HPoint(xs[static_cast<size_t>(i)], rows[static_cast<size_t>(i)]); };
  if (m_shown.PV || m_shown.PS) m_markDrawer->DrawXMark(at(cycle.peakIndex), 3);
  if (m_shown.MD) m_markDrawer->DrawXMark(at(cycle.minIndex), 5);
  if (m_shown.ED) m_markDrawer->DrawXMark(HPoint(m_segment.end.x, rows[static_cast<size_t>(n - 1)]), 7);
}

bool HPWAutoCalcEngine::GetRegionRect(int32_t rect[4]) const {
  if (!m_region) return false;
  rect[0] = m_region->x;
  rect[1] = m_region->y;
  rect[2] = m_region->x + m_region->width;
  rect[3] = m_region->y + m_region->height;
  return true;
}

void HPWAutoCalcEngine::SetRegionFromList(const HMeasAreaList& list) {
  m_region.reset();
  for (int32_t i = 0; i < std::min(list.count, HMeasAreaList::kMaxAreas); ++i)
    if (list.entries[i].type == HMeasAreaDesc::kSpectrum) {
      m_region = list.entries[i];
      break;
    }
  if (!m_region) ClearGraphics();
  if (!m_region || !m_autoOn) {
    DeleteDrawers();
    return;
  }
  ReadShownValues();
  RebuildDrawers();
  Refresh(true);
}

void HPWAutoCalcEngine::UpdateRegion(const HMeasAreaDesc& region, bool startTimer) {
  m_region = region;
  if (!m_autoOn) return;
  ReadShownValues();
  // The drawers follow the region's place and zero line.
  if (m_traceDrawer) RebuildDrawers();
  // A region still moving is drawn once it has come to rest (without
  // drawers there is nothing to hold back).
  if (startTimer && m_traceDrawer) {
    m_drawTimer.Start(region);
    return;
  }
  Refresh();
}

void HAutoDrawTimer::Start(const HMeasAreaDesc& region) {
  m_region = region;
  StopIfRunning();
  HInterrupt::Start(kPeriodMs * 1000, true);
  m_running = true;
  m_idle = false;
}

void HAutoDrawTimer::StopIfRunning() {
  if (m_running) HInterrupt::Stop();
  m_running = false;
  m_idle = true;
}

void HAutoDrawTimer::OnTimer() {
  StopIfRunning();
  if (HMeasImgInterface* image = GetMeasImgInterfaceHolder().Get()) image->RedrawSpectrum();
  if (!m_region) return;
  HObject sender;
  sender.PublishMail(MEAS_MAIL_REGION_SETTLED, MEAS_REGION_SETTLED_BY_TIMER, reinterpret_cast<intptr_t>(&*m_region));
}

void HPWAutoCalcEngine::SetLive(bool live) {
  if (m_region) m_region->live = live;
}

int32_t HPWAutoCalcEngine::OnFrozen(const int32_t* ids, int32_t count) {
  if (!m_region) return 0;
  for (int32_t i = 0; ids && i < count; ++i)
    if (ids[i] == m_region->areaId) {
      m_region->live = false;
      if (m_autoOn) Refresh();
      break;
    }
  return 1;
}

void HPWAutoCalcEngine::OnTick(int32_t ticks) {
  if (!IsLive()) return;
  m_tickSum += ticks;
  if (m_tickSum < kTicksPerRefresh) return;
  m_tickSum = 0;
  if (m_autoOn) Refresh();
}

void HPWAutoCalcEngine::SetAutoOn(bool on) {
  m_autoOn = on;
  if (!m_region) return;
  if (!on) {
    ClearGraphics();
    return;
  }
  ReadShownValues();
  RebuildDrawers();
  Refresh(true);
}

void HPWAutoCalcEngine::OnParametersChanged() {
  ReadShownValues();
  if (m_region && m_autoOn) Refresh(true);
}

void HPWAutoCalcEngine::OnImageReloaded(intptr_t data) {
  if (data == 1) {
    ClearGraphics();
    return;
  }
  HMeasImgInterface* image = GetMeasImgInterfaceHolder().Get();
  m_autoOn = image && image->IsAutoCalcOn();
  if (m_autoOn && m_region) {
    ReadShownValues();
    Refresh();
  }
}

void HPWAutoCalcEngine::ReadShownValues() {
  HMeasImgInterface* image = GetMeasImgInterfaceHolder().Get();
  m_shown = HPWParameterValues();
  HGetPWParameterService(image ? image->GetExamModeId() : -1, &m_shown).Execute();
}

std::vector<int16_t> HPWAutoCalcEngine::CycleColumns(int32_t startX, int32_t endX, const HMeasAreaDesc& region) {
  std::vector<int16_t> xs;
  const int32_t right = region.x + region.width;
  // A cycle past the right edge goes on at the left one; the span is bounded
  // by the region, so a bogus segment cannot make it grow.
  if (endX >= startX) {
    for (int32_t x = startX; x <= endX && xs.size() <= static_cast<size_t>(region.width); ++x)
      xs.push_back(static_cast<int16_t>(x));
    return xs;
  }
  for (int32_t x = startX; x < right && xs.size() <= static_cast<size_t>(region.width); ++x)
    xs.push_back(static_cast<int16_t>(x));
  for (int32_t x = region.x; x <= endX && xs.size() <= static_cast<size_t>(region.width); ++x)
    xs.push_back(static_cast<int16_t>(x));
  return xs;
}

HPWAutoResult HPWAutoCalcEngine::Calculate(const std::vector<int16_t>& xs, const std::vector<int16_t>& rows,
                                           const HMeasAreaDesc& region) {
  HPWAutoResult result;
  const size_t n = std::min(xs.size(), rows.size());
  if (n == 0) return result;
  std::vector<int16_t> heights(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(n));
  const bool any = std::any_of(heights.begin(), heights.end(), [](int16_t r) { return r >= 0; });
  if (!any) return result;
  size_t first = 0;
  while (heights[first] < 0) ++first;
  HPWTraceValues cycle;
  const float v = region.d.velocityScale, t = region.d.timeScale;
  if (xs[n - 1] > xs[first])
    ComputeStripEnvelopeResults(xs.data(), heights.data(), static_cast<int32_t>(n), cycle, region.d.baselineRow, v,
                                t, region.d.inverted != 0);
  float* r = result.values;
  result.state = 0;
  r[HPWAutoResult::PV] = r[HPWAutoResult::PS] = cycle.peakVelocity;
  r[HPWAutoResult::ED] = cycle.endVelocity;
  r[HPWAutoResult::MD] = cycle.minVelocity;
  r[HPWAutoResult::TAMAX] = cycle.meanVelocity;
  const float ps = cycle.peakVelocity, ed = cycle.endVelocity, tamax = cycle.meanVelocity;
  r[HPWAutoResult::PPG] = 4.0f * ps * ps / 10000.0f;
  r[HPWAutoResult::MPG] = 4.0f * cycle.sumOfSquares * v * v / static_cast<float>(n) / 10000.0f;
  r[HPWAutoResult::VTI] = v * cycle.area * t / 1000.0f;
  r[HPWAutoResult::AT] = cycle.accelerationTime;
  r[HPWAutoResult::DT] = cycle.decelerationTime;
  if (std::fabs(ed) > 0.01f) r[HPWAutoResult::SD] = std::fabs(ps / ed);
  if (std::fabs(ps) > 0.01f) r[HPWAutoResult::DS] = std::fabs(ed / ps);
  if (std::fabs(tamax) > 0.01f) r[HPWAutoResult::PI] = std::fabs((ps - ed) / tamax);
  if (std::fabs(ps) > 0.01f) r[HPWAutoResult::RI] = std::fabs((ps - ed) / ps);
  const float span = static_cast<float>(xs[n - 1] - xs[first]) * t;
  if (span > 0.00001f) r[HPWAutoResult::HR] = 60000.0f / span + 0.5f;
  return result;
}

std::vector<HDAutoCalcDef> HPWAutoCalcEngine::BuildDefinitions(const HPWAutoResult& result,
                                                               const HPWParameterValues& shown, int32_t extraValue) {
  std::vector<HDAutoCalcDef> defs;
  defs.reserve(kDefinitions);
  HPWParameterMapTable* names = HPWParameterMapTable::GetInstance();
  for (const ItemRow& row : kItems) {
    HDAutoCalcDef d;
    d.itemId = row.itemId;
    const char* name = names ? names->FindByItem(row.itemId) : nullptr;
    d.name = name ? name : "";
    d.state = result.state == -1 ? 3 : 0;
    d.shown = shown.*row.shown ? 1 : 0;
    d.unit = row.unit;
    d.value = result.values[row.value];
    defs.push_back(d);
  }
  HDAutoCalcDef extra;
  extra.itemId = kExtraItem;
  const char* name = names ? names->FindByItem(kExtraItem) : nullptr;
  extra.name = name ? name : "";
  extra.state = 0;
  extra.shown = 1;
  extra.unit = kExtraUnit;
  extra.value = static_cast<float>(extraValue);
  defs.push_back(extra);
  return defs;
}

void HPWAutoCalcEngine::PassOverEndFade(std::vector<int16_t>& levels, int16_t following, int32_t zero) {
  const auto n = static_cast<int32_t>(levels.size());
  if (following < 0 || n < 2) return;
  const auto flow = [zero](int16_t level) { return std::abs(level - zero); };
  // The longest fade first, so that a fade's first line is not taken for
  // the flow before it.
  for (int32_t j = std::min(kFadeLines, n - 1); j >= 1; --j) {
    const int16_t before = levels[static_cast<size_t>(n - 1 - j)];
    if (before < 0) continue;
    const int16_t bound = flow(before) <= flow(following) ? before : following;
    if (flow(bound) < kFadeFloor) continue;
    const bool fade = std::all_of(levels.end() - j, levels.end(), [&](int16_t level) {
      return level >= 0 && 2 * flow(level) <= flow(bound);
    });
    if (fade) {
      std::fill(levels.end() - j, levels.end(), bound);
      return;
    }
  }
}

bool HPWAutoCalcEngine::ReadCycleEnvelope(HMeasImgInterface& image, const HPWAutoTraceSegment& segment,
                                          const HMeasAreaDesc& region, std::vector<int16_t>& levels) {
  // The envelope kinds 1 to 3 are the image side's rows 0 to 2.
  const int32_t first = segment.start.column, last = segment.end.column;
  const bool inverted = region.d.inverted != 0;
  const int32_t zero = HPWAutoDataReader::ComputeBaselineLevel(inverted, 0, region.height, region.d.baselineRow);
  int32_t kind = segment.envelopeKind - 1;
  if (segment.envelopeKind != 3) {
    if (!image.ReadEnvelopeColumns(first, last, kind, levels)) return false;
  } else {
    std::vector<int16_t> upper, lower;
    if (!image.ReadEnvelopeColumns(first, last, 0, upper) || !image.ReadEnvelopeColumns(first, last, 1, lower))
      return false;
    int64_t above = 0, below = 0;
    for (size_t i = 0; i < std::min(upper.size(), lower.size()); ++i) {
      if (upper[i] >= 0) above += upper[i] - zero;
      if (lower[i] >= 0) below += zero - lower[i];
    }
    kind = above >= below ? 0 : 1;
    levels = above >= below ? std::move(upper) : std::move(lower);
  }
  // The cycle ends where the next one starts to rise, at the lowest of the
  // lines before the rise, and a fade of the gate's blood, whose echoes
  // cancel for a line or a few, is the lowest there is: the end diastole
  // would read the noise. The column after the end tells a fade, where the
  // flow comes back at once, from flow that ends slow.
  std::vector<int16_t> following;
  if (image.ReadEnvelopeColumns(last + 1, last + 1, kind, following) && following.size() == 1)
    PassOverEndFade(levels, following[0], zero);
  return true;
}

void HPWAutoCalcEngine::LevelsToRegionRows(std::vector<int16_t>& levels, const HMeasAreaDesc& region) {
  // The strip keeps each column's envelope as a level: 256 of them over the
  // strip's height, counted from its bottom (from its top when turned
  // over). The cycle is measured on the region's own scale, whose ends lie
  // on its first and last rows and whose zero line's row is rounded from
  // the top; a level goes to the nearest row of that scale, rounded the
  // same way. The drawer's rows are no measure here: they give the zero
  // line a row of its own on the screen, so every row beyond it would read
  // one row faster.
  if (region.height <= 1) return;
  const bool inverted = region.d.inverted != 0;
  const double last = region.height - 1;
  for (int16_t& v : levels) {
    if (v < 0) continue;
    const double fromTop = last * (inverted ? v : 256 - v) / 256.0;
    v = static_cast<int16_t>(std::clamp(std::floor(fromTop + 0.5), 0.0, last));
  }
}

void HPWAutoCalcEngine::Refresh(bool forced) {
  HMeasImgInterface* image = GetMeasImgInterfaceHolder().Get();
  if (!image || !m_region) return;
  m_segment = m_shown.PV ? image->GetPeakVelocitySegment() : image->GetAutoTraceSegment();
  if (!m_traceDrawer && m_layer) RebuildDrawers();
  if (m_segment.valid && (m_segment.start.column < 0 || m_segment.end.column < 0 || m_segment.sampleCount <= 0)) {
    ClearGraphics();
    return;
  }
  // While the draw timer holds the drawing back nothing is drawn or erased.
  const bool idle = m_drawTimer.IsIdle();
  HPWAutoResult result;
  if (m_segment.valid) {
    std::vector<int16_t> rows;
    if (!ReadCycleEnvelope(*image, m_segment, *m_region, rows)) return;
    if (std::adjacent_find(rows.begin(), rows.end(), std::not_equal_to<int16_t>()) == rows.end()) {
      if (idle) ClearGraphics();
      return;
    }
    // An image side that names only the cycle's strip columns (no screen
    // points) gives one column a pixel.
    const bool columnsOnly = m_segment.start.x == 0 && m_segment.end.x == 0;
    std::vector<int16_t> xs;
    if (columnsOnly)
      for (int32_t c = m_segment.start.column; c <= m_segment.end.column && xs.size() < rows.size(); ++c)
        xs.push_back(static_cast<int16_t>(c));
    else
      xs = CycleColumns(m_segment.start.x, m_segment.end.x, *m_region);
    // Strip columns are no screen places: such a cycle is measured, not drawn.
    if (!idle) {
    } else if (columnsOnly) {
      EraseDrawers();
    } else if (m_segment.drawCurve || forced) {
      Draw(xs, rows);
    }
    LevelsToRegionRows(rows, *m_region);
    result = Calculate(xs, rows, *m_region);
  } else if (idle) {
    EraseDrawers();
  }
  Publish(result);
}

void HPWAutoCalcEngine::Publish(const HPWAutoResult& result) {
  m_definitions = BuildDefinitions(result, m_shown, m_region ? m_region->d.valueF : 0);
  HObject sender;
  if (g_publisher) g_publisher(sender, &m_definitions);
}
