#pragma once
// The device-change mails: a device came (44) or went (45). The USB manager
// and the parameter layer listen to both. Drives attached or removed (46:
// parameter (arrived << 8) | count, data the drives' indexes, 0 = A) are
// published by the USB manager for the lists that show drives.
#include <cstdint>

enum HDeviceMail : int32_t {
  DEVICE_MAIL_ARRIVAL = 44,
  DEVICE_MAIL_REMOVAL = 45,
  DEVICE_MAIL_DRIVES_CHANGED = 46,
};
