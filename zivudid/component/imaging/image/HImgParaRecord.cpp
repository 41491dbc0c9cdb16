/*
 * Moves image-parameter values between a plain field struct, the tagged elements of a data set and
 * the words that parameters publish, driven by a table with a type and byte offset per field.
 * Encode and Decode convert a field to and from its file bytes; WriteFields and ReadFields run
 * them row by row, carry on after a failed row and report it at the end. StoreField and QueryField
 * use the same rows for published values. Access goes by the row's type and offset, so a table
 * must match its struct. The shared state is the probe type source, which StoreField consults.
 */
#include "zivudid/component/imaging/image/HImgParaRecord.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/file/HDataSet.h"
#include "zivudid/peripheral/file/HNumberRange.h"

void HGeomTransValue::ResetScaleAndOffsets() {
  scale = 1.0f;
  for (int i = 0; i < 5; ++i) values[i] = 0;
}

// The scale is compared with the tolerance, so 1.0 equals 1.00005, while the six integers and both
// flags must match exactly. A NaN scale makes the value unequal even to itself.
bool HGeomTransValue::operator==(const HGeomTransValue& o) const {
  return std::fabs(scale - o.scale) < kImgParaFloatTolerance && std::memcmp(values, o.values, sizeof values) == 0 &&
         flags[0] == o.flags[0] && flags[1] == o.flags[1];
}

namespace {

// A colour-map state as its nested group. Records written before the base
// line was kept hold 0 there for a base line nobody chose, and were shown
// about the middle; the flag tells a kept base line from such a 0.
constexpr int32_t kMapReverseTag = 1, kMapBaselineTag = 2, kMapTag = 3, kMapBaselineKeptTag = 4;

// T has to agree with the row's type, as nothing here checks it. For a pair the reference is to
// the first number, and callers index from its address to reach the second.
template <typename T>
T& At(void* base, const HImgParaField& f) {
  return *reinterpret_cast<T*>(static_cast<uint8_t*>(base) + f.offset);
}
template <typename T>
const T& At(const void* base, const HImgParaField& f) {
  return *reinterpret_cast<const T*>(static_cast<const uint8_t*>(base) + f.offset);
}
uint8_t* Bytes(void* base, const HImgParaField& f) { return static_cast<uint8_t*>(base) + f.offset; }
const uint8_t* Bytes(const void* base, const HImgParaField& f) { return static_cast<const uint8_t*>(base) + f.offset; }

// Width of the numbers a field holds (a float travels as its bits), 0 for
// bytes and texts.
uint16_t NumberWidth(HImgParaFieldType type) {
  // ColorMap falls to the default as well, but WriteFields and ReadFields branch off for it before
  // Encode or Decode is called.
  switch (type) {
    case HImgParaFieldType::I16:
      return 2;
    case HImgParaFieldType::I32:
    case HImgParaFieldType::I32Pair:
    case HImgParaFieldType::F32:
    case HImgParaFieldType::F32Pair:
      return 4;
    default:
      return 0;
  }
}

// The field's bytes as they go to a file: numbers little-endian.
void Encode(const void* base, const HImgParaField& f, uint8_t* out) {
  const uint8_t* p = Bytes(base, f);
  const uint16_t w = NumberWidth(f.type);
  if (w == 0) {
    std::memcpy(out, p, f.size);
    return;
  }
  // A pair has size 8 and width 4, so it takes two rounds, at i = 0 and i = 4, and each number
  // gets its own byte order.
  for (uint16_t i = 0; i < f.size; i += w) {
    uint32_t v = 0;
    if (w == 2) {
      uint16_t h;
      std::memcpy(&h, p + i, 2);
      PutLE16(out + i, h);
      continue;
    }
    // Copying the bits instead of converting keeps a float exact, NaN payloads included, and needs
    // no alignment of the source.
    std::memcpy(&v, p + i, 4);
    PutLE32(out + i, v);
  }
}

void Decode(void* base, const HImgParaField& f, const uint8_t* in) {
  uint8_t* p = Bytes(base, f);
  const uint16_t w = NumberWidth(f.type);
  if (w == 0) {
    std::memcpy(p, in, f.size);
    // A stored text that fills the whole field has no NUL of its own; without this one, later
    // string reads would run past the field.
    if (f.type == HImgParaFieldType::Text) p[f.size - 1] = 0;
    return;
  }
  for (uint16_t i = 0; i < f.size; i += w) {
    if (w == 2) {
      const uint16_t h = GetLE16(in + i);
      std::memcpy(p + i, &h, 2);
      continue;
    }
    const uint32_t v = GetLE32(in + i);
    std::memcpy(p + i, &v, 4);
  }
}

bool WriteColorMap(const HColorMapState& s, int32_t tag, HElement* parent) {
  HElement* g = HImgParaRecord::AddGroup(parent, tag);
  if (!g) return false;
  uint8_t word[4];
  // The result is combined with ok on the right in the calls that follow, so that an earlier
  // failure doesn't short-circuit the remaining elements.
  bool ok = AddIntTagValue(&s.reverse, 1, kMapReverseTag, g);
  PutLE32(word, static_cast<uint32_t>(s.baseline));
  ok = AddIntTagValue(word, 4, kMapBaselineTag, g) && ok;
  PutLE32(word, static_cast<uint32_t>(s.map));
  ok = AddIntTagValue(word, 4, kMapTag, g) && ok;
  // Written whatever the base line is: it lets ReadColorMap keep a base line of 0 that was really
  // chosen.
  const uint8_t kept = 1;
  return AddIntTagValue(&kept, 1, kMapBaselineKeptTag, g) && ok;
}

// One value element into a buffer that holds the field's present bytes, so
// that a shorter stored value changes only the leading ones.
// The stored length, or -1 when nothing was read.
int32_t ReadValue(uint8_t* buffer, int32_t size, int32_t tag, HElement* group, HFile* file) {
  // With a file the reader reports the length itself. Without one GetIntTagValue tells just
  // success, so the element is looked up again for its length, which kFieldExact needs.
  if (file) return ReadIntTagValue(buffer, size, tag, group, *file);
  if (!GetIntTagValue(buffer, size, tag, group)) return -1;
  return static_cast<int32_t>(group->FindChild(HIntIDTag(tag))->GetLength());
}

bool ReadColorMap(HColorMapState& s, int32_t tag, HElement* parent) {
  HElement* g = HImgParaRecord::FindGroup(parent, tag);
  if (!g) return false;
  uint8_t word[4];
  bool ok = GetIntTagValue(&s.reverse, 1, kMapReverseTag, g);
  // The present number is laid out as file bytes first, so a stored value shorter than four bytes
  // replaces the low bytes and leaves the high ones.
  PutLE32(word, static_cast<uint32_t>(s.baseline));
  if (GetIntTagValue(word, 4, kMapBaselineTag, g))
    s.baseline = static_cast<int32_t>(GetLE32(word));
  else
    ok = false;
  // A 0 without tag 4 becomes the default 8, and a 0 with tag 4 stays 0. A missing tag 4 is not
  // counted as a failed read, since older records lack it.
  if (s.baseline == 0 && !g->FindChild(HIntIDTag(kMapBaselineKeptTag))) s.baseline = HColorMapState{}.baseline;
  PutLE32(word, static_cast<uint32_t>(s.map));
  if (GetIntTagValue(word, 4, kMapTag, g))
    s.map = static_cast<int32_t>(GetLE32(word));
  else
    ok = false;
  return ok;
}

// False for NaN on either side and for two equal infinities, whose difference is NaN, so a record
// holding such a value differs from its own copy.
bool NearlyEqual(float a, float b) { return std::fabs(a - b) < kImgParaFloatTolerance; }

// A record's value may come from a file: any float at all.
int32_t Sixteenths(float v) { return ClampToInt<int32_t>(v * 16 + 0.5f); }

// Returned by reference so that the setter can assign through it. The local static is set up on
// first use, which lets a source be installed during static initialisation.
HImgParaProbeTypeSource& ProbeTypeSource() {
  static HImgParaProbeTypeSource source = nullptr;
  return source;
}

}  // namespace

// Null takes the source away again; probe rows then keep what they hold.
void SetImgParaProbeTypeSource(HImgParaProbeTypeSource source) { ProbeTypeSource() = source; }

namespace HImgParaRecord {

HElement* AddGroup(HElement* parent, int32_t tag) {
  if (!parent) return nullptr;
  HIntIDTag t(tag);
  auto g = std::make_unique<HGroupElement>(TAG_KIND_INT, &t);
  // Until the parent accepts the group, the unique_ptr owns it and frees it on refusal. Releasing
  // earlier would leak it, and not releasing at all would delete a child the parent still uses.
  if (!parent->AddChild(g.get())) return nullptr;
  return g.release();
}

HElement* FindGroup(HElement* parent, int32_t tag) { return FindIntTagGroup(parent, tag); }

bool WriteFields(const void* base, HImgParaFields table, HElement* group) {
  bool ok = true;
  // Each value passes through this buffer, so a tagged row may be at most 2048 bytes long; colour
  // maps bypass it.
  uint8_t buffer[2048];
  for (const HImgParaField& f : table) {
    if (f.tag == 0) continue;
    if (f.type == HImgParaFieldType::ColorMap) {
      ok = WriteColorMap(At<HColorMapState>(base, f), f.tag, group) && ok;
      continue;
    }
    Encode(base, f, buffer);
    ok = AddIntTagValue(buffer, f.size, f.tag, group) && ok;
  }
  return ok;
}

bool ReadFields(void* base, HImgParaFields table, HElement* group, HFile* file) {
  bool ok = true;
  uint8_t buffer[2048];
  for (const HImgParaField& f : table) {
    if (f.tag == 0 || (f.flags & kFieldNoRead)) continue;
    if (f.type == HImgParaFieldType::ColorMap) {
      ok = ReadColorMap(At<HColorMapState>(base, f), f.tag, group) && ok;
      continue;
    }
    // The order of the cases matters: the present tag wins, then the old tag, then the optional
    // rule, and last the ordinary read.
    const bool present = group->FindChild(HIntIDTag(f.tag)) != nullptr;
    if (!present && f.legacyTag != 0) {
      // An older record held the value as a whole number under its old tag.
      uint8_t word[4] = {};
      bool read = GetIntTagValue(word, 4, f.legacyTag, group);
      // A stored 50 becomes 50.0f, so a row with a legacy tag must be an F32. With neither tag
      // present the field turns 0 and the read counts as failed, whereas an ordinary missing field
      // keeps its value.
      At<float>(base, f) = static_cast<float>(read ? static_cast<int32_t>(GetLE32(word)) : 0);
      ok = ok && read;
      continue;
    }
    if (!present && (f.flags & kFieldOptional)) {
      std::memset(Bytes(base, f), 0, f.size);
      continue;
    }
    // Preloads the field's own bytes. If it holds 0x00010005 and the element has just the two
    // bytes 07 00, Decode sees 07 00 01 00 and the result is 0x00010007.
    Encode(base, f, buffer);
    const int32_t n = ReadValue(buffer, f.size, f.tag, group, (f.flags & kFieldFromFile) ? file : nullptr);
    if (n >= 0) Decode(base, f, buffer);
    // A short value of a kFieldExact row is still decoded; it merely makes the result false.
    const bool read = (f.flags & kFieldExact) ? n == f.size : n >= 0;
    if (!(f.flags & kFieldOptional)) ok = ok && read;
  }
  return ok;
}

// Goes by rows because a comparison of the raw structs would also see padding and exact float
// bits. Memory-only rows with tag 0 take part unless they carry kFieldNoCompare.
bool EqualFields(const void* a, const void* b, HImgParaFields table) {
  for (const HImgParaField& f : table) {
    if (f.flags & kFieldNoCompare) continue;
    switch (f.type) {
      case HImgParaFieldType::F32:
      case HImgParaFieldType::F32Pair:
        for (uint16_t i = 0; i < f.size / 4; ++i)
          if (!NearlyEqual((&At<float>(a, f))[i], (&At<float>(b, f))[i])) return false;
        break;
      case HImgParaFieldType::Text:
        // Stops at the first NUL, so bytes left behind the end of a text make no difference.
        if (std::strncmp(reinterpret_cast<const char*>(Bytes(a, f)), reinterpret_cast<const char*>(Bytes(b, f)),
                         f.size) != 0)
          return false;
        break;
      case HImgParaFieldType::ColorMap:
        if (!(At<HColorMapState>(a, f) == At<HColorMapState>(b, f))) return false;
        break;
      default:
        if (std::memcmp(Bytes(a, f), Bytes(b, f), f.size) != 0) return false;
    }
  }
  return true;
}

bool QueriesAddress(HImgParaFields table, int32_t queryId) {
  return std::any_of(table.begin(), table.end(), [queryId](const HImgParaField& f) {
    return f.query == HImgParaQueryKind::Address && (f.queryId == queryId || f.queryId2 == queryId);
  });
}

// The first matching row answers. On false, out is untouched, which lets the record class choose
// its own value for that case.
bool QueryField(const void* base, HImgParaFields table, int32_t queryId, intptr_t& out) {
  for (const HImgParaField& f : table) {
    if (f.query == HImgParaQueryKind::None || (f.queryId != queryId && f.queryId2 != queryId)) continue;
    switch (f.query) {
      case HImgParaQueryKind::Address:
        // Points into the record itself: it is valid while the record lives and shows later
        // changes.
        out = reinterpret_cast<intptr_t>(Bytes(base, f));
        break;
      case HImgParaQueryKind::Flag:
        out = At<uint8_t>(base, f) != 0 ? 1 : 0;
        break;
      case HImgParaQueryKind::LineLast: {
        const float* r = &At<float>(base, f);
        out = static_cast<intptr_t>(static_cast<uint32_t>(Sixteenths(r[1])) << 16 |
                                    (static_cast<uint32_t>(Sixteenths(r[0])) & 0xFFFF));
        break;
      }
      case HImgParaQueryKind::LineFirst: {
        const float* r = &At<float>(base, f);
        out = static_cast<intptr_t>(static_cast<uint32_t>(Sixteenths(r[0])) << 16 |
                                    (static_cast<uint32_t>(Sixteenths(r[1])) & 0xFFFF));
        break;
      }
      case HImgParaQueryKind::PointPack: {
        const int32_t* r = &At<int32_t>(base, f);
        // The mask keeps a negative first point from setting bits in the upper half, where the
        // last point lies.
        out = static_cast<intptr_t>(static_cast<uint32_t>(r[1]) << 16 | (static_cast<uint32_t>(r[0]) & 0xFFFF));
        break;
      }
      default:
        // Types without a case are read as an int32, so an F32 row answered by Value would yield
        // its bits.
        switch (f.type) {
          case HImgParaFieldType::U8:
            out = At<uint8_t>(base, f);
            break;
          case HImgParaFieldType::I16:
            out = At<int16_t>(base, f);
            break;
          default:
            out = At<int32_t>(base, f);
        }
    }
    return true;
  }
  return false;
}

// Runs through the whole table instead of stopping at a match, since one id may fill several
// fields. True means the id is known, even if a null pointer left the field as it was.
bool StoreField(void* base, HImgParaFields table, int32_t paraId, intptr_t value) {
  bool held = false;
  // Asked once per store, and only when a field wants it: the front end
  // may read the probe's package to answer. A probe it holds no data for
  // answers negative, and the record keeps the kind it has.
  int32_t probeType = -1;
  bool asked = false;
  auto typeOfProbe = [&]() {
    if (!asked && ProbeTypeSource()) {
      asked = true;
      const int32_t answer = ProbeTypeSource()(static_cast<int32_t>(static_cast<uint32_t>(value) & 0xFFFF));
      // The sign is tested before masking, as -1 & 0x0F would be 15 and pass for a type. An answer
      // of 0x12 gives 2.
      probeType = answer < 0 ? -1 : answer & 0x0F;
    }
    return probeType;
  };
  for (const HImgParaField& f : table) {
    if (f.paraId != paraId || f.store == HImgParaStore::None) continue;
    held = true;
    const auto word = static_cast<uint32_t>(value);
    switch (f.store) {
      case HImgParaStore::Plain:
        if (f.type == HImgParaFieldType::I16)
          At<int16_t>(base, f) = static_cast<int16_t>(word & 0xFFFF);
        else if (f.type == HImgParaFieldType::U8)
          At<uint8_t>(base, f) = static_cast<uint8_t>(word);
        else
          At<int32_t>(base, f) = static_cast<int32_t>(value);
        break;
      case HImgParaStore::Flag:
        At<uint8_t>(base, f) = value != 0 ? 1 : 0;
        break;
      case HImgParaStore::FloatAt:
        if (value) At<float>(base, f) = *reinterpret_cast<const float*>(value);
        break;
      case HImgParaStore::PairAt:
        // Copies 8 bytes whatever the row says, so the row must be a pair of 4-byte numbers.
        if (value) std::memcpy(Bytes(base, f), reinterpret_cast<const void*>(value), 8);
        break;
      case HImgParaStore::LineRange: {
        float* r = &At<float>(base, f);
        r[0] = static_cast<float>(word & 0xFFFF) / 16;
        r[1] = static_cast<float>(word >> 16) / 16;
        break;
      }
      case HImgParaStore::PointRange: {
        int32_t* r = &At<int32_t>(base, f);
        r[0] = static_cast<int32_t>(word & 0xFFFF);
        r[1] = static_cast<int32_t>(word >> 16);
        break;
      }
      case HImgParaStore::SignedPair: {
        int32_t* r = &At<int32_t>(base, f);
        // The int16_t cast extends the sign: 0xFFFE0003 gives 3 and -2, where PointRange would
        // give 3 and 65534.
        r[0] = static_cast<int16_t>(word & 0xFFFF);
        r[1] = static_cast<int16_t>(word >> 16);
        break;
      }
      case HImgParaStore::Sixteenth:
        // Narrowed to a signed 32-bit number first, so that -8 gives -0.5.
        At<float>(base, f) = static_cast<float>(static_cast<int32_t>(value)) / 16;
        break;
      case HImgParaStore::ColorMapAt:
        At<HColorMapState>(base, f) = value ? *reinterpret_cast<const HColorMapState*>(value) : HColorMapState{};
        break;
      case HImgParaStore::ProbeType:
        // The call fills probeType on first need, so either probe row may come first in the table.
        if (typeOfProbe() >= 0) At<uint8_t>(base, f) = static_cast<uint8_t>(probeType);
        break;
      case HImgParaStore::ProbeConvex:
        if (typeOfProbe() >= 0) At<uint8_t>(base, f) = probeType == 1 ? 1 : 0;
        break;
      case HImgParaStore::None:
        break;
    }
  }
  return held;
}

void IdentityCurve(uint8_t* curve) {
  for (int i = 0; i < 256; ++i) curve[i] = static_cast<uint8_t>(i);
}

bool StoreGrayMap(intptr_t value, int32_t& selection, uint8_t* curve, int32_t& second, int32_t& first) {
  if (!value) return true;
  const auto* v = reinterpret_cast<const HGrayMapValue*>(value);
  // Checked before anything is written, so a refused value leaves selection, curve and both
  // numbers consistent. Valid selections are 1 to 18 and index entries 0 to 17.
  if (v->selection < 1 || v->selection > HGrayMapValue::kColumns) return false;
  const HGrayMapEntry& e = v->entries[v->selection - 1];
  selection = v->selection;
  second = e.second;
  first = e.first;
  // Copies 256 bytes, which the caller's curve must have room for.
  std::memcpy(curve, e.curve, sizeof e.curve);
  return true;
}

void StoreMiti(intptr_t value, int32_t* values, char* text, int32_t textBytes) {
  if (!value) return;
  const auto* m = reinterpret_cast<const HMitiRecord*>(value);
  std::memcpy(values, m->values, sizeof m->values);
  const size_t n = strnlen(m->text, sizeof m->text);
  // Leaves one byte for the NUL: 12 characters into 8 bytes keep 7. textBytes must therefore be at
  // least 1.
  const size_t keep = std::min(n, static_cast<size_t>(textBytes - 1));
  std::memset(text, 0, static_cast<size_t>(textBytes));
  std::memcpy(text, m->text, keep);
}

void CopyMitiTo(intptr_t out, const int32_t* values, const char* text) {
  if (!out) return;
  auto* m = reinterpret_cast<HMitiRecord*>(out);
  std::memcpy(m->values, values, sizeof m->values);
  std::memset(m->text, 0, sizeof m->text);
  // Expects a text terminated within its own buffer, as StoreMiti and Decode leave it. The limit
  // of one less than the target preserves the last zero.
  std::memcpy(m->text, text, strnlen(text, sizeof m->text - 1));
}

int32_t SweepTime(int32_t index) {
  static constexpr int32_t kMillis[] = {0, 4, 8, 16};
  // Index 0 or -5 gives 4, 2 gives 8 and 9 gives 16; the leading 0 only lines the array up with
  // the index.
  return kMillis[index < 1 ? 1 : index > 3 ? 3 : index];
}

}  // namespace HImgParaRecord

namespace HImgParaRecord {

namespace {
struct ColorMapIds {
  int32_t whole, reverse, baseline, map;
};
// Row i belongs to maps[i], so the rows must stay in the order of the record's map array.
constexpr ColorMapIds kColorMapIds[4] = {
    {25023, 24995, 24996, 25010},
    {25024, 24997, 24998, 25011},
    {25136, 25135, 25134, 25133},
    {25141, 25140, 25139, 25138},
};
}  // namespace

// The array must hold four states. A whole-map id yields the address of the state inside the
// record, the other ids yield a number.
int ColorMapQuery(const HColorMapState* maps, int32_t queryId, intptr_t& out) {
  for (int32_t i = 0; i < 4; ++i) {
    const ColorMapIds& ids = kColorMapIds[i];
    if (queryId == ids.whole)
      out = reinterpret_cast<intptr_t>(&maps[i]);
    else if (queryId == ids.reverse)
      out = maps[i].reverse;
    else if (queryId == ids.baseline)
      out = maps[i].baseline;
    else if (queryId == ids.map)
      out = maps[i].map;
    else
      continue;
    return 1;
  }
  return -1;
}

void StoreMapName(intptr_t value, uint8_t* name, int32_t bytes) {
  // Unlike the other pointer values, a null clears the name. A name of the full length or longer
  // fills the array without a closing NUL.
  std::memset(name, 0, static_cast<size_t>(bytes));
  if (value)
    std::memcpy(name, reinterpret_cast<const char*>(value),
                strnlen(reinterpret_cast<const char*>(value), static_cast<size_t>(bytes)));
}

}  // namespace HImgParaRecord
