#pragma once
// The disc side of the status area (object 4320). It passes on what the USB
// device manager tells it of the disc: a disc mounted or unmounted (mail 76)
// is published again, unless a disc job holds the drive, so that every
// screen that shows the drive's files hears it. It also puts the power
// switch's question to the burn manager: once the machine goes off, no disc
// job starts; and it publishes the disc jobs' progress and ends on the
// application thread.
#include <cstdint>

#include "src/kernel/HObject.h"

constexpr int32_t MAIL_DISC_MOUNTED = 76;

class HOpticalDiscUI : public HObject {
 public:
  static constexpr int32_t kId = 4320;
  explicit HOpticalDiscUI(HObject* parent);
  ~HOpticalDiscUI() override;
  const char* GetClassName() const override { return "HOpticalDiscUI"; }
  void OnMail(HMessage& record) override;
  // Publishes what the burn manager's jobs told since the last idle turn
  // (mails 4507 and 4508), in order.
  void PublishBurnNotices();
};
