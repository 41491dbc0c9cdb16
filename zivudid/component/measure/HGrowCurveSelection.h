#pragma once
// Which OB items a growth chart can be drawn for, and each chart's curve:
// the item, the fetal-growth table the OB formula presets give it and
// whether the presets draw it; and how many charts a page of them holds.
#include <cstdint>
#include <vector>

#include "zivudid/component/measure/HFetusNumberSet.h"

struct HGrowCurveItemEntry {
  int32_t oldId;  // the OB formula presets' id
  int32_t newId;  // the measurement item
  const char* shortName;
};

// The human fetal items with a growth standard, then the species' items
// whose growth tables this system ships.
const std::vector<HGrowCurveItemEntry>& GrowthCurveItemList();
bool IsGrowthCurveItem(int32_t newId);

struct HGrowCurveId {
  int32_t itemId = 0;
  int32_t tableId = -1;  // -1: the presets name none
  bool enabled = false;
  bool operator==(const HGrowCurveId&) const = default;
};

// Each item's curve as the OB formula presets keep it, in the items' order.
std::vector<HGrowCurveId> GrowthCurveIdsOf(const std::vector<int32_t>& items);

// The measurement option that lays growth charts out on a page.
constexpr int32_t kGrowthChartLayoutOption = 9;
// 1 two charts a page, 2 four, any other code one.
int32_t ChartsPerPageOfLayout(int32_t code);
// The layout the measurement options give, as 0 (one a page), 1 (two) or
// 2 (four); two a page while nothing answers for them.
int32_t GrowthChartLayoutCode();

class HReportTemplate;

// The ids a report template lists, in its order: groups through their
// children, an operation as its enabled result items.
std::vector<int32_t> GrowthReportOrderOf(const HReportTemplate* reportTemplate);
// The items in a report's order, each once, those of the OB formula
// tables first; none outside the order. With no order known they keep
// their own.
std::vector<int32_t> InGrowthReportOrder(const std::vector<int32_t>& items, const std::vector<int32_t>& order);

// What the selection reads of an exam's values. The reports give it over
// their own store (the running exam's table and the patient's earlier
// exams); the selection keeps no reader past the call it was given to.
class HGrowCurveExamReader {
 public:
  virtual ~HGrowCurveExamReader() = default;
  virtual int32_t FetusCount() = 0;
  // The items fetus n (1 = A) has a value of in the exam itself, and in
  // the patient's earlier exams (never the exam's own).
  virtual std::vector<int32_t> CurrentItems(int32_t fetus) = 0;
  virtual std::vector<int32_t> EarlierItems(int32_t fetus) = 0;
  // The items the report shows, in its order, ahead of its template's.
  virtual std::vector<int32_t> ReportItems() { return {}; }
};

// The growth charts an exam can have: per fetus the chartable items (a
// value now or earlier, on the growth-curve list, in the report template,
// with a growth table) with each one's curve, and the combined items and
// curves of the fetuses picked for a page. One shared instance serves the
// reports and the growth-curve dialog; each takes a copy and picks on it.
class HGrowCurveSelection {
 public:
  static HGrowCurveSelection& GetInstance();

  HGrowCurveSelection() = default;
  HGrowCurveSelection(const HGrowCurveSelection&) = default;
  HGrowCurveSelection& operator=(const HGrowCurveSelection&) = default;

  // Points the selection at an exam (the report's items, then its
  // template's, not owned, order the items; with neither they keep the
  // order the values come in). The lists are rebuilt
  // only when the patient, the fetus count or some fetus's items changed;
  // a rebuild forgets the picked fetuses.
  void SetExam(int32_t patientIndex, int32_t studyIndex, int32_t seriesIndex, int32_t fetus,
               HGrowCurveExamReader& reader, const HReportTemplate* reportTemplate);
  // Picks the fetuses (those from 1 to the fetus count, in the set's
  // order); with a reader the per-fetus lists are read afresh first.
  void SelectFetuses(const FetusNumberSet& fetuses, HGrowCurveExamReader* reader = nullptr);
  FetusNumberSet GetSelectedFetuses() const { return m_selectedFetuses; }
  int32_t GetFetusCount() const { return m_fetusCount; }
  int32_t GetItemCount() const { return static_cast<int32_t>(m_selectedItems.size()); }
  const std::vector<int32_t>& GetItems() const { return m_selectedItems; }
  // Outside the items: an id of no item, not drawn.
  const HGrowCurveId& GetCurveId(int32_t index) const;
  // Fetus n's chartable items and their curves; empty outside the fetuses.
  const std::vector<int32_t>& GetFetusItems(int32_t fetus) const;
  const std::vector<HGrowCurveId>& GetFetusCurves(int32_t fetus) const;
  bool HasCurveItems() const;
  int32_t GetPageLayout() const { return m_pageLayout; }
  void SetPageLayout(int32_t code) { m_pageLayout = code; }
  int32_t GetChartsPerPage() const { return ChartsPerPageOfLayout(m_pageLayout); }
  // A page's edited curves become the selected ones (same items, their
  // flags), as a page hands its choice back.
  void SetCurves(const std::vector<HGrowCurveId>& curves);
  // Each selected item's flag into the OB formula presets (on when any of
  // its curves is), in item order, and the presets are stored.
  void StoreEnabledFlags() const;

 private:
  void Rebuild(HGrowCurveExamReader& reader);
  void ReadReportOrder(HGrowCurveExamReader& reader);
  std::vector<int32_t> ChartableItems(HGrowCurveExamReader& reader, int32_t fetus) const;

  int32_t m_pageLayout = 3;
  int32_t m_fetusNumber = -1;
  int32_t m_studyIndex = 0;
  int32_t m_patientIndex = 0;
  int32_t m_seriesIndex = 0;
  int32_t m_fetusCount = 0;
  bool m_changed = true;
  // The items of the template given with the exam, in its order.
  std::vector<int32_t> m_templateOrder;
  // The report's order of items, as last read.
  std::vector<int32_t> m_reportOrder;
  FetusNumberSet m_selectedFetuses;
  std::vector<int32_t> m_selectedItems;
  std::vector<HGrowCurveId> m_selectedCurves;
  std::vector<std::vector<int32_t>> m_fetusItems;
  std::vector<std::vector<HGrowCurveId>> m_fetusCurves;
};
