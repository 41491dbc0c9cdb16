#pragma once
// Obstetric calendar work and the species data it rests on: packed dates
// (year * 65536 + month * 256 + day), the gestation length G of the current
// species, the dates and ages derived from a reference date, the built-in
// gestational-age formulas, and the display texts of body weights and ages.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct HDateTime;

constexpr int32_t kPackedNoDate = INT32_MIN;

// Species codes of the patient record.
enum HSpecies : int32_t { SPECIES_DOG = 0, SPECIES_CAT, SPECIES_EQUINE, SPECIES_BOVINE, SPECIES_OVINE, SPECIES_OTHER };
// The gestation length of a species; any code outside the table counts as a dog.
int32_t GestationDaysForSpecies(int32_t species);

// One built-in gestational-age formula: GA in days from the measured value M.
struct HGAFormulaRow {
  int32_t tableId;
  int16_t kind;
  int16_t days;  // gestation length of its species
  int32_t unit;  // the unit M is taken in
  char formula[200];
};
const std::vector<HGAFormulaRow>& BuiltinGAFormulas();
// The item names of the species gestational ages, in table order.
const std::vector<const char*>& SpeciesGAItemNames();
// The built-in table a species GA item dates with; kNoObTable for none.
constexpr int32_t kNoObTable = 10374;
int32_t SpeciesObTableOfItem(const char* idText);
// Every species GA item's id text with the built-in table it dates with.
const std::map<std::string, int32_t>& GetObSpeciesTableMap();
// Species of a category code (10 + species) in a definition's property 1;
// -1 when the value is no category.
int32_t SpeciesOfCategory(int32_t property);
// Appends the category code of the species (10 + species) and answers the
// species; a code outside the table appends nothing and answers -1, so that
// an exam of an unknown animal files no species' OB records.
int32_t AddSpeciesCategory(std::vector<int32_t>& out, int32_t species);

// The name of a GA basis (the kind of OB date the age is reckoned from):
// "LMP" 0, "IVF" 1, "PRV" 2, "BBT" 3, "EDD" 4, "UNDEFINED TYPE" any other.
const char* GetGaBasisName(int32_t basis);
// The name followed directly by its GA basis in brackets; basis 5 (none)
// leaves the name.
std::string WithGaBasisName(const std::string& name, int32_t basis);

void SetGestationDays(int32_t days);
int32_t GetGestationDays();
bool IsValidGestationAge(int32_t days);
bool IsGestationAgeWithin280(int32_t days);
void ClearPackedDate(int32_t& date);
int32_t PackDate(int32_t year, int32_t month, int32_t day);
// Today from the program's clock, packed.
int32_t TodayPacked();

// Each answers kPackedNoDate when an input date is invalid.
int32_t GetEDDFromLMP(int32_t date);
int32_t GetEDDFromOvulationDate(int32_t date);
int32_t GetOvulationDateFromEDD(int32_t edd);
int32_t GetLMPFromEDD(int32_t edd);
int32_t GetEDDFromDateAndGA(int32_t date, int32_t ga);
// The due date of a pregnancy of age ga on the reference date (0: today).
int32_t GetGestationDateFromGA(int32_t ga, int32_t reference);
// 0 when the result is no valid date.
int32_t GetLMPFromOvulationDate(int32_t date);

// Ages in days; kPackedNoDate for invalid dates or an age outside 1 .. G.
int32_t GetGAFromEDD(int32_t edd, int32_t reference);
int32_t GetGAFromLMP(int32_t date, int32_t reference);
int32_t GetGAFromOvulationDate(int32_t date, int32_t reference);
int32_t GetGAFromPrevExam(int32_t earlierDate, int32_t earlierGa, int32_t reference);
// Reference types 0 LMP, 1 IVF, 2 PRV, 3 BBT, 4 EDD.
int32_t GetGAByReference(int32_t type, int32_t date, int32_t earlierGa, int32_t reference);
// The same types on the exam's date, except BBT (3), which dates on today's;
// any other type fails.
int32_t GetGAByType(int32_t date, int32_t type, const HDateTime& exam, int32_t earlierGa);
int32_t DiffDays(int32_t a, int32_t b);

// "3 lbs 5 oz"; the weight is rounded to whole ounces first, so that 15.99
// ounces read as one pound, never as 16 ounces.
std::string FormatPoundsOunces(float value, int32_t unit);
// "1500g (3 lbs 5 oz)".
std::string FormatGramsAndPounds(float value, int32_t unit);
// Kind 4: an age in days as weeks and days ("6w3d"); other kinds: empty.
std::string FormatGAOrDate(int32_t value, int32_t kind);
