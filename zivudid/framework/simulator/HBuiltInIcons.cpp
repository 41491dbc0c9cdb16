/*
 * Draws small pictures in code and turns each into a byte record that the icon library can use. A
 * lookup by name goes through Find, which returns a stored record or runs Draw once, where a
 * Canvas is painted and packed by Record. The process-wide Store owns the bytes, and the records
 * handed out only point into it, so entries must stay in place once made. RegisterBuiltinIcons
 * passes the skin's pictures to HIconLib through the same lookup.
 */
#include "zivudid/framework/simulator/HBuiltInIcons.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "zivudid/framework/simulator/HIconLib.h"

// Each name must match a branch in Draw letter for letter, since that is the only place a picture
// comes from. Draw also knows names that are not registered here, such as IconVolumePro and
// CineReplay.
const char* const kSkinBuiltInNames[kSkinBuiltInCount] = {
    "IconPseudocolorNew", "IconSendNew", "IconVReverseNew", "IconFontSizeNew", "IconCloPictureNew",
    "IconHReverseNew",    "IconArrowSizeNew", "IconResultSwitchNew", "IconRewind", "IconPlay",
    "IconFF",             "IconStop",    "IconPause",       "IconPwReverse",   "RectGenerator_Pic"};

namespace {

// Our own simple pictures, drawn with a few primitives on a black
// (transparent) ground.
class Canvas {
 public:
  Canvas(int32_t w, int32_t h) : m_w(w), m_h(h), m_px(static_cast<size_t>(w) * static_cast<size_t>(h), 0) {}
  // Points off the canvas are dropped, so shapes may run over the edge. Without the x test, column
  // 27 of a 27-wide canvas would land in column 0 of the next row.
  void Set(int32_t x, int32_t y, uint32_t c) {
    if (x >= 0 && y >= 0 && x < m_w && y < m_h)
      m_px[static_cast<size_t>(y) * static_cast<size_t>(m_w) + static_cast<size_t>(x)] = c;
  }
  // Reversed corners draw nothing, which is why Arrow sorts its two columns first.
  void Fill(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t c) {  // inclusive
    for (int32_t y = y1; y <= y2; ++y)
      for (int32_t x = x1; x <= x2; ++x) Set(x, y, c);
  }
  void Frame(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t c) {
    Fill(x1, y1, x2, y1, c);
    Fill(x1, y2, x2, y2, c);
    Fill(x1, y1, x1, y2, c);
    Fill(x2, y1, x2, y2, c);
  }
  // Bresenham's line, for any direction, with both end points drawn. dy is kept negative so that
  // one error term serves both axes. Line(0, 5, 3, 2) has dx 3, dy -3 and err 0, and sets (0,5),
  // (1,4), (2,3) and (3,2).
  void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t c) {
    const int32_t dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    const int32_t sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int32_t err = dx + dy;
    for (;;) {
      Set(x1, y1, c);
      if (x1 == x2 && y1 == y2) break;
      // Both tests below must see the error as it was before this step; when both pass, the step
      // is diagonal.
      const int32_t e2 = 2 * err;
      if (e2 >= dy) {
        err += dy;
        x1 += sx;
      }
      if (e2 <= dx) {
        err += dx;
        y1 += sy;
      }
    }
  }
  // A solid triangle pointing right (dir 1) or left (dir -1) with its flat
  // side at column x, centred on row cy, `half` rows either side.
  void Arrow(int32_t x, int32_t cy, int32_t half, int32_t dir, uint32_t c) {
    for (int32_t k = 0; k <= half; ++k) {
      // k is the distance from the centre row, and each row away shortens the bar by one pixel.
      // Arrow(9, 7, 7, 1) fills columns 9 to 16 in row 7 and only column 9 in rows 0 and 14.
      const int32_t tip = x + dir * (half - k);
      Fill(std::min(x, tip), cy - k, std::max(x, tip), cy - k, c);
      Fill(std::min(x, tip), cy + k, std::max(x, tip), cy + k, c);
    }
  }
  std::vector<uint8_t> Record() const {
    std::vector<uint8_t> r(kBuiltInPictureHeader + m_px.size() * 4);
    r[0] = 1;
    // Width and height get one byte each, so a canvas side must not exceed 255; the largest here
    // is 140 x 68.
    r[1] = static_cast<uint8_t>(m_w);
    r[2] = static_cast<uint8_t>(m_h);
    uint8_t* p = r.data() + kBuiltInPictureHeader;
    // The pixels are already row by row from the top, so they are copied in order. kAccent,
    // 0x3C8CDC, becomes the bytes DC 8C 3C 00.
    for (uint32_t v : m_px) {
      *p++ = static_cast<uint8_t>(v & 0xFF);
      *p++ = static_cast<uint8_t>((v >> 8) & 0xFF);
      *p++ = static_cast<uint8_t>((v >> 16) & 0xFF);
      *p++ = 0;
    }
    return r;
  }

 private:
  int32_t m_w, m_h;
  std::vector<uint32_t> m_px;
};

constexpr uint32_t kInk = 0xE6E6E6;
constexpr uint32_t kAccent = 0x3C8CDC;

// Returns an empty vector for an unknown name. That cannot be confused with a picture, because a
// record has at least its three header bytes.
std::vector<uint8_t> Draw(const std::string& name) {
  if (name == "IconVolumePro") {  // a cube seen from the corner
    Canvas c(11, 16);
    c.Frame(0, 5, 7, 15, kInk);
    c.Line(0, 5, 3, 2, kInk);
    c.Line(7, 5, 10, 2, kInk);
    c.Line(3, 2, 10, 2, kInk);
    c.Line(10, 2, 10, 12, kInk);
    c.Line(7, 15, 10, 12, kInk);
    return c.Record();
  }
  if (name == "IconPlay") {
    Canvas c(27, 15);
    c.Arrow(9, 7, 7, 1, kInk);
    return c.Record();
  }
  if (name == "IconPause") {
    Canvas c(29, 23);
    c.Fill(9, 4, 12, 18, kInk);
    c.Fill(16, 4, 19, 18, kInk);
    return c.Record();
  }
  if (name == "IconStop") {
    Canvas c(29, 23);
    c.Fill(8, 5, 20, 17, kInk);
    return c.Record();
  }
  if (name == "IconRewind" || name == "IconFF") {
    Canvas c(29, 23);
    const int32_t dir = name == "IconFF" ? 1 : -1;
    // The two arrows meet at column 14: forward they span 4 to 14 and 14 to 24, and rewind mirrors
    // this from column 24.
    const int32_t base = dir > 0 ? 4 : 24;
    c.Arrow(base, 11, 10, dir, kInk);
    c.Arrow(base + dir * 10, 11, 10, dir, kInk);
    return c.Record();
  }
  if (name == "RectGenerator_Pic") {  // a rounded panel: transparent corners
    Canvas c(140, 68);
    c.Fill(0, 0, 139, 67, 0x405060);
    const int32_t cut[] = {4, 2, 1, 1};  // transparent pixels per row from each corner
    for (int32_t row = 0; row < 4; ++row)
      for (int32_t k = 0; k < cut[row]; ++k) {
        c.Set(k, row, 0);
        c.Set(139 - k, row, 0);
        c.Set(k, 67 - row, 0);
        c.Set(139 - k, 67 - row, 0);
      }
    // No line inside: the face is stretched over check boxes and radio
    // buttons, where an inner frame's right edge stood as a stray bar.
    return c.Record();
  }
  // The soft-key pictures share the keys' 27 x 15 (26 x 15) size.
  if (name == "IconPseudocolorNew") {  // a colour bar
    Canvas c(27, 15);
    for (int32_t x = 3; x <= 23; ++x) {
      // Runs from 0 at column 3 to 240 at column 23, so the bar goes from 0x0020FF to 0xF0200F.
      // The level must stay within 255 or it would spill out of its colour byte.
      const auto level = static_cast<uint32_t>((x - 3) * 12);
      c.Fill(x, 4, x, 10, (level << 16) | 0x2000u | (255u - level));
    }
    c.Frame(2, 3, 24, 11, kInk);
    return c.Record();
  }
  if (name == "IconSendNew") {  // an arrow into a tray
    Canvas c(27, 15);
    c.Fill(3, 7, 16, 8, kInk);
    c.Line(12, 3, 16, 7, kInk);
    c.Line(12, 12, 16, 8, kInk);
    c.Fill(20, 2, 21, 13, kInk);
    c.Fill(18, 2, 21, 3, kInk);
    c.Fill(18, 12, 21, 13, kInk);
    return c.Record();
  }
  if (name == "IconVReverseNew" || name == "IconPwReverse") {  // up and down arrows
    const bool pw = name == "IconPwReverse";
    Canvas c(pw ? 27 : 26, 15);
    c.Fill(12, 1, 13, 13, kInk);
    c.Line(8, 5, 12, 1, kInk);
    c.Line(17, 5, 13, 1, kInk);
    c.Line(8, 9, 12, 13, kInk);
    c.Line(17, 9, 13, 13, kInk);
    if (pw) c.Fill(5, 7, 20, 7, kAccent);
    return c.Record();
  }
  if (name == "IconHReverseNew") {  // left and right arrows
    Canvas c(26, 15);
    c.Fill(3, 7, 22, 8, kInk);
    c.Line(7, 3, 3, 7, kInk);
    c.Line(7, 12, 3, 8, kInk);
    c.Line(18, 3, 22, 7, kInk);
    c.Line(18, 12, 22, 8, kInk);
    return c.Record();
  }
  if (name == "IconFontSizeNew") {  // a large and a small letter A
    Canvas c(27, 15);
    c.Line(3, 13, 8, 1, kInk);
    c.Line(8, 1, 13, 13, kInk);
    c.Fill(5, 9, 11, 9, kInk);
    c.Line(16, 13, 19, 6, kInk);
    c.Line(19, 6, 22, 13, kInk);
    c.Fill(17, 11, 21, 11, kInk);
    return c.Record();
  }
  if (name == "IconCloPictureNew") {  // a framed picture with a cross
    Canvas c(27, 15);
    c.Frame(3, 1, 23, 13, kInk);
    c.Line(7, 4, 19, 10, kAccent);
    c.Line(19, 4, 7, 10, kAccent);
    return c.Record();
  }
  if (name == "IconArrowSizeNew") {  // a diagonal double arrow
    Canvas c(27, 15);
    c.Line(7, 13, 19, 1, kInk);
    c.Fill(14, 1, 19, 1, kInk);
    c.Fill(19, 1, 19, 6, kInk);
    c.Fill(7, 13, 12, 13, kInk);
    c.Fill(7, 8, 7, 13, kInk);
    return c.Record();
  }
  if (name == "IconResultSwitchNew") {  // two stacked result boxes
    Canvas c(27, 15);
    c.Frame(3, 1, 15, 8, kInk);
    c.Frame(10, 6, 23, 13, kAccent);
    return c.Record();
  }
  if (name == "CineReplay") {  // a film strip with a play mark: a thumbnail of a cine
    Canvas c(20, 14);
    c.Fill(0, 0, 19, 13, 0x202020);
    c.Frame(0, 0, 19, 13, kInk);
    for (int32_t x = 2; x < 19; x += 4) {
      c.Fill(x, 2, x + 1, 2, kInk);
      c.Fill(x, 11, x + 1, 11, kInk);
    }
    // The canvas has 14 rows and thus no middle one, so two arrows one row apart make a mark
    // centred between rows 6 and 7.
    c.Arrow(8, 6, 3, 1, kAccent);
    c.Arrow(8, 7, 3, 1, kAccent);
    return c.Record();
  }
  if (name == "*fallback*") {  // a framed question box
    Canvas c(13, 15);
    c.Frame(0, 0, 12, 14, 0x808080);
    c.Line(3, 3, 9, 11, 0xC83232);
    c.Line(9, 3, 3, 11, 0xC83232);
    return c.Record();
  }
  return {};
}

// Each entry in records points into the vector of the same name in bytes. Map nodes do not move
// when others are added, so both the record addresses and the pixel pointers stay valid as the
// store grows.
struct Store {
  std::map<std::string, std::vector<uint8_t>> bytes;
  std::map<std::string, HBuiltInPicture> records;
};

Store& Pictures() {
  static Store store;
  return store;
}

const HBuiltInPicture* Find(const std::string& name) {
  Store& s = Pictures();
  if (auto it = s.records.find(name); it != s.records.end()) return &it->second;
  std::vector<uint8_t> bytes = Draw(name);
  // An unknown name leaves nothing in the store, so asking again just repeats the comparisons in
  // Draw.
  if (bytes.empty()) return nullptr;
  auto& kept = s.bytes[name];
  // The vector must be in its final place before data() and size() are taken for the record.
  kept = std::move(bytes);
  HBuiltInPicture& r = s.records[name];
  r.bytes = kept.data();
  r.size = kept.size();
  return &r;
}

}  // namespace

// Gives null for a null, empty or unknown name, and hides the fallback's internal name so that it
// can be had only through FallbackPicture.
const HBuiltInPicture* FindBuiltInPicture(const char* name) {
  if (!name || !*name || std::strcmp(name, "*fallback*") == 0) return nullptr;
  return Find(name);
}

const HBuiltInPicture* FallbackPicture() { return Find("*fallback*"); }

void RegisterBuiltinIcons() {
  HIconLib& lib = HIconLib::Instance();
  // Repeated calls pass the same record addresses, since Find draws each picture once.
  for (const char* name : kSkinBuiltInNames) lib.RegisterBuiltIn(name, FindBuiltInPicture(name));
}
