/*
 * Sets the newer records' defaults and converts between lists of items and the byte format. The
 * two builders turn probe fetches or older records into items, WriteEnginePodConfig packs these
 * into one buffer, and ParseEnginePodConfig rebuilds only the directory, leaving the item bytes
 * where they are. A reader therefore has to keep the buffer together with the directory and check
 * each entry's range before using it.
 */
#include "zivudid/component/VolumeImaging/HVolumeRenderEnginePodConfig.h"

namespace {
// Keeps the low 32 bits of the value; the four bytes must already exist in the vector.
void PutLE32At(std::vector<uint8_t>& v, size_t at, int64_t value) {
  const auto u = static_cast<uint32_t>(value);
  for (size_t i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(u >> (8 * i));
}

int32_t GetLE32At(const std::vector<uint8_t>& v, size_t at) {
  // Each byte is widened to unsigned before shifting, so a top byte of 0x80 or more does not
  // overflow a signed int.
  return static_cast<int32_t>(static_cast<uint32_t>(v[at]) | static_cast<uint32_t>(v[at + 1]) << 8 |
                              static_cast<uint32_t>(v[at + 2]) << 16 | static_cast<uint32_t>(v[at + 3]) << 24);
}
}  // namespace

// Bytes 8 to 15 are not set here and stay zero from the array's initialiser.
HQualityConcernedPodPara::HQualityConcernedPodPara() {
  SetInt(0, 2);
  SetFloat(4, 1.0F);
  SetFloat(16, 1.0F);
  SetFloat(20, 1.0F);
  SetInt(24, 128);
  SetInt(28, 1024);
  for (size_t i = 0; i < 3; ++i) SetInt(32 + 4 * i, 2);
  // Twenty-one 16-byte entries fill bytes 44 to 379; their last float climbs from 0 in steps of
  // 0.05 to 1.0 at p = 20.
  for (size_t p = 0; p < 21; ++p) {
    const size_t at = 44 + 16 * p;
    SetInt(at, 5);
    SetInt(at + 4, 5);
    SetInt(at + 8, 5);
    SetFloat(at + 12, static_cast<float>(p) * 0.05F);
  }
  // The x pairs at 380 and y pairs at 444 that SampleRate reads: the second float of each is twice
  // the first.
  for (size_t l = 0; l < 3; ++l) {
    SetFloat(380 + 8 * l, 2.0F);
    SetFloat(384 + 8 * l, 4.0F);
    SetFloat(444 + 8 * l, 1.5F);
    SetFloat(448 + 8 * l, 3.0F);
  }
  // Two equal 20-byte blocks fill the gap between the x and y pairs, 404 to 443.
  for (size_t at : {size_t{404}, size_t{424}}) {
    SetInt(at, 2);
    SetFloat(at + 4, 0.05F);
    SetFloat(at + 8, 3.0F);
    SetFloat(at + 12, 1.0F);
    SetInt(at + 16, 2);
  }
}

HQualityUnConcernedPodPara::HQualityUnConcernedPodPara() {
  SetFloat(0, 20.84F);
  SetInt(4, 20);
  SetInt(8, 4);
  SetInt(12, 24000000);
  SetFloat(16, 0.1F);
  SetFloat(20, 0.01F);
  SetInt(24, 4);
  const float map[7] = {2.0F, 1.0F, 3.0F, 0.25F, 1.0F, 0.02F, 50.0F};
  for (size_t i = 0; i < 7; ++i) SetFloat(28 + 4 * i, map[i]);
  const float block[9] = {1.0F, 0.25F, 2.0F, 0.5F, 2.0F, 0.25F, 2.0F, 0.85F, 1.15F};
  // Each block is three ints and nine floats, 48 bytes, so the second starts at 56 + 48 = 104 and
  // ends at 152.
  for (size_t at : {size_t{56}, size_t{104}}) {
    SetInt(at, 50);
    SetInt(at + 4, 2);
    SetInt(at + 8, 160);
    for (size_t i = 0; i < 9; ++i) SetFloat(at + 12 + 4 * i, block[i]);
  }
  for (size_t i = 0; i < 3; ++i) SetInt(152 + 4 * i, 2);
  for (size_t t = 0; t < 3; ++t) {
    SetInt(164 + 12 * t, 50);
    SetInt(168 + 12 * t, 2);
    SetInt(172 + 12 * t, 160);
  }
  SetInt(200, 2);
  SetFloat(204, 1.0F);
  SetFloat(208, 0.5F);
  const uint32_t colours[4] = {0xA5FF0000U, 0xA50000FFU, 0xA0808080U, 0xA5FFDE00U};
  // These values exceed INT32_MAX; SetInt takes 64 bits and stores the low 32, so the bit pattern
  // survives, though Int reads it back as negative.
  for (size_t i = 0; i < 4; ++i) SetInt(212 + 4 * i, colours[i]);
  SetFloat(228, 0.5F);
  SetFloat(232, 2.0F);
  SetFloat(236, 0.6F);
  SetInt(240, 3);
  SetInt(244, 1);
}

namespace HVolumeRenderEnginePodConfig {

// Replaces out on success and leaves it untouched on failure, which covers a list with no bytes at
// all and a result too long for signed 32-bit offsets.
bool WriteEnginePodConfig(std::vector<uint8_t>& out, const std::vector<HPodItem>& items) {
  int64_t n = 0, total = 0;
  for (const HPodItem& i : items)
    if (!i.bytes.empty()) {
      ++n;
      total += static_cast<int64_t>(i.bytes.size());
    }
  if (total == 0 || 4 + kEntryBytes * n + total > INT32_MAX) return false;
  out.assign(static_cast<size_t>(4 + kEntryBytes * n + total), 0);
  PutLE32At(out, 0, n);
  // Offsets count from the start of the buffer. Two items of 600 and 96 bytes give a header of 4 +
  // 24 = 28, offsets 28 and 628, and 724 bytes in all.
  size_t entry = 4, data = static_cast<size_t>(4 + kEntryBytes * n);
  for (const HPodItem& i : items) {
    // Must skip the same items as the counting loop, or the entries would run into the data.
    if (i.bytes.empty()) continue;
    PutLE32At(out, entry, i.id);
    PutLE32At(out, entry + 4, static_cast<int64_t>(data));
    PutLE32At(out, entry + 8, static_cast<int64_t>(i.bytes.size()));
    std::memcpy(out.data() + data, i.bytes.data(), i.bytes.size());
    entry += kEntryBytes;
    data += i.bytes.size();
  }
  return true;
}

bool ParseEnginePodConfig(std::map<HItemID, HConfigItem>& directory, const std::vector<uint8_t>& bytes) {
  if (bytes.size() < 4) return false;
  const int32_t count = GetLE32At(bytes, 0);
  directory.clear();
  for (int64_t e = 0; e < count; ++e) {
    // The whole entry must fit before it is read: a count of 2 needs at least 28 bytes. A false
    // return here leaves the earlier entries in the map.
    if (4 + kEntryBytes * (e + 1) > static_cast<int64_t>(bytes.size())) return false;
    const auto at = static_cast<size_t>(4 + kEntryBytes * e);
    HConfigItem item;
    item.id = static_cast<HItemID>(GetLE32At(bytes, at));
    item.offset = GetLE32At(bytes, at + 4);
    item.size = GetLE32At(bytes, at + 8);
    // For a repeated id, emplace keeps the first entry.
    directory.emplace(item.id, item);
  }
  return true;
}

bool BuildPodItemsFromProbe(std::vector<HPodItem>& items, const HProbePodFetch& fetch) {
  items.clear();
  if (!fetch) return false;
  for (HItemID id : {ItemFreehand3DUnConcernedPara, ItemFreehand3DConcernedPara, ItemStatic3DUnConcernedPara,
                     ItemStatic3DConcernedPara, Item4DUnConcernedPara, Item4DConcernedPara}) {
    // Ids from 8 up do not depend on quality, so they take one record, fetched with quality -1.
    if (id >= ItemStatic3DUnConcernedPara) {
      std::vector<HQualityUnConcernedPodPara> one(1);
      if (fetch(id, one[0].bytes.data(), static_cast<int32_t>(one[0].kBytes), -1)) AppendPodItem(items, id, one);
    } else {
      std::vector<HQualityConcernedPodPara> five(5);
      bool all = true;
      // The fetch stands before "&& all", so all five qualities are requested even after one has
      // failed.
      for (int32_t q = 0; q < 5; ++q)
        all = fetch(id, five[static_cast<size_t>(q)].bytes.data(), static_cast<int32_t>(five[0].kBytes), q) && all;
      if (all) AppendPodItem(items, id, five);
    }
  }
  return !items.empty();
}

// A null pointer leaves out its items. freehand must point to five consecutive records, one per
// quality; the other pointers need just one.
bool BuildPodItemsFromRecords(std::vector<HPodItem>& items, const HVolumeImagingQuality* quality,
                              const HFreehand3DImagingQuality* freehand, const HVolumeRenderPodParam* render,
                              const HVolumeXYSampleRate* rates) {
  items.clear();
  if (quality) {
    // The one record is repeated so that each quality index 0 to 4 finds it: 5 * 120 = 600 bytes.
    AppendPodItem(items, ItemStatic3DImagingQuality, std::vector<HVolumeImagingQuality>(5, *quality));
    AppendPodItem(items, Item4DImagingQuality, std::vector<HVolumeImagingQuality>(5, *quality));
  }
  if (freehand) AppendPodItem(items, ItemFreehand3DImagingQuality, std::vector<HFreehand3DImagingQuality>(freehand, freehand + 5));
  // Render and rate records are looked up by mode, hence three copies, for modes 0 to 2.
  if (render) AppendPodItem(items, ItemRenderPodParam, std::vector<HVolumeRenderPodParam>(3, *render));
  if (rates) AppendPodItem(items, ItemXYSampleRate, std::vector<HVolumeXYSampleRate>(3, *rates));
  return !items.empty();
}

}  // namespace HVolumeRenderEnginePodConfig
