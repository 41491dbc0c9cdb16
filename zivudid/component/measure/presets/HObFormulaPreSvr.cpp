/*
 * Keeps the chosen formula of each OB item in slots, one array each for age, growth and fetal
 * weight, beside the units and the growth-curve choice. ApplyRow lays the rows of the file over
 * the defaults, PrepareTable makes rows from the slots, and both are steered by the table and
 * column numbers declared here. Other objects read and change the slots through OnMail. Age and
 * growth formulas are compared with the calculator's lists when a mail asks for them, and the
 * answer replaces the stored formula, so a query can change the state that a later save writes.
 */
#include "zivudid/component/measure/presets/HObFormulaPreSvr.h"

#include <algorithm>

#include "src/kernel/HMail.h"
#include "zivudid/component/measure/model/HGACalculator.h"
#include "zivudid/component/measure/presets/HMeasPresetStores.h"
#include "zivudid/component/presetframework/HMetaRowCells.h"

using namespace MetaCells;

namespace {

enum ObFormulaTable : uint8_t {
  T_OB_OPT = 1,
  T_GA_OPT = 2,
  T_FG_OPT = 3,
  T_FW_OPT = 4,
  T_FW_UNIT = 5,
  T_GROWTH_ROWS = 6,
  T_GROWTH_LAYOUT = 7
};
// Column numbers run on through all the tables, so no two tables share one. FGP has 13 although
// its table's other columns are 5 to 7; a new column needs a free number, not the one after its
// neighbour.
enum ObFormulaColumn : int32_t {
  C_TAG = 0,
  C_ITEM = 1,
  C_FORMULA = 2,
  C_GA_UNIT = 3,
  C_GA_CYCLE = 4,
  C_FGG = 5,
  C_FGM = 6,
  C_FGF = 7,
  C_FWG = 8,
  C_FWM = 9,
  C_FWF = 10,
  C_FWD = 11,
  C_FW_UNIT = 12,
  C_FGP = 13,
  C_GROWTH_ROW = 14,
  C_GROWTH_ITEM = 15,
  C_GROWTH_AUTHOR = 16,
  C_GROWTH_PRINT = 17,
  C_GROWTH_LAYOUT = 18,
};

const MetaColumnDescriptor kObOptColumns[] = {
    {C_TAG, "tag", META_INT, 1, 0, 0}, {C_ITEM, "item", META_INT, 1, 0, 0}, {C_FORMULA, "formula", META_INT, 1, 0, 0}};
const MetaColumnDescriptor kGaOptColumns[] = {{C_GA_UNIT, "GA_unit", META_INT, 1, 0, 0},
                                              {C_GA_CYCLE, "GA_cyc", META_INT, 1, 0, 0}};
const MetaColumnDescriptor kFgOptColumns[] = {{C_FGG, "FGG", META_INT, 1, 0, 0},
                                              {C_FGM, "FGM", META_INT, 1, 0, 0},
                                              {C_FGF, "FGF", META_INT, 1, 0, 0},
                                              {C_FGP, "FGP", META_INT, 1, 1, 0}};
const MetaColumnDescriptor kFwOptColumns[] = {{C_FWG, "FWG", META_INT, 1, 0, 0},
                                              {C_FWM, "FWM", META_INT, 1, 0, 0},
                                              {C_FWF, "FWF", META_INT, 1, 0, 0},
                                              {C_FWD, "FWD", META_INT, 1, 0, 0}};
const MetaColumnDescriptor kFwUnitColumns[] = {{C_FW_UNIT, "FWUnit", META_INT, 1, 0, 0}};
const MetaColumnDescriptor kGrowthRowColumns[] = {{C_GROWTH_ROW, "GCR", META_INT, 1, 0, 0},
                                                  {C_GROWTH_ITEM, "GCI", META_INT, 1, 0, 0},
                                                  {C_GROWTH_AUTHOR, "GCA", META_INT, 1, kNoObFormula, 0},
                                                  {C_GROWTH_PRINT, "GCP", META_INT, 1, 1, 0}};
const MetaColumnDescriptor kGrowthLayoutColumns[] = {{C_GROWTH_LAYOUT, "GCL", META_INT, 1, 1, 0}};
// The last number of each entry is the length of its column array, written by hand: adding a
// column to kFgOptColumns means raising its 4 as well.
const MetaTableDescriptor kObFormulaTables[] = {
    {T_OB_OPT, "ObOpt", kObOptColumns, 3},    {T_GA_OPT, "GAOpt", kGaOptColumns, 2},
    {T_FG_OPT, "FGOpt", kFgOptColumns, 4},    {T_FW_OPT, "FWOpt", kFwOptColumns, 4},
    {T_FW_UNIT, "FWUnit", kFwUnitColumns, 1}, {T_GROWTH_ROWS, "GCOpt", kGrowthRowColumns, 4},
    {T_GROWTH_LAYOUT, "GCLayout", kGrowthLayoutColumns, 1},
};

// The OB items in the order their age and growth formulas are kept: the
// older human items (by their older ids), then the species' dating items
// of the catalogue (by their own ids), whose user tables the OB page makes.
constexpr int32_t kObItems[] = {30000,  30001,  30002,  30004,  30005,  30003,  30011,  30006,  30007,  30009,
                                30012,  30013,  30014,  30010,  30008,  38000,  108937, 108942, 108947, 108950,
                                108972, 108974, 108988, 108993, 109000, 109005, 109007, 109018, 109019};
// The fetal-weight items (older ids) and their default formula.
constexpr int32_t kFetalWeightItems[] = {38000, 38032};
constexpr int16_t kFetalWeightFormula = 69;
// Formulas preferred when a stored one is not allowed.
constexpr int16_t kPreferredFormulas[] = {8, 16, 24, 28, 33};

template <size_t N>
int32_t Count(const int32_t (&)[N]) {
  return static_cast<int32_t>(N);
}

ObFormulaSlot* FirstOf(ObFormulaSlot* slots, int32_t count, int32_t item) {
  for (int32_t i = 0; i < count; ++i)
    if (slots[i].item == item) return &slots[i];
  return nullptr;
}

int16_t Formula16(int32_t v) { return static_cast<int16_t>(v); }

}  // namespace

HObFormulaPreSvr::HObFormulaPreSvr(HObject* parent, int32_t objectId, int32_t serverId)
    : HMetaDataPresetServer(parent, objectId, serverId) {
  SetKeyName("OB_FORMULA_DATA");
  SetVersion(2);
  SetFileName("ObFormula.PSD");
  // The defaults go in first, because ApplyRow falls back on the values already held for several
  // cells that a file may lack.
  SetDefaults();
  Load();
}

// The age and growth arrays start with the same 29 items at the same indexes, without a formula,
// while the weight items start with formula 69. Item 38000 stands in both lists: at index 15 here
// and as the first weight slot.
void HObFormulaPreSvr::SetDefaults() {
  m_gaCount = m_fgCount = Count(kObItems);
  for (int32_t i = 0; i < Count(kObItems); ++i) {
    m_ga[i] = {kObItems[i], kNoObFormula, 1};
    m_fg[i] = {kObItems[i], kNoObFormula, 1};
  }
  m_gaUnit = -1;
  m_gaCycle = 280;
  m_fwCount = Count(kFetalWeightItems);
  for (int32_t i = 0; i < m_fwCount; ++i) m_fw[i] = {kFetalWeightItems[i], kFetalWeightFormula, 1};
  m_growth = ObGrowthCurveChoice{};
}

bool HObFormulaPreSvr::IsFetalWeightItem(int32_t item) const {
  // Asks the fixed list and not m_fw, since a file's FWM cell can give a weight slot another item.
  return std::find(std::begin(kFetalWeightItems), std::end(kFetalWeightItems), item) != std::end(kFetalWeightItems);
}

void HObFormulaPreSvr::SetDefaultFormula(int32_t index, int32_t item, int16_t formula) {
  if (index < 0 || index >= kObFormulaSlots) return;
  if (IsFetalWeightItem(item)) {
    if (ObFormulaSlot* s = FirstOf(m_fw, m_fwCount, item)) s->formula = formula;
    return;
  }
  m_ga[index].item = m_fg[index].item = item;
  m_ga[index].formula = m_fg[index].formula = formula;
}

std::unique_ptr<MetaTableSet> HObFormulaPreSvr::GetCurrentTableSet() {
  auto list = std::make_unique<MetaTableSet>();
  BuildMetaTables(*list, kObFormulaTables, std::size(kObFormulaTables));
  return list;
}

// A row's position picks the slot. The running numbers that PrepareTable writes to C_TAG, C_FGG,
// C_FWG and C_GROWTH_ROW are not read back, so the order of the rows carries the meaning.
void HObFormulaPreSvr::ApplyRow(const MetaTable& table, const MetaRow& row, int32_t i) {
  if (i < 0) return;
  int32_t v;
  switch (table.GetType()) {
    case T_OB_OPT:
      if (i >= kObFormulaSlots) return;
      m_ga[i].item = IntOr(row, C_ITEM, m_ga[i].item);
      m_ga[i].formula = Formula16(IntOr(row, C_FORMULA, m_ga[i].formula));
      return;
    case T_GA_OPT:
      m_gaUnit = IntOr(row, C_GA_UNIT, m_gaUnit);
      m_gaCycle = IntOr(row, C_GA_CYCLE, m_gaCycle);
      // Units other than 0, 1 and 2 become -1, which OB_FORMULA_MAIL_GET_FW_UNIT does not take
      // over as a weight unit.
      if (m_gaUnit < 0 || m_gaUnit > 2) m_gaUnit = -1;
      m_gaCycle = 280;
      return;
    case T_FG_OPT:
      if (i >= kObFormulaSlots) return;
      if (IntOf(row, C_FGM, v) && v != 0) m_fg[i].item = v;
      m_fg[i].formula = Formula16(IntOr(row, C_FGF, m_fg[i].formula));
      m_fg[i].enabled = IntOr(row, C_FGP, 1) != 0;
      return;
    case T_FW_OPT:
      if (i >= kObFormulaSlots) return;
      if (IntOf(row, C_FWM, v) && v != 0) m_fw[i].item = v;
      // A formula of 0 counts as not given, so the slot keeps what it had, 69 by the defaults.
      // Unlike a missing FGP cell, which leaves growth switched on, a missing FWD cell switches
      // the slot off.
      if (IntOf(row, C_FWF, v) && v != 0) m_fw[i].formula = Formula16(v);
      m_fw[i].enabled = IntOr(row, C_FWD, 0) != 0;
      return;
    case T_FW_UNIT:
      if (i < kObFormulaSlots && IntOf(row, C_FW_UNIT, v)) m_fwUnit = v;
      return;
    case T_GROWTH_ROWS:
      // The table's rows are the whole choice, in order; rows past the
      // slots are dropped.
      if (i >= kObFormulaSlots) return;
      m_growth.rows[i] = {IntOr(row, C_GROWTH_ITEM, 0), IntOr(row, C_GROWTH_AUTHOR, kNoObFormula),
                          static_cast<uint8_t>(IntOr(row, C_GROWTH_PRINT, 1) != 0)};
      // The count follows the last row applied, so the rows have to arrive in rising order: rows
      // 0, 1 and 2 leave 3.
      m_growth.count = i + 1;
      return;
    case T_GROWTH_LAYOUT:
      v = IntOr(row, C_GROWTH_LAYOUT, 1);
      m_growth.layout = v >= 0 && v <= 2 ? v : 1;
      return;
    default:
      return;
  }
}

void HObFormulaPreSvr::PrepareTable(MetaTable& table) {
  auto add = [&](std::initializer_list<std::pair<int32_t, int32_t>> cells) {
    auto row = table.CreateRow();
    for (const auto& [column, value] : cells) PutInt(*row, column, value);
    table.AddRow(std::move(row));
  };
  switch (table.GetType()) {
    case T_OB_OPT:
      for (int32_t i = 0; i < m_gaCount; ++i) add({{C_TAG, i}, {C_ITEM, m_ga[i].item}, {C_FORMULA, m_ga[i].formula}});
      return;
    case T_GA_OPT: add({{C_GA_UNIT, m_gaUnit}, {C_GA_CYCLE, m_gaCycle}}); return;
    case T_FG_OPT:
      for (int32_t i = 0; i < m_fgCount; ++i)
        add({{C_FGG, i}, {C_FGM, m_fg[i].item}, {C_FGF, m_fg[i].formula}, {C_FGP, m_fg[i].enabled ? 1 : 0}});
      return;
    case T_FW_OPT:
      for (int32_t i = 0; i < m_fwCount; ++i)
        add({{C_FWG, i}, {C_FWM, m_fw[i].item}, {C_FWF, m_fw[i].formula}, {C_FWD, m_fw[i].enabled ? 1 : 0}});
      return;
    case T_FW_UNIT: add({{C_FW_UNIT, m_fwUnit}}); return;
    case T_GROWTH_ROWS:
      for (int32_t i = 0; i < m_growth.count; ++i)
        add({{C_GROWTH_ROW, i},
             {C_GROWTH_ITEM, m_growth.rows[i].item},
             {C_GROWTH_AUTHOR, m_growth.rows[i].author},
             {C_GROWTH_PRINT, m_growth.rows[i].shown ? 1 : 0}});
      return;
    case T_GROWTH_LAYOUT: add({{C_GROWTH_LAYOUT, m_growth.layout}}); return;
    default: return;
  }
}

// A formula found in either list is kept. Otherwise the replacement comes from the first list
// alone, and the second is asked only when the first lacks the formula. With a first list of 5,
// 24, 16 and a stored 99 in neither list, the answer is 24: the calculator's order decides, not
// that of kPreferredFormulas.
int16_t HObFormulaPreSvr::GetValidFormula(int32_t item, int16_t formula, int32_t firstMail, int32_t secondMail) {
  // The calculator answers with the item's formula tables (the built-in one
  // first); a formula is a table id there.
  auto ask = [&](int32_t mail, HObTableList& answer) {
    answer = HObTableList{};
    answer.itemId = item;
    // The answer is read straight after this call, so the receiver must fill it before returning;
    // the address is that of a local which ends with GetValidFormula.
    SendMail(kGACalculatorId, mail, 0, reinterpret_cast<intptr_t>(&answer));
    // The count bounds the walks over entries, so a count out of range is cut before any of them.
    answer.count = std::clamp<int32_t>(answer.count, 0, HObTableList::kMaxEntries);
  };
  auto listed = [](const HObTableList& a, int16_t f) {
    return std::any_of(a.entries, a.entries + a.count, [f](const HObTableList::Entry& e) { return e.tableId == f; });
  };
  HObTableList first, second;
  ask(firstMail, first);
  if (listed(first, formula)) return formula;
  ask(secondMail, second);
  if (listed(second, formula)) return formula;
  // Without a first list there is nothing to choose from, even if the second one has entries.
  if (first.count == 0) return kNoObFormula;
  for (int32_t i = 0; i < first.count; ++i)
    if (std::find(std::begin(kPreferredFormulas), std::end(kPreferredFormulas), first.entries[i].tableId) !=
        std::end(kPreferredFormulas))
      return static_cast<int16_t>(first.entries[i].tableId);
  return static_cast<int16_t>(first.entries[0].tableId);
}

// The formulas a file gives are kept as stored and checked when asked for,
// not when the file is read: the calculator may not hold every table by
// then (none at a first start, all of them after a restart in the same
// run), and a check at the reading replaced stored choices by that chance.
void HObFormulaPreSvr::Validate() {
  // Each slot costs one or two mails, so with 29 items in both arrays a pass sends between 58 and
  // 116.
  for (int32_t i = 0; i < m_gaCount; ++i)
    m_ga[i].formula =
        GetValidFormula(m_ga[i].item, m_ga[i].formula, GA_MAIL_LIST_GA_TABLES, OB_FORMULA_MAIL_GA_ALLOWED_MORE);
  for (int32_t i = 0; i < m_fgCount; ++i)
    m_fg[i].formula =
        GetValidFormula(m_fg[i].item, m_fg[i].formula, GA_MAIL_LIST_GROWTH_TABLES, OB_FORMULA_MAIL_FG_ALLOWED_MORE);
}

void HObFormulaPreSvr::OnMail(HMessage& r) {
  // The same field carries an item number in some mails and the address of an array or a struct in
  // others; each case uses the reading that fits its mail.
  auto* exchange = reinterpret_cast<ObFormulaSlot*>(r.data);
  const auto item = static_cast<int32_t>(r.data);
  switch (r.mailId) {
    case OB_FORMULA_MAIL_FG_ENABLED: {
      const ObFormulaSlot* s = FirstOf(m_fg, m_fgCount, item);
      // An item without a slot counts as enabled.
      r.result = s ? s->enabled : 1;
      return;
    }
    case OB_FORMULA_MAIL_SET_FG_ENABLED:
      if (ObFormulaSlot* s = FirstOf(m_fg, m_fgCount, item)) s->enabled = r.param != 0;
      return;
    case OB_FORMULA_MAIL_SET_FW_UNIT: m_fwUnit = item; return;
    case OB_FORMULA_MAIL_GET_FW_UNIT:
      // An older file's age unit moves into the weight unit once.
      if (m_gaUnit == 1 || m_gaUnit == 2) {
        r.result = m_gaUnit;
        m_fwUnit = m_gaUnit;
        m_gaUnit = -1;
      } else {
        r.result = m_fwUnit;
      }
      return;
    case MEAS_MAIL_RELOAD:
      Reload();
      return;
    case OB_FORMULA_MAIL_GA_UNIT_CYCLE:
      if (auto* words = reinterpret_cast<int32_t*>(r.data)) {
        words[0] = m_gaUnit;
        words[1] = m_gaCycle;
      }
      return;
    case OB_FORMULA_MAIL_SAVE:
      Save();
      HMetaDataPresetServer::OnMail(r);
      return;
    case OB_FORMULA_MAIL_FW_ENABLED: {
      const ObFormulaSlot* s = FirstOf(m_fw, m_fwCount, item);
      r.result = s ? s->enabled : 1;
      return;
    }
    case OB_FORMULA_MAIL_GA_FORMULA:
    case OB_FORMULA_MAIL_FG_FORMULA: {
      const bool ga = r.mailId == OB_FORMULA_MAIL_GA_FORMULA;
      ObFormulaSlot* s = ga ? FirstOf(m_ga, m_gaCount, item) : FirstOf(m_fg, m_fgCount, item);
      // An item with no slot answers kNoObFormula. For the others the checked formula is written
      // back to the slot, so GaFormulas and FgFormulas show the corrected value from then on.
      r.result = kNoObFormula;
      if (s)
        r.result = s->formula =
            ga ? GetValidFormula(item, s->formula, GA_MAIL_LIST_GA_TABLES, OB_FORMULA_MAIL_GA_ALLOWED_MORE)
               : GetValidFormula(item, s->formula, GA_MAIL_LIST_GROWTH_TABLES, OB_FORMULA_MAIL_FG_ALLOWED_MORE);
      return;
    }
    case OB_FORMULA_MAIL_FW_FORMULA: {
      r.result = kNoObFormula;
      if (!IsFetalWeightItem(item)) return;
      // The loop runs to the end, so of two slots with the same item the last one answers. The
      // formula is returned as stored, without asking the calculator.
      for (int32_t i = 0; i < m_fwCount; ++i)
        if (m_fw[i].item == item) r.result = m_fw[i].formula;
      return;
    }
    case OB_FORMULA_MAIL_GET_GA:
      if (!exchange) return;
      // Validate goes over both arrays, so asking for the age formulas also settles the growth
      // formulas. The caller's array must hold m_gaCount slots, 29 by the defaults.
      Validate();
      for (int32_t i = 0; i < m_gaCount; ++i) exchange[i] = {m_ga[i].item, m_ga[i].formula, m_ga[i].enabled};
      r.result = m_gaCount;
      return;
    case OB_FORMULA_MAIL_SET_GA:
      if (!exchange) return;
      // Only the formulas are taken, by position: the array must keep the order and length that
      // OB_FORMULA_MAIL_GET_GA gave.
      for (int32_t i = 0; i < m_gaCount; ++i) m_ga[i].formula = exchange[i].formula;
      return;
    case OB_FORMULA_MAIL_GET_FG:
      if (!exchange) return;
      Validate();
      for (int32_t i = 0; i < m_fgCount; ++i) exchange[i] = m_fg[i];
      r.result = m_fgCount;
      return;
    case OB_FORMULA_MAIL_SET_FG:
      if (!exchange) return;
      // Storing the growth formulas drops an age unit not yet moved, so the next unit question
      // answers with m_fwUnit.
      m_gaUnit = -1;
      for (int32_t i = 0; i < m_fgCount; ++i) {
        m_fg[i].formula = exchange[i].formula;
        m_fg[i].enabled = exchange[i].enabled != 0;
      }
      return;
    case OB_FORMULA_MAIL_GET_GROWTH_CHOICE:
      if (auto* out = reinterpret_cast<ObGrowthCurveChoice*>(r.data)) *out = m_growth;
      // A null address still gets the number of rows.
      r.result = m_growth.count;
      return;
    case OB_FORMULA_MAIL_SET_GROWTH_CHOICE:
      if (const auto* in = reinterpret_cast<const ObGrowthCurveChoice*>(r.data)) {
        m_growth.layout = in->layout >= 0 && in->layout <= 2 ? in->layout : 1;
        // The count is cut to the slots before it bounds the copy; a negative one gives an empty
        // choice.
        m_growth.count = std::clamp(in->count, 0, kObFormulaSlots);
        std::copy(in->rows, in->rows + m_growth.count, m_growth.rows);
      }
      return;
    case OB_FORMULA_MAIL_GET_FW:
      if (!exchange) return;
      for (int32_t i = 0; i < m_fwCount; ++i) exchange[i] = m_fw[i];
      r.result = m_fwCount;
      return;
    case OB_FORMULA_MAIL_SET_FW:
      if (!exchange) return;
      for (int32_t i = 0; i < m_fwCount; ++i) {
        m_fw[i].formula = exchange[i].formula;
        m_fw[i].enabled = exchange[i].enabled != 0;
      }
      return;
    default:
      HMetaDataPresetServer::OnMail(r);
      return;
  }
}
