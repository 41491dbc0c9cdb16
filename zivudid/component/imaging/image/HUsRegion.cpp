#include "zivudid/component/imaging/image/HUsRegion.h"

#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "zivudid/component/imaging/image/HImgParaRecord.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/file/HDataSet.h"

namespace {

// The numbers of a region in tag order (tags 0 to 15), with their widths.
struct RegionField {
  int32_t bytes;
  uint64_t (*get)(const HUsRegion&);
  void (*set)(HUsRegion&, uint64_t);
};

uint64_t RegionBits(double v) {
  uint64_t b;
  std::memcpy(&b, &v, 8);
  return b;
}
double RegionReal(uint64_t b) {
  double v;
  std::memcpy(&v, &b, 8);
  return v;
}

#define HAL_US_FIELD(bytes, member, Type)                                            \
  RegionField {                                                                            \
    bytes, [](const HUsRegion& r) { return static_cast<uint64_t>(static_cast<uint32_t>(r.member)); }, \
        [](HUsRegion& r, uint64_t v) { r.member = static_cast<Type>(v); }            \
  }
#define HAL_US_REAL(member) \
  RegionField { 8, [](const HUsRegion& r) { return RegionBits(r.member); }, [](HUsRegion& r, uint64_t v) { r.member = RegionReal(v); } }

const RegionField kRegionFields[] = {
    HAL_US_FIELD(2, spatialFormat, uint16_t), HAL_US_FIELD(2, dataType, uint16_t), HAL_US_FIELD(4, flags, uint32_t),
    HAL_US_FIELD(4, minX, int32_t),           HAL_US_FIELD(4, minY, int32_t),      HAL_US_FIELD(4, maxX, int32_t),
    HAL_US_FIELD(4, maxY, int32_t),           HAL_US_FIELD(2, unitsX, uint16_t),   HAL_US_FIELD(2, unitsY, uint16_t),
    HAL_US_REAL(deltaX),                      HAL_US_REAL(deltaY),                 HAL_US_FIELD(4, referenceX, int32_t),
    HAL_US_FIELD(4, referenceY, int32_t),     HAL_US_REAL(referenceValueX),        HAL_US_REAL(referenceValueY),
    HAL_US_FIELD(1, reserved, uint8_t),
};
#undef HAL_US_FIELD
#undef HAL_US_REAL
constexpr int32_t kRegionProbeTag = 16, kRegionExamTag = 17, kRegionPairTag = 18, kRegionCountTag = 1, kRegionFirstTag = 2;

// A value of exactly n bytes, from memory or from file.
bool ReadRegionValue(uint8_t* bytes, int32_t n, int32_t tag, HElement* group, HFile* file) {
  HElement* e = group->FindChild(HIntIDTag(tag));
  if (!e || e->IsGroup() || e->GetLength() != static_cast<uint32_t>(n)) return false;
  if (file) return ReadIntTagValue(bytes, n, tag, group, *file) == n;
  return GetIntTagValue(bytes, n, tag, group);
}

bool ReadRegion(HElement* g, HFile* file, HUsRegion& r) {
  for (int32_t tag = 0; tag < static_cast<int32_t>(std::size(kRegionFields)); ++tag) {
    const RegionField& f = kRegionFields[tag];
    uint8_t b[8] = {};
    if (!ReadRegionValue(b, f.bytes, tag, g, file)) return false;
    uint64_t v = 0;
    for (int32_t i = f.bytes - 1; i >= 0; --i) v = v << 8 | b[i];
    f.set(r, v);
  }
  // The texts and the pair flag never make a region unreadable; a text is
  // kept only whole, and always ends inside its field.
  char text[HUsRegion::kTextBytes];
  if (ReadRegionValue(reinterpret_cast<uint8_t*>(text), HUsRegion::kTextBytes, kRegionProbeTag, g, file)) {
    std::memcpy(r.probeName, text, sizeof text);
    r.probeName[HUsRegion::kTextBytes - 1] = 0;
  }
  if (ReadRegionValue(reinterpret_cast<uint8_t*>(text), HUsRegion::kTextBytes, kRegionExamTag, g, file)) {
    std::memcpy(r.examMode, text, sizeof text);
    r.examMode[HUsRegion::kTextBytes - 1] = 0;
  }
  uint8_t pair = 0;
  if (ReadRegionValue(&pair, 1, kRegionPairTag, g, file)) r.pairFlag = pair;
  return true;
}

}  // namespace

bool HUsRegion::WriteElement(HElement* parent, int32_t tag) const {
  HElement* g = HImgParaRecord::AddGroup(parent, tag);
  if (!g) return false;
  for (int32_t t = 0; t < static_cast<int32_t>(std::size(kRegionFields)); ++t) {
    const RegionField& f = kRegionFields[t];
    uint8_t b[8];
    uint64_t v = f.get(*this);
    for (int32_t i = 0; i < f.bytes; ++i, v >>= 8) b[i] = static_cast<uint8_t>(v);
    if (!AddIntTagValue(b, f.bytes, t, g)) return false;
  }
  return AddIntTagValue(probeName, kTextBytes, kRegionProbeTag, g) && AddIntTagValue(examMode, kTextBytes, kRegionExamTag, g) &&
         AddIntTagValue(&pairFlag, 1, kRegionPairTag, g);
}

bool WriteUsRegionList(HElement* parent, int32_t tag, const HUsRegion* regions, int32_t count) {
  if (!parent || count < 0 || count > kMaxUsRegions || (count > 0 && !regions)) return false;
  // Made whole before it joins the parent, so that a failed write leaves no
  // half list behind.
  HIntIDTag t(tag);
  auto g = std::make_unique<HGroupElement>(TAG_KIND_INT, &t);
  uint8_t n[4];
  PutLE32(n, static_cast<uint32_t>(count));
  if (!AddIntTagValue(n, 4, kRegionCountTag, g.get())) return false;
  for (int32_t i = 0; i < count; ++i)
    if (!regions[i].WriteElement(g.get(), kRegionFirstTag + i)) return false;
  if (!parent->AddChild(g.get())) return false;
  g.release();
  return true;
}

int32_t ReadUsRegions(HElement* parent, int32_t tag, HUsRegion* regions, int32_t capacity, HFile* file) {
  HElement* g = parent ? FindIntTagGroup(parent, tag) : nullptr;
  uint8_t b[4];
  if (!g || !regions || capacity <= 0 || !ReadRegionValue(b, 4, kRegionCountTag, g, file)) return 0;
  int32_t stored = static_cast<int32_t>(GetLE32(b));
  if (stored > capacity) stored = capacity;
  if (stored > kMaxUsRegions) stored = kMaxUsRegions;
  if (stored <= 0) return 0;
  // Into a copy first: a list that fails part-way changes nothing.
  std::vector<HUsRegion> read(static_cast<size_t>(stored));
  for (int32_t i = 0; i < stored; ++i) {
    HElement* r = FindIntTagGroup(g, kRegionFirstTag + i);
    if (!r || !ReadRegion(r, file, read[static_cast<size_t>(i)])) return 0;
  }
  for (int32_t i = 0; i < stored; ++i) regions[i] = read[static_cast<size_t>(i)];
  return stored;
}
