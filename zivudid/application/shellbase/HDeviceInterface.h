#pragma once
// Devices found by their device-interface class, and the path under which
// each can be opened. The control-panel reader and the board devices ask for
// the present interfaces of their class, take one and open its path.
//
// This host has no device-interface lists of its own: the table below stands
// in for them. Simulated devices are entered by whoever simulates them (a
// test, the start-up from the configuration); serial ports of the Ports
// class are also found in sysfs, described by their USB interface text.
// Failures are reported as the system's error codes and never thrown.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pal/HLock.h"

struct HGuid {
  uint32_t data1 = 0;
  uint16_t data2 = 0;
  uint16_t data3 = 0;
  uint8_t data4[8] = {};

  // "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" (braces optional); false for
  // anything else.
  static bool Parse(const char* text, HGuid& out);
  std::string ToString() const;
  friend bool operator==(const HGuid& a, const HGuid& b);
};

// Error codes of the lookup.
constexpr int32_t kDeviceErrorNone = 0;
constexpr int32_t kDeviceErrorNotEnoughMemory = 8;
constexpr int32_t kDeviceErrorInvalidParameter = 87;
constexpr int32_t kDeviceErrorInsufficientBuffer = 122;
constexpr int32_t kDeviceErrorNoMoreItems = 259;

// The setup class of serial ports.
extern const HGuid kPortsClass;

struct HDeviceInterfaceEntry {
  HGuid interfaceClass;
  std::string path;         // host path to open
  std::string description;  // the device's description text
  int32_t portNumber = 0;   // serial ports: the port number, else 0
};

class HDeviceInterfaceTable {
 public:
  static HDeviceInterfaceTable& Instance();

  // A device of the class at that path; a path that is there already is
  // replaced.
  void Add(const HDeviceInterfaceEntry& entry);
  void Remove(const HGuid& interfaceClass, const std::string& path);
  void Clear();
  // Where sysfs lies ("/sys"; tests point it elsewhere, "" switches it off).
  void SetSysfsRoot(const std::string& root);
  // The present devices of the class, the entered ones first.
  std::vector<HDeviceInterfaceEntry> Present(const HGuid& interfaceClass);

 private:
  void AddSysfsPorts(std::vector<HDeviceInterfaceEntry>& out);

  HOperationSystem::HLock m_lock;
  std::vector<HDeviceInterfaceEntry> m_entries;
  std::string m_sysfsRoot = "/sys";
};

// The list of present devices that expose an interface of one class.
class HDeviceInfoSet {
 public:
  HDeviceInfoSet(const HGuid& interfaceClass, int32_t* error);
  bool IsValid() const { return m_valid; }
  const HGuid& GetClass() const { return m_class; }
  const std::vector<HDeviceInterfaceEntry>& Devices() const { return m_devices; }

 private:
  HGuid m_class;
  bool m_valid = false;
  std::vector<HDeviceInterfaceEntry> m_devices;
};

// The path of the interface with that index in a set.
class HDeviceInterfacePath {
 public:
  HDeviceInterfacePath(const HDeviceInfoSet& set, int32_t index, int32_t* error);
  // The device path, or null when the lookup failed.
  const char* GetPath() const { return m_path ? m_path->c_str() : nullptr; }
  const HDeviceInterfaceEntry* GetEntry() const { return m_entry; }

 private:
  const HDeviceInterfaceEntry* m_entry = nullptr;
  std::unique_ptr<std::string> m_path;
};
