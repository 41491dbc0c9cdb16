#pragma once
// The device-change mails: a device came (44) or went (45). The USB manager
// and the parameter layer listen to both. Drives attached or removed (46:
// parameter (arrived << 8) | count, data the drives' indexes, 0 = A) are
// published by the USB manager for the lists that show drives. A device
// interface's comings and goings are also published as 84 and 85, each with
// a heap copy of its own for the USB-serial accessories' manager.
#include <cstdint>

enum HDeviceMail : int32_t {
  DEVICE_MAIL_ARRIVAL = 44,
  DEVICE_MAIL_REMOVAL = 45,
  DEVICE_MAIL_DRIVES_CHANGED = 46,
  DEVICE_MAIL_PORT_ARRIVAL = 84,
  DEVICE_MAIL_PORT_REMOVAL = 85,
};

// A parameter for the wireless probe terminal (object 930): the parameter
// is the parameter's code, the data points at its 32-bit value; the
// terminal turns it into a packet for its probe. Code 3 with one byte 0x80
// asks it to reopen a mass-storage probe.
constexpr int32_t MAIL_PROBE_PARAMETER = 660;
// Received bytes wait for the terminal (the interrupt of their line
// delivers it); and the terminal's read of a probe parameter: the
// parameter is the code, the data where the value goes.
constexpr int32_t MAIL_PROBE_RECEIVED = 659;
constexpr int32_t MAIL_PROBE_READ = 661;
// Published by the wireless probe's protocol object when its probe's heads
// changed: the parameter is the two-head flag.
constexpr int32_t MAIL_PROBE_HEADS_CHANGED = 670;

// The USB function: posted (a click) by the start with a USB probe link and
// after a USB probe arrived, for the probe's first screen.
constexpr int32_t USB_PROBE_FUNC = 0xC00C;

// The status area's "USB" tool button: the parameter layer shows it while
// USB storage is there, and its click asks the USB manager for "Remove USB
// Device". Its own item, not USB_PROBE_FUNC: that one is posted without a
// click, which would open the removal dialog by itself.
constexpr int32_t USB_TOOL_FUNC = 0xC0F8;
