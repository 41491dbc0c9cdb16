#pragma once
// Installing the driver an INF file describes. On this host drivers come
// with the system; what an INF file can do here is name the hardware it is
// for: it counts as installed when a present device carries one of its
// hardware IDs. Devices are the USB devices of sysfs (bus/usb/devices/*,
// idVendor and idProduct), known as USB\VID_xxxx&PID_yyyy. No device is
// made up for hardware that is not there.
#include <string>
#include <vector>

class HDeviceInstall {
 public:
  void SetInfPath(const std::string& path) { m_infPath = path; }
  const std::string& GetHardwareId() const { return m_hardwareId; }
  bool Install();
  void FindInstalledDevice();
  // The model sections the manufacturer section names, and a model
  // section's hardware IDs; false when the section is not there.
  bool ReadManufacturerSection(std::vector<std::string>& sections);
  bool ReadModelSection(const std::string& section, std::vector<std::string>& ids);
  static bool MatchesInfHardwareId(const std::vector<std::string>& infIds, const std::string& deviceId);
  static bool FindExistingDevice(const std::string& hardwareId);
  // Never makes a device here (see above): false.
  bool InstallRootDevice();
  // The present devices' hardware IDs.
  static std::vector<std::string> PresentDevices();
  // Where sysfs is (tests give a fake one).
  static void SetSysfsRoot(const std::string& root);

 private:
  bool ReadInf();
  std::vector<std::string> Section(const std::string& name, bool* found);
  std::vector<std::string> InfHardwareIds();
  std::string m_infPath;
  std::string m_hardwareId;
  std::vector<std::string> m_lines;
};
