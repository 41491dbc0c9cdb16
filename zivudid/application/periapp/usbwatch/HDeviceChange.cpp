#include "zivudid/application/periapp/usbwatch/HDeviceChange.h"

#include <libudev.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <fcntl.h>

#include <map>
#include <mutex>

#include "pal/HTask.h"
#include "zivudid/peripheral/OpticalDiscFunc/Dvdrw/HScsiCmd.h"
#include "zivudid/peripheral/OpticalDiscFunc/Dvdrw/HSgIoTransport.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"
#include "zivudid/framework/arch/HMsgManager.h"

const HGuid kProbeInterfaceClass = {0x20343A29, 0x6DA1, 0x4DB8, {0, 0, 0, 0, 0, 0, 0, 0}};
const HGuid kCypressInterfaceClass = {0xAE18AA60, 0x7F6A, 0x11D4, {0, 0, 0, 0, 0, 0, 0, 0}};
const HGuid kCdromInterfaceClass = {0x53F56308, 0xB6BF, 0x11D0, {0x94, 0xF2, 0x00, 0xA0, 0xC9, 0x1E, 0xFB, 0x8B}};

namespace {
std::mutex g_opticalLock;
std::map<std::string, char> g_opticalLetters;
}  // namespace

std::string HHostOpticalDrives::NodeOf(char letter) {
  std::lock_guard<std::mutex> g(g_opticalLock);
  for (const auto& [node, lent] : g_opticalLetters)
    if (lent == letter) return node;
  return std::string();
}

bool HHostOpticalDrives::IsOptical(char letter) { return !NodeOf(letter).empty(); }

char HHostOpticalDrives::Attach(const std::string& node) {
  std::lock_guard<std::mutex> g(g_opticalLock);
  if (auto it = g_opticalLetters.find(node); it != g_opticalLetters.end()) return it->second;
  for (char c = 'E'; c <= 'Z'; ++c) {
    bool lent = false;
    for (const auto& [other, letter] : g_opticalLetters) lent = lent || letter == c;
    if (lent || HDrvSymbol::Instance().GetDriveKind(c) != DRIVE_NONE) continue;
    g_opticalLetters[node] = c;
    return c;
  }
  return 0;
}

char HHostOpticalDrives::Detach(const std::string& node) {
  std::lock_guard<std::mutex> g(g_opticalLock);
  auto it = g_opticalLetters.find(node);
  if (it == g_opticalLetters.end()) return 0;
  const char letter = it->second;
  g_opticalLetters.erase(it);
  return letter;
}

namespace {
// The probes' USB vendor and product as the host lists them, and the
// product of the other family's controller (the one the probe device scans
// for).
constexpr const char* kProbeVendor = "04b4";
constexpr const char* kProbeProduct = "8613";
constexpr const char* kCypressProduct = "1004";
}  // namespace

namespace {
bool PostCopy(int32_t mail, const HDeviceRecord& record) {
  auto* copy = new HDeviceRecord(record);
  if (PostToAppThread(mail, 0, reinterpret_cast<intptr_t>(copy))) return true;
  delete copy;
  return false;
}
}  // namespace

bool PostDeviceChange(bool arrived, const HDeviceRecord& record) {
  if (!PostCopy(arrived ? DEVICE_MAIL_ARRIVAL : DEVICE_MAIL_REMOVAL, record)) return false;
  // Each receiver frees its own copy, so neither waits for the other.
  if (record.type == DEVICE_RECORD_INTERFACE)
    return PostCopy(arrived ? DEVICE_MAIL_PORT_ARRIVAL : DEVICE_MAIL_PORT_REMOVAL, record);
  return true;
}

bool PostOpticalDriveChange(bool arrived, const std::string& node) {
  const char letter = arrived ? HHostOpticalDrives::Attach(node) : HHostOpticalDrives::Detach(node);
  if (!letter) return false;
  HDeviceRecord drive;
  drive.type = DEVICE_RECORD_INTERFACE;
  drive.interfaceClass = kCdromInterfaceClass;
  drive.name = node;
  HDeviceRecord volume;
  volume.type = DEVICE_RECORD_VOLUME;
  volume.unitMask = 1u << (letter - 'A');
  if (arrived) return PostDeviceChange(true, drive) && PostDeviceChange(true, volume);
  return PostDeviceChange(false, volume) && PostDeviceChange(false, drive);
}

bool RecordFromTtyEvent(const std::string& devnode, bool onUsb, HDeviceRecord& record) {
  if (!onUsb || devnode.rfind("/dev/", 0) != 0 || devnode.size() <= 5) return false;
  record = HDeviceRecord{};
  record.type = DEVICE_RECORD_INTERFACE;
  record.interfaceClass = kPortsClass;
  record.name = devnode;
  return true;
}

bool RecordFromHostEvent(const std::string& subsystem, const std::string& devtype, const std::string& vendor,
                         const std::string& product, const std::string& serial, HDeviceRecord& record) {
  if (subsystem != "usb" || devtype != "usb_device") return false;
  record = HDeviceRecord{};
  record.type = DEVICE_RECORD_INTERFACE;
  if (vendor == kProbeVendor && product == kProbeProduct) record.interfaceClass = kProbeInterfaceClass;
  if (vendor == kProbeVendor && product == kCypressProduct) record.interfaceClass = kCypressInterfaceClass;
  record.name = "\\\\?\\USB#VID_" + vendor + "&PID_" + product + "#" + serial;
  for (char& c : record.name)
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
  return true;
}

class HDeviceMonitor::Thread : public HOperationSystem::HTask {
 public:
  Thread() {
    m_udev = udev_new();
    if (m_udev) m_monitor = udev_monitor_new_from_netlink(m_udev, "udev");
    if (m_monitor) {
      udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "usb", "usb_device");
      // USB-serial adapters' lines (the foot switch, the ECG module).
      udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "tty", nullptr);
      // USB CD/DVD drives.
      udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "block", "disk");
      if (udev_monitor_enable_receiving(m_monitor) < 0) {
        udev_monitor_unref(m_monitor);
        m_monitor = nullptr;
      }
    }
    if (pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) m_wake[0] = m_wake[1] = -1;
  }
  ~Thread() override {
    Terminate();
    if (m_monitor) udev_monitor_unref(m_monitor);
    if (m_udev) udev_unref(m_udev);
    for (int fd : m_wake)
      if (fd >= 0) close(fd);
  }
  bool IsReady() const { return m_monitor && m_wake[0] >= 0; }
  int32_t Run() override {
    while (!IsStopRequested()) {
      pollfd fds[2] = {{udev_monitor_get_fd(m_monitor), POLLIN, 0}, {m_wake[0], POLLIN, 0}};
      if (poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        break;
      }
      if (fds[1].revents) break;
      udev_device* device = udev_monitor_receive_device(m_monitor);
      if (!device) continue;
      Hand(device);
      udev_device_unref(device);
    }
    return 0;
  }
  void OnStopRequested() override {
    uint8_t b = 1;
    [[maybe_unused]] ssize_t w = write(m_wake[1], &b, 1);
  }

 private:
  static std::string Text(const char* s) { return s ? s : ""; }
  static void Hand(udev_device* device) {
    const std::string action = Text(udev_device_get_action(device));
    if (action != "add" && action != "remove") return;
    HDeviceRecord record;
    if (Text(udev_device_get_subsystem(device)) == "block") {
      if (Text(udev_device_get_property_value(device, "ID_CDROM")) != "1" ||
          Text(udev_device_get_property_value(device, "ID_BUS")) != "usb")
        return;
      // A drive plugged in after the start: the host's pass-through takes
      // it when no drive stood behind the disc layer before.
      int adapters = 0;
      if (action == "add" && (!scsiHostAdapterCount(&adapters) || adapters == 0)) installSgIoTransport();
      PostOpticalDriveChange(action == "add", Text(udev_device_get_devnode(device)));
      return;
    }
    if (Text(udev_device_get_subsystem(device)) == "tty") {
      // A removed line's parents are gone too; its USB bus in the device
      // path still tells an adapter's line from a built-in one.
      const std::string devpath = Text(udev_device_get_devpath(device));
      const bool onUsb = udev_device_get_parent_with_subsystem_devtype(device, "usb", "usb_interface") != nullptr ||
                         devpath.find("/usb") != std::string::npos;
      if (RecordFromTtyEvent(Text(udev_device_get_devnode(device)), onUsb, record))
        PostDeviceChange(action == "add", record);
      return;
    }
    if (RecordFromHostEvent(Text(udev_device_get_subsystem(device)), Text(udev_device_get_devtype(device)),
                            Text(udev_device_get_property_value(device, "ID_VENDOR_ID")),
                            Text(udev_device_get_property_value(device, "ID_MODEL_ID")),
                            Text(udev_device_get_property_value(device, "ID_SERIAL_SHORT")), record))
      PostDeviceChange(action == "add", record);
  }

  udev* m_udev = nullptr;
  udev_monitor* m_monitor = nullptr;
  int m_wake[2] = {-1, -1};
};

HDeviceMonitor& HDeviceMonitor::Instance() {
  static HDeviceMonitor monitor;
  return monitor;
}

HDeviceMonitor::~HDeviceMonitor() { Stop(); }

bool HDeviceMonitor::IsRunning() const { return m_thread != nullptr; }

bool HDeviceMonitor::Start() {
  if (m_thread) return true;
  auto thread = std::make_unique<Thread>();
  // Without the host's monitor (no udev in a container) nothing comes.
  if (!thread->IsReady() || !thread->GetWaitable()) return false;
  thread->Resume();
  m_thread = std::move(thread);
  return true;
}

void HDeviceMonitor::Stop() { m_thread.reset(); }
