#include "zivudid/component/VolumeAlgorithm/screens/HVolumeRecordStorage.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "zivudid/component/VolumeImaging/HVolumeParamRecord.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/file/HDataSet.h"

namespace {

// The setting groups' tags by set and mode.
constexpr int32_t kTextureGroupTags[2][4] = {{2, 4, 3, 5}, {8, 10, 9, 11}};
constexpr int32_t kTextureModeTag = 1, kTextureSetTag = 7, kOnFlagWord = 3;

HGroupElement* AddRecordGroup(HElement* parent, int32_t tag) {
  if (!parent) return nullptr;
  HIntIDTag t(tag);
  auto group = std::make_unique<HGroupElement>(TAG_KIND_INT, &t);
  if (!parent->AddChild(group.get())) return nullptr;
  return group.release();
}

// Adds elements to a group; ok stays true only while every one is added.
struct RecordOut {
  HElement* group;
  bool ok = true;
  void Bytes(int32_t tag, const void* bytes, int32_t n) { ok = AddIntTagValue(bytes, n, tag, group) && ok; }
  void Words(int32_t tag, const int32_t* values, int32_t n) {
    uint8_t b[4 * 64];
    for (int32_t i = 0; i < n; ++i) PutLE32(b + 4 * i, static_cast<uint32_t>(values[i]));
    Bytes(tag, b, 4 * n);
  }
  void Word(int32_t tag, int32_t value) { Words(tag, &value, 1); }
  void Floats(int32_t tag, const float* values, int32_t n) {
    int32_t bits[16];
    for (int32_t i = 0; i < n; ++i) std::memcpy(&bits[i], &values[i], 4);
    Words(tag, bits, n);
  }
  void Flag(int32_t tag, bool value) {
    const uint8_t b = value ? 1 : 0;
    Bytes(tag, &b, 1);
  }
};

// Reads elements of exactly their size; all stays true while every one
// asked for was there.
struct RecordIn {
  HElement* group;
  bool all = true;
  bool Bytes(int32_t tag, void* out, int32_t n) {
    HElement* e = group->FindChild(HIntIDTag(tag));
    const bool there = e && !e->IsGroup() && !e->IsIndex() && e->GetLength() == static_cast<uint32_t>(n);
    if (there) static_cast<HSingleElement*>(e)->CopyValue(out);
    all = there && all;
    return there;
  }
  bool Words(int32_t tag, int32_t* values, int32_t n) {
    uint8_t b[4 * 64];
    if (n > 64 || !Bytes(tag, b, 4 * n)) return false;
    for (int32_t i = 0; i < n; ++i) values[i] = static_cast<int32_t>(GetLE32(b + 4 * i));
    return true;
  }
  void Word(int32_t tag, int32_t& value) { Words(tag, &value, 1); }
  bool Floats(int32_t tag, float* values, int32_t n) {
    int32_t bits[16];
    if (n > 16 || !Words(tag, bits, n)) return false;
    for (int32_t i = 0; i < n; ++i) std::memcpy(&values[i], &bits[i], 4);
    return true;
  }
  void Flag(int32_t tag, bool& value) {
    uint8_t b = 0;
    if (Bytes(tag, &b, 1)) value = b != 0;
  }
};

void PutRoi(RecordOut& out, int32_t tag, const HVolumeRoi& roi) {
  const float v[8] = {roi.scan.left, roi.scan.top, roi.scan.right, roi.scan.bottom,
                      roi.box.left,  roi.box.top,  roi.box.right,  roi.box.bottom};
  out.Floats(tag, v, 8);
}

void GetRoi(RecordIn& in, int32_t tag, HVolumeRoi& roi) {
  float v[8];
  if (!in.Floats(tag, v, 8)) return;
  roi.scan = {v[0], v[1], v[2], v[3]};
  roi.box = {v[4], v[5], v[6], v[7]};
}

}  // namespace

void HVolumeRenderParaRec::SetColourTable(const uint32_t* entries, int32_t count) {
  colourCount = std::clamp(count, 0, kColourEntries);
  std::fill(std::begin(colourTable), std::end(colourTable), 0u);
  if (entries) std::copy(entries, entries + colourCount, colourTable);
  const uint32_t last = colourCount > 0 ? colourTable[colourCount - 1] : 0u;
  lastColour[0] = static_cast<int32_t>(last & 0xFFFF);
  lastColour[1] = static_cast<int32_t>(last >> 16);
}

bool WriteTextureRecord(const HVolumeTextureRecord& record, HElement* parent, int32_t tag) {
  HGroupElement* group = AddRecordGroup(parent, tag);
  if (!group) return false;
  RecordOut out{group};
  out.Word(kTextureModeTag, record.mode);
  out.Word(kTextureSetTag, record.set);
  for (int32_t set = 0; set < 2; ++set)
    for (int32_t mode = 0; mode < 4; ++mode) {
      HGroupElement* g = AddRecordGroup(group, kTextureGroupTags[set][mode]);
      if (!g) return false;
      RecordOut words{g};
      const int32_t* w = record.groups[set * 4 + mode];
      for (int32_t i = 0; i < HVolumeTextureRecord::kWords; ++i) {
        if (i == kOnFlagWord)
          words.Flag(i + 1, (w[i] & 0xFF) != 0);
        else
          words.Word(i + 1, w[i]);
      }
      out.ok = words.ok && out.ok;
    }
  return out.ok;
}

bool ReadTextureRecord(HVolumeTextureRecord& record, HElement* parent, int32_t tag) {
  HGroupElement* group = parent ? FindIntTagGroup(parent, tag) : nullptr;
  if (!group) return false;
  RecordIn in{group};
  in.Word(kTextureModeTag, record.mode);
  bool needed = in.all;
  RecordIn optional{group};
  optional.Word(kTextureSetTag, record.set);
  for (int32_t set = 0; set < 2; ++set)
    for (int32_t mode = 0; mode < 4; ++mode) {
      HGroupElement* g = FindIntTagGroup(group, kTextureGroupTags[set][mode]);
      RecordIn words{g};
      if (g) {
        int32_t* w = record.groups[set * 4 + mode];
        for (int32_t i = 0; i < HVolumeTextureRecord::kWords; ++i) {
          if (i == kOnFlagWord) {
            uint8_t b = 0;
            if (words.Bytes(i + 1, &b, 1)) w[i] = b != 0 ? 1 : 0;
          } else {
            words.Word(i + 1, w[i]);
          }
        }
      }
      if (set == 0) needed = needed && g && words.all;
    }
  return needed;
}

bool WriteRenderParaRec(const HVolumeRenderParaRec& r, HElement* parent, int32_t tag) {
  HGroupElement* group = AddRecordGroup(parent, tag);
  if (!group) return false;
  RecordOut out{group};
  out.Word(1, r.sweepType);
  out.Word(2, r.sweepRange);
  out.Word(3, r.sweepAngle);
  out.Word(4, r.freehandQuality);
  PutRoi(out, 5, r.roi);
  out.Word(6, r.unusedWord);
  out.Floats(7, r.voi, 6);
  const uint8_t valid[4] = {r.valid[0], r.valid[1], r.valid[2], r.valid[3]};
  out.Bytes(8, valid, 4);
  int32_t rects[16];
  for (size_t i = 0; i < 4; ++i) {
    rects[4 * i] = r.rects[i].left;
    rects[4 * i + 1] = r.rects[i].top;
    rects[4 * i + 2] = r.rects[i].right;
    rects[4 * i + 3] = r.rects[i].bottom;
  }
  out.Words(9, rects, 16);
  out.Word(11, r.zoom);
  out.ok = WriteTextureRecord(r.texture, group, 10) && out.ok;
  const int32_t size[3] = {r.sceneSize.width, r.sceneSize.height, r.sceneSize.level};
  out.ok = AddVolumeParamTriple(group, 12, size) && out.ok;
  for (int32_t i = 0; i < 3; ++i) out.Floats(13 + i, r.coordinates[i], 6);
  out.Flag(16, r.sectionColourOn);
  out.Word(17, r.sectionMap);
  out.Word(18, r.colourCount);
  out.Words(19, reinterpret_cast<const int32_t*>(r.colourTable), HVolumeRenderParaRec::kColourEntries);
  out.Word(20, r.lastColour[0]);
  out.Word(21, r.lastColour[1]);
  out.Flag(22, r.adjustingVoi);
  out.Word(23, r.layoutSelect);
  out.Word(24, r.renderSelect);
  out.Word(25, r.sliceMarkStyle);
  out.Flag(26, r.showSliceMark);
  out.Word(27, r.viewRotation);
  out.Word(29, r.initialRotation);
  out.Word(28, r.viewDirection);
  out.Floats(30, r.camber, 3);
  out.Floats(31, r.curver, 3);
  return out.ok;
}

bool ReadRenderParaRec(HVolumeRenderParaRec& r, HElement* parent, int32_t tag) {
  HGroupElement* group = parent ? FindIntTagGroup(parent, tag) : nullptr;
  if (!group) return false;
  RecordIn in{group};
  in.Word(1, r.sweepType);
  in.Word(2, r.sweepRange);
  in.Word(3, r.sweepAngle);
  in.Word(4, r.freehandQuality);
  GetRoi(in, 5, r.roi);
  in.Word(6, r.unusedWord);
  in.Floats(7, r.voi, 6);
  uint8_t valid[4];
  if (in.Bytes(8, valid, 4))
    for (size_t i = 0; i < 4; ++i) r.valid[i] = valid[i] != 0;
  int32_t rects[16];
  if (in.Words(9, rects, 16))
    for (size_t i = 0; i < 4; ++i) r.rects[i] = HRect(rects[4 * i], rects[4 * i + 1], rects[4 * i + 2], rects[4 * i + 3]);
  in.Word(11, r.zoom);
  in.all = ReadTextureRecord(r.texture, group, 10) && in.all;
  int32_t size[3] = {r.sceneSize.width, r.sceneSize.height, r.sceneSize.level};
  in.all = GetVolumeParamTriple(group, 12, size) && in.all;
  r.sceneSize = {size[0], size[1], size[2]};
  for (int32_t i = 0; i < 3; ++i) in.Floats(13 + i, r.coordinates[i], 6);
  in.Flag(16, r.sectionColourOn);
  in.Word(17, r.sectionMap);
  in.Word(18, r.colourCount);
  // A count from a file never reaches past the table.
  r.colourCount = std::clamp(r.colourCount, 0, HVolumeRenderParaRec::kColourEntries);
  in.Words(19, reinterpret_cast<int32_t*>(r.colourTable), HVolumeRenderParaRec::kColourEntries);
  in.Word(20, r.lastColour[0]);
  in.Word(21, r.lastColour[1]);
  in.Flag(22, r.adjustingVoi);
  in.Word(23, r.layoutSelect);
  in.Word(24, r.renderSelect);
  in.Word(25, r.sliceMarkStyle);
  in.Flag(26, r.showSliceMark);
  in.Word(27, r.viewRotation);
  in.Word(29, r.initialRotation);
  in.Word(28, r.viewDirection);
  const bool needed = in.all;
  in.Floats(30, r.camber, 3);
  in.Floats(31, r.curver, 3);
  return needed;
}

bool WriteImgParaRec(const HVolumeImgParaRec& r, HElement* parent, int32_t tag) {
  using namespace VolumeParamSignatures;
  HGroupElement* group = AddRecordGroup(parent, tag);
  if (!group) return false;
  RecordOut out{group};
  constexpr int32_t n = HVolumeImgParaRec::kArrayBytes;
  out.Floats(1, &r.frontEndVolume, 1);
  out.Word(2, r.capturedSplay);
  out.Word(3, r.capturedQuality);
  out.ok = AddVolumeParamSignature(group, 4, kVoiBox, r.arrays[0], n) && out.ok;
  HGroupElement* five = AddRecordGroup(group, 5);
  out.ok = five && out.ok;
  for (int32_t i = 0; five && i < 5; ++i)
    out.ok = AddVolumeParamSignature(five, i + 1, kCoordinateSystem, r.arrays[1 + i], n) && out.ok;
  out.ok = AddVolumeParamSignature(group, 6, kThirtyWords, r.arrays[6], n) && out.ok;
  out.Word(7, r.dataCaptureMode);
  out.Word(8, r.value2155);
  out.Word(9, r.value2156);
  out.Floats(10, &r.value2164, 1);
  out.Floats(11, &r.modeFloats[0], 1);
  out.Floats(12, &r.modeFloats[1], 1);
  out.Words(18, r.sampleRange, 2);
  out.Words(15, r.pair2001, 2);
  out.ok = AddVolumeParamSignature(group, 16, kEightByFive, r.block, HVolumeImgParaRec::kBlockBytes) && out.ok;
  return out.ok;
}

bool ReadImgParaRec(HVolumeImgParaRec& r, HElement* parent, int32_t tag) {
  using namespace VolumeParamSignatures;
  HGroupElement* group = parent ? FindIntTagGroup(parent, tag) : nullptr;
  if (!group) return false;
  RecordIn in{group};
  constexpr int32_t n = HVolumeImgParaRec::kArrayBytes;
  in.Floats(1, &r.frontEndVolume, 1);
  in.Word(2, r.capturedSplay);
  in.Word(3, r.capturedQuality);
  in.all = GetVolumeParamSignature(group, 4, kVoiBox, r.arrays[0], n) && in.all;
  HGroupElement* five = FindIntTagGroup(group, 5);
  in.all = five && in.all;
  for (int32_t i = 0; five && i < 5; ++i)
    in.all = GetVolumeParamSignature(five, i + 1, kCoordinateSystem, r.arrays[1 + i], n) && in.all;
  in.all = GetVolumeParamSignature(group, 6, kThirtyWords, r.arrays[6], n) && in.all;
  in.Word(7, r.dataCaptureMode);
  in.Word(8, r.value2155);
  in.Word(9, r.value2156);
  in.Floats(10, &r.value2164, 1);
  in.Floats(11, &r.modeFloats[0], 1);
  in.Floats(12, &r.modeFloats[1], 1);
  in.Words(18, r.sampleRange, 2);
  in.Words(15, r.pair2001, 2);
  in.all = GetVolumeParamSignature(group, 16, kEightByFive, r.block, HVolumeImgParaRec::kBlockBytes) && in.all;
  return in.all;
}
