#pragma once
// The output device the whole user interface is drawn on: a frame buffer in
// ordinary memory (0x00RRGGBB, stride = width) whose writes grow one dirty
// rectangle. Flush copies that rectangle into the device's frame surface,
// the top layer of its display device, from where the next present shows it.
#include <cstdint>
#include <vector>

#include "zivudid/framework/simulator/HDisplayDevice.h"
#include "zivudid/framework/simulator/HOutputDevice.h"

class HCursor;
class HDisplayDevice;

constexpr int32_t FRAME_DEFAULT_WIDTH = 1368;
constexpr int32_t FRAME_DEFAULT_HEIGHT = 768;

class HFrameDevice : public HPixelArrayDevice {
 public:
  // Takes display device `displayIndex` and a colour-keyed frame surface on
  // top of its layers. Without a display device (tests, tools) the frame
  // device is detached: it draws into its buffer and Flush only forgets the
  // dirty rectangle.
  explicit HFrameDevice(int32_t displayIndex, HCursor* cursor = nullptr);
  ~HFrameDevice() override;

  bool Flush() override;
  void SetUpdateRect(int32_t left, int32_t top, int32_t right, int32_t bottom) override {
    m_dirty.Set(left, top, right, bottom);
  }

  void SetCursor(HCursor* cursor) { HPixelArrayDevice::SetCursor(cursor); }
  void BindSurface(int32_t handle);

  int32_t GetDisplayIndex() const { return m_displayIndex; }
  int32_t GetSurfaceHandle() const { return m_surface; }
  int32_t GetWidth() const { return m_width; }
  int32_t GetHeight() const { return m_height; }
  const HRect& GetDirtyRect() const { return m_dirty; }
  HDisplayDevice* GetDisplayDevice() const { return m_display; }
  // Calls of Flush (diagnostics and tests).
  uint64_t FlushCount() const { return m_flushes; }

 protected:
  void Touched(int32_t left, int32_t top, int32_t right, int32_t bottom) override {
    m_dirty.UnionWith(HRect(left, top, right, bottom));
  }

 private:
  HRect m_dirty;
  // Its contents are the screen's to paint; it starts zero at no cost.
  HZeroedPixels m_buffer;
  int32_t m_width = FRAME_DEFAULT_WIDTH;
  int32_t m_height = FRAME_DEFAULT_HEIGHT;
  int32_t m_displayIndex;
  int32_t m_surface = -1;
  HDisplayDevice* m_display = nullptr;
  uint64_t m_flushes = 0;
};

// Start-up: makes the frame device of display 0 and registers it at index 0.
HFrameDevice* RegisterMainFrameDevice();
