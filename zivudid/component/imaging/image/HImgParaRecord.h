#pragma once
// What every image-parameter record shares: the value types that parameters
// publish by address, and one table-driven engine that writes a record's
// fields into a tagged data set, reads them back, compares, answers queries
// and stores published values. A record kind is a plain field struct and a
// table of its fields; only what a kind does beyond the table is its own code.
//
// Records go to files as one nested group per record, one value element per
// field: numbers little-endian, floats IEEE single, texts with the NULs that
// pad them. Every value is written and read byte by byte, never as a struct.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

// HMitiRecord: the safety indices (1962) the records keep.
#include "zivudid/application/UltraSys/Para/HMiti.h"

class HElement;
class HFile;

// A colour map as a pseudo-colour parameter publishes it.
struct HColorMapState {
  uint8_t reverse = 0;
  // 0..16 sixteenths of the span on the side of flow away: 8, the middle.
  int32_t baseline = 8;
  int32_t map = 1;
  bool operator==(const HColorMapState&) const = default;
};

// The value of the geometric transform parameter (2337).
struct HGeomTransValue {
  float scale = 1.0f;
  int32_t values[6] = {};
  uint8_t flags[2] = {};
  // Scale and offsets back to none; the sixth integer and the flags stay.
  void ResetScaleAndOffsets();
  bool operator==(const HGeomTransValue& o) const;
};

// A gray-map parameter's value: the 1-based selection among its columns and
// one entry per column.
struct HGrayMapEntry {
  int32_t first = 0;
  int32_t second = 0;
  uint8_t curve[256] = {};
};
struct HGrayMapValue {
  static constexpr int32_t kColumns = 18;
  int32_t selection = 1;
  HGrayMapEntry entries[kColumns];
};


constexpr float kImgParaFloatTolerance = 0.0001f;

enum class HImgParaFieldType : uint8_t {
  U8,  // flags and bytes
  I16,
  I32,
  F32,
  F32Pair,
  I32Pair,
  Text,      // size bytes, NUL-padded; the last byte stays NUL
  Bytes,     // size bytes compared byte by byte
  ColorMap,  // HColorMapState as a nested group of tags 1 to 3
};

// How SetByParaId turns a published 32-bit word into the field.
enum class HImgParaStore : uint8_t {
  None,
  Plain,       // the number (an i16 takes the low 16 bits)
  Flag,        // 0 or 1
  FloatAt,     // the word points to a float; null changes nothing
  PairAt,      // the word points to two values of the field's type
  LineRange,   // low and high 16 bits, each in 1/16 line
  PointRange,  // low and high 16 bits, unsigned
  SignedPair,  // low and high 16 bits, signed
  Sixteenth,   // the word in 1/16 as a float
  ColorMapAt,  // the word points to an HColorMapState; null resets it
  ProbeType,   // the type (0 linear, 1 convex, 2 phased) of the probe whose id is the low 16 bits
  ProbeConvex, // 1 when that probe's type is convex
};

// How Query answers for the field.
enum class HImgParaQueryKind : uint8_t {
  None,
  Value,      // the number itself
  Address,    // the field's address
  Flag,       // 0 or 1
  LineLast,   // (last×16 << 16) | first×16, rounded
  LineFirst,  // (first×16 << 16) | last×16, rounded
  PointPack,  // (last << 16) | first
};

enum HImgParaFieldFlag : uint8_t {
  kFieldOptional = 1,   // missing on reading: 0, and not counted
  kFieldNoCompare = 2,  // left out of IsEqual
  kFieldNoRead = 4,     // written but not read back
  kFieldFromFile = 8,   // read also when the data set left it in the file
  kFieldExact = 16,     // counts as read only when it fills the field
};

struct HImgParaField {
  int32_t tag = 0;  // 0: held in memory only
  HImgParaFieldType type = HImgParaFieldType::I32;
  uint16_t offset = 0;
  uint16_t size = 0;
  int32_t paraId = 0;
  HImgParaStore store = HImgParaStore::None;
  int32_t queryId = 0;
  HImgParaQueryKind query = HImgParaQueryKind::None;
  uint8_t flags = 0;
  int32_t legacyTag = 0;  // once stored as an i32 under this tag
  int32_t queryId2 = 0;   // a second query answered the same way
};

// A row of a record's table: the field's tag, type and member, then any of
// .paraId, .store, .queryId, .query, .flags, .legacyTag, .queryId2.
#define HAL_IMG_PARA_FIELD(Fields, tagNo, kind, member, ...)                                                  \
  HImgParaField {                                                                                             \
    .tag = tagNo, .type = HImgParaFieldType::kind, .offset = static_cast<uint16_t>(offsetof(Fields, member)), \
    .size = static_cast<uint16_t>(sizeof(Fields::member)), __VA_ARGS__                                        \
  }

using HImgParaFields = std::span<const HImgParaField>;

// The live value of a parameter by its id, as the parameter publishes it;
// false when there is none.
using HImgParaValueSource = std::function<bool(int32_t paraId, intptr_t& value)>;

// The front end's 4-bit type of a probe by its id (0 = the current probe),
// negative for a probe it holds no data for. The front end installs it;
// without it, or without an answer, a record keeps the type it holds.
using HImgParaProbeTypeSource = int32_t (*)(int32_t probeId);
void SetImgParaProbeTypeSource(HImgParaProbeTypeSource source);

namespace HImgParaRecord {
// Appends the fields as elements of an existing group; true when every
// append succeeded (each is attempted).
bool WriteFields(const void* base, HImgParaFields table, HElement* group);
// Reads the fields the table lists from the group, each only when its
// element fits; the AND of the counted reads. The file serves fields that
// may lie in it (kFieldFromFile); it may be null.
bool ReadFields(void* base, HImgParaFields table, HElement* group, HFile* file = nullptr);
bool EqualFields(const void* a, const void* b, HImgParaFields table);
// True when the table answers the id; out then holds the answer.
bool QueryField(const void* base, HImgParaFields table, int32_t queryId, intptr_t& out);
// True when the table answers the id with the address of its field.
bool QueriesAddress(HImgParaFields table, int32_t queryId);
// True when the table holds the id.
bool StoreField(void* base, HImgParaFields table, int32_t paraId, intptr_t value);

// The nested group the caller names, appended to the parent (owned by it),
// or null when it cannot be made or appended.
HElement* AddGroup(HElement* parent, int32_t tag);
// The parent's child with the tag when it is a nested group, else null.
HElement* FindGroup(HElement* parent, int32_t tag);

// Stores the selected entry of a gray-map value; a selection outside the
// value's columns changes nothing and answers false. A null value is
// accepted and changes nothing.
bool StoreGrayMap(intptr_t value, int32_t& selection, uint8_t* curve, int32_t& second, int32_t& first);
// Byte i holds i.
void IdentityCurve(uint8_t* curve);
// Copies the safety indices and their text (cut to fit, NUL-terminated).
void StoreMiti(intptr_t value, int32_t* values, char* text, int32_t textBytes);
void CopyMitiTo(intptr_t out, const int32_t* values, const char* text);
// Answers a colour-map query from the four states (speed, power, TVI, TEI); -1 when not one.
int ColorMapQuery(const HColorMapState* maps, int32_t queryId, intptr_t& out);
// The first bytes of a published colour-map name, NUL-padded.
void StoreMapName(intptr_t value, uint8_t* name, int32_t bytes);
// Milliseconds per column of a sweep-speed index; an index outside 1 to 3
// is taken as the nearest of them (0, as older records hold it, as 1).
int32_t SweepTime(int32_t index);

// The gray map and the colour-map name of a display record (fields named
// graySelection, grayCurve, graySecond, grayFirst, mapName); -1 for any
// other parameter.
template <typename DisplayFields>
int StoreDisplayValue(DisplayFields& d, int32_t grayParaId, int32_t paraId, intptr_t value) {
  constexpr int32_t kMapNameParaId = 2443;
  if (paraId == grayParaId) return StoreGrayMap(value, d.graySelection, d.grayCurve, d.graySecond, d.grayFirst);
  if (paraId != kMapNameParaId) return -1;
  StoreMapName(value, d.mapName, sizeof d.mapName);
  return 1;
}

constexpr int32_t kMitiParaId = HMiti::kChangeId;
// The colour transmit frequency's entry, as the front end gives it.
constexpr int32_t kColorFreqParaId = 1946;
// The records keep the entry with the tissue entries folded onto the two.
constexpr int32_t ColorFreqIndexOf(intptr_t value) {
  return value > 1 ? static_cast<int32_t>(value) - 2 : static_cast<int32_t>(value);
}
constexpr int32_t kMitiQueryId = HMiti::kMailId;
// The safety indices of a record with fields mitiValues and mitiText; -1
// for any other parameter or query.
template <typename Fields>
int StoreMitiOf(Fields& f, int32_t paraId, intptr_t value) {
  if (paraId != kMitiParaId) return -1;
  StoreMiti(value, f.mitiValues, f.mitiText, sizeof f.mitiText);
  return 1;
}
template <typename Fields>
int QueryMitiOf(const Fields& f, int32_t queryId, intptr_t out) {
  if (queryId != kMitiQueryId) return -1;
  CopyMitiTo(out, f.mitiValues, f.mitiText);
  return 1;
}
}  // namespace HImgParaRecord

// A record kind: its field struct (with a static Table() of its fields and
// default member values) and what the kind does beyond the table, in the
// hooks. The hooks answer -1 for "not mine", else 0 or 1.
template <typename Fields>
class HImgParaRecordBase : public Fields {
 public:
  using FieldsType = Fields;
  virtual ~HImgParaRecordBase() = default;

  void Reset() {
    static_cast<Fields&>(*this) = Fields{};
    ResetExtra();
  }
  bool IsEqual(const HImgParaRecordBase& o) const {
    return HImgParaRecord::EqualFields(AsFields(), o.AsFields(), Fields::Table()) && EqualExtra(o);
  }
  // Takes every value the record keeps by parameter id from the live
  // parameters; one the source does not answer keeps its value.
  void Capture(const HImgParaValueSource& source) {
    auto take = [&](int32_t paraId) {
      intptr_t value = 0;
      if (source(paraId, value)) SetByParaId(paraId, value);
    };
    const HImgParaFields table = Fields::Table();
    for (size_t i = 0; i < table.size(); ++i) {
      const HImgParaField& f = table[i];
      if (f.paraId == 0 || f.store == HImgParaStore::None) continue;
      // One store fills every field of the id (the probe's id, type and
      // convex flag): take each id once.
      const bool earlier = std::any_of(table.begin(), table.begin() + static_cast<std::ptrdiff_t>(i),
                                       [&f](const HImgParaField& e) { return e.paraId == f.paraId; });
      if (!earlier) take(f.paraId);
    }
    for (int32_t paraId : ExtraParaIds()) take(paraId);
  }
  bool SetByParaId(int32_t paraId, intptr_t value) {
    const int handled = StoreExtra(paraId, value);
    if (handled >= 0) return handled != 0;
    return HImgParaRecord::StoreField(AsFields(), Fields::Table(), paraId, value);
  }
  bool Query(int32_t queryId, intptr_t& out) const {
    const int handled = QueryExtra(queryId, out);
    if (handled >= 0) return handled != 0;
    if (HImgParaRecord::QueryField(AsFields(), Fields::Table(), queryId, out)) return true;
    NotAnswered(out);
    return false;
  }
  bool WriteElement(HElement* parent, int32_t tag) const {
    HElement* group = HImgParaRecord::AddGroup(parent, tag);
    if (!group) return false;
    const bool ok = HImgParaRecord::WriteFields(AsFields(), Fields::Table(), group);
    return WriteExtra(group) && ok;
  }
  // Reads over what the record holds: a missing field keeps its value.
  bool ReadElement(HElement* parent, int32_t tag, HFile* file = nullptr) {
    HElement* group = HImgParaRecord::FindGroup(parent, tag);
    if (!group) return false;
    const bool ok = HImgParaRecord::ReadFields(AsFields(), Fields::Table(), group, file);
    return ReadExtra(group, file) && ok;
  }

 protected:
  const Fields* AsFields() const { return this; }
  Fields* AsFields() { return this; }
  virtual void ResetExtra() {}
  virtual bool EqualExtra(const HImgParaRecordBase&) const { return true; }
  virtual int StoreExtra(int32_t, intptr_t) { return -1; }
  // The ids StoreExtra keeps beyond the table's.
  virtual std::span<const int32_t> ExtraParaIds() const { return {}; }
  virtual int QueryExtra(int32_t, intptr_t&) const { return -1; }
  virtual void NotAnswered(intptr_t& out) const { out = -1; }
  virtual bool WriteExtra(HElement*) const { return true; }
  virtual bool ReadExtra(HElement*, HFile*) { return true; }
};
