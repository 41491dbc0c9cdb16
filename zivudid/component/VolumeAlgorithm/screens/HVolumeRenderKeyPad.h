#pragma once
// The render display's panel: the key pad (the rotation soft keys and the
// zoom key take the multi-function knob, the inching finder the trackball)
// and the view finding's switch of the inching, assembled while the render
// display lasts. Application thread only.
#include <array>
#include <cstdint>
#include <memory>

#include "zivudid/component/VolumeAlgorithm/screens/HVolumeCaptureBox.h"
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeViewFinds.h"
#include "zivudid/component/VolumeImaging/HVolumeParameter.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderMails.h"
#include "zivudid/component/imaging/dispmode/HComponentAssembly.h"
#include "zivudid/component/imaging/image/HBeGeomTransPara.h"

class HEncoderResApplicantForUISC;
class HSingle3DVoiViewFind;

// The X, Y and Z rotation soft keys: the last one pressed takes the knob,
// whose turns then rotate the volume about its axis.
class HVolumeRenderSoftKeyRotation : public HObject {
 public:
  static constexpr int32_t kObjectId = VolumeRenderMail::kRotationSoftKeysId;
  HVolumeRenderSoftKeyRotation(HObject* parent, int32_t id = kObjectId);
  ~HVolumeRenderSoftKeyRotation() override;
  const char* GetClassName() const override { return "HVolumeRenderSoftKeyRotation"; }
  void OnMail(HMessage& record) override;
  void OnBroadcast(HMessage& record) override;
  int32_t AxisMail() const { return m_axisMail; }

 private:
  std::unique_ptr<HEncoderResApplicantForUISC> m_encoder;
  int32_t m_axisMail = 0;
};

// The zoom key on the rendered volume: on to 120 % with the knob stepping
// it, off back to 100 %; the zoom item's flag says whether it is at 100.
class HVolumeRenderZoomByMultiEncoder : public HObject {
 public:
  static constexpr int32_t kObjectId = 3506;
  static constexpr int32_t kZoomKeyMail = HBeGeomTransPara::kToggleZoomMail, kZoomItem = 53276;
  HVolumeRenderZoomByMultiEncoder(HObject* parent, int32_t id = kObjectId);
  ~HVolumeRenderZoomByMultiEncoder() override;
  const char* GetClassName() const override { return "HVolumeRenderZoomByMultiEncoder"; }
  void OnMail(HMessage& record) override;
  void OnBroadcast(HMessage& record) override;
  bool HoldsKnob() const;

 private:
  int32_t Zoom();
  void SetZoom(int32_t percent);
  void UpdateZoomItem();
  std::unique_ptr<HEncoderResApplicantForUISC> m_encoder;
};

class HVolumeRenderKeyPad : public HObject, public IAssemblableComponent {
 public:
  static constexpr int32_t kObjectId = 3490;
  HVolumeRenderKeyPad(HObject* parent, int32_t id = kObjectId) : HObject(parent, id) {}
  ~HVolumeRenderKeyPad() override;
  const char* GetClassName() const override { return "HVolumeRenderKeyPad"; }
  void Assemble() override;
  void Disassemble() override;
  bool IsAssembled() const override { return m_assembled; }
  int32_t GetAssembledMail() const override { return -1; }
  int32_t GetDisassembledMail() const override { return -1; }
  HVolumeRenderSoftKeyRotation* Rotation() const { return m_rotation; }
  HVolumeRenderZoomByMultiEncoder* Zoom() const { return m_zoom; }
  HSingle3DVoiViewFind* InchingFinder() const { return m_inching; }

 private:
  // Children of the pad, deleted by it.
  HVolumeRenderSoftKeyRotation* m_rotation = nullptr;
  HVolumeRenderZoomByMultiEncoder* m_zoom = nullptr;
  HSingle3DVoiViewFind* m_inching = nullptr;
  bool m_assembled = false;
};

// On while the auto rotation's controller lives: the rendered volume's 3D
// view becomes the selected one.
class HVolumeAutoRotationSwitch : public HVolumeBoolParameter {
 public:
  static constexpr int32_t kObjectId = AutoRotationMail::kSwitchId, kChangedMail = 2169;
  explicit HVolumeAutoRotationSwitch(HObject* parent)
      : HVolumeBoolParameter(parent, kObjectId, AutoRotationMail::kSwitchMail, kChangedMail, false) {}
  const char* GetClassName() const override { return "HVolumeAutoRotationSwitch"; }
};

// The render view's finding: one find per shown view (the 3D view's turns
// the volume, a section's moves its plane or, while the VOI is adjusted,
// the VOI), each switched on while it is the one the user works on, all off
// while cutting or rotating by itself. It keeps which section was selected
// last and whether the 3D view has been, answers the areas which view is
// the active one and makes a touched one the selection; it owns the
// findings the finds borrow and the auto-rotation switch while assembled.
class HVolumeRenderViewFind : public HObject, public IAssemblableComponent {
 public:
  static constexpr int32_t kObjectId = VolumeCutMail::kViewFindingId;
  static constexpr int32_t kAssembledMail = 2159, kDisassembledMail = 2160;
  // The active area asked (answer: its index) and set (data: the index).
  static constexpr int32_t kActiveAreaMail = VolumeFindMail::kActiveArea, kSelectAreaMail = VolumeFindMail::kSelectArea;
  // The render image took a new camber point: the VOI's bending follows.
  static constexpr int32_t kCamberTakenMail = HVolumeScanViewFind::kCurveRowMail;
  HVolumeRenderViewFind(HObject* parent, int32_t id = kObjectId) : HObject(parent, id) {}
  ~HVolumeRenderViewFind() override;
  const char* GetClassName() const override { return "HVolumeRenderViewFind"; }
  void Assemble() override;
  void Disassemble() override;
  bool IsAssembled() const override { return m_assembled; }
  int32_t GetAssembledMail() const override { return kAssembledMail; }
  int32_t GetDisassembledMail() const override { return kDisassembledMail; }
  void OnMail(HMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;
  HVolumeAutoRotationSwitch* AutoRotationSwitch() const { return m_autoRotation; }
  int32_t LastSection() const { return m_lastSection; }
  // The find of view 0 (3D) to 3 while the view is shown, else null.
  HObject* ViewFind(int32_t view) const;
  H3DViewFind* Find3D() const { return m_3d.get(); }
  HRefPlaneViewFind* SectionFind(int32_t view) const {
    return view >= 1 && view <= 3 ? m_sections[static_cast<size_t>(view - 1)].get() : nullptr;
  }

 private:
  // The finds follow the shown views.
  void Rebuild();
  void Refresh();
  void SwitchForState();
  void SwitchAllOff();
  void StartVoi();
  void EndVoi();
  void OnFunction(int32_t function);
  void Attach(bool adjusting);
  void SwitchInching(bool on);
  // Back to live: a 4D volume's cuts and the auto rotation end.
  void OnLive();
  // The "Reset" key: the look put back, the sections through the middle.
  void ResetView();
  void ClearCuts();
  static constexpr int32_t kFourD = 1;
  const IVolumeRenderQuery* Query();
  bool AdjustingVoi();
  int32_t RenderSelect();
  int32_t Function();
  bool m_assembled = false;
  // The section (0 to 2) selected last, and the 3D view's selection value
  // once it has been selected (-1 before).
  int32_t m_lastSection = -1, m_3dSelection = -1;
  // Made while assembled; the finds borrow them, so they outlive the finds'
  // hold on them.
  std::unique_ptr<HVolumeFinding> m_voiFinding, m_planeFinding, m_rotateFinding;
  std::unique_ptr<H3DRotation> m_rotationSender;
  std::unique_ptr<H3DViewFind> m_3d;
  std::array<std::unique_ptr<HRefPlaneViewFind>, 3> m_sections;
  HVolumeAutoRotationSwitch* m_autoRotation = nullptr;
};

class HVolumeRenderPanelAssemblier : public HVolumeRenderAssembly::IAssemblier {
 public:
  explicit HVolumeRenderPanelAssemblier(HObject* parent, int32_t id = VolumeRenderPanel::kAssemblierId)
      : IAssemblier(parent, id) {}
  const char* GetClassName() const override { return "HVolumeRenderPanelAssemblier"; }
  void Assemble(HVolumeRenderAssembly::HAssembly& assembly) override;
  // Registers the maker the render display makes its assemblier with.
  static void Install();
};
