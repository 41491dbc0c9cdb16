#pragma once
// The USB device manager (object 4322). A probe plugged in restarts the
// imaging (a freeze, then an unfreeze, so that scanning starts anew with the
// probe); one pulled out leaves it frozen. Device changes come as mails 44
// and 45 from the host's device monitor. It also serves disc changes: it
// owns the disc presence poller, whose changes reach it as mail 94 (data
// the drive's unit mask, parameter 1 a disc came, 0 it went); it mounts or
// unmounts the disc through the disc status service and tells the disc
// side of the status area (mail 76 to object 4320).
#include <cstdint>

#include "src/kernel/HObject.h"
#include "src/kernel/HUiObjectIds.h"

struct HDeviceRecord;

constexpr int32_t MAIL_DRIVE_CHANGE = 94;

class HUsbMng : public HObject {
 public:
  static constexpr int32_t kId = USB_MANAGER_ID;
  explicit HUsbMng(HObject* parent);
  ~HUsbMng() override;
  const char* GetClassName() const override { return "UsbMng"; }
  void OnMail(HMessage& record) override;
  // A volume change of the drives in the mask; the highest letter counts.
  void OnDriveChange(uint32_t mask, bool arrived);
  void OnDeviceChange(const HDeviceRecord& record);
  void OnDeviceRemoval(const HDeviceRecord& record);
  int32_t PendingProbeStorage() const { return m_pendingStorage; }

 private:
  void RestartImaging();
  void FreezeImaging();
  int32_t m_pendingStorage = 0;
};
