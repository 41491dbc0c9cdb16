// The host's device events as the program's device records: a USB device
// of the probes' vendor and product is a probe interface, any other USB
// device an interface without a known class, other events concern nobody.
#include <gtest/gtest.h>

#include "zivudid/application/periapp/usbwatch/HDeviceChange.h"

namespace {

TEST(DeviceRecord, HostEventsBecomeRecords) {
  struct Case {
    const char* subsystem;
    const char* devtype;
    const char* vendor;
    const char* product;
    bool taken;
    bool probe;
    const char* name;
  };
  const Case cases[] = {
      {"usb", "usb_device", "04b4", "8613", true, true, "\\\\?\\USB#VID_04B4&PID_8613#A1"},
      {"usb", "usb_device", "0bda", "4043", true, false, "\\\\?\\USB#VID_0BDA&PID_4043#A1"},
      {"usb", "usb_interface", "04b4", "8613", false, false, ""},
      {"block", "disk", "04b4", "8613", false, false, ""},
  };
  for (const Case& c : cases) {
    HDeviceRecord r;
    EXPECT_EQ(RecordFromHostEvent(c.subsystem, c.devtype, c.vendor, c.product, "a1", r), c.taken) << c.vendor;
    if (!c.taken) continue;
    EXPECT_EQ(r.type, DEVICE_RECORD_INTERFACE);
    EXPECT_EQ(r.interfaceClass == kProbeInterfaceClass, c.probe);
    EXPECT_EQ(r.name, c.name);
  }
}

}  // namespace
