#pragma once
// Output devices: the pixel sinks every drawing ends in, and the point sinks
// (HPointExport family) through which shapes, text and anti-aliased
// primitives put single points. Devices never check coordinates: callers
// (the painter, by clipping) keep them inside the pixel array. End points
// are inclusive. Pixels are 0x00RRGGBB.
#include <cstdint>
#include <vector>

#include "zivudid/framework/commontool/HPointExport.h"
#include "zivudid/framework/simulator/HRegion.h"

class HCursor;
class HOutputDevice;

// Answers the colour that lies beneath a point (the pattern manager).
class HBackgroundSource {
 public:
  virtual ~HBackgroundSource() = default;
  virtual uint32_t GetColorAt(int32_t x, int32_t y) = 0;
};

class HDevExport : public HPointExport {
 public:
  explicit HDevExport(HOutputDevice* device) : m_device(device) {}
  void PutPoint(int32_t x, int32_t y, bool checkClip) override;
  void SetColor(uint32_t colour) { m_colour = colour; }
  uint32_t GetColor() const { return m_colour; }
  void SetRegion(const HRegion* region) { m_region = region; }
  const HRegion* GetRegion() const { return m_region; }
  void SetBackgroundSource(HBackgroundSource* source) { m_background = source; }
  HBackgroundSource* GetBackgroundSource() const { return m_background; }
  HOutputDevice* GetDevice() const { return m_device; }

 protected:
  bool Admits(int32_t x, int32_t y, bool checkClip) const {
    return !checkClip || (m_region && m_region->ContainsPoint(x, y));
  }
  uint32_t m_colour = 0;
  const HRegion* m_region = nullptr;
  HOutputDevice* m_device;
  HBackgroundSource* m_background = nullptr;
};

// Channel-wise b + coverage * (c - b) / 255, truncated towards zero.
uint32_t BlendCoverage(uint32_t background, uint32_t colour, uint8_t coverage);

class HScreenLikeDevExport : public HDevExport {
 public:
  using HDevExport::HDevExport;
  void PutCoveragePoint(int32_t x, int32_t y, uint8_t coverage, bool checkClip) override;
};

class HGramDevExport : public HDevExport {
 public:
  using HDevExport::HDevExport;
  void PutCoveragePoint(int32_t x, int32_t y, uint8_t coverage, bool checkClip) override;
};

class HPrinterLikeDevExport : public HDevExport {
 public:
  HPrinterLikeDevExport(HOutputDevice* device, uint32_t background) : HDevExport(device), m_backColour(background) {}
  void PutCoveragePoint(int32_t x, int32_t y, uint8_t coverage, bool checkClip) override;

 private:
  uint32_t m_backColour;
};

class HOutputDevice {
 public:
  HOutputDevice() = default;
  virtual ~HOutputDevice() { delete m_sink; }
  HOutputDevice(const HOutputDevice&) = delete;
  HOutputDevice& operator=(const HOutputDevice&) = delete;

  virtual uint32_t GetPixel(int32_t x, int32_t y) = 0;
  // Returns the position after the last pixel written.
  virtual uint32_t* ReadBlock(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t* out) = 0;
  virtual void SetPixel(int32_t x, int32_t y, uint32_t colour) = 0;
  virtual void SetPixelUnderCursor(int32_t x, int32_t y, uint32_t colour) = 0;
  virtual void HLine(int32_t x1, int32_t x2, int32_t y, uint32_t colour) = 0;
  virtual void HLineUnderCursor(int32_t x1, int32_t x2, int32_t y, uint32_t colour) = 0;
  virtual void VLine(int32_t x, int32_t y1, int32_t y2, uint32_t colour) = 0;
  virtual void VLineUnderCursor(int32_t x, int32_t y1, int32_t y2, uint32_t colour) = 0;
  virtual void PutBlock(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const uint32_t* src, int32_t srcX,
                        int32_t srcY, int32_t srcPitch) = 0;
  virtual void FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour) = 0;
  virtual void PutBlockUnderCursor(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const uint32_t* src,
                                   int32_t srcX, int32_t srcY, int32_t srcPitch) = 0;
  virtual void FillRectUnderCursor(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour) = 0;
  virtual void WriteSpan(int32_t x, int32_t y, int32_t n, const uint32_t* src) = 0;
  virtual void WriteSpanUnderCursor(int32_t x, int32_t y, int32_t n, const uint32_t* src) = 0;
  virtual void WriteBlock(int32_t x, int32_t y, int32_t w, int32_t h, const uint32_t* src) = 0;
  virtual void WriteBlockUnderCursor(int32_t x, int32_t y, int32_t w, int32_t h, const uint32_t* src) = 0;
  virtual void SplitClip(const HRegion& clip, HRegion& cursorPart, HRegion& openPart) = 0;
  virtual void ReadBlockEx(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t* dst, int32_t dstPitch) {}
  virtual bool Flush() { return true; }
  virtual void SetUpdateRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {}
  virtual uint32_t* GetBuffer() { return nullptr; }

  HDevExport* GetPointSink() const { return m_sink; }

 protected:
  void SetPointSink(HDevExport* sink) {
    delete m_sink;
    m_sink = sink;
  }

 private:
  HDevExport* m_sink = nullptr;
};

// The common implementation of devices over a 32-bit pixel array with a row
// length, optionally overlaid by a software cursor. Every write reports the
// written rectangle to Touched (half-open), which the frame device uses to
// grow its dirty rectangle.
class HPixelArrayDevice : public HOutputDevice {
 public:
  uint32_t GetPixel(int32_t x, int32_t y) override { return *At(x, y); }
  uint32_t* ReadBlock(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t* out) override;
  void SetPixel(int32_t x, int32_t y, uint32_t colour) override;
  void SetPixelUnderCursor(int32_t x, int32_t y, uint32_t colour) override;
  void HLine(int32_t x1, int32_t x2, int32_t y, uint32_t colour) override;
  void HLineUnderCursor(int32_t x1, int32_t x2, int32_t y, uint32_t colour) override;
  void VLine(int32_t x, int32_t y1, int32_t y2, uint32_t colour) override;
  void VLineUnderCursor(int32_t x, int32_t y1, int32_t y2, uint32_t colour) override;
  void PutBlock(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const uint32_t* src, int32_t srcX, int32_t srcY,
                int32_t srcPitch) override;
  void FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour) override;
  void PutBlockUnderCursor(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const uint32_t* src, int32_t srcX,
                           int32_t srcY, int32_t srcPitch) override;
  void FillRectUnderCursor(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour) override;
  void WriteSpan(int32_t x, int32_t y, int32_t n, const uint32_t* src) override;
  void WriteSpanUnderCursor(int32_t x, int32_t y, int32_t n, const uint32_t* src) override;
  void WriteBlock(int32_t x, int32_t y, int32_t w, int32_t h, const uint32_t* src) override;
  void WriteBlockUnderCursor(int32_t x, int32_t y, int32_t w, int32_t h, const uint32_t* src) override;
  void SplitClip(const HRegion& clip, HRegion& cursorPart, HRegion& openPart) override;
  void ReadBlockEx(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t* dst, int32_t dstPitch) override;
  uint32_t* GetBuffer() override { return m_pixels; }

  uint32_t* PixelAddress(int32_t x, int32_t y) { return At(x, y); }
  int32_t Pitch() const { return m_pitch; }
  HCursor* GetCursor() const { return m_cursor; }
  void SetCursor(HCursor* cursor) { m_cursor = cursor; }

 protected:
  void Bind(uint32_t* pixels, int32_t pitch) {
    m_pixels = pixels;
    m_pitch = pitch;
  }
  virtual void Touched(int32_t left, int32_t top, int32_t right, int32_t bottom) {}
  // True when the software cursor keeps the pixel instead of the array.
  bool CursorTakes(int32_t x, int32_t y, uint32_t colour);
  uint32_t* At(int32_t x, int32_t y) { return m_pixels + x + static_cast<intptr_t>(y) * m_pitch; }

  uint32_t* m_pixels = nullptr;
  int32_t m_pitch = 0;
  HCursor* m_cursor = nullptr;
};

// An off-screen array the device owns (the pattern manager's layers).
class HBufferDevice : public HPixelArrayDevice {
 public:
  HBufferDevice(uint32_t fill, int32_t width, int32_t height);
  int32_t GetWidth() const { return m_width; }
  int32_t GetHeight() const { return m_height; }

 private:
  std::vector<uint32_t> m_storage;
  int32_t m_width, m_height;
};

// A caller's array, optionally under a software cursor.
class HGRamDevice : public HPixelArrayDevice {
 public:
  HGRamDevice(uint32_t* pixels, int32_t pitch, HCursor* cursor);
};

class HFrameDevice;

// Frame devices by display index. Devices stored with Set belong to the
// registry; Register only records a device that its owner keeps.
class HFrameDeviceRegistry {
 public:
  HFrameDeviceRegistry() : m_slots(4) {}
  ~HFrameDeviceRegistry() { DeleteAll(); }
  HFrameDeviceRegistry(const HFrameDeviceRegistry&) = delete;
  HFrameDeviceRegistry& operator=(const HFrameDeviceRegistry&) = delete;

  HFrameDevice* Get(int32_t index) const;
  // index < 0 stores at the end; a device already there is destroyed.
  void Set(HFrameDevice* device, int32_t index);
  void Register(int32_t index, HFrameDevice* device);
  void Remove(int32_t index);
  void DeleteAll();
  int32_t Count() const { return m_count; }

 private:
  struct Slot {
    HFrameDevice* device = nullptr;
    bool owned = false;
  };
  void Store(int32_t index, HFrameDevice* device, bool owned);
  std::vector<Slot> m_slots;
  int32_t m_count = 0;
};

HFrameDeviceRegistry& GetFrameDeviceRegistry();
