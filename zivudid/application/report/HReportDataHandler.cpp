/*
 * Turns a report cell, named by item, kind and qualifier, into text, and writes typed text back to
 * the exam. The base handler keeps the report's texts, backups of replaced values and a log of
 * edits. One derived handler serves template reports and another the thickness page; both write
 * typed numbers through WriteTypedValue. A backup has to be taken before the first write, because
 * RestoreResult can bring back only what BackupResult copied. Writes of measured values clear the
 * source's row cache, so that later reads see them. Commit then closes the store's open
 * transaction.
 */
#include "zivudid/application/report/HReportDataHandler.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <vector>

#include "zivudid/component/measure/model/HGestation.h"
#include "zivudid/application/report/HIMTClearPageDataProxy.h"
#include "zivudid/application/report/HReportDataManager.h"
#include "zivudid/component/measure/results/HReportFindings.h"
#include "zivudid/application/report/HReportGrowthCurve.h"
#include "zivudid/component/measure/HDBInterface.h"
#include "zivudid/component/measure/HDBMeasManage.h"
#include "zivudid/component/measure/HMeasParamMng.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/measure/model/HMeasQualifier.h"
#include "zivudid/component/measure/model/HEfwAuthors.h"
#include "zivudid/component/measure/model/HObAuthors.h"
#include "zivudid/component/measure/model/HObMeasStudyDef.h"
#include "zivudid/component/measure/results/HDBValueFormatter.h"
#include "zivudid/component/measure/model/HMeasUnitDisplay.h"
#include "zivudid/component/measure/runtime/HMeasController.h"
#include "zivudid/component/measure/runtime/HReportCalcController.h"
#include "zivudid/component/measure/runtime/HMeasRuntimeMails.h"
#include "zivudid/component/patient/HPatientManager.h"
#include "zivudid/component/patient/database/HDBSession.h"
#include "zivudid/framework/commontool/HDateTime.h"
#include "zivudid/framework/commontool/HToolkit.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/commontool/HUnits.h"
#include "zivudid/component/report/presets/HReportItemResolver.h"
#include "zivudid/component/report/presets/HReportTemplate.h"

namespace {
// A text value holds at most this much; a longer typed or appended text is
// cut rather than kept whole in the file and cut at every reading.
constexpr size_t kMaxCommentText = 1024;

// What a backup of a cell without a measured value holds.
constexpr float kNoValueMarker = 1e9f;

// Kinds outside this range have no backup in the base handler: BackupValue and RestoreValue do
// nothing for them, and HasBackup and IsEdited answer false.
bool IsSingleValueCell(int32_t kind) { return kind >= REPORT_CELL_FIRST_VALUE && kind <= REPORT_CELL_THIRD_VALUE; }

// Cells whose typed text is a choice (check mark, author, report method,
// age method) or no value at all, not a number.
bool IsChoiceCell(int32_t kind) { return kind == 5 || kind == 9 || kind == 10 || kind == 27 || kind == 36; }

constexpr double kRangeTolerance = 0.000001;

// The number a typed text starts with, blanks around it and a trailing "*"
// (the mark the cell showed) ignored; false for a text that holds none.
bool ReadTypedNumber(const std::string& text, float& number, bool& blank) {
  size_t from = text.find_first_not_of(" \t");
  // An empty or blank text is a success with blank set and number left untouched, because emptying
  // a cell is a valid entry. Callers have to look at blank before they use number.
  blank = from == std::string::npos;
  if (blank) return true;
  size_t to = text.find_last_not_of(" \t");
  // "12.5 *" loses the mark and then the blank before it, which leaves "12.5". A lone "*" stays in
  // place and fails below as no number.
  if (text[to] == '*') to = to == from ? from : text.find_last_not_of(" \t", to - 1);
  // std::from_chars takes a minus sign but no plus, so the plus is stepped over here. After a "+"
  // alone, from lies past to and the next line refuses the text.
  if (text[from] == '+') ++from;
  if (from > to || to == std::string::npos) return false;
  const char* first = text.data() + from;
  const char* last = text.data() + to + 1;
  const auto [end, error] = std::from_chars(first, last, number);
  // The number must use up the whole remaining text: "12 cm" stops at the blank and is refused.
  // The finite test turns away "inf" and "nan", which from_chars itself accepts.
  return error == std::errc() && end == last && std::isfinite(number);
}

// The range test of a typed number in its unit against the item's limits:
// 2 inside them, 1 outside, and as typed without a definition.
int32_t RangeState(int32_t item, float number, int32_t unit, int32_t typedState) {
  const HBaseMeasItemDefEx* def = HMeasDefManagerEx::Instance().FindItemDef(item);
  if (!def) return typedState;
  const HMeasLimit low = def->GetMinValue(), high = def->GetMaxValue();
  // The limits are converted into the typed unit, not the number into theirs. If either unit is
  // unknown, the limit's bare number is compared instead.
  const auto in = [unit](const HMeasLimit& l) {
    return FindUnit(l.unit) && FindUnit(unit) ? static_cast<double>(ConvertUnit(l.unit, l.value, unit))
                                              : static_cast<double>(l.value);
  };
  const double x = number;
  return in(low) - kRangeTolerance < x && x < in(high) + kRangeTolerance ? 2 : 1;
}

bool IsCommentItem(int32_t item) {
  return item == REPORT_ITEM_PROMPT || item == REPORT_ITEM_COMMENTS || item == REPORT_ITEM_FINDINGS;
}
}  // namespace

// Fetus numbers count from 1, so 1 gives "A" and 3 gives "C". The clamp keeps the letter between A
// and O: 0 also prints "A", and 20 prints "O".
std::string ReportFetusName(int32_t fetus) {
  return std::string(Translate("Fetus")) + " " + static_cast<char>('A' + std::clamp(fetus, 1, 15) - 1);
}

// SetComment writes a text under REPORT_DATA_COMMENT, while GetCommentText reads it through the
// database's stored-text call. The two meet only as long as both constants are the same number.
static_assert(REPORT_DATA_COMMENT == kMeasStoredTextSlot, "the report's texts are the database's stored texts");

// The template's id serves as the qualifier of the comment rows, so two templates keep separate
// texts for the same exam.
std::string HReportDataHandler::ReportName() const {
  const HReportTemplate* current = m_manager ? m_manager->GetTemplate() : nullptr;
  return current ? current->id : std::string();
}

bool HReportDataHandler::GetCommentText(int32_t type, HDBMeasManage* store, std::string& text, const std::string& key) {
  text.clear();
  static const int32_t kItems[] = {REPORT_ITEM_PROMPT, REPORT_ITEM_COMMENTS, REPORT_ITEM_FINDINGS};
  // Types 3, 4 and 5 become the indexes 0, 1 and 2 of kItems, so 4 reads REPORT_ITEM_COMMENTS; the
  // range test has to precede that lookup. With a store and a known type the answer is true even
  // when no text is stored, and text is then empty.
  if (!store || type < 3 || type > 5) return false;
  HDBStrData stored;
  HDBInterface(store, -1).GetStoredText(kItems[type - 3], &stored, key);
  if (stored.IsValid()) text = stored.value;
  return true;
}

bool HReportDataHandler::GetData(int32_t item, int32_t dataType, int32_t index, std::string& out) const {
  out.clear();
  HDBMeasManage* store = m_manager ? m_manager->GetDataStore() : nullptr;
  if (!store || dataType != REPORT_DATA_COMMENT || index != 0 || !IsCommentItem(item)) return false;
  // IsCommentItem has let through just three items, so the last branch can only mean
  // REPORT_ITEM_FINDINGS. A further comment item would need a type here, an entry in
  // GetCommentText's table and one in the list that ClearPageData removes.
  const int32_t type = item == REPORT_ITEM_PROMPT ? 3 : item == REPORT_ITEM_COMMENTS ? 4 : 5;
  return GetCommentText(type, store, out, ReportName());
}

bool HReportDataHandler::SetData(int32_t item, int32_t dataType, int32_t index, const std::string& text) {
  if (dataType != REPORT_DATA_COMMENT || index != 0) return false;
  return SetComment(item, text);
}

// The row is found again by item, report name and the settings result number.
// HGeneralReportDataHandler::ClearPageData removes a comment by writing that same key with store
// off, so a change to the key has to be made in both places. Text beyond kMaxCommentText is cut
// off.
bool HReportDataHandler::SetComment(int32_t item, const std::string& text) {
  HDBMeasManage* store = m_manager ? m_manager->GetDataStore() : nullptr;
  if (!store || !IsCommentItem(item)) return false;
  HMeasResultRecord record;
  record.dataId = item;
  record.qualifier = ReportName();
  record.resultNo = MEAS_RESULT_SETTING;
  record.store = true;
  HResultDataItem value;
  value.dataItemId = REPORT_DATA_COMMENT;
  value.dataType = MEAS_TYPE_TEXT;
  value.valid = 1;
  value.text = text.substr(0, kMaxCommentText);
  record.items.push_back(value);
  return store->WriteRow(record, false);
}

// The history copy is tested for first because the manager saves it, not a transaction of the
// store. False can also mean that there was nothing to commit: no store, or no transaction open.
bool HReportDataHandler::Commit() {
  HDBMeasManage* store = m_manager ? m_manager->GetDataStore() : nullptr;
  // An earlier exam's copy goes back over its rows in the archive.
  if (store && store == m_manager->GetHistoryStore()) return m_manager->SaveHistoryExam();
  if (!store || !store->IsInTransaction()) return false;
  return store->Commit();
}

// Repetitions are counted from 0: kind 12 is the second and kind 13 the third. Kinds without a
// case of their own, 11 among them, fall on repetition 0.
int32_t HReportDataHandler::ResultNoOfCell(int32_t kind) {
  switch (kind) {
    case 0: return MEAS_RESULT_LAST;
    case 1: return MEAS_RESULT_AVG;
    case 12: return 1;
    case 13: return 2;
    default: return 0;
  }
}

// Copies what the exam holds at this moment, so it has to run before the typed value is written.
// An existing backup is left alone: if a cell goes from 5 to 6 and then to 7, the backup still
// holds 5.
void HReportDataHandler::BackupResult(int32_t item, int32_t resultNo, HMeasQualifier* q, int32_t missingUnit) {
  HDBInterface* source = m_manager ? m_manager->GetDataSource() : nullptr;
  HDBInterface* backup = m_manager ? m_manager->GetBackupSource() : nullptr;
  if (!source || !backup || backup->HasResult(item, resultNo, q)) return;
  HDBFloatData value;
  source->GetFloatData(&value, item, resultNo, q);
  // A cell without a value gets a backup row as well, carrying the marker. Otherwise
  // HasResultBackup would answer false and a value typed into an empty cell could not be taken
  // back.
  if (!value.IsSet()) {
    value.state = 1;
    value.value = kNoValueMarker;
    value.unit = missingUnit;
  }
  // The scan mode and the edited flag travel with the number, so that a restore returns the result
  // as it was and not as a fresh edit.
  int32_t scanMode = -1;
  source->GetScanMode(&scanMode, item, resultNo, q);
  backup->SetFloatDataEx(&value, item, resultNo, q, source->IsEdited(item, resultNo, q), scanMode);
  backup->ClearRowCache();
}

bool HReportDataHandler::HasResultBackup(int32_t item, int32_t resultNo, HMeasQualifier* q) const {
  HDBInterface* backup = m_manager ? m_manager->GetBackupSource() : nullptr;
  return backup && backup->HasResult(item, resultNo, q);
}

// Puts the backed-up value back, or deletes the result if the backup says there was none, and then
// takes the cell out of the edit log. The backup row itself stays; DropBackup is what removes it.
void HReportDataHandler::RestoreResult(int32_t item, int32_t resultNo, HMeasQualifier* q) {
  HDBInterface* source = m_manager ? m_manager->GetDataSource() : nullptr;
  HDBInterface* backup = m_manager ? m_manager->GetBackupSource() : nullptr;
  if (!source || !HasResultBackup(item, resultNo, q)) return;
  HDBFloatData value;
  backup->GetFloatData(&value, item, resultNo, q);
  int32_t scanMode = -1;
  backup->GetScanMode(&scanMode, item, resultNo, q);
  const bool edited = backup->IsEdited(item, resultNo, q);
  // The marker is compared with a relative tolerance: one millionth of 1e9, so a value within
  // about 1000 of the marker counts as "no value".
  if (std::fabs(value.value - kNoValueMarker) < 0.000001f * kNoValueMarker) {
    // The cell had no value: the typed one goes.
    source->DeleteResult(item, resultNo, q);
  } else {
    source->SetFloatDataEx(&value, item, resultNo, q, edited, scanMode);
  }
  source->ClearRowCache();
  // An entry with edited off tells MergeEditLog to erase the logged edit that has the same item,
  // result number and qualifier.
  HEditMeasDataInfo gone;
  gone.item = item;
  gone.resultNo = resultNo;
  gone.qualifier = q ? q->GetText() : std::string();
  gone.edited = false;
  MergeEditLog(gone);
}

bool HReportDataHandler::IsResultEdited(int32_t item, int32_t resultNo, HMeasQualifier* q) const {
  HDBInterface* source = m_manager ? m_manager->GetDataSource() : nullptr;
  return source && source->IsEdited(item, resultNo, q);
}

void HReportDataHandler::BackupValue(int32_t item, int32_t kind, HMeasQualifier* q) {
  if (!IsSingleValueCell(kind)) return;
  const HBaseMeasItemDefEx* def = HMeasDefManagerEx::Instance().FindItemDef(item);
  // The definition's unit is used only if the cell has no value of its own; 13000 stands in when
  // the item has no definition either.
  BackupResult(item, ResultNoOfCell(kind), q, def ? def->GetUnit() : 13000);
}

bool HReportDataHandler::HasBackup(int32_t item, int32_t kind, HMeasQualifier* q) const {
  return IsSingleValueCell(kind) && HasResultBackup(item, ResultNoOfCell(kind), q);
}

void HReportDataHandler::RestoreValue(int32_t item, int32_t kind, HMeasQualifier* q) {
  if (IsSingleValueCell(kind)) RestoreResult(item, ResultNoOfCell(kind), q);
}

void HReportDataHandler::DropBackup(int32_t item, int32_t kind, HMeasQualifier* q) {
  // HasBackup is true only with a manager and a backup source present, which is why neither is
  // tested again below.
  if (!HasBackup(item, kind, q)) return;
  HDBInterface* backup = m_manager->GetBackupSource();
  backup->DeleteResult(item, ResultNoOfCell(kind), q);
  backup->ClearRowCache();
}

bool HReportDataHandler::IsEdited(int32_t item, int32_t kind, HMeasQualifier* q) const {
  return IsSingleValueCell(kind) && IsResultEdited(item, ResultNoOfCell(kind), q);
}

// The base handler shows nothing and accepts nothing. Derived handlers supply the cells, while
// backups, log and comments are shared from here.
void HReportDataHandler::GetCellText(int32_t, int32_t, HMeasQualifier*, std::string& text) { text.clear(); }

bool HReportDataHandler::SetCellText(int32_t, int32_t, HMeasQualifier*, const std::string&) { return false; }

void HReportDataHandler::AppendEditLog(std::vector<HEditMeasDataInfo>& out) const {
  out.insert(out.end(), m_editLog.begin(), m_editLog.end());
}

// Handles the cells that are read under the caller's own qualifier and passes the remaining kinds
// to GetFetusCellText. The text is cleared first, so a cell with no value, or of an unknown kind,
// comes out empty.
void HGeneralReportDataHandler::GetCellText(int32_t item, int32_t kind, HMeasQualifier* q, std::string& text) {
  text.clear();
  HDBInterface* source = GetManager() ? GetManager()->GetDataSource() : nullptr;
  if (!source) return;
  if (kind == REPORT_DATA_COMMENT) {
    GetData(item, REPORT_DATA_COMMENT, 0, text);
    return;
  }
  // An OB table item's single values are no report values of their own.
  if (IsSingleValueCell(kind) && IsObTableItemId(item)) return;
  HDBValueFormatter formatter(source, q);
  switch (kind) {
    // These two words are not translated, because SetCellText compares the cell's text with the
    // literal "TRUE".
    case REPORT_CELL_CHECK: text = HMeasParamMng::GetInstance()->IsInIdList(item) ? "TRUE" : "FALSE"; return;
    case REPORT_CELL_METHOD: {
      const HBaseMeasItemDefEx* def = HMeasDefManagerEx::Instance().FindItemDef(item);
      // Items that are not of the measured type, or have no definition, leave the method cell
      // empty.
      if (!def || !(def->GetType() & MEAS_KIND_MEASURE)) return;
      if (const char* name = ResultKindName(GetItemResultKind(item, source, q))) text = name;
      return;
    }
    case REPORT_CELL_AVERAGE:
    case 11:
    case 12:
    case 13: formatter.FormatValue(static_cast<uint32_t>(kind), item, text); return;
    case REPORT_CELL_UNIT: formatter.FormatUnitText(item, text); return;
    case REPORT_CELL_VALUE_AND_UNIT: {
      std::string unit;
      // The unit is added only behind a value, so an item without one gives an empty cell and not
      // a bare unit.
      formatter.FormatValue(RPT_VALUE_AVG, item, text);
      if (!text.empty() && formatter.FormatUnitText(item, unit)) text += " " + unit;
      return;
    }
    default: GetFetusCellText(item, kind, q, text); return;
  }
}

namespace {
// The old ids of the two ultrasound-age items and of the two due-date items
// whose names say how their value was reached.
bool IsUltrasoundAgeItem(int32_t item) { return item == ConvertToNewMeasId(38034) || item == ConvertToNewMeasId(38036); }
bool IsDueDateItem(int32_t item) { return item == ConvertToNewMeasId(38033) || item == ConvertToNewMeasId(38035); }


std::string DaysText(int32_t days) {
  char text[32] = {};
  FormatWeeksDays(static_cast<int16_t>(days), text, sizeof text);
  return text;
}

// Any method other than CUA is shown as AUA; SetCellText reads the choice back by the same split.
const char* AgeMethodText() {
  return Translate(HMeasParamMng::GetInstance()->GetAgeMethod() != HMeasParamMng::kAgeMethodCua ? "AUA" : "CUA");
}

// The name a fetal-weight author is shown by, and back.
std::string FetalWeightAuthorName(int32_t author) {
  for (const HObAuthorTable::Author& a : GetObAuthorTable().Authors())
    if (a.author == author && a.name) return GetEfwAuthorDisplayName(a.name);
  return {};
}
// Accepts the shown name, by way of its key, as well as the table's own name. The -1 for an
// unknown name is what makes SetAuthor refuse the text.
int32_t FetalWeightAuthorOfName(const std::string& shown) {
  const std::string key = GetEfwAuthorKey(shown.c_str());
  for (const HObAuthorTable::Author& a : GetObAuthorTable().Authors())
    if (a.name && (key == a.name || shown == a.name)) return a.author;
  return -1;
}
// The GA tables an item's age can be read by: its OB formula's.
int32_t GaAuthorOfName(int32_t item, const std::string& shown) {
  // An item has one acceptable table here, its default formula's. An item without a formula, an
  // empty text or another table's name gives -1.
  const int32_t table = HObMeasStudyDef().GetDefaultFormula(item);
  return table != kNoObAuthor && !shown.empty() && GrowthTableName(table) == shown ? table : -1;
}
}  // namespace

// Relies on GetCellText having found the manager and its source, and on text being empty already:
// branches that find nothing simply return.
void HGeneralReportDataHandler::GetFetusCellText(int32_t item, int32_t kind, HMeasQualifier* q, std::string& text) {
  HReportDataManager* manager = GetManager();
  HDBInterface* source = manager->GetDataSource();
  // The values of the report's fetus, whatever side the cell names.
  HMeasQualifier fetus;
  // Works on a copy, so the caller's qualifier keeps its own fetus. Side and position carry over
  // from it, and the fetus is then replaced by the report's current one.
  if (q) fetus.SetText(q->GetText());
  fetus.SetFetus(manager->GetCurrentFetus());
  HDBValueFormatter formatter(source, &fetus);
  const bool obTable = IsObTableItemId(item);
  switch (kind) {
    case REPORT_CELL_GA:
      if (!obTable && !IsSwitchablePseudoId(item)) formatter.FormatValue(RPT_VALUE_GA, item, text);
      return;
    case REPORT_CELL_EDD: formatter.FormatValue(RPT_VALUE_DATE, item, text); return;
    case REPORT_CELL_GA_SD: {
      if (obTable) {
        // A fetal-weight author's results may lie this fraction off.
        HDBIntData author;
        source->GetFWAuthorData(&author, item, &fetus);
        // kNoObDeviation means that no deviation is known, and it is also used when the item has
        // no author. A fraction below it prints as a whole percentage: 0.1 becomes "10%".
        const float deviation = author.state ? GetAuthorDeviation(author.value) : kNoObDeviation;
        if (deviation < kNoObDeviation) text = FormatFloatString(deviation * 100.0f, 0) + "%";
        return;
      }
      HDBFloatData sd;
      source->GetGADeviationData(&sd, item, formatter.DefaultMode(item), &fetus);
      // The deviation is held in days and rounded to a whole day before it is printed as weeks and
      // days. The size test comes first, so that a huge number never reaches the conversion to an
      // integer.
      if (sd.state != 0 && std::fabs(sd.value) < 1e6f) text = DaysText(static_cast<int32_t>(std::lround(sd.value)));
      return;
    }
    case REPORT_CELL_GA_FORMULA: {
      HDBIntData author;
      if (obTable) {
        source->GetFWAuthorData(&author, item, &fetus);
        // An author that is set but equals kNoObAuthor counts as none, and the cell stays empty.
        if (author.state && author.value != kNoObAuthor) text = FetalWeightAuthorName(author.value);
      } else {
        source->GetGAAuthorData(&author, item, &fetus);
        if (author.state && author.value != kNoObAuthor) text = GrowthTableName(author.value);
      }
      return;
    }
    case REPORT_CELL_ITEM_NAME: {
      const HBaseMeasItemDefEx* def = HMeasDefManagerEx::Instance().FindItemDef(item);
      // Only the ultrasound-age and due-date items get a text here. An age item named "X" prints
      // as "X(AUA)" or "X(CUA)"; a due date gets the way the patient's date was entered. For other
      // items the text stays empty.
      const std::string name = def && def->GetName() ? def->GetName() : "";
      if (IsUltrasoundAgeItem(item)) {
        text = name + "(" + AgeMethodText() + ")";
      } else if (IsDueDateItem(item)) {
        MeasPatientInfo info;
        source->GetPatientData(&info);
        text = WithGaBasisName(name, info.eddInputType);
      }
      return;
    }
    case REPORT_CELL_TEXT: {
      HDBStrData value;
      // Texts, integers and options are read under the cell's own qualifier, not under the copy
      // with the report's fetus. A text made of blanks alone counts as none.
      source->GetStrData(item, MEAS_RESULT_LAST, &value, q);
      if (value.IsSet() && value.value.find_first_not_of(" \t") != std::string::npos) text = value.value;
      return;
    }
    case REPORT_CELL_INTEGER:
    case REPORT_CELL_OPTION: {
      HDBIntData value;
      source->GetIntData(item, MEAS_RESULT_LAST, &value, q);
      if (!value.IsSet()) return;
      if (kind == REPORT_CELL_INTEGER) {
        text = std::to_string(value.value);
      } else {
        // A finding's choices, counted from 0.
        const HFindItem* finding = FindFindingItem(ObFindingTable(), item);
        // The obstetric table is searched before the vascular one, so its entry is used if both
        // know the item. A stored 2 picks the third choice; a value outside the list leaves the
        // cell empty.
        if (!finding) finding = FindFindingItem(VasFindingTable(), item);
        if (finding && value.value >= 0 && static_cast<size_t>(value.value) < finding->choices.size())
          text = Translate(finding->choices[static_cast<size_t>(value.value)]);
      }
      return;
    }
    case REPORT_CELL_AGE_METHOD: text = AgeMethodText(); return;
    // The fetus's age averaged over the template's items, by the chosen
    // method, and the due date it gives.
    case REPORT_CELL_US_AGE:
      FormatItemGA(source, manager->GetTemplate(), manager->GetCurrentFetus(), text, nullptr);
      return;
    case REPORT_CELL_US_EDD:
      FormatEddFromItemGA(source, manager->GetTemplate(), manager->GetCurrentFetus(), text, nullptr);
      return;
    case REPORT_CELL_EDD_LABEL: text = std::string(Translate("EDD#02")) + ":"; return;
    case REPORT_CELL_FETUS: text = ReportFetusName(manager->GetCurrentFetus()); return;
    default: return;
  }
}

// Shared by both handlers' number cells. It fills entry for the edit log and writes the value with
// the edited flag on, but it does not log anything itself: callers pass entry to MergeEditLog
// after a success and drop it after a failure.
bool HReportDataHandler::WriteTypedValue(int32_t item, int32_t kind, HMeasQualifier* q, const HDBFloatData& typed,
                                         HEditMeasDataInfo& entry) {
  HDBInterface* source = m_manager ? m_manager->GetDataSource() : nullptr;
  if (!source) return false;
  const int32_t resultNo = ResultNoOfCell(kind);
  entry.item = item;
  entry.resultNo = resultNo;
  entry.qualifier = q ? q->GetText() : std::string();
  entry.category = source->GetItemCategory(item);
  // The scan mode is read before the write and handed back to it, so that typing over a result
  // does not change the mode it was taken in.
  source->GetScanMode(&entry.scanMode, item, resultNo, q);
  entry.hasValue = typed.IsSet();
  entry.value = typed.value;
  entry.unit = typed.unit;
  entry.state = typed.state;
  HDBFloatData value = typed;
  // The calculations the write makes stale are asked for while it runs;
  // the entry keeps their items.
  HReportSyncController sync;
  // sync has to exist before this call and outlive it, since it gathers the calculations that the
  // write makes stale. The copy in value is needed because the call takes a pointer it could write
  // through.
  if (!source->SetFloatDataEx(&value, item, resultNo, q, true, entry.scanMode)) return false;
  sync.CollectReportItemIds(entry.touched);
  source->ClearRowCache();
  return true;
}

namespace {
// What the report's exam dates by (the age method, the items it takes)
// changed: the measurement manager works out each fetus's dating again in
// that exam.
void RedateFetuses(const HReportDataManager& manager) {
  HDataBase* exam = manager.GetDataStore();
  // The mail carries the exam's address as an integer, so that the manager works on this exam and
  // not on another one. Without a data store no mail is sent.
  if (exam) HObject().SendMail(MEAS_MANAGER_OBJECT_ID, MEAS_MAIL_DB_FETUSES, 0, reinterpret_cast<intptr_t>(exam));
}
}  // namespace

namespace {
// A typed pressure is kept once a measurement; a few more cover any kept.
constexpr int32_t kMaxRapRepetitions = 16;
}  // namespace

// Sorts the cell by kind: comments and choices first, then the right-atrial pressure, then plain
// numbers. No backup is taken here, so BackupValue has to be called before it if RestoreValue is
// to find the old value.
bool HGeneralReportDataHandler::SetCellText(int32_t item, int32_t kind, HMeasQualifier* q, const std::string& text) {
  HReportDataManager* manager = GetManager();
  HDBInterface* source = manager ? manager->GetDataSource() : nullptr;
  if (!source) return false;
  if (kind == REPORT_DATA_COMMENT) return SetData(item, REPORT_DATA_COMMENT, 0, text);
  if (kind == REPORT_CELL_CHECK) {
    // The choice can be undone with the measurement settings' other choices.
    HMeasParamMng* params = HMeasParamMng::GetInstance();
    // The second half of each test makes a repeated choice a success: selecting an item already in
    // the list, or deselecting one that is not, still gives true. Any text other than "TRUE"
    // deselects.
    const bool chosen = text == "TRUE" ? params->SelectItemWithUndo(item) || params->IsInIdList(item)
                                       : params->DeselectItemWithUndo(item) || !params->IsInIdList(item);
    RedateFetuses(*manager);
    return chosen;
  }
  if (kind == REPORT_CELL_METHOD) {
    // Any text but a method's name counts as "Avg".
    HDBIntData method;
    method.state = 3;
    // The method is kept on the item's settings row and not on a result row, so ClearPageData,
    // which skips settings rows, leaves it in place.
    method.value = ResultKindMode(ResultKindFromName(text.c_str()));
    const bool written = source->SetIntSlotData(&method, item, MEAS_RESULT_SETTING, MEAS_SLOT_SELECTION, q);
    source->ClearRowCache();
    return written;
  }
  if (kind == REPORT_CELL_GA_FORMULA) return SetAuthor(item, text);
  if (kind == REPORT_CELL_AGE_METHOD) {
    // Any text other than the translated "CUA" selects AUA. The fetuses are then dated again,
    // because their ages depend on the method.
    HMeasParamMng::GetInstance()->SetAgeMethod(text == Translate("CUA") ? HMeasParamMng::kAgeMethodCua
                                                                        : HMeasParamMng::kAgeMethodAua);
    RedateFetuses(*manager);
    return true;
  }
  // Choice kinds not handled above are refused here, before their text could be read as a number
  // and written over a measurement.
  if (IsChoiceCell(kind)) return false;
  float number = 0;
  bool blank = false;
  // Text that is no number changes nothing. Blank text goes on from here, because it empties the
  // cell.
  if (!ReadTypedNumber(text, number, blank)) return false;
  const HBaseMeasItemDefEx* rap = HMeasDefManagerEx::Instance().FindItemDef(item);
  // The item is recognised by its definition's name against the translated "RAP", not by an id.
  // From here on, rap is simply the definition of whatever item was typed.
  if (rap && rap->GetName() && std::string(rap->GetName()) == Translate("RAP")) {
    // The right-atrial pressure is the patient's, not a measurement.
    MeasPatientInfo info;
    source->GetPatientData(&info);
    // The pressure is kept as a whole number: a typed 7.6 is stored as 8. The -1 means no
    // pressure, and ClearPageData uses the same value.
    info.raPress = blank ? -1 : static_cast<int32_t>(std::lround(number));
    if (!source->SetPatientData(&info)) return false;
    // A pressure the running exam also keeps as a value (typed while
    // measuring) becomes the typed one in each repetition kept, and the
    // calculations that read it follow: the report shows the patient's
    // pressure, and a systolic pressure of the old one beside it would be
    // wrong.
    HDBFloatData kept;
    source->GetFloatData(&kept, item, source->GetSelectMode(item, q), q);
    // The patient's pressure is already written, so this counts as success. Going further needs a
    // typed number, a kept value in state 2 and the running exam's own store with no history exam
    // loaded.
    if (blank || kept.state != 2 || manager->GetDataStore() != MeasExamDatabase() || manager->GetHistoryStore())
      return true;
    HDBFloatData typed = kept;
    typed.value = static_cast<float>(info.raPress);
    bool written = false;
    // Repetitions are followed from 0 up to the first one missing. The write stands before "||
    // written" on purpose: the other way round, the first success would short-circuit the writes
    // to the later repetitions.
    for (int32_t repetition = 0; repetition < kMaxRapRepetitions && source->HasResultNo(item, repetition, q);
         ++repetition)
      written = source->SetFloatData(&typed, item, repetition, q) || written;
    if (written) UpdateDependentCalcItems({{item, 0, typed.value, true}});
    source->ClearRowCache();
    return true;
  }
  // The number is read in the unit the cell shows it in: the stored value's
  // (else the definition's) family unit as the user chose it.
  HDBFloatData shown;
  source->GetFloatData(&shown, item, ResultNoOfCell(kind), q);
  // If the stored unit is millimetres and the user prefers centimetres, a typed "1.2" is taken as
  // 1.2 cm and written with that unit. A unit that is not known is used as it stands.
  const int32_t stored = shown.IsSet() ? shown.unit : rap ? rap->GetUnit() : 13000;
  HDBFloatData value;
  value.unit = FindUnit(stored) ? PreferredUnitOf(stored) : stored;
  value.value = blank ? 0.0f : number;
  // State 0 marks an emptied cell. Otherwise it is 2 inside the limits, 1 outside them, and 3 if
  // the item has no definition to check against; a number out of range is still written.
  value.state = blank ? 0 : RangeState(item, number, value.unit, 3);
  HEditMeasDataInfo entry;
  if (!WriteTypedValue(item, kind, q, value, entry)) return false;
  // The calculations that read the item follow it, inside the same
  // transaction: only the running exam's own store is the one they read.
  if (manager->GetDataStore() && manager->GetDataStore() == MeasExamDatabase() && !manager->GetHistoryStore()) {
    const std::vector<HMeasControllerResult> written = {{item, 0, value.value, entry.hasValue}};
    for (const HMeasControllerResult& r : UpdateDependentCalcItems(written))
      if (std::find(entry.touched.begin(), entry.touched.end(), r.itemId) == entry.touched.end())
        entry.touched.push_back(r.itemId);
    source->ClearRowCache();
  }
  // Logged last, once the list of touched items also holds the calculations that were just
  // updated.
  MergeEditLog(entry);
  return true;
}

// Sets the author for an item by its shown name. Table items look it up among the fetal-weight
// authors, other items by their own default formula; an unknown name is refused before anything is
// written.
bool HGeneralReportDataHandler::SetAuthor(int32_t item, const std::string& text) {
  HDBInterface* source = GetManager()->GetDataSource();
  // The pseudo ids stand for their switchable items.
  const int32_t target = IsSwitchablePseudoId(item) ? MapSwitchablePseudoId(item) : item;
  const bool obTable = IsObTableItemId(target);
  const int32_t author = obTable ? FetalWeightAuthorOfName(text) : GaAuthorOfName(target, text);
  if (author < 0) return false;
  // Every fetus's value of the item is dated (or weighed) by one author.
  HDBIntData value;
  value.state = 2;
  value.value = author;
  bool written = true;
  for (int32_t fetus = 1; fetus <= 15; ++fetus) {
    HMeasQualifier q;
    q.SetFetus(fetus);
    // The write stands before "&& written" so that one failure does not keep the remaining fetuses
    // from being written. The result is true only if all 15 writes succeeded.
    written = source->SetIntSlotData(&value, target, MEAS_RESULT_SETTING,
                                     obTable ? MEAS_SLOT_FW_AUTHOR : MEAS_SLOT_GA_AUTHOR, &q) && written;
  }
  source->ClearRowCache();
  return written;
}

void HGeneralReportDataHandler::RestoreValue(int32_t item, int32_t kind, HMeasQualifier* q) {
  // Tested up front because the base method does not report whether it restored anything, and
  // without a backup the calculations should not be touched.
  if (!HasBackup(item, kind, q)) return;
  HReportDataHandler::RestoreValue(item, kind, q);
  // The calculations follow the measured value back.
  HReportDataManager* manager = GetManager();
  if (manager->GetDataStore() && manager->GetDataStore() == MeasExamDatabase() && !manager->GetHistoryStore()) {
    HDBFloatData back;
    // The value is read back after the restore. If the restore deleted it, IsSet is false and the
    // dependent calculations are told that their input is gone.
    manager->GetDataSource()->GetFloatData(&back, item, ResultNoOfCell(kind), q);
    UpdateDependentCalcItems({{item, 0, back.value, back.IsSet()}});
    manager->GetDataSource()->ClearRowCache();
  }
}

// Holds at most one entry for an item, result number and qualifier. A new edit replaces the
// earlier one in its place, so three edits of a cell leave one entry with the last value; an entry
// with edited off removes it, or does nothing if there is none.
void HReportDataHandler::MergeEditLog(const HEditMeasDataInfo& entry) {
  const auto same = [&entry](const HEditMeasDataInfo& e) {
    return e.item == entry.item && e.resultNo == entry.resultNo && e.qualifier == entry.qualifier;
  };
  const auto found = std::find_if(m_editLog.begin(), m_editLog.end(), same);
  if (found == m_editLog.end()) {
    if (entry.edited) m_editLog.push_back(entry);
  } else if (entry.edited) {
    *found = entry;
  } else {
    m_editLog.erase(found);
  }
}


namespace {
// The measured items a template item stands for: its children's, a report
// study's items, else its own measurement.
void CollectTemplateItems(const HReportItemDataDef* item, std::vector<int32_t>& ids) {
  // An entry with children stands only for them: its own id is not collected. The recursion ends
  // at entries without children, and an id that appears twice is kept once.
  if (item->GetChildCount() > 0) {
    for (ReportItemIterator child(item); child.Next();) CollectTemplateItems(child.Current(), ids);
    return;
  }
  const int32_t id = item->GetMeasDefId();
  if (id < 1) return;
  // A report study is replaced by the ids it lists. Stored rows are matched by item id, so the
  // study's own id is not added.
  if (const HMeasRptStudyDefEx* study = HMeasDefManagerEx::Instance().FindRptStudyDef(id)) {
    for (int32_t sub : study->ItemIds())
      if (std::find(ids.begin(), ids.end(), sub) == ids.end()) ids.push_back(sub);
    return;
  }
  if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
}
}  // namespace

// Clears what the current template shows: the patient's right-atrial pressure, measured rows,
// findings and the report's own comments. The items to remove are worked out first, then the rows
// are read and matched against them. It calls no Commit itself.
void HGeneralReportDataHandler::ClearPageData() {
  HReportDataManager* manager = GetManager();
  HDBInterface* source = manager ? manager->GetDataSource() : nullptr;
  HDBMeasManage* store = manager ? manager->GetDataStore() : nullptr;
  const HReportTemplate* current = manager ? manager->GetTemplate() : nullptr;
  if (!source || !store || !current) return;
  std::vector<int32_t> ids;
  for (ReportItemIterator item(*current); item.Next();) CollectTemplateItems(item.Current(), ids);
  // The right-atrial pressure the template lists is the patient's: it is
  // reset, and the log keeps what it was.
  for (int32_t id : ids) {
    const HBaseMeasItemDefEx* def = HMeasDefManagerEx::Instance().FindItemDef(id);
    if (!def || !def->GetName() || std::string(def->GetName()) != Translate("RAP")) continue;
    MeasPatientInfo info;
    source->GetPatientData(&info);
    // With no pressure set there is nothing to reset, and no log entry is made. Otherwise the old
    // pressure goes into the entry before -1 replaces it.
    if (info.raPress == -1) continue;
    HEditMeasDataInfo reset;
    reset.item = id;
    reset.hasValue = true;
    reset.value = static_cast<float>(info.raPress);
    reset.unit = info.raPressUnit;
    info.raPress = -1;
    if (source->SetPatientData(&info)) MergeEditLog(reset);
  }
  // The findings of the groups the template's mask enables (bit 0 all of
  // them, bit i + 1 group i), each of its own side.
  std::vector<const HFindItem*> findings;
  const std::vector<HFindGroup>& groups = ObFindingTable();
  // A mask of 4 has bit 2 set and enables group 1, the second in the table. The limit of 30 keeps
  // the shift at bit 30 or below, inside the positive range of a 32-bit integer.
  for (size_t i = 0; i < groups.size() && i < 30; ++i)
    if ((current->ftMask & 1) || (current->ftMask & (1 << (i + 1))))
      for (const HFindItem& item : groups[i].items) findings.push_back(&item);
  // An item measured per side or position goes under the variants its
  // definition lists, as the page's rows show them; one package's resolver
  // lists them.
  std::map<int32_t, std::vector<std::pair<int32_t, int32_t>>> variants;
  HReportItemResolveManager resolver;
  for (int32_t id : ids) {
    const HBaseMeasItemDefEx* def = HMeasPoolDefEx::GetInstance()->FindItemDef(id);
    // Only items defined per side or per position need their variants listed; the rest can be
    // cleared under any qualifier.
    if (!def || (def->GetProperty(REPORT_PROP_SIDE) != 1 && def->GetProperty(REPORT_PROP_POSITION) != 1)) continue;
    const int32_t kind = (def->GetType() & MEAS_KIND_CALC) ? REPORT_ITEM_CALC : REPORT_ITEM_MEASURE;
    const int32_t package = def->GetProperty(MEAS_PROP_PACKAGE);
    resolver.ResolveItem(package, id, kind);
    for (HReportItemResolveManager::ResolvedItemIterator it(resolver, package, kind); it.Next();)
      if (it.Current()->GetMeasId() == id)
        variants[id].emplace_back(it.Current()->GetProperty(REPORT_PROP_SIDE),
                                  it.Current()->GetProperty(REPORT_PROP_POSITION));
  }
  // Decides whether a row's side and position are ones the page shows. A part the variant sets
  // must match, and a part it leaves open must be absent from the row: variant (1, 0) takes side 1
  // without a position, but not side 1 at position 2. An item for which no variant was found is
  // not restricted.
  const auto isVariant = [&variants](int32_t id, const HMeasQualifier& q) {
    const auto found = variants.find(id);
    if (found == variants.end()) return true;
    return std::any_of(found->second.begin(), found->second.end(), [&q](const std::pair<int32_t, int32_t>& v) {
      return (v.first <= 0 || q.GetLoc() == v.first) && (v.second <= 0 || q.GetDist() == v.second) &&
             (v.first > 0 || q.GetLoc() <= 0) && (v.second > 0 || q.GetDist() <= 0);
    });
  };
  const int32_t fetus = manager->GetCurrentFetus();
  HMeasQualifier currentFetus;
  currentFetus.SetFetus(fetus);
  const std::string fetusText = currentFetus.GetText();
  // Every side and position the exam holds a value under goes; of an item
  // kept per fetus only the current fetus's.
  const auto clears = [&](const HMeasRowData& row, HMeasQualifier& q) {
    if (std::find(ids.begin(), ids.end(), row.dataId) != ids.end()) {
      const HBaseMeasItemDefEx* def = HMeasDefManagerEx::Instance().FindItemDef(row.dataId);
      // Another fetus's value is turned away at once, so the findings and flag tests below cannot
      // select it either. A row whose variant does not match, in contrast, goes on to those tests.
      if (def && def->GetProperty(MEAS_PROP_FETUS) == 1 && q.HasFetus() && q.GetFetus() != fetus) return false;
      if (isVariant(row.dataId, q)) return true;
    }
    for (const HFindItem* f : findings)
      if (f->id == row.dataId && (!f->sided || q.GetLoc() == f->side)) return true;
    // With the template's flag, everything measured on the current fetus.
    return current->oaFlag && row.category == 18 && row.dataItemId != 8 &&
           row.qualifier.find(fetusText) != std::string::npos;
  };
  // Every row of a measured item, its last-result rows (findings, scores)
  // too.
  std::vector<HMeasRowData> rows;
  // All rows are copied out first, so deleting does not disturb the loop that follows. The session
  // lives only in this block and has ended before the first delete.
  if (store->GetEngine()) {
    HDBSession session(store->GetEngine(), nullptr);
    HMeasTableAccess(&session).ReadRowsAfter(0, rows);
  }
  std::vector<std::pair<int32_t, std::string>> cleared;
  for (const HMeasRowData& row : rows) {
    // Settings rows, such as the chosen authors and methods, outlive the clearing. The comments
    // are settings rows too, which is why they are removed separately below.
    if (row.resultNo == MEAS_RESULT_SETTING) continue;
    // Deletion goes by item and qualifier, not by repetition. If an item has three repetitions
    // under one qualifier, the first row deletes them and the other two are skipped.
    const std::pair<int32_t, std::string> key(row.dataId, row.qualifier);
    if (std::find(cleared.begin(), cleared.end(), key) != cleared.end()) continue;
    HMeasQualifier q;
    q.SetText(row.qualifier);
    if (!clears(row, q)) continue;
    cleared.push_back(key);
    source->DeleteItem(row.dataId, &q);
  }
  // Writing a record with store off under the key that SetComment uses removes the text. Only the
  // current report's texts go; those kept under other templates' names stay.
  for (int32_t comment : {REPORT_ITEM_PROMPT, REPORT_ITEM_COMMENTS, REPORT_ITEM_FINDINGS}) {
    HMeasResultRecord none;
    none.dataId = comment;
    none.qualifier = ReportName();
    none.resultNo = MEAS_RESULT_SETTING;
    none.store = false;
    store->WriteRow(none, false);
  }
  source->ClearRowCache();
  manager->PrepareBackupStore();
}

namespace {
// Thicknesses are shown and typed in millimetres.
constexpr int32_t kIMTUnit = 3002;
// A fixed name in place of the current template's id, so the page finds its comments whichever
// template is selected.
constexpr const char* kIMTCommentKey = "IMTReportTemplate";
// Cells of this page alone. They show fields of the patient's study record, not measured results.
constexpr int32_t kSmokerCell = 40, kDiabetesCell = 41, kCholesterolCell = 42, kHdlCell = 43;

// A risk factor: 1 yes, 2 no, 0 not known.
std::string FactorText(int32_t value) {
  if (value == 1) return Translate("true");
  if (value == 2) return Translate("false");
  return {};
}
// Reads back what FactorText prints. Any other text, an emptied cell included, becomes 0, not
// known.
int32_t FactorOfText(const std::string& text) {
  if (text == Translate("true")) return 1;
  if (text == Translate("false")) return 2;
  return 0;
}
}  // namespace

HIMTReportDataHandler::HIMTReportDataHandler(HReportDataManager* manager) : HReportDataHandler(manager) {
  // The tests run in this order because the series can be looked at only after the record has been
  // read. A record of another series leaves the flag off, and Commit then does not write the
  // patient record.
  m_recordFound = manager && manager->GetPatientRecord(m_record) &&
                  m_record.series->TAG_SeriesIndex == manager->GetSeriesIndex();
}

std::string HIMTReportDataHandler::ReportName() const { return kIMTCommentKey; }

// Typed risk factors wait in m_record until this point, whereas thicknesses are written as they
// are typed. The study record is saved first, then the base class commits the measurements; the
// returned value tells only about the second step.
bool HIMTReportDataHandler::Commit() {
  HReportDataManager* manager = GetManager();
  // The risk factors typed on the page belong to the running exam's study.
  if (m_recordFound && manager && !manager->GetHistoryStore()) HPatientManager::Instance()->UpdateExam(&m_record, nullptr);
  return HReportDataHandler::Commit();
}

// Unlike the base class, this page does not limit backups to the single-value kinds, so its
// averages can be backed up and restored too. The methods below follow the same rule and have to
// stay in step with it.
void HIMTReportDataHandler::BackupValue(int32_t item, int32_t kind, HMeasQualifier* q) {
  BackupResult(item, ResultNoOfCell(kind), q, 13000);
}

bool HIMTReportDataHandler::HasBackup(int32_t item, int32_t kind, HMeasQualifier* q) const {
  return HasResultBackup(item, ResultNoOfCell(kind), q);
}

void HIMTReportDataHandler::RestoreValue(int32_t item, int32_t kind, HMeasQualifier* q) {
  RestoreResult(item, ResultNoOfCell(kind), q);
}

bool HIMTReportDataHandler::IsEdited(int32_t item, int32_t kind, HMeasQualifier* q) const {
  return IsResultEdited(item, ResultNoOfCell(kind), q);
}

// Comments and risk factors are answered before the source is looked at, since the factors come
// from m_record. What remains is read as a thickness and shown in millimetres.
void HIMTReportDataHandler::GetCellText(int32_t item, int32_t kind, HMeasQualifier* q, std::string& text) {
  text.clear();
  const HPatientStudyRecord& study = m_record.study.fields;
  switch (kind) {
    case REPORT_DATA_COMMENT: GetData(item, REPORT_DATA_COMMENT, 0, text); return;
    case kSmokerCell: text = FactorText(study.TAG_IsSmoker); return;
    case kDiabetesCell: text = FactorText(study.TAG_IsDiabetes); return;
    case kCholesterolCell:
    case kHdlCell: {
      const float v = kind == kCholesterolCell ? study.TAG_TotalCholesterol : study.TAG_HDLcholesterol;
      // Zero means that no value is known and leaves the cell empty; SetCellText stores 0 when the
      // cell is emptied.
      if (v > 0) text = std::to_string(static_cast<int32_t>(v));
      return;
    }
    default: break;
  }
  HDBInterface* source = GetManager() ? GetManager()->GetDataSource() : nullptr;
  if (!source) return;
  HDBFloatData value;
  source->GetFloatData(&value, item, ResultNoOfCell(kind), q);
  // A negative thickness is the -1 that SetCellText leaves behind for an emptied cell, so it
  // prints as nothing.
  if (!value.IsSet() || value.value < 0) return;
  // A value kept as 0.08 cm becomes 0.8 mm here. If its unit is unknown, the number is taken as
  // millimetres unchanged; a result outside the unit's range prints as "?".
  const float mm = FindUnit(value.unit) ? ConvertUnit(value.unit, value.value, kIMTUnit) : value.value;
  text = IsValueInUnitRange(mm, kIMTUnit) ? FormatFloatString(mm, 3) : "?";
}

// What to clear comes from a worksheet template built for this call, not from the manager's
// current template. This function owns it, so it lives until the proxy has finished.
void HIMTReportDataHandler::ClearPageData() {
  HReportDataManager* manager = GetManager();
  if (!manager) return;
  const std::unique_ptr<HReportTemplate> worksheet = manager->CreateIMTWorkSheetTemplate();
  HIMTClearPageDataProxy(manager->GetDataSource(), worksheet.get()).ClearPageData();
}

// Risk factors change only m_record and get no log entry; Commit saves them. Other cells are
// thicknesses typed in millimetres, which are written to the exam at once and logged.
bool HIMTReportDataHandler::SetCellText(int32_t item, int32_t kind, HMeasQualifier* q, const std::string& text) {
  HPatientStudyRecord& study = m_record.study.fields;
  float number = 0;
  bool blank = false;
  switch (kind) {
    case REPORT_DATA_COMMENT: return SetData(item, REPORT_DATA_COMMENT, 0, text);
    case kSmokerCell: study.TAG_IsSmoker = FactorOfText(text); return true;
    case kDiabetesCell: study.TAG_IsDiabetes = FactorOfText(text); return true;
    case kCholesterolCell:
    case kHdlCell:
      // A text that is no number leaves the record as it was.
      if (!ReadTypedNumber(text, number, blank)) return false;
      (kind == kCholesterolCell ? study.TAG_TotalCholesterol : study.TAG_HDLcholesterol) = blank ? 0.0f : number;
      return true;
    default: break;
  }
  if (!ReadTypedNumber(text, number, blank)) return false;
  HDBFloatData value;
  value.unit = kIMTUnit;
  // An emptied cell keeps a marked value of no thickness.
  value.value = blank ? -1.0f : number;
  // An emptied cell is written as -1 with state 1, so the result row stays and GetCellText prints
  // nothing for it. A typed number gets its state from the item's limits, or 3 without a
  // definition.
  value.state = blank ? 1 : RangeState(item, number, kIMTUnit, 3);
  HEditMeasDataInfo entry;
  if (!WriteTypedValue(item, kind, q, value, entry)) return false;
  MergeEditLog(entry);
  return true;
}
