#pragma once
// Which function the trackball and the render screen serve while the render
// display is current: 1 the normal render function, 2 cut, 3 the 4D freeze
// function, 5 auto rotation; 7 while the render display is not current. Of
// the functions 0 to 5, 0 and 1 are always open, cut and auto rotation while
// the volume runs, the 4D freeze function only frozen in 4D, as the freeze
// state and the capture mode are when the display is entered and at each
// freeze (a freeze in 4D takes the 4D freeze function, running again the
// render function). Each change is told to the image menus, which show the
// function's keys. Application thread only.
#include <array>
#include <cstdint>

#include "src/kernel/HObject.h"

class HVolumeRenderFuncSelectionCtrl : public HObject {
 public:
  static constexpr int32_t kObjectId = 3504;
  // Op 4 selects the data's function; any other op answers the selected one.
  static constexpr int32_t kSelectMail = 24941;
  // Told to the image menus (IMG_MENU_CTRL_ID; op 4, the data the function).
  static constexpr int32_t kChangedMail = 2231;
  static constexpr int32_t kNone = 7, kRender = 1, kFourDFreeze = 3;
  explicit HVolumeRenderFuncSelectionCtrl(HObject* parent, int32_t id = kObjectId);
  ~HVolumeRenderFuncSelectionCtrl() override;
  const char* GetClassName() const override { return "HVolumeRenderFuncSelectionCtrl"; }
  void OnMail(HMessage& record) override;

  int32_t Selected() const { return m_selected; }
  bool IsAvailable(int32_t function) const;
  // False (nothing changes) for a function not open now, or outside 0 to 5.
  bool Select(int32_t function);
  void UpdateAvailability(bool frozen, int32_t captureMode);

 private:
  void OnFreezeChanged(bool frozen);
  int32_t CaptureMode();
  std::array<bool, 6> m_available{};
  int32_t m_selected = kNone;
  bool m_frozen = false;
};
