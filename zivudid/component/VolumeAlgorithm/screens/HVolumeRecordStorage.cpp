/*
 * Turns the volume image's texture, render and capture records into tagged groups and back. One
 * field list per record is a template run with either RecordOut or RecordIn, so both directions
 * share the same tags and sizes, and a field added to a list is written and read alike. The write
 * and read functions make or find the group, run the list and return the flag it gathered.
 * HVolumeFileRecords carries whole records between a render image and its file, with the scene's
 * bytes beside them.
 */
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeRecordStorage.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "zivudid/component/VolumeImaging/HVolumeParamRecord.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/file/HDataSet.h"

namespace {

// The setting groups' tags by set and mode.
constexpr int32_t kTextureGroupTags[2][4] = {{2, 4, 3, 5}, {8, 10, 9, 11}};
// Mode and set share the numbering of the setting groups, so a new tag here must avoid 1 to 5 and
// 7 to 11. kOnFlagWord is the word's index; its element has tag 4.
constexpr int32_t kTextureModeTag = 1, kTextureSetTag = 7, kOnFlagWord = 3;

// Adds elements to a group; ok stays true only while every one is added.
// Its calls match RecordIn's, so one list of a record's fields writes it and
// reads it.
struct RecordOut {
  HElement* group;
  bool ok = true;
  // The element is added before Take sees its result, so one failure does not keep the later
  // fields from being written.
  void Take(bool added) { ok = added && ok; }
  void Bytes(int32_t tag, const void* bytes, int32_t n) { Take(AddIntTagValue(bytes, n, tag, group)); }
  void Words(int32_t tag, const int32_t* values, int32_t n) {
    // Room for 64 words, so n must not exceed that; Floats has room for 16.
    uint8_t b[4 * 64];
    for (int32_t i = 0; i < n; ++i) PutLE32(b + 4 * i, static_cast<uint32_t>(values[i]));
    Bytes(tag, b, 4 * n);
  }
  void Word(int32_t tag, int32_t value) { Words(tag, &value, 1); }
  void Floats(int32_t tag, const float* values, int32_t n) {
    int32_t bits[16];
    // The bits go out unchanged, so a float comes back exactly: 1.0F is the word 0x3F800000,
    // stored as the bytes 00 00 80 3F.
    for (int32_t i = 0; i < n; ++i) std::memcpy(&bits[i], &values[i], 4);
    Words(tag, bits, n);
  }
  void Flag(int32_t tag, bool value) {
    const uint8_t b = value ? 1 : 0;
    Bytes(tag, &b, 1);
  }
  void Flags(int32_t tag, const std::array<bool, 4>& values) {
    const uint8_t b[4] = {values[0], values[1], values[2], values[3]};
    Bytes(tag, b, 4);
  }
  void Roi(int32_t tag, const HVolumeRoi& roi) {
    const float v[8] = {roi.scan.left, roi.scan.top, roi.scan.right, roi.scan.bottom,
                        roi.box.left,  roi.box.top,  roi.box.right,  roi.box.bottom};
    Floats(tag, v, 8);
  }
  void Rects(int32_t tag, const std::array<HRect, 4>& rects) {
    int32_t v[16];
    for (size_t i = 0; i < 4; ++i) {
      v[4 * i] = rects[i].left, v[4 * i + 1] = rects[i].top;
      v[4 * i + 2] = rects[i].right, v[4 * i + 3] = rects[i].bottom;
    }
    Words(tag, v, 16);
  }
  void Triple(int32_t tag, const IVolumeSceneModelInterface::HSceneRenderWidesweep& size) {
    const int32_t v[3] = {size.width, size.height, size.level};
    Take(AddVolumeParamTriple(group, tag, v));
  }
  void Texture(int32_t tag, const HVolumeTextureRecord& texture) { Take(WriteTextureRecord(texture, group, tag)); }
  void Signed(int32_t tag, const HVolumeParamSignature& signature, const uint8_t* bytes, int32_t n) {
    Take(AddVolumeParamSignature(group, tag, signature, bytes, n));
  }
  // A group of its own.
  RecordOut Sub(int32_t tag) {
    HGroupElement* g = AddVolumeParamGroup(group, tag);
    Take(g != nullptr);
    // The sub-record counts its own failures from here on, so its user has to Join it once it is
    // filled. With no group made, the pointer is null and nothing may be added through it.
    return RecordOut{g, g != nullptr};
  }
  void Join(const RecordOut& sub) { Take(sub.ok); }
  // The texture's on flag: one byte of the word.
  void OnFlag(int32_t tag, int32_t word) { Flag(tag, (word & 0xFF) != 0); }
  // Fields a reader may go without; written as any other.
  template <typename F>
  void Spare(F fields) {
    // A failed write still counts here; only RecordIn forgives a missing field.
    fields();
  }
};

// Reads elements of exactly their size; all stays true while every one
// asked for was there.
struct RecordIn {
  HElement* group;
  bool all = true;
  void Take(bool read) { all = read && all; }
  bool Bytes(int32_t tag, void* out, int32_t n) {
    HElement* e = group ? group->FindChild(HIntIDTag(tag)) : nullptr;
    // The kind is checked before the cast to a single element, and the length before the copy, as
    // CopyValue is given no size. An element of another length counts as missing and leaves out as
    // it was.
    const bool there = e && !e->IsGroup() && !e->IsIndex() && e->GetLength() == static_cast<uint32_t>(n);
    if (there) static_cast<HSingleElement*>(e)->CopyValue(out);
    Take(there);
    return there;
  }
  bool Words(int32_t tag, int32_t* values, int32_t n) {
    uint8_t b[4 * 64];
    // The bytes go through a buffer first, so the values stay untouched unless the whole element
    // was there.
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
  void Flags(int32_t tag, std::array<bool, 4>& values) {
    uint8_t b[4];
    if (Bytes(tag, b, 4))
      for (size_t i = 0; i < 4; ++i) values[i] = b[i] != 0;
  }
  void Roi(int32_t tag, HVolumeRoi& roi) {
    float v[8];
    if (!Floats(tag, v, 8)) return;
    roi.scan = {v[0], v[1], v[2], v[3]};
    roi.box = {v[4], v[5], v[6], v[7]};
  }
  void Rects(int32_t tag, std::array<HRect, 4>& rects) {
    int32_t v[16];
    if (Words(tag, v, 16))
      for (size_t i = 0; i < 4; ++i) rects[i] = HRect(v[4 * i], v[4 * i + 1], v[4 * i + 2], v[4 * i + 3]);
  }
  void Triple(int32_t tag, IVolumeSceneModelInterface::HSceneRenderWidesweep& size) {
    // Starts from the held size because v is copied back whether or not the read succeeds.
    int32_t v[3] = {size.width, size.height, size.level};
    Take(group && GetVolumeParamTriple(group, tag, v));
    size = {v[0], v[1], v[2]};
  }
  void Texture(int32_t tag, HVolumeTextureRecord& texture) { Take(ReadTextureRecord(texture, group, tag)); }
  void Signed(int32_t tag, const HVolumeParamSignature& signature, uint8_t* bytes, int32_t n) {
    Take(group && GetVolumeParamSignature(group, tag, signature, bytes, n));
  }
  RecordIn Sub(int32_t tag) {
    HGroupElement* g = group ? FindIntTagGroup(group, tag) : nullptr;
    Take(g != nullptr);
    // A missing group gives a reader without a group; its Bytes then finds nothing.
    return RecordIn{g, g != nullptr};
  }
  void Join(const RecordIn& sub) { Take(sub.all); }
  void OnFlag(int32_t tag, int32_t& word) {
    uint8_t b = 0;
    if (Bytes(tag, &b, 1)) word = b != 0 ? 1 : 0;
  }
  // Read when there; their absence does not count.
  template <typename F>
  void Spare(F fields) {
    // Puts back the earlier state, not true: a needed field missed before the spare ones still
    // makes the read false, while a missing spare one changes nothing. Spare values that are found
    // are kept.
    const bool before = all;
    fields();
    all = before;
  }
};

// The render record's fields in their written order; Rec is const when
// writing.
template <typename Io, typename Rec>
void RenderFields(Io& io, Rec& r) {
  // Reading finds each field by its tag, so the calls need not follow the tag numbers (11 comes
  // before 10, 29 before 28). A tag's number and size must stay, or records already written no
  // longer read as complete.
  io.Word(1, r.sweepType);
  io.Word(2, r.sweepRange);
  io.Word(3, r.sweepAngle);
  io.Word(4, r.freehandQuality);
  io.Roi(5, r.roi);
  // Needed on a read like its neighbours: a record written without it would read as incomplete.
  io.Word(6, r.unusedWord);
  io.Floats(7, r.voi, 6);
  io.Flags(8, r.valid);
  io.Rects(9, r.rects);
  io.Word(11, r.zoom);
  io.Texture(10, r.texture);
  io.Triple(12, r.sceneSize);
  for (int32_t i = 0; i < 3; ++i) io.Floats(13 + i, r.coordinates[i], 6);
  io.Flag(16, r.sectionColourOn);
  io.Word(17, r.sectionMap);
  io.Word(18, r.colourCount);
  io.Bytes(19, r.colourTable, HVolumeRenderParaRec::kColourBytes);
  io.Word(20, r.lastColour[0]);
  io.Word(21, r.lastColour[1]);
  io.Flag(22, r.adjustingVoi);
  io.Word(23, r.layoutSelect);
  io.Word(24, r.renderSelect);
  io.Word(25, r.sliceMarkStyle);
  io.Flag(26, r.showSliceMark);
  io.Word(27, r.viewRotation);
  io.Word(29, r.initialRotation);
  io.Word(28, r.viewDirection);
  // The VOI's two points are read when there.
  io.Spare([&] {
    io.Floats(30, r.camber, 3);
    io.Floats(31, r.curver, 3);
  });
}

// The texture block: the mode, the set and set 0's groups are needed; the
// set and set 1's groups are read when there.
template <typename Io, typename Rec>
void TextureFields(Io& io, Rec& r) {
  io.Word(kTextureModeTag, r.mode);
  io.Spare([&] { io.Word(kTextureSetTag, r.set); });
  for (int32_t set = 0; set < 2; ++set)
    for (int32_t mode = 0; mode < 4; ++mode) {
      const auto group = [&] {
        auto g = io.Sub(kTextureGroupTags[set][mode]);
        // The groups lie flat, set after set: set 1 with mode 2 is groups[6] and is stored under
        // tag 9.
        auto& w = r.groups[set * 4 + mode];
        // Word i goes under tag i + 1. The group is tested on each pass, so a missing one leaves
        // the record's nine words as they were.
        for (int32_t i = 0; g.group && i < HVolumeTextureRecord::kWords; ++i) {
          if (i == kOnFlagWord)
            g.OnFlag(i + 1, w[i]);
          else
            g.Word(i + 1, w[i]);
        }
        io.Join(g);
      };
      // For set 1 the whole group is spare, so a word missing inside it is forgiven too. In set 0
      // one missing word makes the read false.
      if (set == 0)
        group();
      else
        io.Spare(group);
    }
}

// The B values follow the image record's own, in B's own form.
constexpr int32_t kBRecordTag = 17, kHandRangesTag = 19;

template <typename Io, typename Rec>
void ImageFields(Io& io, Rec& r) {
  using namespace VolumeParamSignatures;
  constexpr int32_t n = HVolumeImgParaRec::kArrayBytes;
  io.Floats(1, &r.frontEndVolume, 1);
  io.Word(2, r.capturedSplay);
  io.Word(3, r.capturedQuality);
  io.Signed(4, kVoiBox, r.arrays[0], n);
  auto five = io.Sub(5);
  // The seven arrays are spread over three tags: arrays[0] under 4, arrays[1] to arrays[5] in this
  // group under its own tags 1 to 5, and arrays[6] under 6.
  for (int32_t i = 0; five.group && i < 5; ++i) five.Signed(i + 1, kCoordinateSystem, r.arrays[1 + i], n);
  io.Join(five);
  io.Signed(6, kThirtyWords, r.arrays[6], n);
  io.Word(7, r.dataCaptureMode);
  io.Word(8, r.value2155);
  io.Word(9, r.value2156);
  io.Floats(10, &r.value2164, 1);
  io.Floats(11, &r.modeFloats[0], 1);
  io.Floats(12, &r.modeFloats[1], 1);
  io.Words(18, r.sampleRange, 2);
  io.Words(15, r.pair2001, 2);
  io.Signed(16, kEightByFive, r.block, HVolumeImgParaRec::kBlockBytes);
}

// After the B record; records written before a hand's sweep kept its ranges
// have none.
template <typename Io, typename Rec>
void HandRangeFields(Io& io, Rec& r) {
  // All ranges form one element, first and last of each in turn, so they are read together or not
  // at all. Without it the record keeps the ranges it came with.
  io.Spare([&] { io.Words(kHandRangesTag, &r.handRanges[0][0], 2 * HVolumeImgParaRec::kHandRanges); });
}

}  // namespace

void HVolumeRenderParaRec::StoreGrayMaps(const HGrayMapValue& set) {
  // The selection counts from 1: 3 copies entries[2]. Zero or a number past the table leaves a
  // count of 0 with curve and values cleared, so nothing of an earlier map remains.
  const bool named = set.selection >= 1 && set.selection <= kColourEntries;
  colourCount = named ? set.selection : 0;
  std::fill(std::begin(colourTable), std::end(colourTable), uint8_t{0});
  lastColour[0] = lastColour[1] = 0;
  if (!named) return;
  const HGrayMapEntry& shown = set.entries[set.selection - 1];
  static_assert(sizeof shown.curve == kColourBytes, "the record keeps one curve");
  std::copy(std::begin(shown.curve), std::end(shown.curve), colourTable);
  // The pair is stored crosswise: the image answers and loads lastColour[0] as the rejection and
  // lastColour[1] as the gamma. Changing the order here means changing it there too.
  lastColour[0] = shown.second;
  lastColour[1] = shown.first;
}

// On a false return the group stays in the parent with whatever was added to it.
bool WriteTextureRecord(const HVolumeTextureRecord& record, HElement* parent, int32_t tag) {
  HGroupElement* group = AddVolumeParamGroup(parent, tag);
  if (!group) return false;
  RecordOut out{group};
  TextureFields(out, record);
  return out.ok;
}

// Reads straight into the caller's record: a missing group leaves it alone, but a false return
// after that can leave old and new values mixed.
bool ReadTextureRecord(HVolumeTextureRecord& record, HElement* parent, int32_t tag) {
  HGroupElement* group = parent ? FindIntTagGroup(parent, tag) : nullptr;
  if (!group) return false;
  RecordIn in{group};
  TextureFields(in, record);
  return in.all;
}

bool WriteRenderParaRec(const HVolumeRenderParaRec& r, HElement* parent, int32_t tag) {
  HGroupElement* group = AddVolumeParamGroup(parent, tag);
  if (!group) return false;
  RecordOut out{group};
  RenderFields(out, r);
  return out.ok;
}

bool ReadRenderParaRec(HVolumeRenderParaRec& r, HElement* parent, int32_t tag) {
  HGroupElement* group = parent ? FindIntTagGroup(parent, tag) : nullptr;
  if (!group) return false;
  RecordIn in{group};
  RenderFields(in, r);
  // A count from a file that names none of the maps names no entry.
  if (r.colourCount < 0 || r.colourCount > HVolumeRenderParaRec::kColourEntries) r.colourCount = 0;
  // Putting the count right does not touch this result, so a record whose only flaw is its count
  // still reads as complete.
  return in.all;
}

bool WriteImgParaRec(const HVolumeImgParaRec& r, HElement* parent, int32_t tag) {
  HGroupElement* group = AddVolumeParamGroup(parent, tag);
  if (!group) return false;
  RecordOut out{group};
  ImageFields(out, r);
  const bool bc = r.bc.WriteElement(group, kBRecordTag);
  HandRangeFields(out, r);
  return out.ok && bc;
}

bool ReadImgParaRec(HVolumeImgParaRec& r, HElement* parent, int32_t tag) {
  HGroupElement* group = parent ? FindIntTagGroup(parent, tag) : nullptr;
  if (!group) return false;
  RecordIn in{group};
  ImageFields(in, r);
  // Kept in its own variable and joined at the end, so that a missing B record does not stop the
  // hand ranges from being read.
  const bool bc = r.bc.ReadElement(group, kBRecordTag);
  HandRangeFields(in, r);
  return in.all && bc;
}

bool HVolumeFileRecords::TakeFrom(const HImg& from) {
  const auto* shown = dynamic_cast<const HVolumeRenderImage*>(&from);
  if (!shown) return false;
  // Nothing is changed before the cast has succeeded, so another kind of image leaves these
  // records as they were.
  render = shown->Record();
  image = shown->ImageRecord();
  // The look as shown: the records do not keep the user's turn.
  if (!shown->SaveScene(sceneFlag, scene)) scene.clear();
  return true;
}

bool HVolumeFileRecords::GiveTo(HImg& to) const {
  auto* shown = dynamic_cast<HVolumeRenderImage*>(&to);
  if (!shown) return false;
  // The scene has to come last. Loading the render record sets the view direction, which clears
  // the user's turn, and ShowInScene works out the turn against that direction: a kept 100 degrees
  // about y under direction 0 (90 degrees) leaves a turn of 10. If it fails, both records have
  // already been applied.
  shown->ApplyImageParaSet(image);
  shown->LoadRenderRecord(render);
  return scene.empty() || shown->ShowInScene(scene);
}

void HVolumeFileRecords::Install() {
  // Each call makes a new, empty set of records that the caller owns.
  HCineVolumeRecords::Install([]() -> std::unique_ptr<HCineVolumeRecords> {
    return std::make_unique<HVolumeFileRecords>();
  });
}
