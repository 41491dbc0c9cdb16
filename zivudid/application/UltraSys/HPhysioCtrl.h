#pragma once
// The physio keys' controller (object 3913). "PHYSIO#01" opens the physio
// menu and "PHYSIO" asks for it again; both reach the image menu through
// here, and the physio lamp of the four ECG images follows: lit while the
// physio menu is what the menu shows. A press while the module is missing
// is answered here, never passed on.
#include <cstdint>

#include "src/kernel/HObject.h"
#include "zivudid/component/imaging/views/HMarkActivation.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

class HPhysioCtrl : public HObject {
 public:
  static constexpr int32_t kObjectId = PHYSIO_CONTROLLER_ID;
  // From the chief controller: the menu title (with the menu kind as data)
  // and the key; from the menu: whether the physio menu is shown; from the
  // volume capture's ready state: the lamp off.
  static constexpr int32_t kMenuKindMail = MAIL_IMG_MENU_KIND, kPhysioKeyMail = 25261, kMenuShownMail = 25229,
                           kOffMail = PHYSIO_MAIL_DISPLAY_OFF;
  static constexpr int32_t kMenuCtrl = IMG_MENU_CTRL_ID;
  // The catalogue's physio menu item: unavailable while no module answers.
  static constexpr int32_t kPhysioMenuItem = 53698;
  static constexpr const char* kMissingText = "The physio module was broken or not installed. It is not valid!";

  explicit HPhysioCtrl(HObject* parent, int32_t id = kObjectId);
  ~HPhysioCtrl() override;
  const char* GetClassName() const override { return "HPhysioCtrl"; }
  void OnMail(HMessage& record) override;
  bool IsModulePresent() const { return m_present; }

 private:
  // The lamp of every ECG image, when the display mode has an ECG image.
  void SetLamp(bool on);
  void OnPhysioKey(intptr_t data);

  bool m_present = false;
};
