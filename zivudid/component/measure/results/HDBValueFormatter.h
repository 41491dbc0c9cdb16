#pragma once
// The text a report cell shows for one stored value of a measurement item:
// which stored value a report value type names (last, average, the first,
// second or third, the item's own kind), the unit's range and decimals, the
// "*" of a value not yet accepted, "?" for one the unit cannot show, the
// gestational age in weeks and days and a stored date. Built on the stack
// for a cell or a row; it keeps nothing between calls.
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/component/measure/model/HMeasUnitDisplay.h"

class HDBInterface;
struct HDBIntData;
class HReportItemDataDef;
class HReportTemplate;
class HRptItem;
struct MeasPatientInfo;
class HMeasQualifier;

// Report value types, as the templates' value columns name them.
enum HRptValueType : uint32_t {
  RPT_VALUE_LAST = 0,
  RPT_VALUE_AVG = 1,
  RPT_VALUE_GA = 4,
  RPT_VALUE_ESTIMATED = 6,
  RPT_VALUE_DATE = 8,
  RPT_VALUE_METHOD = 9,
  RPT_VALUE_FIRST = 11,
  RPT_VALUE_SECOND = 12,
  RPT_VALUE_THIRD = 13,
  RPT_VALUE_OWN_KIND = 17,
};

// The unit a family is shown in, as the user chose it; the unit itself
// without the measurement presets or a choice for its family.
int32_t PreferredUnitOf(int32_t unit);
// A value with its display form in that unit (a unit the table lacks is
// shown as it stands).
HUnitValue ShownUnitValue(float value, int32_t unit);

// The result kinds a report row shows an item's values by: code 0 "Last"
// (read mode -2), 1 "Avg" (-1), 25 "Max" (-7), 26 "Min" (-6).
// The code of the first kind whose translated name the text is, case
// ignored; 1 for none.
int32_t ResultKindFromName(const char* text);
// The translated name of a code; null for a code of no kind.
const char* ResultKindName(int32_t code);
// The kinds' translated names in their order ("Last", "Avg", "Max", "Min"),
// after emptying the list: the choices a report row's kind is picked from.
void GetResultKindNames(std::vector<std::string>& list);
// The read mode of a code; -1 for a code of no kind.
int32_t ResultKindMode(int32_t code);
// The kind chosen for the item: its stored choice, else its definition's,
// else "Last".
int32_t GetItemResultKind(int32_t itemId, HDBInterface* database, HMeasQualifier* qualifier);
// The mode an item's value is read in: the one stored for it, else a
// measured item's own; else the average, as a calculation keeps no
// repetitions to take the last of.
int32_t GetReadingMode(int32_t itemId, HDBInterface* database, HMeasQualifier* qualifier);

// The placenta grade's word ("I" .. "III", "?????" for 9); empty for a
// grade that has none. Always true.
bool FormatPlacentaGrade(int32_t grade, std::string& out);

// The label of the exam's OB date by its kind: "IVF", "BBT", the translated
// "LMP" with a "*" for a previous exam's age or a due date, else "LMP"
// alone, which plain always gives. Cut to size - 1 and ended; nothing is
// written without a database.
void GetObDateLabel(HDBInterface* database, char* buffer, int32_t size, bool plain);

// The fetus score's items in their report order.
void GetBppItemIds(std::vector<int32_t>& ids);
// The translated name of a fetus score item; "AF" for an id of no other.
const char* GetBppItemName(int32_t itemId);
// The five rated items, not their total.
bool IsBppItem(int32_t itemId);

// One GA formula an item can be dated by: its id and its name.
struct HGAFormulaItem {
  int32_t formulaId = 0;
  char name[24] = {};
};
// The item's GA formulas: its species' own one, then the user's GA tables
// for it (emptied first; empty for an item the calculator dates by none).
void GetGAFormulaItems(int32_t itemId, std::vector<HGAFormulaItem>& list);
// The id at the first formula of the item named exactly so; -1 for none.
int32_t GetFormulaIdByName(int32_t itemId, const char* text);
// The OB authors' names in the table's order, after emptying the list;
// answers how many.
int32_t GetAuthorNames(std::vector<std::string>& list);
// The first author named exactly so; -1 for none.
int32_t GetAuthorIdByName(const char* text);
// An OB study (kind 7) of more than one fetus.
inline bool IsMultipleFetusOb(int32_t fetusCount, int32_t studyKind) { return studyKind == 7 && fetusCount > 1; }

// The age in days the exam's OB date of its kind gives on the exam date;
// -1 without an OB date, for kind 5, or when the date gives no age.
int32_t GetGestationDaysFromObDate(const MeasPatientInfo& info);

// Whether an entry of a report template, or a group below it, stands for
// the item (depth first, the first hit ends the search).
bool IsCompatibleItem(const HReportItemDataDef& entry, int32_t itemId);
// The fetus's gestational age averaged, by the chosen method (the composite
// age, else the average), over the items of the template the exam holds
// values of; in days (unit 4), state 0 when none gives an age.
void ReadItemAverageGA(HDBInterface* database, const HReportTemplate* reportTemplate, int32_t fetus, HDBIntData& out);
// That age's weeks-and-days text; the text stays as it was without one.
// value, when given, receives the age read.
void FormatItemGA(HDBInterface* database, const HReportTemplate* reportTemplate, int32_t fetus, std::string& text,
                  HDBIntData* value);
// The due date that age gives on the exam's day (read again unless given);
// the text stays as it was without an age of at most 280 days or a date.
void FormatEddFromItemGA(HDBInterface* database, const HReportTemplate* reportTemplate, int32_t fetus,
                         std::string& text, const HDBIntData* value);
// A report row's label: "GA" for the composite age, else its name; the two
// age summary rows say their averaging method.
void FormatItemLabelWithGAMethod(const HRptItem& item, std::string& out);

// A gestational age of whole days as weeks and days: 73 is "10w3d".
std::string FormatGestationDays(int32_t days);
// A value's text in the preferred unit of its family, with that unit's
// decimals and no unit name: empty for the no-value magnitude, "0" for a
// value that rounds to nothing.
std::string FormatUnitValue(float value, int32_t unit);

class HDBValueFormatter {
 public:
  // Both borrowed; the qualifier may be null (every row).
  HDBValueFormatter(HDBInterface* database, HMeasQualifier* qualifier) : m_database(database), m_qualifier(qualifier) {}

  // out gets the text; plainOut, when given, the bare number of the value
  // types that show a number. Always true: no value is an empty text.
  bool FormatValue(uint32_t type, int32_t itemId, std::string& out, std::string* plainOut = nullptr);
  void FormatMeasuredValue(int32_t mode, int32_t itemId, std::string& out, std::string* plainOut = nullptr);
  void FormatObTableValue(int32_t itemId, std::string& out);
  // An OB table item's weight by its author's estimate (the value times the
  // author's factor), marked as estimated; "?" for a value its unit cannot
  // show; nothing without a chosen author with a factor, or a value.
  void FormatEstimatedObTableValue(std::string& out, int32_t itemId, HMeasQualifier* qualifier);
  // The name of the OB author chosen for the item; answers its place in the
  // author table, -1 when none is stored (out untouched) or the table has
  // no such author (out empty).
  int32_t FormatAuthorName(int32_t itemId, std::string& out);
  // The name of the GA formula chosen for the item, else of the preset's
  // formula for it; answers its place in the item's list, -1 for none (out
  // untouched when the list is empty or nothing is stored).
  int32_t FormatFormulaName(int32_t itemId, std::string& out);
  // The author's name for an OB table item unless the formula is asked
  // for, the formula's name for any other.
  int32_t FormatMethodName(int32_t itemId, std::string& out, bool forceFormula);
  // The name of the preferred unit of the item's stored unit; false when
  // there is none to show.
  bool FormatUnitText(int32_t itemId, std::string& out);
  // The read mode a value type reads with when it names no stored value of
  // its own: the item's stored choice, else its definition's, else the last.
  int32_t DefaultMode(int32_t itemId);

 private:
  // The spread of a dated value (its second value) marked as estimated, in
  // weeks and days for a spread in days; nothing while the exam has no due
  // date from its OB date or the spread is none or past 70.
  void FormatEstimatedValue(int32_t itemId, std::string& out);

  HDBInterface* m_database;
  HMeasQualifier* m_qualifier;
};
