#pragma once
// The render screen's finds of one view each: what the trackball does on
// the view the user works on. On the 3D view it turns the volume; on a
// section it moves that section's plane through the volume, or, while the
// VOI is adjusted, drags, sizes or bends the VOI there. A find holds no
// trackball of its own: the render view find lends it one of its findings
// while the find is wanted, and every step comes back to the find as its
// factor's mail, which it turns into a geometry mail to the rendered
// image's transmitter (the parameter's high byte names the view).
// Application thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "zivudid/component/VolumeAlgorithm/screens/HVolumeInchingVoi.h"
#include "zivudid/component/VolumeImaging/HMemberEvent.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderMails.h"

using HVolumeFinding = HViewFinding<void, void>;

namespace VolumeFindMail {
// The factors' own mails: the finding hands each step back as one.
constexpr int32_t kRotateStep = 2147, kDragStep = 2145, kSizeStep = HSingle3DVoiViewFind::kStepMail, kCurveStep = 2177;
// Steps of a section's plane by command (op 0 +1, 1 -1, 2 +data, 3 -data).
constexpr int32_t kPlaneStep = 24838;
// The geometry mail that moves a section's plane (the others are the
// VOI's and the rotation's, VolumeGeometryMail).
constexpr int32_t kMovePlane = 24845;
// The render view find's findings: the VOI's and the planes'.
constexpr int32_t kVoiFindingId = 3539, kPlaneFindingId = 3540, kRotationSenderId = 3559;
// Asked of the render view find: a section's find (view in the high byte);
// its change once the finds follow the shown views.
constexpr int32_t kRenderViewFindId = VolumeCutMail::kViewFindingId, kFindOfView = 2154, kFindsRebuilt = 2175;
// The view worked on asked (answer: its index) and chosen (data: the index).
constexpr int32_t kActiveArea = 24839, kSelectArea = 24864;
}  // namespace VolumeFindMail

// What every find of one view shares: the view, the finding it borrows
// while active, and how it takes one and gives it back.
class HVolumeSingleViewFind : public HObject {
 public:
  HVolumeSingleViewFind(HObject* parent, int32_t view) : HObject(parent, -1), m_view(view) {}
  ~HVolumeSingleViewFind() override { Deactivate(); }
  // The finding given is made current with this find's factors; the one
  // held already only applies for the trackball again; none (or another)
  // gives the current one back first.
  void Activate(HVolumeFinding* finding);
  void Deactivate();
  bool IsActive() const { return m_finding != nullptr; }
  HVolumeFinding* Finding() const { return m_finding; }
  int32_t View() const { return m_view; }

 protected:
  virtual std::vector<HFindingFactor> Factors() = 0;
  // A finding taken over by another view is told its new view first.
  virtual bool RetagsFinding() const { return false; }
  // The geometry mail of this view: three counts.
  intptr_t SendGeometry(int32_t mail, int32_t a, int32_t b, int32_t c);

 private:
  int32_t m_view;
  HVolumeFinding* m_finding = nullptr;
};

// The sender of the 3D view's turns (object 3559).
class H3DRotation : public HObject {
 public:
  explicit H3DRotation(HObject* parent) : HObject(parent, VolumeFindMail::kRotationSenderId) {}
  const char* GetClassName() const override { return "H3DRotation"; }
};

// The 3D view: a step turns the volume a tenth of a degree a count, across
// about the vertical axis, up and down about the horizontal; the turns go
// out from the rotation sender while it is there.
class H3DViewFind : public HVolumeSingleViewFind {
 public:
  explicit H3DViewFind(HObject* parent) : HVolumeSingleViewFind(parent, 0) {}
  const char* GetClassName() const override { return "H3DViewFind"; }
  void OnMail(HMessage& record) override;

 protected:
  std::vector<HFindingFactor> Factors() override;
};

// The VOI in a section view: factor 0 drags it, 1 sizes it, 2 bends its
// curved side.
class HVoiViewFind : public HVolumeSingleViewFind {
 public:
  using HVolumeSingleViewFind::HVolumeSingleViewFind;
  const char* GetClassName() const override { return "HVoiViewFind"; }
  void OnMail(HMessage& record) override;
  static constexpr uint16_t kBendFactor = 2;

 protected:
  std::vector<HFindingFactor> Factors() override;
};

// A section's plane: a step across moves it through the volume, as does a
// step command (mail 24838).
class HVolumeSectionViewFind : public HVolumeSingleViewFind {
 public:
  using HVolumeSingleViewFind::HVolumeSingleViewFind;
  const char* GetClassName() const override { return "HVolumeSectionViewFind"; }
  void OnMail(HMessage& record) override;

 protected:
  std::vector<HFindingFactor> Factors() override;
  bool RetagsFinding() const override { return true; }
};

// A section view's two finds: the plane's, made with it, and the VOI's,
// made while the render view find wants it. The section's area hears when
// the VOI's is made and dropped and when the whole goes.
class HRefPlaneViewFind : public HObject {
 public:
  HRefPlaneViewFind(HObject* parent, int32_t view);
  ~HRefPlaneViewFind() override;
  const char* GetClassName() const override { return "HRefPlaneViewFind"; }
  int32_t View() const { return m_view; }
  HVolumeSectionViewFind& PlaneFind() { return *m_plane; }
  HVoiViewFind* VoiFind() const { return m_voi.get(); }
  void MakeVoiFind();
  void DropVoiFind();

  HEvent<void> VoiFindCreated, VoiFindDropped, Destroyed;

 private:
  int32_t m_view;
  std::unique_ptr<HVolumeSectionViewFind> m_plane;
  std::unique_ptr<HVoiViewFind> m_voi;
};
