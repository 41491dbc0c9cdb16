#pragma once
// What the growth-curve dialog chose for an exam's printed growth curves:
// per chart the item, its growth table and whether it prints, the fetuses
// drawn and the charts per page. One choice is kept for the process, for
// the exam it was made on; its charts and charts per page are also kept in
// the OB formula presets, so that after a restart, or for another exam, the
// charts come as they were last chosen.
#include <cstdint>
#include <vector>

#include "zivudid/component/measure/HFetusNumberSet.h"
#include "zivudid/component/measure/HGrowCurveSelection.h"

class HOBReportDataProvider;
struct MeasPatientInfo;
class HReportDataManager;

// The item and table of the choice "None".
constexpr int32_t kNoGrowthCurveItem = 38039;

struct HGrowCurveRow {
  int32_t item = kNoGrowthCurveItem;
  int32_t author = kNoGrowthCurveItem;
  bool shown = true;
  bool operator==(const HGrowCurveRow&) const = default;
};

struct HGrowCurveChoice {
  int32_t patientIndex = 0;
  int32_t seriesIndex = 0;
  std::vector<HGrowCurveRow> rows;
  // Fetus numbers 1 (A) to 15.
  FetusNumberSet fetuses;
  // 0 one chart a page, 1 two, 2 four.
  int32_t layout = 1;
  // Made in the growth-curve dialog (else derived from the exam and the
  // presets, with no fetus picked).
  bool chosen = false;
};

// The growth-curve selection's reading of the exam a report provider (not
// owned) reads.
class HGrowCurveProviderReader : public HGrowCurveExamReader {
 public:
  explicit HGrowCurveProviderReader(HOBReportDataProvider& provider) : m_provider(provider) {}
  int32_t FetusCount() override;
  std::vector<int32_t> CurrentItems(int32_t fetus) override;
  std::vector<int32_t> EarlierItems(int32_t fetus) override;
  std::vector<int32_t> ReportItems() override;

 private:
  void Read(int32_t fetus);
  HOBReportDataProvider& m_provider;
  // The last fetus read, with its items now and earlier.
  int32_t m_fetus = 0;
  std::vector<int32_t> m_now, m_earlier;
};

// Points the shared selection at the provider's exam and gives a copy of it.
HGrowCurveSelection SharedGrowthCurveSelection(HOBReportDataProvider& provider, HGrowCurveProviderReader& reader);
// The rows of a selection's items: each item's selected table (the growth
// table it is charted on), printing as its curve is drawn.
std::vector<HGrowCurveRow> GrowthCurveRowsOf(const HGrowCurveSelection& selection);

// The growth curves of the exam a report provider reads, as the printed
// report and the growth-curve dialog both take them: the choice made for
// the exam, else a chart for each item the exam measured that has a growth
// table, as the presets keep the charts (see KeptGrowthCurveRows), laid out
// as the kept choice or, without one, the measurement options say.
HGrowCurveChoice GrowthCurveSelectionOf(HOBReportDataProvider& provider);
// The choice made for the exam, else the selection's items and fetuses as
// the presets keep the charts, laid out as the selection says.
HGrowCurveChoice GrowthCurveChoiceOf(const MeasPatientInfo& exam, const HGrowCurveSelection& selection);
// Whether the exam's values may be charted: not for a patient without an
// ID. A report over values with no patient record (none, or a store that is
// not the patient manager's running exam nor an archive's) charts them.
bool GrowthCurvesUsable(const HReportDataManager* manager);

// The choice made for the exam; null when none was made for it.
const HGrowCurveChoice* FindGrowthCurveChoice(int32_t patientIndex, int32_t seriesIndex);
// Replaces the choice kept, and the presets' charts and charts per page;
// each item's print flag becomes its fetal-growth flag in the OB formula
// presets (see StoreGrowthCurveFlags), and the presets are saved.
void KeepGrowthCurveChoice(const HGrowCurveChoice& choice);
// The rows become the shared selection's curves, and each item of them gets
// its fetal-growth flag, in item order: on when any of its rows prints;
// rows of "None" set nothing. The presets are saved.
void StoreGrowthCurveFlags(const std::vector<HGrowCurveRow>& rows);
// The charts of an exam without a choice of its own: those the presets keep
// whose item is among the exam's (or is "None"), in their order, then the
// exam's others as they come; the layout is the presets' then. Without
// charts kept the exam's come as they are and the layout stays.
std::vector<HGrowCurveRow> KeptGrowthCurveRows(const std::vector<HGrowCurveRow>& exams, int32_t& layout);
// Forgets it and the shared selection (a new exam, a test).
void ForgetGrowthCurveChoice();
