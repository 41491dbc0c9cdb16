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

template <int N>
bool HPersistPoints<N>::WriteTo(HElement* parent, int32_t tag) const {
  if (!parent) return false;
  const HIntIDTag id(tag);
  auto* group = new HGroupElement(TAG_KIND_INT, &id);
  if (!parent->AddChild(group)) {
    delete group;
    return false;
  }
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
