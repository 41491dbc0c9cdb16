#pragma once
// How a USB drive leaves the host safely: the file system under its drive
// folder synced, unmounted, and its disk taken off the bus (the kernel's
// sysfs delete), so that the stick can be pulled. A test puts a layer of
// its own in place of the host's.
#include <cstdint>
#include <string>

class HUsbEjectLayer {
 public:
  virtual ~HUsbEjectLayer() = default;
  // False when the drive stays (busy, or the host refused). A CD/DVD drive
  // is given by its device node ("/dev/sr1").
  virtual bool Eject(const std::string& hostFolder) = 0;
};

class HHostUsbEject : public HUsbEjectLayer {
 public:
  // A stick still busy (a file closing) is asked this many times, a pause
  // apart, before the removal fails.
  static constexpr int32_t kTries = 4;
  static constexpr int32_t kPauseMs = 500;
  // pause: how the tries wait (tests count them); null sleeps.
  explicit HHostUsbEject(void (*pause)(int32_t ms) = nullptr) : m_pause(pause ? pause : &Sleep) {}
  bool Eject(const std::string& hostFolder) override;
  // The mount of a folder in a mountinfo text: its source device, empty
  // when the folder is no mount point.
  static std::string MountSource(const std::string& mountInfo, const std::string& folder);

 private:
  static void Sleep(int32_t ms);
  void (*m_pause)(int32_t ms);
};

HUsbEjectLayer& GetUsbEjectLayer();
// Null puts the host's layer back.
void SetUsbEjectLayer(HUsbEjectLayer* layer);
