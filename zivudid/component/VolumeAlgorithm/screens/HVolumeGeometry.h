#pragma once
// The geometry of the rendered volume: the three coordinate systems, the
// VOI with its camber and curve points, and the VOI section frame whose
// sections turn trackball moves in the section views into changes of the
// VOI. Geometry is held in normalised volume coordinates, -0.5 to 0.5 on
// every axis; what it means on the screen is the scene side's business
// (HVolumeSceneAlgorithm), which the render image provides.
#include <array>
#include <cstdint>

#include "zivudid/component/VolumeImaging/HVolumeParameter.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderGeometry.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderMails.h"

namespace VolumeGeometryMail {
// The coordinate systems A, B and C (parameter, change) and their rotate
// mail; the VOI, the camber point, the VOI section frame's attach (data
// not zero) and detach (zero), and the sections' drag, size and curve.
constexpr int32_t kCoordA = 24840, kCoordB = 24841, kCoordC = 24842, kRotate = 24843;
constexpr int32_t kCoordAChanged = 2148, kCoordBChanged = 2149, kCoordCChanged = 2150;
constexpr int32_t kCoordAId = 3530, kCoordBId = 3529;
constexpr int32_t kVoi = 24835, kVoiChanged = 2199, kCamber = 24874, kCamberChanged = 2179;
constexpr int32_t kCurverChanged = 2178;
constexpr int32_t kAttachVoi = 24851, kDrag = 24836, kSize = 24837, kCurve = 24871;
}  // namespace VolumeGeometryMail

// The VOI camber a capture starts with, and a reset of the curve returns to:
// the upper face's middle, no bend.
inline constexpr H3DCoordinate<float> kInitialVoiCamber{0.0F, 0.4F, 0.0F};

// The VOI box: minimum and maximum on each axis, in this order.
struct HVolumeVoi {
  float xMin = -0.4F, xMax = 0.4F, yMin = -0.4F, yMax = 0.4F, zMin = -0.4F, zMax = 0.4F;
  float* Axis(int32_t k) { return &xMin + 2 * k; }
  const float* Axis(int32_t k) const { return &xMin + 2 * k; }
  // Equal when no field differs.
  bool operator==(const HVolumeVoi& o) const {
    for (int32_t k = 0; k < 3; ++k)
      if (Axis(k)[0] < o.Axis(k)[0] || Axis(k)[0] > o.Axis(k)[0] || Axis(k)[1] < o.Axis(k)[1] ||
          Axis(k)[1] > o.Axis(k)[1])
        return false;
    return true;
  }
};
static_assert(sizeof(HVolumeVoi) == 6 * sizeof(float));

// Six numbers only the scene side reads: here the first three are the
// origin through which the sections pass.
template <typename T>
struct H3DCoordinateSystem {
  T v[6] = {};
  bool operator==(const H3DCoordinateSystem& o) const {
    for (int32_t i = 0; i < 6; ++i)
      if (v[i] < o.v[i] || v[i] > o.v[i]) return false;
    return true;
  }
};

// A vector in the VOI's units and back.
H3DCoordinate<float> ScaleToVoi(const H3DCoordinate<float>& v, const HVolumeVoi& voi);
H3DCoordinate<float> ScaleFromVoi(const H3DCoordinate<float>& v, const HVolumeVoi& voi);

// The scene side of the geometry. Section s is shown in render view s + 1;
// its axes are the view's across, down and depth. The conversions are the
// scene's own (they take no state); the render image implements the rest
// over its scene.
class HVolumeSceneAlgorithm {
 public:
  virtual ~HVolumeSceneAlgorithm() = default;
  // The 3D view's controls: the zoom factor (1 is the fitted size), the
  // direction the volume is looked at from and the turn of that view.
  virtual void SetZoom(float factor) = 0;
  virtual void SetViewDirection(int32_t direction, int32_t rotation) = 0;
  virtual void SetViewRotation(int32_t direction, int32_t rotation) = 0;
  // Turns the picture the render selection names by the vector (degrees).
  virtual void RotateRenderView(int32_t selection, const float degrees[3]) = 0;
  virtual void SetSceneRenderSize(int32_t width, int32_t height) = 0;
  // The scene fitted to an area of width x height pixels: the volume of
  // the given sides (voxels across the lines, in depth, across the sweep)
  // as large as the area shows it whole, seen from the view direction and
  // its rotation without the user's turn; the zoom multiplies that size.
  // geometry: the volume as the engine and the imaging core were told it.
  virtual void FitSceneToArea(const HVolumeRenderGeometry& geometry, const std::array<int32_t, 3>& sides,
                              int32_t width, int32_t height) {
    (void)geometry;
    (void)sides;
    (void)width;
    (void)height;
  }
  // The volume as the geometry now describes it, in the scene as it stands:
  // the scene keeps the millimetres a pixel shows, so a volume the engine
  // makes of the new geometry with larger voxels is drawn with fewer pixels
  // to a voxel (not refitted, not drawn at the old pixels per voxel).
  virtual void SetSceneTransform(const HVolumeRenderGeometry& geometry) { (void)geometry; }
  // Pixels per voxel at which a volume of the sides, turned by the rotation
  // (degrees about x, then y, then z), fills width x height and is seen
  // whole; 0 without a volume or an area.
  static float FittedZoom(const std::array<int32_t, 3>& sides, const float (&rotationDeg)[3], int32_t width,
                          int32_t height);
  // Turns the rendered volume by the increments (degrees).
  virtual void RotateVolume(const float increments[3]) = 0;
  virtual void SetSectionCoordinateSystem(const H3DCoordinateSystem<float>& value) = 0;
  virtual void SetVoi(const HVolumeVoi& voi) = 0;
  virtual void SetVoiCamber(const H3DCoordinate<float>& camber) = 0;
  // Moves the scene's VOI within section s by a vector in its axes.
  virtual void MoveVoiInSection(int32_t section, const H3DCoordinate<float>& by) = 0;
  // 0: the VOI's sections are attached; 1: they are not.
  virtual void SetVoiSectionState(int32_t state) = 0;
  // The camber point a reset of the curve returns to.
  virtual H3DCoordinate<float> GetInitialCamberPoint() const { return kInitialVoiCamber; }
  // The sides (voxels across the lines, in depth, across the sweep) of the
  // volume the scene shows; none where it shows no volume.
  virtual std::array<int32_t, 3> GetShownSides() const { return {}; }
  // Share of the volume one screen count moves along the view's across,
  // down and depth axes (zero for a view the scene does not show).
  virtual std::array<float, 3> GetViewUnitSize(int32_t view) const = 0;
  // A tenth of a millimetre for each pixel of the render views, as the
  // scene draws the volume of the render geometry; 0 while the engine holds
  // none or the scene has no size. factor: the capture's depth scale
  // (unused here: the geometry carries the engine's voxel size).
  virtual float GetRenderScale(const HVolumeRenderGeometry& geometry, float factor) const {
    (void)geometry;
    (void)factor;
    return 0.0F;
  }

  // The VOI in section s's axes (across, down, depth), and back.
  static HVolumeVoi VoiToSection(int32_t section, const HVolumeVoi& voi);
  static HVolumeVoi SectionToVoi(int32_t section, const HVolumeVoi& box);
  // The camber point's coordinates: x across the lines, y across the
  // sweep, z the height above the VOI's upper face. VoiToVolume gives the
  // VOI box in them.
  static HVolumeVoi VoiToVolume(const HVolumeVoi& voi);
  static std::array<float, 2> CamberToSection(int32_t section, const H3DCoordinate<float>& camber);
  static void SectionToCamber(int32_t section, H3DCoordinate<float>& camber, const std::array<float, 2>& at);
  // The side of section s's VOI rectangle that is curved (0 left, 1 right,
  // 2 bottom, 3 top; -1 none): the render bends the VOI's upper face across
  // the lines, about the VOI's middle, so only the section that runs along
  // the lines (0) shows the bend, on its top side.
  static int32_t GetCurvedSide(int32_t section);
  // The middle of that side as the render bends it, in section s's axes:
  // the VOI's middle across, the camber's depth below the upper face.
  static std::array<float, 2> CurvePointInSection(int32_t section, const HVolumeVoi& voi,
                                                  const H3DCoordinate<float>& camber);
  // Section s's position along its depth axis given coordinate system C,
  // and the origin that puts it there.
  static std::array<float, 3> CoordinateSystemToSection(int32_t section, const H3DCoordinateSystem<float>& value);
  static std::array<float, 3> SectionToCoordinateSystem(int32_t section, const std::array<float, 3>& position);
  // The share of each of the view's axes (across, down, depth) one screen
  // count spans for a volume of the sides (voxels) drawn at zoom pixels per
  // voxel: a pixel across and down, one voxel in depth, so that a count
  // moves a section's plane to the next voxel. View 0 takes the volume's
  // own axes; zero outside views 0 to 3, for no zoom or no volume.
  static std::array<float, 3> ViewPixelScale(const std::array<int32_t, 3>& sides, float zoom, int32_t view);
  // Where a plane at the share stands in the picture of a volume side
  // voxels long: the middle of the voxel the section shows for it (a plane
  // between two voxels shows one of them whole). Without a side, the share.
  static float ShownPlaneShare(float share, int32_t side);
  // The share of each of section s's axes (across, down) at which the
  // other two planes are shown, for coordinate system C over a volume of
  // the sides.
  static std::array<float, 2> ShownCrossing(int32_t section, const H3DCoordinateSystem<float>& value,
                                            const std::array<int32_t, 3>& sides);
  // Where a point of a section (across, down) lies on its view of the size
  // given, unit the share of the volume one pixel spans across and down:
  // the sections are drawn about the view's middle, a pixel looking at its
  // centre. A unit that is not positive answers the origin.
  static std::array<int32_t, 2> SectionToViewPoint(int32_t width, int32_t height, const std::array<float, 3>& unit,
                                                   const std::array<float, 2>& at);
  // A box of a section (across from, to; down from, to) as the view's
  // rectangle {left, top, right, bottom}; zero for a unit that is not
  // positive.
  static std::array<int32_t, 4> BoxToViewRect(int32_t width, int32_t height, const std::array<float, 3>& unit,
                                              const float (&box)[4]);
};

// Coordinate systems A (kind 0, turns the rendered volume), B (kind 1,
// kept and published) and C (kind 2, the sections' origin).
class H3DCoordinatesSystem : public HVolumeBeParameter<H3DCoordinateSystem<float>> {
 public:
  H3DCoordinatesSystem(HObject* parent, int32_t id, int32_t kind, HVolumeSceneAlgorithm& scene);
  const char* GetClassName() const override { return "H3DCoordinatesSystem"; }
  int32_t Kind() const { return m_kind; }
  void Apply() override;
  // The rotate mail: kind 0 turns the volume by the increments, the others
  // hand zero increments on.
  void Rotate(const float increments[3]);

 private:
  int32_t m_kind;
  HVolumeSceneAlgorithm& m_scene;
};

class HVoi : public HVolumeBeParameter<HVolumeVoi> {
 public:
  HVoi(HObject* parent, HVolumeSceneAlgorithm& scene);
  const char* GetClassName() const override { return "HVoi"; }
  void Apply() override { m_scene.SetVoi(Value()); }

 private:
  HVolumeSceneAlgorithm& m_scene;
};

// The control point through which the curve bends the VOI's upper face.
class HVoiCamber : public HVolumeBeParameter<H3DCoordinate<float>> {
 public:
  HVoiCamber(HObject* parent, HVolumeSceneAlgorithm& scene);
  const char* GetClassName() const override { return "HVoiCamber"; }
  void Apply() override { m_scene.SetVoiCamber(Value()); }

 private:
  HVolumeSceneAlgorithm& m_scene;
};

// The curve point: stored and published, nothing more.
class HVoiCurver : public IVoiCurver {
 public:
  explicit HVoiCurver(HObject* parent) : IVoiCurver(parent) {}
  const char* GetClassName() const override { return "HVoiCurver"; }
};

// One section of the VOI: its drag, size and curve mails (data: three
// 32-bit screen counts).
class HVoiSection : public HObject {
 public:
  HVoiSection(HObject* parent, int32_t section, int32_t frame, HVoi& voi, HVoiCamber* camber,
              HVolumeSceneAlgorithm& scene);
  const char* GetClassName() const override { return "HVoiSection"; }
  int32_t Section() const { return m_section; }
  int32_t ViewIndex() const { return m_frame * 3 + m_section + 1; }
  void OnMail(HMessage& record) override;
  void Drag(const int32_t d[3]);
  void Size(const int32_t d[3]);
  void Curve(const int32_t d[3]);

 private:
  int32_t m_section;
  int32_t m_frame;
  HVoi& m_voi;
  HVoiCamber* m_camber;
  HVolumeSceneAlgorithm& m_scene;
};

// The three sections of the attached VOI (none while detached).
class HVoiSectionFrame : public HObject {
 public:
  HVoiSectionFrame(HObject* parent, HVolumeSceneAlgorithm& scene, int32_t frame = 0);
  ~HVoiSectionFrame() override;
  const char* GetClassName() const override { return "HVoiSectionFrame"; }
  void AttachVoi(HVoi* voi, HVoiCamber* camber);
  void DetachVoi();
  HVoi* Voi() const { return m_voi; }
  // The section shown in the view (frame x 3 + 1 to + 3); null when none.
  HVoiSection* SectionOfView(int32_t view) const;
  int32_t CountSections() const;

 private:
  void ReleaseSections();
  HVolumeSceneAlgorithm& m_scene;
  int32_t m_frame;
  HVoi* m_voi = nullptr;
  std::array<HVoiSection*, 3> m_sections{};
};

// The three rotation controls (the X, Y and Z rotation keys): each step
// turns the rendered volume 5 degrees about its axis, mirrored as the
// picture being worked on shows it (the 3D view turns Z the other way, the
// sections all three), through the render image's transmitter.
class HVolumeRotationOnRender : public HObject {
 public:
  static constexpr int32_t kObjectId = VolumeRenderMail::kRotationOnRenderId;
  static constexpr int32_t kRotateX = VolumeRenderMail::kRotateXMail, kRotateY = VolumeRenderMail::kRotateYMail,
                           kRotateZ = VolumeRenderMail::kRotateZMail;
  static constexpr float kDegreesPerStep = 5.0F;
  explicit HVolumeRotationOnRender(HObject* parent, int32_t id = kObjectId) : HObject(parent, id) {}
  const char* GetClassName() const override { return "HVolumeRotationOnRender"; }
  void OnMail(HMessage& record) override;
};
