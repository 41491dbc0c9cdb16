#pragma once
// The engine pod configuration: the render engine's parameter records for
// the three capture modes as numbered items in one byte format (also kept in
// cine files): a 32-bit count, a directory of (id, offset, size) entries,
// then the items' bytes. All integers little-endian; records are written and
// read field by field.
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <vector>

namespace HVolumeRenderEnginePodConfig {

enum HItemID : int32_t {
  ItemStatic3DImagingQuality = 0,
  Item4DImagingQuality = 1,
  ItemFreehand3DImagingQuality = 2,
  ItemRenderPodParam = 3,
  ItemXYSampleRate = 4,
  ItemStatic3DConcernedPara = 5,
  Item4DConcernedPara = 6,
  ItemFreehand3DConcernedPara = 7,
  ItemStatic3DUnConcernedPara = 8,
  Item4DUnConcernedPara = 9,
  ItemFreehand3DUnConcernedPara = 10,
};

struct HConfigItem {
  HItemID id = ItemStatic3DImagingQuality;
  int32_t offset = 0;
  int32_t size = 0;
};

struct HPodItem {
  HItemID id = ItemStatic3DImagingQuality;
  std::vector<uint8_t> bytes;
};

constexpr int32_t kEntryBytes = 12;

bool WriteEnginePodConfig(std::vector<uint8_t>& out, const std::vector<HPodItem>& items);
bool ParseEnginePodConfig(std::map<HItemID, HConfigItem>& directory, const std::vector<uint8_t>& bytes);

}  // namespace HVolumeRenderEnginePodConfig

// A record of N bytes, its 32-bit fields read and written little-endian at
// their offsets.
template <size_t N>
struct HPodRecord {
  static constexpr size_t kBytes = N;
  std::array<uint8_t, N> bytes{};
  int32_t Int(size_t at) const {
    return static_cast<int32_t>(static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
                                static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24);
  }
  float Float(size_t at) const {
    const auto bits = static_cast<uint32_t>(Int(at));
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
  }
  void SetInt(size_t at, int64_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(u >> (8 * i));
  }
  void SetFloat(size_t at, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    SetInt(at, bits);
  }
};

// The older records start zero-filled.
struct HVolumeImagingQuality : HPodRecord<120> {};
struct HFreehand3DImagingQuality : HPodRecord<120> {};
struct HVolumeRenderPodParam : HPodRecord<32> {};
struct HVolumeXYSampleRate : HPodRecord<120> {};
// The newer ones have their defaults.
struct HQualityConcernedPodPara : HPodRecord<468> {
  HQualityConcernedPodPara();
};
struct HQualityUnConcernedPodPara : HPodRecord<248> {
  HQualityUnConcernedPodPara();
};
using HCorvel_V0_Static3DQualityConcernedPodPara = HQualityConcernedPodPara;
using HCorvel_V0_4DQualityConcernedPodPara = HQualityConcernedPodPara;
using HCorvel_V0_Freehand3DQualityConcernedPodPara = HQualityConcernedPodPara;
using HCorvel_V0_Static3DQualityUnConcernedPodPara = HQualityUnConcernedPodPara;
using HCorvel_V0_4DQualityUnConcernedPodPara = HQualityUnConcernedPodPara;
using HCorvel_V0_Freehand3DQualityUnConcernedPodPara = HQualityUnConcernedPodPara;

namespace HVolumeRenderEnginePodConfig {

template <typename R>
void AppendPodItem(std::vector<HPodItem>& items, HItemID id, const std::vector<R>& records) {
  if (records.empty()) return;
  HPodItem item;
  item.id = id;
  for (const R& r : records) item.bytes.insert(item.bytes.end(), r.bytes.begin(), r.bytes.end());
  items.push_back(std::move(item));
}

// Where the probe's volume data is fetched from: (item, destination bytes,
// size, quality or -1) -> fetched.
using HProbePodFetch = std::function<bool(HItemID item, uint8_t* out, int32_t size, int32_t quality)>;
// Items 10, 7, 8, 5, 9, 6 from the probe; a quality item only when all five
// of its fetches succeed. True when the list holds any item.
bool BuildPodItemsFromProbe(std::vector<HPodItem>& items, const HProbePodFetch& fetch);
bool BuildPodItemsFromRecords(std::vector<HPodItem>& items, const HVolumeImagingQuality* quality,
                              const HFreehand3DImagingQuality* freehand, const HVolumeRenderPodParam* render,
                              const HVolumeXYSampleRate* rates);

}  // namespace HVolumeRenderEnginePodConfig
