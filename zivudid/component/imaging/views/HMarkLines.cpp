/*
 * Draws the PW, CW and M cursors over a B image as points in layers that cover the picture. A
 * subclass constructor adds its layers, registers with its kind's activation, asks the view for a
 * converter and names the changes it wants to hear. Change mails then reach OnMail, which redraws
 * the whole line, its angle layer alone or its colour alone. A redraw reads the image proxies
 * anew, works in centimetres and turns the result into screen points through the converter. A new
 * converter redraws at once, so the layers have to exist before one is asked for.
 */
#include "zivudid/component/imaging/views/HMarkLines.h"

#include <algorithm>
#include <cmath>

#include "zivudid/component/imaging/image/HImgQueryProxy.h"
#include "zivudid/component/imaging/image/HPwBeParams.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"

namespace {

// Mark sizes in screen pixels: half the width of a gate or range bar, half
// the cursor's gap at the CW focus, half the diamond's width. (As lengths
// of centimetres these are pixels x u / 10, so they stay this size at any
// depth or zoom.)
constexpr double kBarHalfWidth = 7.5;
constexpr double kFocusHalfGap = 8.5;
constexpr double kDiamondHalfWidth = 5.5;
// The PW image's steer changed: the cursor leans with it.
constexpr int32_t kPwSteerChange = HPwImgQueryProxy::kSteerChange;

}  // namespace

uint32_t MarkLineColor(int32_t kind, int32_t bImageId) {
  HObject asker;
  // Only an answer of exactly 1 counts as active; any other answer leaves the mark green.
  if (asker.SendMail(CURRENT_MARK_CONTROL_ID, MARK_QUERY_IS_ACTIVE_MAIL, static_cast<uint16_t>(kind), bImageId) == 1)
    return static_cast<uint32_t>(::Layout("Kavrin_MOVE_LINE_COLOR"));
  return MARK_IDLE_COLOR;
}

HMarkLine::HMarkLine(HObject* parent, int32_t id, HGraphObject* canvas, const HMarkImgQuery* bProxy,
                     const HMarkImgQuery* markProxy, int32_t kind)
    : HChangeInterestedObject(parent, id),
      m_canvas(canvas),
      m_bProxy(bProxy),
      m_markProxy(markProxy),
      m_kind(kind),
      m_bImageId(bProxy ? bProxy->GetImgId() : 0) {}

// The line owns its layers although they are built on the canvas, and it leaves the activation
// that Register entered, so that no pointer to it stays there.
HMarkLine::~HMarkLine() {
  for (HSinglePtn*& layer : m_layers) {
    delete layer;
    layer = nullptr;
  }
  if (HMarkActivationPatch* patch = MarkActivationPatch(m_kind)) patch->Unregister(this);
}

// Layers are appended in order, so a subclass's Layer enum value is the index of its layer. Their
// size is the canvas's at the time of this call.
void HMarkLine::AddLayers(int32_t count) {
  const HRect& r = m_canvas->GetRect();
  for (int32_t i = 0; i < count; ++i) {
    auto* layer = new HSinglePtn(m_canvas, -1, 0, 0, r.Width(), r.Height());
    layer->SetVisibleFlag(true);
    // The layer spans the picture: a finger on the picture is the view's,
    // which hands its drag to the mark.
    layer->SetMouseTransparent(true);
    m_layers.push_back(layer);
  }
}

void HMarkLine::Register() {
  if (HMarkActivationPatch* patch = MarkActivationPatch(m_kind)) patch->Register(this, m_bImageId);
}

void HMarkLine::AskConverter() {
  // The view's answer is a pointer carried as the notification's integer result. A null answer
  // while no converter is set changes nothing, and the line stays blank until SetCoordiConvert
  // brings one.
  SetCoordiConvert(reinterpret_cast<HCoordiConvert*>(NotifyParent(VIEW_NOTIFY_MARK_CONVERT, 0, m_kind)));
}

void HMarkLine::SetCoordiConvert(HCoordiConvert* convert) {
  // Only the pointer is compared. A converter whose contents were refilled in place counts as the
  // same one, and its caller has to redraw by itself.
  if (convert == m_convert) return;
  m_convert = convert;
  Redraw();
}

void HMarkLine::Recolor() {
  const uint32_t colour = MarkLineColor(m_kind, m_bImageId);
  for (HSinglePtn* layer : m_layers) layer->SetColor(colour);
}

void HMarkLine::ShowLine() {
  for (HSinglePtn* layer : m_layers) layer->Show();
}

void HMarkLine::HideLine() {
  for (HSinglePtn* layer : m_layers) layer->Hide();
}

void HMarkLine::OnMail(HMessage& record) {
  // The subclass's own changes are tested first, since a full redraw also covers the angles. An
  // angle change touches one layer only, and needs the same geometry check that Redraw makes for
  // itself.
  if (RedrawsOn(record.mailId)) {
    Redraw();
  } else if (record.mailId == HDAngle::kTargetMailId) {
    if (HasBDisplay()) RedrawAngles();
  } else if (record.mailId == MARK_CHANGE_CURRENT) {
    Recolor();
  } else {
    HChangeInterestedObject::OnMail(record);
  }
}

void HMarkLine::ClearLayers(std::initializer_list<int32_t> which) {
  // The indices have to be below the count given to AddLayers.
  for (int32_t i : which) m_layers[static_cast<size_t>(i)]->ClearPoints();
}

// Reads m_bProxy without a test, so callers check the proxies first, through HasBDisplay or by
// hand.
float HMarkLine::LinePos() const { return m_bProxy->IsLive() ? m_bProxy->GetStoredMarkLinePos() : MarkLinePos(); }

bool HMarkLine::HasBDisplay() const {
  return m_bProxy && m_markProxy && m_convert && m_bProxy->GetRectHeight() != 0 && m_bProxy->GetDepth() > 0;
}

HPhysPoint HMarkLine::Phys(double line, double depthCm) const {
  // The converter speaks millimetres and the marks centimetres: SampleOf multiplies by 10 on the
  // way in, the result is divided by 10 here, and ScreenOf multiplies again on the way out.
  const HPhysPoint p = ScanToPhysical(*m_convert, line, SampleOf(depthCm));
  return {p.x / 10, p.y / 10};
}

void HMarkLine::SidePoints(double line, double d, double w, HPhysPoint& first, HPhysPoint& second) const {
  // The step from depth d to d + w gives the line's direction at that spot, which also holds for
  // steered or fanned lines. It is scaled to exactly w and turned a quarter either way. For a line
  // straight down with p = (0, 3) and w = 0.15, u is (0, 3.15), first is (-0.15, 3) and second is
  // (0.15, 3).
  const HPhysPoint p = Phys(line, d), q = Phys(line, d + w);
  const double dx = q.x - p.x, dy = q.y - p.y, n = std::hypot(dx, dy);
  HPhysPoint u = q;
  // When the two depths fall on the same point there is no direction to scale by, and dividing by
  // n would fail; u then stays at q and both side points land on p.
  if (n > 1e-9) u = {p.x + dx * (w / n), p.y + dy * (w / n)};
  first = {p.x - (u.y - p.y), p.y + (u.x - p.x)};
  second = {p.x + (u.y - p.y), p.y - (u.x - p.x)};
}

void HMarkLine::Segment(HBitPattern& layer, HPoint a, HPoint b) {
  // Adds to the points already in the layer, so one layer can hold several segments and has to be
  // cleared before the first.
  HBitPatternExport sink(&layer);
  HLine(a, b).Export(&sink, 6);
}

void HMarkLine::DrawBar(HBitPattern& layer, double line, double d, double w) const {
  HPhysPoint first, second;
  SidePoints(line, d, w, first, second);
  Segment(layer, ScreenOf(first), ScreenOf(second));
}

void HMarkLine::DrawAngleLine(HBitPattern& layer, double line, double d, int32_t degrees) const {
  const double a = degrees * 3.1415926 / 180;
  const double h = Pixels(25);
  // The end point is found as a step e back along the cursor and f out to its side. At 60 degrees,
  // with h worth 25 pixels, e is 12.5 and f about 21.7 pixels.
  const double e = std::fabs(std::cos(a)) * h, f = std::fabs(std::sin(a)) * h;
  HPhysPoint first, second;
  SidePoints(line, d - e, f, first, second);
  // The sine was made positive above, so the sign of the angle is applied here by choosing the
  // side.
  const HPhysPoint end = a < 0 ? first : second;
  const HPhysPoint c = Phys(line, d);
  // The other end is the first one mirrored through c, which keeps the line centred on the gate.
  Segment(layer, ScreenOf(end), ScreenOf({2 * c.x - end.x, 2 * c.y - end.y}));
}

// ---------------------------------------------------------------- PW

HDMarkLine::HDMarkLine(HObject* parent, int32_t id, HGraphObject* canvas, const HMarkImgQuery* bProxy,
                       const HMarkImgQuery* pwProxy)
    : HMarkLine(parent, id, canvas, bProxy, pwProxy, MARK_KIND_PW) {
  AddLayers(LAYER_COUNT);
  Register();
  AskConverter();
  Recolor();
  const int32_t pw = pwProxy ? pwProxy->GetImgId() : 0;
  // The line position is heard from both images because LinePos reads the B image while it is live
  // and the PW image once frozen.
  AddInterest(MARK_CHANGE_LINE_POS, pw);
  AddInterest(MARK_CHANGE_LINE_POS, m_bImageId);
  AddInterest(MARK_CHANGE_PW_GATE_SIZE, pw);
  AddInterest(MARK_CHANGE_PW_GATE_POS, pw);
  AddInterest(MARK_CHANGE_PW_HPRF_GATES, pw);
  AddInterest(kPwSteerChange, pw);
  AddInterest(MARK_CHANGE_CURRENT, CURRENT_MARK_CONTROL_ID);
}

void HDMarkLine::OnMail(HMessage& record) {
  if (record.mailId != kPwSteerChange) {
    HMarkLine::OnMail(record);
    return;
  }
  // Asking the view for the converter again refills it with the new steer,
  // whichever of the two hears of the steer first.
  AskConverter();
  // The view may hand back the same converter with new contents, which SetCoordiConvert ignores;
  // without this call the cursor would keep the old steer.
  Redraw();
}

bool HDMarkLine::RedrawsOn(int32_t change) const {
  return change == MARK_CHANGE_LINE_POS || change == MARK_CHANGE_PW_GATE_POS || change == MARK_CHANGE_PW_GATE_SIZE ||
         change == MARK_CHANGE_PW_HPRF_GATES;
}

// The main gate first, then the extra ones, by depth so that each gate
// gets its own gap in the cursor.
std::vector<float> HDMarkLine::GateDepths() const {
  std::vector<float> depths{m_markProxy->GetPwGateDepth()};
  for (int32_t i = 0; i < m_markProxy->GetPwExtraGateCount(); ++i) depths.push_back(m_markProxy->GetPwExtraGateDepth(i));
  return depths;
}

void HDMarkLine::Redraw() {
  if (!HasBDisplay()) return;
  Recolor();
  const double line = LinePos(), size = m_markProxy->GetPwGateSize();
  int32_t first = 0, last = 0;
  m_bProxy->GetLineSpan(first, last);
  const std::vector<float> gates = GateDepths();

  HSinglePtn& cursor = *m_layers[CURSOR];
  cursor.ClearPoints();
  // The cursor is drawn from gap to gap downwards, so the gates have to be in rising depth; the
  // main gate need not be the shallowest. Gates at 5 and 3 cm of size 0.4 leave three pieces: the
  // start to 2.8, 3.2 to 4.8, and 5.2 to the end.
  std::vector<float> walk = gates;
  std::sort(walk.begin(), walk.end());
  HPoint from = Screen(line, first);
  for (float g : walk) {
    Segment(cursor, from, Screen(line, SampleOf(g - size / 2)));
    from = Screen(line, SampleOf(g + size / 2));
  }
  Segment(cursor, from, Screen(line, last));

  ClearLayers({GATE_TOP, GATE_BOTTOM});
  const double half = Pixels(kBarHalfWidth);
  for (float g : gates) {
    // A gate at 0.2 cm of size 0.4 has its top at 0, give or take float rounding. The pixel scale
    // is in millimetres, so dividing by 20 gives half a pixel in centimetres: 0.01 for a scale of
    // 0.2.
    double top = g - size / 2;
    // A gate at the surface shows its top half a pixel below it.
    if (std::fabs(top) < 1e-5) top = m_bProxy->GetPixelScale() / 20;
    DrawBar(*m_layers[GATE_TOP], line, top, half);
    DrawBar(*m_layers[GATE_BOTTOM], line, g + size / 2, half);
  }
  RedrawAngles();
}

void HDMarkLine::RedrawAngles() {
  HSinglePtn& layer = *m_layers[ANGLE];
  // Cleared before the angle is tested, so that going back to 0 removes the old lines.
  layer.ClearPoints();
  const int32_t angle = m_markProxy->GetPwAngle();
  if (angle == 0) return;
  const double line = LinePos();
  for (float g : GateDepths()) DrawAngleLine(layer, line, g, angle);
}

// ---------------------------------------------------------------- CW

HCWMarkLine::HCWMarkLine(HObject* parent, int32_t id, HGraphObject* canvas, const HMarkImgQuery* bProxy,
                         const HMarkImgQuery* cwProxy)
    : HMarkLine(parent, id, canvas, bProxy, cwProxy, MARK_KIND_CW) {
  AddLayers(LAYER_COUNT);
  Register();
  Recolor();
  AskConverter();
  const int32_t cw = cwProxy ? cwProxy->GetImgId() : 0;
  AddInterest(MARK_CHANGE_LINE_POS, cw);
  AddInterest(MARK_CHANGE_LINE_POS, m_bImageId);
  AddInterest(MARK_CHANGE_CW_GATE_POS, cw);
  AddInterest(MARK_CHANGE_CURRENT, CURRENT_MARK_CONTROL_ID);
}

bool HCWMarkLine::RedrawsOn(int32_t change) const {
  return change == MARK_CHANGE_B_LINE_RANGE || change == MARK_CHANGE_LINE_POS || change == MARK_CHANGE_PW_GATE_POS ||
         change == MARK_CHANGE_CW_GATE_POS;
}

// Without both images, a display height and a depth there is no geometry
// to draw the cursor in, so nothing is drawn.
void HCWMarkLine::Redraw() {
  if (!HasBDisplay()) return;
  const double line = LinePos(), gate = m_markProxy->GetCwGateDepth();
  int32_t first = 0, last = 0;
  m_bProxy->GetLineSpan(first, last);

  HSinglePtn& cursor = *m_layers[CURSOR];
  cursor.ClearPoints();
  const double gap = Pixels(kFocusHalfGap);
  // These two points end the cursor's pieces and are also the diamond's upper and lower corners,
  // so the pieces meet its tips. With the side corners the diamond is 17 pixels high and 11 wide.
  const HPoint above = ScreenOf(Phys(line, gate - gap)), below = ScreenOf(Phys(line, gate + gap));
  Segment(cursor, Screen(line, first), above);
  Segment(cursor, below, Screen(line, last));

  ClearLayers({DIAMOND_1, DIAMOND_2, DIAMOND_3, DIAMOND_4});
  HPhysPoint left, right;
  SidePoints(line, gate, Pixels(kDiamondHalfWidth), left, right);
  const HPoint a = ScreenOf(left), b = ScreenOf(right);
  Segment(*m_layers[DIAMOND_1], a, above);
  Segment(*m_layers[DIAMOND_2], a, below);
  Segment(*m_layers[DIAMOND_3], b, above);
  Segment(*m_layers[DIAMOND_4], b, below);
  RedrawAngles();
}

void HCWMarkLine::RedrawAngles() {
  HSinglePtn& layer = *m_layers[ANGLE];
  layer.ClearPoints();
  const int32_t angle = m_markProxy->GetCwAngle();
  if (angle != 0) DrawAngleLine(layer, LinePos(), m_markProxy->GetCwGateDepth(), angle);
}

// ---------------------------------------------------------------- M

HMMarkLine::HMMarkLine(HObject* parent, int32_t id, HGraphObject* canvas, const HMarkImgQuery* bProxy,
                       const HMarkImgQuery* mProxy)
    : HMarkLine(parent, id, canvas, bProxy, mProxy, MARK_KIND_M) {
  AddLayers(LAYER_COUNT);
  Register();
  AskConverter();
  Recolor();
  const int32_t m = mProxy ? mProxy->GetImgId() : 0;
  AddInterest(MARK_CHANGE_M_LINE_STORED, m_bImageId);
  AddInterest(MARK_CHANGE_M_LINE_STORED, m);
  AddInterest(MARK_CHANGE_COLOR_M_KIND, m);
  AddInterest(MARK_CHANGE_CURRENT, CURRENT_MARK_CONTROL_ID);
  AddInterest(MARK_CHANGE_CURRENT, M_MARK_CONTROL_ID);
}

bool HMMarkLine::RedrawsOn(int32_t change) const {
  return change == MARK_CHANGE_M_LINE_STORED || change == MARK_CHANGE_COLOR_M_KIND;
}

// Once the B image is frozen the position is taken from either sender. While it is live, a mail
// with no sender is dropped too, since it can't be matched to the B image.
void HMMarkLine::OnMail(HMessage& record) {
  // While live the B image's own position rules; the M image's echo of it
  // would draw a stale one.
  if (record.mailId == MARK_CHANGE_M_LINE_STORED && m_bProxy && m_bProxy->IsLive() &&
      (!record.sender || record.sender->GetObjectId() != m_bImageId))
    return;
  HMarkLine::OnMail(record);
}

void HMMarkLine::Redraw() {
  // Clearing comes before the checks, so a line that loses its converter goes blank. The PW and CW
  // lines check first and keep their last drawing.
  ClearLayers({CURSOR, RANGE_START, RANGE_END});
  if (!m_bProxy || !m_markProxy || !m_convert) return;
  const double line = LinePos();
  int32_t first = 0, last = 0;
  m_bProxy->GetLineSpan(first, last);
  // One 2 x 2 dot, six points left out, and again.
  HBitPatternExport sink(m_layers[CURSOR]);
  HLine(Screen(line, first), Screen(line, last)).ExportFiltered(&sink, 1, 6, 2);

  // The range bars belong to an active M image in a colour kind; otherwise their layers stay empty
  // as cleared above.
  if (!m_markProxy->IsImgActive() || m_markProxy->GetColorMKind() == 0) return;
  int32_t rangeFirst = 0, rangeLast = 0;
  m_markProxy->GetColorRange(rangeFirst, rangeLast);
  const double start = m_bProxy->GetStartDepth(), spacing = m_bProxy->GetSampleSpacing();
  const double half = Pixels(kBarHalfWidth);
  // Adding 0.5 puts the bar at the middle of the sample, and dividing by 10 turns millimetres into
  // centimetres. With start 0, spacing 0.2 and first sample 100 the bar lies at 2.01 cm.
  DrawBar(*m_layers[RANGE_START], line, (start + spacing * (rangeFirst + 0.5)) / 10, half);
  DrawBar(*m_layers[RANGE_END], line, (start + spacing * (rangeLast + 0.5)) / 10, half);
}
