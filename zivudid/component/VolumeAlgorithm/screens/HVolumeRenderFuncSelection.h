#pragma once
// Which function the trackball and the render screen serve while the render
// display is current: 1 the normal render function, 2 cut, 3 the 4D freeze
// function, 5 auto rotation; 7 while the render display is not current. Of
// the functions 0 to 5, 0 and 1 are always open, cut and auto rotation while
// the volume runs, the 4D freeze function only frozen in 4D, as the freeze
// state and the capture mode are when the display is entered and at each
// freeze (a freeze in 4D takes the 4D freeze function, running again the
// render function). Each change is told to the image menus, which show the
// function's keys. The cut controller exists while cut is selected, the
// auto-rotation controller while auto rotation is (selecting it again
// while it runs ends that rotation and leaves the function selected).
// Application thread only.
#include <array>
#include <cstdint>

#include "src/kernel/HObject.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderMails.h"

class IVolumeRenderInterface;
class HVolumeCutCtrl;
class H3DAutoRotationCtrl;

class HVolumeRenderFuncSelectionCtrl : public HObject {
 public:
  static constexpr int32_t kObjectId = VolumeRenderMail::kFunctionSelectionId;
  static constexpr int32_t kSelectMail = VolumeRenderMail::kFunctionSelectMail;
  // Told to the image menus (IMG_MENU_CTRL_ID; op 4, the data the function).
  static constexpr int32_t kChangedMail = 2231;
  static constexpr int32_t kNone = 7, kRender = 1, kCut = 2, kFourDFreeze = 3, kAutoRotation = 5;
  // facade: the process-wide one unless a test gives its own.
  explicit HVolumeRenderFuncSelectionCtrl(HObject* parent, int32_t id = kObjectId,
                                          IVolumeRenderInterface* facade = nullptr);
  ~HVolumeRenderFuncSelectionCtrl() override;
  const char* GetClassName() const override { return "HVolumeRenderFuncSelectionCtrl"; }
  void OnMail(HMessage& record) override;

  int32_t Selected() const { return m_selected; }
  HVolumeCutCtrl* CutController() const { return m_cut; }
  H3DAutoRotationCtrl* AutoRotation() const { return m_rotation; }
  bool IsAvailable(int32_t function) const;
  // False (nothing changes) for a function not open now, or outside 0 to 5.
  bool Select(int32_t function);
  void UpdateAvailability(bool frozen, int32_t captureMode);
  // Imaging starts over: no function, auto rotation and cut ended.
  void Reset() { TakeFunction(kNone); }

 private:
  void OnFreezeChanged(bool frozen);
  int32_t CaptureMode();
  void TakeFunction(int32_t function);
  IVolumeRenderInterface& m_facade;
  HVolumeCutCtrl* m_cut = nullptr;
  H3DAutoRotationCtrl* m_rotation = nullptr;
  std::array<bool, 6> m_available{};
  int32_t m_selected = kNone;
  bool m_frozen = false;
};
