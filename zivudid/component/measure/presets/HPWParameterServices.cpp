/*
 * Answers and changes the trace parameters of an exam mode, and serves the table that names each
 * parameter and gives its unit. A read takes the record in force first and falls back to the
 * preset; a write replaces or appends that record, refreshes the pool's automatic calculation and
 * then publishes. The records and the map live in function-local statics, so every caller works on
 * the same state. The map asks the pool for its items when it is first needed, so it reflects the
 * item definitions present at that moment.
 */
#include "zivudid/component/measure/presets/HPWParameterServices.h"

#include <cstring>
#include <memory>

#include "src/kernel/HObject.h"
#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/commontool/HUnits.h"

namespace {

struct TraceParameter {
  int32_t itemId;
  int32_t code;
  uint8_t HPWAutoTraceParameterData::*flag;  // null: entered as 0 and 1
};
// TAMEAN and MMPG have no row here, so changing them in a record does not alter the calculation.
const TraceParameter kTraceParameters[] = {
    {100136, 41, &HPWAutoTraceParameterData::PS},  {100137, 42, &HPWAutoTraceParameterData::ED},
    {100138, 43, &HPWAutoTraceParameterData::MD},  {100139, 44, &HPWAutoTraceParameterData::TAMAX},
    {100180, 45, &HPWAutoTraceParameterData::PPG}, {100140, 46, &HPWAutoTraceParameterData::MPG},
    {100141, 47, &HPWAutoTraceParameterData::VTI}, {100181, 52, &HPWAutoTraceParameterData::PI},
    {100182, 53, &HPWAutoTraceParameterData::RI},  {100183, 50, &HPWAutoTraceParameterData::SD},
    {100184, 51, &HPWAutoTraceParameterData::DS},  {100142, 48, &HPWAutoTraceParameterData::AT},
    {100143, 49, &HPWAutoTraceParameterData::DT},  {100144, 21, &HPWAutoTraceParameterData::HR},
    {112508, 70, &HPWAutoTraceParameterData::PV},  {100145, 69, nullptr}};

// The unit and name count only for an item the pool does not know; otherwise the pool's definition
// supplies both.
struct BuiltInEntry {
  int32_t itemId;
  int32_t unit;
  const char* name;
};
const BuiltInEntry kMap[] = {{100136, 5002, "PS"},     {100137, 5002, "ED"},     {100138, 5002, "MD"},
                             {100139, 5002, "TAMAX"},  {100180, 4002, "PPG"},    {100140, 4002, "MPG"},
                             {100141, 19000, "VTI"},   {100181, 13000, "PI"},    {100182, 13000, "RI"},
                             {100183, 13000, "S/D"},   {100184, 13000, "D/S"},   {100142, 10002, "AT"},
                             {100143, 10002, "DT"},    {100144, 11000, "HR"},    {112508, 5002, "PV#04"},
                             {100145, 12000, "\x04"}};

// Pairs of a family and the unit it is shown in: 5001 belongs to family 5000 and is shown as 5002.
// A family without a pair, such as 13000, keeps its units.
const std::vector<std::pair<int32_t, int32_t>> kPreferredAtStart = {
    {3000, 3001}, {2000, 2000}, {6000, 6001}, {10000, 10002}, {5000, 5002}, {17000, 5002}, {15000, 15001}};

// Integer division drops the last three digits: 5002 / 1000 is 5, which gives 5000.
int32_t FamilyOf(int32_t unit) { return unit / 1000 * 1000; }

std::vector<HPWAutoTraceParameterData>& Current() {
  static std::vector<HPWAutoTraceParameterData> records;
  return records;
}

std::unique_ptr<HPWParameterMapTable>& MapHolder() {
  static std::unique_ptr<HPWParameterMapTable> map;
  return map;
}

// Clearing first and copying at most 255 bytes keeps the last byte zero, so the name always ends.
// A null text gives an empty name. The text must not point into out, as it would be wiped before
// the copy.
void CopyName(char (&out)[256], const char* text) {
  std::memset(out, 0, sizeof out);
  if (text) std::strncpy(out, text, sizeof out - 1);
}

// A fresh automatic calculation of the record's parameters, copied into the
// pool's own.
void PushIntoAutocalc(const HPWAutoTraceParameterData& values) {
  HMeasOpDefCustom fresh(kMeasAutocalcId, "autocalc", 1, -1);
  fresh.ClearEntries();
  for (const TraceParameter& p : kTraceParameters) {
    HMeasResultEntry e;
    e.itemId = p.itemId;
    e.code = p.code;
    // A record with PS = 1 enters item 100136 with both fields 1. The row without a flag is
    // entered with enabled 0 and second 1 whatever the record holds.
    e.enabled = p.flag ? values.*p.flag : 0;
    e.second = p.flag ? values.*p.flag : 1;
    fresh.AddEntry(e, -1);
  }
  HMeasPoolDefEx::GetInstance()->RefreshAutocalc(&fresh);
}
}  // namespace

// This is the live list, not a copy: a later store can move its elements, so keep no reference to
// one of them.
const std::vector<HPWAutoTraceParameterData>& CurrentPWParameterRecords() { return Current(); }
void ClearCurrentPWParameterRecords() { Current().clear(); }

bool HGetPWParameterService::Execute() {
  if (!m_values || m_examMode < 0) return false;
  for (const HPWAutoTraceParameterData& r : Current()) {
    if (r.examMode == m_examMode) {
      *m_values = r;
      return true;
    }
  }
  // The preset's answer is not added to the records in force, so the next read for this exam mode
  // goes to the preset again.
  HGetPWParameterPresetService preset(m_examMode, m_values);
  return preset.Execute();
}

bool HSetPWParameterService::Execute() {
  if (!m_values || m_examMode < 0) return false;
  bool replaced = false;
  for (HPWAutoTraceParameterData& r : Current()) {
    if (r.examMode == m_examMode) {
      // Searches match the examMode inside the record, so the caller must have filled it with the
      // exam mode given to the service.
      r = *m_values;
      replaced = true;
      break;
    }
  }
  if (!replaced) Current().push_back(*m_values);
  // The calculation is refreshed before the mails go out, so a receiver that reacts to them finds
  // the new parameters in the pool.
  PushIntoAutocalc(*m_values);
  HObject sender;
  sender.PublishMail(MEAS_MAIL_AUTO_RESULTS, 0, 0);
  // The mail carries the caller's own pointer, so the record must live as long as a receiver uses
  // it.
  if (m_publish) sender.PublishMail(PW_MAIL_PARAMETERS_CHANGED, 0, reinterpret_cast<intptr_t>(m_values));
  return true;
}

bool HGetPWParameterPresetService::Execute() {
  if (!m_values || m_examMode < 0) return false;
  const bool found = HMeasPresetInfoAccessor::GetPWParameters(m_examMode, m_values) > 0;
  m_values->examMode = m_examMode;
  PushIntoAutocalc(*m_values);
  if (!found) {
    *m_values = HPWAutoTraceParameterData();
    m_values->examMode = m_examMode;
    m_values->PS = m_values->ED = 1;
  }
  // True also without a stored preset; the caller then holds a record with just PS and ED on and
  // cannot tell it from a stored one.
  return true;
}

bool HSetPWParameterPresetService::Execute() {
  if (!m_values || m_examMode < 0) return false;
  // Writes the preset alone: this method neither changes the record in force nor refreshes the
  // calculation.
  return HMeasPresetInfoAccessor::SetPWParameters(m_examMode, m_values) > 0;
}

// --- the map ---

HPWParameterMapTable* HPWParameterMapTable::GetInstance() {
  if (!MapHolder()) MapHolder().reset(new HPWParameterMapTable);
  return MapHolder().get();
}

// Destroys the table, so pointers from GetInstance, GetName or FindByItem must not be used
// afterwards.
void HPWParameterMapTable::Reset() { MapHolder().reset(); }

// The preferred pairs are set before the loop runs, because PreferredUnit reads them for each item
// found in the pool.
HPWParameterMapTable::HPWParameterMapTable() : m_preferred(kPreferredAtStart) {
  for (const BuiltInEntry& b : kMap) {
    HPWParameterMap e;
    e.itemId = b.itemId;
    if (const HBaseMeasItemDefEx* item = HMeasPoolDefEx::GetInstance()->FindItemDef(b.itemId)) {
      e.unit = PreferredUnit(item->GetUnit());
      CopyName(e.name, item->GetLabel());
    } else {
      e.unit = b.unit;
      CopyName(e.name, Translate(b.name));
    }
    m_entries.push_back(e);
  }
}

int32_t HPWParameterMapTable::PreferredUnit(int32_t unit) const {
  for (const auto& [family, preferred] : m_preferred)
    if (family == FamilyOf(unit)) return preferred;
  return unit;
}

int32_t HPWParameterMapTable::GetItemId(int32_t index) const {
  return index >= 0 && index < GetCount() ? m_entries[static_cast<size_t>(index)].itemId : -1;
}

// The pointer leads into the entry itself, so a later SetName changes the text it shows.
const char* HPWParameterMapTable::GetName(int32_t index) const {
  return index >= 0 && index < GetCount() ? m_entries[static_cast<size_t>(index)].name : nullptr;
}

int32_t HPWParameterMapTable::GetUnit(int32_t index) const {
  // The preferred unit is looked up at each read, so a change made through one entry shows in the
  // others of its family.
  return index >= 0 && index < GetCount() ? PreferredUnit(m_entries[static_cast<size_t>(index)].unit) : 13000;
}

const char* HPWParameterMapTable::FindByItem(int32_t itemId) const {
  for (const HPWParameterMap& e : m_entries)
    if (e.itemId == itemId) return e.name;
  return nullptr;
}

void HPWParameterMapTable::SetName(int32_t itemId, const char* text) {
  if (!text) return;
  for (HPWParameterMap& e : m_entries)
    if (e.itemId == itemId) {
      CopyName(e.name, text);
      return;
    }
}

// SetUnit(100136, 5001) also turns the pair of family 5000 to 5001, so GetUnit then answers 5001
// for 100137 as well. A unit of a family without a pair changes just the one entry.
void HPWParameterMapTable::SetUnit(int32_t itemId, int32_t unit) {
  if (unit < 0) return;
  for (HPWParameterMap& e : m_entries)
    if (e.itemId == itemId) {
      e.unit = unit;
      break;
    }
  for (auto& [family, preferred] : m_preferred)
    if (family == FamilyOf(unit)) preferred = unit;
}

int32_t HPWParameterMapTable::ApplyStoredEntries(const std::vector<HPWParameterMap>& stored) {
  int32_t whole = 0;
  for (const HPWParameterMap& e : stored) {
    const bool unitKnown = FindUnit(e.unit) != nullptr;
    // The search is bounded by the array, so a name without a terminator is never read past its
    // 256 bytes.
    const bool nameTerminated = std::memchr(e.name, 0, sizeof e.name) != nullptr;
    // Unit and name are judged separately: an entry with a known unit and an unterminated name
    // still sets the unit but is not counted. Stored order matters, as the last unit of a family
    // decides how that family is shown.
    if (unitKnown) SetUnit(e.itemId, e.unit);
    if (nameTerminated) SetName(e.itemId, e.name);
    if (unitKnown && nameTerminated) ++whole;
  }
  return whole;
}
