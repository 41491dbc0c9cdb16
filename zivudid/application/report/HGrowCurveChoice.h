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

class HOBReportDataProvider;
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

// The growth curves of the exam a report provider reads, as the printed
// report and the growth-curve dialog both take them: the choice made for
// the exam, else a chart for each item the exam measured that has a growth
// table, as the presets keep the charts (see KeptGrowthCurveRows), laid out
// as the kept choice or, without one, the measurement options say.
HGrowCurveChoice GrowthCurveSelectionOf(HOBReportDataProvider& provider);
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
// Each item of the rows gets its fetal-growth flag, in item order: on when
// any of its rows prints. Rows of "None" set nothing.
void StoreGrowthCurveFlags(const std::vector<HGrowCurveRow>& rows);
// The charts of an exam without a choice of its own: those the presets keep
// whose item is among the exam's (or is "None"), in their order, then the
// exam's others as they come; the layout is the presets' then. Without
// charts kept the exam's come as they are and the layout stays.
std::vector<HGrowCurveRow> KeptGrowthCurveRows(const std::vector<HGrowCurveRow>& exams, int32_t& layout);
// Forgets it (a new exam, a test).
void ForgetGrowthCurveChoice();
