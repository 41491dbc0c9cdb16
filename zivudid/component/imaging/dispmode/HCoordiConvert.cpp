/*
 * Converts points between scan indexes, millimetres and screen pixels in two halves. A core for
 * the kind of scan turns line and sample into millimetres and back, and the base class it shares
 * with the other cores turns millimetres into pixels through pan, zoom, flips and rotation.
 * HCoordiConvert checks before a conversion that its core still fits the record's probe type and
 * trapezium flag, replaces it if not, and passes the call on. Converter and core point at the same
 * geometry record, so a change of zoom or pan shows in the next call, and the record must outlive
 * both. Core results are unbounded; the converter puts -1 in place of scan indexes outside the
 * scan.
 */
#include "zivudid/component/imaging/dispmode/HCoordiConvert.h"

#include <cmath>
#include <limits>

namespace {

// The angle constant the stored geometries were computed with; a closer pi
// would move every converted point by a fraction of a pixel.
constexpr double kPi = 3.1415926;
// Serves as a length in mm, below which a distance counts as zero, and in IsInsideScan as the
// tolerance for recognising the -1 mark.
constexpr double kTiny = 1e-4;

double Radians(double degrees) { return degrees * kPi / 180.0; }

// Screen points are 16-bit: out-of-range values saturate instead of
// wrapping to the other side of the screen.
int16_t ToInt16(double v) {
  // NaN has to be caught first: it fails both range comparisons below and would reach the cast,
  // whose result is then undefined.
  if (std::isnan(v)) return 0;
  if (v <= std::numeric_limits<int16_t>::min()) return std::numeric_limits<int16_t>::min();
  if (v >= std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
  return static_cast<int16_t>(v);
}

// The cores' own rounding: plain half up.
int16_t RoundHalfUp(double v) { return ToInt16(std::trunc(v + 0.5)); }

HPoint MakePoint(int16_t x, int16_t y) {
  HPoint p;
  p.x = x;
  p.y = y;
  return p;
}

double CentreLine(const HScanGeometry& g) { return (g.LineCount - 1) / 2.0; }

}  // namespace

HTurn TurnOf(int32_t degrees) {
  // The remainder of a negative number is negative in C++, hence the added 360: -90 becomes 270
  // and gets the exact quarter turn instead of the computed cosine.
  const int32_t wrapped = ((degrees % 360) + 360) % 360;
  switch (wrapped) {
    case 0: return {1, 0};
    case 90: return {0, 1};
    case 180: return {-1, 0};
    case 270: return {0, -1};
    default: return {std::cos(Radians(degrees)), std::sin(Radians(degrees))};
  }
}

// ---- shared screen side ----

double HCoordiConvertCore::MmPerPixel() const { return G().SampleSpacing / G().PixelsPerSample; }

double HCoordiConvertCore::HalfWidth() const { return MmPerPixel() * G().AreaWidth / 2.0; }

// With 0.05 mm per pixel, an area 400 pixels wide and an expansion of 1.5, 5 mm lie left of the
// display. An expansion of 1 gives 0.
double HCoordiConvertCore::LeftExpansion() const {
  return G().SampleSpacing * (G().WidthExpansion - 1.0) * G().AreaWidth / G().PixelsPerSample / 2.0;
}

// The order matters. Pan is applied before the scale, so it is counted in samples and grows with
// the zoom; flips come before the rotation, so they mirror the unturned picture. Across a width of
// 401 the centre is 200: x 210 with a pan of 5 at 2 pixels per sample is 20 from the centre, 40 at
// double scale, -40 when flipped, and ends at 160 without rotation. As y runs downwards, a
// positive angle turns clockwise on the screen.
void HCoordiConvertCore::ToDisplay(double& x, double& y) const {
  const HScanGeometry& g = G();
  const double cx = (g.AreaWidth - 1) / 2.0;
  const double cy = (g.AreaHeight - 1) / 2.0;
  x = x - cx + g.PanX * g.PixelsPerSample;
  y = y - cy + g.PanY * g.PixelsPerSample;
  const double m = g.ImageScale * g.Zoom;
  x *= m;
  y *= m;
  if (g.FlipX) x = -x;
  if (g.FlipY) y = -y;
  const HTurn t = TurnOf(g.RotationDeg);
  const double rx = x * t.cos - y * t.sin;
  const double ry = x * t.sin + y * t.cos;
  x = rx + cx;
  y = ry + cy;
}

// Undoes ToDisplay step by step in reverse order, so a change to one needs the mirrored change in
// the other. The 160 of the example there goes back through -40, 40 and 20 to 210. The rotation is
// undone by swapping the signs of the sine terms.
void HCoordiConvertCore::FromDisplay(double& x, double& y) const {
  const HScanGeometry& g = G();
  const double cx = (g.AreaWidth - 1) / 2.0;
  const double cy = (g.AreaHeight - 1) / 2.0;
  x -= cx;
  y -= cy;
  const HTurn t = TurnOf(g.RotationDeg);
  const double rx = x * t.cos + y * t.sin;
  const double ry = -x * t.sin + y * t.cos;
  x = rx;
  y = ry;
  if (g.FlipY) y = -y;
  if (g.FlipX) x = -x;
  const double m = g.ImageScale * g.Zoom;
  x = x / m - g.PanX * g.PixelsPerSample + cx;
  y = y / m - g.PanY * g.PixelsPerSample + cy;
}

void HCoordiConvertCore::PhysicalToScreen(double x, double y, double* sx, double* sy) const {
  const double s = MmPerPixel();
  double px = (x - LeftExpansion()) / s - 0.5;
  double py = (y - GetTopY()) / s - 0.5;
  ToDisplay(px, py);
  *sx = px + G().AreaLeft;
  *sy = py + G().AreaTop;
}

// The display transform is undone before the change to millimetres, since FromDisplay works on
// area-relative pixels. The half pixel is added back here.
void HCoordiConvertCore::ScreenToPhysical(double sx, double sy, double* x, double* y) const {
  double px = sx - G().AreaLeft;
  double py = sy - G().AreaTop;
  FromDisplay(px, py);
  const double s = MmPerPixel();
  *x = (px + 0.5) * s + LeftExpansion();
  *y = (py + 0.5) * s + GetTopY();
}

void HCoordiConvertCore::ScreenPointToPhysical(HPoint point, double* x, double* y) const {
  ScreenToPhysical(point.x, point.y, x, y);
}

// ScanToPhysical is the step each core defines for itself; the way from millimetres to the screen
// is common to all of them.
void HCoordiConvertCore::ScanToScreen(double line, double sample, double* sx, double* sy) const {
  double x = 0;
  double y = 0;
  ScanToPhysical(line, sample, &x, &y);
  PhysicalToScreen(x, y, sx, sy);
}

void HCoordiConvertCore::ScreenPointToScan(HPoint point, double* line, double* sample) const {
  double x = 0;
  double y = 0;
  ScreenPointToPhysical(point, &x, &y);
  PhysicalToScan(x, y, line, sample);
}

// The half width is an integer division, so a width of 401 starts from column 200. An apex 10 mm
// above the top at 0.05 mm per pixel lies at row -200, outside the area, before any display
// transform.
HPoint HCoordiConvertCore::TopCentre(double apexAbove, bool followDisplay) const {
  double x = G().AreaWidth / 2;
  double y = -apexAbove / MmPerPixel();
  if (followDisplay) ToDisplay(x, y);
  return MakePoint(RoundHalfUp(x + G().AreaLeft), RoundHalfUp(y + G().AreaTop));
}

// "Above" is meant in millimetres, not on the screen: the physical x is kept and y set to 0. In a
// picture turned by 90 degrees the result therefore lies sideways from the given point.
HPoint HCoordiConvertCore::SkinLinePoint(HPoint point) const {
  double x = 0;
  double y = 0;
  ScreenPointToPhysical(point, &x, &y);
  double sx = 0;
  double sy = 0;
  PhysicalToScreen(x, 0.0, &sx, &sy);
  return MakePoint(RoundHalfUp(sx), RoundHalfUp(sy));
}

// ---- fan ----

double HFanCoordiConvertCore::AngleStep() const { return G().SectorAngle / (G().LineCount - 1); }
double HFanCoordiConvertCore::ApexToFirstSample() const { return G().RadiusOffset + G().StartDepth; }
double HFanCoordiConvertCore::ApexToTopRow() const { return ApexToFirstSample() - G().ArcHeight; }
// The depth straight down of the outermost line's first sample, the highest point of the
// first-sample arc's ends: a StartDepth of 10 mm and an opening of 120 degrees give 5 mm.
double HFanCoordiConvertCore::GetTopY() const { return G().StartDepth * std::cos(G().SectorAngle / 2.0); }

// The pivot is where the centre line crosses the first-sample arc. With way 1 and 30 degrees, a
// point 10 mm below the pivot moves 5 mm towards +x and ends 8.66 mm below it. Other probe types
// and a zero turn leave the point as it is.
void HFanCoordiConvertCore::TurnWithSteer(double& x, double& y, double way) const {
  if (G().ProbeType != 1 || G().FanTurnDeg == 0) return;
  const double phi = way * Radians(G().FanTurnDeg);
  const double cx = HalfWidth() + LeftExpansion(), cy = ApexToFirstSample() - ApexToTopRow() + GetTopY();
  const double dx = x - cx, dy = y - cy;
  x = cx + dx * std::cos(phi) + dy * std::sin(phi);
  y = cy - dx * std::sin(phi) + dy * std::cos(phi);
}

// Angles are measured from the centre line, which points straight down. The half sample puts the
// point in the middle of its sample, and the steer turn comes last because it acts on finished
// physical points.
void HFanCoordiConvertCore::ScanToPhysical(double line, double sample, double* x, double* y) const {
  const double theta = AngleStep() * (line - CentreLine(G()));
  const double rho = ApexToFirstSample() + G().SampleSpacing * (sample + 0.5);
  *x = rho * std::sin(theta) + HalfWidth() + LeftExpansion();
  *y = rho * std::cos(theta) - ApexToTopRow() + GetTopY();
  TurnWithSteer(*x, *y, 1.0);
}

void HFanCoordiConvertCore::PhysicalToScan(double x, double y, double* line, double* sample) const {
  // The turn must be taken back first, as the angle and radius below hold only for an unturned
  // fan.
  TurnWithSteer(x, y, -1.0);
  const double dx = x - LeftExpansion() - HalfWidth();
  const double dy = y - GetTopY() + ApexToTopRow();
  // Level with the apex the quotient would divide by almost nothing, so such a point is given the
  // centre line's angle.
  const double theta = std::fabs(dy) < kTiny ? 0.0 : std::atan(dx / dy);
  double r = std::sqrt(dx * dx + dy * dy) - ApexToFirstSample();
  if (std::fabs(r) < kTiny) r = 0;
  *line = theta / AngleStep() + CentreLine(G());
  *sample = r / G().SampleSpacing - 0.5;
}

HPoint HFanCoordiConvertCore::GetOriginPoint() const { return TopCentre(ApexToTopRow(), true); }

HPoint HFanCoordiConvertCore::GetLineStartPoint(HPoint point) const {
  double line = 0;
  double sample = 0;
  ScreenPointToScan(point, &line, &sample);
  // Chosen so that the radius in ScanToPhysical comes down to RadiusOffset, where the line starts
  // at depth 0. With a StartDepth of 10 mm and 0.1 mm per sample this is -100.5, which is 10 mm
  // before the first sample.
  sample = -G().StartDepth / G().SampleSpacing - 0.5;
  double sx = 0;
  double sy = 0;
  ScanToScreen(line, sample, &sx, &sy);
  return MakePoint(RoundHalfUp(sx), RoundHalfUp(sy));
}

// ---- parallelogram ----

double HParallelogramCoordiConvertCore::GetTopY() const { return G().StartDepth; }

void HParallelogramCoordiConvertCore::ScanToPhysical(double line, double sample, double* x, double* y) const {
  const HScanGeometry& g = G();
  const double phi = Radians(g.SteerDeg);
  const double pitch = g.LinearWidth / (g.LineCount - 1);
  const double d = g.SampleSpacing * (sample + 0.5);
  *x = pitch * (line - CentreLine(g)) + HalfWidth() + (g.StartDepth + d) * std::sin(phi) + LeftExpansion();
  *y = d - (g.StartDepth + d) * (1.0 - std::cos(phi)) + GetTopY();
}

void HParallelogramCoordiConvertCore::PhysicalToScan(double x, double y, double* line, double* sample) const {
  const HScanGeometry& g = G();
  const double phi = Radians(g.SteerDeg);
  const double pitch = g.LinearWidth / (g.LineCount - 1);
  const double dx = x - LeftExpansion();
  const double dy = y - GetTopY();
  // The distance along the line has to be known before the line itself, because the sideways shift
  // removed next grows with it. The steer must stay short of 90 degrees, where the cosine reaches
  // zero.
  const double d = (g.StartDepth * (1.0 - std::cos(phi)) + dy) / std::cos(phi);
  const double across = dx - (g.StartDepth + d) * std::sin(phi) - HalfWidth();
  *line = across / pitch + CentreLine(g);
  *sample = d / g.SampleSpacing - 0.5;
}

// Parallel lines have no apex, so the area's top centre stands in for it.
HPoint HParallelogramCoordiConvertCore::GetOriginPoint() const { return TopCentre(0.0, true); }

HPoint HParallelogramCoordiConvertCore::GetLineStartPoint(HPoint point) const { return SkinLinePoint(point); }

// ---- trapezium ----

HTrapeziumCoordiConvertCore::HTrapeziumCoordiConvertCore(const HScanGeometry* geometry)
    : HCoordiConvertCore(geometry), m_angle(geometry->TrapeziumAngle) {}

double HTrapeziumCoordiConvertCore::GetTopY() const { return G().StartDepth; }

// Extends the outer lines upwards until they meet. A 40 mm array opening by 90 degrees in total
// has its apex 20 mm above the skin, and a StartDepth of 5 mm makes that 25 mm above the top row.
// The opening must be greater than zero.
double HTrapeziumCoordiConvertCore::ApexAboveTop() const {
  return G().StartDepth + (G().LinearWidth / 2.0) / std::tan(m_angle / 2.0);
}

// The lines have spread by the time they reach the first samples: the same 40 mm array is 50 mm
// wide at 5 mm depth, so 101 lines lie 0.5 mm apart there.
double HTrapeziumCoordiConvertCore::LineSpacingAtTop() const {
  return (G().LinearWidth + 2.0 * G().StartDepth * std::tan(m_angle / 2.0)) / (G().LineCount - 1);
}

void HTrapeziumCoordiConvertCore::ScanToPhysical(double line, double sample, double* x, double* y) const {
  const double apex = ApexAboveTop();
  const double theta = std::atan((line - CentreLine(G())) * LineSpacingAtTop() / apex);
  // Dividing by the cosine starts every line on the flat top row instead of on an arc about the
  // apex.
  const double rho = apex / std::cos(theta) + G().SampleSpacing * (sample + 0.5);
  *x = rho * std::sin(theta) + HalfWidth() + LeftExpansion();
  *y = rho * std::cos(theta) - apex + GetTopY();
}

void HTrapeziumCoordiConvertCore::PhysicalToScan(double x, double y, double* line, double* sample) const {
  const double apex = ApexAboveTop();
  const double dx = x - LeftExpansion() - HalfWidth();
  const double dy = y - GetTopY() + apex;
  const double theta = std::fabs(dy) < kTiny ? 0.0 : std::atan(dx / dy);
  // The distance from the apex to the top row depends on the angle, so theta has to be found
  // before the sample.
  double r = std::sqrt(dx * dx + dy * dy) - apex / std::cos(theta);
  if (std::fabs(r) < kTiny) r = 0;
  *line = std::tan(theta) * apex / LineSpacingAtTop() + CentreLine(G());
  *sample = r / G().SampleSpacing - 0.5;
}

// The virtual apex is a fixed mark of the scan, not of the displayed picture.
HPoint HTrapeziumCoordiConvertCore::GetOriginPoint() const { return TopCentre(ApexAboveTop(), false); }

HPoint HTrapeziumCoordiConvertCore::GetLineStartPoint(HPoint point) const { return SkinLinePoint(point); }

// ---- converter ----

HCoordiConvert::HCoordiConvert(HScanGeometry* geometry) : m_geometry(geometry) {
  m_coreType = CoreTypeOf(*geometry);
  m_core = CreateCore(m_coreType, geometry);
}

HCoordiConvert::~HCoordiConvert() {
  m_core.reset();
  m_geometry = nullptr;
}

// The trapezium flag counts for probe type 0 alone; every other type gets the fan core whatever
// the flag says.
int32_t HCoordiConvert::CoreTypeOf(const HScanGeometry& geometry) {
  if (geometry.ProbeType != 0) return 0;
  return geometry.Trapezium ? 2 : 1;
}

std::unique_ptr<HCoordiConvertCore> HCoordiConvert::CreateCore(int32_t type, const HScanGeometry* geometry) {
  switch (type) {
    case 0: return std::make_unique<HFanCoordiConvertCore>(geometry);
    case 1: return std::make_unique<HParallelogramCoordiConvertCore>(geometry);
    case 2: return std::make_unique<HTrapeziumCoordiConvertCore>(geometry);
    default: return nullptr;
  }
}

// The core is rebuilt just for a change of kind, since it reads the other fields from the record
// at each call. The trapezium core's opening angle is the exception: it keeps the value from its
// creation.
void HCoordiConvert::EnsureCore() {
  const int32_t type = CoreTypeOf(*m_geometry);
  if (type == m_coreType && m_core) return;
  m_coreType = type;
  m_core = CreateCore(type, m_geometry);
}

int32_t HCoordiConvert::GetCoreType() {
  EnsureCore();
  return m_coreType;
}

int16_t HCoordiConvert::RoundCoordinate(double v) {
  return ToInt16(std::trunc(v + static_cast<double>(0.5001f)));
}

double HCoordiConvert::ClampToRange(double v, double first, double last) {
  // Written so that a NaN also counts as outside.
  if (!(first - v < 0.5) || !(v - last < 0.5)) return -1.0;
  // Snapping also works from inside the range: with 0 to 127, both 127.3 and 126.8 become 127, and
  // -0.4 becomes 0. Values further in keep their fraction.
  if (std::fabs(v - first) < 0.5) v = first;
  if (std::fabs(v - last) < 0.5) v = last;
  return v;
}

bool HCoordiConvert::CanConvert() const {
  const HScanGeometry& g = *m_geometry;
  return g.LineCount >= 2 && g.SampleSpacing != 0 && g.PixelsPerSample != 0 && g.Zoom != 0 && g.ImageScale != 0;
}

void HCoordiConvert::ClampScan(double* line, double* sample) const {
  // A record not filled from an image (no line pitch, no sample or pixel
  // size) would give infinities that look like scan indexes to a caller.
  if (!CanConvert()) {
    *line = -1.0;
    *sample = -1.0;
    return;
  }
  *line = ClampToRange(*line, m_geometry->LineFirst, m_geometry->LineLast);
  *sample = ClampToRange(*sample, m_geometry->SampleFirst, m_geometry->SampleLast);
}

void HCoordiConvert::ScanToPhysical(int32_t line, int32_t sample, double* x, double* y) {
  ScanToPhysical(static_cast<double>(line), static_cast<double>(sample), x, y);
}

void HCoordiConvert::ScanToPhysical(double line, double sample, double* x, double* y) {
  EnsureCore();
  m_core->ScanToPhysical(line, sample, x, y);
}

void HCoordiConvert::PhysicalToScan(double x, double y, double* line, double* sample) {
  EnsureCore();
  m_core->PhysicalToScan(x, y, line, sample);
  ClampScan(line, sample);
}

// The steered core is used for this one conversion only: left installed, it
// would go on converting a fan geometry as parallel lines of zero pitch.
void HCoordiConvert::ScanToScreenSteered(int32_t line, int32_t sample, int32_t steerDeg, HPoint* out) {
  EnsureCore();
  // The core reads the steer from the record, so it must be written before the conversion. It
  // stays there afterwards, and later conversions of a linear geometry without trapezium use it
  // too.
  m_geometry->SteerDeg = steerDeg;
  const HParallelogramCoordiConvertCore steered(m_geometry);
  double sx = 0;
  double sy = 0;
  steered.ScanToScreen(line, sample, &sx, &sy);
  *out = MakePoint(RoundCoordinate(sx), RoundCoordinate(sy));
}

void HCoordiConvert::ScanToScreenPoint(int32_t line, int32_t sample, HPoint* out) {
  ScanToScreenPoint(static_cast<double>(line), static_cast<double>(sample), out);
}

void HCoordiConvert::ScanToScreenPoint(double line, double sample, HPoint* out) {
  double sx = 0;
  double sy = 0;
  ScanToScreen(line, sample, &sx, &sy);
  *out = MakePoint(RoundCoordinate(sx), RoundCoordinate(sy));
}

void HCoordiConvert::ScanToScreen(double line, double sample, double* sx, double* sy) {
  EnsureCore();
  m_core->ScanToScreen(line, sample, sx, sy);
}

void HCoordiConvert::ScreenToScanIndex(HPoint point, int32_t* line, int32_t* sample) {
  double l = 0;
  double s = 0;
  ScreenToScan(point, &l, &s);
  ClampScan(&l, &s);
  *line = static_cast<int32_t>(l);
  *sample = static_cast<int32_t>(s);
}

void HCoordiConvert::ScreenToScan(HPoint point, double* line, double* sample) {
  EnsureCore();
  m_core->ScreenPointToScan(point, line, sample);
  ClampScan(line, sample);
}

void HCoordiConvert::PhysicalToScreenPoint(double x, double y, HPoint* out) {
  double sx = 0;
  double sy = 0;
  PhysicalToScreen(x, y, &sx, &sy);
  *out = MakePoint(RoundCoordinate(sx), RoundCoordinate(sy));
}

void HCoordiConvert::PhysicalToScreen(double x, double y, double* sx, double* sy) {
  EnsureCore();
  m_core->PhysicalToScreen(x, y, sx, sy);
}

void HCoordiConvert::ScreenToPhysical(double sx, double sy, double* x, double* y) {
  EnsureCore();
  m_core->ScreenToPhysical(sx, sy, x, y);
}

void HCoordiConvert::ScreenPointToPhysical(HPoint point, double* x, double* y) {
  EnsureCore();
  m_core->ScreenPointToPhysical(point, x, y);
}

HPoint HCoordiConvert::GetOriginPoint() {
  EnsureCore();
  return m_core->GetOriginPoint();
}

HPoint HCoordiConvert::GetLineStartPoint(HPoint point) {
  EnsureCore();
  return m_core->GetLineStartPoint(point);
}

// At 0.1 mm per sample, 2 pixels per sample, zoom 2 and image scale 0.5, 40 screen pixels are 2
// mm. An unusable record gives -1.
double HCoordiConvert::PixelsToDistance(double pixels) {
  EnsureCore();
  if (!CanConvert()) return -1.0;
  // Screen pixels: the picture is drawn at its image scale (half size in the
  // stacked M/B pairs) times the zoom.
  return pixels * m_geometry->SampleSpacing / m_geometry->PixelsPerSample / (m_geometry->Zoom * m_geometry->ImageScale);
}

double HCoordiConvert::DistanceToSamples(double mm) {
  EnsureCore();
  if (!CanConvert()) return -1.0;
  return mm / m_geometry->SampleSpacing;
}

// Depth is measured along the line from its origin. With a StartDepth of 10 mm and 0.1 mm per
// sample, 12.05 mm is sample 20. The result is not clamped to the scan.
double HCoordiConvert::DepthToSample(double depth) {
  EnsureCore();
  if (!CanConvert()) return -1.0;
  return (depth - m_geometry->StartDepth) / m_geometry->SampleSpacing - 0.5;
}

// The inverse of DepthToSample: sample 20 gives 12.05 mm again. Nothing is divided here, so the
// record needs no check.
double HCoordiConvert::SampleToDepth(double sample) {
  EnsureCore();
  return m_geometry->SampleSpacing * (sample + 0.5) + m_geometry->StartDepth;
}

// Relies on ScreenToScan marking what lies outside with -1; one marked index is enough to put the
// point outside.
bool HCoordiConvert::IsInsideScan(HPoint point) {
  double line = 0;
  double sample = 0;
  ScreenToScan(point, &line, &sample);
  return std::fabs(line + 1.0) >= kTiny && std::fabs(sample + 1.0) >= kTiny;
}

bool* SetFlagTrue(bool* flag) {
  *flag = true;
  return flag;
}

double HCoordiConvert::ModelShift() const {
  const HScanGeometry& g = *m_geometry;
  // Written as a negation so that NaN is caught along with zero and negative sizes.
  if (!(g.PixelsPerSample > 0)) return 0;
  const double mmPerPixel = g.SampleSpacing / g.PixelsPerSample;
  // The same sum of half width and left expansion that the cores add to x, worked out without a
  // core: 10 mm and 5 mm give 15 mm.
  return mmPerPixel * g.AreaWidth / 2.0 + mmPerPixel * (g.WidthExpansion - 1.0) * g.AreaWidth / 2.0;
}
