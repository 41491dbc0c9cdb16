/*
 * Builds the list of growth charts an exam can show and keeps the choice made for a page. A reader
 * supplies the items with values per fetus; these are filtered by the fixed item list, put in
 * report order, checked for a growth table and paired with the table and flag the presets hold.
 * SetExam has to run before SelectFetuses, because the fetus count it sets limits which fetuses
 * can be picked. Items and curves are kept as parallel lists, and StoreEnabledFlags carries the
 * page's flags back to the presets.
 */
#include "zivudid/component/measure/HGrowCurveSelection.h"

#include <algorithm>
#include <map>

#include "src/kernel/HObject.h"
#include "zivudid/component/measure/model/HGrowthTables.h"
#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/measure/model/HObAuthors.h"
#include "zivudid/component/measure/model/HObFormulaMails.h"
#include "zivudid/component/measure/model/HObMeasStudyDef.h"
#include "zivudid/component/report/presets/HReportItems.h"
#include "zivudid/component/report/presets/HReportTemplate.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"

// The short name is no key: it is empty for some items, and EFW, CRL, GS, HD and BD occur twice
// under different ids. Look entries up by id.
const std::vector<HGrowCurveItemEntry>& GrowthCurveItemList() {
  static const std::vector<HGrowCurveItemEntry> list = {
      {30000, 110509, "GS"},      {30001, 110513, "CRL"},       {30002, 110514, "BPD"},
      {30004, 110515, "HC"},      {30005, 110516, "AC"},        {30003, 110517, "FL"},
      {30011, 110518, "OFD"},     {30006, 110519, "APAD"},      {30007, 110520, "TAD"},
      {30009, 110521, "FTA"},     {30012, 110522, "THD"},       {30013, 110523, ""},
      {30044, 110524, ""},        {30014, 110525, ""},          {30010, 110526, "HUMERUS"},
      {30016, 110527, "ULNA"},    {30015, 110528, "TIBIA"},     {30045, 110529, "RAD"},
      {30046, 110530, "FIB"},     {30047, 110531, "CLAV"},      {30008, 110532, "TCD, CER"},
      {30017, 110533, ""},        {30048, 110534, ""},          {30049, 110535, ""},
      {30080, 110537, "CIST_MAGNA"}, {38000, 100034, "EFW"},    {38032, 112434, "EFW"},
      {38042, 110603, ""},        {38017, 110392, "MCA_PI"},    {38016, 110391, "MCA_RI"},
      {38013, 110373, "UMB_A_PI"}, {38012, 110372, "UMB_A_RI"},
      // The dog's and the cat's dating items (no older ids: the presets keep
      // them under their own), each with its generated growth table.
      {108937, 108937, "CRL"},    {108942, 108942, "GS"},       {108947, 108947, "HD"},
      {108950, 108950, "BD"},     {108953, 108953, "HD/BD"},    {108972, 108972, "BD"},
      {108974, 108974, "HD"},
  };
  return list;
}

bool IsGrowthCurveItem(int32_t newId) {
  const auto& list = GrowthCurveItemList();
  return std::any_of(list.begin(), list.end(), [&](const HGrowCurveItemEntry& e) { return e.newId == newId; });
}

// The result has one entry per item in the same order, repeats included, so callers can use one
// index for both lists.
std::vector<HGrowCurveId> GrowthCurveIdsOf(const std::vector<int32_t>& items) {
  std::vector<HGrowCurveId> out;
  out.reserve(items.size());
  HMeasPresetInfoAccessor* presets = GetMeasPresetInfoAccessorHolder().Get();
  for (int32_t item : items) {
    HGrowCurveId id;
    id.itemId = item;
    // Without the presets a chart draws, as the presets' own default has it.
    id.enabled = true;
    if (presets) {
      // The presets are asked by the older id, while the curve keeps the new one.
      const int32_t old = ConvertToOldMeasId(item);
      id.tableId = presets->GetObFGAuthor(old);
      id.enabled = presets->IsObFGItemEnabled(old);
    }
    out.push_back(id);
  }
  return out;
}

// Code 0 gives one chart, and so does 3, the value m_pageLayout starts with.
int32_t ChartsPerPageOfLayout(int32_t code) { return code == 1 ? 2 : code == 2 ? 4 : 1; }

int32_t GrowthChartLayoutCode() {
  HMeasPresetInfoAccessor* presets = GetMeasPresetInfoAccessorHolder().Get();
  // Code 1 means two charts a page, so a missing accessor gives a different layout from an option
  // value that is out of range, which falls to 0 below.
  if (!presets) return 1;
  const int32_t code = presets->GetMeasOption(kGrowthChartLayoutOption);
  return code == 1 || code == 2 ? code : 0;
}

namespace {
// Every item of a, then those of b it lacks; a's repeats stay.
std::vector<int32_t> Union(const std::vector<int32_t>& a, const std::vector<int32_t>& b) {
  // The search runs over the growing result, so repeats within b are dropped as well: {1, 1} with
  // {2, 2} gives {1, 1, 2}. With an empty a this removes the repeats of b.
  std::vector<int32_t> out = a;
  for (int32_t item : b)
    if (std::find(out.begin(), out.end(), item) == out.end()) out.push_back(item);
  return out;
}

// The same items, whatever their order.
bool SameItems(const std::vector<int32_t>& a, const std::vector<int32_t>& b) {
  // Looking in one direction is enough when neither list has repeats, as with the lists
  // InGrowthReportOrder makes.
  return a.size() == b.size() &&
         std::all_of(a.begin(), a.end(), [&](int32_t item) { return std::find(b.begin(), b.end(), item) != b.end(); });
}

// The template's items in report order: groups through their children, an
// operation as its enabled result items.
void WalkTemplate(const HReportItemDataDef& def, std::vector<int32_t>& out) {
  // The recursion appends to the one list, so a group's items land at the place where the group
  // stands in the template.
  HMeasPoolDefEx* pool = HMeasPoolDefEx::GetInstance();
  for (int32_t i = 0; i < def.GetChildCount(); ++i) {
    const HReportItemDataDef* child = def.GetChild(i);
    if (child->IsGroup()) {
      WalkTemplate(*child, out);
      continue;
    }
    // A child id that belongs to no measuring operation is taken as an item id itself and goes
    // into the order unchanged.
    auto* op = dynamic_cast<HMeasOpDef*>(pool->FindOpDef(child->GetId()));
    if (!op || !(op->GetType() & MEAS_KIND_MEASURE)) {
      out.push_back(child->GetId());
      continue;
    }
    for (HMeasOpItemIterator it(pool, op, true); it.Next();)
      if (const HBaseMeasItemDefEx* item = it.GetItemDef()) out.push_back(item->GetId());
  }
}

// The getters return references, so an index out of range needs an object that outlives the call;
// these stand in for it.
const std::vector<int32_t> kNoItems;
const std::vector<HGrowCurveId> kNoCurves;
const HGrowCurveId kNoCurve{};
}  // namespace

HGrowCurveSelection& HGrowCurveSelection::GetInstance() {
  static HGrowCurveSelection shared;
  return shared;
}

void HGrowCurveSelection::SetExam(int32_t patientIndex, int32_t studyIndex, int32_t seriesIndex, int32_t fetus,
                                  HGrowCurveExamReader& reader, const HReportTemplate* reportTemplate) {
  // Or-ing keeps a change that is still pending, and the flag starts out true, so the first call
  // rebuilds even for patient index 0. The study and series indexes alone cause no rebuild.
  m_changed = m_changed || patientIndex != m_patientIndex;
  m_patientIndex = patientIndex;
  m_studyIndex = studyIndex;
  m_seriesIndex = seriesIndex;
  m_fetusNumber = fetus;
  // The template is the caller's and may go before a later pick: its order
  // is read now.
  m_templateOrder = GrowthReportOrderOf(reportTemplate);
  // This has to come before the comparison below, since ChartableItems filters and sorts by
  // m_reportOrder.
  ReadReportOrder(reader);
  // Bounds a negative count to 0 and a large one to what a FetusNumberSet can hold.
  const int32_t count = std::clamp(reader.FetusCount(), 0, FetusNumberSet::kCapacity);
  if (count != m_fetusCount) {
    m_fetusCount = count;
    m_changed = true;
  }
  // Stops at the first fetus that differs. The vectors are compared in order, so a changed report
  // order counts as a change too.
  for (int32_t n = 1; !m_changed && n <= m_fetusCount; ++n)
    m_changed = ChartableItems(reader, n) != GetFetusItems(n);
  if (!m_changed) {
    // The presets say nothing when they change: their side of the lists
    // (the layout, each curve's table and flag) is read afresh. A page's
    // flags are the presets' once it stored them.
    m_pageLayout = GrowthChartLayoutCode();
    // Indexing m_fetusCurves by the items' index relies on Rebuild filling both lists in pairs.
    for (size_t i = 0; i < m_fetusItems.size(); ++i) m_fetusCurves[i] = GrowthCurveIdsOf(m_fetusItems[i]);
    m_selectedCurves = GrowthCurveIdsOf(m_selectedItems);
    return;
  }
  // The picks are cleared after a rebuild because they may name fetuses or items the new lists no
  // longer have; the caller has to call SelectFetuses again.
  Rebuild(reader);
  m_selectedFetuses.Clear();
  m_selectedItems.clear();
  m_selectedCurves.clear();
}

void HGrowCurveSelection::Rebuild(HGrowCurveExamReader& reader) {
  m_pageLayout = GrowthChartLayoutCode();
  m_fetusItems.clear();
  m_fetusCurves.clear();
  for (int32_t n = 1; n <= m_fetusCount; ++n) {
    m_fetusItems.push_back(ChartableItems(reader, n));
    m_fetusCurves.push_back(GrowthCurveIdsOf(m_fetusItems.back()));
  }
  // The only place the flag is cleared, so a change noted earlier lasts until the lists have
  // really been rebuilt.
  m_changed = false;
}

std::vector<int32_t> HGrowCurveSelection::ChartableItems(HGrowCurveExamReader& reader, int32_t fetus) const {
  std::vector<int32_t> measured;
  // Current items come before the earlier ones, which shows in the result only while no report
  // order is known.
  for (int32_t item : Union(reader.CurrentItems(fetus), reader.EarlierItems(fetus)))
    if (IsGrowthCurveItem(item)) measured.push_back(item);
  // The table test goes by the study's default formula for the item, not by the table id the
  // presets give the curve.
  const HObMeasStudyDef study;
  std::vector<int32_t> out;
  for (int32_t item : InGrowthReportOrder(measured, m_reportOrder))
    if (HMeasPoolDefEx::GetInstance()->FindItemDef(item) && FindGrowthTable(study.GetDefaultFormula(item)))
      out.push_back(item);
  return out;
}

std::vector<int32_t> GrowthReportOrderOf(const HReportTemplate* reportTemplate) {
  std::vector<int32_t> order;
  // No template, or one without a root, gives an empty order, which InGrowthReportOrder takes as
  // no order known unless the reader lists items itself.
  if (reportTemplate && reportTemplate->GetReportItemRoot()) WalkTemplate(*reportTemplate->GetReportItemRoot(), order);
  return order;
}

// Walks the order and picks the items out of it, so an item the order lacks is dropped. Items {5,
// 7, 5} with order {7, 9, 5, 7} give {7, 5}; with an empty order they give {5, 7}.
std::vector<int32_t> InGrowthReportOrder(const std::vector<int32_t>& items, const std::vector<int32_t>& order) {
  std::vector<int32_t> out;
  if (order.empty()) {
    out = Union({}, items);
  } else {
    for (int32_t id : order)
      if (std::find(items.begin(), items.end(), id) != items.end() && std::find(out.begin(), out.end(), id) == out.end())
        out.push_back(id);
  }
  // The partition has to be stable, or the report order within the two groups would be lost.
  std::stable_partition(out.begin(), out.end(), IsObTableItemId);
  return out;
}

void HGrowCurveSelection::ReadReportOrder(HGrowCurveExamReader& reader) {
  m_reportOrder = reader.ReportItems();
  // An id in both lists does no harm: its first place counts, so the reader's order wins over the
  // template's.
  m_reportOrder.insert(m_reportOrder.end(), m_templateOrder.begin(), m_templateOrder.end());
}

void HGrowCurveSelection::SelectFetuses(const FetusNumberSet& fetuses, HGrowCurveExamReader* reader) {
  if (reader) ReadReportOrder(*reader);
  // Both bounds are tested because the count and the list are separate members, and the body
  // indexes the list by n - 1.
  for (int32_t n = 1; reader && n <= m_fetusCount && n <= static_cast<int32_t>(m_fetusItems.size()); ++n) {
    std::vector<int32_t> items = ChartableItems(*reader, n);
    // Order is ignored here, unlike in SetExam: a list with the same items stays as it is,
    // together with its curves and their flags.
    if (SameItems(m_fetusItems[static_cast<size_t>(n - 1)], items)) continue;
    // The curves are made before the move below, which leaves items without its contents.
    m_fetusCurves[static_cast<size_t>(n - 1)] = GrowthCurveIdsOf(items);
    m_fetusItems[static_cast<size_t>(n - 1)] = std::move(items);
  }
  m_selectedFetuses.ClearToMinusOne();
  for (int32_t i = 0; i < fetuses.Count(); ++i)
    if (fetuses.At(i) >= 1 && fetuses.At(i) <= m_fetusCount) m_selectedFetuses.Add(fetuses.At(i));
  // Copied before m_selectedItems is overwritten, to tell whether the new picks change anything.
  const std::vector<int32_t> previous = m_selectedItems;
  std::vector<int32_t> combined;
  for (int32_t i = 0; i < m_selectedFetuses.Count(); ++i) combined = Union(combined, GetFetusItems(m_selectedFetuses.At(i)));
  m_selectedItems = InGrowthReportOrder(combined, m_reportOrder);
  if (SameItems(previous, m_selectedItems) && m_selectedCurves.size() == m_selectedItems.size()) return;
  // A curve keeps the flag it had on the page, else the fetus lists give it.
  const std::vector<HGrowCurveId> old = std::move(m_selectedCurves);
  // A moved-from vector has no guaranteed contents, so it is emptied before the curves are
  // appended.
  m_selectedCurves.clear();
  for (int32_t item : m_selectedItems) {
    // An item found neither on the page nor in a picked fetus's list keeps this value: no table,
    // not drawn.
    HGrowCurveId found{item, -1, false};
    const auto has = [&](const HGrowCurveId& c) { return c.itemId == item; };
    if (auto at = std::find_if(old.begin(), old.end(), has); at != old.end()) {
      found = *at;
    } else {
      for (int32_t i = 0; i < m_selectedFetuses.Count(); ++i) {
        const std::vector<HGrowCurveId>& curves = GetFetusCurves(m_selectedFetuses.At(i));
        if (auto in = std::find_if(curves.begin(), curves.end(), has); in != curves.end()) {
          found = *in;
          // The first picked fetus that has the item decides its curve.
          break;
        }
      }
    }
    m_selectedCurves.push_back(found);
  }
}

const HGrowCurveId& HGrowCurveSelection::GetCurveId(int32_t index) const {
  // An index out of range gives the default curve: item 0, table -1, not enabled.
  if (index < 0 || index >= static_cast<int32_t>(m_selectedCurves.size())) return kNoCurve;
  return m_selectedCurves[static_cast<size_t>(index)];
}

const std::vector<int32_t>& HGrowCurveSelection::GetFetusItems(int32_t fetus) const {
  // Fetus numbers start at 1, so fetus 1 is at index 0, and 0 or a negative number gives the empty
  // list.
  if (fetus < 1 || fetus > static_cast<int32_t>(m_fetusItems.size())) return kNoItems;
  return m_fetusItems[static_cast<size_t>(fetus - 1)];
}

const std::vector<HGrowCurveId>& HGrowCurveSelection::GetFetusCurves(int32_t fetus) const {
  if (fetus < 1 || fetus > static_cast<int32_t>(m_fetusCurves.size())) return kNoCurves;
  return m_fetusCurves[static_cast<size_t>(fetus - 1)];
}

bool HGrowCurveSelection::HasCurveItems() const {
  // Looks at the lists of all fetuses, whether picked or not.
  return std::any_of(m_fetusItems.begin(), m_fetusItems.end(), [](const auto& items) { return !items.empty(); });
}

void HGrowCurveSelection::SetCurves(const std::vector<HGrowCurveId>& curves) {
  m_selectedCurves = curves;
  // The items are derived again from the curves, so both lists keep the same length and order.
  m_selectedItems.clear();
  for (const HGrowCurveId& curve : curves) m_selectedItems.push_back(curve.itemId);
}

void HGrowCurveSelection::StoreEnabledFlags() const {
  // An item is drawn when any of its curves is.
  std::map<int32_t, bool> flags;
  for (const HGrowCurveId& curve : m_selectedCurves) {
    // emplace leaves an existing entry alone, so a later curve can switch an item on but not off:
    // flags false, true for one item store true.
    const auto [at, added] = flags.emplace(curve.itemId, curve.enabled);
    if (!added && curve.enabled) at->second = true;
  }
  HMeasPresetInfoAccessor* presets = GetMeasPresetInfoAccessorHolder().Get();
  if (!presets) return;
  for (const auto& [item, on] : flags) presets->SetObFGItemEnabled(ConvertToOldMeasId(item), on);
  HObject sender;
  // Sent once, after the loop, so the save request follows the last flag set.
  sender.SendMail(OB_FORMULA_STORE_ID, OB_FORMULA_MAIL_SAVE, 0, 0);
}
