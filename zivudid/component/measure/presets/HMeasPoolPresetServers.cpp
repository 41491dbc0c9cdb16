/*
 * Stores measurement definitions as preset tables and rebuilds them from rows, working on three
 * shared objects: the definition pool, the manager of studies and packages, and the map between
 * ids and UIDs. One server keeps the map, one the user's items and operations, found again by UID,
 * and one the user's studies, packages, links and methods. A fourth derives from the third and
 * exchanges one exam mode, giving fresh ids where they clash. Built-in definitions have to be in
 * place first, and the map before rows that name UIDs. ApplyRow turns a row into a definition and
 * PrepareTable does the reverse.
 */
#include "zivudid/component/measure/presets/HMeasPoolPresetServers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "zivudid/component/measure/model/HMeasDefCursors.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HObAuthors.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/component/measure/presets/HMeasPresetStores.h"
#include "zivudid/component/presetframework/HMetaRowCells.h"
#include "zivudid/framework/commontool/HUnits.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {

using namespace MetaCells;

HMeasPoolDefEx& Pool() { return *HMeasPoolDefEx::GetInstance(); }
HMeasDefManagerEx& Manager() { return HMeasDefManagerEx::Instance(); }
HMeasIdGuidMap& Uids() { return GetMeasIdNameMap(); }

// ------------------------------------------------------------ row access

// A property from a column that is present (and, when asked, not -1).
void PropFrom(HMeasKeyedDef& def, const MetaRow& row, int32_t column, int32_t key, bool skipMinusOne) {
  // Pairs with the two writers below. PutProps writes -1 for a property the definition lacks, so a
  // reader passes skipMinusOne where the property should stay absent; PutHeldProps leaves the cell
  // out, so its columns need no such test. The difference matters where mere presence is tested,
  // as with MEAS_PROP_TRACE_SUB.
  int32_t v;
  if (IntOf(row, column, v) && !(skipMinusOne && v == -1)) def.SetProperty(key, v);
}

// Each (column, key) pair: the property, -1 when the definition lacks it.
void PutProps(MetaRow& row, const HMeasKeyedDef& def, std::initializer_list<std::pair<int32_t, int32_t>> pairs) {
  for (const auto& [column, key] : pairs) PutInt(row, column, def.GetProperty(key));
}
// Only the properties the definition holds.
void PutHeldProps(MetaRow& row, const HMeasKeyedDef& def, std::initializer_list<std::pair<int32_t, int32_t>> pairs) {
  for (const auto& [column, key] : pairs)
    if (def.Properties().count(key)) PutInt(row, column, def.GetProperty(key));
}

// ------------------------------------------------------------ blocks

// One entry of a stored block: its leading id, the bytes after it and, for
// the entries that carry one, the UID text (cut to 64 characters, so that a
// text without its NUL ends at the entry).
struct HMeasBlockEntry {
  int32_t id = -1;
  uint8_t b[8] = {};
  std::string uid;
};

// How many entries a row's count and block allow: a negative count refuses
// the row, a count beyond the block is cut to the entries the block holds.
bool EntryCount(HMeasRowRefusals& refusals, const char* store, const MetaTable& table, int32_t index, int32_t count,
                const std::vector<uint8_t>* block, int32_t entryBytes, int32_t& usable) {
  if (count < 0) {
    refusals.Refuse(store, table.GetName().c_str(), index, "negative entry count");
    return false;
  }
  // Whole entries only: with 4-byte entries an 18-byte block holds 4, so a count of 6 becomes 4
  // and is reported, and the last 2 bytes are ignored. Without a block the usable count is 0 and
  // no report is made. The result never exceeds either number, which is what lets DecodeEntries
  // read without checks of its own.
  const int64_t present = block ? static_cast<int64_t>(block->size()) / entryBytes : 0;
  if (count > present && block)
    refusals.Refuse(store, table.GetName().c_str(), index, "entry count beyond its block, cut to the block");
  usable = static_cast<int32_t>(std::min<int64_t>(count, present));
  return true;
}

std::vector<HMeasBlockEntry> DecodeEntries(const std::vector<uint8_t>& block, int32_t count, int32_t entryBytes,
                                           int32_t extraBytes, int32_t uidOffset) {
  // Expects a count already cut by EntryCount, and an extraBytes of at most 8, the size of the
  // entry's buffer; neither is checked here. The arguments name the layout: 3 and 7 for
  // measurement results with UID, 0 and 4 for sub-operations, 1 and 5 for calculation results, and
  // a UID offset of 0 for the short forms that have none.
  std::vector<HMeasBlockEntry> out(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t* p = block.data() + static_cast<size_t>(i) * static_cast<size_t>(entryBytes);
    HMeasBlockEntry& e = out[static_cast<size_t>(i)];
    e.id = static_cast<int32_t>(GetLE32(p));
    std::memcpy(e.b, p + 4, static_cast<size_t>(extraBytes));
    if (uidOffset > 0) {
      const char* text = reinterpret_cast<const char*>(p + uidOffset);
      e.uid.assign(text, strnlen(text, kMeasUidChars));
    }
  }
  return out;
}

void AppendUid(std::vector<uint8_t>& out, const char* uid) {
  // The field has a fixed width and is filled up with zeros; a null UID becomes all zeros, which
  // DecodeEntries reads as an empty text and EntryId answers with the stored id.
  uint8_t text[kMeasUidTextBytes] = {};
  if (uid) std::memcpy(text, uid, std::min<size_t>(std::strlen(uid), kMeasUidChars));
  out.insert(out.end(), text, text + kMeasUidTextBytes);
}
void AppendLE32(std::vector<uint8_t>& out, int32_t v) {
  uint8_t b[4];
  PutLE32(b, static_cast<uint32_t>(v));
  out.insert(out.end(), b, b + 4);
}
void AppendZeros(std::vector<uint8_t>& out, size_t n) { out.insert(out.end(), n, 0); }

// The UID a definition id has, or an empty text.
const char* UidOf(int32_t id) {
  const char* uid = Uids().FindUid(id);
  return uid ? uid : "";
}
// A stored entry's id: the map's id for a non-empty UID (-1 when the map does
// not hold it), else the stored id.
int32_t EntryId(const HMeasBlockEntry& e) { return e.uid.empty() ? e.id : Uids().FindId(e.uid.c_str()); }

// Result entries with UID: id, value byte, two flags, UID (empty for an
// exchange file, whose ids are renumbered on import).
std::vector<uint8_t> EncodeResultEntries(const HMeasOpDef& op, bool uids) {
  // The layout is fixed by the readers: code at 4, enabled at 5, second at 6 and the UID from 7,
  // hence the 3 and 7 given to DecodeEntries. With uids false the UID field stays in place, empty,
  // so the entry size does not change.
  std::vector<uint8_t> out;
  for (int32_t i = 0; i < op.GetEntryCount(); ++i) {
    const HMeasResultEntry* e = op.GetEntry(i);
    AppendLE32(out, e->itemId);
    out.push_back(static_cast<uint8_t>(e->code));
    out.push_back(e->enabled);
    out.push_back(e->second);
    AppendUid(out, uids ? UidOf(e->itemId) : "");
  }
  return out;
}
// Sub-operation entries with UID: id, UID, three zero bytes.
std::vector<uint8_t> EncodeSubOpEntries(const std::vector<int32_t>& ids) {
  std::vector<uint8_t> out;
  for (int32_t id : ids) {
    AppendLE32(out, id);
    AppendUid(out, UidOf(id));
    // The padding evens out the three kinds of entry: three bytes after the UID here, one before
    // and two after it in a calculation result, three before it in a measurement result. All come
    // to the same length, so the readers can step through each of them by kMeasUidEntryBytes.
    AppendZeros(out, 3);
  }
  return out;
}
// Calculation result entries with UID: id, flag, UID, two zero bytes.
std::vector<uint8_t> EncodeCalcResultEntries(const HCalcOpDef& op) {
  std::vector<uint8_t> out;
  for (const auto& [id, flag] : op.items) {
    AppendLE32(out, id);
    out.push_back(flag);
    AppendUid(out, UidOf(id));
    AppendZeros(out, 2);
  }
  return out;
}

// The built-in study a parent id names, or null.
HMeasStudyDefEx* BuiltinStudy(int32_t id) {
  // User studies yield null: they store their sub-operation list in their own row, so a parent
  // cell is needed only for a built-in study, whose list is not written.
  HMeasStudyDefEx* s = id > 0 ? Manager().FindStudyDef(id) : nullptr;
  return s && !(s->GetType() & MEAS_KIND_USER) ? s : nullptr;
}
void LinkToParent(HBaseMeasOpDef& op, const MetaRow& row, int32_t column) {
  int32_t parent;
  // A missing cell, -1 or a parent that is not a built-in study leaves the operation without a
  // parent. Otherwise both sides are set, the study's list and the operation's owner id, since
  // PutParent writes the cell from the owner id alone.
  if (!IntOf(row, column, parent) || parent == -1) return;
  if (HMeasStudyDefEx* study = BuiltinStudy(parent)) {
    study->AddSubOp(op.GetId(), -1, false);
    op.SetOwnerStudyId(parent);
  }
}
void PutParent(MetaRow& row, int32_t column, const HBaseMeasOpDef& op) {
  if (BuiltinStudy(op.GetOwnerStudyId())) PutInt(row, column, op.GetOwnerStudyId());
}

HMeasLimit LimitIn(HMeasLimit l, int32_t unit) {
  // A row has one unit column for both limits and the readers apply it to each, so a limit held in
  // another unit is converted before it is written.
  return l.unit == unit ? l : HMeasLimit{ConvertUnit(l.unit, l.value, unit), unit};
}

// Passes ownership to the pool. When the pool refuses the definition it is deleted here, so after
// false the caller's pointer must not be touched; ApplyCalcItemRow returns null in that case.
// AddOp follows the same rule for operations.
template <class T>
bool AddItem(T* def) {
  if (Pool().AddItemDef(def)) return true;
  delete def;
  return false;
}
template <class T>
bool AddOp(T* def) {
  if (Pool().AddOpDef(def)) return true;
  delete def;
  return false;
}

bool IsUserKind(int32_t type, int32_t kind) { return (type & (MEAS_KIND_USER | kind)) == (MEAS_KIND_USER | kind); }

// Renames a calculation item's name to a unique one (a clash on reading).
void RenameCalcItem(int32_t itemId, const std::string& name) {
  if (auto* item = dynamic_cast<HCalcItemDefCustomEx*>(Pool().FindItemDef(itemId))) item->SetRawName(name);
}

// A measured item of a user measurement takes its measurement's new name in
// place of the old one before its first ".".
void RenameResultItem(int32_t itemId, const char* storedName, const std::string& unique) {
  auto* item = dynamic_cast<HMeasItemDefCustomEx*>(Pool().FindItemDef(itemId));
  if (!item || !storedName || unique == storedName) return;
  // With storedName "Wall" and unique "Wall(1)*", the item "Wall.Dist" becomes "Wall(1)*.Dist",
  // while "Wallet.Dist" stays, as the part before the dot must match in full. A name without a dot
  // is compared and replaced whole.
  const std::string name = item->GetName();
  const size_t dot = name.find('.');
  if (name.substr(0, dot) != storedName) return;
  item->SetRawName(unique + (dot == std::string::npos ? std::string() : name.substr(dot)));
}

// ------------------------------------------------------------ shared rows

// The value mode of a measured item is its value selector, which the
// measurement database reads. The "method" columns of files written before
// held "Last" for every item, a default nothing read; so a row sets the mode
// only through the value-mode column written beside them since, and files
// without it keep the modes the items were made with.
constexpr int32_t kItemValueModeColumn = 14;  // "MeasItm"
constexpr int32_t kMethodValueModeColumn = 3;  // "method"

void ApplyStoredValueMode(HBaseMeasItemDefEx& item, const MetaRow& row, int32_t column) {
  int32_t mode;
  if (IntOf(row, column, mode) && IsMeasValueMode(mode)) item.SetValueSelector(mode);
}

// The item and calculation rows both stores read: the ids given, UIDs or
// not. The measured item of "MeasItm".
void ApplyMeasItemRow(const MetaRow& row, int32_t id, const std::string& name, bool withWallAngle) {
  int32_t region = 0, unit = 0;
  float high = 0, low = 0;
  // Nothing is allocated until these cells are known to be present and the id to be free, so the
  // early returns have nothing to release. Both limits are required here, unlike those of a
  // calculated item.
  if (!IntOf(row, 2, region) || !IntOf(row, 4, unit) || !FloatOf(row, 5, high) || !FloatOf(row, 6, low)) return;
  if (Pool().FindItemDef(id)) return;
  auto* item = new HMeasItemDefCustomEx(id, name.c_str(), unit, -1);
  item->SetProperty(MEAS_PROP_PACKAGE, region);
  Pool().Generator()->NoteUsedId(9, id);
  item->SetMaxValue({high, unit});
  item->SetMinValue({low, unit});
  PropFrom(*item, row, 7, MEAS_PROP_LOC, false);
  PropFrom(*item, row, 8, MEAS_PROP_DIST, false);
  PropFrom(*item, row, 9, MEAS_PROP_FETUS, false);
  // True for the custom store only: the pool's tables end before these columns. A stored -1 is
  // skipped because the writer puts -1 for an item without the property.
  if (withWallAngle) {
    PropFrom(*item, row, 11, MEAS_PROP_WALL, true);
    PropFrom(*item, row, 12, MEAS_PROP_ANGLE, true);
    ApplyStoredValueMode(*item, row, kItemValueModeColumn);
  }
  AddItem(item);
}

// The calculated item of "calc", with its formula.
HCalcItemDefCustomEx* ApplyCalcItemRow(const MetaRow& row, int32_t id, const std::string& name, bool withWallAngle) {
  int32_t region = 0, unit = 0;
  if (!IntOf(row, 3, region) || !IntOf(row, 4, unit)) return nullptr;
  if (Pool().FindItemDef(id)) return nullptr;
  auto* item = new HCalcItemDefCustomEx(id, name.c_str());
  item->SetProperty(MEAS_PROP_PACKAGE, region);
  // The formula starts with its text and no variables; calcref rows add those later through
  // ApplyCalcRefRow, which is why the calc row has to be read before them.
  auto formula = std::make_unique<HFormulaDefCustomEx>(unit, TextOf(row, 5));
  float v;
  if (FloatOf(row, 6, v)) formula->SetMaxValue({v, unit});
  if (FloatOf(row, 7, v)) formula->SetMinValue({v, unit});
  item->SetFormula(std::move(formula));
  PropFrom(*item, row, 8, MEAS_PROP_LOC, false);
  PropFrom(*item, row, 9, MEAS_PROP_DIST, false);
  PropFrom(*item, row, 10, MEAS_PROP_FETUS, false);
  if (withWallAngle) {
    PropFrom(*item, row, 12, MEAS_PROP_WALL, true);
    PropFrom(*item, row, 13, MEAS_PROP_ANGLE, true);
    item->SetMethod(IntOr(row, 14, 0));
  }
  return AddItem(item) ? item : nullptr;
}

// A formula reference of "calcref" on a user calculation item. A reference
// that would make the formula read its own result, directly or through other
// calculated items, is refused (false): it could never be computed.
bool ApplyCalcRefRow(const MetaRow& row, int32_t itemId, int32_t calcId) {
  auto* calc = dynamic_cast<HCalcItemDefCustomEx*>(Pool().FindItemDef(calcId));
  HFormulaDefCustomEx* formula = calc ? calc->GetCustomFormula() : nullptr;
  // True also covers rows with nothing to do: no user formula under calcId, or a reference that is
  // already there. Callers report only false, the circular case.
  if (!formula || formula->HasRefTo(itemId)) return true;
  HFormulaRef ref;
  ref.itemId = itemId;
  IntOf(row, 3, ref.unit);
  float v;
  // Missing limits become an open range, from -kMeasNoLimit to kMeasNoLimit, and a longer variable
  // name is cut to 31 characters.
  ref.low = {FloatOf(row, 6, v) ? v : -kMeasNoLimit, ref.unit};
  ref.high = {FloatOf(row, 5, v) ? v : kMeasNoLimit, ref.unit};
  ref.varName = TextOf(row, 4);
  if (ref.varName.size() > 31) ref.varName.resize(31);
  ref.lr = static_cast<uint8_t>(IntOr(row, 7, 0));
  ref.fmn = static_cast<uint8_t>(IntOr(row, 8, 0));
  // The reference alone, as a formula of the item, shows whether it comes back.
  HFormulaDefCustomEx alone(formula->GetUnit(), "");
  // The new reference is tested in a temporary formula, so calcId's own formula is changed only
  // after the check. If item A already reads B and the row lets B read A, the lone formula reaches
  // A, then B, and the row is refused.
  alone.AddVariable(ref);
  if (FormulaReadsItem(alone, calcId)) return false;
  formula->AddVariable(ref);
  return true;
}

// An exchanged entry's identifier names its item only where the map holds
// another id for it.
int32_t ExchangeEntryId(const HMeasBlockEntry& e) {
  if (e.uid.empty()) return e.id;
  // A file id of 500 whose UID maps to 620 gives 620; with a UID the map does not know it stays
  // 500, where EntryId would give -1.
  const int32_t mapped = Uids().FindId(e.uid.c_str());
  return mapped != -1 && mapped != e.id ? mapped : e.id;
}

// Rulers a pseudo operation may carry in place of its built-in one.
bool IsReplaceableRuler(int32_t ruler) {
  return (ruler >= 44 && ruler <= 50) || ruler == 63 || (ruler >= 65 && ruler <= 70) || ruler == 80 ||
         (ruler >= 84 && ruler <= 86);
}

// ------------------------------------------------------------ table sets

constexpr MetaColumnDescriptor I(int32_t id, const char* name) { return {id, name, META_INT, 0, 0, 0}; }
// Unlike the other builders, D gives the column a default value; for the entry counts it is 0, so
// a row without a count has no entries.
constexpr MetaColumnDescriptor D(int32_t id, const char* name, int32_t v) { return {id, name, META_INT, 1, v, 0}; }
constexpr MetaColumnDescriptor F(int32_t id, const char* name) { return {id, name, META_FLOAT, 0, 0, 0}; }
constexpr MetaColumnDescriptor T(int32_t id, const char* name) { return {id, name, META_TEXT, 0, 0, 0}; }
constexpr MetaColumnDescriptor B(int32_t id, const char* name) { return {id, name, META_BYTES, 0, 0, 0}; }

// These numbers are matched against the table's GetType and are unique only within one store:
// T_ID2GUID is 2 like T_MEASITM, but belongs to the map's own table set.
enum : uint8_t { T_MEASOP = 1, T_MEASITM = 2, T_CALCOP = 3, T_CALC = 4, T_CALCREF = 5, T_STUDY = 6, T_PACKAGE = 7,
                 T_S2PACK = 8, T_TRACEOP = 9, T_METHOD = 10, T_PHITM = 11 };
constexpr uint8_t T_ID2GUID = 2;

const MetaColumnDescriptor kGuidColumns[] = {I(1, "id"), T(2, "guid")};
const MetaTableDescriptor kGuidTables[] = {{T_ID2GUID, "id2guid", kGuidColumns, 2}};

const MetaColumnDescriptor kCustomItemColumns[] = {
    I(1, "id"),   I(2, "region"), T(3, "name"),          I(4, "unit"), F(5, "hlimit"), F(6, "llimit"), I(7, "side"),
    I(8, "dist"), I(9, "fetus"),  T(10, "measitemguid"), I(11, "wall"), I(12, "angle"), I(13, "method"),
    I(14, "valuemode")};
// Two pairs of columns share a name and are told apart by id: 4 and 5 hold MEAS_PROP_LOC and
// MEAS_PROP_DIST, 12 and 13 hold MEAS_PROP_SUBMENU and MEAS_PROP_LINKED.
const MetaColumnDescriptor kCustomOpColumns[] = {
    I(1, "id"),           I(3, "region"),     I(4, "leftright"), I(5, "farmidnear"), I(6, "multifetus"),
    I(7, "defaultruler"), T(8, "name"),       D(9, "ruler", 0),  B(10, "rst_lst"),   D(11, "rst_num", 0),
    I(12, "leftright"),   I(13, "farmidnear"), I(15, "tracesub"), I(16, "selmethod"), I(17, "parentid"),
    T(18, "measopguid"),  I(23, "wall"),      I(24, "angle")};
const MetaColumnDescriptor kCustomCalcOpColumns[] = {
    I(1, "id"),      I(2, "region"),     T(3, "name"),           B(4, "op_lst"),         D(5, "op_num", 0),
    I(6, "itemid"),  I(7, "nameid"),     I(8, "parentid"),       B(9, "rst_lst"),        D(10, "rst_num", 0),
    I(11, "side"),   I(12, "dist"),      I(13, "fetus"),         T(14, "calcopguid"),    T(15, "calcitemguid"),
    I(16, "wall"),   I(17, "angle")};
const MetaColumnDescriptor kCustomRefColumns[] = {I(1, "rid"),    I(2, "cid"),    I(3, "unit"),         T(4, "varname"),
                                                  F(5, "hlimit"), F(6, "llimit"), I(7, "lr"),           I(8, "fmn"),
                                                  T(9, "refitemguid"),            T(10, "calcguid")};

const MetaColumnDescriptor kCustomCalcColumns[] = {
    I(1, "id"),     T(2, "name"), I(3, "region"), I(4, "unit"),  T(5, "formula"),       F(6, "hlimit"),
    F(7, "llimit"), I(8, "side"), I(9, "dist"),   I(10, "fetus"), T(11, "calcitemguid"), I(12, "wall"),
    I(13, "angle"), I(14, "method")};

// ApplyRow depends on other tables' rows: measop rows rename items read from MeasItm, calcop rows
// rename items read from calc, and calcref rows need the calculated item in the pool. A new table
// belongs after the ones its rows refer to.
const MetaTableDescriptor kCustomTables[] = {
    {T_MEASITM, "MeasItm", kCustomItemColumns, static_cast<uint8_t>(std::size(kCustomItemColumns))},
    {T_MEASOP, "measop", kCustomOpColumns, static_cast<uint8_t>(std::size(kCustomOpColumns))},
    {T_CALC, "calc", kCustomCalcColumns, static_cast<uint8_t>(std::size(kCustomCalcColumns))},
    {T_CALCOP, "calcop", kCustomCalcOpColumns, static_cast<uint8_t>(std::size(kCustomCalcOpColumns))},
    {T_CALCREF, "calcref", kCustomRefColumns, static_cast<uint8_t>(std::size(kCustomRefColumns))},
};

// The result entries have two columns: 10 for the short form and 19 for the form with UIDs.
// AddMeasOpRow fills 19 only, ApplyRow accepts either, and the count in 11 goes with whichever is
// present. Wall and angle are 21 and 22 here, but 23 and 24 in the custom store's measop.
const MetaColumnDescriptor kPoolOpColumns[] = {
    I(1, "id"),          I(2, "stdid"),       I(3, "region"),    I(4, "leftright"),   I(5, "farmidnear"),
    I(6, "multifetus"),  I(7, "defaultruler"), T(8, "name"),     D(9, "ruler", 0),    B(10, "rst_lst"),
    D(11, "rst_num", 0), I(12, "leftright"),  I(13, "farmidnear"), I(14, "nameid"),   I(15, "tracesub"),
    I(16, "selmethod"),  I(17, "parentid"),   B(19, "newrst"),   F(20, "roi_width"),  I(21, "nearfarwall"),
    I(22, "hasangle")};
const MetaColumnDescriptor kPoolItemColumns[] = {I(1, "id"),     I(2, "region"), T(3, "name"), I(4, "unit"),
                                                 F(5, "hlimit"), F(6, "llimit"), I(7, "side"), I(8, "dist"),
                                                 I(9, "fetus")};
const MetaColumnDescriptor kPoolCalcOpColumns[] = {
    I(1, "id"),      I(2, "region"), T(3, "name"),    B(4, "op_lst"),  D(5, "op_num", 0), I(6, "itemid"), I(7, "nameid"),
    I(8, "parentid"), B(9, "rst_lst"), D(10, "rst_num", 0), I(11, "side"), I(12, "dist"), I(13, "fetus")};
const MetaColumnDescriptor kPoolCalcColumns[] = {I(1, "id"),     T(2, "name"),   I(3, "region"), I(4, "unit"),
                                                 T(5, "formula"), F(6, "hlimit"), F(7, "llimit"), I(8, "side"),
                                                 I(9, "dist"),   I(10, "fetus")};
const MetaColumnDescriptor kPoolRefColumns[] = {I(1, "rid"),    I(2, "cid"),    I(3, "unit"), T(4, "varname"),
                                                F(5, "hlimit"), F(6, "llimit"), I(7, "lr"),   I(8, "fmn")};
// Column 15 has to stay last, because the exchange store cuts the final column off by count. The
// sub-operation list is either 4, plain ids, or 14, entries with UIDs, of which AddStudyRow writes
// the latter.
const MetaColumnDescriptor kPoolStudyColumns[] = {
    I(1, "id"),          T(2, "name"),       I(3, "pid"),         B(4, "items"),  D(5, "itemnum", 0),
    D(7, "def_mnu", -1), D(8, "samemenu", -1), D(6, "order", 3),   I(9, "stdid"),  D(11, "type", 1),
    I(10, "region"),     D(12, "extend", 1), I(13, "namestrid"),  B(14, "newopitems"), I(15, "seriaresult")};
const MetaColumnDescriptor kPoolPackageColumns[] = {I(1, "id"), T(2, "name"), I(3, "isimt")};
const MetaColumnDescriptor kPoolS2PackColumns[] = {I(2, "sid"), I(1, "pid"), I(3, "imgtype")};
const MetaColumnDescriptor kPoolTraceColumns[] = {I(1, "traceopid"), I(2, "subopid")};
const MetaColumnDescriptor kPoolMethodColumns[] = {I(1, "itemid"), I(2, "method"), I(3, "valuemode")};
const MetaColumnDescriptor kPoolPlaceColumns[] = {I(1, "placeholderid")};

#define HAL_META_TABLE(type, name, columns) {type, name, columns, static_cast<uint8_t>(std::size(columns))}
// Four of these tables, MeasItm, calcop, calc and calcref, are read but get no rows from
// PrepareTable, since the user's items and calculations are written by the custom store.
const MetaTableDescriptor kPoolTables[] = {
    HAL_META_TABLE(T_MEASOP, "measop", kPoolOpColumns),       HAL_META_TABLE(T_MEASITM, "MeasItm", kPoolItemColumns),
    HAL_META_TABLE(T_CALCOP, "calcop", kPoolCalcOpColumns),   HAL_META_TABLE(T_CALC, "calc", kPoolCalcColumns),
    HAL_META_TABLE(T_CALCREF, "calcref", kPoolRefColumns),    HAL_META_TABLE(T_STUDY, "Study", kPoolStudyColumns),
    HAL_META_TABLE(T_PACKAGE, "package", kPoolPackageColumns), HAL_META_TABLE(T_S2PACK, "S2Pack", kPoolS2PackColumns),
    HAL_META_TABLE(T_TRACEOP, "traceop", kPoolTraceColumns),  HAL_META_TABLE(T_METHOD, "method", kPoolMethodColumns),
    HAL_META_TABLE(T_PHITM, "PHItm", kPoolPlaceColumns),
};
#undef HAL_META_TABLE

template <size_t N>
std::unique_ptr<MetaTableSet> TablesOf(const MetaTableDescriptor (&d)[N]) {
  auto list = std::make_unique<MetaTableSet>();
  BuildMetaTables(*list, d, N);
  return list;
}

constexpr const char* kCustomStore = "MeasCustomPreset";
constexpr const char* kPoolStore = "MeasPreset";

// Calculation entry codes that stay as they are in a measurement's entries.
bool KeepsCalcCode(int32_t code) {
  return code == 72 || code == 73 || code == 21 || (code >= 41 && code <= 55) || code == 70;
}

}  // namespace

void HMeasRowRefusals::Refuse(const char* store, const char* table, int32_t row, const char* why) {
  // Index 0 is printed as row 1. A message longer than 255 characters is cut by snprintf; m_last
  // keeps the latest one, while m_count goes on counting.
  ++m_count;
  char text[256];
  std::snprintf(text, sizeof text, "%s: table \"%s\" row %d: %s", store, table, static_cast<int>(row) + 1, why);
  m_last = text;
  std::fprintf(stderr, "%s\n", text);
}

bool IsMeasItemNameUsed(const char* name) {
  for (const auto& [id, def] : Pool().Items())
    if (std::strcmp(def->GetName(), name) == 0) return true;
  return false;
}
// An operation may have no name; such a one is passed over, as strcmp must not get a null pointer.
bool IsMeasOpNameUsed(const char* name) {
  for (const auto& [id, def] : Pool().Ops())
    if (const char* n = def->GetName(); n && std::strcmp(n, name) == 0) return true;
  return false;
}
std::string MakeUniqueMeasName(const char* name, int32_t kind) {
  const std::string base = name ? name : "";
  std::string candidate = base;
  // Tests the name itself and then the name with "(1)*" to "(99)*" behind it: with "EF" taken the
  // result is "EF(1)*", with that taken too "EF(2)*". The suffix is put on the base each time, so
  // suffixes do not pile up within a call. After 100 taken names the result is an empty string.
  for (int32_t i = 1; i <= 100; ++i) {
    if (!(kind == 0 ? IsMeasItemNameUsed(candidate.c_str()) : IsMeasOpNameUsed(candidate.c_str()))) return candidate;
    candidate = base + "(" + std::to_string(i) + ")*";
  }
  return std::string();
}

// ================================================================ id/UID map

HMeasGUIDPresetServer::HMeasGUIDPresetServer(HObject* parent, int32_t objectId, int32_t serverId)
    : HMetaDataPresetServer(parent, objectId, serverId) {
  SetKeyName("Meas ID2GUID Map PresetData");
  SetVersion(1);
}

std::unique_ptr<MetaTableSet> HMeasGUIDPresetServer::GetCurrentTableSet() { return TablesOf(kGuidTables); }

void HMeasGUIDPresetServer::ApplyRow(const MetaTable& table, const MetaRow& row, int32_t) {
  int32_t id;
  const char* uid = TextOf(row, 2);
  if (table.GetType() != T_ID2GUID || !IntOf(row, 1, id) || !uid) return;
  // Three outcomes: a UID the map holds already keeps its present id and the row is dropped; a
  // free id is taken as stored; an id in use by another UID is replaced by a fresh one. If 700
  // belongs to another UID here, the row's UID gets the generator's next id, and rows that name it
  // by UID still find it. For the run's marker id no fresh one is drawn: if it is in use, the row
  // is skipped.
  std::string text(uid, strnlen(uid, kMeasUidChars));
  if (Uids().FindId(text.c_str()) != -1) return;
  if (Uids().FindUid(id)) {
    if (id == kMeasParamUidId) return;
    id = Pool().Generator()->NextId(11);
  }
  Uids().Add(id, text.c_str());
}

void HMeasGUIDPresetServer::PrepareTable(MetaTable& table) {
  if (table.GetType() != T_ID2GUID) return;
  for (const auto& [id, uid] : Uids().Entries()) {
    // The run's marker is renewed at every start: stored, it would only
    // make the file differ at every save.
    if (id == kMeasParamUidId) continue;
    auto row = table.CreateRow();
    PutInt(*row, 1, id);
    PutText(*row, 2, uid.c_str());
    table.AddRow(std::move(row));
  }
}

void HMeasGUIDPresetServer::OnMail(HMessage& r) {
  if (IsMeasResetMail(r.mailId)) {
    Uids().Clear();
    r.result = 0;
    return;
  }
  HMetaDataPresetServer::OnMail(r);
}

// ================================================================ custom data

HMeasCustomDataPresetServer::HMeasCustomDataPresetServer(HObject* parent, int32_t objectId, int32_t serverId)
    : HMetaDataPresetServer(parent, objectId, serverId) {
  SetKeyName("Meas Custom PresetData");
  SetVersion(1);
  // Built-in definitions have to exist before rows are applied: ApplyRow links operations to
  // built-in studies and skips an id that the pool already holds. A reset mail runs the same
  // function again.
  LoadBuiltinDefinitions();
}

HMeasCustomDataPresetServer::~HMeasCustomDataPresetServer() = default;

void HMeasCustomDataPresetServer::LoadBuiltinDefinitions() {
  // The manager's user studies and packages go first: they hand their UIDs
  // back to the map, which is emptied afterwards.
  Manager().Clear();
  Pool().Clear();
  Uids().Clear();
  ::LoadBuiltinDefinitions();
  // The switchable OB formula items enter the pool as the preset's authors.
  GetObAuthorTable().ApplyPresetSelections();
  std::vector<int32_t> modes;
  if (HMeasPresetInfoAccessor* a = GetMeasPresetInfoAccessorHolder().Get()) a->GetExamModeIds(modes);
  BuildStandardMeasDefinitions(modes);
}

void HMeasCustomDataPresetServer::OnMail(HMessage& r) {
  if (IsMeasResetMail(r.mailId)) {
    LoadBuiltinDefinitions();
    r.result = 0;
    return;
  }
  HMetaDataPresetServer::OnMail(r);
}

std::unique_ptr<MetaTableSet> HMeasCustomDataPresetServer::GetCurrentTableSet() { return TablesOf(kCustomTables); }

void HMeasCustomDataPresetServer::ApplyRow(const MetaTable& table, const MetaRow& row, int32_t index) {
  // The id of a row is the one the map gives its UID; a row the map does not
  // know, or whose definition exists, is skipped.
  auto idOf = [&](int32_t column) {
    // A missing or empty UID gives -1, the same as one the map does not hold, so a single test for
    // -1 covers all three.
    const char* uid = TextOf(row, column);
    return uid && *uid ? Uids().FindId(uid) : -1;
  };
  switch (table.GetType()) {
    case T_MEASITM: {
      // Column 1 is required but its value is not used: the id is the one found through column 10.
      if (!HasAll(row, {1, 2, 3, 4, 5, 6, 10})) return;
      const int32_t id = idOf(10);
      if (id == -1 || Pool().FindItemDef(id)) return;
      ApplyMeasItemRow(row, id, MakeUniqueMeasName(TextOf(row, 3), 0), true);
      return;
    }
    case T_MEASOP: {
      if (!HasAll(row, {1, 3, 8, 18})) return;
      const int32_t id = idOf(18);
      if (id == -1 || Pool().FindOpDef(id)) return;
      int32_t count = IntOr(row, 11, 0), usable = 0;
      const std::vector<uint8_t>* block = BytesOf(row, 10);
      // Checked before the operation is created, so a refused row leaves nothing to free and no id
      // noted.
      if (!EntryCount(m_refusals, kCustomStore, table, index, count, block, kMeasUidEntryBytes, usable)) return;
      const char* stored = TextOf(row, 8);
      // The unique name is made before the entries are read, since RenameResultItem needs both
      // names to carry the change over to the measurement's items.
      const std::string unique = MakeUniqueMeasName(stored, 1);
      auto* op = new HMeasOpDefCustom(id, unique.c_str(), IntOr(row, 3, -1), -1);
      Pool().Generator()->NoteUsedId(11, id);
      op->SetMethod(IntOr(row, 9, 0));
      if (usable > 0)
        for (const HMeasBlockEntry& e : DecodeEntries(*block, usable, kMeasUidEntryBytes, 3, 7)) {
          const int32_t item = EntryId(e);
          RenameResultItem(item, stored, unique);
          op->AddEntry({item, e.b[0], e.b[1], e.b[2]}, -1);
        }
      LinkToParent(*op, row, 17);
      // The true argument keeps -1 out. PrepareTable writes column 15 as -1 for operations without
      // the trace property; storing that value would make the property present, and the next save
      // would pass the operation over.
      for (auto [column, key] : {std::pair{4, MEAS_PROP_LOC}, {5, MEAS_PROP_DIST}, {6, MEAS_PROP_FETUS},
                                 {7, MEAS_PROP_SECOND_METHOD}, {12, MEAS_PROP_SUBMENU}, {13, MEAS_PROP_LINKED},
                                 {15, MEAS_PROP_TRACE_SUB}, {23, MEAS_PROP_WALL}, {24, MEAS_PROP_ANGLE}})
        PropFrom(*op, row, column, key, true);
      int32_t sel;
      if (IntOf(row, 16, sel)) op->selectMethod = sel != 0;
      AddOp(op);
      return;
    }
    case T_CALC: {
      if (!HasAll(row, {1, 2, 3, 4, 5, 11})) return;
      const int32_t id = idOf(11);
      if (id == -1 || Pool().FindItemDef(id)) return;
      ApplyCalcItemRow(row, id, MakeUniqueMeasName(TextOf(row, 2), 0), true);
      return;
    }
    case T_CALCOP: {
      if (!HasAll(row, {1, 2, 3, 6, 14, 15})) return;
      const int32_t id = idOf(14), item = idOf(15);
      if (id == -1 || item == -1 || Pool().FindOpDef(id)) return;
      const std::vector<uint8_t>* ops = BytesOf(row, 4);
      const std::vector<uint8_t>* results = BytesOf(row, 9);
      int32_t opCount = 0, resultCount = 0;
      if (!EntryCount(m_refusals, kCustomStore, table, index, IntOr(row, 5, 0), ops, kMeasUidEntryBytes, opCount) ||
          !EntryCount(m_refusals, kCustomStore, table, index, IntOr(row, 10, 0), results, kMeasUidEntryBytes,
                      resultCount))
        return;
      const char* stored = TextOf(row, 3);
      const std::string unique = MakeUniqueMeasName(stored, 1);
      // The calculated item takes the operation's new name too, so the two stay alike after a
      // clash.
      if (unique != stored) RenameCalcItem(item, unique);
      auto* op = new HCalcOpDefCustom(id, item, unique.c_str(), IntOr(row, 2, -1), IntOr(row, 7, -1));
      // An entry that resolves to the operation itself is left out, so that a calculation does not
      // list itself as a sub-operation.
      if (opCount > 0)
        for (const HMeasBlockEntry& e : DecodeEntries(*ops, opCount, kMeasUidEntryBytes, 0, 4))
          if (EntryId(e) != id) op->AddSubOp(EntryId(e), -1, false);
      LinkToParent(*op, row, 8);
      if (resultCount > 0)
        for (const HMeasBlockEntry& e : DecodeEntries(*results, resultCount, kMeasUidEntryBytes, 1, 5))
          op->AddCalcResult(EntryId(e), e.b[0]);
      // PrepareTable leaves these three cells out when the property is not held, so a value that
      // is present can be taken as it is; wall and angle below are written as -1 in that case and
      // need the skip.
      for (auto [column, key] : {std::pair{11, MEAS_PROP_LOC}, {12, MEAS_PROP_DIST}, {13, MEAS_PROP_FETUS}})
        PropFrom(*op, row, column, key, false);
      PropFrom(*op, row, 16, MEAS_PROP_WALL, true);
      PropFrom(*op, row, 17, MEAS_PROP_ANGLE, true);
      if (AddOp(op)) m_loadedCalcOps.push_back(id);
      return;
    }
    case T_CALCREF: {
      if (!HasAll(row, {1, 2, 3, 4, 10})) return;
      const char* refUid = TextOf(row, 9);
      // An item without a UID is written with its plain id only, so a missing column 9 falls back
      // to column 1. When column 9 is there, the UID alone decides.
      const int32_t item = refUid ? idOf(9) : IntOr(row, 1, -1);
      if (!ApplyCalcRefRow(row, item, idOf(10)))
        m_refusals.Refuse(kCustomStore, table.GetName().c_str(), index, "formula reference reads its own result");
      return;
    }
    default: return;
  }
}

void HMeasCustomDataPresetServer::PrepareTable(MetaTable& table) {
  switch (table.GetType()) {
    case T_MEASITM:
      for (const auto& [id, def] : Pool().Items()) {
        auto* item = dynamic_cast<HMeasItemDefCustomEx*>(def.get());
        if (!item) continue;
        auto row = table.CreateRow();
        PutInt(*row, 1, id);
        PutInt(*row, 2, item->GetProperty(MEAS_PROP_PACKAGE));
        PutText(*row, 3, item->GetName());
        PutInt(*row, 4, item->GetUnit());
        PutFloat(*row, 5, LimitIn(item->GetMaxValue(), item->GetUnit()).value);
        PutFloat(*row, 6, LimitIn(item->GetMinValue(), item->GetUnit()).value);
        PutHeldProps(*row, *item, {{7, MEAS_PROP_LOC}, {8, MEAS_PROP_DIST}, {9, MEAS_PROP_FETUS}});
        PutProps(*row, *item, {{11, MEAS_PROP_WALL}, {12, MEAS_PROP_ANGLE}});
        PutInt(*row, 13, item->GetMethod());
        PutInt(*row, kItemValueModeColumn, item->GetValueSelector());
        if (const char* uid = Uids().FindUid(id)) PutText(*row, 10, uid);
        table.AddRow(std::move(row));
      }
      return;
    case T_MEASOP:
      for (const auto& [id, def] : Pool().Ops()) {
        auto* op = dynamic_cast<HMeasOpDefCustom*>(def.get());
        // Operations with the trace property belong to the pool store, where StoredUserMeasurement
        // selects them. The two tests mirror each other, so a change to one needs the same in the
        // other, or a measurement is saved twice or not at all.
        if (!op || op->Properties().count(MEAS_PROP_TRACE_SUB)) continue;
        auto row = table.CreateRow();
        PutInt(*row, 1, id);
        PutProps(*row, *op, {{3, MEAS_PROP_PACKAGE}, {4, MEAS_PROP_LOC}, {5, MEAS_PROP_DIST}, {6, MEAS_PROP_FETUS},
                             {7, MEAS_PROP_SECOND_METHOD}});
        if (!op->GetOwnName().empty()) PutText(*row, 8, op->GetOwnName().c_str());
        PutInt(*row, 9, op->GetMethod());
        // The block is left out when empty while the count is written in either case; EntryCount
        // reads 0 and no block as zero entries.
        if (op->GetEntryCount() > 0) PutBytes(*row, 10, EncodeResultEntries(*op, true));
        PutInt(*row, 11, op->GetEntryCount());
        PutProps(*row, *op, {{12, MEAS_PROP_SUBMENU}, {13, MEAS_PROP_LINKED}, {15, MEAS_PROP_TRACE_SUB}});
        PutInt(*row, 16, op->selectMethod ? 1 : 0);
        PutProps(*row, *op, {{23, MEAS_PROP_WALL}, {24, MEAS_PROP_ANGLE}});
        PutParent(*row, 17, *op);
        if (const char* uid = Uids().FindUid(id)) PutText(*row, 18, uid);
        table.AddRow(std::move(row));
      }
      return;
    case T_CALC:
      for (const auto& [id, def] : Pool().Items()) {
        auto* item = dynamic_cast<HCalcItemDefCustomEx*>(def.get());
        if (!item) continue;
        auto row = table.CreateRow();
        PutInt(*row, 1, id);
        PutText(*row, 2, item->GetName());
        PutInt(*row, 3, item->GetProperty(MEAS_PROP_PACKAGE));
        PutText(*row, 5, item->GetFormulaText());
        PutInt(*row, 4, item->GetUnit());
        PutFloat(*row, 6, LimitIn(item->GetMaxValue(), item->GetUnit()).value);
        PutFloat(*row, 7, LimitIn(item->GetMinValue(), item->GetUnit()).value);
        PutInt(*row, 14, item->GetMethod());
        PutHeldProps(*row, *item, {{8, MEAS_PROP_LOC}, {9, MEAS_PROP_DIST}, {10, MEAS_PROP_FETUS}});
        PutProps(*row, *item, {{12, MEAS_PROP_WALL}, {13, MEAS_PROP_ANGLE}});
        if (const char* uid = Uids().FindUid(id)) PutText(*row, 11, uid);
        table.AddRow(std::move(row));
      }
      return;
    case T_CALCOP:
      for (const auto& [id, def] : Pool().Ops()) {
        auto* op = dynamic_cast<HCalcOpDefCustom*>(def.get());
        if (!op) continue;
        auto row = table.CreateRow();
        PutInt(*row, 1, id);
        PutInt(*row, 2, op->GetProperty(MEAS_PROP_PACKAGE));
        PutInt(*row, 6, op->GetItemId());
        if (!op->GetOwnName().empty()) PutText(*row, 3, op->GetOwnName().c_str());
        PutInt(*row, 7, op->GetNameSourceId());
        const std::vector<int32_t>& subs = op->SubOpIds();
        PutInt(*row, 5, static_cast<int32_t>(subs.size()));
        if (!subs.empty()) PutBytes(*row, 4, EncodeSubOpEntries(subs));
        PutParent(*row, 8, *op);
        PutInt(*row, 10, static_cast<int32_t>(op->items.size()));
        if (!op->items.empty()) PutBytes(*row, 9, EncodeCalcResultEntries(*op));
        PutHeldProps(*row, *op, {{11, MEAS_PROP_LOC}, {12, MEAS_PROP_DIST}, {13, MEAS_PROP_FETUS}});
        PutProps(*row, *op, {{16, MEAS_PROP_WALL}, {17, MEAS_PROP_ANGLE}});
        if (const char* uid = Uids().FindUid(id)) PutText(*row, 14, uid);
        if (const char* uid = Uids().FindUid(op->GetItemId())) PutText(*row, 15, uid);
        table.AddRow(std::move(row));
      }
      return;
    case T_CALCREF:
      for (const auto& [id, def] : Pool().Items()) {
        auto* item = dynamic_cast<HCalcItemDefCustomEx*>(def.get());
        if (!item || !item->GetFormula()) continue;
        // One row for each variable of each formula: column 1 is the item read, column 2 the
        // calculated item that reads it. A formula without variables gives no rows.
        for (HFormulaVariableIterator it(*item->GetFormula()); it.Next();) {
          const HFormulaRef& ref = *it.Current();
          auto row = table.CreateRow();
          PutInt(*row, 1, ref.itemId);
          PutInt(*row, 2, id);
          PutInt(*row, 3, ref.unit);
          PutText(*row, 4, ref.varName.c_str());
          PutFloat(*row, 5, LimitIn(ref.high, ref.unit).value);
          PutFloat(*row, 6, LimitIn(ref.low, ref.unit).value);
          PutInt(*row, 7, ref.lr);
          PutInt(*row, 8, ref.fmn);
          if (const char* uid = Uids().FindUid(ref.itemId)) PutText(*row, 9, uid);
          if (const char* uid = Uids().FindUid(id)) PutText(*row, 10, uid);
          table.AddRow(std::move(row));
        }
      }
      return;
    default: return;
  }
}

// ================================================================ pool

HMeasExamFreePresetSvr::HMeasExamFreePresetSvr(HObject* parent, int32_t objectId, int32_t serverId)
    : HMetaDataPresetServer(parent, objectId, serverId) {
  SetKeyName("MEAS_POOL_DATA");
  SetVersion(1);
}

std::unique_ptr<MetaTableSet> HMeasExamFreePresetSvr::GetCurrentTableSet() { return TablesOf(kPoolTables); }

void HMeasExamFreePresetSvr::OnMail(HMessage& r) {
  // The pool is reset by the custom data store.
  if (IsMeasResetMail(r.mailId)) {
    r.result = 0;
    return;
  }
  HMetaDataPresetServer::OnMail(r);
}

void HMeasExamFreePresetSvr::ApplyRow(const MetaTable& table, const MetaRow& row, int32_t index) {
  switch (table.GetType()) {
    case T_MEASOP: {
      if (!HasAll(row, {1, 3, 8})) return;
      int32_t id = TakeId(IntOr(row, 1, -1), kMeasIdOperation), stdId, ruler = IntOr(row, 9, 0), count = IntOr(row, 11, 0), usable = 0;
      if (Pool().FindOpDef(id)) return;
      // Short entries when they are there, else the entries with UIDs.
      const std::vector<uint8_t>* shortBlock = BytesOf(row, 10);
      const std::vector<uint8_t>* uidBlock = shortBlock ? nullptr : BytesOf(row, 19);
      const int32_t entryBytes = shortBlock ? kMeasShortResultBytes : kMeasUidEntryBytes;
      if (!EntryCount(m_refusals, kPoolStore, table, index, count, shortBlock ? shortBlock : uidBlock, entryBytes,
                      usable))
        return;
      HMeasOpDef* op = nullptr;
      // Filled only for a pseudo operation: the built-in's code for each item, and the items in
      // their order, which the map alone would lose by sorting on the id.
      std::map<int32_t, int32_t> builtinValues;
      std::vector<int32_t> builtinOrder;
      // Column 2 decides the kind. Present, it names the built-in operation that a pseudo
      // operation stands on, and the row is dropped if that is missing or is a user operation.
      // Absent, the row is a measurement of its own, with a name and perhaps a parent.
      if (IntOf(row, 2, stdId)) {
        auto* builtin = dynamic_cast<HMeasOpDef*>(Pool().FindOpDef(stdId));
        if (!builtin || (builtin->GetType() & MEAS_KIND_USER)) return;
        op = new HMeasPseudoOpDefCustom(id, builtin);
        // A stored ruler of 38 means the built-in's own method; other values, 0 for a missing cell
        // included, are taken as they are.
        op->SetMethod(ruler == 38 ? builtin->GetMethod() : ruler);
        // An exchanged pseudo operation keeps another ruler than its built-in
        // one only where that ruler may stand in for it.
        if (IsExchange() && op->GetMethod() != builtin->GetMethod() && !IsReplaceableRuler(op->GetMethod())) {
          op->SetMethod(builtin->GetMethod());
          op->selectMethod = false;
        }
        for (int32_t i = 0; i < builtin->GetEntryCount(); ++i) {
          const HMeasResultEntry* e = builtin->GetEntry(i);
          // When the built-in lists an item twice, emplace keeps the first code and the item
          // enters the order once.
          if (builtinValues.emplace(e->itemId, e->code).second) builtinOrder.push_back(e->itemId);
        }
      } else {
        op = new HMeasOpDefCustom(id, TextOf(row, 8), IntOr(row, 3, -1), IntOr(row, 14, -1));
        op->SetMethod(ruler);
        LinkToParent(*op, row, 17);
      }
      Pool().Generator()->NoteUsedId(kMeasIdOperation, id);
      std::vector<HMeasResultEntry> entries;
      if (usable > 0) {
        const bool uids = !shortBlock;
        for (const HMeasBlockEntry& e : DecodeEntries(uids ? *uidBlock : *shortBlock, usable, entryBytes, uids ? 3 : 8,
                                                      uids ? 7 : 0)) {
          HMeasResultEntry r;
          // Short entries have a plain id only. With UIDs, an exchange file keeps the stored id
          // unless the map has another for the UID, while the pool's own file goes by the UID and
          // gets -1 for an unknown one.
          r.itemId = !uids ? e.id : IsExchange() ? ExchangeEntryId(e) : EntryId(e);
          // In the short form the code takes four bytes, enabled and second follow at 4 and 5, and
          // the last two of the eight are not read; the UID form packs code, enabled and second
          // into one byte each.
          r.code = uids ? e.b[0] : static_cast<int32_t>(GetLE32(e.b));
          r.enabled = uids ? e.b[1] : e.b[4];
          r.second = uids ? e.b[2] : e.b[5];
          entries.push_back(r);
        }
      }
      for (HMeasResultEntry& e : entries) {
        // The order of the two tests matters. A pseudo operation first takes the built-in's code
        // in place of the stored one; then a calculated item gets kMeasCalculatedEntry unless
        // KeepsCalcCode exempts the code it has by now.
        if (auto it = builtinValues.find(e.itemId); it != builtinValues.end()) e.code = it->second;
        if (const HBaseMeasItemDefEx* item = Pool().FindItemDef(e.itemId);
            item && (item->GetType() & MEAS_KIND_CALC) && !KeepsCalcCode(e.code))
          e.code = kMeasCalculatedEntry;
        op->AddEntry(e, -1);
      }
      // Built-in entries that the file lacks are added at the end with enabled 0. With built-in
      // items 10, 11 and 12 and a file holding 12 and 10, the result is 12, 10, 11, so the stored
      // order stays and no built-in item gets lost.
      for (int32_t item : builtinOrder)
        if (std::none_of(entries.begin(), entries.end(), [&](const HMeasResultEntry& e) { return e.itemId == item; }))
          op->AddEntry({item, builtinValues[item], 0, 1}, -1);
      for (auto [column, key] : {std::pair{4, MEAS_PROP_LOC}, {5, MEAS_PROP_DIST}, {6, MEAS_PROP_FETUS},
                                 {7, MEAS_PROP_SECOND_METHOD}, {12, MEAS_PROP_SUBMENU}, {13, MEAS_PROP_LINKED},
                                 {15, MEAS_PROP_TRACE_SUB}, {21, MEAS_PROP_WALL}, {22, MEAS_PROP_ANGLE}})
        PropFrom(*op, row, column, key, true);
      int32_t sel;
      if (IntOf(row, 16, sel)) op->selectMethod = sel != 0;
      float roi;
      if (FloatOf(row, 20, roi)) op->SetRulerParam(roi);
      AddOp(op);
      return;
    }
    // Items are taken under their stored id and name here, without the UID lookup and the renaming
    // the custom store does; a known id is skipped inside the two Apply functions.
    case T_MEASITM:
      if (HasAll(row, {1, 2, 3, 4, 5, 6})) ApplyMeasItemRow(row, IntOr(row, 1, -1), TextOf(row, 3), false);
      return;
    case T_CALC:
      if (HasAll(row, {1, 2, 3, 4, 5})) ApplyCalcItemRow(row, IntOr(row, 1, -1), TextOf(row, 2), false);
      return;
    case T_CALCREF:
      if (HasAll(row, {1, 2, 3, 4}) && !ApplyCalcRefRow(row, IntOr(row, 1, -1), IntOr(row, 2, -1)))
        m_refusals.Refuse(kPoolStore, table.GetName().c_str(), index, "formula reference reads its own result");
      return;
    case T_CALCOP: {
      if (!HasAll(row, {1, 2, 3, 6})) return;
      const int32_t id = IntOr(row, 1, -1);
      if (Pool().FindOpDef(id)) return;
      const std::vector<uint8_t>* ops = BytesOf(row, 4);
      const std::vector<uint8_t>* results = BytesOf(row, 9);
      int32_t opCount = 0, resultCount = 0;
      if (!EntryCount(m_refusals, kPoolStore, table, index, IntOr(row, 5, 0), ops, 4, opCount) ||
          !EntryCount(m_refusals, kPoolStore, table, index, IntOr(row, 10, 0), results, kMeasCalcShortResultBytes,
                      resultCount))
        return;
      auto* op = new HCalcOpDefCustom(id, IntOr(row, 6, -1), TextOf(row, 3), IntOr(row, 2, -1), IntOr(row, 7, -1));
      if (opCount > 0)
        for (const HMeasBlockEntry& e : DecodeEntries(*ops, opCount, 4, 0, 0))
          if (e.id != id) op->AddSubOp(e.id, -1, false);
      LinkToParent(*op, row, 8);
      if (resultCount > 0)
        for (const HMeasBlockEntry& e : DecodeEntries(*results, resultCount, kMeasCalcShortResultBytes, 1, 0))
          op->AddCalcResult(e.id, e.b[0]);
      for (auto [column, key] : {std::pair{11, MEAS_PROP_LOC}, {12, MEAS_PROP_DIST}, {13, MEAS_PROP_FETUS}})
        PropFrom(*op, row, column, key, false);
      AddOp(op);
      return;
    }
    case T_STUDY: {
      if (!HasAll(row, {1, 10})) return;
      const int32_t id = TakeId(IntOr(row, 1, -1), kMeasIdStudy), region = IntOr(row, 10, -1), count = IntOr(row, 5, 0);
      // The id must be free among operations as well as studies, since a study's sub-operation
      // list mixes both kinds in one list of ids.
      if (Manager().FindStudyDef(id) || Pool().FindOpDef(id)) return;
      const std::vector<uint8_t>* ids = BytesOf(row, 4);
      const std::vector<uint8_t>* uidEntries = ids ? nullptr : BytesOf(row, 14);
      int32_t usable = 0;
      if (!EntryCount(m_refusals, kPoolStore, table, index, count, ids ? ids : uidEntries,
                      ids ? 4 : kMeasUidEntryBytes, usable))
        return;
      HMeasStudyDefEx* study = nullptr;
      int32_t stdId;
      if (IntOf(row, 9, stdId)) {
        HMeasStudyDefEx* builtin = BuiltinStudy(stdId);
        if (!builtin) return;
        study = new HMeasStudyDefExPseudo(id, region, builtin);
      } else {
        const char* name = TextOf(row, 2);
        study = new HMeasStudyDefExCustom(id, region, name ? name : "", IntOr(row, 13, -1));
      }
      // The fallbacks here and below repeat the column defaults of kPoolStudyColumns: 3 for the
      // order, -1 for the same menu and the default menu, 1 for column 12. Change them together.
      study->SetProperty(MEAS_PROP_ORDER, IntOr(row, 6, 3));
      study->SetProperty(MEAS_PROP_SAME_MENU, IntOr(row, 8, -1));
      const int32_t defaultMenu = IntOr(row, 7, -1);
      int32_t dropped = 0;
      if (usable > 0) {
        const auto entries = ids ? DecodeEntries(*ids, usable, 4, 0, 0)
                                 : DecodeEntries(*uidEntries, usable, kMeasUidEntryBytes, 0, 4);
        for (size_t i = 0; i < entries.size(); ++i) {
          int32_t sub = EntryId(entries[i]);
          // An unknown UID drops its entry. The default menu is a position in the list, so each
          // entry dropped at or before it moves it down by one: a default of 3 with entry 1 gone
          // becomes 2. When the default entry itself goes, the one before it takes over, and a
          // default of -1 stays -1.
          if (sub == -1 && !entries[i].uid.empty()) {
            if (static_cast<int32_t>(i) <= defaultMenu) ++dropped;
            continue;
          }
          sub = StudySubOpId(sub);
          // A study never contains itself.
          if (sub != id) study->AddSubOp(sub, -1, false);
        }
      }
      study->SetProperty(MEAS_PROP_DEFAULT_SUBOP, defaultMenu - dropped);
      study->SetProperty(MEAS_PROP_SUBMENU, IntOr(row, 12, 1));
      PropFrom(*study, row, 15, MEAS_PROP_MODE_VALUE, false);
      // The manager owns the study once it accepts it; a refused one still has to be deleted here.
      // Packages below follow the same rule.
      if (!Manager().AddStudyDef(study)) delete study;
      return;
    }
    case T_PACKAGE: {
      if (!HasAll(row, {1, 2})) return;
      const int32_t id = TakeId(IntOr(row, 1, -1), kMeasIdPackage);
      if (Manager().FindPackDef(id)) return;
      auto* package = new HMeasPackDefExCustom(id, TextOf(row, 2));
      int32_t imt;
      if (IntOf(row, 3, imt)) package->isImt = imt > 0;
      Pool().Generator()->NoteUsedId(kMeasIdPackage, id);
      if (!Manager().AddPackDef(package)) delete package;
      return;
    }
    case T_S2PACK: {
      int32_t sid, pid, type;
      if (!IntOf(row, 2, sid) || !IntOf(row, 1, pid) || !IntOf(row, 3, type)) return;
      // Both ids go through LookupId because the package or study may have come in under another
      // id. Their rows must therefore have been read before this one; an unknown package or study
      // is passed over without a report, only a bad image type is reported.
      sid = LookupId(sid);
      pid = LookupId(pid);
      HMeasPackDefEx* package = Manager().FindPackDef(pid);
      HMeasStudyDefEx* study = Manager().FindStudyDef(sid);
      if (!package || !study) return;
      if (type < MEAS_MODE_B || type > MEAS_MODE_ZIVUDID) {
        m_refusals.Refuse(kPoolStore, table.GetName().c_str(), index, "image type out of range");
        return;
      }
      package->SetModeStudy(type, study);
      return;
    }
    case T_TRACEOP: {
      int32_t trace, sub;
      if (IntOf(row, 1, trace) && IntOf(row, 2, sub)) Pool().AddLink(LookupId(trace), LookupId(sub));
      return;
    }
    case T_METHOD: {
      int32_t itemId, method;
      if (!IntOf(row, 1, itemId) || !IntOf(row, 2, method)) return;
      // The pool's file keeps the built-in items' methods; an exchange file
      // carries those of every item it exports.
      HBaseMeasItemDefEx* item = Pool().FindItemDef(LookupId(itemId));
      // User items are skipped in the pool's own file because the custom store's rows already
      // carry their method and value mode.
      if (!item || (!IsExchange() && (item->GetType() & MEAS_KIND_USER))) return;
      // Column 2 counts for calculated items only. For a measured item it must be present, but the
      // value taken is the mode in column 3.
      if (item->GetType() & MEAS_KIND_CALC)
        item->SetMethod(method);
      else
        ApplyStoredValueMode(*item, row, kMethodValueModeColumn);
      return;
    }
    case T_PHITM: {
      int32_t id;
      if (IntOf(row, 1, id) && !Pool().FindOpDef(id)) AddOp(new HPlaceHolderOpDef(id));
      return;
    }
    default: return;
  }
}

namespace {

// The pool's user measurements: those with a trace sub-operation property,
// and the pseudo operations.
HMeasOpDef* StoredUserMeasurement(HBaseMeasOpDef* def) {
  auto* op = dynamic_cast<HMeasOpDef*>(def);
  // The null test comes first because the exchange store passes on whatever FindOpDef returns; a
  // null def casts to null and def->GetType() is not reached.
  if (!op || !IsUserKind(def->GetType(), MEAS_KIND_MEASURE)) return nullptr;
  if (!op->Properties().count(MEAS_PROP_TRACE_SUB) && !dynamic_cast<HMeasPseudoOpDefCustom*>(op)) return nullptr;
  return op;
}

void AddMeasOpRow(MetaTable& table, int32_t id, const HMeasOpDef& op, bool uids) {
  auto* pseudo = dynamic_cast<const HMeasPseudoOpDefCustom*>(&op);
  auto row = table.CreateRow();
  PutInt(*row, 1, id);
  PutProps(*row, op, {{3, MEAS_PROP_PACKAGE}, {4, MEAS_PROP_LOC}, {5, MEAS_PROP_DIST}, {6, MEAS_PROP_FETUS},
                      {7, MEAS_PROP_SECOND_METHOD}});
  if (const char* name = op.GetName(); name && *name) PutText(*row, 8, name);
  // Either 2 or 14 is written, never both: ApplyRow takes the mere presence of column 2 as the
  // mark of a pseudo operation, so it must not appear for others.
  if (pseudo) PutInt(*row, 2, pseudo->GetRefOpId());
  else PutInt(*row, 14, op.GetSourceOpId());
  PutInt(*row, 9, op.GetMethod());
  // Entries go out in the UID form, column 19, even with uids false; the UID texts are then empty
  // and the reader falls back to the ids.
  if (op.GetEntryCount() > 0) PutBytes(*row, 19, EncodeResultEntries(op, uids));
  PutInt(*row, 11, op.GetEntryCount());
  PutProps(*row, op, {{12, MEAS_PROP_SUBMENU}, {13, MEAS_PROP_LINKED}, {15, MEAS_PROP_TRACE_SUB}});
  PutInt(*row, 16, op.selectMethod ? 1 : 0);
  PutParent(*row, 17, op);
  PutFloat(*row, 20, op.GetRulerParam());
  PutProps(*row, op, {{21, MEAS_PROP_WALL}, {22, MEAS_PROP_ANGLE}});
  table.AddRow(std::move(row));
}

void AddStudyRow(MetaTable& table, int32_t id, const HMeasStudyDefEx& study, bool seriaResult) {
  auto row = table.CreateRow();
  PutInt(*row, 1, id);
  auto* custom = dynamic_cast<const HMeasStudyDefExCustom*>(&study);
  // A study that is not of the custom class gets an empty name and its source study's id in column
  // 9; ApplyRow tells the two kinds apart by that column alone and reads the name only without it.
  PutText(*row, 2, custom ? custom->GetOwnName().c_str() : "");
  if (custom) {
    PutInt(*row, 13, custom->GetSourceStudyId());
  } else {
    PutInt(*row, 13, study.GetSourceStudyId());
    PutInt(*row, 9, study.GetSourceStudyId());
  }
  PutProps(*row, study, {{6, MEAS_PROP_ORDER}, {7, MEAS_PROP_DEFAULT_SUBOP}, {8, MEAS_PROP_SAME_MENU},
                         {10, MEAS_PROP_PACKAGE}, {12, MEAS_PROP_SUBMENU}});
  if (seriaResult) PutProps(*row, study, {{15, MEAS_PROP_MODE_VALUE}});
  if (!study.SubOpIds().empty()) {
    PutBytes(*row, 14, EncodeSubOpEntries(study.SubOpIds()));
    PutInt(*row, 5, static_cast<int32_t>(study.SubOpIds().size()));
  }
  table.AddRow(std::move(row));
}

void AddPackageRow(MetaTable& table, int32_t id, const HMeasPackDefEx& package) {
  auto row = table.CreateRow();
  PutInt(*row, 1, id);
  PutText(*row, 2, package.GetName());
  PutInt(*row, 3, package.isImt ? 1 : 0);
  table.AddRow(std::move(row));
}

void AddIntRow(MetaTable& table, std::initializer_list<std::pair<int32_t, int32_t>> cells) {
  auto row = table.CreateRow();
  for (const auto& [column, value] : cells) PutInt(*row, column, value);
  table.AddRow(std::move(row));
}

// An item's "method" row: a calculation's order, or a measured item's value
// mode, which also goes in its own column.
void AddMethodRow(MetaTable& table, const HBaseMeasItemDefEx& item) {
  if (item.GetType() & MEAS_KIND_CALC)
    AddIntRow(table, {{1, item.GetId()}, {2, item.GetMethod()}});
  else
    AddIntRow(table, {{1, item.GetId()}, {2, item.GetMethod()}, {kMethodValueModeColumn, item.GetValueSelector()}});
}

// A package's study of each image type.
void AddS2PackRows(MetaTable& table, int32_t id, const HMeasPackDefEx& package) {
  // Types without a study give no row. Both ends are included, the same range that ApplyRow
  // accepts.
  for (int32_t type = MEAS_MODE_B; type <= MEAS_MODE_ZIVUDID; ++type)
    if (HMeasStudyDefEx* study = FindStudyDefInMap(package, type)) AddIntRow(table, {{1, id}, {2, study->GetId()}, {3, type}});
}

}  // namespace

void HMeasExamFreePresetSvr::PrepareTable(MetaTable& table) {
  switch (table.GetType()) {
    case T_MEASOP:
      for (const auto& [id, def] : Pool().Ops())
        if (const HMeasOpDef* op = StoredUserMeasurement(def.get())) AddMeasOpRow(table, id, *op, true);
      return;
    case T_STUDY:
      // Built-in studies are not written; their links to user operations survive through the
      // parent column of the operations' rows.
      for (const auto& [id, study] : Manager().Studies())
        if (study->GetType() & MEAS_KIND_USER) AddStudyRow(table, id, *study, true);
      return;
    case T_PACKAGE:
      for (const auto& [id, package] : Manager().Packages())
        if (package->IsCustom()) AddPackageRow(table, id, *package);
      return;
    case T_S2PACK:
      for (const auto& [id, package] : Manager().Packages())
        if (package->IsCustom()) AddS2PackRows(table, id, *package);
      return;
    case T_TRACEOP:
      for (const auto& [trace, subs] : Pool().GetLinkMap())
        for (int32_t sub : subs) AddIntRow(table, {{1, trace}, {2, sub}});
      return;
    case T_METHOD:
      // Every built-in item keeps its method, those with ids above a user item too.
      for (const auto& [id, item] : Pool().Items())
        if (!(item->GetType() & MEAS_KIND_USER)) AddMethodRow(table, *item);
      return;
    case T_PHITM:
      // The exact type is compared, not a bit of it, so an operation that carries other kind bits
      // too is not taken for a place holder.
      for (const auto& [id, op] : Pool().Ops())
        if (op->GetType() == MEAS_KIND_PLACEHOLDER) AddIntRow(table, {{1, id}});
      return;
    default: return;
  }
}

// ================================================================ exchange

HMeasExamFreeExportModeDataSvr::HMeasExamFreeExportModeDataSvr(HObject* parent, int32_t objectId, int32_t serverId,
                                                               int32_t examModeId)
    : HMeasExamFreePresetSvr(parent, objectId, serverId), m_examMode(examModeId) {
  SetKeyName("");
  // The sets of packages, studies, operations and items are filled once, here, and PrepareTable
  // only reads them: a study added to a package later is not exported by this object.
  for (HMeasPackIterator it(examModeId, 8, true); it.Next();) {
    HMeasPackDefEx* package = it.GetPackDef();
    if (!package) continue;
    m_packages.insert(package->GetId());
    for (int32_t type = MEAS_MODE_B; type <= MEAS_MODE_ZIVUDID; ++type)
      if (HMeasStudyDefEx* study = FindStudyDefInMap(*package, type)) CollectStudy(study->GetId());
  }
}

void HMeasExamFreeExportModeDataSvr::CollectStudy(int32_t id) {
  // A study met again (nested twice, or containing itself) adds nothing.
  if (!m_studies.insert(id).second) return;
  // The id is in m_studies even when no study is found, so PrepareTable looks each one up again
  // and tests for null.
  const HMeasStudyDefEx* study = Manager().FindStudyDef(id);
  if (!study) return;
  for (int32_t sub : study->SubOpIds()) {
    // Sub-operation ids may name a study or an operation; studies are tried first and walked
    // recursively, and the visited test above ends a cycle.
    if (Manager().FindStudyDef(sub)) {
      CollectStudy(sub);
      continue;
    }
    HBaseMeasOpDef* op = Pool().FindOpDef(sub);
    if (!op || !(op->GetType() & (MEAS_KIND_USER | MEAS_KIND_MEASURE | MEAS_KIND_CALC | MEAS_KIND_STUDY))) continue;
    m_ops.insert(sub);
    // A measurement brings its items and the operations linked to it, a calculation the items its
    // iterator yields. The item ids feed the method table, the operation ids the measop, traceop
    // and PHItm tables.
    if (auto* measure = dynamic_cast<HMeasOpDef*>(op)) {
      for (int32_t i = 0; i < measure->GetEntryCount(); ++i) m_items.insert(measure->GetEntry(i)->itemId);
      std::vector<int32_t> traces;
      Pool().GetLinks(sub, traces);
      m_ops.insert(traces.begin(), traces.end());
    } else if (auto* calc = dynamic_cast<HCalcOpDef*>(op)) {
      for (HCalcOpItemIterator it(&Pool(), calc, false); it.Next();) m_items.insert(it.GetItemDef()->GetId());
    }
  }
}

int32_t HMeasExamFreeExportModeDataSvr::RemapId(int32_t id, int32_t category) {
  // An id already translated keeps its answer, so repeated calls for one definition agree.
  if (auto it = m_idMap.find(id); it != m_idMap.end()) return it->second;
  // An id something here holds already (of any kind, built in or the
  // user's, a place holder too), or one this file's reading gave another of
  // its definitions, is not the file's definition's to take: it comes in
  // under a fresh id. Kept, its row would be refused as a clash, and what
  // refers to it would lose it.
  // The generator's next id may be one of those too (a definition made
  // under a given id need not tell it): the first free one is taken.
  const auto taken = [this](int32_t x) {
    // One number may not stand for two definitions, whatever their kinds. m_given covers ids
    // handed out but not yet visible in the pool or manager: if 500 became 812 and the file also
    // has its own 812, that one is moved too.
    return Manager().FindStudyDef(x) || Pool().FindOpDef(x) || Manager().FindPackDef(x) ||
           Manager().FindRptStudyDef(x) || Pool().FindItemDef(x) || m_given.count(x) > 0;
  };
  int32_t target = id;
  constexpr int32_t kMostTries = 1 << 20;
  // The loop starts with the file's own id, so a free one is kept. The bound of 1 << 20, or
  // 1,048,576 tries, keeps a generator that returns nothing but used ids from looping for ever.
  for (int32_t i = 0; i < kMostTries && taken(target); ++i) target = Pool().Generator()->NextId(category);
  m_idMap.emplace(id, target);
  m_given.insert(target);
  return target;
}

// An id not in the map comes back unchanged, which suits built-in definitions. For the file's own
// ones the answer can change once their row has been read, so rows that define must precede rows
// that refer.
int32_t HMeasExamFreeExportModeDataSvr::LookupId(int32_t id) {
  auto it = m_idMap.find(id);
  return it != m_idMap.end() ? it->second : id;
}

// Lets a study refer to one whose row comes later. If the id belongs to a user study here and is
// not yet translated, RemapId reserves a fresh id at once, and a later RemapId for the same file
// id finds that answer in m_idMap. An id that names nothing here is returned as it is.
int32_t HMeasExamFreeExportModeDataSvr::StudySubOpId(int32_t id) {
  // One of the file's definitions read already: its id here.
  if (auto it = m_idMap.find(id); it != m_idMap.end()) return it->second;
  // Built-in sub-operations keep their ids.
  if (const HMeasStudyDefEx* study = Manager().FindStudyDef(id))
    return study->GetType() & MEAS_KIND_USER ? RemapId(id, kMeasIdStudy) : id;
  const HBaseMeasOpDef* op = Pool().FindOpDef(id);
  return op && (op->GetType() & MEAS_KIND_USER) ? LookupId(id) : id;
}

// Lists seven of the pool's eleven tables; the user's items, calculations and formula references
// are not among them, so entries refer to such items by id only.
std::unique_ptr<MetaTableSet> HMeasExamFreeExportModeDataSvr::GetCurrentTableSet() {
  // The exchange file's studies carry no series result column (the last).
  const MetaTableDescriptor tables[] = {
      {T_MEASOP, "measop", kPoolOpColumns, static_cast<uint8_t>(std::size(kPoolOpColumns))},
      {T_STUDY, "Study", kPoolStudyColumns, static_cast<uint8_t>(std::size(kPoolStudyColumns) - 1)},
      {T_PACKAGE, "package", kPoolPackageColumns, static_cast<uint8_t>(std::size(kPoolPackageColumns))},
      {T_S2PACK, "S2Pack", kPoolS2PackColumns, static_cast<uint8_t>(std::size(kPoolS2PackColumns))},
      {T_TRACEOP, "traceop", kPoolTraceColumns, static_cast<uint8_t>(std::size(kPoolTraceColumns))},
      {T_METHOD, "method", kPoolMethodColumns, static_cast<uint8_t>(std::size(kPoolMethodColumns))},
      {T_PHITM, "PHItm", kPoolPlaceColumns, static_cast<uint8_t>(std::size(kPoolPlaceColumns))},
  };
  return TablesOf(tables);
}

void HMeasExamFreeExportModeDataSvr::PrepareTable(MetaTable& table) {
  switch (table.GetType()) {
    case T_MEASOP:
      for (int32_t id : m_ops)
        if (const HMeasOpDef* op = StoredUserMeasurement(Pool().FindOpDef(id))) AddMeasOpRow(table, id, *op, false);
      return;
    case T_STUDY:
      for (int32_t id : m_studies)
        if (const HMeasStudyDefEx* study = Manager().FindStudyDef(id); study && (study->GetType() & MEAS_KIND_USER))
          AddStudyRow(table, id, *study, false);
      return;
    case T_PACKAGE:
      // Each collected package that still exists gets a row, custom or not, but the study rows of
      // the next case are written for custom packages only.
      for (int32_t id : m_packages)
        if (const HMeasPackDefEx* package = Manager().FindPackDef(id)) AddPackageRow(table, id, *package);
      return;
    case T_S2PACK:
      for (int32_t id : m_packages)
        if (const HMeasPackDefEx* package = Manager().FindPackDef(id); package && package->IsCustom())
          AddS2PackRows(table, id, *package);
      return;
    case T_TRACEOP:
      // Filters by the trace operation only; its sub-operations are written with it whether
      // collected or not.
      for (const auto& [trace, subs] : Pool().GetLinkMap())
        if (m_ops.count(trace))
          for (int32_t sub : subs) AddIntRow(table, {{1, trace}, {2, sub}});
      return;
    case T_METHOD:
      // An item the pool lacks has no method to write; the items after it do.
      for (int32_t id : m_items)
        if (const HBaseMeasItemDefEx* item = Pool().FindItemDef(id)) AddMethodRow(table, *item);
      return;
    case T_PHITM:
      for (int32_t id : m_ops)
        if (const HBaseMeasOpDef* op = Pool().FindOpDef(id); op && op->GetType() == MEAS_KIND_PLACEHOLDER)
          AddIntRow(table, {{1, id}});
      return;
    default: return;
  }
}
