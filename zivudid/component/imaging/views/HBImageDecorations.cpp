/*
 * Draws small triangles at the image edge that point at the transmit focus depths. An update reads
 * the focus depths from the image's query proxy, and PlaceMark turns each depth into a screen
 * place, through the converter for a B image or a linear depth scale for an M image. It then loads
 * the triangle as a point record into a pattern, or hides the pattern when no place results.
 * SetSource decides which of the two ways is used, so it must run again when the image behind the
 * marks changes.
 */
#include "zivudid/component/imaging/views/HBImageDecorations.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "zivudid/component/imaging/dispmode/HCoordiConvert.h"
#include "zivudid/component/imaging/image/HImgQueryProxy.h"
#include "zivudid/component/imaging/views/HTimeLineScales.h"

namespace {

constexpr int32_t kBImageKind = 0;
constexpr int32_t kMImageKind = 1;
constexpr size_t kMarkRecordHeader = 16;

// Writes the low byte first, with negative values in two's complement: -15 becomes F1 FF.
void PutMarkI16(std::vector<uint8_t>& out, int32_t v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

}  // namespace

HFocusMark::HFocusMark(HObject* parent, int32_t id, const HImgQueryProxy* proxy, HCoordiConvert* converter,
                       const HFocusMarkSpec& spec)
    : HChangeInterestedGraphGroup(parent, id, 0, 0), m_proxy(proxy), m_converter(converter), m_spec(spec) {
  // The marks draw over whatever lies at the image's edge and take no pointer.
  SetMouseTransparent(true);
  SetSource(proxy, converter);
}

HFocusMark::~HFocusMark() {
  for (HSinglePtn*& mark : m_marks) {
    delete mark;
    mark = nullptr;
  }
  delete m_colorMark;
  m_colorMark = nullptr;
}

void HFocusMark::SetSource(const HImgQueryProxy* proxy, HCoordiConvert* converter) {
  m_proxy = proxy;
  m_converter = converter;
  if (!proxy) return;
  const int32_t kind = proxy->GetImgType();
  // Only these two kinds change the placement; with another kind, or a null proxy, the previous
  // choice stays.
  if (kind == kMImageKind) m_mPlacement = true;
  if (kind == kBImageKind) m_mPlacement = false;
}

// Builds a 16-byte header followed by four bytes a point, x then y. The header holds the point
// count in bytes 0 and 1 and the signed offset in bytes 8 to 11; the rest stays zero. The count is
// known only once the points are written, so the header is filled in last.
std::vector<uint8_t> HFocusMark::ShapeRecord(Shape shape) {
  std::vector<uint8_t> record(kMarkRecordHeader, 0);
  int32_t n = 0;
  auto point = [&](int32_t x, int32_t y) {
    PutMarkI16(record, x);
    PutMarkI16(record, y);
    ++n;
  };
  int32_t ox = 0, oy = 0;
  switch (shape) {
    case SHAPE_LEFT:
      // The width grows from 1 in row 1 to 7 in row 7 and shrinks back to 1 in row 13, ending at
      // column 15 in each row. Row 7 covers columns 9 to 15. The offset -15, -7 puts the middle of
      // the flat right side on the mark's position.
      for (int32_t row = 1; row <= 13; ++row)
        for (int32_t w = 7 - std::abs(row - 7), x = 16 - w; x <= 15; ++x) point(x, row);
      ox = -15;
      oy = -7;
      break;
    case SHAPE_RIGHT:
      for (int32_t row = 2; row <= 14; ++row)
        for (int32_t w = 7 - std::abs(row - 8), x = 0; x < w; ++x) point(x, row);
      oy = -8;
      break;
    case SHAPE_DOWN:
      // Row 0 spans columns 2 to 14 and each row below loses one at both ends, down to column 8
      // alone in row 6. The offset -8 centres that tip on the position.
      for (int32_t row = 0; row <= 6; ++row)
        for (int32_t x = 2 + row; x <= 14 - row; ++x) point(x, row);
      ox = -8;
      break;
  }
  record[0] = static_cast<uint8_t>(n & 0xFF);
  record[1] = static_cast<uint8_t>(n >> 8);
  record[8] = static_cast<uint8_t>(ox & 0xFF);
  record[9] = static_cast<uint8_t>((ox >> 8) & 0xFF);
  record[10] = static_cast<uint8_t>(oy & 0xFF);
  record[11] = static_cast<uint8_t>((oy >> 8) & 0xFF);
  return record;
}

// Takes the slot by reference so that the new pattern is stored in it and reused by later updates.
HSinglePtn* HFocusMark::EnsureMark(HSinglePtn*& mark) {
  if (!mark) {
    mark = new HSinglePtn(this, -1, 0, 0, kCell, kCell);
    mark->SetPosition(0, 0);
  }
  return mark;
}

void HFocusMark::HideMark(HSinglePtn* mark) {
  if (!mark) return;
  mark->Hide();
  mark->SetVisibleFlag(false);
}

void HFocusMark::UpdateFocusMarks() {
  for (HSinglePtn* mark : m_marks) {
    if (!mark) continue;
    mark->Erase();
    mark->SetPosition(0, 0);
  }
  m_placed = 0;
  if (!m_proxy) return;
  // At most one of the two pointers is set, according to the placement; a proxy of the wrong type
  // leaves both null and the marks stay erased.
  const auto* b = m_mPlacement ? nullptr : dynamic_cast<const HBCImgQueryProxy*>(m_proxy);
  const auto* m = m_mPlacement ? dynamic_cast<const HMImgQueryProxy*>(m_proxy) : nullptr;
  if (!b && !m) return;
  int32_t count = 1;
  if (b) {
    // One mark a set zone, lowest first; never more than the four depths the
    // record keeps.
    count = 0;
    // Only the number of set bits counts, not which they are: mask 0x14 has bits 2 and 4 set,
    // which gives two marks, and these read focus positions 0 and 1.
    const auto mask = static_cast<uint32_t>(b->GetBFocusMask()) & 0xFFFFu;
    for (int32_t bit = 0; bit < 16 && count < kMaxMarks; ++bit)
      if (mask & (1u << bit)) ++count;
  }
  for (int32_t k = 0; k < count; ++k) {
    HSinglePtn* mark = EnsureMark(m_marks[k]);
    float depth = 0.0f;
    // An image without a depth passes 0 on, which makes PlaceMark hide the mark.
    if (m)
      depth = m->GetDepthValue() != 0.0f ? m->GetFocusPosition() : 0.0f;
    else
      depth = b->GetDepthValue() != 0.0f ? b->GetBFocusPosition(k) : 0.0f;
    PlaceMark(mark, !m_spec.flip, depth);
  }
  m_placed = count;
}

void HFocusMark::UpdateColorFocusMark() {
  float depth = 0.0f;
  bool colour = false;
  if (const auto* m = m_mPlacement ? dynamic_cast<const HMImgQueryProxy*>(m_proxy) : nullptr) {
    colour = m->GetMColorMode() != 0;
    if (colour) depth = m->GetColorFocusPosition();
  } else if (const auto* b = dynamic_cast<const HBCImgQueryProxy*>(m_proxy)) {
    colour = b->GetColorMode() != 0;
    if (colour) depth = b->GetCFocusPosition();
  }
  if (!colour) {
    HideMark(m_colorMark);
    return;
  }
  PlaceMark(EnsureMark(m_colorMark), !m_spec.flip, depth);
}

void HFocusMark::PlaceMark(HSinglePtn* mark, bool rightEdge, float depth) {
  Placement p;
  // A zone without a depth (a record that holds none, or no depth shown)
  // has no focus to point at: drawn at the probe face it would mislead.
  const bool placed = depth > 0.0f &&
                      (m_mPlacement ? ComputeMPosition(rightEdge, depth, p) : ComputeBPosition(rightEdge, depth, p));
  if (!placed) {
    HideMark(mark);
    return;
  }
  const std::vector<uint8_t> record = ShapeRecord(p.shape);
  // The record's offset moves the cell from where the pattern stands.
  mark->SetPosition(0, 0);
  mark->LoadRecord(record.data(), record.size());
  mark->SetColor(kColour);
  // The placement is in the coordinates of the image rectangle, while the pattern stands relative
  // to this group, hence the subtraction.
  mark->SetPosition(p.x - GetX() + 20, p.y - GetY());
  if (!mark->IsShown()) {
    mark->SetVisibleFlag(true);
    mark->Show();
  }
}

// The result is a distance without sign, and ComputeBPosition gives it its direction. Where the
// image has no line count the converter's geometry is read, so it must be present;
// ComputeBPosition checks that before calling.
int32_t HFocusMark::SteerOffset() const {
  const auto* b = dynamic_cast<const HBCImgQueryProxy*>(m_proxy);
  if (!b || !m_converter) return 0;
  double u = 0, v = 0;
  // The face's middle line: where the image record holds no line count
  // yet, the scan the converter was given knows it (a convex face's middle
  // lies the arc's height below its edges).
  const int32_t lines = b->GetLineCount() > 0 ? b->GetLineCount() : m_converter->GetGeometry()->LineCount;
  m_converter->ScanToPhysical(lines / 2, 0, &u, &v);
  HPoint p0, p1;
  m_converter->PhysicalToScreenPoint(u, 0.0, &p0);
  const double steer = static_cast<double>(b->GetBSteerDegrees()) * std::numbers::pi / 180.0;
  m_converter->PhysicalToScreenPoint(u, v - static_cast<double>(b->GetZoomScale()) * std::cos(steer), &p1);
  // The larger of the two axis distances is taken because a quarter turn moves the shift from y to
  // x.
  return std::max(std::abs(p1.x - p0.x), std::abs(p1.y - p0.y));
}

bool HFocusMark::ComputeBPosition(bool rightEdge, float depth, Placement& out) const {
  if (!m_proxy || !m_converter || !m_converter->GetGeometry()) return false;
  const int32_t X = m_proxy->GetRectX(), Y = m_proxy->GetRectY();
  const int32_t W = m_proxy->GetRectWidth(), H = m_proxy->GetRectHeight();
  HPoint p;
  // The depth comes in centimetres and the converter works in millimetres: 4.5 becomes 45.
  m_converter->PhysicalToScreenPoint(0.0, static_cast<double>(depth) * 10.0, &p);
  const HScanGeometry& g = *m_converter->GetGeometry();
  const int32_t rot = g.RotationDeg;
  // The offset runs with the depth: upside down (the up/down flip, before
  // the turn) it runs the other way. A left/right mirror leaves depth alone.
  const bool flipped = g.FlipY != 0;
  int32_t d = SteerOffset();
  if (rot == 0 || rot == 180) {
    // A flip and a half turn each reverse the depth direction, so the offset is negated when
    // exactly one of them applies and kept when both or neither do.
    if ((flipped && rot == 0) || (!flipped && rot == 180)) d = -d;
    const int32_t y = p.y + d;
    if (y < Y || y > Y + H) return false;
    out.y = y;
    if (rightEdge) {
      out.shape = SHAPE_LEFT;
      out.x = X + W - 2 + m_layout.rightOffset;
    } else {
      out.shape = SHAPE_RIGHT;
      out.x = X + 1 + m_layout.leftOffset - 10;
    }
    return true;
  }
  // On a quarter turn depth runs across the screen, so the mark stands at the top edge and points
  // down, whichever side was asked for. Angles other than the four right ones give no place.
  if (rot != 90 && rot != 270) return false;
  if ((flipped && rot == 270) || (!flipped && rot == 90)) d = -d;
  const int32_t x = p.x + d;
  if (x < X || x > X + W) return false;
  out.shape = SHAPE_DOWN;
  out.x = x;
  out.y = Y + 1 + m_layout.topOffset;
  return true;
}

bool HFocusMark::ComputeMPosition(bool rightEdge, float depth, Placement& out) const {
  const auto* m = dynamic_cast<const HMImgQueryProxy*>(m_proxy);
  if (!m) return false;
  const int32_t X = m->GetRectX(), Y = m->GetRectY();
  const int32_t W = m->GetRectWidth(), H = m->GetRectHeight();
  int32_t y = Y;
  if (m->GetDepthValue() != 0.0f) {
    const float perCm = MDepthPixelsPerCm(10.0f * m->GetDepthValue(), m->GetZoomFactor(), H, m->GetDisplayScale());
    if (!(perCm > 0.0f)) return false;
    const float start = m->GetZoomStartDepth() / 10.0f;
    const float run = static_cast<float>(H) / perCm;  // the depth range shown, cm
    // Works out as the depth below the shown start times the pixels per centimetre. With H 400 and
    // 50 pixels per centimetre the run is 8 cm; a focus at 3 cm with the start at 1 cm lies 2 *
    // 400 / 8 = 100 pixels below the top.
    const float offset = (depth - start) * static_cast<float>(H) / run;
    // Tested before the cast, since converting a float that does not fit an int32_t is undefined.
    if (!std::isfinite(offset) || std::fabs(offset) > 1e6f) return false;
    y = Y + static_cast<int32_t>(offset);
  }
  if (y < Y || y > Y + H) return false;
  out.y = y;
  out.shape = rightEdge ? SHAPE_LEFT : SHAPE_RIGHT;
  out.x = rightEdge ? X + W - 2 : X + 1;
  return true;
}

// Slots whose mark was never made are null and are passed over; no marks are made here.
void HFocusMark::ShowMarks() {
  for (HSinglePtn* mark : m_marks) {
    if (!mark) continue;
    mark->SetVisibleFlag(true);
    mark->Show();
  }
}

void HFocusMark::HideMarks() {
  for (HSinglePtn* mark : m_marks) HideMark(mark);
}
