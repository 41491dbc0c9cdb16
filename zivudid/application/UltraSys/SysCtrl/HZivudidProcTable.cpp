/*
 * Keeps the PW and CW processing sets and moves them between probe blocks, memory and tagged data
 * sets. One element table drives both saving and loading: it gives the place, word count and two
 * tags of a value, and a flag picks the tag of the set concerned. Filling reads the probe's blocks
 * into the first set and copies the whole of it to the second. The public save and load functions
 * are thin wrappers that choose the set and the tag column.
 */
#include "zivudid/application/UltraSys/SysCtrl/HZivudidProcTable.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#include "zivudid/application/UltraSys/probedata/HPodFileSys.h"
#include "zivudid/application/UltraSys/probedata/HProbePodSet.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/file/HDataSet.h"

namespace {
// One element of a set: where it lies in the set, its words and its tags.
struct Element {
  // The offset is in bytes from the start of the set, while the size below counts 32-bit words.
  size_t offset;
  int32_t words;
  // The first tag is used when the element is written as part of a first set, the second as part
  // of a second set; the two columns share no number.
  int32_t firstTag, secondTag;
};

#define ZIVUDID_ELEMENT(field, words, first, second) \
  Element { offsetof(HZivudidProcSet, field), words, first, second }
// In the order the sets are written.
const Element kElements[] = {
    ZIVUDID_ELEMENT(envelopeA, 6, 1, 2),
    ZIVUDID_ELEMENT(envelopeB, 6, 32, 33),
    ZIVUDID_ELEMENT(envelopeC, 6, 34, 35),
    ZIVUDID_ELEMENT(envelopeD, 6, 36, 37),
    ZIVUDID_ELEMENT(envelopeRecord1, 3, 38, 39),
    ZIVUDID_ELEMENT(envelopeRecord2, 3, 40, 41),
    ZIVUDID_ELEMENT(envelopeSmoothing, 15, 3, 4),
    ZIVUDID_ELEMENT(gainCurve1, 31, 5, 6),
    ZIVUDID_ELEMENT(gainCurve2, 31, 7, 8),
    ZIVUDID_ELEMENT(audioGain, 7, 9, 10),
    ZIVUDID_ELEMENT(compression[0], 1, 12, 13),
    ZIVUDID_ELEMENT(compression[1], 1, 14, 15),
    ZIVUDID_ELEMENT(compression[2], 1, 16, 17),
    ZIVUDID_ELEMENT(compression[3], 1, 18, 19),
    ZIVUDID_ELEMENT(compression[4], 1, 20, 21),
    ZIVUDID_ELEMENT(compression[5], 1, 22, 23),
    ZIVUDID_ELEMENT(audioProcessing, 1, 24, 25),
    ZIVUDID_ELEMENT(backEnd3, 1, 30, 31),
    ZIVUDID_ELEMENT(backEnd0, 1, 26, 27),
    ZIVUDID_ELEMENT(backEnd2, 1, 28, 29),
};
#undef ZIVUDID_ELEMENT

// Every value is one 32-bit word; floats keep their bits.
uint8_t* Words(HZivudidProcSet& set, const Element& e) { return reinterpret_cast<uint8_t*>(&set) + e.offset; }
// Copying the bytes avoids reading a float through an integer pointer, which the language does not
// allow.
uint32_t GetWord(const uint8_t* at) {
  uint32_t w;
  std::memcpy(&w, at, 4);
  return w;
}
void PutWord(uint8_t* at, uint32_t w) { std::memcpy(at, &w, 4); }
// The rows of the table add up to the same 124 words. With no padding, word i of an element lies
// at its offset + 4 × i. A new field needs a table row as well as a new count here, as this check
// does not look at the table.
static_assert(sizeof(HZivudidProcSet) == 124 * 4, "every value one 32-bit word");

// Older data sets of the PW set have no back-end values 0 and 2.
bool Optional(bool first, const Element& e) { return first && (e.firstTag == 26 || e.firstTag == 28); }

// Writes a new sub-group with the id under the given group. An element that cannot be added makes
// the result false, but the remaining ones are still written.
bool SaveSet(const HZivudidProcSet& set, bool first, HElement* group, int32_t id) {
  if (!group) return false;
  HIntIDTag tag(id);
  auto sub = std::make_unique<HGroupElement>(TAG_KIND_INT, &tag);
  // Until the group has accepted the child, the unique_ptr owns it and frees it on the early
  // return; after that it must be released, or it would be deleted while still in the tree.
  if (!group->AddChild(sub.get())) return false;
  HElement* g = sub.release();
  bool ok = true;
  std::vector<uint8_t> bytes;
  for (const Element& e : kElements) {
    bytes.resize(static_cast<size_t>(e.words) * 4);
    const uint8_t* w = reinterpret_cast<const uint8_t*>(&set) + e.offset;
    for (int32_t i = 0; i < e.words; ++i) PutLE32(bytes.data() + 4 * i, GetWord(w + 4 * i));
    const bool added = AddIntTagValue(bytes.data(), e.words * 4, first ? e.firstTag : e.secondTag, g);
    if (!Optional(first, e)) ok = added && ok;
  }
  return ok;
}

// Overwrites the set element by element. An element that is absent or has the wrong size keeps its
// former value, so after a false result the set can hold a mixture of old and new values.
bool LoadSet(HZivudidProcSet& set, bool first, HElement* group, int32_t id, HFile* file) {
  HElement* g = group ? FindIntTagGroup(group, id) : nullptr;
  if (!g) return false;
  bool ok = true;
  // Sized for the longest elements, the 31-word gain curves; a longer table row needs a larger
  // buffer.
  uint8_t bytes[31 * 4];
  for (const Element& e : kElements) {
    const int32_t size = e.words * 4;
    const int32_t tag = first ? e.firstTag : e.secondTag;
    // With a file, the number of bytes read must equal the expected size. Without one, the stored
    // length is compared too, and that lookup runs only after the value was found.
    const bool read = file ? ReadIntTagValue(bytes, size, tag, g, *file) == size : GetIntTagValue(bytes, size, tag, g) &&
                                                                                   g->FindChild(HIntIDTag(tag))->GetLength() ==
                                                                                       static_cast<uint32_t>(size);
    if (read) {
      uint8_t* w = Words(set, e);
      for (int32_t i = 0; i < e.words; ++i) PutWord(w + 4 * i, GetLE32(bytes + 4 * i));
    } else if (!Optional(first, e)) {
      ok = false;
    }
  }
  return ok;
}

// Word i of a probe block (0 beyond its bytes).
uint32_t Word(const HPod& block, int32_t i) {
  // A word must lie wholly inside the block: with 10 bytes, words 0 and 1 are read, while word 2
  // would need 12 bytes and gives 0.
  const uint32_t at = static_cast<uint32_t>(i) * 4;
  return at + 4 <= block.GetSize() ? GetLE32(block.Data() + at) : 0;
}

float FloatWord(const HPod& block, int32_t i) {
  const uint32_t bits = Word(block, i);
  float v;
  std::memcpy(&v, &bits, 4);
  return v;
}
}  // namespace

HZivudidProcTable* GetZivudidProcTable() {
  static HZivudidProcTable table{};
  return &table;
}

HZivudidProcSelection* GetZivudidProcSelection() {
  static HZivudidProcSelection selection{};
  return &selection;
}

void FillZivudidProcTable() {
  // Without a current probe set the table keeps what it held.
  if (const HProbePodSet* pods = GetCurProbePodSet()) FillZivudidProcTable(*pods);
}

void FillZivudidProcTable(const HProbePodSet& pods) {
  HZivudidProcSet& s = GetZivudidProcTable()->first;
  const HPod& envelope = pods.m_DEnvelop;
  // The envelope block interleaves the four curves: each group of four words holds B, D, C and A
  // in that order. For i = 1 these are words 4, 5, 6 and 7.
  for (int32_t i = 0; i < 6; ++i) {
    s.envelopeA[i] = FloatWord(envelope, 4 * i + 3);
    s.envelopeB[i] = FloatWord(envelope, 4 * i);
    s.envelopeC[i] = FloatWord(envelope, 4 * i + 2);
    s.envelopeD[i] = FloatWord(envelope, 4 * i + 1);
  }
  for (int32_t i = 0; i < 3; ++i) {
    s.envelopeRecord1[i] = Word(envelope, 3 + i);
    s.envelopeRecord2[i] = Word(envelope, 27 + i);
  }
  for (int32_t i = 0; i < 15; ++i) s.envelopeSmoothing[i] = Word(pods.m_Denvsmooth, i);
  for (int32_t i = 0; i < 31; ++i) {
    s.gainCurve1[i] = FloatWord(pods.m_DPWGain, i);
    // The second curve follows the first in the same block, in words 31 to 61.
    s.gainCurve2[i] = FloatWord(pods.m_DPWGain, 31 + i);
  }
  for (int32_t i = 0; i < 7; ++i) s.audioGain[i] = FloatWord(pods.m_Dsoundgain, i);
  for (int32_t i = 0; i < 6; ++i) s.compression[i] = FloatWord(pods.m_DSPCompress, i);
  s.audioProcessing = FloatWord(pods.m_Dsoundproc, 0);
  s.backEnd0 = FloatWord(pods.m_BackParam, 0);
  s.backEnd2 = FloatWord(pods.m_BackParam, 2);
  s.backEnd3 = FloatWord(pods.m_BackParam, 3);
  // The probe's blocks are its Zivudid values; it has none of CW's own, so
  // CW starts from the same ones, in its own set that a reviewed CW image
  // may replace.
  GetZivudidProcTable()->second = s;
}

bool SaveZivudidProcFirstSet(HElement* group, int32_t id) { return SaveSet(GetZivudidProcTable()->first, true, group, id); }
bool SaveZivudidProcSecondSet(HElement* group, int32_t id) {
  return SaveSet(GetZivudidProcTable()->second, false, group, id);
}
// Loads straight into the shared table, so a failed load may already have changed some of its
// values; LoadZivudidProcSet works on a copy instead.
bool LoadZivudidProcFirstSet(HElement* group, int32_t id, HFile* file) {
  return LoadSet(GetZivudidProcTable()->first, true, group, id, file);
}
bool LoadZivudidProcSecondSet(HElement* group, int32_t id, HFile* file) {
  return LoadSet(GetZivudidProcTable()->second, false, group, id, file);
}

bool SaveZivudidProcSet(const HZivudidProcSet& set, bool first, HElement* group, int32_t id) {
  return SaveSet(set, first, group, id);
}

bool LoadZivudidProcSet(HZivudidProcSet& set, bool first, HElement* group, int32_t id, HFile* file) {
  // Starting from the caller's values matters even on success: a missing optional element does not
  // fail the load, and its value then stays as the caller had it.
  HZivudidProcSet read = set;
  if (!LoadSet(read, first, group, id, file)) return false;
  set = read;
  return true;
}
