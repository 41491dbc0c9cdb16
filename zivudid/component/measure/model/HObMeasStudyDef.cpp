/*
 * Translates obstetric item ids between two numberings and asks the OB formula store which formula
 * an item uses. Current ids are turned into old ids through one pair table before the store is
 * mailed, except for species items, which are asked under the id given. Answers are not cached
 * here, so each question goes to the store again.
 */
#include "zivudid/component/measure/model/HObMeasStudyDef.h"

#include "src/kernel/HObject.h"
#include "zivudid/component/measure/model/HGACalculator.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/measure/model/HObAuthors.h"
#include "zivudid/component/measure/model/HObFormulaMails.h"
#include "zivudid/framework/commontool/HTranslate.h"

namespace {
struct IdPair {
  int32_t oldId;
  int32_t newId;
};
// Every id occurs once; searched front to back.
const IdPair kIds[] = {
    {30001, 110513}, {30003, 110517}, {30002, 110514}, {30004, 110515}, {30005, 110516}, {30000, 110509},
    {30008, 110532}, {30010, 110526}, {30011, 110518}, {30006, 110519}, {30007, 110520}, {30009, 110521},
    {30012, 110522}, {30015, 110528}, {30016, 110527}, {30017, 110533}, {30045, 110529}, {30046, 110530},
    {30047, 110531}, {30013, 110523}, {30044, 110524}, {30014, 110525}, {30048, 110534}, {30049, 110535},
    {30018, 100211}, {30019, 100212}, {30020, 100213}, {30021, 100214}, {38002, 110563}, {38003, 110565},
    {38004, 110557}, {38005, 110562}, {38000, 100034}, {38032, 112434}, {38033, 112435}, {38034, 112437},
    {38035, 112439}, {38036, 112441}, {30080, 110537}, {38042, 110603}, {38017, 110392}, {38016, 110391},
    {38013, 110373}, {38012, 110372}};

// The store speaks the old ids; an id without an old form has no formula.
bool HasOldForm(int32_t old) { return old >= 30000 && old <= 38043; }

// The answer comes back pointer-wide and the formula getters narrow it to 16 bits, so 65535 would
// read as -1.
intptr_t AskFormulaStore(int32_t mail, int32_t oldId) {
  HObject sender;
  return sender.SendMail(OB_FORMULA_STORE_ID, mail, 0, oldId);
}
}  // namespace

// No current id in the table is also an old id, so converting twice changes nothing: 38000 gives
// 100034, and 100034 stays.
int32_t ConvertToNewMeasId(int32_t oldId) {
  for (const IdPair& p : kIds)
    if (p.oldId == oldId) return p.newId;
  return oldId;
}

int32_t ConvertToOldMeasId(int32_t newId) {
  for (const IdPair& p : kIds)
    if (p.newId == newId) return p.oldId;
  return newId;
}

// Current ids 100211 to 100214 convert to 30018 to 30021 and are refused. 38001 has no pair and is
// recognised only as itself.
bool IsRegularOBItem(int32_t id) {
  const int32_t old = ConvertToOldMeasId(id);
  return !(old == 38001 || (old >= 30018 && old <= 30021));
}

bool IsItemEnabledInPreset(int32_t id) {
  return id == -1 || AskFormulaStore(OB_FORMULA_MAIL_FW_ENABLED, ConvertToOldMeasId(id)) != 0;
}

HObMeasStudyDef::HObMeasStudyDef(int32_t) : m_pool(HMeasPoolDefEx::GetInstance()) {}

const char* HObMeasStudyDef::GetItemNameByOldId(int32_t oldId) const {
  if (oldId == -1) return nullptr;
  const HBaseMeasItemDefEx* item = m_pool->FindItemDef(ConvertToNewMeasId(oldId));
  return item && item->GetName() ? Translate(item->GetName()) : nullptr;
}

void HObMeasStudyDef::GetOBStudyItemIds(std::vector<int32_t>& ids) const { ids = {8046, 8047, 8048, 8049, 8050}; }

int32_t HObMeasStudyDef::GetDefaultFormula(int32_t id) const {
  const HBaseMeasItemDefEx* item = m_pool->FindItemDef(id);
  if (item && item->GetIdText()) {
    const int32_t table = FindObSpeciesTable(item->GetIdText());
    if (table != kNoObAuthor) {
      // A species item dates by its own formula unless the user made one of
      // their tables its default.
      const auto chosen = static_cast<int16_t>(AskFormulaStore(OB_FORMULA_MAIL_GA_FORMULA, id));
      // The range is half open: the id just past the last user table, like any other answer
      // outside it, falls back to the species table.
      return chosen >= kFirstUserObTableId && chosen < kFirstUserObTableId + kUserObTableIds ? chosen : table;
    }
  }
  // An id without a pair, such as 110600, stays above 38043 and gets kNoObAuthor without a mail
  // being sent.
  const int32_t old = ConvertToOldMeasId(id);
  if (!HasOldForm(old)) return kNoObAuthor;
  return static_cast<int16_t>(AskFormulaStore(OB_FORMULA_MAIL_GA_FORMULA, old));
}

// The switchable items 100034 and 112434 are asked as 38000 and 38032. There is no species step
// here, so a species item needs an old form to get an answer.
int32_t HObMeasStudyDef::GetSecondFormula(int32_t id) const {
  const int32_t old = ConvertToOldMeasId(id);
  if (!HasOldForm(old)) return kNoObAuthor;
  return static_cast<int16_t>(AskFormulaStore(OB_FORMULA_MAIL_FW_FORMULA, old));
}
