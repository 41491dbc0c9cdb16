#pragma once
// The anatomical M switch (object 3898): on exactly while an anatomical M
// display mode is shown. The modes set it; a key or menu that toggles it
// only asks the display-mode context to enter or leave anatomical M, which
// it refuses in the volume displays and, with ECG triggering, while live.
#include <cstdint>

#include "zivudid/application/UltraSys/Para/HBoolParameter.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

// A switch whose value follows a display family: a change is published
// with the value and recorded as a change of the batch.
class HDisplayFamilySwitch : public HBoolParameter {
 public:
  HDisplayFamilySwitch(HObject* parent, int32_t objectId, int32_t mail, int32_t change);
  void SendValue() override;

 private:
  int32_t m_change;
};

class HAMOnOff : public HDisplayFamilySwitch {
 public:
  static constexpr int32_t kObjectId = AM_ON_OFF_ID;
  static constexpr int32_t kMail = 25132;
  static constexpr int32_t kChange = 2372;
  explicit HAMOnOff(HObject* parent);
  // Steps and toggles (operations 0 to 3 and 8) become the request to the
  // display-mode context; the value stays.
  void Toggle() override;
};

// The cine compare switch (object 3934): on while two copies of a frozen B
// cine are reviewed side by side. A toggle changes the value at once; the
// display-mode context hears the change and enters or leaves the display,
// which sets the value to what it shows.
class HCineCompareOnOff : public HDisplayFamilySwitch {
 public:
  static constexpr int32_t kObjectId = 3934;
  static constexpr int32_t kMail = 25220;
  static constexpr int32_t kChange = 2446;
  explicit HCineCompareOnOff(HObject* parent) : HDisplayFamilySwitch(parent, kObjectId, kMail, kChange) {}
};

// The real-time biplane switch (object 3944): on while both planes of a
// biplane probe are shown side by side, off while one plane is, as it was
// in every other display. A key or menu that steps it asks the display-mode
// context to go into or out of the biplane display, then takes what the
// context shows.
class HRTBIPOnOff : public HDisplayFamilySwitch {
 public:
  static constexpr int32_t kObjectId = 3944;
  static constexpr int32_t kMail = 25271;
  static constexpr int32_t kChange = 2467;
  explicit HRTBIPOnOff(HObject* parent);
  void Toggle() override;
};
