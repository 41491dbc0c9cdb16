/*
 * Gives the display text of a patient or exam field by its name, such as "Patient BP". GetText
 * takes the record from the constructor's copy or from the database, finds the key in a static
 * table of functions and lets the one found format the text. Absent values generally come out as
 * empty text, while an unknown key makes GetText return false. The pregnancy fields share
 * DateExamPregnancy, which works out age, due date and last period from the one date entered and
 * changes the program's gestation length while it does so.
 */
#include "zivudid/application/report/HPatientFieldTextMap.h"

#include <cmath>
#include <map>

#include "zivudid/component/measure/HDBInterface.h"
#include "zivudid/component/measure/HObDating.h"
#include "zivudid/component/patient/HPatientDataUtil.h"
#include "zivudid/component/patient/HPatientRecord.h"
#include "zivudid/framework/commontool/HDateTime.h"
#include "zivudid/framework/commontool/HToolkit.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/commontool/HUnits.h"
#include "zivudid/framework/commontool/pictures/HToolkitValues.h"

namespace {

// The values are also used as a range: GetText gives a kind from 1 up to but not including 5 a
// name of its own.
constexpr int32_t kObKindIvf = 1, kObKindBbt = 3, kObKindNone = 5;
constexpr int32_t kBsaUnit = 2000;

// The gestation length of the exam's species while the dating runs; the
// program's own (that of the live exam) comes back afterwards.
class ScopedSpeciesGestation {
 public:
  // The old length is read in the initializer, before the body sets the new one; the other way
  // round, the destructor would restore the species' length.
  explicit ScopedSpeciesGestation(int32_t species) : m_saved(GetGestationDays()) {
    SetGestationDays(GestationDaysForSpecies(species));
  }
  // Restoring in the destructor covers every return of DateExamPregnancy, the early ones included.
  ~ScopedSpeciesGestation() { SetGestationDays(m_saved); }
  ScopedSpeciesGestation(const ScopedSpeciesGestation&) = delete;
  ScopedSpeciesGestation& operator=(const ScopedSpeciesGestation&) = delete;

 private:
  int32_t m_saved;
};

int32_t ExamDatePacked(const MeasPatientInfo& info) {
  // 0 stands for no date, and DateExamPregnancy tests for it. The time of day is dropped, since
  // the dating counts in days.
  if (info.studyDateTime <= 0) return 0;
  HDateTime when;
  MsToDateTime(info.studyDateTime, when);
  return when.date.IsValid() ? PackDate(when.date.GetYear(), when.date.GetMonth(), when.date.GetDay()) : 0;
}

std::string DateText(int32_t packed) {
  // Day 0 is taken as no date, so a packed date that gives it prints as empty text and not as a
  // wrong day.
  const int32_t day = PackedDateToDay(packed);
  return day ? FormatDateString(HDate(day)) : std::string();
}

// A value in the unit it is shown in, with that unit's decimals and name.
std::string ValueText(float value, int32_t from, int32_t to) {
  char text[64];
  return FormatValueWithUnit(value, from, to, text, sizeof text) ? text : "";
}

std::string Unblank(const std::string& text) {
  // Text of spaces alone counts as blank; any other text is returned unchanged, with the spaces at
  // its ends.
  return text.find_first_not_of(' ') == std::string::npos ? std::string() : text;
}

// Pressures below 0 are absent: "high/low" and the unit, "120/" and the
// unit with one value, nothing with none.
std::string PressureText(int32_t first, int32_t second, int32_t unit) {
  // 0 counts as a pressure. With -1 and 80 the text is "/80" and the unit, so the slash shows
  // which of the two is missing.
  if (first < 0 && second < 0) return {};
  std::string text = first >= 0 ? std::to_string(first) : "";
  text += "/";
  if (second >= 0) text += std::to_string(second);
  return text + GetUnitName(unit);
}

// A rate the unit cannot show is "?"; none is "0".
std::string HeartRateText(int32_t rate, int32_t unit) {
  // The order of the tests matters: 0 is answered first, or a unit whose minimum lies above 0
  // would turn it into "?". The range is checked only for a unit that FindUnit knows.
  const float v = static_cast<float>(rate);
  std::string text;
  if (v < 1e-6f)
    text = "0";
  else if (v >= 1e15f)
    text.clear();
  else if (FindUnit(unit) && (v < GetUnitMinimum(unit) || v > GetUnitMaximum(unit)))
    text = "?";
  else
    text = FormatFloatString(v, GetUnitDecimals(unit));
  return text + GetUnitName(unit);
}

// A count of 0 prints as nothing, unlike "Patient Gestation", where 0 is printed and only a
// negative number is absent.
std::string Count(int32_t value) { return value > 0 ? std::to_string(value) : std::string(); }

using TextFunction = std::string (*)(const MeasPatientInfo&, int32_t unitSystem);

const std::map<std::string, TextFunction>& FieldTable() {
  // Built on the first call and shared by all maps. The functions capture nothing, which lets them
  // convert to plain function pointers; whatever one needs has to come from the record or the unit
  // system.
  static const std::map<std::string, TextFunction> table = {
      {"Patient Name",
       [](const MeasPatientInfo& p, int32_t) {
         std::string name = p.lastName;
         // The separator appears only between two names, so a first name alone has no comma before
         // it.
         if (!p.firstName.empty()) name += (name.empty() ? "" : ", ") + p.firstName;
         return name;
       }},
      {"Patient ID", [](const MeasPatientInfo& p, int32_t) { return p.patientId; }},
      {"Patient Height",
       [](const MeasPatientInfo& p, int32_t system) {
         // A negative height is absent. Otherwise it is converted from the record's unit to 3003
         // for unit system 1 and to 3001 for any other; the weight below works the same way with
         // 8003 and 8000.
         return p.height < 0 ? std::string() : ValueText(p.height, p.heightUnit, system == 1 ? 3003 : 3001);
       }},
      {"Patient Weight",
       [](const MeasPatientInfo& p, int32_t system) {
         return p.weight < 0 ? std::string() : ValueText(p.weight, p.weightUnit, system == 1 ? 8003 : 8000);
       }},
      {"Patient Age",
       [](const MeasPatientInfo& p, int32_t) {
         // The same unit is given as source and target, so the age is shown in the unit it is
         // stored in.
         return p.ageValue < 0 ? std::string()
                               : ValueText(static_cast<float>(p.ageValue), p.ageUnit, p.ageUnit);
       }},
      {"Patient Sex", [](const MeasPatientInfo& p, int32_t) { return std::string(SexCodeToText(p.sex)); }},
      {"Patient BP", [](const MeasPatientInfo& p, int32_t) { return PressureText(p.bpHigh, p.bpLow, p.bpLowUnit); }},
      {"Patient HR",
       [](const MeasPatientInfo& p, int32_t) { return p.hr < 0 ? std::string() : HeartRateText(p.hr, p.hrUnit); }},
      {"Surface Area",
       [](const MeasPatientInfo& p, int32_t) {
         if (p.weight < 0) return std::string();
         // A negative result of the calculation counts as absent, just like a negative weight.
         const float bsa = CalcBodySurfaceArea(p.weight, p.weightUnit, p.species);
         return bsa < 0 ? std::string() : ValueText(bsa, kBsaUnit, kBsaUnit);
       }},
      {"Patient LMP",
       [](const MeasPatientInfo& p, int32_t) {
         // The dating runs even for a date that is printed as entered, so an entry that leads to
         // no valid gestational age prints nothing.
         const HExamObDating dating = DateExamPregnancy(p);
         if (dating.gaDays < 0) return std::string();
         // A conception-type date is printed as entered.
         if (p.eddInputType == kObKindIvf || p.eddInputType == kObKindBbt) return DateText(p.eddInputDate);
         return DateText(dating.lmpDate);
       }},
      {"Patient Gen LMP", [](const MeasPatientInfo& p, int32_t) { return DateText(p.lmp); }},
      {"LMP GA",
       [](const MeasPatientInfo& p, int32_t) {
         const HExamObDating dating = DateExamPregnancy(p);
         return dating.gaDays < 0 ? std::string() : FormatGAOrDate(dating.gaDays, 4);
       }},
      {"LMP EDD", [](const MeasPatientInfo& p, int32_t) { return DateText(DateExamPregnancy(p).dueDate); }},
      {"Patient Rap",
       [](const MeasPatientInfo& p, int32_t) {
         return p.raPress < 0 ? std::string()
                              : ValueText(static_cast<float>(p.raPress), p.raPressUnit, p.raPressUnit);
       }},
      {"Patient PSA",
       [](const MeasPatientInfo& p, int32_t) {
         // The limit lies just below 0, so a 0 that rounding has turned into -1e-7 still prints,
         // while -1 is absent.
         return p.serumPsa > -1e-6f ? ValueText(p.serumPsa, p.serumPsaUnit, p.serumPsaUnit) : std::string();
       }},
      {"Patient PPSA",
       [](const MeasPatientInfo& p, int32_t) {
         return p.ppsaCoef > -1e-6f ? ValueText(p.ppsaCoef, p.ppsaCoefUnit, p.ppsaCoefUnit) : std::string();
       }},
      {"Patient BPL",
       [](const MeasPatientInfo& p, int32_t) {
         return PressureText(p.bpLeftHigh, p.bpLeftLow, p.bpLeftHighUnit);
       }},
      {"Patient BPR",
       [](const MeasPatientInfo& p, int32_t) {
         return PressureText(p.bpRightHigh, p.bpRightLow, p.bpRightHighUnit);
       }},
      {"Patient Operator", [](const MeasPatientInfo& p, int32_t) { return Unblank(p.operatorName); }},
      {"Patient ExamDate",
       [](const MeasPatientInfo& p, int32_t) {
         if (p.studyDateTime <= 0) return std::string();
         HDateTime when;
         MsToDateTime(p.studyDateTime, when);
         return FormatDateTimeString(when);
       }},
      {"Animal Spec",
       [](const MeasPatientInfo& p, int32_t) {
         // The null test is needed because a std::string must not be built from a null pointer.
         const char* name = GetSpeciesName(p.species);
         return std::string(name ? name : "");
       }},
      {"Animal Number", [](const MeasPatientInfo& p, int32_t) { return Unblank(p.animalNumber); }},
      {"Host Name", [](const MeasPatientInfo& p, int32_t) { return Unblank(p.host); }},
      // The report's own fields beside them.
      {"Patient ExamType", [](const MeasPatientInfo& p, int32_t) { return std::string(GetExamTypeAbbrev(p.examType)); }},
      {"Patient Physician", [](const MeasPatientInfo& p, int32_t) { return p.refPhy; }},
      {"Patient AccessionNumber", [](const MeasPatientInfo& p, int32_t) { return p.accession; }},
      {"Patient Description", [](const MeasPatientInfo& p, int32_t) { return p.description; }},
      {"Patient PrimaryIndications", [](const MeasPatientInfo& p, int32_t) { return p.primaryIndications; }},
      {"Patient SecondaryIndications", [](const MeasPatientInfo& p, int32_t) { return p.secondaryIndications; }},
      {"Patient CPT4Code", [](const MeasPatientInfo& p, int32_t) { return p.cpt4Code; }},
      {"Patient CPT4Description", [](const MeasPatientInfo& p, int32_t) { return p.cpt4Description; }},
      {"Patient Comments", [](const MeasPatientInfo& p, int32_t) { return p.comment; }},
      {"Patient Gestation",
       [](const MeasPatientInfo& p, int32_t) { return p.gestation < 0 ? std::string() : std::to_string(p.gestation); }},
      {"Patient Gravidity", [](const MeasPatientInfo& p, int32_t) { return Count(p.gravida); }},
      {"Patient Parturition", [](const MeasPatientInfo& p, int32_t) { return Count(p.para); }},
      {"Patient Ectopic", [](const MeasPatientInfo& p, int32_t) { return Count(p.ectopic); }},
      {"Patient Abortion", [](const MeasPatientInfo& p, int32_t) { return Count(p.aborta); }},
  };
  return table;
}

}  // namespace

HExamObDating DateExamPregnancy(const MeasPatientInfo& info) {
  HExamObDating out;
  const int32_t exam = ExamDatePacked(info);
  // Dating needs a kind, an entered date and an exam date. If one is missing, the untouched
  // default goes back, and callers tell by gaDays whether there is a result.
  if (info.eddInputType == kObKindNone || info.eddInputDate <= 0 || !exam) return out;
  // Has to stand before the calls below, so that they work with the gestation length of this
  // species, and lives until the function returns.
  ScopedSpeciesGestation gestation(info.species);
  const int32_t ga = GetGAByReference(info.eddInputType, info.eddInputDate, info.inputGA, exam);
  if (!IsValidGestationAge(ga)) return out;
  // The due date comes from the age on the exam day, and the last period is counted back from the
  // due date. The three values therefore agree with each other, whatever kind of date was entered.
  const int32_t due = GetGestationDateFromGA(ga, exam);
  if (!PackedDateToDay(due)) return out;
  // Filled only after both the age and the due date have proved usable, so a failure above leaves
  // no half result.
  out.gaDays = ga;
  out.dueDate = due;
  const int32_t lmp = GetLMPFromEDD(due);
  // A last period that gives no day becomes 0, which DateText prints as nothing; the age and the
  // due date still stand.
  out.lmpDate = PackedDateToDay(lmp) ? lmp : 0;
  return out;
}

// Only the pointer is kept, so the database has to outlive the map. Each GetText reads the record
// again and shows the data of that moment, while the other constructor's copy stays fixed.
PatientFieldTextMap::PatientFieldTextMap(const HDBInterface* database, int32_t unitSystem)
    : m_database(database), m_unitSystem(unitSystem) {}

PatientFieldTextMap::PatientFieldTextMap(const MeasPatientInfo& info, int32_t unitSystem)
    : m_info(info), m_hasInfo(true), m_unitSystem(unitSystem) {}

bool PatientFieldTextMap::GetText(const std::string& key, std::string& text) const {
  if (!m_hasInfo && !m_database) return false;
  MeasPatientInfo read;
  if (!m_hasInfo) m_database->GetPatientData(&read);
  const MeasPatientInfo& info = m_hasInfo ? m_info : read;
  if (key == "INPUT LMP EDD") {
    const int32_t kind = info.eddInputType;
    // This text is appended, where the table's texts replace, so what the caller already has stays
    // in front. Kinds 1 to 4 show their own name, and anything else, 5 included, shows "(LMP)".
    text += std::string("(") + (kind >= kObKindIvf && kind < kObKindNone ? ObDateKindText(kind) : "LMP") + ")";
    return true;
  }
  const auto it = FieldTable().find(key);
  // An unknown key leaves text as it was, so the caller can tell it from a known field that is
  // empty.
  if (it == FieldTable().end()) return false;
  text = it->second(info, m_unitSystem);
  return true;
}
