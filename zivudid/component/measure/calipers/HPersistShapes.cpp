/*
 * Writes measured shapes into groups of integer-tagged elements and reads them back. Each WriteTo
 * makes a group under the caller's tag and puts the parts under small tags inside it, which the
 * matching ReadFrom must use in the same way. Reading a missing group succeeds and changes
 * nothing, while a malformed part fails; members are assigned only after all parts have been read.
 * Composite shapes nest the groups of simpler ones, and all of them share the same byte encodings.
 */
#include "zivudid/component/measure/calipers/HPersistShapes.h"

#include <cstring>

#include "zivudid/peripheral/file/HDataSet.h"

// Each coordinate keeps its low 16 bits, low byte first, so values from -32768 to 32767 survive
// the round trip: (300, -2) becomes 2C 01 FE FF.
std::array<uint8_t, 4> EncodePersistPoint(HPoint p) {
  const auto x = static_cast<uint16_t>(p.x), y = static_cast<uint16_t>(p.y);
  return {static_cast<uint8_t>(x & 0xFF), static_cast<uint8_t>(x >> 8), static_cast<uint8_t>(y & 0xFF),
          static_cast<uint8_t>(y >> 8)};
}

HPoint DecodePersistPoint(const uint8_t* b) {
  // The cast to int16_t brings the sign back: FE FF is 65534 and becomes -2.
  const auto x = static_cast<int16_t>(static_cast<uint16_t>(b[0] | b[1] << 8));
  const auto y = static_cast<int16_t>(static_cast<uint16_t>(b[2] | b[3] << 8));
  return HPoint(x, y);
}

// On success the group belongs to the parent's tree and the caller only borrows it; a group the
// parent refuses is deleted here. The writers turn a null result into false.
HGroupElement* AddPersistGroup(HElement* parent, int32_t tag) {
  if (!parent) return nullptr;
  const HIntIDTag id(tag);
  auto* group = new HGroupElement(TAG_KIND_INT, &id);
  if (parent->AddChild(group)) return group;
  delete group;
  return nullptr;
}

// The group must not be null. The value has to be a plain element of exactly the given length, so
// a longer one is refused and not cut. Use the bytes only after a true result.
bool ReadPersistValue(HElement* group, int32_t tag, uint8_t* bytes, uint32_t length) {
  HElement* e = group->FindChild(HIntIDTag(tag));
  return e && !e->IsGroup() && e->GetLength() == length &&
         GetIntTagValue(bytes, static_cast<int32_t>(length), tag, group);
}

namespace {

HGroupElement* AddShapeGroup(HElement* parent, int32_t tag) { return AddPersistGroup(parent, tag); }
bool ReadExact(HElement* group, int32_t tag, uint8_t* bytes, uint32_t length) {
  return ReadPersistValue(group, tag, bytes, length);
}

std::array<uint8_t, 4> EncodeLE32(uint32_t v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 24)};
}

// The bytes are widened before the shift to keep b[3] << 24 out of the sign bit of int. Callers
// that need a signed number cast the result, so FF FF FF FF reads as -1.
uint32_t DecodeLE32(const uint8_t* b) {
  return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
         static_cast<uint32_t>(b[3]) << 24;
}

// memcpy takes the bits as they are; reading the float through a uint32_t pointer would break the
// aliasing rules. 1.0 has the bits 3F800000 and is stored as 00 00 80 3F.
std::array<uint8_t, 4> EncodeFloat(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  return EncodeLE32(bits);
}

float DecodeFloat(const uint8_t* b) {
  const uint32_t bits = DecodeLE32(b);
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

}  // namespace

// The tags are the array indexes 0 to N - 1. No count is stored, as the type fixes N.
template <int N>
bool HPersistPoints<N>::WriteTo(HElement* parent, int32_t tag) const {
  HGroupElement* group = AddShapeGroup(parent, tag);
  if (!group) return false;
  bool ok = true;
  for (int i = 0; i < N; ++i) {
    const std::array<uint8_t, 4> bytes = EncodePersistPoint(points[static_cast<size_t>(i)]);
    ok = AddIntTagValue(bytes.data(), 4, i, group) && ok;
  }
  return ok;
}

// All N points must be present with four bytes each; tags beyond N - 1 are not looked at.
template <int N>
bool HPersistPoints<N>::ReadFrom(HElement* parent, int32_t tag) {
  HGroupElement* group = FindIntTagGroup(parent, tag);
  if (!group) return true;
  // Into a copy first: a shape is restored whole or not at all.
  std::array<HPoint, N> read{};
  for (int i = 0; i < N; ++i) {
    HElement* e = group->FindChild(HIntIDTag(i));
    uint8_t bytes[4];
    if (!e || e->IsGroup() || e->GetLength() != 4 || !GetIntTagValue(bytes, 4, i, group)) return false;
    read[static_cast<size_t>(i)] = DecodePersistPoint(bytes);
  }
  points = read;
  return true;
}

bool HPersistVeloC::WriteTo(HElement* parent, int32_t tag) const {
  HGroupElement* group = AddShapeGroup(parent, tag);
  if (!group) return false;
  // The place in this array is the tag, and ReadFrom relies on the same order. A negative angle
  // passes through unsigned and back: -30 is stored as E2 FF FF FF.
  const std::array<uint8_t, 4> values[4] = {EncodePersistPoint(point), EncodePersistPoint(line.Start()),
                                            EncodePersistPoint(line.End()), EncodeLE32(static_cast<uint32_t>(angle))};
  bool ok = true;
  for (int32_t i = 0; i < 4; ++i) ok = AddIntTagValue(values[i].data(), 4, i, group) && ok;
  return ok;
}

bool HPersistVeloC::ReadFrom(HElement* parent, int32_t tag) {
  HGroupElement* group = FindIntTagGroup(parent, tag);
  if (!group) return true;
  // The four values are fetched as raw bytes before a member is set, so a failure at the last tag
  // changes nothing.
  uint8_t bytes[4][4];
  for (int32_t i = 0; i < 4; ++i) {
    HElement* e = group->FindChild(HIntIDTag(i));
    if (!e || e->IsGroup() || e->GetLength() != 4 || !GetIntTagValue(bytes[i], 4, i, group)) return false;
  }
  point = DecodePersistPoint(bytes[0]);
  line = HLine(DecodePersistPoint(bytes[1]), DecodePersistPoint(bytes[2]));
  angle = static_cast<int32_t>(DecodeLE32(bytes[3]));
  return true;
}

// The member bodies stand in this source file, so other sources can link only against the sizes
// instantiated here; a new N needs its own line.
template class HPersistPoints<2>;
template class HPersistPoints<4>;

// The points go into a single value here, not one tag each: three points make 12 bytes under tag
// 1, beside the count under tag 0.
bool HPersistErose::WriteTo(HElement* parent, int32_t tag) const {
  HGroupElement* group = AddShapeGroup(parent, tag);
  if (!group) return false;
  const auto count = static_cast<uint32_t>(points.size());
  const uint8_t head[4] = {static_cast<uint8_t>(count), static_cast<uint8_t>(count >> 8),
                           static_cast<uint8_t>(count >> 16), static_cast<uint8_t>(count >> 24)};
  bool ok = AddIntTagValue(head, 4, 0, group);
  std::vector<uint8_t> bytes;
  bytes.reserve(points.size() * 4);
  for (const HPoint& p : points) {
    const std::array<uint8_t, 4> b = EncodePersistPoint(p);
    bytes.insert(bytes.end(), b.begin(), b.end());
  }
  // An empty outline gets only its count, and ReadFrom does not look for tag 1 in that case.
  if (!bytes.empty()) ok = AddIntTagValue(bytes.data(), static_cast<int32_t>(bytes.size()), 1, group) && ok;
  return ok;
}

bool HPersistErose::ReadFrom(HElement* parent, int32_t tag) {
  HGroupElement* group = FindIntTagGroup(parent, tag);
  if (!group) return true;
  HElement* head = group->FindChild(HIntIDTag(0));
  uint8_t b[4];
  if (!head || head->IsGroup() || head->GetLength() != 4 || !GetIntTagValue(b, 4, 0, group)) return false;
  const auto count = static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                                          static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
  // Returns before the body is looked up, and points keeps what it held.
  if (count == 0) return true;
  // This stands before the count is multiplied and the buffer allocated, so both are bounded by
  // kMaxPoints.
  if (count < 0 || count > kMaxPoints) return false;
  HElement* body = group->FindChild(HIntIDTag(1));
  if (!body || body->IsGroup() || body->GetLength() != static_cast<uint32_t>(count) * 4u) return false;
  std::vector<uint8_t> bytes(static_cast<size_t>(count) * 4);
  if (!GetIntTagValue(bytes.data(), count * 4, 1, group)) return false;
  // Into a temporary first: the outline is taken whole or not at all.
  std::vector<HPoint> read;
  read.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) read.push_back(DecodePersistPoint(&bytes[static_cast<size_t>(i) * 4]));
  points = std::move(read);
  return true;
}

// Tag 0 holds the count and point i goes under tag i + 1 as eight bytes, two floats in index
// order.
bool HPersistSpline::WriteTo(HElement* parent, int32_t tag) const {
  HGroupElement* group = AddShapeGroup(parent, tag);
  if (!group) return false;
  const std::array<uint8_t, 4> count = EncodeLE32(static_cast<uint32_t>(points.size()));
  bool ok = AddIntTagValue(count.data(), 4, 0, group);
  for (size_t i = 0; i < points.size(); ++i) {
    const std::array<uint8_t, 4> x = EncodeFloat(points[i][0]), y = EncodeFloat(points[i][1]);
    const uint8_t bytes[8] = {x[0], x[1], x[2], x[3], y[0], y[1], y[2], y[3]};
    ok = AddIntTagValue(bytes, 8, static_cast<int32_t>(i) + 1, group) && ok;
  }
  return ok;
}

bool HPersistSpline::ReadFrom(HElement* parent, int32_t tag) {
  HGroupElement* group = FindIntTagGroup(parent, tag);
  if (!group) return true;
  uint8_t b[8];
  if (!ReadExact(group, 0, b, 4)) return false;
  const auto count = static_cast<int32_t>(DecodeLE32(b));
  // At least one point is required: a count of 0 is refused here, while HPersistErose accepts it.
  if (count < 1 || count > kMaxPoints) return false;
  std::vector<std::array<float, 2>> read(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    if (!ReadExact(group, i + 1, b, 8)) return false;
    read[static_cast<size_t>(i)] = {DecodeFloat(b), DecodeFloat(b + 4)};
  }
  points = std::move(read);
  return true;
}

// The base and the axis are written into this group under tags 0 and 1, the number of lines under
// 2 and line i under i + 3, so two lines take tags 3 and 4.
bool HPersistSegment::WriteTo(HElement* parent, int32_t tag) const {
  HGroupElement* group = AddShapeGroup(parent, tag);
  if (!group) return false;
  bool ok = base.WriteTo(group, 0);
  ok = axis.WriteTo(group, 1) && ok;
  const std::array<uint8_t, 4> count = EncodeLE32(static_cast<uint32_t>(lines.size()));
  ok = AddIntTagValue(count.data(), 4, 2, group) && ok;
  for (size_t i = 0; i < lines.size(); ++i) ok = lines[i].WriteTo(group, static_cast<int32_t>(i) + 3) && ok;
  return ok;
}

bool HPersistSegment::ReadFrom(HElement* parent, int32_t tag) {
  HGroupElement* group = FindIntTagGroup(parent, tag);
  if (!group) return true;
  // These start from defaults, not from the present members, so whatever the nested reads leave
  // unset ends up as a default.
  HPersistLine readBase, readAxis;
  if (!readBase.ReadFrom(group, 0) || !readAxis.ReadFrom(group, 1)) return false;
  int32_t count = 0;
  // A missing count means no lines, but one that is present must be four bytes long.
  if (group->FindChild(HIntIDTag(2))) {
    uint8_t b[4];
    if (!ReadExact(group, 2, b, 4)) return false;
    count = static_cast<int32_t>(DecodeLE32(b));
  }
  if (count < 0 || count > kMaxLines) return false;
  // Into temporaries first: the discs are taken whole or not at all.
  std::vector<HPersistLine> read(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i)
    if (!read[static_cast<size_t>(i)].ReadFrom(group, i + 3)) return false;
  base = readBase;
  axis = readAxis;
  lines = std::move(read);
  return true;
}

bool HPersistArc::WriteTo(HElement* parent, int32_t tag) const {
  HGroupElement* group = AddShapeGroup(parent, tag);
  if (!group) return false;
  const std::array<uint8_t, 4> c = EncodePersistPoint(centre);
  // The radius is kept in 16 bits, and ReadFrom takes it as signed, so 32767 is the largest that
  // comes back unchanged.
  const auto r = static_cast<uint16_t>(radius);
  const uint8_t rb[2] = {static_cast<uint8_t>(r & 0xFF), static_cast<uint8_t>(r >> 8)};
  const std::array<uint8_t, 4> a = EncodeFloat(start), b = EncodeFloat(end);
  bool ok = AddIntTagValue(c.data(), 4, 0, group);
  ok = AddIntTagValue(rb, 2, 1, group) && ok;
  ok = AddIntTagValue(a.data(), 4, 2, group) && ok;
  return AddIntTagValue(b.data(), 4, 3, group) && ok;
}

// All four values are required, the radius with exactly two bytes and the others with four.
bool HPersistArc::ReadFrom(HElement* parent, int32_t tag) {
  HGroupElement* group = FindIntTagGroup(parent, tag);
  if (!group) return true;
  uint8_t c[4], r[2], a[4], b[4];
  if (!ReadExact(group, 0, c, 4) || !ReadExact(group, 1, r, 2) || !ReadExact(group, 2, a, 4) ||
      !ReadExact(group, 3, b, 4))
    return false;
  centre = DecodePersistPoint(c);
  radius = static_cast<int16_t>(static_cast<uint16_t>(r[0] | r[1] << 8));
  start = DecodeFloat(a);
  end = DecodeFloat(b);
  return true;
}

bool HPersistEndocardiumTrace::WriteTo(HElement* parent, int32_t tag) const {
  HGroupElement* group = AddShapeGroup(parent, tag);
  if (!group) return false;
  const bool ok = outline.WriteTo(group, 0);
  // The axis is written even if the outline failed, because the call stands before && ok.
  return axis.WriteTo(group, 1) && ok;
}

bool HPersistEndocardiumTrace::ReadFrom(HElement* parent, int32_t tag) {
  HGroupElement* group = FindIntTagGroup(parent, tag);
  if (!group) return true;
  // Starts from the present members, because HPersistErose::ReadFrom returns true without touching
  // its points when its group is missing or its count is 0; the old outline then stays.
  HPersistErose readOutline = outline;
  HPersistLine readAxis = axis;
  if (!readOutline.ReadFrom(group, 0) || !readAxis.ReadFrom(group, 1)) return false;
  outline = std::move(readOutline);
  axis = readAxis;
  return true;
}

bool HPersistPISA::WriteTo(HElement* parent, int32_t tag) const {
  HGroupElement* group = AddShapeGroup(parent, tag);
  if (!group) return false;
  const bool ok = line.WriteTo(group, 0);
  return arc.WriteTo(group, 1) && ok;
}

bool HPersistPISA::ReadFrom(HElement* parent, int32_t tag) {
  HGroupElement* group = FindIntTagGroup(parent, tag);
  if (!group) return true;
  HPersistLine readLine;
  // A fresh object, unlike the copies in HPersistEndocardiumTrace: if the arc's group is missing,
  // its ReadFrom still returns true and a default arc replaces the old one.
  HPersistArc readArc;
  if (!readLine.ReadFrom(group, 0) || !readArc.ReadFrom(group, 1)) return false;
  line = readLine;
  arc = readArc;
  return true;
}
