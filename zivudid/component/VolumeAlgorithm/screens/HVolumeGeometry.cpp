/*
 * Converts positions between volume axes, section views and screen pixels, and turns trackball
 * counts into changes of the VOI and its camber. A count vector arrives by mail at a section, is
 * scaled by the share one count spans in that view, and is applied along the section's axes. Drags
 * go straight to the scene, while sizing and curving write the VOI and camber parameters. The
 * frame creates the three sections on attach and deletes them on detach, so VOI, camber and scene
 * must stay alive while attached. Rotation keys take a separate path, by mail to the render
 * transmitter.
 */
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeGeometry.h"

#include <cmath>

#include <algorithm>

#include "zivudid/component/VolumeAlgorithm/HVolumeRayCaster.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"

namespace {
using namespace VolumeGeometryMail;
constexpr float kLow = -0.5F, kHigh = 0.5F;
// The thinnest a VOI may be sized on an axis.
constexpr float kThinnest = 0.04F;

// Which volume axis (x across the lines, y depth, z across the sweep) runs
// across, down and in depth in each section's view (the ray-caster's
// ports 1 to 3).
constexpr int32_t kSectionAxes[3][3] = {{0, 1, 2}, {2, 1, 0}, {0, 2, 1}};

// Expects a minimum and maximum pair as HVolumeVoi::Axis returns it; the result is negative if the
// pair is reversed.
float Extent(const float* axis) { return axis[1] - axis[0]; }

// A sized axis: never thinner than the least extent (about its middle),
// never wider than the volume, else shifted back inside it.
void FitAxis(float* axis) {
  float& lo = axis[0];
  float& hi = axis[1];
  // A reversed pair has a negative width and lands here too. For example 0.45 to 0.47 becomes 0.44
  // to 0.48.
  if (hi - lo < kThinnest) {
    const float c = (lo + hi) * 0.5F;
    lo = c - kThinnest * 0.5F;
    hi = c + kThinnest * 0.5F;
  }
  if (hi - lo > kHigh - kLow) {
    lo = kLow;
    hi = kHigh;
    return;
  }
  // The width is at most 1 by now, so a shift off one face cannot push the box out through the
  // other. For example 0.3 to 0.6 becomes 0.2 to 0.5, its width kept.
  if (hi > kHigh) {
    const float over = hi - kHigh;
    lo -= over;
    hi -= over;
  }
  if (lo < kLow) {
    const float under = kLow - lo;
    lo += under;
    hi += under;
  }
}
}  // namespace

// Divides by the VOI's extents, so each axis must have a width other than zero. With the default
// VOI, 0.8 wide, 0.4 becomes 0.5.
H3DCoordinate<float> ScaleToVoi(const H3DCoordinate<float>& v, const HVolumeVoi& voi) {
  return {v.x / Extent(voi.Axis(0)), v.y / Extent(voi.Axis(1)), v.z / Extent(voi.Axis(2))};
}

H3DCoordinate<float> ScaleFromVoi(const H3DCoordinate<float>& v, const HVolumeVoi& voi) {
  return {v.x * Extent(voi.Axis(0)), v.y * Extent(voi.Axis(1)), v.z * Extent(voi.Axis(2))};
}

float HVolumeSceneAlgorithm::FittedZoom(const std::array<int32_t, 3>& sides, const float (&rotationDeg)[3],
                                        int32_t width, int32_t height) {
  if (width <= 0 || height <= 0 || sides[0] <= 0 || sides[1] <= 0 || sides[2] <= 0) return 0.0F;
  // The volume's box as the view shows it at one pixel a voxel, about the
  // port's middle, where the ray-caster puts the volume's middle.
  HVolumeScene look;
  std::copy(std::begin(rotationDeg), std::end(rotationDeg), look.rotationDeg);
  double across = 0.0, down = 0.0;
  // The three bits of the corner number choose the sign on each axis, so 0 to 7 visit all eight
  // corners. The box is centred, so twice the largest distance from the middle is its full span on
  // the screen.
  for (int32_t corner = 0; corner < 8; ++corner) {
    const double p[3] = {(corner & 1 ? 0.5 : -0.5) * sides[0], (corner & 2 ? 0.5 : -0.5) * sides[1],
                         (corner & 4 ? 0.5 : -0.5) * sides[2]};
    double x = 0.0, y = 0.0;
    HVolumeRayCaster::ProjectToPort(look, p, 0, 0, x, y);
    across = std::max(across, 2.0 * std::fabs(x));
    down = std::max(down, 2.0 * std::fabs(y));
  }
  // A box without a span in one direction would otherwise divide by zero below.
  if (!(across > 0.0) || !(down > 0.0)) return 0.0F;
  // The tighter direction decides, so the whole box fits. Spans of 200 across and 100 down in a
  // 400 x 300 area give the smaller of 2 and 3, which is 2.
  return static_cast<float>(std::min(width / across, height / down));
}

// Section 1, for example, takes its across range from z and its depth range from x. An unknown
// section returns the box unchanged.
HVolumeVoi HVolumeSceneAlgorithm::VoiToSection(int32_t section, const HVolumeVoi& voi) {
  HVolumeVoi b = voi;
  if (section < 0 || section > 2) return b;
  // Reads from the argument and not from the copy, because two axes may trade places and the first
  // write would destroy the second's source.
  for (int32_t k = 0; k < 3; ++k) std::copy_n(voi.Axis(kSectionAxes[section][k]), 2, b.Axis(k));
  return b;
}

HVolumeVoi HVolumeSceneAlgorithm::SectionToVoi(int32_t section, const HVolumeVoi& box) {
  HVolumeVoi v = box;
  if (section < 0 || section > 2) return v;
  // The same table with source and target exchanged, which makes this the exact inverse of
  // VoiToSection.
  for (int32_t k = 0; k < 3; ++k) std::copy_n(box.Axis(k), 2, v.Axis(kSectionAxes[section][k]));
  return v;
}

HVolumeVoi HVolumeSceneAlgorithm::VoiToVolume(const HVolumeVoi& voi) {
  // Height is measured up from the upper face (the VOI's shallowest depth).
  return {voi.xMin, voi.xMax, voi.zMin, voi.zMax, -Extent(voi.Axis(1)), 0.0F};
}

std::array<float, 2> HVolumeSceneAlgorithm::CamberToSection(int32_t section, const H3DCoordinate<float>& c) {
  // Down the view is down into the volume, against the camber's height.
  switch (section) {
    case 0: return {c.x, -c.z};
    case 1: return {c.y, -c.z};
    case 2: return {c.x, c.y};
    default: return {0.0F, 0.0F};
  }
}

// Writes just the two coordinates the section shows; the third keeps the caller's value, so the
// camber passed in must already hold the current point.
void HVolumeSceneAlgorithm::SectionToCamber(int32_t section, H3DCoordinate<float>& c, const std::array<float, 2>& at) {
  switch (section) {
    case 0: c.x = at[0], c.z = -at[1]; break;
    case 1: c.y = at[0], c.z = -at[1]; break;
    case 2: c.x = at[0], c.y = at[1]; break;
    default: break;
  }
}

int32_t HVolumeSceneAlgorithm::GetCurvedSide(int32_t section) { return section == 0 ? 3 : -1; }

std::array<float, 2> HVolumeSceneAlgorithm::CurvePointInSection(int32_t section, const HVolumeVoi& voi,
                                                                const H3DCoordinate<float>& camber) {
  const HVolumeVoi b = VoiToSection(section, voi);
  // Depth grows downward, so a camber height of 0.1 over an upper face at -0.4 puts the point at
  // -0.5.
  return {(b.xMin + b.xMax) * 0.5F, b.yMin + CamberToSection(section, camber)[1]};
}

std::array<float, 3> HVolumeSceneAlgorithm::CoordinateSystemToSection(int32_t section,
                                                                      const H3DCoordinateSystem<float>& value) {
  std::array<float, 3> p{value.v[0], value.v[1], value.v[2]};
  if (section < 0 || section > 2) return p;
  // For section 1 an origin of 0.1, 0.2, 0.3 becomes 0.3 across, 0.2 down and 0.1 in depth.
  for (int32_t k = 0; k < 3; ++k) p[static_cast<size_t>(k)] = value.v[kSectionAxes[section][k]];
  return p;
}

std::array<float, 3> HVolumeSceneAlgorithm::SectionToCoordinateSystem(int32_t section,
                                                                      const std::array<float, 3>& position) {
  std::array<float, 3> o = position;
  if (section < 0 || section > 2) return o;
  for (int32_t k = 0; k < 3; ++k) o[static_cast<size_t>(kSectionAxes[section][k])] = position[static_cast<size_t>(k)];
  return o;
}

std::array<float, 3> HVolumeSceneAlgorithm::ViewPixelScale(const std::array<int32_t, 3>& sides, float zoom,
                                                            int32_t view) {
  // Rejecting bad views first keeps the index view - 1 inside the section table, and rejecting a
  // zoom or side of zero keeps the divisions below finite.
  if (view < 0 || view > 3 || !(zoom > 0.0F) || sides[0] <= 0 || sides[1] <= 0 || sides[2] <= 0) return {};
  static constexpr int32_t kVolumeAxes[3] = {0, 1, 2};
  const int32_t* axes = view == 0 ? kVolumeAxes : kSectionAxes[view - 1];
  const auto side = [&](int32_t k) { return static_cast<float>(sides[static_cast<size_t>(axes[k])]); };
  // Depth is not divided by the zoom. Sides of 200, 100 and 50 at zoom 2 give view 2 the shares
  // 0.01, 0.005 and 0.005.
  return {1.0F / (zoom * side(0)), 1.0F / (zoom * side(1)), 1.0F / side(2)};
}

float HVolumeSceneAlgorithm::ShownPlaneShare(float share, int32_t side) {
  if (side <= 0) return share;
  const int32_t voxel = HVolumeRayCaster::SectionVoxel(share, side);
  // The half added is the voxel's centre, and the half taken off moves the range to start at -0.5.
  // Voxel 50 of 100 stands at 0.005.
  return (static_cast<float>(voxel) + 0.5F) / static_cast<float>(side) - 0.5F;
}

std::array<float, 2> HVolumeSceneAlgorithm::ShownCrossing(int32_t section, const H3DCoordinateSystem<float>& value,
                                                          const std::array<int32_t, 3>& sides) {
  const std::array<float, 3> at = CoordinateSystemToSection(section, value);
  // Must come before the lambda is called, since that indexes the section table.
  if (section < 0 || section > 2) return {at[0], at[1]};
  const auto shown = [&](int32_t k) {
    return ShownPlaneShare(at[static_cast<size_t>(k)], sides[static_cast<size_t>(kSectionAxes[section][k])]);
  };
  return {shown(0), shown(1)};
}

std::array<int32_t, 2> HVolumeSceneAlgorithm::SectionToViewPoint(int32_t width, int32_t height,
                                                                 const std::array<float, 3>& unit,
                                                                 const std::array<float, 2>& at) {
  if (!(unit[0] > 0.0F) || !(unit[1] > 0.0F)) return {0, 0};
  const auto place = [](int32_t side, float share, float u) {
    // The view's middle lies at half the size less half a pixel. In a width of 401 a share of 0
    // falls on pixel 200, and a share of 0.1 at 0.005 a pixel falls on pixel 220.
    return static_cast<int32_t>(std::lround(static_cast<float>(side) * 0.5F - 0.5F + share / u));
  };
  return {place(width, at[0], unit[0]), place(height, at[1], unit[1])};
}

std::array<int32_t, 4> HVolumeSceneAlgorithm::BoxToViewRect(int32_t width, int32_t height,
                                                            const std::array<float, 3>& unit, const float (&box)[4]) {
  if (!(unit[0] > 0.0F) || !(unit[1] > 0.0F)) return {0, 0, 0, 0};
  // The box lists its across pair before its down pair, so the first corner is entries 0 and 2 and
  // the last is 1 and 3. Right and bottom are thus the last corner's own pixel, not one past it.
  const std::array<int32_t, 2> first = SectionToViewPoint(width, height, unit, {box[0], box[2]});
  const std::array<int32_t, 2> last = SectionToViewPoint(width, height, unit, {box[1], box[3]});
  return {first[0], first[1], last[0], last[1]};
}

// The kind is added to the mail numbers of system A, which relies on A, B and C having consecutive
// numbers; the clamp keeps the sum among them.
H3DCoordinatesSystem::H3DCoordinatesSystem(HObject* parent, int32_t id, int32_t kind, HVolumeSceneAlgorithm& scene)
    : HVolumeBeParameter(parent, id, kCoordA + std::clamp(kind, 0, 2), kCoordAChanged + std::clamp(kind, 0, 2), {}),
      m_kind(std::clamp(kind, 0, 2)),
      m_scene(scene) {}

void H3DCoordinatesSystem::Apply() {
  if (m_kind == 2) m_scene.SetSectionCoordinateSystem(Value());
}

void H3DCoordinatesSystem::Rotate(const float increments[3]) {
  static constexpr float kNone[3] = {0.0F, 0.0F, 0.0F};
  // The scene is called for every kind; null increments count as no turn.
  m_scene.RotateVolume(m_kind == 0 && increments ? increments : kNone);
}

HVoi::HVoi(HObject* parent, HVolumeSceneAlgorithm& scene)
    : HVolumeBeParameter(parent, -1, kVoi, kVoiChanged, HVolumeVoi{}), m_scene(scene) {}

HVoiCamber::HVoiCamber(HObject* parent, HVolumeSceneAlgorithm& scene)
    : HVolumeBeParameter(parent, -1, kCamber, kCamberChanged, kInitialVoiCamber),
      m_scene(scene) {}

HVoiSection::HVoiSection(HObject* parent, int32_t section, int32_t frame, HVoi& voi, HVoiCamber* camber,
                         HVolumeSceneAlgorithm& scene)
    : HObject(parent, HObject::AutoId{}),
      m_section(section),
      m_frame(frame),
      m_voi(voi),
      m_camber(camber),
      m_scene(scene) {}

void HVoiSection::OnMail(HMessage& record) {
  // The mail's data is a pointer to three 32-bit counts. A section mail with null data is dropped
  // here and not passed on to the base class.
  const auto* d = reinterpret_cast<const int32_t*>(record.data);
  switch (record.mailId) {
    case kDrag: if (d) Drag(d); return;
    case kSize: if (d) Size(d); return;
    case kCurve: if (d) Curve(d); return;
    default: HObject::OnMail(record); return;
  }
}

void HVoiSection::Drag(const int32_t d[3]) {
  // The unit size belongs to the view and its current zoom, so it is fetched anew for each mail.
  const std::array<float, 3> s = m_scene.GetViewUnitSize(ViewIndex());
  m_scene.MoveVoiInSection(m_section, {static_cast<float>(d[0]) * s[0], static_cast<float>(d[1]) * s[1],
                                       static_cast<float>(d[2]) * s[2]});
}

void HVoiSection::Size(const int32_t d[3]) {
  const std::array<float, 3> s = m_scene.GetViewUnitSize(ViewIndex());
  HVolumeVoi b = HVolumeSceneAlgorithm::VoiToSection(m_section, m_voi.Value());
  for (int32_t k = 0; k < 3; ++k) {
    const float by = static_cast<float>(d[k]) * s[static_cast<size_t>(k)];
    // Both edges move, so the width changes by twice the count's share. Ten counts at 0.005 turn
    // -0.4 to 0.4 into -0.45 to 0.45, and negative counts shrink the axis.
    b.Axis(k)[0] -= by;
    b.Axis(k)[1] += by;
    FitAxis(b.Axis(k));
  }
  m_voi.SetValue(HVolumeSceneAlgorithm::SectionToVoi(m_section, b));
}

void HVoiSection::Curve(const int32_t d[3]) {
  if (!m_camber) return;
  const std::array<float, 3> s = m_scene.GetViewUnitSize(ViewIndex());
  const std::array<float, 2> p = HVolumeSceneAlgorithm::CamberToSection(m_section, m_camber->Value());
  const std::array<float, 2> q{p[0] + static_cast<float>(d[0]) * s[0], p[1] + static_cast<float>(d[1]) * s[1]};
  // Starts from the present camber so that the coordinate this section does not show survives the
  // conversion back. The depth count is not used.
  H3DCoordinate<float> c = m_camber->Value();
  HVolumeSceneAlgorithm::SectionToCamber(m_section, c, q);
  const HVolumeVoi b = HVolumeSceneAlgorithm::VoiToVolume(m_voi.Value());
  // The bend's middle stays within the central 80 % across; its height
  // from the VOI's middle to half its depth above the upper face.
  const float w = b.xMax - b.xMin, h = b.yMax - b.yMin, depth = b.zMax - b.zMin;
  // All three coordinates are limited, including the one not shown. The default VOI allows x and y
  // from -0.32 to 0.32 and the height from -0.4 to 0.4.
  c.x = std::max(c.x, b.xMin + w / 10.0F);
  c.x = std::min(c.x, b.xMax - w / 10.0F);
  c.y = std::max(c.y, b.yMin + h / 10.0F);
  c.y = std::min(c.y, b.yMax - h / 10.0F);
  c.z = std::max(c.z, b.zMax - depth / 2.0F);
  c.z = std::min(c.z, b.zMax + depth / 2.0F);
  m_camber->SetValue(c);
}

HVoiSectionFrame::HVoiSectionFrame(HObject* parent, HVolumeSceneAlgorithm& scene, int32_t frame)
    : HObject(parent, HObject::AutoId{}), m_scene(scene), m_frame(frame) {}

// Detaching calls the scene if a VOI is still attached, so the scene must outlive the frame.
HVoiSectionFrame::~HVoiSectionFrame() { DetachVoi(); }

void HVoiSectionFrame::ReleaseSections() {
  // Taken by reference so that the slot itself is cleared; SectionOfView and CountSections rely on
  // null meaning no section.
  for (HVoiSection*& s : m_sections) {
    delete s;
    s = nullptr;
  }
}

void HVoiSectionFrame::AttachVoi(HVoi* voi, HVoiCamber* camber) {
  if (!voi) return;
  // Changing to another VOI reports the detached state before the attached one. Attaching the same
  // VOI again just rebuilds its sections, which also takes up a new camber.
  if (m_voi && m_voi != voi) DetachVoi();
  ReleaseSections();
  m_voi = voi;
  for (int32_t i = 0; i < 3; ++i)
    m_sections[static_cast<size_t>(i)] = new HVoiSection(this, i, m_frame, *voi, camber, m_scene);
  m_scene.SetVoiSectionState(0);
}

void HVoiSectionFrame::DetachVoi() {
  // A second detach does nothing, so the scene is told once for each attachment.
  if (!m_voi) return;
  m_voi = nullptr;
  m_scene.SetVoiSectionState(1);
  ReleaseSections();
}

HVoiSection* HVoiSectionFrame::SectionOfView(int32_t view) const {
  // The inverse of HVoiSection::ViewIndex. Frame 0 owns views 1 to 3 and frame 1 views 4 to 6;
  // view 0 gives -1 and so null.
  const int32_t i = view - m_frame * 3 - 1;
  return i >= 0 && i < 3 ? m_sections[static_cast<size_t>(i)] : nullptr;
}

int32_t HVoiSectionFrame::CountSections() const {
  return static_cast<int32_t>(std::count_if(m_sections.begin(), m_sections.end(), [](const HVoiSection* s) { return s; }));
}

void HVolumeRotationOnRender::OnMail(HMessage& record) {
  if (record.mailId < kRotateX || record.mailId > kRotateZ) {
    HObject::OnMail(record);
    return;
  }
  const auto data = static_cast<int32_t>(record.data);
  int32_t steps = 0;
  // The low byte holds the operation. A query answers 0 and turns nothing, while an unknown
  // operation still sends a turn of zero.
  switch (record.param & 0xFF) {
    case VolumeParaOp::kStepUp: steps = 1; break;
    case VolumeParaOp::kStepDown: steps = -1; break;
    case VolumeParaOp::kStepUpBy: steps = data; break;
    case VolumeParaOp::kStepDownBy: steps = -data; break;
    case VolumeParaOp::kQuery: record.result = 0; return;
    default: break;
  }
  float turn[3] = {0.0F, 0.0F, 0.0F};
  // The mail number less that of X is the array index, so the three rotate mails must stay
  // consecutive in X, Y, Z order.
  turn[record.mailId - kRotateX] = kDegreesPerStep * static_cast<float>(steps);
  const auto* proxy = reinterpret_cast<const IVolumeRenderQuery*>(
      SendMail(VolumeRenderMail::kRenderImageId, IMG_MAIL_QUERY_PROXY, IVolumeRenderQuery::kProxyKind, 0));
  // Without a proxy the 3D view is assumed. There, three steps up on Z make 15 degrees, sent as
  // -15.
  const int32_t selection = proxy ? proxy->GetRenderSelect() : 0;
  const float signs[3] = {selection == 0 ? 1.0F : -1.0F, selection == 0 ? 1.0F : -1.0F, -1.0F};
  for (int32_t i = 0; i < 3; ++i) turn[i] *= signs[i];
  // The selection travels in the parameter's high byte. The data points at a local array, valid
  // only until this function returns.
  SendMail(VolumeRenderMail::kRenderTransmitterId, VolumeRenderMail::kRotateView,
           static_cast<uint16_t>((selection & 0xFF) << 8), reinterpret_cast<intptr_t>(turn));
}
