#pragma once
// The imaging tree's mode switches that show what the display modes hold:
// TDI (object 3943) and the wide view (object 3942). Their value follows
// the display mode; their key only asks for the change, through the mode
// keys' controller or the display-mode context, and the value then takes
// what came of it. Each change is published and joins the chief's batch.
#include <cstdint>

#include "zivudid/application/UltraSys/Para/HBoolParameter.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

struct HDispModeInfo;

// Tissue Zivudid shown: the B/colour image or the M image in a tissue
// colour kind, or the spectrum in its TDI mode. Read from the current
// display-mode description.
bool IsTdiActive(const HDispModeInfo* mode);

class HTDIOnOff : public HBoolParameter {
 public:
  static constexpr int32_t kObjectId = TDI_SWITCH_ID;
  static constexpr int32_t kMail = TDI_SWITCH_MAIL;
  static constexpr int32_t kChange = TDI_SWITCH_CHANGED;
  explicit HTDIOnOff(HObject* parent);
  ~HTDIOnOff() override;
  void OnMail(HMessage& record) override;
  void SendValue() override;
  bool IsEnabled() const { return m_enabled; }

 private:
  void ApplyTdiState();
  // Off from the announcement of a display-mode change until it completed:
  // the key is refused meanwhile, and before the first mode was entered.
  bool m_enabled = false;
};

class HWVOnOff : public HBoolParameter {
 public:
  static constexpr int32_t kObjectId = WIDE_VIEW_SWITCH_ID;
  static constexpr int32_t kMail = WIDE_VIEW_SWITCH_MAIL;
  static constexpr int32_t kChange = WIDE_VIEW_SWITCH_CHANGED;
  explicit HWVOnOff(HObject* parent);
  ~HWVOnOff() override;
  void OnMail(HMessage& record) override;
  void SendValue() override;
};
