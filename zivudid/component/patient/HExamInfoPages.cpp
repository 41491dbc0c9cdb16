/*
 * Builds and runs the exam-type pages of a patient dialog and moves their values between the
 * on-screen controls and the host's patient record. Subclasses describe a page as tables
 * (Controls, Texts, Counts); the base class creates widgets from them, then loads, saves and
 * checks by control id, calling page hooks for what the tables can't express. CreateContent has to
 * run first: until then the control lookups give null and Load and Save return at once. Save does
 * not check input itself, so Validate belongs before it. The obstetric and gynaecological pages
 * share the ObDating arithmetic, which works on day numbers, while records hold packed dates. In
 * numeric record fields -1 stands for no value.
 */
#include "zivudid/component/patient/HExamInfoPages.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "zivudid/component/measure/model/HGestation.h"
#include "zivudid/component/measure/HObDating.h"
#include "zivudid/component/patient/HPatientInputWidgets.h"
#include "zivudid/component/patient/HPatientRecord.h"
#include "zivudid/component/patient/HPatientVerifiers.h"
#include "zivudid/framework/commontool/HDateTime.h"
#include "zivudid/framework/commontool/HToolkit.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/commontool/HUnits.h"
#include "zivudid/framework/commontool/pictures/HToolkitValues.h"
#include "zivudid/framework/commontool/ui/HInfoHandlerBox.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HDateEditCtrl.h"
#include "zivudid/framework/widgets/HEditCtrlVerifier.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

namespace {
// Both messages go through Translate in Refuse, so they serve as translation keys as well as
// English text.
constexpr const char* kInputInvalid = "Input Invalid";
constexpr const char* kInvalidDate = "Invalid date !";
constexpr int32_t kOvulationDays = 14, kEddGraceDays = 35, kUnitSquareMetre = 2000;
// Lengths are in characters. Three characters are just enough for the largest count limit used
// here, 999.
constexpr uint16_t kDescriptionLongest = 64, kCodeLongest = 16, kCountLongest = 3;

// Placeholder place of a hidden control whose place is not given.
constexpr int16_t kP = 16;
// The common fields' own size, where a page hides them.
constexpr int16_t kCommonW = 956, kCommonH = 167;
// The bx, by and bw values replace x, y and w in layout B, and -1 keeps the layout A value. A tab
// of -1 leaves the focus index unset.
HPageControl Row(HPageControlKind kind, int32_t id, const char* text, int16_t x, int16_t y, int16_t w, int16_t h,
                 int16_t tab = -1, int16_t bx = -1, int16_t by = -1, int16_t bw = -1) {
  // The initialiser is positional: bx, by and bw come before tab here, although tab precedes them
  // in the parameter list.
  return {kind, id, text, x, y, w, h, bx, by, bw, tab, false};
}
// Hidden rows still become real widgets, so Load and Save carry their values through although the
// operator doesn't see them.
HPageControl Hidden(HPageControlKind kind, int32_t id, const char* text = nullptr, int16_t x = 0, int16_t y = 0,
                    int16_t w = kP, int16_t h = kP) {
  HPageControl row = Row(kind, id, text, x, y, w, h);
  row.hidden = true;
  return row;
}
// The two hidden procedure-code rows of a page.
void AddHiddenCpt4(std::vector<HPageControl>& rows, int32_t codeLabel, int32_t code, int32_t textLabel, int32_t text) {
  // The order is code label, code edit, description label, description edit. The edit ids must
  // also stand in the page's Texts table, or their text is neither loaded nor saved.
  rows.push_back(Hidden(PAGE_LABEL, codeLabel, "CPT4 Code"));
  rows.push_back(Hidden(PAGE_EDIT, code));
  rows.push_back(Hidden(PAGE_LABEL, textLabel, "CPT4 Description"));
  rows.push_back(Hidden(PAGE_EDIT, text));
}

// Turns a packed date into a day number that can be added and subtracted. Zero and the record's -1
// both give 0, so callers can test the result as "has a date".
int32_t Day(int32_t packed) { return packed > 0 ? PackedDateToDay(packed) : 0; }

// The date part of an exam's date-time, packed.
int32_t PackDateOfMs(int64_t ms) {
  HDateTime dt;
  MsToDateTime(ms, dt);
  // An invalid date gives 0, which Day in turn reads as no date, so dating against such an exam
  // fails instead of using a wrong day.
  return dt.date.IsValid() ? PackDate(dt.date.GetYear(), dt.date.GetMonth(), dt.date.GetDay()) : 0;
}

// Empty for a missing date, so a result field goes blank rather than showing a made-up day.
std::string DateText(int32_t packed) {
  const int32_t day = Day(packed);
  return day ? FormatDateString(HDate(day)) : std::string();
}

// An edit's whole number when it holds one its check takes; else -1.
int32_t CountOf(HEditText* edit) {
  // The empty test comes first, so a blank field gives -1 whatever its verifier thinks of empty
  // text. "007" gives 7, since the number is read in base 10.
  if (!edit || *edit->GetText() == '\0' || !edit->VerifyText()) return -1;
  return static_cast<int32_t>(std::strtol(edit->GetText(), nullptr, 10));
}
// Counterpart of CountOf: a negative value shows as blank, and a blank field reads back as -1, so
// a missing count survives a load and a save.
void ShowCount(HEditText* edit, int32_t value) {
  if (edit) edit->SetText(value < 0 ? "" : std::to_string(value).c_str());
}
bool DateOf(HDateEditCtrl* field, int32_t& packed) {
  // Cleared before any test, so the output holds a defined value even when the field is null or
  // empty. Callers must still go by the return value.
  packed = 0;
  return field && !field->IsEmpty() && field->GetDateValue(packed) && Day(packed) != 0;
}
}  // namespace

// ---------------------------------------------------------------- dating

const char* ObDatingKindName(int32_t kind) { return GetGaBasisName(kind); }

// Works out the due date (EDD) that the reference implies, then counts the age from the day g days
// before it. With g = 280, an LMP on day 1000 and an exam on day 1070 give EDD 1280 and age 70. On
// failure the function returns false and gaDays may still be 0, so the result must be tested.
bool ObDating(int32_t kind, int32_t reference, int32_t inputGa, int32_t exam, int32_t gestationDays,
              int32_t& gaDays, int32_t& secondDate) {
  // Both outputs are cleared before the first return, so a refused dating doesn't leave a caller's
  // older numbers in place.
  gaDays = 0;
  secondDate = 0;
  const int32_t d = Day(reference), e = Day(exam), g = gestationDays;
  // Day 0 means a missing date; without both dates there is nothing to count from.
  if (!d || !e) return false;
  int32_t edd = 0;
  switch (kind) {
    case OB_KIND_LMP: edd = d + g; break;
    case OB_KIND_IVF:
    // These references lie 14 days into the count, so the due date comes 14 days earlier than for
    // an LMP on the same day. Reference day 1000 with g = 280 gives EDD 1266, and an exam on day
    // 1070 gives age 1070 - 986 = 84.
    case OB_KIND_BBT: edd = d + g - kOvulationDays; break;
    case OB_KIND_PRV:
      // The record uses -1 for no earlier age, and that can't date anything. Zero passes as a real
      // age.
      if (inputGa < 0) return false;
      // The earlier exam had already used up inputGa days. An age of 70 on day 1000 with g = 280
      // gives EDD 1210; an exam on day 1014 then gives 1014 - 930 = 84, the 14 days added.
      edd = d + g - inputGa;
      break;
    case OB_KIND_EDD: edd = d; break;
    default: return false;
  }
  if (kind == OB_KIND_EDD ? e > edd + kEddGraceDays : d > e) return false;
  // The value edd - g is the LMP day, real or implied, so one formula serves all kinds.
  const int32_t ga = e - (edd - g);
  // The accepted age runs from 1 to g days. An exam on the implied LMP day itself has age 0 and is
  // refused.
  if (ga <= 0 || ga > g) return false;
  gaDays = ga;
  // The second date is the one the user did not give: the LMP when the EDD was entered, otherwise
  // the EDD. Callers must look at the kind to know which they got.
  secondDate = DayToPackedDate(kind == OB_KIND_EDD ? edd - g : edd);
  return secondDate > 0;
}

// Runs the full dating and drops its numbers, so a date is accepted on the same terms on which
// FillResults can show a result.
bool ObDateAccepted(int32_t kind, int32_t reference, int32_t inputGa, int32_t exam, int32_t gestationDays) {
  int32_t ga = 0, second = 0;
  if (!ObDating(kind, reference, inputGa, exam, gestationDays, ga, second)) return false;
  // The first day of the last period lies before the exam day.
  return kind != OB_KIND_LMP || Day(reference) < Day(exam);
}

std::string GaText(int32_t gaDays) {
  // Negative ages and ages of 1000 weeks or more give an empty string. An age of 100 days gives
  // "14w2d", as 14 * 7 + 2 = 100.
  if (gaDays < 0 || gaDays / 7 >= 1000) return {};
  return std::to_string(gaDays / 7) + "w" + std::to_string(gaDays % 7) + "d";
}

// ---------------------------------------------------------------- base page

HPatientRecord& HExamInfoPageBase::Record() const { return m_host->GetPageRecord(); }

// Null means that the page has no such row or has not been built yet. Pages use the null result as
// their "not built" test, for example before validating.
HWidget* HExamInfoPageBase::GetControl(int32_t id) const {
  for (const auto& [key, widget] : m_widgets)
    if (key == id) return widget;
  return nullptr;
}

// Creates widgets in table order, then sets limits and verifiers, then calls Configure. Configure
// comes last because the pages' versions fetch controls by id and use them without a null test.
void HExamInfoPageBase::CreateContent() {
  m_widgets.clear();
  const bool b = m_host && m_host->IsLayoutB();
  HCtrlAbstractFactory* factory = GetFactory() ? GetFactory() : GetDialogFactory(0);
  for (const HPageControl& row : Controls()) {
    // Layout B replaces values one by one. The LMP date row of the GYN page has bx -1 and by 210,
    // so it keeps x 200 and moves from y 200 to 210. An override of 0 would count as given.
    const int32_t x = b && row.bx >= 0 ? row.bx : row.x, y = b && row.by >= 0 ? row.by : row.y,
                  w = b && row.bw >= 0 ? row.bw : row.w;
    HWidget* made = nullptr;
    switch (row.kind) {
      case PAGE_LABEL: {
        // The skin's label and edit, as the dialog's own fields have.
        HLabel* label = factory->CreateLabel(this, row.id, x, y, w, row.h);
        label->SetText(Translate(row.text));
        made = label;
        break;
      }
      case PAGE_EDIT: made = factory->CreateEditText(this, row.id, x, y, w, row.h); break;
      case PAGE_DATE: made = new HDateEditCtrl(this, row.id, x, y, w, row.h, 0); break;
      case PAGE_COMBO: made = new HComboBox(this, row.id, x, y, w, row.h); break;
      case PAGE_METRIC_HEIGHT: made = new HMetricHeightControl(this, row.id, x, y, w, row.h, true); break;
      case PAGE_BRITISH_HEIGHT: made = new HBritishHeightControl(this, row.id, x, y, w, row.h, true); break;
      case PAGE_WEIGHT: made = new HWeightControl(this, row.id, x, y, w, row.h, true); break;
      case PAGE_VALUE: made = new HValueInputPanel(this, row.id, x, y, w, row.h, true, 0, 0); break;
      case PAGE_COMMON_FIELDS:
        // Kept apart as well as in m_widgets, because this panel loads, saves and sets its
        // editability by its own methods.
        made = m_common =
            new HPatientInfoCommonFieldPanel(this, row.id, x, y, w, row.h, m_host && m_host->IsLoginInForce());
        break;
    }
    // The tab numbers belong to layout A; in layout B no focus index is set from the table.
    if (row.tab >= 0 && !b) made->SetFocusIndex(row.tab);
    m_widgets.emplace_back(row.id, made);
  }
  for (const HPageText& text : Texts()) {
    // An id with no matching edit is skipped without a message, so a wrong id in a Texts table
    // shows up as a text that is not loaded or saved.
    auto* edit = Control<HEditText>(text.id);
    if (!edit) continue;
    // The procedure code is limited to 16 characters and the other text columns to 64.
    edit->SetMaxLength(text.column == TEXT_CPT4_CODE ? kCodeLongest : kDescriptionLongest);
    if (text.column == TEXT_STUDY_DESCRIPTION) edit->SetVerifier(new HAccessionNumberVerifier);
  }
  for (const HPageCount& count : Counts()) {
    if (auto* edit = Control<HEditText>(count.id)) {
      edit->SetMaxLength(kCountLongest);
      // The length limit alone is not enough: the Days field of the OB page has a maximum of 6,
      // yet three characters would let 999 in.
      edit->SetVerifier(new HIntVerifier(0, count.max));
    }
  }
  // InitFields runs after all rows exist and before the page's own Configure, and a page can opt
  // out of it.
  if (m_common && InitsCommonFields()) m_common->InitFields();
  Configure();
}

void HExamInfoPageBase::SetShown(HWidget* widget, bool on) {
  // Null is accepted, so callers can pass the result of GetControl directly.
  if (!widget) return;
  // Showing a parent shows only children whose visible flag is set.
  if (on) {
    widget->SetVisibleFlag(true);
    widget->Show();
  } else {
    widget->Hide();
    widget->SetVisibleFlag(false);
  }
}

// The base version hides and does not show anything. Overrides call it first and then settle the
// rows whose visibility depends on the page's state.
void HExamInfoPageBase::ApplyVisibility() {
  for (const HPageControl& row : Controls())
    if (row.hidden) SetShown(GetControl(row.id), false);
}

void HExamInfoPageBase::OnPageShown() {
  // Loading comes first because it makes the choices that ApplyVisibility reads: which height
  // control is in use, and whether the GA input is shown.
  Load();
  ApplyVisibility();
}

namespace {
// Returns a reference so that Load and Save share one mapping from column to record field and
// can't drift apart. The study description lives in the study record, the other columns in the
// series record.
std::string& TextColumn(HPatientRecord& r, HPageTextColumn column) {
  switch (column) {
    case TEXT_STUDY_DESCRIPTION: return r.study->TAG_Discription;
    case TEXT_PRIMARY: return r.series->TAG_PrimaryIndications;
    case TEXT_SECONDARY: return r.series->TAG_SecondaryIndications;
    case TEXT_CPT4_CODE: return r.series->TAG_CPT4Code;
    // Leaves the switch for the last return, which also ends the function for a value outside the
    // enumeration.
    case TEXT_CPT4_TEXT: break;
  }
  return r.series->TAG_CPT4Description;
}
}  // namespace

void HExamInfoPageBase::Load() {
  // Without a host there is no record to reach, and without widgets there is nothing to fill.
  if (!m_host || m_widgets.empty()) return;
  // The shared parts are filled first, then the page's own through LoadPage, so a page can correct
  // or add to what the tables did.
  if (m_common) m_common->Load(Record(), m_host->GetNameLists());
  for (const HPageText& text : Texts())
    if (auto* edit = Control<HEditText>(text.id)) edit->SetText(TextColumn(Record(), text.column).c_str());
  // A count with a null field has a range check but no record field of its own; the page fills it
  // itself, as OB does for weeks and days.
  for (const HPageCount& count : Counts())
    if (count.field) ShowCount(Control<HEditText>(count.id), Record().series.fields.*count.field);
  LoadPage();
  // Comes last, once the values are in, so editability is settled for the page as a whole.
  ApplyEditable();
}

void HExamInfoPageBase::Save() {
  // A page that was not built must not write, or its missing controls could wipe what the record
  // holds.
  if (!m_host || m_widgets.empty()) return;
  if (m_common) m_common->Save(Record(), m_host->GetNameLists());
  for (const HPageText& text : Texts())
    if (auto* edit = Control<HEditText>(text.id)) TextColumn(Record(), text.column) = edit->GetText();
  // A count that fails its check is stored as -1 rather than as the typed number. That is why
  // Validate has to run first if the user is to hear of it.
  for (const HPageCount& count : Counts())
    if (auto* edit = Control<HEditText>(count.id); edit && count.field) Record().series.fields.*count.field = CountOf(edit);
  SavePage();
}

// A page without widgets passes, so a page that was not opened doesn't block the dialog.
bool HExamInfoPageBase::Validate() { return m_widgets.empty() || CountsValid(); }

// Stops at the first bad count, so the order of the Counts table decides which field gets the
// focus and the message.
bool HExamInfoPageBase::CountsValid() const {
  for (const HPageCount& count : Counts()) {
    auto* edit = Control<HEditText>(count.id);
    if (edit && !edit->VerifyText()) return Refuse(edit, kInputInvalid);
  }
  return true;
}

// A mild check when the focus leaves a field: an out-of-range number is selected for overtyping,
// with no message and no refusal. A 9 in a field with maximum 6 is selected, while blank text is
// left alone. The real refusal comes from CountsValid.
void HExamInfoPageBase::CheckLeftCount(int32_t id) const {
  for (const HPageCount& count : Counts()) {
    if (count.id != id) continue;
    auto* edit = Control<HEditText>(id);
    if (!edit || *edit->GetText() == '\0') return;
    const long value = std::strtol(edit->GetText(), nullptr, 10);
    if (value < 0 || value > count.max) edit->SelectAll();
  }
}

// Returns false in every case, so a check can end with "return Refuse(...)". The focus is set
// before the error is shown, which points the user at the field to correct.
bool HExamInfoPageBase::Refuse(HWidget* control, const char* reason) const {
  if (control) control->SetFocus();
  GetInfoHandlerBox().ShowError(Translate(reason));
  return false;
}

void HExamInfoPageBase::ApplyEditable() {
  // Labels keep their state, and the common panel is left out because it sets its fields by its
  // own rules below. Computed fields get enabled here too, so pages that have them disable them
  // again in their overrides.
  for (const auto& [id, widget] : m_widgets)
    if (!dynamic_cast<HLabel*>(widget) && widget != m_common) widget->SetEnabled(IsEditable());
  // The accession number stays disabled, and the operator while login is
  // in force.
  if (m_common) m_common->SetFieldsEditable(IsEditable());
}

// ---------------------------------------------------------------- height, weight, area

void HExamInfoPageBody::LoadPage() {
  HPatientStudyRecord& study = Record().study.fields;
  // Unit system 1 selects the British height control and pounds; any other value selects the
  // metric control and kilograms.
  const bool british = GetHost()->GetUnitSystem() == 1;
  auto* metric = Control<HHeightControl>(m_ids.metric);
  auto* britishControl = Control<HHeightControl>(m_ids.british);
  auto* weight = Control<HWeightControl>(m_ids.weight);
  if (!metric || !britishControl || !weight) return;
  // From here on m_height is the one height control in use. Saving, checking and the live area
  // calculation go through it, so it must be set before them.
  m_height = british ? britishControl : metric;
  // Repeated here because the choice of height control may just have changed.
  ApplyVisibility();
  weight->SetUnit(british ? kUnitLbs : kUnitKg);
  // The stored unit is passed along with the number, so the control knows what the value is
  // measured in.
  m_height->SetHeight(study.TAG_Height, study.TAG_HeightUnit);
  weight->SetWeight(study.TAG_Weight, study.TAG_WeightUnit);
  // Runs after the fields are filled, but takes its numbers from the record rather than from the
  // controls.
  Recompute();
}

void HExamInfoPageBody::ApplyVisibility() {
  HExamInfoPageBase::ApplyVisibility();
  // Neither height row is marked hidden in the tables, and both stand in the same place, so one
  // must go whenever the other shows. While m_height is null both are hidden.
  for (int32_t id : {m_ids.metric, m_ids.british})
    if (HWidget* w = GetControl(id)) SetShown(w, w == static_cast<HWidget*>(m_height));
}

void HExamInfoPageBody::Recompute() {
  HPatientStudyRecord& study = Record().study.fields;
  // A negative mode means that no formula has been chosen yet. The host's default is written into
  // the record, so later calls keep using the same one.
  if (study.TAG_BSAFomulaMode < 0) study.TAG_BSAFomulaMode = GetHost()->GetDefaultBsaFormula();
  // The height is passed as centimetres, the unit that SavePage writes.
  if (ShowsBsa())
    ShowBsa(study.TAG_Height, kUnitCm, study.TAG_Weight, study.TAG_WeightUnit, study.TAG_BSAFomulaMode);
}

void HExamInfoPageBody::ShowBsa(float height, int32_t heightUnit, float weight, int32_t weightUnit,
                                int32_t formula) {
  // The result is kept in m_bsa even when the page has no panel to show it. A negative result
  // means that no area could be worked out.
  m_bsa = CalcBodySurfaceAreaHW(height, heightUnit, weight, weightUnit, formula);
  if (auto* panel = Control<HValueInputPanel>(m_ids.bsa)) {
    panel->SetUnit(kUnitSquareMetre);
    // Blank text is used for a missing area, so the -1 style of marker does not reach the screen.
    if (m_bsa < 0) panel->GetEdit()->SetText("");
    else panel->SetFloatValue(m_bsa, kUnitSquareMetre);
  }
}

void HExamInfoPageBody::SavePage() {
  auto* height = m_height;
  auto* weight = Control<HWeightControl>(m_ids.weight);
  // The page was not loaded or not built, so the record keeps its old body values.
  if (!height || !weight) return;
  HPatientStudyRecord& study = Record().study.fields;
  float value = -1;
  int32_t unit = kUnitCm;
  // A height that can't be read is stored as -1, the mark for a missing value.
  if (!height->GetHeight(value, unit)) value = -1;
  study.TAG_Height = value;
  study.TAG_HeightUnit = kUnitCm;
  if (!weight->GetWeight(value, unit)) value = -1;
  // The -1 mark must not be converted, or it would turn into another negative number. A real 154
  // lb becomes about 69.9 kg.
  if (value >= 0 && unit != kUnitKg) value = ConvertUnit(unit, value, kUnitKg);
  study.TAG_Weight = value;
  study.TAG_WeightUnit = kUnitKg;
}

void HExamInfoPageBody::OnChildMail(HChildMessage& record) {
  // A change in either height control or the weight leads to a new area at once, without waiting
  // for a save.
  const bool body = record.senderId == m_ids.metric || record.senderId == m_ids.british ||
                    record.senderId == m_ids.weight;
  auto* height = m_height;
  auto* weight = Control<HWeightControl>(m_ids.weight);
  if (body && record.mailId == WN_TEXT_CHANGED && height && weight) {
    // Unreadable fields become -1 and are still passed on, so that clearing the height also brings
    // the shown area up to date.
    float h = -1, w = -1;
    int32_t hu = kUnitCm, wu = kUnitKg;
    if (!height->GetHeight(h, hu)) h = -1;
    if (!weight->GetWeight(w, wu)) w = -1;
    const int32_t formula = GetHost()->GetDefaultBsaFormula();
    // Typing switches the record to the host's current default formula at once, before any save,
    // so the stored mode matches the area on screen.
    Record().study->TAG_BSAFomulaMode = formula;
    if (ShowsBsa()) ShowBsa(h, hu, w, wu, formula);
    // The message ends here and the base class doesn't get it.
    return;
  }
  HExamInfoPageBase::OnChildMail(record);
}

bool HExamInfoPageBody::BodyValid() const {
  // Checks just the control in use; what the other height control holds doesn't matter, as it is
  // hidden and not saved.
  if (auto* height = m_height; height && !height->IsValid())
    return Refuse(height, kInputInvalid);
  if (auto* weight = Control<HWeightControl>(m_ids.weight); weight && !weight->IsValid())
    return Refuse(weight->GetEdit(), kInputInvalid);
  return true;
}

// ---------------------------------------------------------------- ABD

std::vector<HPageControl> HExamInfoPageABD::Controls() const {
  // The metric and British height rows share one place because a single one is visible at a time.
  // The rows for area, common fields and procedure code are hidden but still made.
  std::vector<HPageControl> rows = {
      Row(PAGE_LABEL, 32996, "Study Description", 20, 40, 150, 23),
      Row(PAGE_EDIT, 32993, nullptr, 200, 30, 550, 40),
      Row(PAGE_LABEL, 33004, "Primary Indications", 20, 90, 150, 23),
      Row(PAGE_EDIT, 33005, nullptr, 200, 80, 550, 40, 22),
      Row(PAGE_LABEL, 33006, "Secondary Indications", 20, 140, 170, 23, -1, -1, -1, 150),
      Row(PAGE_EDIT, 33007, nullptr, 200, 130, 550, 40, 23),
      Row(PAGE_LABEL, 32995, "Height", 20, 190, 150, 23),
      Row(PAGE_METRIC_HEIGHT, kMetricId, nullptr, 200, 180, 200, 40, 24),
      Row(PAGE_BRITISH_HEIGHT, kBritishId, nullptr, 200, 180, 200, 40, 25),
      Row(PAGE_LABEL, 32994, "Weight", 20, 240, 150, 23),
      Row(PAGE_WEIGHT, kWeightId, nullptr, 200, 230, 200, 40, 26),
      Hidden(PAGE_LABEL, 32997, "BSA", 490, 180),
      Hidden(PAGE_VALUE, kBsaId, nullptr, 510, 180),
      Hidden(PAGE_COMMON_FIELDS, 32992, nullptr, 580, 160, kCommonW, kCommonH),
      Hidden(PAGE_LABEL, 33000, "CPT4 Code", 486, 160, 20, 16),
      Hidden(PAGE_EDIT, 33001),
      Hidden(PAGE_LABEL, 33002, "CPT4 Description"),
      Hidden(PAGE_EDIT, 33003),
  };
  return rows;
}
std::vector<HPageText> HExamInfoPageABD::Texts() const {
  // These ids must match the edit rows above; the base class finds the controls through them when
  // it loads and saves.
  return {{32993, TEXT_STUDY_DESCRIPTION}, {33005, TEXT_PRIMARY}, {33007, TEXT_SECONDARY},
          {33001, TEXT_CPT4_CODE},         {33003, TEXT_CPT4_TEXT}};
}
// The weight control stands for the whole page: if it is missing, the page was not built and
// passes. This page has no Counts table, so height and weight are its whole check.
bool HExamInfoPageABD::Validate() { return GetControl(kWeightId) == nullptr || BodyValid(); }

// ---------------------------------------------------------------- CARD

std::vector<HPageControl> HExamInfoPageCARD::Controls() const {
  // The values after the height are tab, bx, by and bw. The Height label has bx -1 and by 174, so
  // layout B moves it from y 170 to 174 and keeps x 20.
  std::vector<HPageControl> rows = {
      Row(PAGE_LABEL, 33067, "Study Description", 20, 20, 160, 23),
      Row(PAGE_EDIT, 33066, nullptr, 200, 10, 471, 40, 51, 180, 10),
      Row(PAGE_LABEL, 33091, "Primary Indications", 20, 68, 160, 23),
      Row(PAGE_EDIT, 33089, nullptr, 200, 60, 300, 40, 52, 180, 61),
      Row(PAGE_LABEL, 33090, "Secondary Indications", 19, 115, 180, 23),
      Row(PAGE_EDIT, 33092, nullptr, 200, 110, 300, 40, 53, 180, 113),
      Row(PAGE_LABEL, 33068, "Height", 20, 170, 128, 23, -1, -1, 174),
      Row(PAGE_METRIC_HEIGHT, kMetricId, nullptr, 155, 160, 148, 40, 54, 180, 164),
      Row(PAGE_BRITISH_HEIGHT, kBritishId, nullptr, 155, 160, 200, 40, 55, 180, 164),
      Row(PAGE_LABEL, 33072, "Weight", 402, 172, 91, 23, -1, 433, 176),
      Row(PAGE_WEIGHT, kWeightId, nullptr, 510, 160, 134, 40, 56, 540, 164),
      Row(PAGE_LABEL, 33069, "HR#01", 20, 220, 128, 23, -1, -1, 227),
      Row(PAGE_VALUE, kHrId, nullptr, 155, 210, 160, 40, 57, 180, 217),
      Row(PAGE_LABEL, 33077, "RA Press", 402, 221, 68, 23, -1, 433, 230),
      Row(PAGE_VALUE, kRaId, nullptr, 510, 210, 160, 40, 58, 540, 220),
      Row(PAGE_LABEL, 33071, "BP", 20, 271, 61, 23, -1, -1, 280),
      Row(PAGE_EDIT, kBpHighId, nullptr, 155, 261, 60, 40, -1, 180, 270),
      Row(PAGE_LABEL, 33084, "/", 219, 271, 20, 23, -1, 244, 280),
      Row(PAGE_EDIT, kBpLowId, nullptr, 244, 261, 60, 40, -1, 269, 270),
      Row(PAGE_LABEL, 33075, "mmHg", 309, 271, 71, 23, -1, 334, 280),
      Hidden(PAGE_VALUE, kBsaId, nullptr, 911, 286, 20, 23),
      Hidden(PAGE_LABEL, 33082, "BSA"),
      Hidden(PAGE_COMMON_FIELDS, 33080, nullptr, 20, 173, kCommonW, kCommonH),
      Hidden(PAGE_LABEL, 33086, "CPT4 Code"),
      Hidden(PAGE_EDIT, 33085),
      Hidden(PAGE_LABEL, 33088, "CPT4 Description"),
      Hidden(PAGE_EDIT, 33087),
  };
  return rows;
}
std::vector<HPageText> HExamInfoPageCARD::Texts() const {
  return {{33066, TEXT_STUDY_DESCRIPTION}, {33089, TEXT_PRIMARY}, {33092, TEXT_SECONDARY},
          {33085, TEXT_CPT4_CODE},         {33087, TEXT_CPT4_TEXT}};
}
std::vector<HPageCount> HExamInfoPageCARD::Counts() const {
  // The order also decides which pressure is reported first when both are out of range.
  return {{kBpHighId, &HPatientSeriesRecord::TAG_BPHigh, 999}, {kBpLowId, &HPatientSeriesRecord::TAG_BPLow, 999}};
}

// Uses the panels without a null test, so the rows for heart rate, RA pressure and area must stay
// in Controls.
void HExamInfoPageCARD::Configure() {
  for (auto [id, max] : {std::pair{kHrId, 999}, std::pair{kRaId, 50}}) {
    auto* panel = Control<HValueInputPanel>(id);
    panel->GetEdit()->SetMaxLength(kCountLongest);
    panel->SetVerifier(new HIntVerifier(0, max));
  }
  auto* bsa = Control<HValueInputPanel>(kBsaId);
  bsa->SetVerifier(new HFloatVerifier(0, 999.9f));
  // The area is calculated from height and weight, so the user can't type into it.
  bsa->SetEnabled(false);
}

void HExamInfoPageCARD::LoadPage() {
  // The body part goes first, then the panels that are this page's own.
  HExamInfoPageBody::LoadPage();
  const HPatientSeriesRecord& series = Record().series.fields;
  Control<HValueInputPanel>(kHrId)->SetIntValue(series.TAG_HR, series.TAG_HRUnit);
  Control<HValueInputPanel>(kRaId)->SetIntValue(series.TAG_RAPress, series.TAG_RAPressUnit);
  // A missing value is stored as -1 and SetIntValue would leave "-1" in the field. The text is
  // read back and blanked when it is negative.
  for (int32_t id : {kHrId, kRaId})
    if (auto* panel = Control<HValueInputPanel>(id); std::strtol(panel->GetEdit()->GetText(), nullptr, 10) < 0)
      panel->GetEdit()->SetText("");
}

void HExamInfoPageCARD::SavePage() {
  HExamInfoPageBody::SavePage();
  HPatientSeriesRecord& series = Record().series.fields;
  float value = -1;
  int32_t unit = 0;
  // A panel that can't be read gives -1, the mark for missing. The cast below drops any decimals.
  if (!Control<HValueInputPanel>(kHrId)->GetValue(value, unit)) value = -1;
  series.TAG_HR = static_cast<int32_t>(value);
  series.TAG_HRUnit = unit;
  if (!Control<HValueInputPanel>(kRaId)->GetValue(value, unit)) value = -1;
  series.TAG_RAPress = static_cast<int32_t>(value);
  series.TAG_RAPressUnit = unit;
}

void HExamInfoPageCARD::ApplyEditable() {
  HExamInfoPageBody::ApplyEditable();
  // The base version has just enabled or disabled the panels alike, so the calculated area must be
  // disabled again after it.
  if (HWidget* bsa = GetControl(kBsaId)) bsa->SetEnabled(false);
}

bool HExamInfoPageCARD::Validate() {
  if (!GetControl(kWeightId)) return true;
  // Height and weight are checked first, then the two pressures, then the two panels. The first
  // failure ends the check, so the user sees one message at a time.
  if (!BodyValid() || !CountsValid()) return false;
  for (int32_t id : {kHrId, kRaId}) {
    auto* panel = Control<HValueInputPanel>(id);
    if (!panel->GetEdit()->VerifyText()) return Refuse(panel->GetEdit(), kInputInvalid);
  }
  return true;
}

void HExamInfoPageCARD::OnChildMail(HChildMessage& record) {
  // The two pressure edits are in the Counts table, so the shared check can look up their limits.
  if (record.mailId == WN_FOCUS_LOST && (record.senderId == kBpHighId || record.senderId == kBpLowId)) {
    CheckLeftCount(record.senderId);
    return;
  }
  if (record.mailId == WN_FOCUS_LOST && record.senderId == kRaId) {
    auto* panel = Control<HValueInputPanel>(kRaId);
    const char* text = panel ? panel->GetEdit()->GetText() : "";
    const long value = std::strtol(text, nullptr, 10);
    // Selects a value above 50 for overtyping: 60 is selected, 50 stays. The limit repeats the one
    // given to the verifier in Configure, so the two must change together.
    if (*text && (value < 0 || value > 50)) panel->SelectAll();
    return;
  }
  HExamInfoPageBody::OnChildMail(record);
}

// ---------------------------------------------------------------- GYN

std::vector<HPageControl> HExamInfoPageGYN::Controls() const {
  // The LMP date is this page's one visible dating field. The pregnancy counts are hidden, yet
  // they are loaded, checked and saved through the Counts table.
  std::vector<HPageControl> rows = {
      Row(PAGE_LABEL, 33047, "Study Description", 20, 30, 150, 23, -1, -1, 40),
      Row(PAGE_EDIT, 33049, nullptr, 200, 20, 550, 40, 41, -1, 30),
      Row(PAGE_LABEL, 33062, "Primary Indications", 20, 90, 150, 23, -1, -1, 100),
      Row(PAGE_EDIT, 33064, nullptr, 200, 80, 550, 40, 42, -1, 90),
      Row(PAGE_LABEL, 33061, "Secondary Indications", 20, 150, 171, 23, -1, -1, 160, 150),
      Row(PAGE_EDIT, 33063, nullptr, 200, 140, 550, 40, 43, -1, 150),
      Row(PAGE_LABEL, 33056, "LMP", 20, 210, 150, 23, -1, -1, 220),
      Row(PAGE_DATE, kDateId, nullptr, 200, 200, 178, 40, -1, -1, 210),
      Hidden(PAGE_LABEL, 33051, "Gravida"), Hidden(PAGE_EDIT, 33044),
      Hidden(PAGE_COMMON_FIELDS, 33050, nullptr, 20, 173, kCommonW, kCommonH),
      Hidden(PAGE_LABEL, 33053, "Para"),    Hidden(PAGE_EDIT, 33054),
      Hidden(PAGE_LABEL, 33055, "Ectopic"), Hidden(PAGE_EDIT, 33048),
      Hidden(PAGE_LABEL, 33052, "Abort"),   Hidden(PAGE_EDIT, 33045),
  };
  // The arguments run label, edit, label, edit; 33057 and 33059 are the edits named again in
  // Texts.
  AddHiddenCpt4(rows, 33058, 33057, 33060, 33059);
  return rows;
}
std::vector<HPageText> HExamInfoPageGYN::Texts() const {
  return {{33049, TEXT_STUDY_DESCRIPTION}, {33064, TEXT_PRIMARY}, {33063, TEXT_SECONDARY},
          {33057, TEXT_CPT4_CODE},         {33059, TEXT_CPT4_TEXT}};
}
std::vector<HPageCount> HExamInfoPageGYN::Counts() const {
  return {{33044, &HPatientSeriesRecord::TAG_GRAVIDA, 999},
          {33054, &HPatientSeriesRecord::TAG_PARA, 999},
          {33048, &HPatientSeriesRecord::TAG_Ectopic, 999},
          {33045, &HPatientSeriesRecord::TAG_ABORTA, 999}};
}

void HExamInfoPageGYN::Configure() {
  auto* date = Control<HDateEditCtrl>(kDateId);
  date->ClearDate();
  date->SetFormat(GetHost()->GetDateFormat());
  // The range counts back from the current year, 120 years here, and the last allowed year is this
  // one.
  const int32_t year = HDate(Day(TodayPacked())).GetYear();
  date->SetYearRange(year - 120, year);
}

void HExamInfoPageGYN::LoadPage() {
  // Called before the LMP is read, so whatever the host puts into the record is shown.
  GetHost()->LoadPreviousObData();
  auto* date = Control<HDateEditCtrl>(kDateId);
  const int32_t lmp = Record().series->TAG_LMP;
  // Zero and -1 both count as no date, and clearing removes what an earlier load left in the
  // control.
  if (lmp <= 0) date->ClearDate();
  else date->SetDateValue(lmp);
}

void HExamInfoPageGYN::Recompute() {
  auto* date = Control<HDateEditCtrl>(kDateId);
  if (!date) return;
  const HPatientSeriesRecord& series = Record().series.fields;
  // The stored reference date is an LMP just when the dating kind says so. For other kinds the
  // date means something else, so the field is cleared instead.
  if (series.TAG_EDDInputType == OB_KIND_LMP && series.TAG_EDDInputdate != -1) date->SetDateValue(series.TAG_EDDInputdate);
  else date->ClearDate();
}

bool HExamInfoPageGYN::DateValid() const {
  auto* date = Control<HDateEditCtrl>(kDateId);
  // An empty date is allowed, since the LMP is optional.
  if (!date || date->IsEmpty()) return true;
  int32_t packed = 0;
  const int32_t exam = PackDateOfMs(Record().study->TAG_StudyDateTime);
  // An LMP on the exam day itself is accepted here. If the exam has no valid date its day is 0,
  // and then a typed date is refused.
  return DateOf(date, packed) && Day(packed) <= Day(exam);
}

void HExamInfoPageGYN::SavePage() {
  HPatientSeriesRecord& series = Record().series.fields;
  int32_t lmp = 0;
  const bool read = DateOf(Control<HDateEditCtrl>(kDateId), lmp);
  // The limit here is today, whereas DateValid compares with the exam day. A later or unreadable
  // date is stored as -1.
  series.TAG_LMP = read && Day(lmp) <= Day(TodayPacked()) ? lmp : -1;
  // The obstetric dating stays only while it agrees with this LMP.
  if (series.TAG_EDDInputdate > 0 && series.TAG_LMP > 0) {
    // Compares the ages that the two references give at this exam, not the dates themselves. With
    // g = 280 and an exam on day 1070, an IVF date on day 1000 gives 84; an LMP on day 986 also
    // gives 84 and keeps the dating, but day 990 gives 80 and drops it.
    const int32_t exam = PackDateOfMs(Record().study->TAG_StudyDateTime), g = GetHost()->GetGestationDays();
    int32_t fromDating = 0, fromLmp = 0, second = 0;
    const bool a = ObDating(series.TAG_EDDInputType, series.TAG_EDDInputdate, series.TAG_InputGA, exam, g,
                            fromDating, second);
    // The 0 passed for the earlier age has no effect with an LMP.
    const bool b = ObDating(OB_KIND_LMP, series.TAG_LMP, 0, exam, g, fromLmp, second);
    if (a && b && fromDating == fromLmp) return;
  }
  // Reached when the ages differ, when either dating fails, or when one of the two dates is
  // missing. The input kind is left as it was.
  series.TAG_EDDInputdate = -1;
  series.TAG_InputGA = -1;
}

bool HExamInfoPageGYN::Validate() {
  if (!GetControl(kDateId)) return true;
  // The date is checked before the counts, so its message comes first.
  if (!DateValid()) return Refuse(GetControl(kDateId), kInvalidDate);
  return CountsValid();
}

void HExamInfoPageGYN::OnChildMail(HChildMessage& record) {
  if (record.mailId == WN_FOCUS_LOST && record.senderId == kDateId) {
    if (!DateValid()) Control<HDateEditCtrl>(kDateId)->SelectAll();
    return;
  }
  // Takes the focus-lost message of any control on this page. CheckLeftCount does nothing for ids
  // that aren't in Counts, so text fields pass through it unharmed.
  if (record.mailId == WN_FOCUS_LOST && GetControl(record.senderId)) {
    CheckLeftCount(record.senderId);
    return;
  }
  HExamInfoPageBase::OnChildMail(record);
}

// ---------------------------------------------------------------- OB

std::vector<HPageControl> HExamInfoPageOB::Controls() const {
  // The GA and EDD result rows are hidden but in use: FillResults writes them, and SavePage reads
  // the GA text to learn whether there is a dating. The GA input rows aren't marked hidden,
  // because m_gaInputShown decides about them.
  std::vector<HPageControl> rows = {
      Row(PAGE_LABEL, 33019, "Study Description", 20, 20, 150, 23),
      Row(PAGE_EDIT, 33020, nullptr, 200, 10, 550, 40, 31),
      Row(PAGE_LABEL, 33039, "Primary Indications", 20, 70, 150, 23),
      Row(PAGE_EDIT, 33040, nullptr, 200, 60, 550, 40, 32),
      Row(PAGE_LABEL, 33041, "Secondary Indications", 20, 110, 171, 23, -1, -1, -1, 150),
      Row(PAGE_EDIT, 33042, nullptr, 200, 110, 550, 40, 33),
      Row(PAGE_COMBO, kMethodId, nullptr, 20, 160, 120, 40),
      Row(PAGE_DATE, kDateId, nullptr, 200, 160, 160, 40),
      Row(PAGE_LABEL, 33018, "GA(INPUT)", 410, 170, 130, 23),
      Row(PAGE_EDIT, kWeeksId, nullptr, 555, 160, 45, 40),
      Row(PAGE_LABEL, 33026, "Weeks", 609, 170, 45, 23),
      Row(PAGE_EDIT, kDaysId, nullptr, 660, 160, 45, 40),
      Row(PAGE_LABEL, 33024, "Days", 710, 170, 41, 23),
      Hidden(PAGE_LABEL, kGaLabelId, "GA", 20, 220, 150, 23),
      Hidden(PAGE_EDIT, kGaResultId, nullptr, 200, 210, 160, 40),
      Hidden(PAGE_LABEL, kSecondLabelId, "EDD", 20, 270, 150, 23),
      Hidden(PAGE_EDIT, kSecondResultId, nullptr, 200, 260, 160, 40),
      Hidden(PAGE_LABEL, 33028, "Gravida"), Hidden(PAGE_EDIT, 33030),
      Hidden(PAGE_COMMON_FIELDS, 33023, nullptr, 20, 173, kCommonW, kCommonH),
      Hidden(PAGE_LABEL, 33011, "Para"),    Hidden(PAGE_EDIT, 33012),
      Hidden(PAGE_LABEL, 33033, "Ectopic"), Hidden(PAGE_EDIT, 33031),
      Hidden(PAGE_LABEL, 33034, "Abort"),   Hidden(PAGE_EDIT, 33022),
      // A bitch, queen or sow carries a litter: how many fetuses the exam
      // measures is chosen here.
      Row(PAGE_LABEL, 33021, "Gestations", 410, 220, 130, 23), Row(PAGE_COMBO, kGestationsId, nullptr, 555, 210, 80, 40),
  };
  AddHiddenCpt4(rows, 33036, 33035, 33038, 33037);
  return rows;
}
std::vector<HPageText> HExamInfoPageOB::Texts() const {
  return {{33020, TEXT_STUDY_DESCRIPTION}, {33040, TEXT_PRIMARY}, {33042, TEXT_SECONDARY},
          {33035, TEXT_CPT4_CODE},         {33037, TEXT_CPT4_TEXT}};
}
std::vector<HPageCount> HExamInfoPageOB::Counts() const {
  // Weeks and days have no record field of their own, because the record holds one number of days
  // that InputGa puts together. They are listed here for their range checks; days stop at 6, as 7
  // would be another week.
  return {{kWeeksId, nullptr, 999},
          {kDaysId, nullptr, 6},
          {33030, &HPatientSeriesRecord::TAG_GRAVIDA, 999},
          {33012, &HPatientSeriesRecord::TAG_PARA, 999},
          {33031, &HPatientSeriesRecord::TAG_Ectopic, 999},
          {33022, &HPatientSeriesRecord::TAG_ABORTA, 999}};
}

void HExamInfoPageOB::Configure() {
  auto* method = Control<HComboBox>(kMethodId);
  // Items go in by rising kind, and SelectedKind takes the row number as the kind. Changing the
  // order would store wrong kinds.
  for (int32_t kind = OB_KIND_LMP; kind <= OB_KIND_EDD; ++kind)
    method->InsertItem(ObDatingKindName(kind), -1, kind, nullptr, 0);
  auto* gestations = Control<HComboBox>(kGestationsId);
  // The row is one less than the number of gestations: "1" is row 0. LoadPage and SavePage convert
  // with - 1 and + 1.
  for (const char* n : {"1", "2", "3"}) gestations->InsertItem(n, -1, 0, nullptr, 0);
  gestations->SetCurSel(0);
  auto* date = Control<HDateEditCtrl>(kDateId);
  date->ClearDate();
  date->SetFormat(GetHost()->GetDateFormat());
  const int32_t year = HDate(Day(TodayPacked())).GetYear();
  // A pregnancy needs recent dates, so two years back are enough here. OnChildMail changes the
  // range when another method is chosen.
  date->SetYearRange(year - 2, year);
  // Both fields hold calculated text and aren't for typing.
  Control<HEditText>(kGaResultId)->SetEnabled(false);
  Control<HEditText>(kSecondResultId)->SetEnabled(false);
}

void HExamInfoPageOB::ApplyEditable() {
  // The base version may have just enabled the two result edits, so they are disabled again after
  // it.
  HExamInfoPageBase::ApplyEditable();
  for (int32_t id : {kGaResultId, kSecondResultId})
    if (HWidget* w = GetControl(id)) w->SetEnabled(false);
}

int32_t HExamInfoPageOB::ExamDate() const { return PackDateOfMs(Record().study->TAG_StudyDateTime); }

void HExamInfoPageOB::ApplyVisibility() {
  HExamInfoPageBase::ApplyVisibility();
  // The five GA input controls matter for the PRV kind alone. This step hides them again after the
  // page is shown, and it does not show them.
  if (!m_gaInputShown)
    for (int32_t id : {33018, kWeeksId, 33026, kDaysId, 33024}) SetShown(GetControl(id), false);
}

void HExamInfoPageOB::ShowGaInput(bool on) {
  m_gaInputShown = on;
  for (int32_t id : {33018, kWeeksId, 33026, kDaysId, 33024}) {
    HWidget* w = GetControl(id);
    if (!w) continue;
    // Showing also empties the two edits, so a caller that wants to fill them must do so
    // afterwards. The cast picks the edits out from among the labels.
    if (on)
      if (auto* edit = dynamic_cast<HEditText*>(w)) edit->SetText("");
    SetShown(w, on);
  }
}

// Joins both fields into days: 12 weeks and 3 days give 12 * 7 + 3 = 87. A blank field adds
// nothing, so two blank fields give 0, the same as a typed zero.
int32_t HExamInfoPageOB::InputGa() const {
  auto* weeks = Control<HEditText>(kWeeksId);
  auto* days = Control<HEditText>(kDaysId);
  int32_t ga = 0;
  if (weeks && *weeks->GetText()) ga += static_cast<int32_t>(std::strtol(weeks->GetText(), nullptr, 10)) * 7;
  if (days && *days->GetText()) ga += static_cast<int32_t>(std::strtol(days->GetText(), nullptr, 10));
  return ga;
}

int32_t HExamInfoPageOB::SelectedKind() const {
  auto* method = Control<HComboBox>(kMethodId);
  const int32_t row = method ? method->GetCurSel() : -1;
  // With no row selected the method counts as LMP.
  return row < 0 ? OB_KIND_LMP : row;
}

// Emptying the GA result has an effect beyond the screen: SavePage then records that there is no
// dating.
void HExamInfoPageOB::ClearResults() {
  Control<HEditText>(kGaResultId)->SetText("");
  Control<HEditText>(kSecondResultId)->SetText("");
}

void HExamInfoPageOB::SetLabels(const char* ga, const char* second, int32_t kind, bool blank) {
  // The blank flag sets the space before the bracket, so a label reads "GA (kind)" or "GA(kind)".
  const std::string suffix = std::string(blank ? " (" : "(") + ObDatingKindName(kind) + ")";
  Control<HLabel>(kGaLabelId)->SetText((std::string(Translate(ga)) + suffix).c_str());
  Control<HLabel>(kSecondLabelId)->SetText((std::string(Translate(second)) + suffix).c_str());
}

void HExamInfoPageOB::FillResults(int32_t kind, int32_t reference, int32_t inputGa) {
  int32_t ga = 0, second = 0;
  // The exam date and gestation length are fetched anew on each call, so the result follows the
  // current record and host settings.
  const bool ok = ObDating(kind, reference, inputGa, ExamDate(), GetHost()->GetGestationDays(), ga, second);
  // The temporary string lives until the end of the statement, so its pointer stays valid during
  // SetText. A failed dating blanks both fields.
  Control<HEditText>(kGaResultId)->SetText(ok ? GaText(ga).c_str() : "");
  Control<HEditText>(kSecondResultId)->SetText(ok ? DateText(second).c_str() : "");
  // When the EDD was typed the second date is the LMP, so the label must change with it.
  if (kind == OB_KIND_EDD) SetLabels("GA", "LMP", kind, false);
  else SetLabels("GA", "EDD", kind, true);
}

void HExamInfoPageOB::LoadPage() {
  GetHost()->LoadPreviousObData();
  // Starts from the hidden state so that an earlier load with the PRV kind leaves nothing on
  // screen.
  ShowGaInput(false);
  const HPatientSeriesRecord& series = Record().series.fields;
  const int32_t kind = series.TAG_EDDInputType;
  auto* method = Control<HComboBox>(kMethodId);
  auto* date = Control<HDateEditCtrl>(kDateId);
  if (kind == OB_KIND_PRV) {
    // Must come before the two edits are filled, because showing them empties them.
    ShowGaInput(true);
    if (series.TAG_InputGA > 0) {
      // Splits the stored days back into fields: 87 gives 12 weeks and 3 days, the reverse of
      // InputGa.
      Control<HEditText>(kWeeksId)->SetText(std::to_string(series.TAG_InputGA / 7).c_str());
      Control<HEditText>(kDaysId)->SetText(std::to_string(series.TAG_InputGA % 7).c_str());
    }
  }
  if (kind == OB_KIND_NONE) {
    method->SetCurSel(0);
    SetLabels("GA", "EDD", OB_KIND_LMP, false);
  } else {
    if (series.TAG_EDDInputdate > 0) date->SetDateValue(series.TAG_EDDInputdate);
    if (kind >= OB_KIND_LMP && kind <= OB_KIND_EDD) {
      method->SetCurSel(static_cast<int16_t>(kind));
    } else {
      // A kind without a row of its own is shown by its name as plain text, with no row selected.
      method->SetCurSel(-1);
      method->SetText(ObDatingKindName(kind));
    }
    // Uses the record's values rather than the fields, so the result doesn't depend on how the
    // controls were filled.
    FillResults(kind, series.TAG_EDDInputdate, series.TAG_InputGA);
    // An LMP that dates nothing at this exam is not shown.
    if (kind == OB_KIND_LMP && *Control<HEditText>(kGaResultId)->GetText() == '\0') date->ClearDate();
  }
  const int32_t gestation = series.TAG_Gestation;
  // A stored number outside 1 to 3, such as a missing one, selects the first row.
  Control<HComboBox>(kGestationsId)->SetCurSel(static_cast<int16_t>(gestation >= 1 && gestation <= 3 ? gestation - 1 : 0));
}

void HExamInfoPageOB::SavePage() {
  HPatientSeriesRecord& series = Record().series.fields;
  const int32_t kind = SelectedKind();
  int32_t d = 0;
  if (!DateOf(Control<HDateEditCtrl>(kDateId), d)) d = 0;
  // FillResults leaves text here just when the dating worked, so this field tells whether there is
  // a dating to store.
  if (*Control<HEditText>(kGaResultId)->GetText() != '\0') {
    series.TAG_EDDInputdate = d;
    series.TAG_EDDInputType = kind;
    // The earlier age belongs to the PRV kind; with other kinds 0 is stored.
    series.TAG_InputGA = d > 0 && kind == OB_KIND_PRV ? InputGa() : 0;
    // On a page that can't be edited the stored LMP is left as it was.
    if (IsEditable()) {
      int32_t ga = 0, second = 0;
      const int32_t g = GetHost()->GetGestationDays();
      // Dates again from the values just stored, since the result fields hold formatted text and
      // not day numbers.
      if (d <= 0 || !ObDating(kind, d, series.TAG_InputGA, ExamDate(), g, ga, second)) {
        series.TAG_LMP = -1;
      } else {
        // The LMP that gives the same EDD.
        series.TAG_LMP = kind == OB_KIND_EDD ? second : DayToPackedDate(Day(second) - g);
      }
    }
  } else {
    // No valid dating: the date is marked missing, but the chosen method is kept. The stored LMP
    // is not touched on this path.
    series.TAG_EDDInputdate = -1;
    series.TAG_EDDInputType = kind;
    if (kind == OB_KIND_PRV) series.TAG_InputGA = 0;
  }
  series.TAG_Gestation = Control<HComboBox>(kGestationsId)->GetCurSel() + 1;
}

void HExamInfoPageOB::Recompute() {
  if (!GetControl(kMethodId)) return;
  // The old results belong to the old reference, so they go before anything new is set.
  ClearResults();
  const HPatientSeriesRecord& series = Record().series.fields;
  auto* method = Control<HComboBox>(kMethodId);
  auto* date = Control<HDateEditCtrl>(kDateId);
  // A date of -1 means there is no dating, and the page returns to the first method with an empty
  // date.
  if (series.TAG_EDDInputdate == -1) {
    method->SetCurSel(0);
    date->ClearDate();
    return;
  }
  if (series.TAG_EDDInputType >= OB_KIND_LMP && series.TAG_EDDInputType <= OB_KIND_EDD)
    method->SetCurSel(static_cast<int16_t>(series.TAG_EDDInputType));
  else
    method->SetText(ObDatingKindName(series.TAG_EDDInputType));
  // Set after the method, because OnChildMail reads the selected method when the date text
  // changes.
  date->SetDateValue(series.TAG_EDDInputdate);
}

bool HExamInfoPageOB::DateValid() const {
  auto* date = Control<HDateEditCtrl>(kDateId);
  if (!date || date->IsEmpty()) return true;
  int32_t d = 0;
  // The same date can be valid for one method and not for another, so the selected kind and the
  // typed age go into the check.
  return DateOf(date, d) && ObDateAccepted(SelectedKind(), d, InputGa(), ExamDate(), GetHost()->GetGestationDays());
}

bool HExamInfoPageOB::Validate() {
  if (!GetControl(kDateId)) return true;
  if (!DateValid()) {
    // Also takes away the result text, so a refused date can't pass for a dating when SavePage
    // looks at that field.
    ClearResults();
    return Refuse(GetControl(kDateId), kInvalidDate);
  }
  return CountsValid();
}

void HExamInfoPageOB::OnChildMail(HChildMessage& record) {
  // The date control is fetched first because the branches below use it without a null test; a
  // page that isn't built passes the message on.
  auto* date = Control<HDateEditCtrl>(kDateId);
  if (!date) {
    HExamInfoPageBase::OnChildMail(record);
    return;
  }
  if (record.senderId == kMethodId && record.mailId == COMBO_MAIL_CHOSEN) {
    // The message carries the chosen row, which is also the dating kind because of the order used
    // in Configure.
    const int32_t row = static_cast<int32_t>(record.data);
    ClearResults();
    // A date typed for one method means something else under another, so it isn't carried over.
    date->ClearDate();
    ShowGaInput(false);
    const int32_t year = HDate(Day(TodayPacked())).GetYear();
    // A due date may lie in the coming year, so the range reaches one year ahead. The other kinds
    // refer to past events and end with this year.
    if (row == OB_KIND_EDD) date->SetYearRange(year - 1, year + 1);
    else date->SetYearRange(year - 2, year);
    SetLabels("GA", row == OB_KIND_EDD ? "LMP" : "EDD", row, true);
    if (row == OB_KIND_PRV) ShowGaInput(true);
    return;
  }
  const bool gaInput = record.senderId == kWeeksId || record.senderId == kDaysId;
  if (record.mailId == WN_TEXT_CHANGED && (record.senderId == kDateId || gaInput)) {
    // Typing an age implies the PRV kind, whatever the method box says.
    const int32_t kind = gaInput ? OB_KIND_PRV : SelectedKind();
    // InputGa gives 0 for blank fields, and ObDating would take that as a real age of zero. So
    // nothing is calculated until weeks or days are typed.
    if (!gaInput && kind == OB_KIND_PRV && *Control<HEditText>(kWeeksId)->GetText() == '\0' &&
        *Control<HEditText>(kDaysId)->GetText() == '\0')
      return;
    int32_t d = 0;
    if (DateOf(date, d)) FillResults(kind, d, InputGa());
    else ClearResults();
    return;
  }
  if (record.mailId == WN_FOCUS_LOST && record.senderId == kDateId) {
    // No message at this point: the text is selected for retyping and the results go. Validate
    // gives the message.
    if (!DateValid()) {
      date->SelectAll();
      ClearResults();
    }
    return;
  }
  if (record.mailId == WN_FOCUS_LOST && GetControl(record.senderId)) {
    CheckLeftCount(record.senderId);
    return;
  }
  HExamInfoPageBase::OnChildMail(record);
}

// ---------------------------------------------------------------- SMP, PED, VAS, URO

std::vector<HPageControl> HExamInfoPageSMP::Controls() const {
  // In layout B the edits start at x 200 instead of 210 and keep their y and width.
  std::vector<HPageControl> rows = {
      Row(PAGE_LABEL, 33134, "Study Description", 20, 50, 150, 23),
      Row(PAGE_EDIT, 33133, nullptr, 210, 40, 550, 40, 61, 200),
      Row(PAGE_LABEL, 33140, "Primary Indications", 20, 110, 150, 23),
      Row(PAGE_EDIT, 33143, nullptr, 210, 100, 550, 40, 62, 200),
      Row(PAGE_LABEL, 33141, "Secondary Indications", 19, 170, 191, 23, -1, -1, -1, 150),
      Row(PAGE_EDIT, 33142, nullptr, 210, 160, 550, 40, 63, 200),
  };
  rows.push_back(Hidden(PAGE_COMMON_FIELDS, 33135, nullptr, 20, 173, kCommonW, kCommonH));
  AddHiddenCpt4(rows, 33136, 33139, 33137, 33138);
  return rows;
}
std::vector<HPageText> HExamInfoPageSMP::Texts() const {
  return {{33133, TEXT_STUDY_DESCRIPTION}, {33143, TEXT_PRIMARY}, {33142, TEXT_SECONDARY},
          {33139, TEXT_CPT4_CODE},         {33138, TEXT_CPT4_TEXT}};
}

namespace {
// The three text rows the PED, URO and VAS pages share: ids in the order
// description label and edit, primary, secondary, code, code text (label,
// edit each).
std::vector<HPageControl> ThreeRows(const int32_t (&ids)[10], bool hideCodes) {
  // The order of the rows matters: the hiding below counts on the four procedure-code rows
  // standing from index 6 to 9.
  std::vector<HPageControl> rows = {
      Row(PAGE_LABEL, ids[0], "Study Description", 20, 20, 128, 23),
      Row(PAGE_EDIT, ids[1], nullptr, 157, 20, 471, 23),
      Row(PAGE_LABEL, ids[2], "Primary Indications", 20, 58, 128, 23),
      Row(PAGE_EDIT, ids[3], nullptr, 157, 58, 300, 23),
      Row(PAGE_LABEL, ids[4], "Secondary Indications", 503, 58, 150, 23),
      Row(PAGE_EDIT, ids[5], nullptr, 664, 58, 300, 23),
      Row(PAGE_LABEL, ids[6], "CPT4 Code", 20, 96, 128, 23),
      Row(PAGE_EDIT, ids[7], nullptr, 157, 96, 300, 23),
      Row(PAGE_LABEL, ids[8], "CPT4 Description", 503, 96, 150, 23),
      Row(PAGE_EDIT, ids[9], nullptr, 664, 96, 300, 23),
  };
  // Runs before the callers append their own rows, so those are not affected.
  if (hideCodes)
    for (size_t i = 6; i < rows.size(); ++i) rows[i].hidden = true;
  return rows;
}
std::vector<HPageText> ThreeTexts(const int32_t (&ids)[10]) {
  // Edit ids stand at the odd places of the array, labels at the even ones. Swapping a pair in an
  // id table would send the text to the wrong control.
  return {{ids[1], TEXT_STUDY_DESCRIPTION}, {ids[3], TEXT_PRIMARY}, {ids[5], TEXT_SECONDARY},
          {ids[7], TEXT_CPT4_CODE},         {ids[9], TEXT_CPT4_TEXT}};
}
constexpr int32_t kPedIds[10] = {33146, 33145, 33152, 33154, 33155, 33153, 33148, 33151, 33149, 33150};
constexpr int32_t kUroIds[10] = {33116, 33117, 33130, 33128, 33131, 33129, 33127, 33126, 33124, 33125};
constexpr int32_t kVasIds[10] = {33094, 33095, 33113, 33114, 33111, 33112, 33109, 33107, 33110, 33108};
}  // namespace

std::vector<HPageControl> HExamInfoPagePED::Controls() const {
  // Here the procedure code stays visible, and so does the common fields panel below it.
  std::vector<HPageControl> rows = ThreeRows(kPedIds, false);
  rows.push_back(Row(PAGE_COMMON_FIELDS, 33147, nullptr, 20, 139, 944, 275));
  return rows;
}
std::vector<HPageText> HExamInfoPagePED::Texts() const { return ThreeTexts(kPedIds); }

std::vector<HPageControl> HExamInfoPageVAS::Controls() const {
  // The procedure-code rows are hidden on this page but still loaded and saved through Texts.
  std::vector<HPageControl> rows = ThreeRows(kVasIds, true);
  const HPageControl bp[] = {
      Row(PAGE_LABEL, 33099, "BP(R)", 20, 134, 128, 23),  Row(PAGE_EDIT, 33096, nullptr, 157, 134, 60, 23),
      Row(PAGE_LABEL, 33106, "/", 229, 134, 16, 23),      Row(PAGE_EDIT, 33097, nullptr, 247, 134, 60, 23),
      Row(PAGE_LABEL, 33098, "mmHg", 312, 134, 61, 23),   Row(PAGE_LABEL, 33103, "BP(L)", 503, 134, 150, 23),
      Row(PAGE_EDIT, 33102, nullptr, 664, 134, 60, 23),   Row(PAGE_LABEL, 33105, "/", 734, 134, 16, 23),
      Row(PAGE_EDIT, 33101, nullptr, 754, 134, 60, 23),   Row(PAGE_LABEL, 33100, "mmHg", 818, 133, 51, 23),
  };
  rows.insert(rows.end(), std::begin(bp), std::end(bp));
  rows.push_back(Hidden(PAGE_COMMON_FIELDS, 33104, nullptr, 20, 173, 944, 241));
  return rows;
}
std::vector<HPageText> HExamInfoPageVAS::Texts() const { return ThreeTexts(kVasIds); }
std::vector<HPageCount> HExamInfoPageVAS::Counts() const {
  // Checked in this order: BP(L), then BP(R).
  return {{33102, &HPatientSeriesRecord::TAG_BPLeftHigh, 999},
          {33101, &HPatientSeriesRecord::TAG_BPLeftLow, 999},
          {33096, &HPatientSeriesRecord::TAG_BPRightHigh, 999},
          {33097, &HPatientSeriesRecord::TAG_BPRightLow, 999}};
}
// Needs no test for an unbuilt page, because CountsValid skips edits that don't exist.
bool HExamInfoPageVAS::Validate() { return CountsValid(); }
void HExamInfoPageVAS::OnChildMail(HChildMessage& record) {
  if (record.mailId == WN_FOCUS_LOST && GetControl(record.senderId)) {
    CheckLeftCount(record.senderId);
    return;
  }
  HExamInfoPageBase::OnChildMail(record);
}

std::vector<HPageControl> HExamInfoPageURO::Controls() const {
  // The label 33121 has no text in the table; Configure fills it with a unit name once the control
  // exists.
  std::vector<HPageControl> rows = ThreeRows(kUroIds, false);
  const HPageControl psa[] = {
      Row(PAGE_LABEL, 33122, "Serum PSA", 20, 134, 128, 23),
      Row(PAGE_VALUE, kPsaId, nullptr, 157, 134, 200, 23),
      Row(PAGE_LABEL, 33119, "PPSA Coefficient", 503, 134, 141, 23),
      Row(PAGE_EDIT, kCoefficientId, nullptr, 664, 134, 150, 23),
      Row(PAGE_LABEL, 33121, nullptr, 819, 134, 111, 23),
  };
  rows.insert(rows.end(), std::begin(psa), std::end(psa));
  rows.push_back(Row(PAGE_COMMON_FIELDS, 33123, nullptr, 20, 173, 944, 241));
  return rows;
}
std::vector<HPageText> HExamInfoPageURO::Texts() const { return ThreeTexts(kUroIds); }

void HExamInfoPageURO::Configure() {
  auto* psa = Control<HValueInputPanel>(kPsaId);
  // Four characters leave room for entries such as "0.01", the lowest value that the verifier
  // below takes.
  psa->GetEdit()->SetMaxLength(4);
  psa->SetVerifier(new HFloatVerifier(0.01f, 3.4028235e38f));
  auto* coefficient = Control<HEditText>(kCoefficientId);
  coefficient->SetMaxLength(4);
  // The coefficient is a fraction, so values from 0 to 1 are accepted.
  coefficient->SetVerifier(new HFloatVerifier(0, 1));
  Control<HLabel>(33121)->SetText(GetUnitName(22000));
}

void HExamInfoPageURO::LoadPage() {
  const HPatientSeriesRecord& series = Record().series.fields;
  auto* psa = Control<HValueInputPanel>(kPsaId);
  // The unit is set even when no value follows, so an empty field still has the record's unit.
  psa->SetUnit(series.TAG_SerumPSAUnit);
  // A negative value is the mark for missing and shows as blank.
  if (series.TAG_SerumPSA >= 0) psa->SetFloatValue(series.TAG_SerumPSA, series.TAG_SerumPSAUnit);
  else psa->GetEdit()->SetText("");
  char text[32];
  std::snprintf(text, sizeof text, "%f", series.TAG_PPSACoef);
  Control<HEditText>(kCoefficientId)->SetText(series.TAG_PPSACoef >= 0 ? text : "");
}

void HExamInfoPageURO::SavePage() {
  HPatientSeriesRecord& series = Record().series.fields;
  float value = -1;
  // Starts from the stored unit, not from 0 as the CARD page does.
  int32_t unit = series.TAG_SerumPSAUnit;
  if (!Control<HValueInputPanel>(kPsaId)->GetValue(value, unit)) value = -1;
  series.TAG_SerumPSA = value;
  series.TAG_SerumPSAUnit = unit;
  auto* coefficient = Control<HEditText>(kCoefficientId);
  // Blank text and text that fails its check are both stored as -1. The blank test comes first
  // because the verifier's answer to empty text must not decide this.
  series.TAG_PPSACoef = *coefficient->GetText() && coefficient->VerifyText()
                            ? std::strtof(coefficient->GetText(), nullptr)
                            : -1.0f;
}

bool HExamInfoPageURO::Validate() {
  auto* psa = Control<HValueInputPanel>(kPsaId);
  // A missing panel means the page was not built, so there is nothing to refuse.
  if (!psa) return true;
  // The panel is checked through its inner edit, which also receives the focus; the coefficient
  // follows after it.
  if (!psa->GetEdit()->VerifyText()) return Refuse(psa->GetEdit(), kInputInvalid);
  auto* coefficient = Control<HEditText>(kCoefficientId);
  if (!coefficient->VerifyText()) return Refuse(coefficient, kInputInvalid);
  return true;
}
