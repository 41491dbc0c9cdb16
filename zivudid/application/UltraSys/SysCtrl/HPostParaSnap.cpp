/*
 * Keeps an image's post-processing values in step with the engine and stores them, along with
 * whole back-end records, as tagged groups. Change lists update the snapshot's copy first and then
 * the live area, where most values are written only if they differ. A B snapshot is stored field
 * by field through offset tables, so padding stays out of the file. The M, spectrum and colour M
 * records instead go through one visiting function per record type, which serves both writing and
 * reading. A new group is filled before it joins its parent, so a failed write adds nothing.
 */
#include "zivudid/application/UltraSys/SysCtrl/HPostParaSnap.h"

#include <bit>
#include <cstring>
#include <memory>
#include <vector>

#include "zivudid/application/UltraSys/SysCtrl/HDscCoefParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/file/HDataSet.h"
#include "zivudid/peripheral/file/HFile.h"

namespace {

// These are the ids of the changes in a list. The tags in the stored group use the same numbers
// but are defined separately below.
constexpr int32_t kKind1 = 1, kKind2 = 2, kKind3 = 3, kKind4 = 4, kKind9 = 9;

// Where a stored value lies in its block.
struct HSnapField {
  // The tag is unique only within the block's own sub-group; offset and size are in bytes.
  int32_t tag;
  int32_t offset;
  int32_t size;
};

// The B enhancement at the head of block 2: 27 words, then its two flags.
constexpr int32_t kEnhanceGroup = 2, kEnhanceWords = 27;
// The 27 words take tags 1 to 27 and bytes 0 to 107, so the flags follow at 108 and 109 with tags
// 28 and 29.
constexpr HSnapField kEnhanceFlags[] = {{28, 108, 1}, {29, 109, 1}};
// The compounding block, whole but for its padding.
constexpr int32_t kCompoundGroup = 3;
// Each entry is tag, offset, size. The gaps are the padding: bytes 1 to 3, 54 to 55 (field 8 ends
// at 51 + 3 = 54 and field 9 starts at 56) and 90 to 91.
constexpr HSnapField kCompoundFields[] = {{1, 0, 1},   {2, 4, 4},   {3, 8, 4},   {4, 12, 12}, {5, 24, 12},
                                          {6, 36, 12}, {7, 48, 3},  {8, 51, 3},  {9, 56, 12}, {10, 68, 4},
                                          {11, 72, 4}, {12, 76, 4}, {13, 80, 4}, {14, 84, 2}, {15, 86, 2},
                                          {16, 88, 2}, {17, 92, 8}, {18, 100, 4}};
// The colour enhancement's first 32 bytes: three switches, seven words.
constexpr int32_t kColourGroup = 4, kColourBytes = 3, kColourWords = 7;
constexpr int32_t kValue1Tag = 1, kValue9Tag = 9;

// The change's bytes when it holds at least the kind's.
const uint8_t* Bytes(const HRealPostParaChangedInfo& change, int32_t size) {
  // A longer change is accepted and only its leading bytes are used. Null data counts as too
  // short, so the callers need just one test.
  return change.data && change.size >= size ? static_cast<const uint8_t*>(change.data) : nullptr;
}

// Sets the same pair of marks that HPlatDepBCDscParam::Apply sets after a forced snapshot.
void MarkForRebuild(int32_t area) {
  HDscCoefParam* tables = HDscCoefParam::GetInstance();
  tables->SetChanged(area, true);
  tables->SetDirty(area, true);
}

bool AddHalf(uint16_t value, int32_t tag, HElement* group) {
  uint8_t b[2];
  PutLE16(b, value);
  return AddIntTagValue(b, 2, tag, group);
}

bool ReadHalf(uint16_t& value, int32_t tag, HElement* group, HFile* file) {
  uint8_t b[2];
  if (!ReadTaggedExact(b, 2, tag, group, file)) return false;
  value = GetLE16(b);
  return true;
}

// The fields of one block as a sub-group of group; made whole before it
// joins.
template <size_t N>
bool AddBlock(const std::array<uint8_t, N>& block, const std::vector<HSnapField>& fields, int32_t id, HElement* group) {
  // Field bytes are handed over just as they lie in the block, with no byte-order step like the
  // one in AddHalf. The unique_ptr owns the sub-group until AddChild accepts it, so an early
  // return frees it.
  HIntIDTag t(id);
  auto sub = std::make_unique<HGroupElement>(TAG_KIND_INT, &t);
  for (const HSnapField& f : fields)
    if (!AddIntTagValue(block.data() + f.offset, f.size, f.tag, sub.get())) return false;
  if (!group->AddChild(sub.get())) return false;
  sub.release();
  return true;
}

template <size_t N>
bool ReadBlock(std::array<uint8_t, N>& block, const std::vector<HSnapField>& fields, int32_t id, HElement* group,
               HFile* file) {
  HGroupElement* sub = FindIntTagGroup(group, id);
  if (!sub) return false;
  bool all = true;
  // The read stands before "&& all", so the remaining fields are still read after one fails. Bytes
  // that no field covers keep what the block held.
  for (const HSnapField& f : fields) all = ReadTaggedExact(block.data() + f.offset, f.size, f.tag, sub, file) && all;
  return all;
}

std::vector<HSnapField> EnhanceFields() {
  std::vector<HSnapField> fields;
  // The last word, i = 26, gets tag 27 and offset 104.
  for (int32_t i = 0; i < kEnhanceWords; ++i) fields.push_back({i + 1, 4 * i, 4});
  fields.insert(fields.end(), std::begin(kEnhanceFlags), std::end(kEnhanceFlags));
  return fields;
}
std::vector<HSnapField> CompoundFields() { return {std::begin(kCompoundFields), std::end(kCompoundFields)}; }
std::vector<HSnapField> ColourFields() {
  std::vector<HSnapField> fields;
  for (int32_t i = 0; i < kColourBytes; ++i) fields.push_back({i + 1, i, 1});
  // The words start at offset 4, leaving out byte 3 after the three switches. The last, i = 6,
  // gets tag 10 and offset 28 and so ends at byte 32.
  for (int32_t i = 0; i < kColourWords; ++i) fields.push_back({kColourBytes + 1 + i, 4 + 4 * i, 4});
  return fields;
}

}  // namespace

// A null group gives false, so callers may pass the result of a failed group search straight in.
// The length must be equal, not just sufficient: a 4-byte element does not fill a 2-byte field. An
// indexed element needs the file, and a short read from it counts as failure.
bool ReadTaggedExact(void* field, int32_t size, int32_t tag, HElement* group, HFile* file) {
  HElement* e = group ? group->FindChild(HIntIDTag(tag)) : nullptr;
  if (!e || e->IsGroup() || e->GetLength() != static_cast<uint32_t>(size)) return false;
  if (e->IsIndex()) return file && ReadIntTagValue(field, size, tag, group, *file) == size;
  return GetIntTagValue(field, size, tag, group);
}

bool AddTaggedGroup(HElement* parent, int32_t id, const std::function<bool(HElement*)>& fill) {
  if (!parent) return false;
  HIntIDTag t(id);
  auto g = std::make_unique<HGroupElement>(TAG_KIND_INT, &t);
  // fill works on a group that is not yet attached. If it fails, or the parent refuses the group,
  // the unique_ptr deletes it; release() comes only after the parent has taken it.
  if (!fill(g.get()) || !parent->AddChild(g.get())) return false;
  g.release();
  return true;
}

// The snapshot's copy is updated even when the live value is already the same, so the copy holds
// the last valid change of each kind. With two changes of one kind in a list, the later one wins.
void HPostParaSnapB::ApplyChangesB(int32_t area, const HPostParaChangeList& list) {
  for (const HRealPostParaChangedInfo& change : list) {
    switch (change.id) {
      case kKind1:
        if (const uint8_t* b = Bytes(change, 2)) {
          m_values.value1 = GetLE16(b);
          // The copy is unsigned and the setter takes a signed value; the cast keeps the 16 bits.
          if (HBeImgParam::GetDscCUploadDotPerLine(area) != m_values.value1)
            HBeImgParam::SetDscCUploadDotPerLine(area, static_cast<int16_t>(m_values.value1));
        }
        break;
      case kKind2:
        if (const uint8_t* b = Bytes(change, HBePostParams::kBlock2Bytes)) {
          std::memcpy(m_values.block2.data(), b, m_values.block2.size());
          if (HBeImgParam::GetDscBEnhancePara(area) != m_values.block2)
            HBeImgParam::SetDscBEnhancePara(area, m_values.block2.data());
        }
        break;
      case kKind3:
        if (const uint8_t* b = Bytes(change, HBePostParams::kBlock3Bytes)) {
          std::memcpy(m_values.block3.data(), b, m_values.block3.size());
          if (HBeImgParam::GetDscBSpatCompPara(area) != m_values.block3) {
            HBeImgParam::SetDscBSpatCompPara(area, m_values.block3.data());
            // Only a compounding block that really differs gets here, so resending the same one
            // costs no rebuild.
            MarkForRebuild(area);
          }
        }
        break;
      case kKind4:
        if (const uint8_t* b = Bytes(change, HBePostParams::kBlock4Bytes)) {
          std::memcpy(m_values.block4.data(), b, m_values.block4.size());
          if (HBeImgParam::GetDscPostBlock4(area) != m_values.block4)
            HBeImgParam::SetDscPostBlock4(area, m_values.block4.data());
        }
        break;
      case kKind9:
        // Written even when it is the same value.
        if (const uint8_t* b = Bytes(change, 2)) {
          m_values.value9 = GetLE16(b);
          HBeImgParam::SetDscPostValue9(area, static_cast<int16_t>(m_values.value9));
        }
        break;
      default:
        break;
    }
  }
}

// A forced call writes without comparing and leaves the rebuild marks to its caller, as
// HPlatDepBCDscParam::Apply does. An unforced call marks the tables itself, and only for a changed
// compounding block.
void HPostParaSnapB::ApplySnapshotB(int32_t area, bool force) {
  const HBePostParams& v = m_values;
  if (force || HBeImgParam::GetDscCUploadDotPerLine(area) != v.value1)
    HBeImgParam::SetDscCUploadDotPerLine(area, static_cast<int16_t>(v.value1));
  if (force || HBeImgParam::GetDscBEnhancePara(area) != v.block2) HBeImgParam::SetDscBEnhancePara(area, v.block2.data());
  if (force) {
    HBeImgParam::SetDscBSpatCompPara(area, v.block3.data());
  } else if (HBeImgParam::GetDscBSpatCompPara(area) != v.block3) {
    // As a change list's new compounding block does.
    HBeImgParam::SetDscBSpatCompPara(area, v.block3.data());
    MarkForRebuild(area);
  }
  if (force || HBeImgParam::GetDscPostBlock4(area) != v.block4) HBeImgParam::SetDscPostBlock4(area, v.block4.data());
  if (force || HBeImgParam::GetDscPostValue9(area) != v.value9)
    HBeImgParam::SetDscPostValue9(area, static_cast<int16_t>(v.value9));
}

bool HPostParaSnapB::WriteSnapshotB(HElement* parent, int32_t id) const {
  return AddTaggedGroup(parent, id, [this](HElement* g) {
    // The chain stops at the first failure, which is enough here because the half-filled group is
    // then dropped.
    return AddHalf(m_values.value1, kValue1Tag, g) && AddBlock(m_values.block2, EnhanceFields(), kEnhanceGroup, g) &&
           AddBlock(m_values.block3, CompoundFields(), kCompoundGroup, g) &&
           AddBlock(m_values.block4, ColourFields(), kColourGroup, g) && AddHalf(m_values.value9, kValue9Tag, g);
  });
}

bool HPostParaSnapB::ReadSnapshotB(HElement* parent, int32_t id, HFile* file) {
  HGroupElement* g = FindIntTagGroup(parent, id);
  if (!g) return false;
  // Unlike the write, the read goes on after a failure, so each value that can be read is taken
  // even when the result is false.
  bool all = ReadHalf(m_values.value1, kValue1Tag, g, file);
  all = ReadBlock(m_values.block2, EnhanceFields(), kEnhanceGroup, g, file) && all;
  all = ReadBlock(m_values.block3, CompoundFields(), kCompoundGroup, g, file) && all;
  all = ReadBlock(m_values.block4, ColourFields(), kColourGroup, g, file) && all;
  return ReadHalf(m_values.value9, kValue9Tag, g, file) && all;
}

void HPostParaSnapM::ApplyChangesM(int32_t area, const HPostParaChangeList& list) {
  for (const HRealPostParaChangedInfo& change : list) {
    // Other kinds and changes that are too short both end up as a null pointer and are skipped.
    const uint8_t* b = change.id == kKind1 ? Bytes(change, 2) : nullptr;
    if (!b) continue;
    value1 = static_cast<int16_t>(GetLE16(b));
    if (HBeImgParam::GetCmPostDotPerLine(area) != value1) HBeImgParam::SetCmPostDotPerLine(area, value1);
  }
}

void HPostParaSnapM::ApplySnapshotM(int32_t area, bool force) {
  if (force || HBeImgParam::GetCmPostDotPerLine(area) != value1) HBeImgParam::SetCmPostDotPerLine(area, value1);
}

bool HPostParaSnapM::WriteSnapshotM(HElement* parent, int32_t id) const {
  return AddTaggedGroup(parent, id, [this](HElement* g) {
    uint8_t b[4];
    // The 16-bit value is widened with its sign and stored in four bytes, so -1 becomes FF FF FF
    // FF. HPostParaSnapB stores its value1 in two bytes, so the two forms cannot be read for each
    // other.
    PutLE32(b, static_cast<uint32_t>(int32_t{value1}));
    return AddIntTagValue(b, 4, kValue1Tag, g);
  });
}

bool HPostParaSnapM::ReadSnapshotM(HElement* parent, int32_t id, HFile* file) {
  uint8_t b[4];
  // When the group is missing, FindIntTagGroup's null goes straight in and ReadTaggedExact answers
  // false. value1 then keeps what it had.
  if (!ReadTaggedExact(b, 4, kValue1Tag, FindIntTagGroup(parent, id), file)) return false;
  // Narrowing to the low 16 bits undoes the widening of the write: FF FF FF FF gives -1 again.
  value1 = static_cast<int16_t>(GetLE32(b));
  return true;
}

namespace {

// One visit of a record's fields in stored order, by a writer (appends each
// value's bytes) or a reader (hands each value its bytes back). Numbers are
// little-endian; a flag is one byte, 0 or 1; the colour M byte values are
// stored as the 32-bit numbers of the dump.
class HRecordValues {
 public:
  // One entry for each visited field or array, in visiting order. Entry i is stored under tag i +
  // 1.
  std::vector<std::vector<uint8_t>> values;
  // The entry that the next visit reads. Writing does not use it.
  size_t next = 0;
  bool reading = false;

  template <typename T>
  void Numbers(T* v, size_t n) {
    // A whole array makes one value: the four 32-bit numbers of a rectangle are a single 16-byte
    // entry. Elements must be 2, 4 or 8 bytes wide, as Put and Get refuse to compile for others;
    // single bytes go through Flag, Bytes or ByteAsNumber.
    std::vector<uint8_t>* b = Slot(sizeof(T) * n);
    if (!b) return;
    for (size_t i = 0; i < n; ++i) {
      uint8_t* at = b->data() + i * sizeof(T);
      if (reading)
        v[i] = Get<T>(at);
      else
        Put(at, v[i]);
    }
  }
  template <typename T>
  void Number(T& v) { Numbers(&v, 1); }
  void Flag(bool& v) {
    std::vector<uint8_t>* b = Slot(1);
    if (!b) return;
    // Any non-zero byte reads as true, though only 0 and 1 are written.
    if (reading) v = (*b)[0] != 0;
    else (*b)[0] = v ? 1 : 0;
  }
  void Bytes(uint8_t* v, size_t n) {
    std::vector<uint8_t>* b = Slot(n);
    if (!b) return;
    if (reading) std::memcpy(v, b->data(), n);
    else std::memcpy(b->data(), v, n);
  }
  void ByteAsNumber(uint8_t& v) {
    // Starting from the present value means that a spoiled read, in which Number changes nothing,
    // writes the same byte back. A stored number above 255 keeps its low 8 bits, so 300 would give
    // 44.
    int32_t wide = v;
    Number(wide);
    if (reading) v = static_cast<uint8_t>(wide);
  }

 private:
  // Little-endian, whatever the value's kind: its bits as an unsigned word.
  template <typename T>
  static void Put(uint8_t* at, T v) {
    if constexpr (sizeof(T) == 2) {
      PutLE16(at, std::bit_cast<uint16_t>(v));
    } else if constexpr (sizeof(T) == 4) {
      PutLE32(at, std::bit_cast<uint32_t>(v));
    } else {
      static_assert(sizeof(T) == 8);
      // Eight-byte values go low word first. The double 1.0 has the bits 3FF0000000000000 and is
      // stored as 00 00 00 00 00 00 F0 3F.
      const auto bits = std::bit_cast<uint64_t>(v);
      PutLE32(at, static_cast<uint32_t>(bits));
      PutLE32(at + 4, static_cast<uint32_t>(bits >> 32));
    }
  }
  template <typename T>
  static T Get(const uint8_t* at) {
    if constexpr (sizeof(T) == 2) {
      return std::bit_cast<T>(GetLE16(at));
    } else if constexpr (sizeof(T) == 4) {
      return std::bit_cast<T>(GetLE32(at));
    } else {
      static_assert(sizeof(T) == 8);
      // The high word is widened before the shift, because shifting a 32-bit value by 32 is
      // undefined.
      return std::bit_cast<T>(uint64_t{GetLE32(at)} | uint64_t{GetLE32(at + 4)} << 32);
    }
  }
  // Gives the entry for the next field: a new zeroed one when writing, the next stored one when
  // reading. The pointer is good only until the next call, since appending can move the entries.
  std::vector<uint8_t>* Slot(size_t size) {
    if (!reading) {
      values.emplace_back(size);
      return &values.back();
    }
    // Setting next to size + 1 makes the later calls fail as well, and it can no longer equal the
    // size, which is what ReadRecord tests at the end.
    if (next >= values.size() || values[next].size() != size) {
      next = values.size() + 1;  // a value of another size spoils the read
      return nullptr;
    }
    return &values[next++];
  }
};

// The order of the calls is the stored format, as tags come from position. A field inserted in the
// middle shifts the tags of those after it, so groups stored before no longer match.
void VisitM(HRealMImgBePara& r, HRecordValues& v) {
  v.Numbers(r.ColorMap, 256);
  // The rectangle goes through a local array to form one value. Assigning it back changes nothing
  // on a write and takes the new numbers on a read.
  int32_t rect[4] = {r.DisplayRect.left, r.DisplayRect.top, r.DisplayRect.right, r.DisplayRect.bottom};
  v.Numbers(rect, 4);
  r.DisplayRect = {rect[0], rect[1], rect[2], rect[3]};
  v.Flag(r.WindowOn);
  v.Number(r.DisplayDotPerLine);
  v.Number(r.DisplayDotStart);
  v.Number(r.DisplayDotEnd);
  v.Flag(r.ImageEnhanceSwitch);
  v.Numbers(r.ImageEnhanceCoefTable, 768);
  v.Number(r.Gain);
  v.Number(r.DynamicRange);
  v.Numbers(r.DynaRangeCoef, 256);
}

void VisitD(HRealDImgBePara& r, HRecordValues& v) {
  v.Numbers(r.ColorMap, 256);
  v.Flag(r.MaxVelTrace);
  v.Flag(r.AvgVelTrace);
  v.Number(r.TraceRng);
  v.Flag(r.ReverseImg);
  v.Number(r.BaseLine);
  v.Flag(r.AutoTraceSwitch);
  v.Flag(r.IsPlayBackSound);
  v.Number(r.Speed);
  v.Number(r.Fn);
  // Six separate 8-byte values with tags 11 to 16, unlike LogCoef, whose six elements share tag
  // 17.
  for (double* d : {&r.IQSpecGain, &r.ThSpec, &r.NoiseDecayCoef, &r.NoiseThresh, &r.NoiseUpLimit, &r.NoiseGain})
    v.Number(*d);
  v.Numbers(r.LogCoef, 6);
  v.Flag(r.ProcSound);
  v.Flag(r.SmoothEdge);
  v.Numbers(r.SmoothEdgeCoef, 3);
  v.Number(r.PrevNoiseInit);
  v.Number(r.PrevNoiseLimit);
  v.Number(r.EdgeDispThreshold);
  v.Numbers(r.DownNoiseSNR, 3);
  v.Numbers(r.DownNoiseCoef, 3);
  v.Number(r.SoundGain);
  v.Number(r.Prf);
}

// The colour map area goes as its one-dimensional and its two-dimensional
// part; the post-processing dots per line close the group.
void VisitCm(HRealCMImgBePara& r, HRecordValues& v) {
  v.Number(r.ColorRenderingMode);
  v.Number(r.DisplayDotPerLine);
  v.Number(r.CMDispStartDotNum);
  v.Number(r.CMDispEndDotNum);
  v.Number(r.m_ColorImgType);
  // The one array is split into two entries, tags 6 and 7, so the second part starts where the
  // first one's bytes end.
  v.Bytes(r.ColorMap, HRealCMImgBePara::kColorMap1DBytes);
  v.Bytes(r.ColorMap + HRealCMImgBePara::kColorMap1DBytes, HRealCMImgBePara::kColorMap2DBytes);
  v.ByteAsNumber(r.m_C_Priority_Th);
  v.Bytes(r.m_bPriority, sizeof r.m_bPriority);
  v.Flag(r.m_bColorOn);
  v.Flag(r.m_bMDisplay);
  v.Number(r.m_FSLevel);
  v.ByteAsNumber(r.m_TDIM_Mixer_KValue);
  v.ByteAsNumber(r.m_TDIM_Mixer_Th1);
  v.ByteAsNumber(r.m_TDIM_Mixer_Th2);
  v.Number(r.m_nPostDotPerLine);
}

template <typename Record>
bool WriteRecord(const Record& record, void (*visit)(Record&, HRecordValues&), HElement* parent, int32_t id) {
  // The visit takes its fields by reference; a copy keeps the record as it is.
  auto copy = std::make_unique<Record>(record);
  HRecordValues v;
  // All values are collected before a group exists, so the lambda below only has to attach them.
  visit(*copy, v);
  return AddTaggedGroup(parent, id, [&v](HElement* g) {
    for (size_t i = 0; i < v.values.size(); ++i)
      if (!AddIntTagValue(v.values[i].data(), static_cast<int32_t>(v.values[i].size()), static_cast<int32_t>(i + 1), g))
        return false;
    return true;
  });
}

template <typename Record>
bool ReadRecord(Record& record, void (*visit)(Record&, HRecordValues&), HElement* parent, int32_t id, HFile* file) {
  HGroupElement* g = FindIntTagGroup(parent, id);
  if (!g) return false;
  // The sizes the record's values have, from a visit of a scratch copy.
  auto copy = std::make_unique<Record>(record);
  // A writing visit of the copy yields one buffer of the right size for each field. These buffers
  // then receive the stored values, so no separate table of sizes has to be kept.
  HRecordValues sizes;
  visit(*copy, sizes);
  HRecordValues v;
  v.reading = true;
  v.values = std::move(sizes.values);
  // The first value that is missing or of another size ends the read, before the scratch copy or
  // the record has been touched. Elements with tags beyond the last value are not looked at.
  for (size_t i = 0; i < v.values.size(); ++i)
    if (!ReadTaggedExact(v.values[i].data(), static_cast<int32_t>(v.values[i].size()), static_cast<int32_t>(i + 1), g, file))
      return false;
  visit(*copy, v);
  // Holds only when the reading visit used each buffer exactly once and none was spoiled. The
  // record is replaced only after that.
  if (v.next != v.values.size()) return false;
  record = *copy;
  return true;
}

template <typename Record>
bool ApplyRecord(Record* live, const Record& record) {
  if (!live) return false;
  // The engine's lock is held during the assignment, so other code that takes it does not meet a
  // half-copied record.
  HBeImgParamLock lock(HBeImgParam::GetInstance());
  *live = record;
  return true;
}

}  // namespace

bool WriteBeRecordM(const HRealMImgBePara& record, HElement* parent, int32_t id) {
  return WriteRecord(record, VisitM, parent, id);
}
bool ReadBeRecordM(HRealMImgBePara& record, HElement* parent, int32_t id, HFile* file) {
  return ReadRecord(record, VisitM, parent, id, file);
}
bool ApplyBeRecordM(int32_t sn, const HRealMImgBePara& record) { return ApplyRecord(HBeImgParam::GetMPara(sn), record); }

bool WriteBeRecordD(const HRealDImgBePara& record, HElement* parent, int32_t id) {
  return WriteRecord(record, VisitD, parent, id);
}
bool ReadBeRecordD(HRealDImgBePara& record, HElement* parent, int32_t id, HFile* file) {
  return ReadRecord(record, VisitD, parent, id, file);
}
bool ApplyBeRecordD(int32_t sn, bool cw, const HRealDImgBePara& record) {
  // PW and CW share one record type and one stored form, so cw affects only where the live record
  // is looked up. The stored group does not say which it was; the caller has to know.
  return ApplyRecord(cw ? HBeImgParam::GetCwPara(sn) : HBeImgParam::GetPwPara(sn), record);
}

bool WriteBeRecordCm(const HRealCMImgBePara& record, HElement* parent, int32_t id) {
  return WriteRecord(record, VisitCm, parent, id);
}
bool ReadBeRecordCm(HRealCMImgBePara& record, HElement* parent, int32_t id, HFile* file) {
  return ReadRecord(record, VisitCm, parent, id, file);
}
bool ApplyBeRecordCm(int32_t sn, const HRealCMImgBePara& record) {
  return ApplyRecord(HBeImgParam::GetCmPara(sn), record);
}
