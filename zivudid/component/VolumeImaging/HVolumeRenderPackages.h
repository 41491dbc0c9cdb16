#pragma once
// The render setting packages of the image preset: five 336-byte slots
// (little-endian int16 fields, a 16-byte name, the texture's 288-byte block
// and a present flag), the set this system ships, and the reader the volume
// preview and its parameter area ask for the present ones. A package is
// addressed by its ordinal: the n-th present slot. Application thread only.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace VolumePackageMail {
// Asked of the image preset proxy: the five slots (op 9 answers their first
// byte); the stored slot of each capture type (op 24).
constexpr int32_t kPackages = 2221;
constexpr int32_t kFreehandDefault = 2218, kStaticDefault = 2219, kLiveDefault = 2220;
constexpr uint16_t kQueryOp = 9, kDefaultOp = 24;
}  // namespace VolumePackageMail

// One slot, decoded field by field.
struct HVolumeRenderSettingPackage {
  static constexpr int32_t kBytes = 336, kNameBytes = 16, kTextureBytes = 288, kTextureWords = kTextureBytes / 4;
  char name[kNameBytes + 1] = {};  // at most 16 bytes, always terminated
  int16_t textureIndex = 0;
  int16_t viewDirection = 0, viewRotation = 0;
  // Per cent of the scan's depth and line ranges.
  int16_t roiHeight = 0, roiWidth = 0, roiCentre = 0;
  int16_t swingType = 0, swingRange = 0, swingAngle = 0;
  // The freehand quality, also the scan quality of capture mode 0.
  int16_t freehandQuality = 0;
  int16_t splay0 = 0, quality1 = 0, splay1 = 0;
  std::array<int32_t, kTextureWords> texture{};
  int16_t present = 0;

  void Encode(uint8_t out[kBytes]) const;
  static HVolumeRenderSettingPackage Decode(const uint8_t in[kBytes]);
};

// The slots as the preset holds them.
using HVolumeRenderPackageSlots = std::array<uint8_t, 5 * HVolumeRenderSettingPackage::kBytes>;
// What this system ships: four packages in slots 0, 1, 2 and 4, slot 3
// free; the defaults are slot 0 for static 3D, 2 for 4D and 4 for
// freehand.
const HVolumeRenderPackageSlots& ShippedVolumeRenderPackages();
int32_t ShippedVolumeDefaultSlot(int32_t mailId);

// Reads the slots afresh from the preset proxy on every call.
class HVolumePresetProxy {
 public:
  struct HVolumeRenderSettingPackageListItem {
    const uint8_t* record;
  };
  static std::vector<HVolumeRenderSettingPackageListItem> GetPackageList();
  static int32_t CountPackages() { return static_cast<int32_t>(GetPackageList().size()); }
  // The ordinal's package (none outside the present ones).
  static std::optional<HVolumeRenderSettingPackage> Package(int32_t ordinal);
  static std::string PackageName(int32_t ordinal);
  // The texture record: {selected index, the 72 words of the block, 0}.
  static bool GetTextureSettings(int32_t ordinal, int32_t out[2 + HVolumeRenderSettingPackage::kTextureWords]);
  // The ordinal of the slot stored for the capture type (0 static 3D, 1
  // 4D, 2 freehand); 0 when the preset stores none.
  static int32_t GetDefaultPackageOrdinal(int32_t captureType);
};
