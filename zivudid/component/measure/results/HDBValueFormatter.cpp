/*
 * Turns stored measurement values into the text of a report cell and settles which stored value is
 * read. FormatValue maps a value type to a read mode, reads through the database with the
 * formatter's qualifier and leaves the text empty when the result's state is 0. Numbers pass
 * through PreferredUnitOf and ShownUnitValue, so a value and its unit name follow the same unit
 * choice. For a whole template, ReadItemAverageGA first collects the measured items and then dates
 * them together; the age and due date texts both start from its result. The remaining functions
 * look up kinds, formulas, authors and labels by id or by name.
 */
#include "zivudid/component/measure/results/HDBValueFormatter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

#include "zivudid/component/measure/HDBInterface.h"
#include "zivudid/component/measure/HMeasParamMng.h"
#include "zivudid/component/measure/HMeasRowData.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasMethods.h"
#include "zivudid/component/measure/model/HGACalculator.h"
#include "zivudid/component/measure/model/HGestation.h"
#include "zivudid/component/measure/model/HObAuthors.h"
#include "zivudid/component/measure/model/HObMeasStudyDef.h"
#include "zivudid/component/measure/model/HMeasQualifier.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/component/measure/results/HRptPageData.h"
#include "zivudid/component/report/presets/HReportItems.h"
#include "zivudid/component/report/presets/HReportTemplate.h"
#include "zivudid/framework/commontool/HDateTime.h"
#include "zivudid/framework/commontool/HToolkit.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/commontool/HUnits.h"

int32_t PreferredUnitOf(int32_t unit) {
  HMeasPresetInfoAccessor* presets = GetMeasPresetInfoAccessorHolder().Get();
  // The user's choice is looked up by unit family, so the unit is first reduced to its family's
  // base; a base of 0 means no family, and the unit is kept.
  const int32_t base = GetUnitBase(unit);
  if (!presets || base == 0 || !HMeasPresetInfoAccessor::HasUnitChoice(base)) return unit;
  const int32_t preferred = presets->GetPreferredUnit(base);
  // An option naming no unit of the family would show every value as 0.
  return FindUnit(preferred) && IsUnitOfBase(preferred, base) ? preferred : unit;
}

bool FormatPlacentaGrade(int32_t grade, std::string& out) {
  static const char* const kGrades[] = {"", "I", "IIa", "IIb", "IIc", "IId", "III"};
  out.clear();
  // The bounds keep the index inside the seven entries: grade 3 reads "IIb". Grades such as 0, 7
  // or 8 keep the text emptied above.
  if (grade >= 1 && grade <= 6) out = kGrades[grade];
  else if (grade == 9) out = "?????";
  return true;
}

void GetObDateLabel(HDBInterface* database, char* buffer, int32_t size, bool plain) {
  if (!database || !buffer || size <= 0) return;
  buffer[0] = '\0';
  MeasPatientInfo info;
  database->GetPatientData(&info);
  // Kind 0 matches none of the cases below, so plain ends in "LMP" with no star whatever date was
  // entered.
  const int32_t kind = plain ? 0 : info.eddInputType;
  std::string label = kind == 1 ? "IVF" : kind == 3 ? "BBT" : Translate("LMP");
  if (kind == 2 || kind == 4) label += "*";
  // One byte is held back for the terminator: with size 4, "LMP*" is cut to "LMP".
  const size_t n = std::min(label.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, label.data(), n);
  buffer[n] = '\0';
}

// The order is not numeric: 8046, which GetBppItemName names through its default case, stands
// between 8050 and the total 8052.
void GetBppItemIds(std::vector<int32_t>& ids) { ids = {8047, 8048, 8049, 8050, 8046, 8052}; }

const char* GetBppItemName(int32_t itemId) {
  switch (itemId) {
    case 8047: return Translate("FHR");
    case 8048: return Translate("FM");
    case 8049: return Translate("FBM");
    case 8050: return Translate("FT");
    case 8052: return Translate("Total Score");
    default: return Translate("AF");
  }
}

// The total, 8052, lies outside this range although GetBppItemIds lists it.
bool IsBppItem(int32_t itemId) { return itemId >= 8046 && itemId <= 8050; }

HUnitValue ShownUnitValue(float value, int32_t unit) {
  HUnitValue v;
  v.unit = unit;
  v.value = value;
  // The target unit is set before the conversion is called. For a unit the table lacks, the
  // display fields are filled by hand, so a caller can use displayValue and decimals either way.
  v.displayUnit = PreferredUnitOf(unit);
  if (FindUnit(unit)) {
    ConvertUnitValue(v);
  } else {
    v.displayUnit = unit;
    v.displayValue = value;
    v.decimals = GetUnitDecimals(unit);
  }
  return v;
}

namespace {

constexpr int32_t kPlacentaGradeItem = 100039;
constexpr int32_t kCompositeGaItem = 100216;
// A magnitude from here up stands for "no value". The tests are written as a negated "less than",
// so a NaN counts as no value too.
constexpr float kNoValue = 1e15f;
// Put in front of a text to mark it as estimated; it is a control character, not a printable sign.
constexpr char kEstimatedMark = '\x06';

const HBaseMeasItemDefEx* ItemDef(int32_t id) { return HMeasDefManagerEx::Instance().FindItemDef(id); }

bool EndsWith(const char* text, const char* tail) {
  // A null text gets length 0 and fails the length test against a non-empty tail, so strcmp is not
  // reached with it.
  const size_t n = text ? std::strlen(text) : 0, m = std::strlen(tail);
  return n >= m && std::strcmp(text + n - m, tail) == 0;
}

bool NameIs(const HBaseMeasItemDefEx* def, const char* name) {
  // The definition's name is compared with what Translate gives for the key, not with the key
  // itself.
  return def && def->GetName() && std::strcmp(def->GetName(), Translate(name)) == 0;
}

bool InUnitRange(float value, int32_t unit) {
  // Both limits are included and apply to the value in its stored unit, before any conversion to
  // the preferred one. An unknown unit or a NaN is out of range.
  return FindUnit(unit) && value >= GetUnitMinimum(unit) && value <= GetUnitMaximum(unit);
}

std::string UnitValueText(float value, int32_t unit) { return FormatUnitValue(value, unit); }

std::string WeeksDaysText(int32_t days) { return FormatGestationDays(days); }

// The factor an author's estimate scales an OB table item's value by; the
// no-value magnitude for an author without one.
float EstimateFactor(int32_t author) {
  static const float kFactors[] = {0.154f, 0.146f, 0.148f, 0.146f, 0.202f};
  // Author 63 reads entry 2, 0.148. The 1e16 for other authors lies above kNoValue, which is how
  // FormatEstimatedObTableValue recognises a missing factor.
  return author >= 61 && author <= 65 ? kFactors[author - 61] : 1e16f;
}

std::string WeightText(float value, int32_t unit) {
  char text[64] = {};
  FormatValueWithUnit(value, unit, PreferredUnitOf(unit), text, sizeof text);
  return text;
}

// A stored selection code that names one of the report value kinds.
bool IsKindMode(int32_t mode) { return ReportValueKindStoredCode(ReportValueKindFromStored(mode)) == mode; }

}  // namespace

std::string FormatUnitValue(float value, int32_t unit) {
  const HUnitValue v = ShownUnitValue(value, unit);
  if (!(std::fabs(v.displayValue) < kNoValue)) return {};
  // Caught before formatting so that a tiny negative such as -0.0000005 shows as "0", without a
  // sign or decimals.
  if (std::fabs(v.displayValue) < 1e-6f) return "0";
  return FormatFloatString(v.displayValue, v.decimals);
}

int32_t GetGestationDaysFromObDate(const MeasPatientInfo& info) {
  if (info.eddInputType == 5 || info.eddInputDate <= 0) return -1;
  const int32_t days = GetGAByReference(info.eddInputType, info.eddInputDate, info.inputGA, PackedExamDate(info));
  // The packed no-date marker becomes -1, so callers can test for an age with days >= 0.
  return days == kPackedNoDate ? -1 : days;
}

bool IsCompatibleItem(const HReportItemDataDef& entry, int32_t itemId) {
  for (int32_t i = 0; i < entry.GetChildCount(); ++i) {
    const HReportItemDataDef* child = entry.GetChild(i);
    if (!child) continue;
    // The id is tested before the descent, so a group can match by its own id. The entry passed in
    // is not compared, only what lies below it.
    if (child->GetId() == itemId) return true;
    if (child->IsGroup() && IsCompatibleItem(*child, itemId)) return true;
  }
  return false;
}

namespace {
// The template's items, depth first, that the exam holds a value of.
void CollectMeasuredItems(HDBInterface& database, const HReportItemDataDef& entry, HMeasQualifier* q,
                          std::vector<int32_t>& ids) {
  for (int32_t i = 0; i < entry.GetChildCount(); ++i) {
    const HReportItemDataDef* child = entry.GetChild(i);
    if (!child) continue;
    // A group adds only its children, not itself. An item the template lists twice is taken once,
    // so it cannot count double in the average, and that check comes before the database is asked.
    if (child->IsGroup()) {
      CollectMeasuredItems(database, *child, q, ids);
    } else if (std::find(ids.begin(), ids.end(), child->GetId()) == ids.end() &&
               database.HasItemValue(child->GetId(), q)) {
      ids.push_back(child->GetId());
    }
  }
}
}  // namespace

void ReadItemAverageGA(HDBInterface* database, const HReportTemplate* reportTemplate, int32_t fetus, HDBIntData& out) {
  // Cleared first, so every early return below reads as "no age".
  out.state = 0;
  if (!database || !reportTemplate || !reportTemplate->GetReportItemRoot()) return;
  HMeasQualifier q;
  // A fetus of 0 or less leaves the qualifier without a fetus.
  if (fetus > 0) q.SetFetus(fetus);
  std::vector<int32_t> ids;
  CollectMeasuredItems(*database, *reportTemplate->GetReportItemRoot(), &q, ids);
  // An exam of one fetus keeps its values without one: they are the first
  // fetus's, as the report page takes them.
  if (ids.empty() && fetus == 1) {
    // The qualifier is replaced, not just bypassed: the age calculation below uses it again and
    // must read the same rows in which the items were found.
    q = HMeasQualifier();
    CollectMeasuredItems(*database, *reportTemplate->GetReportItemRoot(), &q, ids);
  }
  // For the average method the database fills the whole result. For the composite one it answers
  // only a day count, so state, unit and value are set here, and a count of 0 or less keeps state
  // 0.
  if (HMeasParamMng::GetInstance()->GetAgeMethod() != HMeasParamMng::kAgeMethodCua) {
    database->CalcAUAFromItems(&out, &q, ids);
    return;
  }
  const int32_t days = database->CalcCUAFromItems(&q, ids);
  if (days <= 0) return;
  out.state = 2;
  out.unit = kMeasDaysUnit;
  out.value = days;
}

void FormatItemGA(HDBInterface* database, const HReportTemplate* reportTemplate, int32_t fetus, std::string& text,
                  HDBIntData* value) {
  HDBIntData age;
  ReadItemAverageGA(database, reportTemplate, fetus, age);
  if (age.state == 2) text = FormatGestationDays(age.value);
  // Handed over even when no age was found, so the caller can pass it to FormatEddFromItemGA and
  // spare a second read.
  if (value) *value = age;
}

void FormatEddFromItemGA(HDBInterface* database, const HReportTemplate* reportTemplate, int32_t fetus,
                         std::string& text, const HDBIntData* value) {
  if (!database) return;
  HDBIntData age;
  // A given value is final: if its state is not 2, no new read is tried and the text stays as it
  // was.
  if (value) age = *value;
  else ReadItemAverageGA(database, reportTemplate, fetus, age);
  // 280 days is the full term, so a greater age would put the due date before the exam day.
  if (age.state != 2 || age.value <= 0 || age.value > 280) return;
  const int32_t due = GetGestationDateFromGA(age.value, database->GetExamDatePacked());
  if (due == kPackedNoDate) return;
  char date[32] = {};
  FormatPackedDate(due, date, sizeof date, 4, 0);
  text = date;
}

void FormatItemLabelWithGAMethod(const HRptItem& item, std::string& out) {
  out = item.GetId() == kCompositeGaItem ? Translate("GA") : item.GetName();
  // The two ids are written in the old numbering and converted before the comparison with the
  // item's id. A row named "X" becomes "X(AUA)" or "X(CUA)".
  if (item.GetId() == ConvertToNewMeasId(38034) || item.GetId() == ConvertToNewMeasId(38036))
    out += std::string("(") +
           Translate(HMeasParamMng::GetInstance()->GetAgeMethod() != HMeasParamMng::kAgeMethodCua ? "AUA" : "CUA") + ")";
}

std::string FormatGestationDays(int32_t days) {
  char text[32] = {};
  FormatWeeksDays(static_cast<int16_t>(days), text, sizeof text);
  return text;
}

void GetGAFormulaItems(int32_t itemId, std::vector<HGAFormulaItem>& list) {
  list.clear();
  HObTableList tables;
  // The table store is asked by the old id, so the item's id is converted back first.
  tables.itemId = ConvertToOldMeasId(itemId);
  // Without a calculator the built-in tables answer, so the list does not depend on one having
  // been set up.
  HGACalculator* calculator = GetGACalculator();
  (calculator ? calculator->Store() : BuiltinObTableStore()).ListGaTables(tables);
  // The clamp keeps the loop inside the entries array whatever count comes back.
  for (int32_t i = 0; i < std::clamp(tables.count, 0, HObTableList::kMaxEntries); ++i) {
    HGAFormulaItem entry;
    entry.formulaId = tables.entries[i].tableId;
    // Copies 23 of the 24 bytes; the last keeps its initial zero, so the name is ended even when
    // it fills the field.
    std::memcpy(entry.name, tables.entries[i].name, sizeof entry.name - 1);
    list.push_back(entry);
  }
}

int32_t GetFormulaIdByName(int32_t itemId, const char* text) {
  std::vector<HGAFormulaItem> list;
  GetGAFormulaItems(itemId, list);
  for (const HGAFormulaItem& f : list)
    if (text && std::strcmp(f.name, text) == 0) return f.formulaId;
  return -1;
}

int32_t GetAuthorNames(std::vector<std::string>& list) {
  list.clear();
  // An author without a name still gets an empty entry, so places in this list stay equal to
  // places in the author table, which FormatAuthorName answers.
  for (const HObAuthorTable::Author& a : GetObAuthorTable().Authors()) list.emplace_back(a.name ? a.name : "");
  return static_cast<int32_t>(list.size());
}

int32_t GetAuthorIdByName(const char* text) {
  for (const HObAuthorTable::Author& a : GetObAuthorTable().Authors())
    if (text && a.name && std::strcmp(a.name, text) == 0) return a.author;
  return -1;
}

// The report's value kinds are the measurement model's one table.
int32_t ResultKindFromName(const char* text) { return ReportValueKindByName(text); }

const char* ResultKindName(int32_t code) { return ReportValueKindName(code); }

int32_t ResultKindMode(int32_t code) { return ReportValueKindStoredCode(code); }

void GetResultKindNames(std::vector<std::string>& list) {
  list.clear();
  const ReportValueKind* kinds = ReportValueKinds();
  for (int32_t i = 0; i < kReportValueKindCount; ++i) list.emplace_back(kinds[i].name);
}

int32_t GetItemResultKind(int32_t itemId, HDBInterface* database, HMeasQualifier* qualifier) {
  HDBIntData chosen;
  if (database) database->GetSelectMethodData(&chosen, itemId, qualifier);
  // A stored choice counts only if its mode survives the trip to a kind code and back: -7 gives
  // code 25, which gives -7 again. Any other stored number falls through to the definition.
  if (chosen.state != 0 && IsKindMode(chosen.value)) return ReportValueKindFromStored(chosen.value);
  if (const HBaseMeasItemDefEx* def = ItemDef(itemId))
    if (IsKindMode(def->GetValueSelector())) return ReportValueKindFromStored(def->GetValueSelector());
  return 0;
}

int32_t GetReadingMode(int32_t itemId, HDBInterface* database, HMeasQualifier* qualifier) {
  HDBIntData chosen;
  if (database) database->GetSelectMethodData(&chosen, itemId, qualifier);
  if (chosen.state != 0 && IsKindMode(chosen.value)) return chosen.value;
  const HBaseMeasItemDefEx* def = ItemDef(itemId);
  // Answers the mode itself, not a kind code. The definition's selector is used only for a
  // measured item; GetItemResultKind accepts it for any type.
  if (def && (def->GetType() & MEAS_KIND_MEASURE) && IsKindMode(def->GetValueSelector())) return def->GetValueSelector();
  return MEAS_RESULT_AVG;
}

int32_t HDBValueFormatter::DefaultMode(int32_t itemId) {
  // The kind code must be turned into a read mode here, since the database is read by mode: code
  // 25 becomes -7.
  return ResultKindMode(GetItemResultKind(itemId, m_database, m_qualifier));
}

bool HDBValueFormatter::FormatValue(uint32_t type, int32_t itemId, std::string& out, std::string* plainOut) {
  // Only out is emptied. plainOut keeps the caller's text unless FormatMeasuredValue gets as far
  // as a number.
  out.clear();
  switch (type) {
    case RPT_VALUE_LAST:
      FormatMeasuredValue(MEAS_RESULT_LAST, itemId, out, plainOut);
      break;
    case RPT_VALUE_AVG:
      FormatMeasuredValue(MEAS_RESULT_AVG, itemId, out, plainOut);
      break;
    case RPT_VALUE_FIRST:
    case RPT_VALUE_SECOND:
    case RPT_VALUE_THIRD:
      // Types 11, 12 and 13 become the repetition indexes 0, 1 and 2.
      FormatMeasuredValue(static_cast<int32_t>(type - RPT_VALUE_FIRST), itemId, out, plainOut);
      break;
    case RPT_VALUE_OWN_KIND:
      FormatMeasuredValue(DefaultMode(itemId), itemId, out, plainOut);
      break;
    case RPT_VALUE_GA: {
      HDBIntData ga;
      m_database->GetGAData(&ga, itemId, DefaultMode(itemId), m_qualifier);
      // An age needs state 2 to be shown, while the date type below accepts any state but 0.
      if (ga.state == 2) out = WeeksDaysText(ga.value);
      break;
    }
    case RPT_VALUE_ESTIMATED:
      FormatEstimatedValue(itemId, out);
      break;
    case RPT_VALUE_METHOD:
      // The two switchable items' pseudo ids name the formula.
      if (IsSwitchablePseudoId(itemId))
        FormatFormulaName(MapSwitchablePseudoId(itemId), out);
      else
        FormatMethodName(itemId, out, false);
      break;
    case RPT_VALUE_DATE: {
      HDBDateData date;
      m_database->GetEDDData(&date, itemId, DefaultMode(itemId), m_qualifier);
      if (date.state != 0) out = FormatDateString(date.value, 4, 0);
      break;
    }
    default:
      break;
  }
  return true;
}

namespace {
// Whether the exam's OB date (LMP, IVF, ...) gives it a due date.
bool HasObDueDate(const HDBInterface& database) {
  MeasPatientInfo info;
  database.GetPatientData(&info);
  // A date that gives no age answers -1 and ends here; otherwise the age must also lead to a real
  // due date.
  const int32_t days = GetGestationDaysFromObDate(info);
  return days >= 0 && GetGestationDateFromGA(days, PackedExamDate(info)) != kPackedNoDate;
}
}  // namespace

void HDBValueFormatter::FormatEstimatedValue(int32_t itemId, std::string& out) {
  const int32_t mode = DefaultMode(itemId);
  HDBIntData whole;
  m_database->GetIntData(itemId, mode, &whole, m_qualifier);
  // The dated value itself must be in state 2 before its spread is worth reading.
  if (whole.state != 2 || !HasObDueDate(*m_database)) return;
  HDBFloatData spread;
  m_database->GetGADeviationData(&spread, itemId, mode, m_qualifier);
  // The limit applies to the number as stored, whatever its unit; a NaN fails as well.
  if (spread.state == 0 || !(spread.value > 0.0001f && spread.value <= 70.0f)) return;
  // A spread in days loses its fraction: 10.9 is shown as 10 days, one week and three days, after
  // the mark.
  out = std::string(1, kEstimatedMark) + (spread.unit == kMeasDaysUnit
                                              ? WeeksDaysText(static_cast<int32_t>(spread.value))
                                              : UnitValueText(spread.value, spread.unit));
}

void HDBValueFormatter::FormatMeasuredValue(int32_t mode, int32_t itemId, std::string& out, std::string* plainOut) {
  // These items have their own format with the unit in the text. The mode is not used, and
  // plainOut is left alone.
  if (IsObTableItemId(itemId)) {
    FormatObTableValue(itemId, out);
    return;
  }
  const HBaseMeasItemDefEx* def = ItemDef(itemId);
  // Heart rates are recognised by the end of their id text and read as whole numbers with a unit.
  if (def && (EndsWith(def->GetIdText(), ".HR") || EndsWith(def->GetIdText(), ".FHR"))) {
    HDBIntData rate;
    m_database->GetIntDataWithUnit(&rate, itemId, mode, m_qualifier);
    if (rate.state == 0) return;
    const float value = static_cast<float>(rate.value);
    out = InUnitRange(value, rate.unit) ? UnitValueText(value, rate.unit) : "?";
    // The plain text is the stored count, unconverted, and is given even when the cell shows "?".
    if (plainOut) *plainOut = rate.value >= 1000000000 ? "INVALID_VALUE" : std::to_string(rate.value);
    return;
  }
  HDBFloatData value;
  if (IsRapItem(def)) {
    // Entered with the patient's data, not measured.
    if (mode != 1 && mode != 2) {
      MeasPatientInfo info;
      m_database->GetPatientData(&info);
      // -1 means no pressure was entered, and the state stays 0. An entered one gets state 2, so
      // it carries no "*".
      if (info.raPress != -1) {
        value.state = 2;
        value.value = static_cast<float>(info.raPress);
        value.unit = info.raPressUnit;
      }
    }
  } else {
    m_database->GetFloatData(&value, itemId, mode, m_qualifier);
  }
  if (value.state == 0) return;
  // A grade is shown as a word, so it is handled before the unit's range could turn it into "?".
  if (itemId == kPlacentaGradeItem) {
    FormatPlacentaGrade(static_cast<int32_t>(value.value), out);
  } else if (InUnitRange(value.value, value.unit)) {
    out = UnitValueText(value.value, value.unit);
    if (value.state != 2) out += "*";
  } else {
    out = "?";
  }
  // Runs after the formatting and overrides it: 0.5 shows "?" for these two items even when the
  // unit's own range allows it.
  if ((NameIs(def, "ASP") || NameIs(def, "BSP")) && !(value.value > 0.999999f && value.value < 300.000001f)) out = "?";
  // The plain number is in the preferred unit, without "*" and also where the cell shows "?".
  // Unlike the cell, it is not held to the unit's range.
  if (plainOut) *plainOut = value.value < 1e9f ? UnitValueText(value.value, value.unit) : "INVALID_VALUE";
}

void HDBValueFormatter::FormatObTableValue(int32_t itemId, std::string& out) {
  HDBFloatData value;
  // The average is read whatever kind is chosen for the item.
  m_database->GetFloatData(&value, itemId, MEAS_RESULT_AVG, m_qualifier);
  if (value.state == 0) return;
  if (!InUnitRange(value.value, value.unit)) {
    out = "?";
    return;
  }
  out = WeightText(value.value, value.unit);
}

void HDBValueFormatter::FormatEstimatedObTableValue(std::string& out, int32_t itemId, HMeasQualifier* qualifier) {
  HDBIntData author;
  // Both reads use the qualifier passed in, not the formatter's own.
  m_database->GetFWAuthorData(&author, itemId, qualifier);
  if (author.state == 0) return;
  const float factor = EstimateFactor(author.value);
  HDBFloatData value;
  m_database->GetFloatData(&value, itemId, MEAS_RESULT_AVG, qualifier);
  if (!(std::fabs(factor) < kNoValue) || value.state == 0) return;
  const float product = value.value * factor;
  if (!(std::fabs(product) < kNoValue)) {
    out.clear();
    return;
  }
  // The range is checked on the stored value, not on the product. A value of 1000 with author 61
  // gives 154, shown in the preferred unit after the mark.
  out = InUnitRange(value.value, value.unit) ? std::string(1, kEstimatedMark) + WeightText(product, value.unit) : "?";
}

int32_t HDBValueFormatter::FormatAuthorName(int32_t itemId, std::string& out) {
  HDBIntData chosen;
  m_database->GetFWAuthorData(&chosen, itemId, m_qualifier);
  if (chosen.state == 0) return -1;
  out.clear();
  const auto& authors = GetObAuthorTable().Authors();
  for (size_t i = 0; i < authors.size(); ++i)
    if (authors[i].author == chosen.value) {
      out = authors[i].name ? authors[i].name : "";
      return static_cast<int32_t>(i);
    }
  return -1;
}

int32_t HDBValueFormatter::FormatFormulaName(int32_t itemId, std::string& out) {
  std::vector<HGAFormulaItem> list;
  GetGAFormulaItems(itemId, list);
  if (list.empty()) return -1;
  HDBIntData chosen;
  m_database->GetGAAuthorData(&chosen, itemId, m_qualifier);
  if (chosen.state == 0) return -1;
  out.clear();
  // Besides answering the place, this writes the formula's name to out when it finds the id.
  auto find = [&](int32_t id) {
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i].formulaId == id) {
        out = list[i].name;
        return static_cast<int32_t>(i);
      }
    return -1;
  };
  const int32_t at = find(chosen.value);
  // A stored formula that is not in the item's list gives way to the default one. If that is
  // missing too, the answer is -1 and out stays empty.
  return at >= 0 ? at : find(HObMeasStudyDef().GetDefaultFormula(itemId));
}

int32_t HDBValueFormatter::FormatMethodName(int32_t itemId, std::string& out, bool forceFormula) {
  return IsObTableItemId(itemId) && !forceFormula ? FormatAuthorName(itemId, out) : FormatFormulaName(itemId, out);
}

bool HDBValueFormatter::FormatUnitText(int32_t itemId, std::string& out) {
  out.clear();
  // An OB table value already carries its unit in its own text, so a separate unit would repeat
  // it.
  if (IsObTableItemId(itemId) || IsSwitchablePseudoId(itemId) || itemId == kCompositeGaItem) return false;
  HDBFloatData value;
  m_database->GetFloatData(&value, itemId, DefaultMode(itemId), m_qualifier);
  if (value.state == 0) return false;
  // The same preferred unit as in FormatUnitValue, so the name fits the number shown.
  const char* name = GetUnitName(PreferredUnitOf(value.unit));
  if (name) out = name;
  return !out.empty();
}
