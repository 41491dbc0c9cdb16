#pragma once
// Output device over the 32-bit frame buffer. Drawing marks a dirty
// rectangle; Flush copies it to the display surface and empties it. The
// graphics layer fills in the surfaces; the loop only needs Flush.
#include <cstdint>

class HFrameDevice {
 public:
  explicit HFrameDevice(int32_t displayIndex) : m_displayIndex(displayIndex) {}
  virtual ~HFrameDevice() = default;
  virtual void Flush() { ++m_flushes; }
  int32_t GetDisplayIndex() const { return m_displayIndex; }
  uint64_t FlushCount() const { return m_flushes; }

 private:
  int32_t m_displayIndex;
  uint64_t m_flushes = 0;
};

// Process-wide registry: index 0 for the first display, 1 for the second.
class HFrameDeviceRegistry {
 public:
  static constexpr int32_t kMaxDevices = 4;
  HFrameDevice* Get(int32_t index) const {
    return index >= 0 && index < kMaxDevices ? m_devices[index] : nullptr;
  }
  void Register(int32_t index, HFrameDevice* device) {
    if (index >= 0 && index < kMaxDevices) m_devices[index] = device;
  }

 private:
  HFrameDevice* m_devices[kMaxDevices] = {};
};

HFrameDeviceRegistry& GetFrameDeviceRegistry();
