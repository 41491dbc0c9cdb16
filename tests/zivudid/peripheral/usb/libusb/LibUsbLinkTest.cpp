// The libusb probe link against a bus of our own: this program defines the
// libusb 0.1 entry points the link calls, so that discovery, its opening
// steps and the transfers meet devices the cases plug and unplug.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "zivudid/peripheral/usb/libusb/HLibUsb.h"

namespace {

// Cases steer the fakes through plugged and the fail sets, which hold device indices, and read
// back what the link did from the counters and logs. A handle is the address of one char in
// handles, so its offset there is the device's index.
struct FakeBus {
  usb_bus buses[2]{};
  struct usb_device devices[4]{};
  bool plugged[4] = {};
  std::set<int> failOpen, failConfiguration, failClaim;
  char handles[4] = {};
  int opens = 0;
  std::vector<int> closed, released;
  struct Control {
    int requestType, request, value, index, size, timeout;
  };
  std::vector<Control> controls;
  std::vector<std::pair<int, int>> bulk;  // endpoint, size

  // Assigning a fresh object empties the logs and unplugs everything, and it also wipes
  // descriptors and bus names, so these are filled in again afterwards.
  void Reset() {
    *this = FakeBus{};
    // Devices 0 and 1 on the first bus, 2 on the second match; 3 is another product.
    for (int i = 0; i < 4; ++i) {
      devices[i].descriptor.idVendor = 0x04B4;
      devices[i].descriptor.idProduct = i == 3 ? 0x1111 : 0x8613;
    }
    std::snprintf(buses[0].dirname, sizeof buses[0].dirname, "001");
    std::snprintf(buses[1].dirname, sizeof buses[1].dirname, "002");
  }
  void Link() {
    // The bus lists as libusb rebuilds them on a scan: plugged devices only.
    for (usb_bus& b : buses) b.devices = nullptr, b.next = nullptr;
    buses[0].next = &buses[1];
    // Each tail points at the pointer the next device on that bus goes into: first the bus's head,
    // then the last device's next. With 0, 2 and 3 plugged, the first bus lists 0 then 3 and the
    // second lists 2.
    struct usb_device** tail[2] = {&buses[0].devices, &buses[1].devices};
    for (int i = 0; i < 4; ++i) {
      // Cleared for unplugged devices too, so that no link from an earlier scan survives: with 1
      // pulled out, 0 must not still lead to it.
      devices[i].next = nullptr;
      if (!plugged[i]) continue;
      const int b = i == 2 ? 1 : 0;
      *tail[b] = &devices[i];
      tail[b] = &devices[i].next;
    }
  }
  int IndexOf(const struct usb_device* d) const { return static_cast<int>(d - devices); }
  int IndexOf(const usb_dev_handle* h) const { return static_cast<int>(reinterpret_cast<const char*>(h) - handles); }
};
// The libusb entry points are plain C functions that get no context, so their state has to be
// global; the fixture resets it before each case.
FakeBus g_bus;

}  // namespace

extern "C" {
void usb_init(void) {}
int usb_find_busses(void) { return 0; }
// A change to plugged reaches the bus lists only here, so a case sees it at the next scan.
int usb_find_devices(void) {
  g_bus.Link();
  return 0;
}
struct usb_bus* usb_get_busses(void) { return &g_bus.buses[0]; }
usb_dev_handle* usb_open(struct usb_device* dev) {
  const int i = g_bus.IndexOf(dev);
  // A refused open is neither counted nor given a handle, so opens holds successful opens only.
  if (g_bus.failOpen.count(i)) return nullptr;
  ++g_bus.opens;
  return reinterpret_cast<usb_dev_handle*>(&g_bus.handles[i]);
}
int usb_close(usb_dev_handle* h) {
  g_bus.closed.push_back(g_bus.IndexOf(h));
  return 0;
}
// The set is looked up on every call, so clearing it lets the same device succeed later. Failures
// are negative errno values, as in libusb 0.1.
int usb_set_configuration(usb_dev_handle* h, int) { return g_bus.failConfiguration.count(g_bus.IndexOf(h)) ? -EIO : 0; }
int usb_claim_interface(usb_dev_handle* h, int) { return g_bus.failClaim.count(g_bus.IndexOf(h)) ? -EBUSY : 0; }
int usb_release_interface(usb_dev_handle* h, int) {
  g_bus.released.push_back(g_bus.IndexOf(h));
  return 0;
}
// Claims the full size without touching the buffer; the cases check the request fields, not the
// data.
int usb_control_msg(usb_dev_handle*, int requestType, int request, int value, int index, char*, int size, int timeout) {
  g_bus.controls.push_back({requestType, request, value, index, size, timeout});
  return size;
}
int usb_bulk_read(usb_dev_handle*, int ep, char* bytes, int size, int) {
  g_bus.bulk.push_back({ep, size});
  for (int i = 0; i < size; ++i) bytes[i] = static_cast<char>(i);
  return size;
}
int usb_bulk_write(usb_dev_handle*, int ep, const char*, int size, int) {
  g_bus.bulk.push_back({ep, size});
  return size;
}
char* usb_strerror(void) {
  static char text[] = "fake error";
  return text;
}
int usb_get_string_simple(usb_dev_handle*, int, char* buf, size_t buflen) {
  if (buflen) buf[0] = 0;
  return 0;
}
int usb_reset(usb_dev_handle*) { return 0; }
}

namespace {

class LibUsbLink : public ::testing::Test {
 protected:
  LibUsbLink() {
    g_bus.Reset();
    // Keeps only the text after the first "): ", so the expected strings need not contain the
    // prefix; each traced line must hold that marker.
    HLibUsb::SetTraceSink([this](const std::string& line) { traces.push_back(line.substr(line.find("): ") + 3)); });
    HLibUsb::Instance();
  }
  // The sink captures this fixture, so it is taken out before traces is destroyed.
  ~LibUsbLink() override { HLibUsb::SetTraceSink(nullptr); }
  // The product id goes before the vendor id; 1 and 0 are the configuration and interface that the
  // traces name.
  int32_t Discover() { return HLibUsb::FindAndOpenUsbDevice(0x8613, 0x04B4, 1, 0, list); }
  std::vector<int> Listed() const {
    std::vector<int> r;
    for (const _UsbDev_t& e : list) r.push_back(g_bus.IndexOf(e.device));
    return r;
  }
  // Carried from one Discover call to the next within a case, which is how a device already open
  // is recognised.
  UsbDevList list;
  std::vector<std::string> traces;
};

TEST_F(LibUsbLink, DiscoveryOpensNewDevicesOnceAndForgetsRemovedOnes) {
  EXPECT_EQ(Discover(), 0) << "nothing plugged";
  g_bus.plugged[0] = g_bus.plugged[2] = g_bus.plugged[3] = true;
  EXPECT_EQ(Discover(), 2);
  EXPECT_EQ(Listed(), (std::vector<int>{0, 2})) << "bus order; the other product is not taken";
  EXPECT_EQ(HLibUsb::CountDevices(0x8613, 0x04B4), 2);
  EXPECT_EQ(traces, (std::vector<std::string>{"success: set configuration #1\n", "success: claim_interface #0\n",
                                              "success: set configuration #1\n", "success: claim_interface #0\n"}));
  usb_dev_handle* first = list.front().handle;

  g_bus.plugged[1] = true;
  EXPECT_EQ(Discover(), 3);
  // usb_open gives a device the same address every time, so this count is what reveals a second
  // open: two from before plus one for device 1.
  EXPECT_EQ(g_bus.opens, 3) << "devices already listed are not opened again";
  EXPECT_EQ(list.front().handle, first);
  EXPECT_EQ(Listed(), (std::vector<int>{0, 2, 1})) << "a new device joins at the end";

  g_bus.plugged[0] = false;
  EXPECT_EQ(Discover(), 2);
  EXPECT_EQ(Listed(), (std::vector<int>{2, 1}));
  EXPECT_EQ(g_bus.closed, std::vector<int>{0}) << "the removed device's handle is closed";
  EXPECT_EQ(g_bus.released, std::vector<int>{0});

  g_bus.plugged[1] = g_bus.plugged[2] = false;
  EXPECT_EQ(Discover(), 0);
  EXPECT_TRUE(list.empty());
}

TEST_F(LibUsbLink, ADeviceFailingAStepIsLeftOutClosedAndTriedAgain) {
  // Each device stops at a different step: 0 at the open, 1 at the configuration, 2 at the claim.
  // Only 1 and 2 ever had a handle to close.
  g_bus.plugged[0] = g_bus.plugged[1] = g_bus.plugged[2] = true;
  g_bus.failOpen = {0};
  g_bus.failConfiguration = {1};
  g_bus.failClaim = {2};
  EXPECT_EQ(Discover(), 0);
  EXPECT_EQ(g_bus.closed, (std::vector<int>{1, 2})) << "a handle that was opened is closed again";
  EXPECT_NE(std::find(traces.begin(), traces.end(), "error setting config #1: fake error\n"), traces.end());
  EXPECT_NE(std::find(traces.begin(), traces.end(), "error claiming interface #0:\nfake error\n"), traces.end());
  g_bus.failOpen.clear(), g_bus.failConfiguration.clear(), g_bus.failClaim.clear();
  EXPECT_EQ(Discover(), 3) << "the next discovery takes them";
}

TEST_F(LibUsbLink, TransfersCarryTheirFixedRequestFields) {
  g_bus.plugged[0] = true;
  ASSERT_EQ(Discover(), 1);
  usb_dev_handle* h = list.front().handle;
  uint8_t buffer[4096];
  for (int size : {1, 64, 4096}) EXPECT_EQ(HLibUsb::VendorRequestIn(h, 0xB3, 7, buffer, size), size);
  ASSERT_EQ(g_bus.controls.size(), 3u);
  // The caller passes only the request, value, buffer and size; the request type, index and
  // timeout are the link's own.
  for (const auto& c : g_bus.controls) {
    EXPECT_EQ(c.requestType, 0xC0);
    EXPECT_EQ(c.request, 0xB3);
    EXPECT_EQ(c.value, 7);
    EXPECT_EQ(c.index, 0);
    EXPECT_EQ(c.timeout, 1000);
  }

  HLibUsbDevice device(&g_bus.devices[0], 0x8613, 0x04B4);
  ASSERT_TRUE(device.IsOpen());
  ASSERT_EQ(device.ClaimInterface(0), 0);
  // In a USB endpoint address bit 0x80 means towards the host, so 0x86 reads and 2 writes.
  EXPECT_EQ(device.AsyncBulkTransfer(0x86, buffer, 512, 1000), 512);
  EXPECT_EQ(device.AsyncBulkTransfer(2, buffer, 100, 1000), 100);
  EXPECT_EQ(g_bus.bulk, (std::vector<std::pair<int, int>>{{0x86, 512}, {2, 100}})) << "the endpoint gives the way";
  EXPECT_EQ(device.AsyncBulkTransfer(0x86, buffer, -1, 1000), -EINVAL) << "a failing submit";
  EXPECT_EQ(UsbAsyncRequestsAlive(), 0) << "every request freed, once";
  EXPECT_NE(std::find(traces.begin(), traces.end(), "error usb_submit_async:\nfake error\n"), traces.end());
  // Emptied so that the check below sees only what Close releases.
  g_bus.released.clear();
  device.Close();
  EXPECT_EQ(g_bus.released, std::vector<int>{0}) << "closing releases the claimed interface";

  g_bus.failConfiguration = {0};
  HLibUsbDevice refused(&g_bus.devices[0], 0x8613, 0x04B4);
  EXPECT_LT(refused.SetConfiguration(1), 0);
  EXPECT_FALSE(refused.IsOpen()) << "the handle is closed and cleared";
}

}  // namespace
