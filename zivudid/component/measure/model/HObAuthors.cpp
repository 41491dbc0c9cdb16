#include "zivudid/component/measure/model/HObAuthors.h"

#include <cstring>

#include "zivudid/component/measure/model/HGestation.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/measure/model/HObMeasStudyDef.h"

namespace {
struct FormulaRow {
  int32_t author, itemId, opId;
};
// Rows 0 and 1 are the switchable items; then each author's own definitions.
constexpr FormulaRow kFormulaRows[] = {
    {kNoObAuthor, 100034, 100035}, {kNoObAuthor, 112434, 112422}, {61, 100012, 100013}, {62, 100014, 100015},
    {63, 100016, 100017},          {64, 100018, 100019},          {65, 100020, 100021}, {66, 100022, 100023},
    {67, 100024, 100025},          {68, 100026, 100027},          {69, 100028, 100029}, {70, 100030, 100031},
    {71, 100032, 100033}};
}  // namespace

bool IsObTableItemId(int32_t id) {
  for (const FormulaRow& r : kFormulaRows)
    if (r.itemId == id) return true;
  return false;
}

bool IsObTableOpId(int32_t id) {
  for (const FormulaRow& r : kFormulaRows)
    if (r.opId == id) return true;
  return false;
}

bool IsSwitchableFormulaItem(int32_t id) {
  for (const FormulaRow& r : kFormulaRows)
    if (r.itemId == id && r.author == kNoObAuthor) return true;
  return false;
}

int32_t MapSwitchablePseudoId(int32_t id) {
  if (id == 38040) return ConvertToNewMeasId(38000);
  if (id == 38041) return ConvertToNewMeasId(38032);
  return -1;
}

bool IsObUnlistedItem(int32_t id) {
  for (int32_t old : {38033, 38034, 38035, 38036})
    if (ConvertToNewMeasId(old) == id) return true;
  return false;
}

bool IsDogHeadBodyItem(int32_t id) {
  const HBaseMeasItemDefEx* item = HMeasPoolDefEx::GetInstance()->FindItemDef(id);
  const char* text = item ? item->GetIdText() : nullptr;
  return text && std::strcmp(text, "DOG.OB.Dog.HD.BD") == 0;
}

float GetAuthorDeviation(int32_t author) {
  switch (author) {
    case 61: return 0.154f;
    case 62: return 0.146f;
    case 63: return 0.148f;
    case 64: return 0.146f;
    case 65: return 0.202f;
    default: return kNoObDeviation;
  }
}

int32_t FindObSpeciesTable(const char* idText) { return SpeciesObTableOfItem(idText); }
