#pragma once
// The software pointer. There is no hardware or system cursor: the cursor
// draws its shape straight into the frame device and keeps the pixels it
// covers, so that erasing it shows what lies beneath. While it is shown the
// output devices route every write inside its rectangle through
// CaptureWrite, so the cursor stays on top of whatever is painted later.
//
// How the pointer looks is a strategy. The cursor's own strategy draws a
// shape record (a list of pixels); other parts of the program supply their
// own strategies and keep ownership of them.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "zivudid/framework/simulator/HRegion.h"

class HOutputDevice;
struct HMessage;

// ------------------------------------------------------------ shape records

// The most points a shape may have: the size of the strategy's point store.
constexpr int32_t kCursorMaxPoints = 1600;
// Shape indices: 0-21 name shapes of the bitmap library, 22 a record set directly.
constexpr int32_t kCursorShapeCount = 22;
constexpr int32_t kCursorShapeDirect = 22;
constexpr int32_t kCursorShapeNone = 13;

struct HCursorPoint {
  int16_t dx = 0;
  int16_t dy = 0;
};

// A cursor shape. Stored as bytes it is, little-endian and without gaps:
// int16 point count, int16 flag, uint16 colour high word (red), uint16
// colour low word (green, blue), int16 x offset, int16 y offset, int16 box
// width, int16 box height, then count x (int16 dx, int16 dy).
struct HCursorShapeRecord {
  int16_t flag = 0;
  uint16_t colourHigh = 0;
  uint16_t colourLow = 0;
  int16_t xOffset = 0;
  int16_t yOffset = 0;
  int16_t boxWidth = 0;
  int16_t boxHeight = 0;
  std::vector<HCursorPoint> points;

  uint32_t Colour() const { return (uint32_t{colourHigh} << 16) | colourLow; }
  void SetColour(uint32_t colour) {
    colourHigh = static_cast<uint16_t>(colour >> 16);
    colourLow = static_cast<uint16_t>(colour & 0xFFFF);
  }
};

constexpr size_t kCursorShapeHeaderBytes = 16;
constexpr size_t kCursorShapePointBytes = 4;

// The stored form of a record (at most kCursorMaxPoints points are written).
std::vector<uint8_t> EncodeCursorShape(const HCursorShapeRecord& record);
// Reads a stored record. False, with the record unchanged, when the bytes
// are shorter than the header and the points it announces, or when the
// point count is negative or above kCursorMaxPoints. Bytes after the points
// are not part of the record and are ignored.
bool DecodeCursorShape(const uint8_t* bytes, size_t size, HCursorShapeRecord& record);

// The fixed shapes, one process-wide table built on first use.
class HCursorBitmapLib {
 public:
  static HCursorBitmapLib& Instance();
  virtual ~HCursorBitmapLib() = default;
  // The record of a shape index, or none for 9, 10, 11, 21 and any index
  // outside 0-21.
  const HCursorShapeRecord* GetShape(int32_t index) const;

 private:
  HCursorBitmapLib();
  HCursorBitmapLib(const HCursorBitmapLib&) = delete;
  HCursorBitmapLib& operator=(const HCursorBitmapLib&) = delete;

  std::array<HCursorShapeRecord, kCursorShapeCount> m_records;
  std::array<const HCursorShapeRecord*, kCursorShapeCount> m_table{};
};

// ---------------------------------------------------------------- strategies

class HCursorStrategy {
 public:
  virtual ~HCursorStrategy() = default;
  // Places the shape at the position and answers the rectangle it covers.
  virtual HRect Layout(int16_t x, int16_t y);
  virtual void Draw(int16_t x, int16_t y) = 0;
  // Takes the shape away, restoring what it covered.
  virtual void Erase() = 0;
  // Moves the placed shape without drawing it.
  virtual void Offset(int32_t dx, int32_t dy) = 0;
  virtual void OnDeactivate() = 0;
  virtual void OnActivate() = 0;
  virtual int32_t GetShape() const { return kCursorShapeDirect; }
  // A pixel written under the shape: true when the strategy keeps it.
  virtual bool CaptureWrite(int32_t x, int32_t y, uint32_t colour) { return false; }

  void SetClipRect(const HRect& clip) { m_clip = clip; }
  const HRect& GetClipRect() const { return m_clip; }
  void SetDevice(HOutputDevice* device) { m_device = device; }
  HOutputDevice* GetDevice() const { return m_device; }

 protected:
  HRect m_clip;
  HOutputDevice* m_device = nullptr;
};

// Draws a shape record pixel by pixel, saving what each pixel covers.
class HCursorInternalStrategy : public HCursorStrategy {
 public:
  explicit HCursorInternalStrategy(int32_t shapeIndex);
  explicit HCursorInternalStrategy(const HCursorShapeRecord* record);

  HRect Layout(int16_t x, int16_t y) override;
  void Draw(int16_t x, int16_t y) override;
  void Erase() override;
  void Offset(int32_t dx, int32_t dy) override;
  void OnDeactivate() override {}
  void OnActivate() override {}
  int32_t GetShape() const override { return m_shapeIndex; }
  bool CaptureWrite(int32_t x, int32_t y, uint32_t colour) override;

  // The cursor's own settings (HCursor::SetShape and SetBitmapShape).
  void SelectShape(int32_t shapeIndex, uint32_t colour);
  void SelectRecord(const HCursorShapeRecord* record, uint32_t colour);
  void ClearPoints() { m_count = 0; }
  int32_t GetPointCount() const { return m_count; }
  bool IsDrawn() const { return m_drawn; }
  const HCursorShapeRecord* GetRecord() const { return m_record; }

 private:
  struct Placed {
    int32_t x = 0;
    int32_t y = 0;
    uint32_t colour = 0;
    uint32_t saved = 0;
    bool outside = false;
  };
  bool Outside(int32_t x, int32_t y) const {
    return x < m_clip.left || x >= m_clip.right || y < m_clip.top || y >= m_clip.bottom;
  }

  int32_t m_shapeIndex;
  const HCursorShapeRecord* m_record;
  int32_t m_count = 0;
  std::array<Placed, kCursorMaxPoints> m_points;
  bool m_drawn = false;
  uint32_t m_colour = 0;
};

// --------------------------------------------------------------------- cursor

class HCursor {
 public:
  // Hidden at the centre of (0, 0, width, height) with the empty shape.
  HCursor(HOutputDevice* device, int32_t width, int32_t height);
  virtual ~HCursor();
  HCursor(const HCursor&) = delete;
  HCursor& operator=(const HCursor&) = delete;

  void Init(int32_t width, int32_t height);

  // Draws the shape at the position; a shown cursor is erased and redrawn.
  void Show();
  void Hide();
  bool IsShown() const { return m_shown; }

  void MoveTo(int16_t x, int16_t y);
  // Not clipped; the position wraps at 16 bits.
  void MoveBy(int32_t dx, int32_t dy);
  int16_t GetX() const { return m_x; }
  int16_t GetY() const { return m_y; }

  // The caller keeps the strategy and switches away from it before
  // destroying it.
  void SetStrategy(HCursorStrategy* strategy);
  HCursorStrategy* GetStrategy() const { return m_current; }
  HCursorInternalStrategy* GetInternalStrategy() const { return m_internal; }
  // A shape of the bitmap library (colour 0: the shape's own colour).
  void SetShape(int32_t shapeIndex, uint32_t colour);
  // A record of the caller's (not owned; at most kCursorMaxPoints are drawn).
  void SetBitmapShape(const HCursorShapeRecord* record, uint32_t colour);

  HRect GetRect() const { return m_rect; }
  const HRect& GetClipRect() const { return m_clip; }

  // A device write at (x, y): true when the shown cursor covers the pixel
  // and keeps the colour as what lies beneath it.
  bool CaptureWrite(int32_t x, int32_t y, uint32_t colour);

  // Replaces the record's data (relative x in the low half, y in the high
  // half) by position + movement, x held to [clip left, clip right - 1] and
  // y to [clip top, clip bottom - 1]. The cursor itself does not move.
  void ToAbsolute(HMessage& record) const;

  HOutputDevice* GetDevice() const { return m_device; }
  // Gives the cursor (and its current strategy) the device it draws into.
  // A shown cursor is erased from the old device and drawn on the new one.
  void SetDevice(HOutputDevice* device);

 private:
  int16_t m_x = 0;
  int16_t m_y = 0;
  HRect m_rect;
  bool m_shown = false;
  HRect m_clip;
  HCursorStrategy* m_current = nullptr;
  HCursorInternalStrategy* m_internal = nullptr;
  HOutputDevice* m_device;
};
