/*
 * Carries one image's scan-conversion state and its frame data between the live engine, tagged
 * groups and a flat byte record. Capture fills the object from an image area, and Apply writes it
 * to an area and then marks that area's tables for rebuilding. Between the two it can pass through
 * Save and Load, which keep one bit a table entry, or through ToBytes and FromBytes, which keep
 * the table bytes whole. The post-processing values are handled by the nested snapshot, and the
 * frame data is a separate block with its own store.
 */
#include "zivudid/application/UltraSys/SysCtrl/HPlatDepBCDscParam.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "zivudid/application/UltraSys/SysCtrl/HDscCoefParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/file/HDataSet.h"
#include "zivudid/peripheral/file/HFile.h"

namespace {
constexpr int32_t kPostGroup = 12;
}  // namespace

HPlatDepBCDscParam::HPlatDepBCDscParam() = default;

// A non-zero entry 10 sets bit 2 of byte 1. Its value is lost: a 5 comes back from Unpack as 1.
// entryCount must be a multiple of 8, because only entryCount / 8 whole bytes are cleared first.
void HPlatDepBCDscParam::Pack(const uint8_t* entries, int32_t entryCount, uint8_t* bits) {
  std::fill_n(bits, entryCount / 8, uint8_t{0});
  for (int32_t i = 0; i < entryCount; ++i)
    if (entries[i]) bits[i / 8] = static_cast<uint8_t>(bits[i / 8] | 1u << (i % 8));
}

void HPlatDepBCDscParam::Unpack(const uint8_t* bits, int32_t byteCount, uint8_t* entries) {
  for (int32_t i = 0; i < 8 * byteCount; ++i) entries[i] = (bits[i / 8] >> (i % 8)) & 1u;
}

namespace {
// A write cursor. The type of a field picks the overload and so its width, which means that
// changing a member's type moves the values after it in the record.
struct HBytesOut {
  uint8_t* at;
  void Put(uint8_t v) { *at++ = v; }
  void Put(uint16_t v) {
    PutLE16(at, v);
    at += 2;
  }
  void Put(uint32_t v) {
    PutLE32(at, v);
    at += 4;
  }
  void Put(int32_t v) { Put(static_cast<uint32_t>(v)); }
  void Put(float v) { Put(std::bit_cast<uint32_t>(v)); }
  template <size_t N>
  void Put(const std::array<uint8_t, N>& bytes) {
    at = std::copy(bytes.begin(), bytes.end(), at);
  }
};
// Has to match HBytesOut width for width, or the values after the first difference are read from
// the wrong place.
struct HBytesIn {
  const uint8_t* at;
  void Get(uint8_t& v) { v = *at++; }
  void Get(uint16_t& v) {
    v = GetLE16(at);
    at += 2;
  }
  void Get(int32_t& v) {
    v = static_cast<int32_t>(GetLE32(at));
    at += 4;
  }
  void Get(float& v) {
    v = std::bit_cast<float>(GetLE32(at));
    at += 4;
  }
  template <size_t N>
  void Get(std::array<uint8_t, N>& bytes) {
    std::copy_n(at, N, bytes.begin());
    at += N;
  }
};

// The values after the tables, in the order of the byte form.
template <typename Block, typename Visit>
void EachValue(Block& b, Visit&& visit) {
  // One list serves both directions, so writing and reading cannot differ in order. Block is const
  // under ToBytes and non-const under FromBytes, and Values() follows with the matching overload.
  visit(b.flag1);
  visit(b.flag2);
  visit(b.facadeValue);
  visit(b.value2);
  visit(b.value3);
  visit(b.byte3);
  visit(b.byte4);
  visit(b.byte5);
  visit(b.bDisplayValue);
  auto& v = b.post.Values();
  visit(v.value1);
  visit(v.block2);
  visit(v.block3);
  visit(v.block4);
  visit(v.value9);
}

// The 21 bytes are two flags, three single bytes and four 4-byte values (2 + 3 + 16). The two 2s
// are the 16-bit value1 and value9.
constexpr int32_t kValueBytes = 21 + 2 + HBePostParams::kBlock2Bytes + HBePostParams::kBlock3Bytes +
                                HBePostParams::kBlock4Bytes + 2;
// ToBytes zero-fills from the last value up to kStatedSize. With more than 98664 - 98304 = 360
// bytes of values that fill would start past its own end.
static_assert(HPlatDepBCDscParam::kValuesAt + kValueBytes <= HPlatDepBCDscParam::kStatedSize,
              "the values fit after the tables");
}  // namespace

void HPlatDepBCDscParam::ToBytes(uint8_t* bytes) const {
  std::copy(tableA.begin(), tableA.end(), bytes);
  std::copy(tableB.begin(), tableB.end(), bytes + kTableABytes);
  HBytesOut out{bytes + kValuesAt};
  EachValue(*this, [&out](const auto& v) { out.Put(v); });
  std::fill(out.at, bytes + kStatedSize, uint8_t{0});
}

// Takes table entries as they are, whereas Load yields only 0 or 1. The zero bytes after the last
// value are not looked at.
void HPlatDepBCDscParam::FromBytes(const uint8_t* bytes) {
  std::copy_n(bytes, kTableABytes, tableA.begin());
  std::copy_n(bytes + kTableABytes, kTableBBytes, tableB.begin());
  HBytesIn in{bytes + kValuesAt};
  EachValue(*this, [&in](auto& v) { in.Get(v); });
}

void HPlatDepBCDscParam::Capture(int32_t area) {
  HBeImgParam* engine = HBeImgParam::GetInstance();
  // The table pointers lead into the engine's own data, so they are fetched and copied under its
  // lock. When there is no table for the area, the object keeps the one it had.
  engine->Lock();
  if (const uint8_t* a = HBeImgParam::GetDscPriorityLut(area)) std::copy_n(a, kTableABytes, tableA.begin());
  if (const uint8_t* b = HBeImgParam::GetDscPriorityInd(area)) std::copy_n(b, kTableBBytes, tableB.begin());
  engine->Unlock();
  // Of the plain values only flag1 and facadeValue are set here; flag2, value2, value3, the three
  // bytes and bDisplayValue keep what they held.
  flag1 = 0;
  facadeValue = HDscCoefParam::GetInstance()->Area(area).m_FacadeValue;
  HBePostParams& v = post.Values();
  v.value1 = HBeImgParam::GetDscCUploadDotPerLine(area);
  v.block2 = HBeImgParam::GetDscBEnhancePara(area);
  v.block3 = HBeImgParam::GetDscBSpatCompPara(area);
  v.block4 = HBeImgParam::GetDscPostBlock4(area);
  v.value9 = HBeImgParam::GetDscPostValue9(area);
}

void HPlatDepBCDscParam::Apply(int32_t area) {
  HBeImgParam::SetDscPriorityLut(area, tableA.data());
  HBeImgParam::SetDscPriorityInd(area, tableB.data());
  HDscCoefParam* tables = HDscCoefParam::GetInstance();
  tables->Area(area).m_FacadeValue = facadeValue;
  // A forced snapshot sets no rebuild marks, so the two calls below set them, after the new values
  // are in place.
  post.ApplySnapshotB(area, true);
  tables->SetChanged(area, true);
  tables->SetDirty(area, true);
}

bool HPlatDepBCDscParam::Save(HElement* group, int32_t tag) const {
  return AddTaggedGroup(group, tag, [this](HElement* g) {
    std::vector<uint8_t> a(kPackedABytes), b(kPackedBBytes);
    Pack(tableA.data(), kTableABytes, a.data());
    Pack(tableB.data(), kTableBBytes, b.data());
    uint8_t words[4][4];
    PutLE32(words[0], std::bit_cast<uint32_t>(facadeValue));
    PutLE32(words[1], static_cast<uint32_t>(value2));
    PutLE32(words[2], static_cast<uint32_t>(value3));
    PutLE32(words[3], std::bit_cast<uint32_t>(bDisplayValue));
    // Each add stands before "&& all", so a failure does not stop the later ones. One failure
    // still makes the result false, and AddTaggedGroup then drops the whole group.
    bool all = AddIntTagValue(a.data(), kPackedABytes, 1, g);
    all = AddIntTagValue(b.data(), kPackedBBytes, 2, g) && all;
    all = AddIntTagValue(&flag1, 1, 3, g) && all;
    all = AddIntTagValue(&flag2, 1, 4, g) && all;
    all = AddIntTagValue(words[0], 4, 5, g) && all;
    all = AddIntTagValue(words[1], 4, 6, g) && all;
    all = AddIntTagValue(words[2], 4, 7, g) && all;
    all = AddIntTagValue(&byte3, 1, 8, g) && all;
    all = AddIntTagValue(&byte4, 1, 9, g) && all;
    all = AddIntTagValue(&byte5, 1, 10, g) && all;
    all = AddIntTagValue(words[3], 4, 11, g) && all;
    return post.WriteSnapshotB(g, kPostGroup) && all;
  });
}

// Without the group nothing changes. Once it is found, a missing table or 4-byte value ends up as
// zero, while a missing flag or single byte keeps its former value, so after false the object can
// hold a mixture.
bool HPlatDepBCDscParam::Load(HElement* group, int32_t tag, HFile* file) {
  HElement* g = FindIntTagGroup(group, tag);
  if (!g) return false;
  std::vector<uint8_t> a(kPackedABytes), b(kPackedBBytes);
  uint8_t words[4][4] = {};
  bool all = ReadTaggedExact(a.data(), kPackedABytes, 1, g, file);
  all = ReadTaggedExact(b.data(), kPackedBBytes, 2, g, file) && all;
  all = ReadTaggedExact(&flag1, 1, 3, g, file) && all;
  all = ReadTaggedExact(&flag2, 1, 4, g, file) && all;
  all = ReadTaggedExact(words[0], 4, 5, g, file) && all;
  all = ReadTaggedExact(words[1], 4, 6, g, file) && all;
  all = ReadTaggedExact(words[2], 4, 7, g, file) && all;
  all = ReadTaggedExact(&byte3, 1, 8, g, file) && all;
  all = ReadTaggedExact(&byte4, 1, 9, g, file) && all;
  all = ReadTaggedExact(&byte5, 1, 10, g, file) && all;
  all = ReadTaggedExact(words[3], 4, 11, g, file) && all;
  facadeValue = std::bit_cast<float>(GetLE32(words[0]));
  value2 = static_cast<int32_t>(GetLE32(words[1]));
  value3 = static_cast<int32_t>(GetLE32(words[2]));
  bDisplayValue = std::bit_cast<float>(GetLE32(words[3]));
  Unpack(a.data(), kPackedABytes, tableA.data());
  Unpack(b.data(), kPackedBBytes, tableB.data());
  return post.ReadSnapshotB(g, kPostGroup, file) && all;
}

void HPlatDepBCFrameData::Set(const uint8_t* data, int32_t n) {
  n = std::max(n, 0);
  // The buffer grows but does not shrink: 12 bytes followed by 8 leave a 12-byte buffer with
  // m_size 8. Use m_size, not m_data.size(), as the length.
  if (m_data.size() < static_cast<size_t>(n)) m_data.assign(static_cast<size_t>(n), 0);
  if (n) std::memcpy(m_data.data(), data, static_cast<size_t>(n));
  m_size = n;
}

bool HPlatDepBCFrameData::Equals(const HPlatDepBCFrameData& other) const {
  // Bytes beyond m_size are leftovers of a longer block and do not count.
  return m_size == other.m_size && std::equal(m_data.begin(), m_data.begin() + m_size, other.m_data.begin());
}

void HPlatDepBCFrameData::Release() {
  // Swapping with an empty vector gives the memory back, which clear() would not do.
  std::vector<uint8_t>().swap(m_data);
  m_size = 0;
}

bool HPlatDepBCFrameData::Save(HElement* group, int32_t tag) const {
  return AddTaggedGroup(group, tag, [this](HElement* g) { return AddIntTagValue(m_data.data(), m_size, 0, g); });
}

bool HPlatDepBCFrameData::Load(HElement* group, int32_t tag, HFile* file) {
  // Emptied first, so that each failure below leaves an empty block.
  Release();
  HElement* g = FindIntTagGroup(group, tag);
  HElement* e = g ? g->FindChild(HIntIDTag(0)) : nullptr;
  if (!e || e->IsGroup()) return false;
  // The length a file claims is only believed as far as the file holds it.
  const uint32_t length = e->GetLength();
  // An indexed value still lies in the file, so it needs one. A negative file size is refused
  // before the cast, which would turn -1 into a huge limit.
  if (e->IsIndex() && (!file || file->GetSize() < 0 || length > static_cast<uint64_t>(file->GetSize()))) return false;
  std::vector<uint8_t> bytes(length);
  if (!ReadTaggedExact(bytes.data(), static_cast<int32_t>(length), 0, g, file)) return false;
  m_data = std::move(bytes);
  m_size = static_cast<int32_t>(length);
  return true;
}
