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
};

// The choice made for the exam; null when none was made for it.
const HGrowCurveChoice* FindGrowthCurveChoice(int32_t patientIndex, int32_t seriesIndex);
// Replaces the choice kept, and the presets' charts and charts per page.
void KeepGrowthCurveChoice(const HGrowCurveChoice& choice);
// The charts of an exam without a choice of its own: those the presets keep
// whose item is among the exam's (or is "None"), in their order, then the
// exam's others as they come; the layout is the presets' then. Without
// charts kept the exam's come as they are and the layout stays.
std::vector<HGrowCurveRow> KeptGrowthCurveRows(const std::vector<HGrowCurveRow>& exams, int32_t& layout);
// Forgets it (a new exam, a test).
void ForgetGrowthCurveChoice();
