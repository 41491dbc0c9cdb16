/*
 * Holds a working copy of one exam's rows, fetuses and layout, and presents the rows as text
 * cells. The constructor reads the exam, copies the shared selection and takes the choice from it;
 * later edits touch those copies until Commit writes both back. The handler translates between the
 * ids in a row and the names shown for them, and without an info object it has no rows and refuses
 * edits. Chart data is gathered from the provider anew at each request, so it follows the current
 * row and fetuses.
 */
#include "zivudid/application/report/HGrowCurveInfo.h"

#include <algorithm>

#include "zivudid/application/report/HReportDataManager.h"
#include "zivudid/application/report/HReportDataProvider.h"
#include "zivudid/application/report/HReportGrowthCurve.h"
#include "zivudid/component/measure/HDBInterface.h"
#include "zivudid/component/measure/HGrowCurveSelection.h"
#include "zivudid/component/measure/model/HGestation.h"
#include "zivudid/component/measure/model/HGrowthTables.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HObMeasStudyDef.h"
#include "zivudid/component/patient/HPatientRecord.h"
#include "zivudid/framework/commontool/HTranslate.h"

HGrowCurveInfo::HGrowCurveInfo(std::unique_ptr<HOBReportDataProvider> provider, int32_t fetus, bool patientHasId)
    : m_provider(std::move(provider)), m_patientHasId(patientHasId) {
  // Without a provider the members keep their defaults: no rows and no choosable items.
  if (!m_provider) return;
  if (HDBInterface* db = m_provider->GetDatabase()) db->GetPatientData(&m_exam);
  // The reader refers to the provider without owning it; m_reader is declared after m_provider and
  // is therefore destroyed first.
  m_reader = std::make_unique<HGrowCurveProviderReader>(*m_provider);
  m_selection = SharedGrowthCurveSelection(*m_provider, *m_reader);
  FetusNumberSet drawn = m_selection.GetSelectedFetuses();
  // FetusCount reads m_exam, so the patient data must be loaded by now. In a twin exam a fetus of
  // 0 becomes 1 and 5 becomes 2.
  if (drawn.Add(std::clamp(fetus, 1, FetusCount()))) m_selection.SelectFetuses(drawn, m_reader.get());
  m_items = m_selection.GetItems();
  // Comes after the fetus is added, since a derived choice takes its fetuses and rows from the
  // selection. An earlier choice for the exam is returned as it was made, with its own fetuses.
  m_choice = GrowthCurveChoiceOf(m_exam, m_selection);
}

HGrowCurveInfo::~HGrowCurveInfo() = default;

HDBInterface* HGrowCurveInfo::GetDatabase() const { return m_provider ? m_provider->GetDatabase() : nullptr; }

// The pointer gives write access to the working choice. Rows are not added or removed after
// construction, so it stays valid as long as this object.
HGrowCurveRow* HGrowCurveInfo::Row(int32_t row) {
  if (row < 0 || row >= GetRowCount()) return nullptr;
  return &m_choice.rows[static_cast<size_t>(row)];
}

std::vector<int32_t> HGrowCurveInfo::AuthorsOf(int32_t item) const {
  if (item == kNoGrowthCurveItem) return {};
  // At most one table is offered: the item's default formula, provided growth data exists for it.
  const int32_t table = HObMeasStudyDef().GetDefaultFormula(item);
  if (!FindGrowthTable(table)) return {};
  return {table};
}

std::string HGrowCurveInfo::ItemName(int32_t item) const {
  if (item == kNoGrowthCurveItem) return Translate("None");
  const HBaseMeasItemDefEx* def = HMeasDefManagerEx::Instance().FindItemDef(item);
  return def && def->GetName() ? def->GetName() : std::string();
}

// The result tells whether an added fetus was taken; removing one reports true even if it was not
// selected.
bool HGrowCurveInfo::SelectFetus(int32_t fetus, bool on) {
  if (fetus < 1 || fetus > FetusNumberSet::kCapacity) return false;
  bool done = true;
  if (on) done = m_choice.fetuses.Add(fetus);
  else m_choice.fetuses.Remove(fetus);
  // The rows stay as the user set them; what a row may show follows.
  if (m_reader) {
    m_selection.SelectFetuses(m_choice.fetuses, m_reader.get());
    m_items = m_selection.GetItems();
  }
  return done;
}

// The exam's gestation value serves as the number of fetuses here: 0 counts as one, and a value
// above the capacity as the capacity.
int32_t HGrowCurveInfo::FetusCount() const { return std::clamp(m_exam.gestation, 1, FetusNumberSet::kCapacity); }

void HGrowCurveInfo::SetLayout(int32_t layout) {
  if (layout >= 0 && layout <= 2) m_choice.layout = layout;
}

int32_t HGrowCurveInfo::GestationDays() const { return GestationDaysForSpecies(m_exam.species); }

bool HGrowCurveInfo::FillTrend(int32_t row, HTrendData& out) {
  const HGrowCurveRow* r = Row(row);
  if (!r || !m_provider || r->item == kNoGrowthCurveItem || !FindGrowthTable(r->author)) return false;
  HGrowCurveChartRequest request;
  m_provider->GatherGrowthCurve(r->item, r->author, &m_choice.fetuses, request);
  // A row with no value still shows its table.
  request.itemId = r->item;
  request.tableId = r->author;
  out = GrowthCurveTrend(request);
  // The exam's age is known once any fetus of it was dated.
  HGrowCurveChartRequest all;
  // The null set lifts the limit to the drawn fetuses. If only A is drawn but B is the one dated,
  // gaKnown still becomes true, while B's values stay out of the record.
  if (!out.gaKnown && m_provider->GatherGrowthCurve(r->item, r->author, nullptr, all))
    out.gaKnown = GrowthCurveTrend(all).gaKnown;
  return out.RowCount() > 0;
}

void HGrowCurveInfo::Commit() const {
  // The page's selection goes back to the shared one, which keeps the
  // rows' flags.
  HGrowCurveSelection::GetInstance() = m_selection;
  // Must follow the assignment above: this call puts the edited rows into the shared selection as
  // its curves, and assigning m_selection afterwards would bring the old curves back.
  KeepGrowthCurveChoice(m_choice);
}

// --------------------------------------------------------------- handler

HGrowCurveReportDataHandler::HGrowCurveReportDataHandler(HReportDataManager* manager)
    : HReportDataHandler(manager) {
  if (!manager || !manager->GetDataSource()) return;
  m_info = std::make_unique<HGrowCurveInfo>(manager->CreateGeneralProviderV2(false), manager->GetCurrentFetus(),
                                            GrowthCurvesUsable(manager));
}

HGrowCurveReportDataHandler::~HGrowCurveReportDataHandler() = default;

// The caller's text is left unchanged for a row out of range or an unknown kind.
void HGrowCurveReportDataHandler::GetCellText(int32_t row, int32_t kind, HMeasQualifier*, std::string& text) {
  const HGrowCurveRow* r = m_info ? m_info->Row(row) : nullptr;
  if (!r) return;
  switch (kind) {
    case GROWTH_CELL_ITEM:
      text = m_info->ItemName(r->item);
      break;
    case GROWTH_CELL_AUTHOR:
      if (r->author == kNoGrowthCurveItem) {
        text = Translate("None");
      } else {
        const std::vector<int32_t> authors = m_info->AuthorsOf(r->item);
        // A table the item does not offer leaves the text as it was.
        if (std::find(authors.begin(), authors.end(), r->author) != authors.end()) text = GrowthTableName(r->author);
      }
      break;
    case GROWTH_CELL_PRINT:
      text = r->shown ? "TRUE" : "FALSE";
      break;
    default:
      break;
  }
}

bool HGrowCurveReportDataHandler::SetCellText(int32_t row, int32_t kind, HMeasQualifier*, const std::string& text) {
  HGrowCurveRow* r = m_info ? m_info->Row(row) : nullptr;
  if (!r) return false;
  switch (kind) {
    case GROWTH_CELL_ITEM: {
      // A name that matches nothing leaves the item at 0, and the edit is still accepted. The
      // search runs to the end, so of two items with the same name the later one is taken.
      r->item = 0;
      if (text == Translate("None")) r->item = kNoGrowthCurveItem;
      for (int32_t item : m_info->ChoosableItems())
        if (m_info->ItemName(item) == text) r->item = item;
      if (r->item == kNoGrowthCurveItem) {
        r->author = kNoGrowthCurveItem;
        return true;
      }
      const std::vector<int32_t> authors = m_info->AuthorsOf(r->item);
      // A new item discards the row's former table and print flag: printing goes on if the item
      // has a table, even if the row was off before, and off if it has none.
      r->author = authors.empty() ? kNoGrowthCurveItem : authors.front();
      r->shown = !authors.empty();
      return true;
    }
    case GROWTH_CELL_AUTHOR: {
      // Unlike a change of item, a change of table leaves the print flag alone.
      r->author = 0;
      if (text == Translate("None")) r->author = kNoGrowthCurveItem;
      for (int32_t author : m_info->AuthorsOf(r->item))
        if (GrowthTableName(author) == text) r->author = author;
      return true;
    }
    case GROWTH_CELL_PRINT:
      r->shown = text == "TRUE";
      return true;
    default:
      return false;
  }
}

void HGrowCurveReportDataHandler::GetChoices(int32_t row, int32_t kind, std::vector<std::string>& out) {
  out.clear();
  const HGrowCurveRow* r = m_info ? m_info->Row(row) : nullptr;
  if (!r) return;
  if (kind == GROWTH_CELL_ITEM) {
    for (int32_t item : m_info->ChoosableItems()) out.push_back(m_info->ItemName(item));
    out.push_back(Translate("None"));
  } else if (kind == GROWTH_CELL_AUTHOR) {
    if (r->item == kNoGrowthCurveItem) {
      out.push_back(Translate("None"));
      return;
    }
    // An item without a growth table gives an empty list, not "None".
    for (int32_t author : m_info->AuthorsOf(r->item)) out.push_back(GrowthTableName(author));
  }
}

bool HGrowCurveReportDataHandler::GetCurveData(int32_t row, int32_t kind, HTrendData& out) {
  if (kind != GROWTH_CELL_DATA || !m_info) return false;
  return m_info->FillTrend(row, out);
}

void HGrowCurveReportDataHandler::ApplyRows() {
  if (m_info) m_info->Commit();
}
