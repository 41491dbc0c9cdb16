#include "zivudid/component/measure/calipers/HPersistShapes.h"

#include "zivudid/peripheral/file/HDataSet.h"

std::array<uint8_t, 4> EncodePersistPoint(HPoint p) {
  const auto x = static_cast<uint16_t>(p.x), y = static_cast<uint16_t>(p.y);
  return {static_cast<uint8_t>(x & 0xFF), static_cast<uint8_t>(x >> 8), static_cast<uint8_t>(y & 0xFF),
          static_cast<uint8_t>(y >> 8)};
}

HPoint DecodePersistPoint(const uint8_t* b) {
  const auto x = static_cast<int16_t>(static_cast<uint16_t>(b[0] | b[1] << 8));
  const auto y = static_cast<int16_t>(static_cast<uint16_t>(b[2] | b[3] << 8));
  return HPoint(x, y);
}

namespace {

// A new group under the tag, or null when it cannot be added.
HGroupElement* AddShapeGroup(HElement* parent, int32_t tag) {
  if (!parent) return nullptr;
  const HIntIDTag id(tag);
  auto* group = new HGroupElement(TAG_KIND_INT, &id);
  if (parent->AddChild(group)) return group;
  delete group;
  return nullptr;
}

}  // namespace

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

template class HPersistPoints<2>;
template class HPersistPoints<4>;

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
  if (count == 0) return true;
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
