#pragma once
// How the scanner is installed (object 269, a child of the maintenance
// node): the hardware address of its first wired adapter, which serves as
// the machine's identity, and whether the volume (3D/4D) hardware and the
// physiological module are there. It keeps no file; the address is read
// once, the two flags are asked of the hardware at every query.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "src/kernel/HPowerIds.h"
#include "src/kernel/HObject.h"

constexpr int32_t INSTALL_PRESET_SERVER_ID = 269;
constexpr int32_t MAIL_INSTALL_HARDWARE_ADDRESS = 559;
constexpr int32_t MAIL_INSTALL_VOLUME = 20773;
constexpr int32_t MAIL_INSTALL_PHYSIO = 20795;
constexpr int32_t MAIL_PHYSIO_MODULE_PRESENT = 2053;

using HHardwareAddress = std::array<uint8_t, 6>;

// One network adapter as the system lists it.
struct HNetworkAdapterEntry {
  std::string name;
  std::string folder;  // its folder in the network class folder
  int32_t index = 0;
  std::vector<uint8_t> address;  // empty when the system gives none
};
// The Ethernet-like adapters under the system's network class folder
// (/sys/class/net), in the order of their interface index.
std::vector<HNetworkAdapterEntry> GetAdaptersInfo(const std::string& classFolder = "/sys/class/net");

// The machine's adapters by hardware address, wired and wireless apart, in
// the order the system lists them. An adapter that gives no address counts
// with zeros.
class NetworkAdapterList {
 public:
  explicit NetworkAdapterList(std::string classFolder = "/sys/class/net");
  // Reads the system's adapters again.
  void Load();
  const std::vector<HHardwareAddress>& GetWiredAdapters() const { return m_wired; }
  const std::vector<HHardwareAddress>& GetWirelessAdapters() const { return m_wireless; }
  // A wireless link has its wireless folder or its phy80211 link; one whose
  // folder says neither counts as wired.
  static bool IsWireless(const HNetworkAdapterEntry& adapter);

 private:
  std::string m_classFolder;
  std::vector<HHardwareAddress> m_wired, m_wireless;
};

// The first wired adapter's address; AA x 6 without one.
HHardwareAddress FirstWiredAddress(const NetworkAdapterList& adapters);
// "%02X%02X..." (separator empty) or "%02X %02X ...".
std::string FormatHardwareAddress(const HHardwareAddress& address, const char* separator);

// The volume board's answer to whether it is there.
using HVolumeHardwareQuery = bool (*)();
void SetVolumeHardwareQuery(HVolumeHardwareQuery query);

class HInstallPresetServer : public HObject {
 public:
  HInstallPresetServer(HObject* parent, int32_t objectId, const std::string& classFolder = "/sys/class/net");
  void OnMail(HMessage& record) override;
  const HHardwareAddress& Address() const { return m_address; }

 private:
  HHardwareAddress m_address{0x00, 0x00, 0x1B, 0x18, 0x22, 0x02};
  uint32_t m_physio = 0;
  uint32_t m_volume = 0;
};
