#include "zivudid/component/VolumeImaging/HVolumeParamRecord.h"

#include <memory>

#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/file/HDataSet.h"

namespace {

constexpr int32_t kSignatureTag = 1, kPayloadTag = 2;

bool AddWord(HElement* group, int32_t tag, int32_t value) {
  uint8_t b[4];
  PutLE32(b, static_cast<uint32_t>(value));
  return AddIntTagValue(b, 4, tag, group);
}

bool GetWord(HElement* group, int32_t tag, int32_t& value) {
  uint8_t b[4];
  if (!GetIntTagValue(b, 4, tag, group)) return false;
  value = static_cast<int32_t>(GetLE32(b));
  return true;
}

}  // namespace

HGroupElement* AddVolumeParamGroup(HElement* parent, int32_t tag) {
  if (!parent) return nullptr;
  HIntIDTag t(tag);
  auto group = std::make_unique<HGroupElement>(TAG_KIND_INT, &t);
  if (!parent->AddChild(group.get())) return nullptr;
  return group.release();
}

bool AddVolumeParamSignature(HElement* group, int32_t tag, const HVolumeParamSignature& signature,
                             const void* bytes, int32_t size) {
  if (!bytes || size != signature.payloadBytes) return false;
  HGroupElement* guarded = AddVolumeParamGroup(group, tag);
  HGroupElement* words = AddVolumeParamGroup(guarded, kSignatureTag);
  if (!words) return false;
  for (size_t i = 0; i < signature.words.size(); ++i)
    if (!AddWord(words, static_cast<int32_t>(i + 1), signature.words[i])) return false;
  return AddIntTagValue(bytes, size, kPayloadTag, guarded);
}

bool GetVolumeParamSignature(HElement* group, int32_t tag, const HVolumeParamSignature& signature, void* bytes,
                             int32_t size) {
  HGroupElement* guarded = FindIntTagGroup(group, tag);
  if (!guarded || !bytes) return false;
  bool matches = true;
  HGroupElement* words = FindIntTagGroup(guarded, kSignatureTag);
  for (size_t i = 0; i < signature.words.size(); ++i) {
    int32_t word = 0;
    if (!words || !GetWord(words, static_cast<int32_t>(i + 1), word) || word != signature.words[i]) matches = false;
  }
  const bool payload = GetIntTagValue(bytes, size, kPayloadTag, guarded);
  return matches && payload;
}

bool AddVolumeParamTriple(HElement* group, int32_t tag, const int32_t values[3]) {
  HGroupElement* triple = AddVolumeParamGroup(group, tag);
  if (!triple) return false;
  for (int32_t i = 0; i < 3; ++i)
    if (!AddWord(triple, i + 1, values[i])) return false;
  return true;
}

bool GetVolumeParamTriple(HElement* group, int32_t tag, int32_t values[3]) {
  HGroupElement* triple = FindIntTagGroup(group, tag);
  if (!triple) return false;
  bool all = true;
  for (int32_t i = 0; i < 3; ++i) all = GetWord(triple, i + 1, values[i]) && all;
  return all;
}
