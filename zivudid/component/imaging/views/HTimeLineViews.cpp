/*
 * Draws what surrounds and overlies the time-line strips: axes with grids and zero line, parameter
 * columns, the review cursor and the automatic calculation marks. A view registers for change ids,
 * and its OnMail sorts each arriving id to the axis, the column, the colour bar or the base class.
 * The message mostly says just that something changed; axes and columns then read their values
 * afresh. CreateDecorations builds or re-lays the pieces and DestroyDecorations takes them down,
 * while parameter columns come with DockDecorations and outlive both. A grid is drawn from its two
 * axes' scales, so the axes must be laid out first.
 */
#include "zivudid/component/imaging/views/HTimeLineViews.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <type_traits>
#include <utility>

#include "zivudid/application/UltraSys/Para/HBDspPara.h"
#include "zivudid/application/UltraSys/Para/HCScanPara.h"
#include "zivudid/application/UltraSys/Para/HDepth.h"
#include "zivudid/application/UltraSys/Para/HTimeLineScanPara.h"
#include "zivudid/application/UltraSys/Para/HZivudidDspPara.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HAMSamplingParams.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/imaging/image/HImg.h"
#include "zivudid/component/imaging/image/HBPseudoColor.h"
#include "zivudid/component/imaging/image/HImgQueryProxy.h"
#include "zivudid/component/imaging/image/HMGrayMap.h"
#include "zivudid/component/imaging/image/HPwBeParams.h"
#include "zivudid/component/imaging/views/HBImageDecorations.h"
#include "zivudid/component/imaging/views/HBParaArea.h"
#include "zivudid/component/imaging/views/HCineProgressGraph.h"
#include "zivudid/component/imaging/views/HColorZoomParaAreas.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/simulator/HBitPattern.h"
#include "zivudid/framework/simulator/HDockGraphGroup.h"
#include "zivudid/framework/simulator/HInputEventRing.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/simulator/HPainter.h"
#include "zivudid/framework/widgets/HButton.h"

namespace {

// Changes of the images the axes and rows follow.
constexpr int32_t kSweepChange = HMDESpeed::kTargetMailId;
// Which of these two an axis obeys is handed to the HTimeLineAxis constructor, so one OnMail there
// serves the M strip (2246) and both spectral strips (2278).
constexpr int32_t kMTimeMarkChange = 2246, kDTimeMarkChange = 2278;
constexpr int32_t kVelocityChange = 2292, kReverseChange = 2294, kTdiReverseChange = 2409;
constexpr int32_t kTdiModeChange = 2397;
constexpr int32_t kGateSizeChange = 1918, kGatePosChange = 1917, kPwProbeFrqChange = 1948, kPwPrfChange = 1947;
constexpr int32_t kCwProbeFrqChange = 1978, kCwPrfChange = 1983, kCwGateChange = 1984;
constexpr int32_t kWallFilterChange = 2295, kGainChange = 2438, kTdiGainChange = 2439;
constexpr int32_t kTgcChange = HDigitalTGC::kTargetMailId, kBFocusChange = B_FOCUS_MAIL_CHANGED, kCFocusChange = HCFocus::kTargetMailId, kMColorModeChange = MARK_CHANGE_COLOR_M_KIND;
// A new table of an image's colours: one change for every image, the render
// image's too.
constexpr int32_t kColorMapChange = VolumeRenderMail::kPseudoColourChanged;
constexpr int32_t kMDynamicBChange = 1903;

// The change ids each view follows while built, in the order it registers them.
constexpr int32_t kMViewChanges[] = {2291, 1900, 1951, 1893, 1903, 1904, 1981, 1894, 2312, 2387, 1923,
                                     1958, 1929, 1946, 1930, 2246, 1989, 2385, 2293, 2014, 2015, 1897,
                                     // A colour kind's map stepped or inverted: the colour bar shows it.
                                     2296, 2297, 2376, 2382,
                                     // The trace's grey map, its tint and a curve dialog's edit of
                                     // the map: the grey bar shows what the trace is drawn through.
                                     HMGrayMap::kTargetMailId, HMPseudoColor::kIndexTarget,
                                     HMPseudoColor::kSwitchTarget, M_CHANGE_GRAY_CURVE,
                                     M_CHANGE_GRAY_REJECTION, M_CHANGE_GRAY_GAMMA};
// Named for the cases of HMImageView::OnMail; kMViewChanges registers the same four as bare
// numbers, so the two places must be changed together.
constexpr int32_t kVelocityMapState = 2296, kPowerMapState = 2297, kTissueVelocityMapState = 2376,
                  kTissueEnergyMapState = 2382;
// The bare numbers are the ids that kPwAreaChanges and kPwAxisChanges sort by name: 1918 is
// kGateSizeChange, for instance, and 2292 is kVelocityChange. An id added to one of those lists
// has to be registered here as well.
constexpr int32_t kPwViewChanges[] = {2264, 1918, 2438, 2439, 1948, 1947, 2295, 1981, 2294,
                                      2409, 2278, 2292, 2387, 1917, 1928, 2293, 2397};
// The CW view follows its velocity range, the spectrum's turn, the sweep and
// the time marks.
constexpr int32_t kCwViewChanges[] = {kSweepChange, kReverseChange, kDTimeMarkChange, kVelocityChange};
// The CW view registers these and passes them on, and HCwParaArea tests the same list again; one
// match makes the column reread all its rows.
constexpr int32_t kCwAreaChanges[] = {kCwProbeFrqChange, kCwPrfChange, kCwGateChange, kWallFilterChange, kGainChange};
// HPwImageView::OnMail tests this list first and returns on a match, so an id placed here does not
// reach the axis. Ids the axis needs belong in the next list.
constexpr int32_t kPwAreaChanges[] = {kGatePosChange, kGateSizeChange, kPwPrfChange, kPwProbeFrqChange,
                                      kWallFilterChange, kGainChange, kTdiGainChange};
// What the M rows show: gain, the two dynamic-range values, sweep speed,
// the B frequency, depth and scan zoom, and the live state.
constexpr int32_t kMAreaChanges[] = {HMGain::kTargetMailId, kMDynamicBChange, HMDynamic::kTargetMailId, kSweepChange,
                                     BPARA_CHANGE_FREQUENCY, HDepth::kTargetMailId,     BPARA_CHANGE_DEPTH_LOCK, HImgIds::kLiveChanged};
// These go to the axis. A velocity change also refreshes the parameter column, which shows a value
// from the same range.
constexpr int32_t kPwAxisChanges[] = {kSweepChange, kDTimeMarkChange, kVelocityChange, kReverseChange,
                                      kTdiReverseChange};

// Axis rectangles stay on the screen.
constexpr int32_t kScreenRight = 1368;
// Labels keep this far from a vertical axis line.
constexpr int32_t kVerticalLabelGap = 17;
// The unit stands this far above the zero line, or below it near the top.
constexpr int32_t kUnitAbove = 18, kUnitBelow = 10;
// Label-free pixels at the time axis's end beside the value axis.
constexpr int32_t kTimeLabelZone = 20;
// A missing font: about half a "0".
constexpr int32_t kHalfDigitHeight = 8;

// The velocity scale of a spectral image's strip, read whenever drawn.
template <class Proxy>
HSpecScaleSource ScaleOf(const Proxy* proxy) {
  // The closure keeps the bare proxy pointer, so the proxy must outlive the calculation view that
  // stores the closure. Reading at call time means a new velocity range or a turned spectrum is
  // picked up at the next drawing without rebuilding the view.
  return [proxy] {
    return proxy ? HSpecStripScale{proxy->GetVelocityMax(), proxy->GetVelocityMin(), proxy->IsReversed()}
                 : HSpecStripScale{};
  };
}

// A spectral view's calculation over its strip, made once and drawn afresh.
void EnsureAutoCalc(HSpecAutoCalcView*& show, HObject* view, const HViewImgQuery* face, int16_t strip,
                    HSpecScaleSource scale) {
  // Face, strip number and scale source count only on the first call; later calls keep the
  // existing view and merely redraw it. To change one of them the view has to be deleted and
  // nulled first, as DestroyDecorations does.
  if (!show) {
    show = new HSpecAutoCalcView(view, -1, face, strip, std::move(scale));
    show->Show();
  }
  // Forced, because the strip may have been moved or resized while the calculation's serial number
  // stayed the same, and an unforced update would then return early.
  show->Update(true);
}

// The array length is deduced from the argument, so an id list can grow without a count to keep in
// step.
template <size_t N>
bool In(const int32_t (&ids)[N], int32_t id) {
  return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}

int32_t HalfDigitHeight() {
  HPainterFont* font = HPainter::GetDefaultFont();
  return font ? font->GetLineHeight() / 2 : kHalfDigitHeight;
}

// A rectangle from 1360 to 1402 comes back as 1360 to 1368. One that lies wholly past the right
// edge comes back with its left above its right, so callers that make a canvas from the result go
// through ReplacePattern, which tests for an empty rectangle.
HRect ScreenClipped(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return HRect(std::max(left, 0), std::max(top, 0), std::min(right, kScreenRight), std::max(bottom, 0));
}

// The old canvas is gone in either case; an empty rectangle leaves the pointer null, so callers
// test it before adding points. r is in screen coordinates and (ox, oy) is the parent's origin,
// since a canvas is placed relative to its parent. The points added later are screen coordinates
// again, without that subtraction.
void ReplacePattern(HSinglePtn*& pattern, HObject* parent, const HRect& r, int32_t ox, int32_t oy) {
  delete pattern;
  pattern = r.IsEmpty() ? nullptr : new HSinglePtn(parent, -1, r.left - ox, r.top - oy, r.Width(), r.Height());
}

// A value axis beside the strip: with the label-side flag set its ticks and
// labels point away from the strip (left of a left axis, right of a right
// one), cleared towards it.
void FaceValueAxis(HAxis* axis, HAxisSpec& style, bool left, bool labelSide) {
  // A left axis with the flag and a right axis without it get side 1, the other two cases side 0.
  // The style is only changed in the caller's copy, which must still be handed back with SetSpec.
  style.sideFlip = false;
  axis->SetSide(left == labelSide ? 1 : 0);
}

// Time ticks along a strip at its bottom (or top) row, lift pixels inside
// it, no labels; the end beside the value axis stays clear.
void PlaceTimeTicks(HHorizontalAxis* axis, const HStripRect& r, float msPerColumn, bool onTop, bool tickSide,
                    bool valueAxisLeft, int32_t lift, int32_t rectHeight) {
  // For a strip with y 100 and height 200 the bottom row is 299, so a lift of 4 puts the tick line
  // on row 295.
  axis->SetLine((onTop ? r.y : r.Bottom()) - lift);
  axis->SetSide(tickSide ? 1 : 0);
  HAxisSpec style = axis->GetSpec();
  style.flags[3] = style.flags[4] = false;
  style.labelExclusions = {valueAxisLeft ? std::pair{r.x, r.x + kTimeLabelZone}
                                         : std::pair{r.Right() - kTimeLabelZone, r.Right()}};
  axis->SetSpec(style);
  // At 5 ms a column the scale runs at 200 columns a second: a tick every 20 pixels and a major
  // one every 100. A sweep that stands still gives 0 columns a second and so no ticks.
  axis->SetScale(TimeScale(r, msPerColumn));
  const int32_t bottom = r.y + r.height;
  axis->SetAxisRect(ScreenClipped(r.x, onTop ? r.y - lift : bottom - rectHeight, r.x + r.width + 30,
                                  onTop ? r.y - lift + rectHeight : bottom));
  axis->DrawScale();
}

// A depth axis beside a strip, lift pixels off its edge: perCm pixels a
// centimetre from start (cm) at the strip's top, labels kept off the
// strip's first or last rows and off the image's top half digit.
void PlaceDepthAxis(HVerticalAxis* axis, const HStripRect& r, int32_t first, int32_t last, float start, float perCm,
                    const HImageAxisLayout& a, bool clearTop, int32_t imageTop) {
  const bool left = a.placement;
  // The 4 is added on both sides: with x 100 and width 400 a left axis stands at 104, just inside
  // the strip, and a right one at 503, just outside its last column 499.
  axis->SetLine((left ? r.x : r.Right()) + 4);
  HEquidistanceScale scale;
  // A perCm of 0 means that the depth or scale is not known. The scale then stays empty and is
  // still set below, which removes the ticks of an earlier layout.
  if (perCm > 0) {
    // The step is chosen for the whole depth run in centimetres: 480 rows at 30 pixels a
    // centimetre give 16 cm.
    const HTickSpacing spacing = SelectScaleStep(static_cast<float>(last - first + 1) / perCm, a.demarcation);
    // The run may be longer than the strip, as an unzoomed M image counts 480 rows whatever its
    // height. The scale therefore ends at the strip's last row while its step still suits the full
    // run.
    scale.Set(first, std::min(last, r.Bottom()), start, 0.0f, perCm, spacing.interval, spacing.period);
  }
  HAxisSpec style = axis->GetSpec();
  FaceValueAxis(axis, style, left, a.optionC);
  const int32_t end = r.Bottom();
  // The first range keeps labels off the two or so rows where the time ticks stand, at the top or
  // the bottom. The second is measured from the top of the image, not of the strip, so among
  // stacked strips it matters to those that reach the image's top rows.
  style.labelExclusions = {clearTop ? std::pair{r.y, r.y + 2} : std::pair{end - 2, end},
                           {imageTop, imageTop + HalfDigitHeight()}};
  axis->SetSpec(style);
  axis->SetScale(scale);
  const int32_t line = axis->GetLine();
  axis->SetAxisRect(left ? ScreenClipped(line - 42, r.y, line + 5, r.y + r.height)
                         : ScreenClipped(line - 5, r.y, line + 42, r.y + r.height));
  axis->DrawScale();
}

// A null canvas is normal here: ReplacePattern leaves one when the clipped rectangle is empty.
void ShowPattern(HSinglePtn* pattern, uint32_t color) {
  if (!pattern) return;
  pattern->SetColor(color);
  pattern->Show();
}

}  // namespace

// ---- grid ----

HAxisGrid::~HAxisGrid() { Clear(); }

// The pointer is nulled so that clearing twice, or clearing and then destroying, deletes the
// canvas once.
void HAxisGrid::Clear() {
  delete m_pattern;
  m_pattern = nullptr;
}

// Puts one point at each crossing of a major tick of the first scale with a tick of the second,
// major or not. Crossings on the ends of either scale are left out, so no points fall on the
// strip's border. With a time scale across, the columns of points stand 0.5 s apart.
void HAxisGrid::DrawGrid(const HEquidistanceScale& across, const HEquidistanceScale& down, const HRect& area) {
  Clear();
  if (area.IsEmpty()) return;
  // The product is positive only strictly between the two ends, whichever end has the larger
  // pixel. With first 399 and last 100, pixel 200 gives (-100) * (-199) = 19900 and counts as
  // inside, while pixel 100 gives 0 and does not. The 64-bit factor keeps the product from
  // overflowing.
  auto inside = [](const HEquidistanceScale& s, int32_t pixel) {
    return static_cast<int64_t>(s.lastPixel - pixel) * (pixel - s.firstPixel) > 0;
  };
  m_pattern = new HSinglePtn(this, -1, area.left - GetRect().left, area.top - GetRect().top, area.Width(),
                             area.Height());
  for (const HEquidistanceScale::HScale& a : across.ticks) {
    if (!a.major || !inside(across, a.pixel)) continue;
    for (const HEquidistanceScale::HScale& d : down.ticks)
      if (inside(down, d.pixel)) m_pattern->AppendPoint(a.pixel, d.pixel);
  }
  ShowPattern(m_pattern, kColor);
}

// ---- the review cursor of a strip ----

namespace {

// Rows of 1, 3, 5 and 7 points form an arrowhead pointing up. Its tip is in column 3, which is why
// MoveToFrame subtracts 3 from the target column.
constexpr HPatternPoint kIndicatorTriangle[] = {{3, 0}, {2, 1}, {3, 1}, {4, 1}, {1, 2}, {2, 2}, {3, 2}, {4, 2},
                                                {5, 2}, {0, 3}, {1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}};

}  // namespace

// The group is as tall as the strip, but the arrowhead fills just its lowest 4 rows, so moving the
// group sideways at y 0 keeps the marker at the strip's bottom.
H1DImageArea::HCurLineIndicator::HCurLineIndicator(HObject* parent, int32_t id, int32_t height, uint32_t colour)
    : HGraphGroup(parent, id, 0, 0, 7, height) {
  m_pattern = new HSinglePtn(this, -1, 0, height - 4, 7, 4);
  m_pattern->SetColor(colour);
  // The points need screen coordinates, and the canvas knows its own only after it has been placed
  // in the group, so the rectangle is read back from it.
  const HRect& r = m_pattern->GetRect();
  for (HPatternPoint p : kIndicatorTriangle) m_pattern->AppendPoint(r.left + p.x, r.top + p.y);
}

// Frames count from 1 and the newest stored frame belongs in the last column. With 500 columns and
// 300 frames, frame 1 lands in column 200 and frame 300 in column 499. With more frames than
// columns the marker moves until column 499 and then stays there, for example for frame 600 of
// 800. Without a player it keeps its place.
void H1DImageArea::HCurLineIndicator::MoveToFrame(const HViewCinePlayer* player, int32_t areaWidth) {
  if (!player) return;
  const int32_t current = player->GetCurrentFrame(), stored = player->GetFrameCount();
  int32_t x = current < areaWidth ? current - 1 : areaWidth - 1;
  if (stored < areaWidth) x += areaWidth - stored;
  SetPosition(x - 3, 0);
}

H1DImageArea::H1DImageArea(HObject* parent, int32_t id, const HViewImgQuery* proxy) : HImageArea(parent, id, proxy) {
  AddInterest(IMG_CHANGE_CINE_CURSOR, GetImgId());
  AddInterest(HImgIds::kBackendChanged, GetImgId());
}

// Turning the cursor off is what deletes it, so the destructor needs no code of its own for that.
H1DImageArea::~H1DImageArea() { ShowCurLineIndicator(false); }

// The player comes from the image's face: a change carries no address.
void H1DImageArea::OnMail(HMessage& record) {
  switch (record.mailId) {
    case IMG_CHANGE_CINE_CURSOR:
      // A nonzero parameter shows the cursor and 0 removes it.
      ShowCurLineIndicator(record.param != 0);
      return;
    case HImgIds::kBackendChanged:
      if (m_indicator && record.param == 0 && GetProxy())
        m_indicator->MoveToFrame(GetProxy()->GetCinePlayer(), GetRect().Width());
      return;
    default:
      HImageArea::OnMail(record);
  }
}

// The cursor is made anew each time it is turned on, so it takes the area's present height and
// starts at the player's present frame. The pointer is nulled before the early return because
// OnMail tests it.
void H1DImageArea::ShowCurLineIndicator(bool on) {
  delete m_indicator;
  m_indicator = nullptr;
  if (!on) return;
  m_indicator = new HCurLineIndicator(this, -1, GetRect().Height());
  if (GetProxy()) m_indicator->MoveToFrame(GetProxy()->GetCinePlayer(), GetRect().Width());
  m_indicator->Show();
}

// ---- the axes of a strip ----

HTimeLineAxis::HTimeLineAxis(HObject* parent, int32_t id, const HViewImgQuery* face, int32_t timeMarkChange,
                             bool speedAxis)
    : HChangeInterestedGraphGroup(parent, id, 0, 0), m_face(face), m_timeMarkChange(timeMarkChange) {
  // The axes are made here but not laid out: the layout methods belong to the derived classes and
  // need their proxy and layout. Each derived constructor therefore calls RefreshAxes itself once
  // those members are set.
  m_time = new HHorizontalAxis(this, -1);
  m_value = speedAxis ? new HDSpeedAxis(this, -1) : new HVerticalAxis(this, -1);
  m_grid = new HAxisGrid(this, -1);
  m_time->Show();
  m_value->Show();
  m_grid->Show();
}

HTimeLineAxis::~HTimeLineAxis() {
  delete m_grid;
  delete m_value;
  delete m_time;
}

// A sweep change needs no separate grid update, since both derived LayoutTimeAxis methods end by
// drawing the grid again.
void HTimeLineAxis::OnMail(HMessage& record) {
  if (record.mailId == kSweepChange) {
    LayoutTimeAxis();
    return;
  }
  if (record.mailId == m_timeMarkChange) {
    UpdateGrid(TimeMarksShown());
    return;
  }
  HChangeInterestedGraphGroup::OnMail(record);
}

// Read from the face at each call rather than stored, so an image that has moved is followed at
// the next layout. Without a face the rectangle is empty, which UpdateGrid answers by clearing the
// grid.
HStripRect HTimeLineAxis::ImageRect() const {
  if (!m_face) return {};
  return {m_face->GetRectX(), m_face->GetRectY(), m_face->GetRectWidth(), m_face->GetRectHeight()};
}

void HTimeLineAxis::PlaceTimeAxis(float msPerColumn, bool onTop, bool tickSide, bool valueAxisLeft, int32_t lift,
                                  int32_t rectHeight) {
  PlaceTimeTicks(m_time, ImageRect(), msPerColumn, onTop, tickSide, valueAxisLeft, lift, rectHeight);
}

// Must run after a change to either axis, because the crossings are computed from the scales the
// axes hold at that moment. That is why the time, depth and velocity layouts all finish with it.
// During a first layout it runs once with the value axis still unscaled, and the second call then
// draws the proper grid.
void HTimeLineAxis::UpdateGrid(bool shown) {
  const HStripRect r = ImageRect();
  if (!shown || r.width <= 0 || r.height <= 0) {
    m_grid->Clear();
    return;
  }
  m_grid->DrawGrid(m_time->GetScale(), m_value->GetScale(), HRect(r.x, r.y, r.x + r.width, r.y + r.height));
}

// ---- M ----

HMImageAxis::HMImageAxis(HObject* parent, int32_t id, const HViewImgQuery* face, const HMImgQueryProxy* proxy,
                         const HMImageViewLayout& layout)
    : HTimeLineAxis(parent, id, face, kMTimeMarkChange), m_proxy(proxy), m_layout(layout) {
  RefreshAxes();
}

bool HMImageAxis::TimeMarksShown() const { return m_proxy && m_proxy->GetTimeMark(); }

void HMImageAxis::SetLayout(const HMImageViewLayout& layout) {
  m_layout = layout;
  RefreshAxes();
}

void HMImageAxis::RefreshAxes() {
  LayoutTimeAxis();
  LayoutDepthAxis();
}

void HMImageAxis::LayoutTimeAxis() {
  if (!m_proxy) return;
  const HImageAxisLayout& a = m_layout.timeAxis;
  // The ticks stand 4 pixels inside the strip, clear of its edge.
  PlaceTimeAxis(m_proxy->GetSweepTime(), a.optionA, a.optionD, a.placement, 4, 22);
  UpdateGrid(TimeMarksShown());
}

// The proxy gives the depth in centimetres and the zoom's start depth in millimetres, hence the
// factor 10 in one place and the division by 10 in the other. An unzoomed depth of 16 cm at
// display scale 1 is 160 mm over 480 pixels, or 30 pixels a centimetre, and the run ends at r.y +
// 479 even if the strip is shorter.
void HMImageAxis::LayoutDepthAxis() {
  if (!m_proxy) return;
  const HStripRect r = ImageRect();
  const float perCm =
      MDepthPixelsPerCm(10.0f * m_proxy->GetDepthValue(), m_proxy->GetZoomFactor(), r.height, m_proxy->GetDisplayScale());
  const int32_t last = r.y + MDepthRunPixels(m_proxy->GetZoomFactor(), r.height) - 1;
  PlaceDepthAxis(m_value, r, r.y, last, m_proxy->GetZoomStartDepth() / 10.0f, perCm, m_layout.timeAxis,
                 m_layout.timeAxis.optionA, r.y);
  UpdateGrid(TimeMarksShown());
}

void HMImageAxis::OnMail(HMessage& record) {
  switch (record.mailId) {
    // Depth and the scan zoom change the centimetres under the strip, so both axes are laid out
    // again, and the grid with them.
    case HDepth::kTargetMailId:
    case BPARA_CHANGE_DEPTH_LOCK:
      RefreshAxes();
      return;
    default:
      HTimeLineAxis::OnMail(record);
  }
}

// ---- PW and CW ----

namespace {
// A spectral view's parameter column: built again in its dock, or none
// without a dock or while its layout hides it.
template <class Area, class Proxy, class Spec>
void RebuildParaArea(Area*& area, HObject* view, const Proxy* proxy, const Spec& spec, HDockGraphGroup* dock) {
  // The old column is deleted and nulled before the test, so a missing dock or a hiding layout
  // leaves none behind. The new one gets its values before it is shown, so it does not appear with
  // empty rows.
  delete area;
  area = nullptr;
  if (!dock || !spec.visible) return;
  area = new Area(view, -1, proxy, spec, dock);
  area->RefreshValues();
  area->Show();
}

// A spectral view's axes: built, handed a new layout, or taken down with the
// layout's axis.
template <class Axis, class Proxy, class Layout>
void EnsureSpecAxis(Axis*& axis, HObject* view, const HViewImgQuery* face, const Proxy* proxy, const Layout& l) {
  // SetLayout and the axis constructor both end in RefreshAxes, so the caller needs no refresh
  // after this. Without a proxy there is nothing to scale and the axis is taken down too.
  if (!l.traceAxis.visible || !proxy) {
    delete axis;
    axis = nullptr;
  } else if (axis) {
    axis->SetLayout(l);
  } else {
    axis = new Axis(view, -1, face, proxy, l);
    axis->Show();
  }
}
}  // namespace

template <class Proxy, class Layout>
HSpecImageAxis<Proxy, Layout>::HSpecImageAxis(HObject* parent, int32_t id, const HViewImgQuery* face,
                                              const Proxy* proxy, const Layout& layout)
    : HTimeLineAxis(parent, id, face, kDTimeMarkChange, true), m_proxy(proxy), m_layout(layout) {
  RefreshAxes();
}

template <class Proxy, class Layout>
bool HSpecImageAxis<Proxy, Layout>::TimeMarksShown() const { return m_proxy && m_proxy->GetTimeMark(); }

template <class Proxy, class Layout>
HSpecImageAxis<Proxy, Layout>::~HSpecImageAxis() {
  delete m_baseline;
  delete m_unit;
  for (HValueItem*& label : m_labels) {
    delete label;
    label = nullptr;
  }
}

template <class Proxy, class Layout>
void HSpecImageAxis<Proxy, Layout>::SetLayout(const Layout& layout) {
  m_layout = layout;
  RefreshAxes();
}

// The order matters. The label items are made first, and their values are set last, because
// SetLabels takes the tick step from the scale that LayoutVelocityAxis has just given the value
// axis. A label may be null after EnsureValueItem, so each use tests it.
template <class Proxy, class Layout>
void HSpecImageAxis<Proxy, Layout>::RefreshAxes() {
  const HValueItemLayout* items[3] = {&m_layout.label1, &m_layout.label2, &m_layout.label3};
  for (int32_t i = 0; i < 3; ++i) EnsureValueItem(this, m_labels[i], *items[i]);
  for (HValueItem* label : m_labels)
    if (label) label->Show();
  LayoutTimeAxis();
  LayoutVelocityAxis();
  DrawBaseline();
  SetLabels();
}

// For limits 50 and -50 on a strip with y 100 and height 201, the run goes from row 100 to row 300
// at -2 pixels per cm/s. Inverted, it goes from 300 to 100 at +2. The start value is the upper
// limit in both cases. Without a proxy the run is not valid.
template <class Proxy, class Layout>
HVelocityRun HSpecImageAxis<Proxy, Layout>::Run() const {
  if (!m_proxy) return {};
  return VelocityRun(ImageRect(), m_proxy->GetVelocityMax(), m_proxy->GetVelocityMin(), m_proxy->IsReversed());
}

template <class Proxy, class Layout>
void HSpecImageAxis<Proxy, Layout>::LayoutTimeAxis() {
  if (!m_proxy) return;
  // One layout option decides both whether the ticks stand at the top and which way they point.
  // The lift of 0 puts them on the strip's edge row, unlike the M strip's, which stand 4 pixels
  // off it. The labels' clear zone follows the side of the velocity axis.
  PlaceTimeAxis(m_proxy->GetSweepTime(), m_layout.traceAxis.optionA, m_layout.traceAxis.optionA, VelocityOnLeft(),
                0, 27);
  UpdateGrid(TimeMarksShown());
}

template <class Proxy, class Layout>
void HSpecImageAxis<Proxy, Layout>::LayoutVelocityAxis() {
  if (!m_proxy) return;
  const HTraceScaleLayout& s = m_layout.traceAxis.scale;
  const HStripRect r = ImageRect();
  const bool left = VelocityOnLeft();
  // The distance from the strip comes from the layout, with separate offsets for an axis on the
  // left (value2) and on the right (value3).
  m_value->SetLine(left ? r.x + s.value2 : r.Right() + s.value3);
  const float upper = m_proxy->GetVelocityMax(), lower = m_proxy->GetVelocityMin();
  const HVelocityRun run = Run();
  HEquidistanceScale scale;
  HAxisSpec style = m_value->GetSpec();
  // The labels of a velocity axis point away from the strip on both sides, so no part of it has to
  // be kept clear and the exclusions are emptied.
  FaceValueAxis(m_value, style, left, true);
  style.labelExclusions.clear();
  // With limits that are not usable the empty scale is still set, so ticks of an earlier range do
  // not stay on the screen.
  if (run.valid) {
    const HTickSpacing spacing = SelectScaleStep(std::fabs(upper - lower), s.demarcation);
    scale.Set(run.start, run.end, run.startValue, 0.0f, run.perUnit, spacing.interval, spacing.period);
  }
  m_value->SetSpec(style);
  m_value->SetScale(scale);
  const int32_t line = m_value->GetLine();
  // The rectangle reaches 15 rows beyond the strip at both ends, because the two limits fall on
  // its first and last rows and labels there need room outside it.
  m_value->SetAxisRect(left ? ScreenClipped(line - 42, r.y - 15, line + 5, r.y + r.height + 15)
                            : ScreenClipped(line - 5, r.y - 15, line + 42, r.y + r.height + 15));
  m_value->DrawScale();
  UpdateGrid(TimeMarksShown());
}

// Removes the old line and unit first, so each early return leaves nothing outdated. A range that
// does not hold 0 gives row -1, and m_baselineY then stays -1 to say that there is no line.
template <class Proxy, class Layout>
void HSpecImageAxis<Proxy, Layout>::DrawBaseline() {
  delete m_baseline;
  delete m_unit;
  m_baseline = m_unit = nullptr;
  m_baselineY = -1;
  if (!m_proxy) return;
  const HStripRect r = ImageRect();
  // With limits 80 and -20 on rows 100 to 300, zero lies 0.8 of the way down, at row 260; inverted
  // it lies at row 140. A limit of exactly 0 still counts as holding zero and puts the line on the
  // strip's edge.
  const int32_t y = VelocityBaselineY(r, Run(), m_proxy->GetVelocityMax(), m_proxy->GetVelocityMin());
  if (y < 0) return;
  m_baselineY = y;
  const int32_t ox = GetRect().left, oy = GetRect().top;
  ReplacePattern(m_baseline, this, ScreenClipped(r.x, y, r.x + r.width, y + 1), ox, oy);
  if (m_baseline) {
    for (int32_t x = r.x; x <= r.Right(); ++x) m_baseline->AppendPoint(x, y);
    ShowPattern(m_baseline, AXIS_TICK_COLOR);
  }
  HPainterFont* font = HPainter::GetDefaultFont();
  // The line is already drawn by now, so a missing font costs just the unit text.
  if (!font) return;
  const int32_t x = r.x + r.width + kVerticalLabelGap + m_layout.traceAxis.scale.value3;
  // With the strip's top at row 100, a zero line at 260 puts the text at 242. A line at 110 would
  // put it at 92, above the strip, so it goes below the line to 120 instead.
  const int32_t textY = y - kUnitAbove < r.y ? y + kUnitBelow : y - kUnitAbove;
  const char* kUnit = "cm/s";
  ReplacePattern(m_unit, this,
                 ScreenClipped(x, textY, x + font->GetTextWidth(kUnit, 4) + 2, textY + font->GetLineHeight() + 2), ox,
                 oy);
  // Null when the text's place lies wholly past the right edge of the screen.
  if (!m_unit) return;
  AppendAxisText(*m_unit, *font, x, textY, kUnit);
  ShowPattern(m_unit, kUnitColor);
}

// The middle label shows the tick step, not a velocity, and it is read from the value axis's
// scale. For limits 50 and -50 the outer two read 50 and -50, and -50 and 50 when the spectrum is
// inverted.
template <class Proxy, class Layout>
void HSpecImageAxis<Proxy, Layout>::SetLabels() {
  if (!m_proxy) return;
  const std::array<float, 3> values = VelocityLabels(m_proxy->GetVelocityMax(), m_proxy->GetVelocityMin(),
                                                     m_value->GetScale().interval, m_proxy->IsReversed());
  for (int32_t i = 0; i < 3; ++i)
    if (m_labels[i]) m_labels[i]->SetFloatValue(values[static_cast<size_t>(i)]);
}

template <class Proxy, class Layout>
void HSpecImageAxis<Proxy, Layout>::OnMail(HMessage& record) {
  switch (record.mailId) {
    case kVelocityChange:
      LayoutVelocityAxis();
      DrawBaseline();
      SetLabels();
      return;
    case kReverseChange:
    case kTdiReverseChange:
      LayoutVelocityAxis();
      DrawBaseline();
      return;
    default:
      HTimeLineAxis::OnMail(record);
  }
}

// Both spectral axes come from one template, so the name has to be chosen by the proxy's type.
template <class Proxy, class Layout>
const char* HSpecImageAxis<Proxy, Layout>::GetClassName() const {
  return std::is_same_v<Proxy, HCwImgQueryProxy> ? "HCwImageAxis" : "HPwImageAxis";
}

// The member definitions stand in this source file, so other files can link just the
// instantiations made here. A further kind of spectral image needs its own line.
template class HSpecImageAxis<HPwImgQueryProxy, HPwImageViewLayout>;
template class HSpecImageAxis<HCwImgQueryProxy, HCwImageViewLayout>;

// ---- anatomical M ----

namespace {
// The line changes of the AM image: one selected, moved or turned, the
// whole set; and its time marks.
constexpr int32_t kAMTimeMarkChange = 2356, kAMFirstLineChange = 2357, kAMLastLineChange = 2363;
// A parameter's value query.
constexpr uint16_t kValueQuery = 9;

// Relies on the line changes having consecutive ids, 2357 to 2363; HAMImageView registers the same
// seven.
bool IsAMLineChange(int32_t id) { return id >= kAMFirstLineChange && id <= kAMLastLineChange; }

// The length of a sampling line in millimetres: the model's, else the
// distance between its ends.
float AMLineLength(const HAMLineEntry& line) {
  // Without end points only a positive stored length is usable. The 0 returned otherwise makes
  // CreateDepthAxis leave the depth scale empty.
  if (!line.points) return line.length > 0 ? line.length : 0;
  return static_cast<float>(::AMLineLength(line.length, line.points[0], line.points[1], line.points[2], line.points[3]));
}
}  // namespace

HAMImageAxis::HAMImageAxis(HObject* parent, int32_t id, const HViewImgQuery* face, const HAMImageViewLayout& layout)
    : HChangeInterestedGraphGroup(parent, id, 0, 0), m_face(face), m_am(AMQueryOf(face)), m_layout(layout) {
  const HStripRect r = ImageRect();
  // The marks' canvas covers the image and its axes' margins.
  m_marks = new HSinglePtn(this, -1, r.x, r.y, r.width, r.height);
  m_marks->SetColor(static_cast<uint32_t>(::Layout("Kavrin_MOVE_LINE_COLOR")));
  m_marks->Show();
  // Has to follow the creation of m_marks, since the last step of Rebuild uses the canvas without
  // testing it.
  Rebuild();
}

HAMImageAxis::~HAMImageAxis() {
  for (int32_t i = 0; i < kLines; ++i) {
    delete m_time[i];
    delete m_depth[i];
    delete m_grids[i];
  }
  delete m_marks;
}

HStripRect HAMImageAxis::ImageRect() const {
  if (!m_face) return {};
  return {m_face->GetRectX(), m_face->GetRectY(), m_face->GetRectWidth(), m_face->GetRectHeight()};
}

// The strips of the lines in use are stacked from the image's top, and index gives a line's place
// in that stack. With strips 100 high and gaps of 10, place 2 starts 220 rows down. A line without
// a strip, a bad line number or a missing line set gives height 0, which the callers test for.
HStripRect HAMImageAxis::StripOf(int32_t line) const {
  if (!Valid(line) || !m_am || !m_am->GetLineSet()) return {};
  const HStripRect r = ImageRect();
  const HAMStrips strips = AMStrips(*m_am->GetLineSet(), m_am->GetZoom(), r.height);
  const int32_t k = strips.index[line];
  if (k < 0 || strips.height <= 0) return {};
  return {r.x, r.y + k * (strips.height + strips.gap), r.width, strips.height};
}

void HAMImageAxis::SetLayout(const HAMImageViewLayout& layout) {
  m_layout = layout;
  Rebuild();
}

// The axes come before the grids, because a grid is drawn from the scales of its line's two axes.
void HAMImageAxis::Rebuild() {
  RebuildTimeAxes();
  RebuildDepthAxes();
  RebuildGrids();
  DrawStripMarks();
}

// Axes are remade rather than moved, as a line change can alter both which lines have a strip and
// how high the strips are. A line without a strip keeps a null pointer, which RebuildGrids tests.
void HAMImageAxis::RebuildTimeAxes() {
  for (int32_t i = 0; i < kLines; ++i) {
    delete m_time[i];
    m_time[i] = nullptr;
    const HStripRect strip = StripOf(i);
    if (strip.height > 0) CreateTimeAxis(i, strip);
  }
}

void HAMImageAxis::RebuildDepthAxes() {
  for (int32_t i = 0; i < kLines; ++i) {
    delete m_depth[i];
    m_depth[i] = nullptr;
    const HStripRect strip = StripOf(i);
    if (strip.height > 0) CreateDepthAxis(i, strip);
  }
}

// The strip advances a trace line a column, one every line period.
void HAMImageAxis::CreateTimeAxis(int32_t line, const HStripRect& strip) {
  auto* axis = new HHorizontalAxis(this, -1);
  // A line period of 4 ms gives 250 columns a second, so the ticks stand 25 pixels apart.
  const float msPerColumn = static_cast<float>(HAMSamplingParams::GetInstance().Get().linePeriod);
  PlaceTimeTicks(axis, strip, msPerColumn, false, m_layout.lineItem.optionC, m_layout.timeAxis.placement, 4, 22);
  axis->Show();
  m_time[line] = axis;
}

// Depth down the strip is the distance along the line from its start.
void HAMImageAxis::CreateDepthAxis(int32_t line, const HStripRect& strip) {
  auto* axis = new HVerticalAxis(this, -1);
  // The line set needs no test here: RebuildDepthAxes calls this only for a strip with a height,
  // and StripOf gives one only when the set exists.
  const float length = AMLineLength(m_am->GetLineSet()->lines[line]);
  // The length is in millimetres: a line of 80 mm on a strip 200 pixels high gives 25 pixels a
  // centimetre. A length of 0 avoids the division and yields no ticks.
  const float perCm = length > 0 ? 10.0f * static_cast<float>(strip.height) / length : 0.0f;
  PlaceDepthAxis(axis, strip, strip.y, strip.Bottom(), 0.0f, perCm, m_layout.timeAxis, m_layout.lineItem.optionC,
                 ImageRect().y);
  axis->Show();
  m_depth[line] = axis;
}

// The AM image keeps no time-mark switch of its own: the grids stand
// cleared until it does.
void HAMImageAxis::RebuildGrids() {
  const bool marks = m_am && m_am->GetTimeMark();
  for (int32_t i = 0; i < kLines; ++i) {
    delete m_grids[i];
    m_grids[i] = nullptr;
    const HStripRect strip = StripOf(i);
    if (strip.height <= 0) continue;
    m_grids[i] = new HAxisGrid(this, -1);
    // The time marks: where the strip's time ticks cross its depth ticks.
    if (marks && m_time[i] && m_depth[i])
      m_grids[i]->DrawGrid(m_time[i]->GetScale(), m_depth[i]->GetScale(),
                           HRect(strip.x, strip.y, strip.x + strip.width, strip.y + strip.height));
    m_grids[i]->Show();
  }
}

// Underlines the strip of the selected line along its bottom row. The canvas is emptied first, so
// when no line is selected or the line has no strip the mark disappears.
void HAMImageAxis::DrawStripMarks() {
  m_marks->ClearPoints();
  const HAMViewLineSet* set = m_am ? m_am->GetLineSet() : nullptr;
  if (set) {
    const HStripRect strip = StripOf(set->currentLine);
    if (strip.height > 0)
      for (int32_t x = strip.x; x <= strip.Right(); ++x) m_marks->AppendPoint(x, strip.Bottom());
  }
  m_marks->Show();
}

// A new sweep leaves the depth axes as they are, but the grids depend on the time ticks and have
// to follow. A line change can alter the stacking of the strips, so it rebuilds everything.
void HAMImageAxis::OnMail(HMessage& record) {
  if (record.mailId == kSweepChange) {
    RebuildTimeAxes();
    RebuildGrids();
    return;
  }
  if (record.mailId == kAMTimeMarkChange) {
    RebuildGrids();
    return;
  }
  if (IsAMLineChange(record.mailId)) {
    Rebuild();
    return;
  }
  HChangeInterestedGraphGroup::OnMail(record);
}

HAMParaArea::HAMParaArea(HObject* parent, int32_t id, const HViewImgQuery* face, const HAMParaAreaSpec& spec,
                         HDockGraphGroup* dock)
    : HParaArea(parent, id, spec, dock), m_face(face) {
  EnsureValueItem(this, m_gain, spec.gainItem, kGainFunction);
  EnsureValueItem(this, m_speed, spec.spareItem, kSpeedFunction);
  ApplyLiveAccess();
  // The strip's image takes no front-end values: the speed is heard from
  // its parameter.
  SubscribeMail(HMDESpeed::kTargetMailId, HMDESpeed::kObjectId);
}

HAMParaArea::~HAMParaArea() {
  // Must name the same id and object as the subscription in the constructor.
  UnsubscribeMail(HMDESpeed::kTargetMailId, HMDESpeed::kObjectId);
  delete m_gain;
  delete m_speed;
}

// A missing face counts as not live.
void HAMParaArea::ApplyLiveAccess() { HParaArea::ApplyLiveAccess({m_gain, m_speed}, m_face && m_face->IsLive()); }

// The trace is sampled from the B picture: its gain, and the sweep speed
// the time-line modes share.
void HAMParaArea::RefreshValues() {
  // The value comes back as the result of SendMail, so it can be put into the row at once.
  if (m_gain) m_gain->SetIntValue(static_cast<int32_t>(SendMail(HBGain::kObjectId, HBGain::kMailId, kValueQuery, 0)));
  if (m_speed)
    m_speed->SetIntValue(static_cast<int32_t>(SendMail(HMDESpeed::kObjectId, HMDESpeed::kMailId, kValueQuery, 0)));
}

// A speed change can arrive twice, by the column's own subscription and passed on by the view.
// That does no harm, since both rows are simply read again.
void HAMParaArea::OnMail(HMessage& record) {
  switch (record.mailId) {
    case HBGain::kTargetMailId:
    case HMDESpeed::kTargetMailId:
      RefreshValues();
      return;
    case HImgIds::kLiveChanged:
      ApplyLiveAccess();
      return;
    default:
      HParaArea::OnMail(record);
  }
}

HAMImageView::HAMImageView(HObject* parent, int32_t id, const HAMImageViewLayout& layout, int32_t imageId)
    : HLayoutImageView<HAMImageViewLayout>(parent, id, layout, imageId) {
  // The first seven must stay the range that IsAMLineChange covers, or a line change would not
  // reach the axis.
  static constexpr int32_t kOwnChanges[] = {2357, 2358, 2359, 2360, 2361, 2362, 2363, kAMTimeMarkChange,
                                            kSweepChange, HImgIds::kLiveChanged, kColorMapChange,
                                            AM_COLOUR_KIND_SHOWN};
  AddInterestPairs(kOwnChanges, static_cast<int32_t>(std::size(kOwnChanges)), imageId);
  // The gain is the B picture's, which the B image tells.
  static constexpr int32_t kBChanges[] = {HBGain::kTargetMailId};
  AddInterestPairs(kBChanges, 1, HBackendControllers::kFirstBImageId);
}

// The column is deleted here because DestroyDecorations leaves it standing. The call names its
// class since virtual dispatch in a destructor does not go beyond the class being destroyed.
HAMImageView::~HAMImageView() {
  delete m_paraArea;
  m_paraArea = nullptr;
  HAMImageView::DestroyDecorations();
}

void HAMImageView::BuildParaArea() { RebuildParaArea(m_paraArea, this, GetProxy(), GetLayout().amParams, m_dock); }

// The dock is kept so that the column can be built in the same place again.
void HAMImageView::DockDecorations(HDockGraphGroup* dock) {
  m_dock = dock;
  BuildParaArea();
}

// Needs a face that answers line queries as well as the layout's consent. An existing axis is
// handed the layout instead of being remade.
void HAMImageView::EnsureAxis() {
  const HAMImageViewLayout& l = GetLayout();
  if (!l.visible || !l.timeAxis.visible || !AMQueryOf(GetProxy())) {
    delete m_axis;
    m_axis = nullptr;
  } else if (m_axis) {
    m_axis->SetLayout(l);
  } else {
    m_axis = new HAMImageAxis(this, -1, GetProxy(), l);
    m_axis->Show();
  }
}

// The base class may have just made a colour bar; UpdateColorBar then points it at the strip's own
// map or takes it away again.
void HAMImageView::CreateDecorations() {
  HLayoutImageView<HAMImageViewLayout>::CreateDecorations();
  UpdateColorBar();
  EnsureAxis();
}

void HAMImageView::UpdateColorBar() {
  // The bar stands while the image shows its parameters, or always when the
  // layout does not tie it to them; the layout makes it or not.
  const HAMImageViewLayout& l = GetLayout();
  const HImgQueryProxy* image = ImgQueryProxyOf(GetProxy());
  const bool wanted = !l.colorBarShown || (image && image->ShowsParameters());
  if (!wanted) {
    // The base class's version is named on purpose: this class's own override would delete the
    // axis along with the colour bar.
    HLayoutImageView<HAMImageViewLayout>::DestroyDecorations();
    return;
  }
  // Naming the base class avoids a loop, since this class's CreateDecorations calls
  // UpdateColorBar.
  if (!GetColorLegend()) HLayoutImageView<HAMImageViewLayout>::CreateDecorations();
  // It shows the map the strip is drawn through, not the B picture's.
  HComboColorBar* legend = GetColorLegend();
  // The layout may call for no bar, so there can be none even after the call above.
  if (!legend) return;
  legend->SetGraySource({GetImgId(), IMG_MAIL_CURRENT_MAP, 0, 0});
  legend->RefreshBars();
}

void HAMImageView::RefreshDecorations() {
  HLayoutImageView<HAMImageViewLayout>::RefreshDecorations();
  if (m_paraArea) m_paraArea->RefreshValues();
  if (m_axis) m_axis->Rebuild();
}

void HAMImageView::DestroyDecorations() {
  HLayoutImageView<HAMImageViewLayout>::DestroyDecorations();
  delete m_axis;
  m_axis = nullptr;
}

void HAMImageView::OnMail(HMessage& record) {
  const int32_t id = record.mailId;
  if (id == HBGain::kTargetMailId) {
    if (m_paraArea) m_paraArea->OnMail(record);
    return;
  }
  if (id == kSweepChange) {
    if (m_axis) m_axis->OnMail(record);
    if (m_paraArea) m_paraArea->OnMail(record);
    return;
  }
  if (id == kAMTimeMarkChange || IsAMLineChange(id)) {
    if (m_axis) m_axis->OnMail(record);
    return;
  }
  if (id == HImgIds::kLiveChanged) {
    HLayoutImageView<HAMImageViewLayout>::OnMail(record);
    if (m_paraArea) m_paraArea->OnMail(record);
    return;
  }
  if (id == kColorMapChange) {
    if (HComboColorBar* legend = GetColorLegend()) legend->RefreshBars();
    return;
  }
  // The strip's colour kind, and whether the image shows its parameters.
  if (id == AM_COLOUR_KIND_SHOWN || id == IMG_CHANGE_SHOWN) {
    // Before the decorations are built there is nothing to update, and the call would make a
    // colour bar too early.
    if (IsBuilt()) UpdateColorBar();
    // The colour kind concerns the bar alone. The other id, that the shown parameters were
    // switched, goes on to the base class as well.
    if (id == AM_COLOUR_KIND_SHOWN) return;
  }
  HLayoutImageView<HAMImageViewLayout>::OnMail(record);
}

// ---- automatic calculation over a spectral strip ----

HSpecAutoCalcView::HSpecAutoCalcView(HObject* parent, int32_t id, const HViewImgQuery* face, int16_t strip,
                                     HSpecScaleSource scale)
    : HGraphGroup(parent, id, 0, 0), m_face(face), m_strip(strip), m_scale(std::move(scale)) {
  // The calculation is polled: each idle tick leads to an unforced Update, which costs little
  // while the serial number stands still. The destructor ends the same subscription.
  SubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
}

HSpecAutoCalcView::~HSpecAutoCalcView() {
  UnsubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
  delete m_lines;
  delete m_live;
  delete m_values;
}

void HSpecAutoCalcView::OnMail(HMessage& record) {
  if (record.mailId == LOOP_MAIL_IDLE_TICKS) {
    Update(false);
    return;
  }
  HGraphGroup::OnMail(record);
}

// Gives the rows of text for one cycle, or none when the cycle is not measured or the limits span
// no usable range. The velocities are held in bins, 256 to the full range: with limits 100 and
// -100 a bin is 0.78125 cm/s, so a peak of 128 reads "PS 100.0 cm/s". The two ratios do not depend
// on the scale.
std::vector<std::string> HSpecAutoCalcView::ValueTexts(const HSpecCycleMark& mark, float upper, float lower) {
  std::vector<std::string> rows;
  const double perBin = (static_cast<double>(upper) - lower) / 256.0;
  if (!mark.measured || !(perBin > 0) || !std::isfinite(perBin)) return rows;
  // Side 2 is shown with negative velocities; the bins themselves carry no sign for it.
  const double sign = mark.side == 2 ? -1.0 : 1.0;
  char text[48];
  const auto velocity = [&](const char* label, double bins) {
    std::snprintf(text, sizeof text, "%s %.1f cm/s", label, sign * bins * perBin);
    rows.emplace_back(text);
  };
  const auto ratio = [&](const char* label, double value) {
    std::snprintf(text, sizeof text, "%s %.2f", label, value);
    rows.emplace_back(text);
  };
  velocity("PS", mark.peak);
  velocity("ED", mark.endDiastole);
  velocity("TAMAX", mark.mean);
  ratio("PI", mark.pulsatility);
  ratio("RI", mark.resistance);
  const int64_t ms = static_cast<int64_t>(mark.lines) * mark.linePeriod;
  if (ms > 0) {
    // Adding half the divisor rounds to the nearest whole number: 170 lines of 5 ms are 850 ms,
    // and (60000 + 425) / 850 gives 71 where plain division would give 70. A cycle of no duration
    // gets no row, which also avoids dividing by 0.
    std::snprintf(text, sizeof text, "HR %d bpm", static_cast<int32_t>((60000 + ms / 2) / ms));
    rows.emplace_back(text);
  }
  return rows;
}

HStripRect HSpecAutoCalcView::Strip() const {
  if (!m_face) return {};
  return {m_face->GetRectX(), m_face->GetRectY(), m_face->GetRectWidth(), m_face->GetRectHeight()};
}

// Bin 0 lies on the strip's bottom row and bin 256 on its top row, or the other way round when
// inverted. On a strip 201 high, bin 64 is 50 rows from its end: row r.y + 150, or r.y + 50
// inverted. Bins outside 0 to 256 are held at the ends, so the row stays on the strip.
int32_t HSpecAutoCalcView::RowOf(const HStripRect& r, int32_t bin) const {
  const double u = (r.height - 1) / 256.0;
  const auto off = static_cast<int32_t>(std::lround(u * std::clamp(bin, 0, 256)));
  const bool inverted = m_scale && m_scale().inverted;
  return r.y + (inverted ? off : r.height - 1 - off);
}

void HSpecAutoCalcView::Update(bool force) {
  HRealImgTool* tool = HRealImgTool::GetInstance();
  const HSpecAutoCalcShow show = tool ? tool->GetAutoCalcShow(m_strip) : HSpecAutoCalcShow{};
  // The flag m_drawn lets the first call through even when the tool's serial number happens to
  // equal the stored one.
  if (!force && m_drawn && show.serial == m_serial) return;
  m_serial = show.serial;
  m_drawn = true;
  const HSpecCycleMark& m = show.mark;
  // A new serial number often brings just a moved live marker. When the cycle is equal in these
  // fields its lines and texts are kept, and only the marker is drawn again.
  const bool same = m.valid == m_mark.valid && m.measured == m_mark.measured && m.startColumn == m_mark.startColumn &&
                    m.endColumn == m_mark.endColumn && m.peak == m_mark.peak && m.lines == m_mark.lines &&
                    m.endDiastole == m_mark.endDiastole && m.mean == m_mark.mean;
  // A forced update redraws an unchanged cycle too, because its place or the velocity scale may be
  // new.
  if (force || !same) DrawMark(m);
  DrawLive(show.live);
}

void HSpecAutoCalcView::DrawMark(const HSpecCycleMark& mark) {
  m_mark = mark;
  const HStripRect r = Strip();
  const int32_t ox = GetRect().left, oy = GetRect().top;
  delete m_lines;
  m_lines = nullptr;
  // The lines need a valid cycle, while the texts further down need a measured one, so a cycle can
  // show its two borders without values.
  if (mark.valid && r.width > 0 && r.height > 0) {
    // Columns outside the strip are moved to its nearest edge, so a cycle that has partly left the
    // strip keeps both borders.
    const int32_t x0 = r.x + std::clamp(mark.startColumn, 0, r.width - 1);
    const int32_t x1 = r.x + std::clamp(mark.endColumn, 0, r.width - 1);
    ReplacePattern(m_lines, this, ScreenClipped(x0, r.y, x1 + 1, r.y + r.height), ox, oy);
    if (m_lines) {
      for (int32_t y = r.y; y < r.y + r.height; ++y) {
        m_lines->AppendPoint(x0, y);
        m_lines->AppendPoint(x1, y);
      }
      ShowPattern(m_lines, kColor);
    }
  }
  // The limits are read at each drawing, so a forced update after a range change turns the same
  // bins into the new velocities.
  const HSpecStripScale scale = m_scale ? m_scale() : HSpecStripScale{};
  m_texts = ValueTexts(mark, scale.upper, scale.lower);
  delete m_values;
  m_values = nullptr;
  HPainterFont* font = HPainter::GetDefaultFont();
  // The old text canvas is already deleted here, so having nothing to write also clears earlier
  // values.
  if (m_texts.empty() || !font || r.width <= 0) return;
  const int32_t line = font->GetLineHeight() + 2;
  int32_t width = 0;
  // The canvas is as wide as the widest row, so no text is cut off by another's length.
  for (const std::string& t : m_texts)
    width = std::max(width, font->GetTextWidth(t.c_str(), static_cast<int32_t>(t.size())) + 2);
  const int32_t x = r.x + 6, y = r.y + 4;
  ReplacePattern(m_values, this, ScreenClipped(x, y, x + width, y + line * static_cast<int32_t>(m_texts.size())), ox,
                 oy);
  if (!m_values) return;
  for (size_t i = 0; i < m_texts.size(); ++i)
    AppendAxisText(*m_values, *font, x, y + line * static_cast<int32_t>(i), m_texts[i]);
  ShowPattern(m_values, kColor);
}

// A small cross on the followed trace (the peak of its side) at the
// sweep's column.
void HSpecAutoCalcView::DrawLive(const HSpecLiveMarker& live) {
  const HStripRect r = Strip();
  delete m_live;
  m_live = nullptr;
  // The old cross is gone before this test, so a marker that turns invalid or leaves the strip
  // disappears.
  if (!live.valid || live.column < 0 || live.column >= r.width || r.height <= 0) return;
  // Side 1 follows the first trace and side 2 the second; other values take the third.
  const int32_t bin = live.side == 1 ? live.trace[0] : live.side == 2 ? live.trace[1] : live.trace[2];
  const int32_t x = r.x + live.column, y = RowOf(r, bin);
  constexpr int32_t kArm = 3;
  ReplacePattern(m_live, this, ScreenClipped(x - kArm, y - kArm, x + kArm + 1, y + kArm + 1), GetRect().left,
                 GetRect().top);
  if (!m_live) return;
  for (int32_t d = -kArm; d <= kArm; ++d) {
    m_live->AppendPoint(x + d, y);
    // The centre already belongs to the horizontal arm, so the vertical one skips it: 7 and 6
    // points make the cross of 13.
    if (d != 0) m_live->AppendPoint(x, y + d);
  }
  ShowPattern(m_live, kColor);
}

// ---- PW parameter area ----

HPwParaArea::HPwParaArea(HObject* parent, int32_t id, const HPwImgQueryProxy* proxy, const HPwParaAreaSpec& spec,
                         HDockGraphGroup* dock)
    : HParaArea(parent, id, spec, dock), m_pwSpec(spec), m_proxy(proxy) {
  EnsureValueItem(this, m_gain, m_pwSpec.gainItem, kGainFunction);
  EnsureValueItem(this, m_frequency, m_pwSpec.frequencyItem, kFrequencyFunction);
  EnsureValueItem(this, m_velocity, m_pwSpec.velItem, kVelocityFunction);
  // The gate position is made without a function id and is left out of ApplyLiveAccess as well:
  // the row only shows a value.
  EnsureValueItem(this, m_gatePos, m_pwSpec.svdItem);
  EnsureValueItem(this, m_gateSize, m_pwSpec.svItem, kGateSizeFunction);
  EnsureValueItem(this, m_wallFilter, m_pwSpec.wallFilterItem, kWallFilterFunction);
  ApplyLiveAccess();
  // The caption names the mode: ordinary PW or tissue Zivudid.
  if (HColorChangableWidget* caption = GetCaption(); caption && proxy) {
    // A mode other than these two keeps the caption given by the spec. The text is set just here,
    // so a change of mode needs a new column.
    if (proxy->GetTdiMode() == 0) caption->SetText("[PW]");
    if (proxy->GetTdiMode() == 1) caption->SetText("[TVD]");
  }
}

HPwParaArea::~HPwParaArea() {
  delete m_gain;
  delete m_frequency;
  delete m_velocity;
  delete m_gatePos;
  delete m_gateSize;
  delete m_wallFilter;
}

// Rereads the rows that the layout made; the others are null and skipped. The velocity scale is
// held in thousandths of what the row shows, so 2500 reads 2.5, and the two gate values are shown
// at ten times the proxy's number.
void HPwParaArea::RefreshValues() {
  if (!m_proxy) return;
  if (m_gain) m_gain->SetIntValue(m_proxy->GetGain());
  if (m_frequency) m_frequency->SetText(m_proxy->GetProbeFrqText());
  if (m_velocity) m_velocity->SetFloatValue(static_cast<float>(m_proxy->GetVelocityScale()) / 1000.0f);
  if (m_gateSize) m_gateSize->SetFloatValue(m_proxy->GetGateSize() * 10.0f);
  if (m_gatePos) m_gatePos->SetFloatValue(m_proxy->GetGatePos() * 10.0f);
  if (m_wallFilter) m_wallFilter->SetIntValue(m_proxy->GetWallFilterHz());
}

void HPwParaArea::ApplyLiveAccess() {
  HParaArea::ApplyLiveAccess({m_gain, m_frequency, m_velocity, m_gateSize, m_wallFilter}, m_proxy && m_proxy->IsLive());
}

void HPwParaArea::OnMail(HMessage& record) {
  // A live change both switches the rows' access and rereads their values, and it is then finished
  // without going to the base class.
  if (record.mailId == HImgIds::kLiveChanged) ApplyLiveAccess();
  if (In(kPwAreaChanges, record.mailId) || record.mailId == HImgIds::kLiveChanged || record.mailId == HDAngle::kTargetMailId) {
    RefreshValues();
    return;
  }
  HParaArea::OnMail(record);
}

// ---- CW parameter area ----

HCwParaArea::HCwParaArea(HObject* parent, int32_t id, const HCwImgQueryProxy* proxy, const HCwParaAreaSpec& spec,
                         HDockGraphGroup* dock)
    : HParaArea(parent, id, spec, dock), m_cwSpec(spec), m_proxy(proxy) {
  EnsureValueItem(this, m_gain, m_cwSpec.gItem, kGainFunction);
  EnsureValueItem(this, m_frequency, m_cwSpec.blankItem, kFrequencyFunction);
  EnsureValueItem(this, m_prf, m_cwSpec.prfItem, kScaleFunction);
  EnsureValueItem(this, m_gatePos, m_cwSpec.svdItem);
  EnsureValueItem(this, m_wallFilter, m_cwSpec.wfItem, kWallFilterFunction);
  ApplyLiveAccess();
}

HCwParaArea::~HCwParaArea() {
  for (HImageParameterItem* item : {m_gain, m_frequency, m_prf, m_wallFilter}) delete item;
  delete m_gatePos;
}

// The PRF row shows thousands: 4000 reads 4. As in the PW column, the rows the layout leaves out
// are null and skipped.
void HCwParaArea::RefreshValues() {
  if (!m_proxy) return;
  if (m_gain) m_gain->SetIntValue(m_proxy->GetGain());
  if (m_frequency) m_frequency->SetText(m_proxy->GetProbeFrqText());
  if (m_prf) m_prf->SetFloatValue(static_cast<float>(m_proxy->GetPrf()) / 1000.0f);
  if (m_gatePos) m_gatePos->SetFloatValue(m_proxy->GetGatePos() * 10.0f);
  if (m_wallFilter) m_wallFilter->SetIntValue(m_proxy->GetWallFilterHz());
}

void HCwParaArea::ApplyLiveAccess() {
  HParaArea::ApplyLiveAccess({m_gain, m_frequency, m_prf, m_wallFilter}, m_proxy && m_proxy->IsLive());
}

void HCwParaArea::OnMail(HMessage& record) {
  // Not the end of the handling: the live change also matches the next test, so the values are
  // read again as well.
  if (record.mailId == HImgIds::kLiveChanged) ApplyLiveAccess();
  if (In(kCwAreaChanges, record.mailId) || record.mailId == HImgIds::kLiveChanged) {
    RefreshValues();
    return;
  }
  HParaArea::OnMail(record);
}

// ---- M parameter areas ----

HMParaArea::HMParaArea(HObject* parent, int32_t id, const HMImgQueryProxy* proxy, const HMParaAreaSpec& spec,
                       HDockGraphGroup* dock)
    : HParaArea(parent, id, spec, dock), m_proxy(proxy) {
  BuildRows(spec);
}

HMParaArea::HMParaArea(HObject* parent, int32_t id, const HMImgQueryProxy* proxy, const HMProbeParaAreaSpec& spec,
                       HDockGraphGroup* dock)
    : HParaArea(parent, id, spec, dock), m_proxy(proxy) {
  BuildRows(spec);
}

// One builder serves both layouts. The frequency and depth rows exist only with the probe spec;
// with the other one their pointers stay null, which RefreshValues allows for. The compile-time
// test also lets the other spec do without those two members.
template <class Spec>
void HMParaArea::BuildRows(const Spec& spec) {
  constexpr bool kProbe = std::is_same_v<Spec, HMProbeParaAreaSpec>;
  if constexpr (kProbe) EnsureValueItem(this, m_frequency, spec.frequencyItem, kFrequencyFunction);
  EnsureValueItem(this, m_dynamic, spec.drItem, kDynamicFunction);
  EnsureValueItem(this, m_gain, spec.gainItem, kGainFunction);
  EnsureValueItem(this, m_speed, spec.vfItem, kSpeedFunction);
  if constexpr (kProbe) EnsureValueItem(this, m_depth, spec.depthItem, kDepthFunction);
  ApplyLiveAccess();
}

void HMParaArea::ApplyLiveAccess() {
  HParaArea::ApplyLiveAccess({m_frequency, m_depth, m_gain, m_dynamic, m_speed}, m_proxy && m_proxy->IsLive());
}

HMParaArea::~HMParaArea() {
  // Deleting a null pointer does nothing, so rows that were not made need no test.
  for (HImageParameterItem* item : {m_frequency, m_depth, m_gain, m_dynamic, m_speed}) delete item;
}

void HMParaArea::RefreshValues() {
  if (!m_proxy) return;
  if (m_frequency) m_frequency->SetText(m_proxy->GetBProbeFrqText());
  if (m_depth) m_depth->SetFloatValue(m_proxy->GetDepthValue());
  if (m_gain) m_gain->SetIntValue(m_proxy->GetMGain());
  if (m_dynamic) m_dynamic->SetIntValue(m_proxy->GetMDynamic());
  if (m_speed) m_speed->SetIntValue(m_proxy->GetSweepSpeed());
}

void HMParaArea::OnMail(HMessage& record) {
  // The live change is in kMAreaChanges too, so after the access is switched the values are also
  // read again.
  if (record.mailId == HImgIds::kLiveChanged) ApplyLiveAccess();
  if (In(kMAreaChanges, record.mailId)) {
    RefreshValues();
    return;
  }
  HParaArea::OnMail(record);
}

// ---- the views ----

HMImageView::HMImageView(HObject* parent, int32_t id, const HMImageViewLayout& layout, int32_t imageId)
    : HLayoutImageView<HMImageViewLayout>(parent, id, layout, imageId) {
  // Null when the image is not an M image; the axis and the colour column are then not made.
  m_mProxy = dynamic_cast<const HMImgQueryProxy*>(ImgQueryProxyOf(GetProxy()));
  AddInterestPairs(kMViewChanges, static_cast<int32_t>(std::size(kMViewChanges)), imageId);
  // The TGC curve asks by child mail to be taken away.
  CreateChildMailQueue(32);
}

// The three columns are deleted here because DestroyDecorations does not touch them.
HMImageView::~HMImageView() {
  delete m_probeArea;
  m_probeArea = nullptr;
  delete m_area;
  m_area = nullptr;
  delete m_colorMArea;
  m_colorMArea = nullptr;
  HMImageView::DestroyDecorations();
}

void HMImageView::DockDecorations(HDockGraphGroup* dock) {
  const HMImageViewLayout& l = GetLayout();
  delete m_probeArea;
  delete m_area;
  m_probeArea = nullptr;
  m_area = nullptr;
  if (l.mParams.visible) m_probeArea = new HMProbeParaArea(this, -1, m_mProxy, l.mParams, dock);
  if (l.mGainParams.visible) m_area = new HMParaArea(this, -1, m_mProxy, l.mGainParams, dock);
  // The cast gives both pointers one type, so that a single loop can fill and show the two
  // columns.
  for (HMParaArea* area : {static_cast<HMParaArea*>(m_probeArea), m_area}) {
    if (!area) continue;
    area->RefreshValues();
    area->Show();
  }
  // Has to be stored before the next call, which makes no colour column without a dock.
  m_paramDock = dock;
  EnsureColorMArea();
}

// Starts from nothing each time, so the same call makes, renews or removes the column. Colour mode
// 0 means that the trace has no colour values to show.
void HMImageView::EnsureColorMArea() {
  delete m_colorMArea;
  m_colorMArea = nullptr;
  const HMImageViewLayout& l = GetLayout();
  if (!m_paramDock || !l.colorParams.visible || !m_mProxy || m_mProxy->GetMColorMode() == 0) return;
  // Selector 0 shows the area always, 1 only while the image shows its
  // values.
  const HImgQueryProxy* image = ImgQueryProxyOf(GetProxy());
  if ((l.colorParams.selector & 0xFF) != 0 && image && !image->ShowsParameters()) return;
  m_colorMArea = new HCMParaArea(this, -1, m_mProxy, l.colorParams, m_paramDock);
  m_colorMArea->RefreshValues();
  m_colorMArea->Show();
}

// The depth and frequency rows exist in the probe column alone, so changes of those pass probeOnly
// and spare the plain column a needless reread.
void HMImageView::PassToAreas(HMessage& record, bool probeOnly) {
  if (m_probeArea) m_probeArea->OnMail(record);
  if (m_area && !probeOnly) m_area->OnMail(record);
}

HImageArea* HMImageView::CreateImageArea() { return new HMImageArea(this, -1, GetProxy()); }

void HMImageView::UpdateFocusMark() {
  if (m_focusMark) m_focusMark->UpdateMark();
}

void HMImageView::RefreshColorLegend() {
  if (HComboColorBar* legend = GetColorLegend()) legend->RefreshBars();
}

void HMImageView::OnChildMail(HChildMessage& record) {
  // The view owns the curve: it is deleted here on the curve's request, and otherwise in
  // DestroyDecorations.
  if (record.mailId == HSTCGraph::kCloseMail) {
    delete m_tgcGraph;
    m_tgcGraph = nullptr;
    return;
  }
  HLayoutImageView<HMImageViewLayout>::OnChildMail(record);
}

// May run again on a view that is already built, as a change of the colour mode does. What exists
// is therefore given the new source or layout, and what the layout no longer wants is deleted.
void HMImageView::CreateDecorations() {
  HLayoutImageView<HMImageViewLayout>::CreateDecorations();
  // The grey bar shows the map the trace is drawn through, not the B
  // picture's.
  if (HComboColorBar* legend = GetColorLegend()) {
    legend->SetGraySource({GetImgId(), IMG_MAIL_CURRENT_MAP, 0, 0});
    legend->RefreshBars();
  }
  const HMImageViewLayout& l = GetLayout();
  if (l.textItem.shown) {
    if (!m_focusMark)
      m_focusMark = new HFocusMark(this, -1, m_mProxy, nullptr);
    else
      m_focusMark->SetSource(m_mProxy, nullptr);
    m_focusMark->Show();
    m_focusMark->UpdateMark();
  } else {
    delete m_focusMark;
    m_focusMark = nullptr;
  }
  if (!l.timeAxis.visible || !m_mProxy) {
    delete m_axis;
    m_axis = nullptr;
    return;
  }
  // SetLayout lays the axes out again, so an existing axis needs nothing more.
  if (m_axis) {
    m_axis->SetLayout(l);
    return;
  }
  m_axis = new HMImageAxis(this, -1, GetProxy(), m_mProxy, l);
  m_axis->Show();
}

void HMImageView::RefreshDecorations() {
  HLayoutImageView<HMImageViewLayout>::RefreshDecorations();
  if (m_axis) m_axis->RefreshAxes();
  if (m_probeArea) m_probeArea->RefreshValues();
  if (m_area) m_area->RefreshValues();
  if (m_colorMArea) m_colorMArea->RefreshValues();
}

void HMImageView::DestroyDecorations() {
  HLayoutImageView<HMImageViewLayout>::DestroyDecorations();
  delete m_axis;
  m_axis = nullptr;
  delete m_focusMark;
  m_focusMark = nullptr;
  delete m_tgcGraph;
  m_tgcGraph = nullptr;
}

void HMImageView::OnMail(HMessage& record) {
  switch (record.mailId) {
    case HDepth::kTargetMailId:
    case BPARA_CHANGE_DEPTH_LOCK:
      UpdateFocusMark();
      // A depth change moves the focus mark, the depth scale and the depth row, so all three are
      // told.
      if (m_axis) m_axis->OnMail(record);
      PassToAreas(record, true);
      return;
    case kBFocusChange:
    case kCFocusChange:
      UpdateFocusMark();
      return;
    case kTgcChange:
      // Only the layouts that allow it show the curve.
      if (GetLayout().endFlagB && GetProxy())
        FollowTgcChange(this, m_tgcGraph, m_tgcSeen, GetProxy()->GetRectX(), GetProxy()->GetRectY(), GetProxy()->GetRectHeight(),
                        record);
      return;
    case COLOUR_SCALE_MAIL_CHANGED:
      RefreshColorLegend();
      PassToAreas(record, false);
      return;
    case kColorMapChange:
    case kVelocityMapState:
    case kPowerMapState:
    case kTissueVelocityMapState:
    case kTissueEnergyMapState:
    case HMGrayMap::kTargetMailId:
    case HMPseudoColor::kIndexTarget:
    case HMPseudoColor::kSwitchTarget:
    case M_CHANGE_GRAY_CURVE:
    case M_CHANGE_GRAY_REJECTION:
    case M_CHANGE_GRAY_GAMMA:
      RefreshColorLegend();
      return;
    case kMColorModeChange:
      // The legend and the colour values are built anew for the colour mode.
      CreateDecorations();
      EnsureColorMArea();
      if (m_colorMArea) m_colorMArea->OnMail(record);
      UpdateFocusMark();
      return;
    case COLOUR_GAIN_MAIL_SHOWN:
    case COLOUR_WALL_FILTER_MAIL_SHOWN:
    case COLOUR_FREQUENCY_MAIL_SHOWN:
    case COLOUR_IP_MAIL_SHOWN:
    case CMPARA_CHANGE_PRF_WORD:
    case CMPARA_CHANGE_PRF_DIVISOR:
      if (m_colorMArea) m_colorMArea->OnMail(record);
      return;
    // The column may have to come or go with the shown parameters. The base class still needs the
    // change for its own parts.
    case IMG_CHANGE_SHOWN:
      EnsureColorMArea();
      HLayoutImageView<HMImageViewLayout>::OnMail(record);
      return;
    case kSweepChange:
      if (m_axis) m_axis->OnMail(record);
      PassToAreas(record, false);
      return;
    case kMTimeMarkChange:
      if (m_axis) m_axis->OnMail(record);
      return;
    case BPARA_CHANGE_FREQUENCY:
      PassToAreas(record, true);
      return;
    case HMGain::kTargetMailId:
    case kMDynamicBChange:
    case HMDynamic::kTargetMailId:
      PassToAreas(record, false);
      return;
    case HImgIds::kLiveChanged:
      HLayoutImageView<HMImageViewLayout>::OnMail(record);
      PassToAreas(record, false);
      if (m_colorMArea) m_colorMArea->OnMail(record);
      return;
    default:
      HLayoutImageView<HMImageViewLayout>::OnMail(record);
  }
}

HPwImageView::HPwImageView(HObject* parent, int32_t id, const HPwImageViewLayout& layout, int32_t imageId)
    : HLayoutImageView<HPwImageViewLayout>(parent, id, layout, imageId) {
  m_pwProxy = dynamic_cast<const HPwImgQueryProxy*>(ImgQueryProxyOf(GetProxy()));
  AddInterestPairs(kPwViewChanges, static_cast<int32_t>(std::size(kPwViewChanges)), imageId);
  // Made with the view and deleted in its destructor, so the button is not touched when the
  // decorations are taken down and built again.
  m_update = new HButton(this, kUpdateButtonId, Layout("UPDATE_BUTTON_X"), Layout("UPDATE_BUTTON_Y"), 60, 45);
  m_update->SetIcon("update", 0, 0, HButton::kStates);
  m_update->Show();
}

HPwImageView::~HPwImageView() {
  delete m_paraArea;
  m_paraArea = nullptr;
  HPwImageView::DestroyDecorations();
  delete m_update;
  m_update = nullptr;
}

void HPwImageView::OnChildMail(HChildMessage& record) {
  if (record.mailId == WN_CLICK) {
    // Clicks end here whoever sent them, but only this button posts the function.
    if (record.senderId == kUpdateButtonId) PostInputEvent(INPUT_FUNCTION, 0, 4, 0);
    return;
  }
  HLayoutImageView<HPwImageViewLayout>::OnChildMail(record);
}

void HPwImageView::BuildParaArea() { RebuildParaArea(m_paraArea, this, m_pwProxy, GetLayout().params, m_dock); }

void HPwImageView::DockDecorations(HDockGraphGroup* dock) {
  m_dock = dock;
  BuildParaArea();
}

HImageArea* HPwImageView::CreateImageArea() { return new HDImageArea(this, -1, GetProxy()); }

void HPwImageView::CreateDecorations() {
  HLayoutImageView<HPwImageViewLayout>::CreateDecorations();
  const HPwImageViewLayout& l = GetLayout();
  EnsureSpecAxis(m_axis, this, GetProxy(), m_pwProxy, l);
  EnsureValueItem(this, m_angle, l.angleItem, kAngleFunction);
  if (m_angle) m_angle->Show();
  // Comes after the item has been made or re-laid, since it writes the number and its colour into
  // it.
  UpdateAngle();
  EnsureAutoCalc(m_autoCalc, this, GetProxy(), HSpecAutoCalcView::kPwStrip, ScaleOf(m_pwProxy));
}

void HPwImageView::RefreshDecorations() {
  HLayoutImageView<HPwImageViewLayout>::RefreshDecorations();
  if (m_paraArea) m_paraArea->RefreshValues();
  if (m_axis) m_axis->RefreshAxes();
  UpdateAngle();
  if (m_autoCalc) m_autoCalc->Update(true);
}

void HPwImageView::DestroyDecorations() {
  HLayoutImageView<HPwImageViewLayout>::DestroyDecorations();
  delete m_axis;
  m_axis = nullptr;
  delete m_angle;
  m_angle = nullptr;
  delete m_autoCalc;
  m_autoCalc = nullptr;
}

// The colour is chosen anew with each value, so the warning colour goes away again once the angle
// no longer calls for it.
void HPwImageView::UpdateAngle() {
  if (!m_angle || !m_pwProxy) return;
  const int32_t angle = m_pwProxy->GetAngle();
  const HValueItemLayout& item = GetLayout().angleItem;
  m_angle->SetFontColor(IsAngleWarning(angle) ? item.activeForeColor : item.foreColor);
  m_angle->SetIntValue(angle);
}

void HPwImageView::OnMail(HMessage& record) {
  const int32_t id = record.mailId;
  // The column's ids are sorted out first and the axis's next; what remains is handled one by one
  // or left to the base class.
  if (In(kPwAreaChanges, id)) {
    if (m_paraArea) m_paraArea->OnMail(record);
    return;
  }
  if (In(kPwAxisChanges, id)) {
    if (m_axis) m_axis->OnMail(record);
    // The velocity scale row reads the same range.
    if (id == kVelocityChange && m_paraArea) m_paraArea->RefreshValues();
    return;
  }
  switch (id) {
    case HDAngle::kTargetMailId:
      if (m_paraArea) m_paraArea->OnMail(record);
      UpdateAngle();
      return;
    case HImgIds::kLiveChanged:
      HLayoutImageView<HPwImageViewLayout>::OnMail(record);
      if (m_paraArea) m_paraArea->OnMail(record);
      return;
    // The caption is written in the column's constructor, so a refresh of its values would not be
    // enough.
    case kTdiModeChange:
      // The caption follows the mode.
      BuildParaArea();
      return;
    default:
      HLayoutImageView<HPwImageViewLayout>::OnMail(record);
  }
}

// ---- CW view ----

HCwImageView::HCwImageView(HObject* parent, int32_t id, const HCwImageViewLayout& layout, int32_t imageId)
    : HLayoutImageView<HCwImageViewLayout>(parent, id, layout, imageId) {
  m_cwProxy = dynamic_cast<const HCwImgQueryProxy*>(ImgQueryProxyOf(GetProxy()));
  // View, column and live changes are registered separately, and OnMail sorts by the same two
  // lists.
  AddInterestPairs(kCwViewChanges, static_cast<int32_t>(std::size(kCwViewChanges)), imageId);
  AddInterestPairs(kCwAreaChanges, static_cast<int32_t>(std::size(kCwAreaChanges)), imageId);
  AddInterestPairs(&HImgIds::kLiveChanged, 1, imageId);
}

HCwImageView::~HCwImageView() {
  delete m_paraArea;
  m_paraArea = nullptr;
  HCwImageView::DestroyDecorations();
}

void HCwImageView::BuildParaArea() { RebuildParaArea(m_paraArea, this, m_cwProxy, GetLayout().params, m_dock); }

void HCwImageView::DockDecorations(HDockGraphGroup* dock) {
  m_dock = dock;
  BuildParaArea();
}

HImageArea* HCwImageView::CreateImageArea() { return new HCwImageArea(this, -1, GetProxy()); }

// The axis and the calculation are kept if they exist, so a repeated call gives the axis the new
// layout and redraws the calculation over the strip's present place.
void HCwImageView::CreateDecorations() {
  HLayoutImageView<HCwImageViewLayout>::CreateDecorations();
  EnsureSpecAxis(m_axis, this, GetProxy(), m_cwProxy, GetLayout());
  EnsureAutoCalc(m_autoCalc, this, GetProxy(), HSpecAutoCalcView::kCwStrip, ScaleOf(m_cwProxy));
}

void HCwImageView::RefreshDecorations() {
  HLayoutImageView<HCwImageViewLayout>::RefreshDecorations();
  if (m_paraArea) m_paraArea->RefreshValues();
  if (m_axis) m_axis->RefreshAxes();
  if (m_autoCalc) m_autoCalc->Update(true);
}

// The parameter column is left standing; the destructor or the next docking deletes it.
void HCwImageView::DestroyDecorations() {
  HLayoutImageView<HCwImageViewLayout>::DestroyDecorations();
  delete m_axis;
  m_axis = nullptr;
  delete m_autoCalc;
  m_autoCalc = nullptr;
}

void HCwImageView::OnMail(HMessage& record) {
  if (In(kCwViewChanges, record.mailId)) {
    if (m_axis) m_axis->OnMail(record);
    // A new scale or a turned spectrum moves the values and the marker.
    if (m_autoCalc && (record.mailId == kVelocityChange || record.mailId == kReverseChange)) m_autoCalc->Update(true);
    return;
  }
  if (In(kCwAreaChanges, record.mailId) || record.mailId == HImgIds::kLiveChanged) {
    // A live change goes to the base class as well as the column, while the other ids of this
    // branch concern the column alone.
    if (record.mailId == HImgIds::kLiveChanged) HLayoutImageView<HCwImageViewLayout>::OnMail(record);
    if (m_paraArea) m_paraArea->OnMail(record);
    return;
  }
  HLayoutImageView<HCwImageViewLayout>::OnMail(record);
}
