/*
 * Builds a fixed table of cursor marks, one pixel list per style row and size column, from which a
 * caliper's drawer takes its cursor. BuildShape draws an entry through HShapeBuilder, and Table
 * keeps the result for the life of the program, so pointers into it stay valid. A HCursorShapeSet
 * holds one row and a base column and finds larger marks further along that row.
 * ApplyRulerCursorShapes turns a ruler's start record and the mark-size preset into such a set for
 * the drawer.
 */
#include "zivudid/component/measure/calipers/HCursorShapeSet.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "zivudid/component/measure/calipers/HShapeDrawer.h"
#include "zivudid/component/measure/model/HMeasMethods.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"

namespace {

constexpr int32_t kMarkSizeOption = 20;
// The shapes' own colour, red 180 and blue 180, as its two halves.
constexpr uint16_t kShapeColourHalf = 180;

// Collects one shape's pixels in a record it only refers to, so the record must outlive the
// builder. Callers work in offsets from the cursor point; Put turns them into box coordinates.
class HShapeBuilder {
 public:
  HShapeBuilder(HCursorShapeRecord& r, int32_t width, int32_t height) : m_r(r), m_w(width), m_h(height) {
    r.colourHigh = r.colourLow = kShapeColourHalf;
    r.boxWidth = static_cast<int16_t>(width);
    r.boxHeight = static_cast<int16_t>(height);
    // The offsets undo the shift that Put adds. In a box 6 wide, offset 2 is stored as 5, and
    // CursorShapePoints gives at.x - 3 + 5 = at.x + 2.
    r.xOffset = static_cast<int16_t>(-width / 2);
    r.yOffset = static_cast<int16_t>(-height / 2);
  }
  int32_t Cx() const { return m_w / 2; }
  int32_t Cy() const { return m_h / 2; }
  // A point relative to the cursor point; once only, and inside the box.
  void Put(int32_t dx, int32_t dy) {
    const int32_t x = Cx() + dx, y = Cy() + dy;
    if (x < 0 || y < 0 || x >= m_w || y >= m_h) return;
    // Strokes overlap, as when Plus from 0 puts the centre four times, so a repeated pixel is
    // dropped here.
    for (const HCursorPoint& p : m_r.points)
      if (p.dx == x && p.dy == y) return;
    m_r.points.push_back({static_cast<int16_t>(x), static_cast<int16_t>(y)});
  }
  void Plus(int32_t from, int32_t to) {
    for (int32_t k = from; k <= to; ++k) {
      Put(-k, 0);
      Put(k, 0);
      Put(0, -k);
      Put(0, k);
    }
  }
  void Diagonals(int32_t from, int32_t to) {
    for (int32_t k = from; k <= to; ++k) {
      Put(-k, -k);
      Put(k, -k);
      Put(-k, k);
      Put(k, k);
    }
  }
  void Horizontal(int32_t from, int32_t to) {
    for (int32_t k = from; k <= to; ++k) {
      Put(-k, 0);
      Put(k, 0);
    }
  }
  void Vertical(int32_t from, int32_t to) {
    for (int32_t k = from; k <= to; ++k) {
      Put(0, -k);
      Put(0, k);
    }
  }
  void Border() {
    for (int32_t x = 0; x < m_w; ++x) {
      Put(x - Cx(), -Cy());
      Put(x - Cx(), m_h - 1 - Cy());
    }
    for (int32_t y = 0; y < m_h; ++y) {
      Put(-Cx(), y - Cy());
      Put(m_w - 1 - Cx(), y - Cy());
    }
  }

 private:
  HCursorShapeRecord& m_r;
  int32_t m_w, m_h;
};

using HShapeTable = std::array<std::array<HCursorShapeRecord, HCursorShapeSet::kSizes>, HCursorShapeSet::kStyles>;

// Boxes of 6 to 14 pixels; the largest size leaves the cursor point and its
// four neighbours free where the style crosses there, so that the pixel
// aimed at stays visible.
void BuildShape(HCursorShapeRecord& r, int32_t style, int32_t size) {
  const int32_t box = 6 + 2 * size;
  const int32_t width = style == 1 ? 12 : box;
  const int32_t height = style == 1 ? 12 : style == 5 && size == 3 ? 10 : box;
  HShapeBuilder b(r, width, height);
  // An even box reaches one pixel less to the right and below than to the left and above, so this
  // is the longest arm that fits both ways: box 14 has offsets -7 to 6 and an arm of 6.
  const int32_t arm = std::min(width, height) / 2 - 1;
  const int32_t open = size == 4 ? 1 : 0;  // drawn from the centre below size 4
  switch (style) {
    case 0:
      if (size == 0) {
        b.Put(0, 0);
        for (int32_t k = -1; k <= 1; ++k) {
          b.Put(k, -2);
          b.Put(k, 2);
          b.Put(-2, k);
          b.Put(2, k);
        }
      } else {
        b.Plus(open ? 2 : 0, arm);
        for (int32_t k = -1; k <= 1; ++k) {
          b.Put(k, -arm);
          b.Put(k, arm);
          b.Put(-arm, k);
          b.Put(arm, k);
        }
      }
      break;
    // Row 1 has a 12-pixel box at every size, so asking for a larger size gives the same mark:
    // arms from 2 to 5 around a free centre.
    case 1: b.Plus(2, arm); break;
    case 2: b.Diagonals(open, arm); break;
    case 3:
      b.Diagonals(open, arm);
      b.Horizontal(open ? 2 : 0, arm);
      break;
    case 4:
      b.Diagonals(open, arm);
      b.Vertical(open ? 2 : 0, arm);
      break;
    case 5:
      b.Border();
      b.Plus(0, arm - 1);
      break;
    case 6:
      b.Border();
      b.Diagonals(0, arm - 1);
      break;
    default:
      b.Diagonals(open, arm - 1);
      // Each tip ends in a small chevron pointing outwards.
      for (int32_t sx : {-1, 1})
        for (int32_t sy : {-1, 1}) {
          b.Put(sx * arm, sy * (arm - 1));
          b.Put(sx * (arm - 1), sy * arm);
        }
      break;
  }
}

const HShapeTable& Table() {
  // Built on the first call and constant afterwards; HCursorShapeSet keeps bare pointers into it.
  static const HShapeTable table = [] {
    HShapeTable t;
    for (int32_t s = 0; s < HCursorShapeSet::kStyles; ++s)
      for (int32_t z = 0; z < HCursorShapeSet::kSizes; ++z)
        BuildShape(t[static_cast<size_t>(s)][static_cast<size_t>(z)], s, z);
    return t;
  }();
  return table;
}

}  // namespace

const HCursorShapeRecord* GetCursorShapePattern(int32_t row, int32_t column) {
  if (row < 0 || row >= HCursorShapeSet::kStyles || column < 0 || column >= HCursorShapeSet::kSizes) return nullptr;
  return &Table()[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

std::vector<HPoint> CursorShapePoints(const HCursorShapeRecord* shape, HPoint at) {
  std::vector<HPoint> out;
  if (!shape) return out;
  out.reserve(shape->points.size());
  for (const HCursorPoint& p : shape->points)
    out.emplace_back(at.x + shape->xOffset + p.dx, at.y + shape->yOffset + p.dy);
  return out;
}

HCursorShapeSet::HCursorShapeSet(int32_t style, int32_t column)
    : m_style(std::clamp(style, 0, kStyles - 1)), m_column(std::clamp(column, 0, 2)) {
  m_entry = GetCursorShapePattern(m_style, m_column);
}

void HCursorShapeSet::SetStyle(int32_t style) {
  m_style = std::clamp(style, 0, kStyles - 1);
  m_entry = GetCursorShapePattern(m_style, m_column);
}

const HCursorShapeRecord* HCursorShapeSet::GetShape(int32_t sizesLarger) const {
  // From column 2, two sizes larger is column 4, and a larger request is held there. With the row
  // clamped as well, the result is not null.
  return GetCursorShapePattern(m_style, std::clamp(m_column + sizesLarger, 0, kSizes - 1));
}

int32_t GetRulerMarkSize() {
  HMeasPresetInfoAccessor* presets = GetMeasPresetInfoAccessorHolder().Get();
  return presets ? std::clamp(presets->GetMeasOption(kMarkSizeOption), 0, 2) : 1;
}

int32_t GetRulerMarkIndex(const HRulerStartInfo& start) {
  // The null test must come before the first character is read; an empty label counts as none.
  const bool labelled = start.label && start.label[0] != '\0';
  return labelled ? 1 : start.group;
}

// Setting 0 gives column 2 and setting 2 gives column 0. The set is newly allocated and passes to
// the caller.
HCursorShapeSet* CreateRulerCursorShapes(int32_t row) { return new HCursorShapeSet(row, 2 - GetRulerMarkSize()); }

void ApplyRulerCursorShapes(HShapeDrawer& drawer, const HRulerStartInfo& start) {
  // The second remainder brings negative indices into range: -1 gives 7, and 9 gives 1.
  const int32_t row = ((GetRulerMarkIndex(start) % HCursorShapeSet::kStyles) + HCursorShapeSet::kStyles) %
                      HCursorShapeSet::kStyles;
  drawer.SetCursorShapes(CreateRulerCursorShapes(row));
}
