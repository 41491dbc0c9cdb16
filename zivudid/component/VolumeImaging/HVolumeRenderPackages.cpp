/*
 * Converts render setting packages to and from their 336-byte slots, builds the shipped set, and
 * answers questions about the packages held by the image preset proxy. Encode and Decode use the
 * same field offsets, so a record keeps its values both ways. The readers start from
 * GetPackageList, which asks the proxy by mail for the address of the slots and lists the present
 * ones; the position in that list is the ordinal. Stored defaults are slot numbers instead, and
 * GetDefaultPackageOrdinal converts them.
 */
#include "zivudid/component/VolumeImaging/HVolumeRenderPackages.h"

#include <algorithm>
#include <cstring>

#include "src/kernel/HObject.h"
#include "zivudid/component/VolumeImaging/HVolumeParameter.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {
using Package = HVolumeRenderSettingPackage;
constexpr int32_t kSlots = 5;

// Field offsets of a slot.
enum : int32_t {
  // The thirteen 16-bit fields run without a gap from byte 16 to 41, which lets the loops in
  // Encode and Decode step by two. The texture starts at 44, a multiple of four, and its 288 bytes
  // end at 332, where the present flag follows.
  kName = 0, kTextureIndex = 16, kDirection = 18, kRotation = 20, kRoiHeight = 22, kRoiWidth = 24, kRoiCentre = 26,
  kSwingType = 28, kSwingRange = 30, kSwingAngle = 32, kQuality0 = 34, kSplay0 = 36, kQuality1 = 38, kSplay1 = 40,
  kTexture = 44, kPresent = 332
};

void Put16(uint8_t* base, int32_t at, int16_t v) { PutLE16(base + at, static_cast<uint16_t>(v)); }
int16_t Get16(const uint8_t* base, int32_t at) { return static_cast<int16_t>(GetLE16(base + at)); }

// {name, texture mode, direction, rotation, ROI height, width, centre,
// swing type, range, angle, quality, splay 0, quality 1, splay 1, the
// texture's two surface settings}.
struct Authored {
  const char* name;
  int16_t fields[13];
  int32_t surface[2];
};
Package Make(const Authored& a) {
  Package p;
  // strncpy adds no terminator when the name fills all 16 bytes, as "Small Parts Deep" does; the
  // 17th byte, zero from the initialiser, ends it.
  std::strncpy(p.name, a.name, Package::kNameBytes);
  // The order here must match the columns of the authored rows; two swapped entries would still
  // compile and exchange two settings.
  int16_t* f[] = {&p.textureIndex, &p.viewDirection, &p.viewRotation, &p.roiHeight, &p.roiWidth,
                  &p.roiCentre,    &p.swingType,     &p.swingRange,   &p.swingAngle, &p.freehandQuality,
                  &p.splay0,       &p.quality1,      &p.splay1};
  for (int32_t i = 0; i < 13; ++i) *f[i] = a.fields[i];
  // Every group of nine words: the two surface settings, the texture value
  // and the levels M, A, B and C (per cent); the levels are never zero.
  for (int32_t g = 0; g < 8; ++g) {
    // Eight groups of nine make up the 72 words. Words 3 and 4 of each group are not set and stay
    // zero.
    int32_t* w = p.texture.data() + g * 9;
    w[0] = a.surface[0];
    w[1] = a.surface[1];
    w[2] = 10;
    w[5] = 50;
    w[6] = 43;
    w[7] = 100;
    w[8] = 70;
  }
  p.present = 1;
  return p;
}
}  // namespace

void Package::Encode(uint8_t out[kBytes]) const {
  // Clearing first leaves zeros in the unused name bytes, in bytes 42 and 43 and in the last two,
  // so equal packages give equal records.
  std::memset(out, 0, kBytes);
  std::memcpy(out + kName, name, strnlen(name, kNameBytes));
  const int16_t fields[] = {textureIndex, viewDirection, viewRotation, roiHeight, roiWidth,   roiCentre, swingType,
                            swingRange,   swingAngle,    freehandQuality, splay0, quality1, splay1};
  for (int32_t i = 0; i < 13; ++i) Put16(out, kTextureIndex + 2 * i, fields[i]);
  for (int32_t i = 0; i < kTextureWords; ++i) PutLE32(out + kTexture + 4 * i, static_cast<uint32_t>(texture[size_t(i)]));
  Put16(out, kPresent, present);
}

Package Package::Decode(const uint8_t in[kBytes]) {
  Package p;
  // A full 16-byte name has no terminator of its own.
  std::memcpy(p.name, in + kName, kNameBytes);
  p.name[kNameBytes] = '\0';
  int16_t* fields[] = {&p.textureIndex, &p.viewDirection, &p.viewRotation, &p.roiHeight, &p.roiWidth,
                       &p.roiCentre,    &p.swingType,     &p.swingRange,   &p.swingAngle, &p.freehandQuality,
                       &p.splay0,       &p.quality1,      &p.splay1};
  for (int32_t i = 0; i < 13; ++i) *fields[i] = Get16(in, kTextureIndex + 2 * i);
  for (int32_t i = 0; i < kTextureWords; ++i)
    p.texture[size_t(i)] = static_cast<int32_t>(GetLE32(in + kTexture + 4 * i));
  p.present = Get16(in, kPresent);
  return p;
}

const HVolumeRenderPackageSlots& ShippedVolumeRenderPackages() {
  static const HVolumeRenderPackageSlots slots = [] {
    // The slots start out zeroed, so slot 3, which is not written below, reads as not present.
    HVolumeRenderPackageSlots s{};
    const Authored authored[] = {
        {"Abdomen", {0, 3, 0, 60, 70, 50, 0, 100, 30, 2, 45, 2, 45}, {50, 50}},
        {"Heart", {1, 3, 90, 50, 50, 40, 0, 80, 30, 3, 30, 1, 30}, {40, 60}},
        {"Fetus", {0, 2, 0, 70, 70, 55, 1, 120, 45, 2, 60, 2, 45}, {60, 45}},
        {"Small Parts Deep", {3, 3, 0, 40, 60, 70, 1, 60, 20, 4, 25, 3, 25}, {35, 70}},
    };
    const int32_t slotOf[] = {0, 1, 2, 4};
    for (int32_t i = 0; i < 4; ++i) Make(authored[i]).Encode(s.data() + slotOf[i] * Package::kBytes);
    return s;
  }();
  return slots;
}

// The answer is a slot, not an ordinal: with the shipped set, slot 4 is ordinal 3, because slot 3
// is free. An unknown mail gives -1.
int32_t ShippedVolumeDefaultSlot(int32_t mailId) {
  switch (mailId) {
    case VolumePackageMail::kStaticDefault: return 0;
    case VolumePackageMail::kLiveDefault: return 2;
    case VolumePackageMail::kFreehandDefault: return 4;
    default: return -1;
  }
}

std::vector<HVolumePresetProxy::HVolumeRenderSettingPackageListItem> HVolumePresetProxy::GetPackageList() {
  std::vector<HVolumeRenderSettingPackageListItem> list;
  HObject asker;
  if (!FindObjectById(kVolumeParaPeers.presetProxy)) return list;
  const auto* slots = reinterpret_cast<const uint8_t*>(
      asker.SendMail(kVolumeParaPeers.presetProxy, VolumePackageMail::kPackages, VolumePackageMail::kQueryOp, 0));
  if (!slots) return list;
  for (int32_t i = 0; i < kSlots; ++i) {
    const uint8_t* r = slots + i * Package::kBytes;
    // The item keeps an address inside the proxy's slots, not a copy, so it is good only as long
    // as those slots stay in place.
    if (Get16(r, kPresent) != 0) list.push_back({r});
  }
  return list;
}

std::optional<HVolumeRenderSettingPackage> HVolumePresetProxy::Package(int32_t ordinal) {
  const auto list = GetPackageList();
  if (ordinal < 0 || ordinal >= static_cast<int32_t>(list.size())) return std::nullopt;
  return HVolumeRenderSettingPackage::Decode(list[size_t(ordinal)].record);
}

std::string HVolumePresetProxy::PackageName(int32_t ordinal) {
  const auto p = Package(ordinal);
  return p ? std::string(p->name) : std::string();
}

// The caller provides 74 words: the index, the 72 texture words and a closing 0. On false they are
// left untouched.
bool HVolumePresetProxy::GetTextureSettings(int32_t ordinal, int32_t out[2 + Package::kTextureWords]) {
  const auto p = Package(ordinal);
  if (!p) return false;
  out[0] = p->textureIndex;
  std::copy(p->texture.begin(), p->texture.end(), out + 1);
  out[1 + Package::kTextureWords] = 0;
  return true;
}

int32_t HVolumePresetProxy::GetDefaultPackageOrdinal(int32_t captureType) {
  // Indexed by capture type, so the order has to stay static, live, freehand.
  static constexpr int32_t kMails[] = {VolumePackageMail::kStaticDefault, VolumePackageMail::kLiveDefault,
                                       VolumePackageMail::kFreehandDefault};
  if (captureType < 0 || captureType > 2) return 0;
  HObject asker;
  if (!FindObjectById(kVolumeParaPeers.presetProxy)) return 0;
  const auto slot = static_cast<int32_t>(
      asker.SendMail(kVolumeParaPeers.presetProxy, kMails[captureType], VolumePackageMail::kDefaultOp, 0));
  const auto* slots = reinterpret_cast<const uint8_t*>(
      asker.SendMail(kVolumeParaPeers.presetProxy, VolumePackageMail::kPackages, VolumePackageMail::kQueryOp, 0));
  const auto list = GetPackageList();
  if (!slots || list.empty()) return 0;
  int32_t ordinal = 0;
  // Counts the present slots before the stored one. With slots 0, 1, 2 and 4 present, slot 4 gives
  // 3; the free slot 3 also gives 3, the next present package. The subtraction relies on the list
  // and this query getting the same base address.
  for (const auto& item : list)
    if ((item.record - slots) / Package::kBytes < slot) ++ordinal;
  // A slot past the last present one names the last.
  return std::min(ordinal, static_cast<int32_t>(list.size()) - 1);
}
