#pragma once
// The item trees of report studies, derived from the measurement
// definitions rather than typed in: a study with its items and nested
// studies, and, for a study kept per side or per position, one tree per
// side and position, each named with its side.
#include <cstdint>
#include <map>
#include <vector>

#include "zivudid/component/report/presets/HReportItems.h"

class HBaseMeasItemDefEx;
class HMeasKeyedDef;

// Side (key 2) and position (key 3) values a generated tree is made for.
using HReportItemFilter = std::map<int32_t, int32_t>;

// Whether the definition has each of the filter's keys with the value 1;
// always for an empty filter, never for no definition otherwise.
bool IsMarkedForFilter(const HMeasKeyedDef* def, const HReportItemFilter& filter);
// The filter's entries whose key the definition has as a property.
HReportItemFilter CollectFilterValues(const HMeasKeyedDef& def, const HReportItemFilter& filter);
// Fills the item's subtree from the definition under the filter.
void BuildReportItemTree(HReportItemDataDef* item, const HBaseMeasItemDefEx& def, int32_t flags,
                         const HReportItemFilter& filter);
// One tree of a report study, appended to the caller's list.
void BuildReportStudyItem(const HBaseMeasItemDefEx& study, int32_t flags, std::vector<HReportItemDataDef*>& out);
// A tree per side and position the study is kept for (Right before Left,
// positions 3, 2, 1), or one tree.
void BuildReportStudyItemVariants(const HBaseMeasItemDefEx& study, int32_t flags, std::vector<HReportItemDataDef*>& out);
// The report studies of a package (-1: every package), in id order.
void AppendReportStudyItems(int32_t package, int32_t flags, std::vector<HReportItemDataDef*>& out);
void AppendReportStudyItemVariants(int32_t package, int32_t studyId, int32_t flags,
                                   std::vector<HReportItemDataDef*>& out);
