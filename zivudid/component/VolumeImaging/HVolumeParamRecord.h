#pragma once
// Volume parameter records in a tagged data set: arrays guarded by a
// signature (a group with the caller's tag whose child 1 is a group of
// 4-byte words tagged 1 to n, the signature, and whose child 2 holds the
// array's bytes), and plain triples of 32-bit integers (tags 1 to 3). All
// numbers little-endian.
#include <cstdint>
#include <initializer_list>
#include <span>

class HElement;

struct HVolumeParamSignature {
  std::span<const int32_t> words;
  int32_t payloadBytes;
};
namespace VolumeParamSignatures {
inline constexpr int32_t kCoordinates[] = {30, 0, 1, 2, 3};
inline constexpr int32_t kVoi[] = {30, 0, 3, 2};
inline constexpr int32_t kThirty[] = {30};
inline constexpr int32_t kEightFive[] = {8, 5};
inline constexpr HVolumeParamSignature kCoordinateSystem{kCoordinates, 120};
inline constexpr HVolumeParamSignature kVoiBox{kVoi, 120};
inline constexpr HVolumeParamSignature kThirtyWords{kThirty, 120};
inline constexpr HVolumeParamSignature kEightByFive{kEightFive, 32};
}  // namespace VolumeParamSignatures

// True only when every element was added; the payload must have the
// signature's size.
bool AddVolumeParamSignature(HElement* group, int32_t tag, const HVolumeParamSignature& signature,
                             const void* bytes, int32_t size);
// True only when the group, every signature word and the payload are there
// and every word matches. A payload that is there is copied into bytes
// (also when the signature differs); a missing group leaves bytes as they
// were.
bool GetVolumeParamSignature(HElement* group, int32_t tag, const HVolumeParamSignature& signature, void* bytes,
                             int32_t size);
bool AddVolumeParamTriple(HElement* group, int32_t tag, const int32_t values[3]);
// A new group with the tag under the parent; null (nothing added) when the
// parent has none or refuses it.
class HGroupElement;
HGroupElement* AddVolumeParamGroup(HElement* parent, int32_t tag);
// All three present, else false (values keep what was read).
bool GetVolumeParamTriple(HElement* group, int32_t tag, int32_t values[3]);
