/*
 * Turns a list of coloured points into a pointer image on a device and takes it off again without
 * a trace. Selecting a shape only stores which record to use; SetStrategy then has Layout fix the
 * absolute position, colour and visibility of each point, and Draw, Erase, Offset and CaptureWrite
 * of the internal strategy work from those placed points alone. HCursor holds the position, the
 * covered rectangle and the shown state, and wraps each change in an erase before and a draw
 * after. That order matters, since the saved pixels belong to the place and the device where they
 * were read. The byte form of a record and the table of built-in shapes supply the point lists.
 */
#include "zivudid/framework/simulator/HCursor.h"

#include <algorithm>
#include <cstdlib>

#include "src/kernel/HMail.h"
#include "zivudid/framework/simulator/HOutputDevice.h"

// ------------------------------------------------------------ shape records

std::vector<uint8_t> EncodeCursorShape(const HCursorShapeRecord& record) {
  // The capped count is used for the buffer size, the stored count and the loop alike, so the
  // three agree. Two points give 16 + 2 * 4 = 24 bytes.
  const size_t n = std::min(record.points.size(), static_cast<size_t>(kCursorMaxPoints));
  std::vector<uint8_t> out(kCursorShapeHeaderBytes + n * kCursorShapePointBytes);
  uint8_t* p = out.data();
  auto put16 = [&p](uint16_t v) {
    p[0] = static_cast<uint8_t>(v & 0xFF);
    p[1] = static_cast<uint8_t>(v >> 8);
    p += 2;
  };
  put16(static_cast<uint16_t>(n));
  put16(static_cast<uint16_t>(record.flag));
  put16(record.colourHigh);
  put16(record.colourLow);
  put16(static_cast<uint16_t>(record.xOffset));
  put16(static_cast<uint16_t>(record.yOffset));
  put16(static_cast<uint16_t>(record.boxWidth));
  put16(static_cast<uint16_t>(record.boxHeight));
  for (size_t i = 0; i < n; ++i) {
    put16(static_cast<uint16_t>(record.points[i].dx));
    put16(static_cast<uint16_t>(record.points[i].dy));
  }
  return out;
}

bool DecodeCursorShape(const uint8_t* bytes, size_t size, HCursorShapeRecord& record) {
  if (!bytes || size < kCursorShapeHeaderBytes) return false;
  // Putting the value together byte by byte makes the result independent of the host's byte order
  // and of the alignment of the input.
  auto get16 = [bytes](size_t at) { return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8)); };
  // Read as signed, a stored 0xFFFF is -1 and is refused before the cast to size_t could turn it
  // into a huge count.
  const auto count = static_cast<int16_t>(get16(0));
  if (count < 0 || count > kCursorMaxPoints) return false;
  const size_t n = static_cast<size_t>(count);
  // Dividing the space that is left avoids a product that could overflow. With 24 bytes, (24 - 16)
  // / 4 = 2, so a count of 2 passes and 3 fails.
  if ((size - kCursorShapeHeaderBytes) / kCursorShapePointBytes < n) return false;
  // Filled on the side and moved out at the end, so the caller's record is replaced in one step.
  HCursorShapeRecord r;
  r.flag = static_cast<int16_t>(get16(2));
  r.colourHigh = get16(4);
  r.colourLow = get16(6);
  r.xOffset = static_cast<int16_t>(get16(8));
  r.yOffset = static_cast<int16_t>(get16(10));
  r.boxWidth = static_cast<int16_t>(get16(12));
  r.boxHeight = static_cast<int16_t>(get16(14));
  r.points.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const size_t at = kCursorShapeHeaderBytes + i * kCursorShapePointBytes;
    r.points[i].dx = static_cast<int16_t>(get16(at));
    r.points[i].dy = static_cast<int16_t>(get16(at + 2));
  }
  record = std::move(r);
  return true;
}

namespace {

// Points of a shape written row by row: "y:x-ranges" groups separated by
// ';', where y may be a range ("0-4") and the x part a comma list of single
// columns or ranges ("0,5-10"). The points come out row by row, each row
// from left to right as listed.
std::vector<HCursorPoint> Rows(const char* text) {
  std::vector<HCursorPoint> out;
  auto number = [](const char*& p) {
    char* end = nullptr;
    const long v = std::strtol(p, &end, 10);
    p = end;
    return static_cast<int16_t>(v);
  };
  auto range = [&number](const char*& p, int16_t& from, int16_t& to) {
    from = to = number(p);
    if (*p == '-') {
      // The dash is skipped before the second number is read; otherwise strtol would take it as a
      // sign and read "-4" from "0-4".
      ++p;
      to = number(p);
    }
  };
  const char* p = text;
  while (*p) {
    int16_t y1, y2;
    range(p, y1, y2);
    ++p;  // ':'
    // The column list is parsed afresh for each row of a row range, so its start is kept and p
    // returns to it.
    const char* xs = p;
    for (int16_t y = y1; y <= y2; ++y) {
      p = xs;
      for (;;) {
        int16_t x1, x2;
        range(p, x1, x2);
        for (int16_t x = x1; x <= x2; ++x) out.push_back({x, y});
        if (*p != ',') break;
        ++p;
      }
    }
    if (*p == ';') ++p;
  }
  return out;
}

// The two diagonals of a square of `size` pixels through (7, 7).
std::vector<HCursorPoint> DiagonalCross(int16_t size) {
  std::vector<HCursorPoint> out;
  const int16_t h = static_cast<int16_t>(size / 2);
  for (int16_t d = static_cast<int16_t>(-h); d <= h; ++d) {
    out.push_back({static_cast<int16_t>(7 + d), static_cast<int16_t>(7 + d)});
    if (d != 0) out.push_back({static_cast<int16_t>(7 - d), static_cast<int16_t>(7 + d)});
  }
  return out;
}

// A plus sign of `size` pixels through (7, 7).
std::vector<HCursorPoint> Plus(int16_t size) {
  std::vector<HCursorPoint> out;
  const int16_t h = static_cast<int16_t>(size / 2);
  for (int16_t d = static_cast<int16_t>(-h); d <= h; ++d) {
    if (d == 0)
      for (int16_t x = static_cast<int16_t>(7 - h); x <= 7 + h; ++x) out.push_back({x, 7});
    else
      out.push_back({7, static_cast<int16_t>(7 + d)});
  }
  return out;
}

HCursorShapeRecord Shape(uint32_t colour, int16_t xOffset, int16_t yOffset, int16_t boxW, int16_t boxH,
                         std::vector<HCursorPoint> points, int16_t flag = 0) {
  HCursorShapeRecord r;
  r.flag = flag;
  r.SetColour(colour);
  r.xOffset = xOffset;
  r.yOffset = yOffset;
  r.boxWidth = boxW;
  r.boxHeight = boxH;
  r.points = std::move(points);
  return r;
}

}  // namespace

HCursorBitmapLib& HCursorBitmapLib::Instance() {
  static HCursorBitmapLib instance;
  return instance;
}

// The table points into m_records of the same object, so the records must stay where they are for
// as long as the library is used.
HCursorBitmapLib::HCursorBitmapLib() {
  const char* const arrow = "0:0-1;1:0,2;2:0,3;3:0,4;4:0,5;5:0,6;6:0,7;7:0,8;8:0,9;9:0,5-10;10:0,4;11:0,3;12:0,2;13:0-1";
  const HCursorShapeRecord arrowShape = Shape(0xEEEEEE, 0, 0, 14, 14, Rows(arrow));
  m_records[0] = m_records[4] = m_records[12] = arrowShape;
  // An offset of -7 brings point (7, 7) of the drawing onto the cursor position, so these shapes
  // are centred on it. Shapes with offset 0 hang to the right of and below the position.
  m_records[1] = Shape(0xB4B4B4, -7, -7, 16, 16, Rows("2-6:7;7:2-12;8-12:7"));
  m_records[2] = Shape(0xFAFAFA, 0, 0, 16, 16,
                       Rows("0:0-10;1:0-1,9-10;2:0-10;3:1,3,5,7,9;4:1,4,6,9;5:1-2,5,8-9;6:2,8;7:3-4,6-7;8:3,7;"
                            "9:2,8;10:1-2,5,8-9;11:1,5,9;12:1,4,6,9;13:0-10;14:0-1,9-10;15:0-10"));
  m_records[3] = Shape(0xFAFAFA, -7, -7, 16, 16,
                       Rows("0:7;1:6-8;2:5-9;4:7;5:7;6:2,7,13;7:1-2,7,13-14;8:0-15;9:1-2,7,13-14;10:2,7,13;11:7;"
                            "13:5-9;14:6-8;15:7"));
  m_records[5] = Shape(0xFAFAFA, 0, -7, 2, 20, Rows("0-15:0-1"));
  m_records[6] = Shape(0xFFFFFF, -7, -7, 15, 15, Rows("0-4:7;5:2,7,12;6:1-2,7,12-13;7:0-14;8:1-2,7,12-13;9:2,7,12;10-14:7"),
                       1);
  m_records[7] = Shape(0xFFFFFF, -7, -7, 15, 15, Rows("0:7;1:6-8;2:5-9;3-6:7;7:0-14;8-11:7;12:5-9;13:6-8;14:7"), 1);
  m_records[8] = Shape(0xFAFAFA, -7, -7, 16, 16, Rows("0:0-2,4-6;1-14:3;15:0-2,4-6"));
  // This record exists but has no points: GetShape answers a real pointer, and Layout still places
  // nothing.
  m_records[13] = Shape(0, 0, 0, 20, 20, {});
  m_records[14] = Shape(0xC8C8C8, -7, -7, 14, 14, DiagonalCross(5));
  m_records[15] = Shape(0xC8C8C8, -7, -7, 16, 16, DiagonalCross(7));
  m_records[16] = Shape(0xC8C8C8, -7, -7, 16, 16, DiagonalCross(9));
  m_records[17] = Shape(0xFAFAFA, 0, 0, 2, 32, Rows("0-31:0-1"));
  m_records[18] = Shape(0xB4B4B4, -7, -7, 16, 16, Plus(9));
  m_records[19] = Shape(0xB4B4B4, -7, -7, 16, 16, Plus(7));
  m_records[20] = Shape(0xB4B4B4, -7, -7, 16, 16, Plus(5));
  // The skipped entries keep the null that m_table is initialised with.
  for (int32_t i = 0; i < kCursorShapeCount; ++i)
    if (i != 9 && i != 10 && i != 11 && i != 21) m_table[static_cast<size_t>(i)] = &m_records[static_cast<size_t>(i)];
}

const HCursorShapeRecord* HCursorBitmapLib::GetShape(int32_t index) const {
  if (index < 0 || index >= kCursorShapeCount) return nullptr;
  return m_table[static_cast<size_t>(index)];
}

// ---------------------------------------------------------------- strategies

HRect HCursorStrategy::Layout(int16_t, int16_t) { return HRect(); }

HCursorInternalStrategy::HCursorInternalStrategy(int32_t shapeIndex)
    : m_shapeIndex(shapeIndex), m_record(HCursorBitmapLib::Instance().GetShape(shapeIndex)) {}

// The direct index keeps Layout from looking the record up in the library and replacing the one
// given here.
HCursorInternalStrategy::HCursorInternalStrategy(const HCursorShapeRecord* record)
    : m_shapeIndex(kCursorShapeDirect), m_record(record) {}

void HCursorInternalStrategy::SelectShape(int32_t shapeIndex, uint32_t colour) {
  m_shapeIndex = shapeIndex;
  m_record = HCursorBitmapLib::Instance().GetShape(shapeIndex);
  m_colour = colour;
}

void HCursorInternalStrategy::SelectRecord(const HCursorShapeRecord* record, uint32_t colour) {
  m_shapeIndex = kCursorShapeDirect;
  m_record = record;
  m_colour = colour;
}

// Shape 14 at (100, 50) has points 5 to 9 and offset -7, so x runs from 98 to 102 and y from 48 to
// 52. The answer is (98, 48, 103, 53), with right and bottom just past the last pixel. The box
// size of the record plays no part.
HRect HCursorInternalStrategy::Layout(int16_t x, int16_t y) {
  if (m_shapeIndex != kCursorShapeDirect) m_record = HCursorBitmapLib::Instance().GetShape(m_shapeIndex);
  // An index without a shape draws nothing, and a record never places more
  // points than the store holds.
  const size_t n = m_record ? std::min(m_record->points.size(), m_points.size()) : 0;
  // A selected colour of 0 means the record's own colour, so black cannot be asked for as an
  // override.
  const uint32_t colour = m_colour != 0 ? m_colour : (m_record ? m_record->Colour() : 0);
  int32_t minX = 0, minY = 0, maxX = 0, maxY = 0;
  for (size_t i = 0; i < n; ++i) {
    Placed& p = m_points[i];
    p.x = x + m_record->xOffset + m_record->points[i].dx;
    p.y = y + m_record->yOffset + m_record->points[i].dy;
    p.colour = colour;
    p.outside = Outside(p.x, p.y);
    if (i == 0 || p.x < minX) minX = p.x;
    if (i == 0 || p.y < minY) minY = p.y;
    maxX = std::max(maxX, p.x);
    maxY = std::max(maxY, p.y);
  }
  m_count = static_cast<int32_t>(n);
  if (n == 0) return HRect(1, 1, 1, 1);
  return HRect(minX, minY, maxX + 1, maxY + 1);
}

// The position arguments are not needed: Layout and Offset have already set the absolute
// coordinates.
void HCursorInternalStrategy::Draw(int16_t, int16_t) {
  // A second draw without an erase would save the shape's own pixels as background.
  if (m_drawn) return;
  // Every pixel is saved before any is written, so overlapping points never
  // save the shape's own colour.
  if (m_device)
    for (int32_t i = 0; i < m_count; ++i) {
      Placed& p = m_points[static_cast<size_t>(i)];
      if (!p.outside) p.saved = m_device->GetPixel(p.x, p.y);
    }
  // Set even without a device, so that a later Erase still pairs with this call and resets the
  // state.
  m_drawn = true;
  if (m_device)
    for (int32_t i = 0; i < m_count; ++i) {
      const Placed& p = m_points[static_cast<size_t>(i)];
      if (!p.outside) m_device->SetPixel(p.x, p.y, p.colour);
    }
}

void HCursorInternalStrategy::Erase() {
  if (!m_drawn) return;
  if (m_device)
    for (int32_t i = 0; i < m_count; ++i) {
      const Placed& p = m_points[static_cast<size_t>(i)];
      if (!p.outside) m_device->SetPixel(p.x, p.y, p.saved);
    }
  m_drawn = false;
}

// Only coordinates change here; the saved colours still belong to the old place. The shape must
// therefore be erased first and drawn again afterwards. Visibility is worked out anew because
// points may cross the clip edge.
void HCursorInternalStrategy::Offset(int32_t dx, int32_t dy) {
  for (int32_t i = 0; i < m_count; ++i) {
    Placed& p = m_points[static_cast<size_t>(i)];
    p.x += dx;
    p.y += dy;
    p.outside = Outside(p.x, p.y);
  }
}

bool HCursorInternalStrategy::CaptureWrite(int32_t x, int32_t y, uint32_t colour) {
  bool taken = false;
  // The search does not stop at the first match: a record may hold the same point twice, and Erase
  // would put back the old colour from a copy left unchanged.
  for (int32_t i = 0; i < m_count; ++i) {
    Placed& p = m_points[static_cast<size_t>(i)];
    if (p.x == x && p.y == y) {
      p.saved = colour;
      taken = true;
    }
  }
  return taken;
}

// --------------------------------------------------------------------- cursor

HCursor::HCursor(HOutputDevice* device, int32_t width, int32_t height) : m_device(device) { Init(width, height); }

HCursor::~HCursor() {
  // The devices may already be gone at shut-down: nothing is drawn here.
  delete m_internal;
}

void HCursor::Init(int32_t width, int32_t height) {
  // A shown shape is taken off the device before its strategy goes.
  if (m_shown && m_current) m_current->Erase();
  m_shown = false;
  delete m_internal;
  // The new strategy has no device, clip rectangle or points yet. SetStrategy, also reached
  // through SetShape and SetBitmapShape, supplies them, and until then showing the cursor draws
  // nothing.
  m_internal = new HCursorInternalStrategy(kCursorShapeNone);
  m_current = m_internal;
  m_x = static_cast<int16_t>(width / 2);
  m_y = static_cast<int16_t>(height / 2);
  m_rect = HRect(m_x, m_y, m_x, m_y);
  m_clip = HRect(0, 0, width, height);
}

void HCursor::Show() {
  // The internal strategy ignores Draw while it is drawn, so the erase is what makes the redraw
  // happen and the background be read again.
  if (m_shown) m_current->Erase();
  m_current->Draw(m_x, m_y);
  m_shown = true;
}

void HCursor::Hide() {
  // Erase is called even when the cursor is hidden, so a strategy has to accept that, as the
  // internal one does through m_drawn.
  m_current->Erase();
  m_shown = false;
}

void HCursor::MoveTo(int16_t x, int16_t y) {
  // The differences are taken as int and may exceed 16 bits: from -30000 to 30000 is a movement of
  // 60000.
  if (x != m_x || y != m_y) MoveBy(x - m_x, y - m_y);
}

void HCursor::MoveBy(int32_t dx, int32_t dy) {
  if (dx == 0 && dy == 0) return;
  if (m_shown) m_current->Erase();
  m_current->Offset(dx, dy);
  m_rect.Offset(dx, dy);
  m_x = static_cast<int16_t>(m_x + dx);
  m_y = static_cast<int16_t>(m_y + dy);
  if (m_shown) m_current->Draw(m_x, m_y);
}

void HCursor::SetStrategy(HCursorStrategy* strategy) {
  // Null selects the cursor's own strategy again, with the shape last chosen for it.
  if (!strategy) strategy = m_internal;
  if (m_shown) m_current->Erase();
  m_current->OnDeactivate();
  // Comes after the erase, which needs the point count to restore the covered pixels.
  m_internal->ClearPoints();
  m_current = strategy;
  strategy->OnActivate();
  strategy->SetDevice(m_device);
  // The clip rectangle must be set before Layout, which marks the points lying outside it.
  strategy->SetClipRect(m_clip);
  m_rect = strategy->Layout(m_x, m_y);
  if (m_shown) strategy->Draw(m_x, m_y);
}

void HCursor::SetShape(int32_t shapeIndex, uint32_t colour) {
  // The selection may change while the old shape is still on screen, because Erase uses the placed
  // points and not the record.
  m_internal->SelectShape(shapeIndex, colour);
  SetStrategy(m_internal);
}

void HCursor::SetBitmapShape(const HCursorShapeRecord* record, uint32_t colour) {
  // Only the pointer is kept, and Layout reads the record again each time the internal strategy is
  // activated, so it must stay alive while selected. A null record draws nothing.
  m_internal->SelectRecord(record, colour);
  SetStrategy(m_internal);
}

bool HCursor::CaptureWrite(int32_t x, int32_t y, uint32_t colour) {
  // The rectangle test comes first and spares most writes elsewhere the search through the points.
  return m_shown && m_rect.ContainsPoint(x, y) && m_current->CaptureWrite(x, y, colour);
}

void HCursor::ToAbsolute(HMessage& record) const {
  // Each half is a signed 16-bit movement: data 0x0005FFFE means dx = -2 and dy = 5, which takes
  // (100, 50) to (98, 55).
  auto dx = static_cast<int16_t>(record.data & 0xFFFF);
  auto dy = static_cast<int16_t>((record.data >> 16) & 0xFFFF);
  // Summed at full width: a large movement must end at the far edge, not
  // wrap round to the opposite one.
  int32_t x = m_x + dx;
  int32_t y = m_y + dy;
  // The lower bound is applied last and wins for an empty clip: with left and right both 0, x
  // becomes -1 and then 0.
  if (x > m_clip.right - 1) x = m_clip.right - 1;
  if (x < m_clip.left) x = m_clip.left;
  if (y > m_clip.bottom - 1) y = m_clip.bottom - 1;
  if (y < m_clip.top) y = m_clip.top;
  record.data = PackData(y, x);
}

void HCursor::SetDevice(HOutputDevice* device) {
  if (device == m_device) return;
  // The strategy still holds the old device here, so the covered pixels go back where they came
  // from. The draw below then saves its background from the new one.
  if (m_shown) m_current->Erase();
  m_device = device;
  m_current->SetDevice(device);
  m_internal->SetDevice(device);
  if (m_shown) m_current->Draw(m_x, m_y);
}
