#pragma once
// The imaging menu keys' controller (object 3796): the chief controller
// hands it the menu kind a key asks for (mail 25019, the kind as data).
// Kind 27 is 3D/4D, which the touch pad's key shares with the panel's:
// both toggle the imaging tree's volume on/off, which frames the volume on
// the preview first. Kinds this program does not build yet are dropped.
// Asked for the menu's kind it names the scan mode's main image: B 1, M 2,
// PW 3, CW 5, colour 7.
#include <cstdint>

#include "src/kernel/HObject.h"
#include "zivudid/component/imaging/views/HMarkActivation.h"

class HImgMenuCtrl : public HObject {
 public:
  static constexpr int32_t kObjectId = IMG_MENU_CTRL_ID;
  static constexpr int32_t kMenuKindMail = 25019;
  static constexpr int32_t kVolumeKind = 27;
  explicit HImgMenuCtrl(HObject* parent) : HObject(parent, kObjectId) {}
  const char* GetClassName() const override { return "HImgMenuCtrl"; }
  void OnMail(HMessage& record) override;
  // The menu kind of a scan mode.
  static int32_t KindOfScanMode(int32_t scanMode);
};
