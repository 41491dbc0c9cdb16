/*
 * Turns one kind of obstetric date into another and into an age in days, and holds the species
 * formulas, item names and table ids that ages are looked up with. Dates arrive packed, become day
 * numbers in Day, are moved by whole days in Shift and are packed again. The offsets rest on one
 * gestation length shared by the whole program, so SetGestationDays must run before the
 * conversions. Ages from an LMP, an ovulation date or an earlier exam are worked out by way of a
 * due date in GetGAFromEDD. The last functions format weights and ages for display.
 */
#include "zivudid/component/measure/model/HGestation.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

#include "src/kernel/HInterrupt.h"
#include "zivudid/component/measure/model/HMeasUnitDisplay.h"
#include "zivudid/framework/commontool/HDateTime.h"
#include "zivudid/framework/commontool/HUnits.h"

namespace {
// Zero until SetGestationDays is called; up to then IsValidGestationAge accepts no age, so
// GetGAFromEDD yields none.
int32_t g_gestationDays = 0;
constexpr int32_t kOvulationDays = 14;

HGAFormulaRow Row(int32_t id, int16_t days, int32_t unit, const char* text) {
  HGAFormulaRow r{id, 0, days, unit, {}};
  // Text beyond 199 characters would be cut, so a new formula has to fit.
  std::snprintf(r.formula, sizeof r.formula, "%s", text);
  return r;
}

// The day number of a packed date; 0 for no valid date.
int32_t Day(int32_t packed) {
  if (packed == kPackedNoDate || packed <= 0) return 0;
  // The year sits in the high half, month and day in the two low bytes: 5 March 2024 is 2024 *
  // 65536 + 3 * 256 + 5 = 132645637.
  const HDate d = HDate::HDateYMD(packed >> 16, (packed >> 8) & 0xFF, packed & 0xFF);
  return d.IsValid() ? d.DayNumber() : 0;
}
int32_t Pack(int32_t day) {
  const HDate d(day);
  if (!d.IsValid()) return kPackedNoDate;
  return PackDate(d.GetYear(), d.GetMonth(), d.GetDay());
}
int32_t Shift(int32_t packed, int32_t days) {
  const int32_t d = Day(packed);
  // The 0 from Day must be caught here; with days added it would be a small day number that could
  // pass for a real date.
  return d ? Pack(d + days) : kPackedNoDate;
}
// 0 stands for today, while kPackedNoDate passes through unchanged and fails later in Day.
int32_t Reference(int32_t r) { return r == 0 ? TodayPacked() : r; }
}  // namespace

int32_t GestationDaysForSpecies(int32_t species) {
  // Dog, cat, equine, bovine, ovine; every other code counts as a dog.
  static const int32_t kDays[] = {64, 58, 330, 285, 145};
  return species >= 0 && species < 5 ? kDays[species] : kDays[0];
}

const std::vector<HGAFormulaRow>& BuiltinGAFormulas() {
  // Each row repeats the length GestationDaysForSpecies gives for its species, so change both
  // together. Row 10086 takes M in unit 3002, the others in 3001. With M = 4.25, row 10080 gives
  // (4.25+0.55)/0.15 = 32 days.
  static const std::vector<HGAFormulaRow> rows = {
      Row(10073, 64, 3001, "3*M+27"),          Row(10074, 64, 3001, "6*M+20"),
      Row(10076, 64, 3001, "7*M+29"),          Row(10075, 64, 3001, "15*M+20"),
      Row(10077, 64, 3001, "M+30"),            Row(10078, 58, 3001, "11*M+21"),
      Row(10079, 58, 3001, "25*M+3"),          Row(10080, 330, 3001, "(M+0.55)/0.15"),
      Row(10081, 330, 3001, "(M+0.1)/0.14"),   Row(10082, 285, 3001, "LN(M)*16.73+27.5"),
      Row(10083, 285, 3001, "LN(M)*37.21+39.7"), Row(10084, 285, 3001, "LN(M)*45.23+37.7"),
      Row(10085, 145, 3001, "14.05+1.16*M-0.012*M*M"), Row(10086, 145, 3002, "21.4+1.85*M"),
  };
  return rows;
}

const std::vector<const char*>& SpeciesGAItemNames() {
  // One name fewer than GetObSpeciesTableMap has pairs: the combined DOG.OB.Dog.HD.BD has a table
  // but no place in this list.
  static const std::vector<const char*> names = {
      "DOG.OB.Dog.CRL",        "DOG.OB.Dog.GS",        "DOG.OB.Dog.HD",        "DOG.OB.Dog.BD",
      "CAT.OB.Cat.BD",         "CAT.OB.Cat.HD",        "EQUINE.OB.Equine.GS.H", "EQUINE.OB.Equine.GS.V",
      "BOVINE.OB.Bovine.CRL",  "BOVINE.OB.Bovine.TD",  "BOVINE.OB.Bovine.HD", "OVINE.OB.Ovine.CRL",
      "OVINE.OB.Ovine.BPD"};
  return names;
}

// tools/growth_tables reads these pairs in this order.
const std::map<std::string, int32_t>& GetObSpeciesTableMap() {
  static const std::map<std::string, int32_t> map = {
      {"DOG.OB.Dog.CRL", 10073},       {"DOG.OB.Dog.GS", 10074},         {"DOG.OB.Dog.BD", 10076},
      {"DOG.OB.Dog.HD", 10075},        {"DOG.OB.Dog.HD.BD", 10077},      {"CAT.OB.Cat.BD", 10078},
      {"CAT.OB.Cat.HD", 10079},        {"EQUINE.OB.Equine.GS.H", 10080}, {"EQUINE.OB.Equine.GS.V", 10081},
      {"BOVINE.OB.Bovine.CRL", 10082}, {"BOVINE.OB.Bovine.TD", 10083},   {"BOVINE.OB.Bovine.HD", 10084},
      {"OVINE.OB.Ovine.CRL", 10085},   {"OVINE.OB.Ovine.BPD", 10086},
  };
  return map;
}

int32_t SpeciesObTableOfItem(const char* idText) {
  // find builds a std::string from the pointer, which must not be null.
  if (!idText) return kNoObTable;
  const auto& map = GetObSpeciesTableMap();
  auto it = map.find(idText);
  return it != map.end() ? it->second : kNoObTable;
}

// Undoes the coding of AddSpeciesCategory: 13 gives 3 (bovine), while 9 and 16 give -1.
int32_t SpeciesOfCategory(int32_t property) { return property >= 10 && property <= 15 ? property - 10 : -1; }

int32_t AddSpeciesCategory(std::vector<int32_t>& out, int32_t species) {
  if (species < SPECIES_DOG || species > SPECIES_OTHER) return -1;
  out.push_back(10 + species);
  return species;
}

void SetGestationDays(int32_t days) { g_gestationDays = days; }
int32_t GetGestationDays() { return g_gestationDays; }
// The upper limit moves with the species in use: day 100 is valid with a length of 330 but not
// with 64.
bool IsValidGestationAge(int32_t days) { return days >= 1 && days <= g_gestationDays; }
bool IsGestationAgeWithin280(int32_t days) { return days >= 1 && days <= 280; }
void ClearPackedDate(int32_t& date) { date = kPackedNoDate; }
// Nothing is checked here; an impossible date is found out later, in Day.
int32_t PackDate(int32_t year, int32_t month, int32_t day) { return year * 65536 + month * 256 + day; }

int32_t TodayPacked() {
  const HDate today = CurrentDateTime().date;
  return today.IsValid() ? PackDate(today.GetYear(), today.GetMonth(), today.GetDay()) : kPackedNoDate;
}

// With a length of 64, an LMP of 1 January 2024 falls due on 5 March 2024.
int32_t GetEDDFromLMP(int32_t date) { return Shift(date, g_gestationDays); }
// Ovulation is put 14 days after the LMP, so 50 of 64 days remain: 15 January 2024 also falls due
// on 5 March.
int32_t GetEDDFromOvulationDate(int32_t date) { return Shift(date, g_gestationDays - kOvulationDays); }
int32_t GetOvulationDateFromEDD(int32_t edd) { return Shift(edd, kOvulationDays - g_gestationDays); }
int32_t GetLMPFromEDD(int32_t edd) { return Shift(edd, -g_gestationDays); }
int32_t GetEDDFromDateAndGA(int32_t date, int32_t ga) { return Shift(date, g_gestationDays - ga); }

int32_t GetGestationDateFromGA(int32_t ga, int32_t reference) {
  // An age of 0 or beyond the gestation length gives no date. At 40 days of 64 the result lies 24
  // days after the reference.
  if (!IsValidGestationAge(ga)) return kPackedNoDate;
  return Shift(Reference(reference), g_gestationDays - ga);
}

int32_t GetLMPFromOvulationDate(int32_t date) {
  const int32_t r = Shift(date, -kOvulationDays);
  // Failure is 0 here and not kPackedNoDate. Do not pass it on as a reference, where 0 means
  // today.
  return r == kPackedNoDate ? 0 : r;
}

int32_t GetGAFromEDD(int32_t edd, int32_t reference) {
  const int32_t e = Day(edd);
  const int32_t r = Day(Reference(reference));
  if (!e || !r) return kPackedNoDate;
  // The bracket is the day number of the LMP. Due on 5 March 2024 with a length of 64, the age on
  // 10 February is 40. The LMP day itself gives 0 and the day after the due date 65, and the next
  // line turns both down.
  const int32_t ga = r - (e - g_gestationDays);
  return IsValidGestationAge(ga) ? ga : kPackedNoDate;
}
// The length added here is taken off again in GetGAFromEDD, so it affects only the upper limit of
// the age.
int32_t GetGAFromLMP(int32_t date, int32_t reference) { return GetGAFromEDD(GetEDDFromLMP(date), reference); }
int32_t GetGAFromOvulationDate(int32_t date, int32_t reference) {
  return GetGAFromEDD(GetEDDFromOvulationDate(date), reference);
}
int32_t GetGAFromPrevExam(int32_t earlierDate, int32_t earlierGa, int32_t reference) {
  // Stops negative ages, kPackedNoDate among them, before the subtraction in GetEDDFromDateAndGA
  // could overflow. An earlier age of 0 is let through.
  if (earlierGa < 0) return kPackedNoDate;
  return GetGAFromEDD(GetEDDFromDateAndGA(earlierDate, earlierGa), reference);
}

int32_t GetGAByReference(int32_t type, int32_t date, int32_t earlierGa, int32_t reference) {
  switch (type) {
    case 1:
    case 3: return GetGAFromOvulationDate(date, reference);
    case 2: {
      const int32_t a = Day(date), r = Day(Reference(reference));
      return a && r ? earlierGa + (r - a) : kPackedNoDate;
    }
    case 4: return GetGAFromEDD(date, reference);
    // Type 0 and unknown types alike count as LMP here, whereas GetGAByType refuses unknown ones.
    default: return GetGAFromLMP(date, reference);
  }
}

int32_t GetGAByType(int32_t date, int32_t type, const HDateTime& exam, int32_t earlierGa) {
  const HDate d = exam.date;
  // An exam without a valid date dates nothing (0 would mean today).
  const int32_t on = d.IsValid() ? PackDate(d.GetYear(), d.GetMonth(), d.GetDay()) : kPackedNoDate;
  switch (type) {
    case 0: return GetGAFromLMP(date, on);
    case 1: return GetGAFromOvulationDate(date, on);
    case 2: return GetGAFromPrevExam(date, earlierGa, on);
    // The 0 makes GetGAFromEDD use today, so the exam's date has no part in this case, even when
    // it is invalid.
    case 3: return GetGAFromOvulationDate(date, 0);
    case 4: return GetGAFromEDD(date, on);
    default: return kPackedNoDate;
  }
}

int32_t DiffDays(int32_t a, int32_t b) { return a - b; }

std::string FormatPoundsOunces(float value, int32_t unit) {
  // Whole ounces first: splitting the pounds off before rounding would turn
  // 15.99 oz into "0 lbs 16 oz".
  const double ounces = std::floor(static_cast<double>(ConvertUnit(unit, value, 8004)) + 0.5);
  // This test has to stand before the cast, which is undefined for NaN and infinity.
  if (!std::isfinite(ounces) || ounces < 0 || ounces > 1e9) return "";
  const auto total = static_cast<int64_t>(ounces);
  // 53 ounces split into 3 pounds and 5 ounces; below 16 the text leaves the pounds out.
  const int64_t pounds = total / 16, rest = total % 16;
  char text[64];
  if (pounds > 0)
    std::snprintf(text, sizeof text, "%lld %s %lld %s", static_cast<long long>(pounds), GetUnitName(8003),
                  static_cast<long long>(rest), GetUnitName(8004));
  else
    std::snprintf(text, sizeof text, "%lld %s", static_cast<long long>(rest), GetUnitName(8004));
  return text;
}

std::string FormatGramsAndPounds(float value, int32_t unit) {
  std::string unitText, valueText;
  FormatPreferredValue(ConvertUnit(unit, value, 8001), 8001, unitText, valueText);
  // The pounds are worked out from the original value, so rounding in the gram text does not carry
  // over into them.
  return valueText + unitText + " (" + FormatPoundsOunces(value, unit) + ")";
}

std::string FormatGAOrDate(int32_t value, int32_t kind) {
  // Turns away negative values, kPackedNoDate among them, and 1000 weeks or more, which keeps the
  // text within its buffer. 45 days read as 6w3d.
  if (kind != 4 || value < 0 || value / 7 >= 1000) return "";
  char text[20];
  std::snprintf(text, sizeof text, "%dw%dd", value / 7, value % 7);
  return text;
}

const char* GetGaBasisName(int32_t basis) {
  static const char* const kNames[] = {"LMP", "IVF", "PRV", "BBT", "EDD"};
  return basis >= 0 && basis < 5 ? kNames[basis] : "UNDEFINED TYPE";
}

std::string WithGaBasisName(const std::string& name, int32_t basis) {
  // Basis 5 is tested first because GetGaBasisName would call it UNDEFINED TYPE. Basis 0 turns CRL
  // into CRL(LMP).
  return basis == 5 ? name : name + "(" + GetGaBasisName(basis) + ")";
}
