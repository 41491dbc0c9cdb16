// The host's device events as the program's device records: a USB device
// of the probes' vendor and product is a probe interface, the other
// family's controller one of its class, any other USB device an interface
// without a known class, other events concern nobody.
#include <gtest/gtest.h>

#include <memory>

#include "src/kernel/HDeviceMails.h"
#include "support/AppMailQueue.h"
#include "zivudid/application/periapp/usbwatch/HDeviceChange.h"

namespace {

TEST(DeviceRecord, HostEventsBecomeRecords) {
  struct Case {
    const char* subsystem;
    const char* devtype;
    const char* vendor;
    const char* product;
    bool taken;
    const HGuid* kind;  // null: no known class
    const char* name;
  };
  const Case cases[] = {
      {"usb", "usb_device", "04b4", "8613", true, &kProbeInterfaceClass, "\\\\?\\USB#VID_04B4&PID_8613#A1"},
      {"usb", "usb_device", "04b4", "1004", true, &kCypressInterfaceClass, "\\\\?\\USB#VID_04B4&PID_1004#A1"},
      {"usb", "usb_device", "0bda", "4043", true, nullptr, "\\\\?\\USB#VID_0BDA&PID_4043#A1"},
      {"usb", "usb_interface", "04b4", "8613", false, nullptr, ""},
      {"block", "disk", "04b4", "8613", false, nullptr, ""},
  };
  for (const Case& c : cases) {
    HDeviceRecord r;
    EXPECT_EQ(RecordFromHostEvent(c.subsystem, c.devtype, c.vendor, c.product, "a1", r), c.taken) << c.vendor;
    if (!c.taken) continue;
    EXPECT_EQ(r.type, DEVICE_RECORD_INTERFACE);
    EXPECT_EQ(r.interfaceClass == kProbeInterfaceClass, c.kind == &kProbeInterfaceClass);
    EXPECT_EQ(r.interfaceClass == kCypressInterfaceClass, c.kind == &kCypressInterfaceClass);
    EXPECT_EQ(r.name, c.name);
  }
}

// A serial line is an adapter's only on a USB interface; it is named by
// its device node.
TEST(DeviceRecord, UsbSerialLinesBecomePortsRecords) {
  HDeviceRecord r;
  EXPECT_TRUE(RecordFromTtyEvent("/dev/ttyUSB0", true, r));
  EXPECT_EQ(r.type, DEVICE_RECORD_INTERFACE);
  EXPECT_TRUE(r.interfaceClass == kPortsClass);
  EXPECT_EQ(r.name, "/dev/ttyUSB0");
  EXPECT_FALSE(RecordFromTtyEvent("/dev/ttyS0", false, r)) << "a built-in line";
  EXPECT_FALSE(RecordFromTtyEvent("", true, r)) << "no device node";
  EXPECT_FALSE(RecordFromTtyEvent("/dev/", true, r));
}

// The USB manager frees its record when it has read it; the accessories'
// manager gets a copy of its own, so neither reads what the other freed.
TEST(DeviceRecord, AnInterfaceChangeQueuesTwoMailsWithCopiesOfTheirOwn) {
  AppMailQueue queue;
  HDeviceRecord line;
  ASSERT_TRUE(RecordFromTtyEvent("/dev/ttyUSB2", true, line));
  ASSERT_TRUE(PostDeviceChange(false, line));
  HDeviceRecord volume;
  volume.type = DEVICE_RECORD_VOLUME;
  volume.unitMask = 1u << 5;
  ASSERT_TRUE(PostDeviceChange(true, volume));
  const std::vector<HMessage> mails = queue.Drain();
  ASSERT_EQ(mails.size(), 3u) << "a volume is the USB manager's alone";
  EXPECT_EQ(mails[0].mailId, DEVICE_MAIL_REMOVAL);
  EXPECT_EQ(mails[1].mailId, DEVICE_MAIL_PORT_REMOVAL);
  EXPECT_EQ(mails[2].mailId, DEVICE_MAIL_ARRIVAL);
  EXPECT_NE(mails[0].data, mails[1].data);
  for (const HMessage& m : mails) {
    std::unique_ptr<HDeviceRecord> r(reinterpret_cast<HDeviceRecord*>(m.data));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->name, m.mailId == DEVICE_MAIL_ARRIVAL ? "" : "/dev/ttyUSB2");
  }
}

}  // namespace
