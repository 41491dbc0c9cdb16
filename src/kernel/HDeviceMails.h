#pragma once
// The device-change mails: a device came (44) or went (45). The USB manager
// and the parameter layer listen to both.
#include <cstdint>

enum HDeviceMail : int32_t {
  DEVICE_MAIL_ARRIVAL = 44,
  DEVICE_MAIL_REMOVAL = 45,
};
