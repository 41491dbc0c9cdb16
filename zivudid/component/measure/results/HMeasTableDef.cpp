/*
 * Builds the column layouts of the report's tables once and hands out pointers to them. The single
 * instance first fills its column arrays with translated titles, then copies each array into a
 * layout of its own. Callers pick a layout by a group's content or by a row's kind, and both ways
 * turn on whether a gestational age row is involved. The same test, applied to neighbouring
 * entries, decides where one table ends and the next begins, so that rows needing different
 * columns do not share a table.
 */
#include "zivudid/component/measure/results/HMeasTableDef.h"

#include <algorithm>

#include "zivudid/component/measure/results/HRptPageData.h"
#include "zivudid/framework/commontool/HTranslate.h"

const HReportColumn* HReportDataFormatDef::FindColumn(int32_t id) const {
  // The first match wins, and the pointer leads into this layout's own list, so it is good only as
  // long as the layout lives.
  for (const HReportColumn& c : *m_columns)
    if (c.id == id) return &c;
  return nullptr;
}

// In the detailed set, REPORT_COLUMN_FIRST starts at 36 + 18 = 54. An id the set lacks runs
// through to 99, the full width, so ask HasColumn first where that matters.
int32_t HReportDataFormatDef::GetColumnOffset(int32_t id) const {
  int32_t offset = 0;
  for (const HReportColumn& c : *m_columns) {
    if (c.id == id) break;
    offset += c.width;
  }
  return offset;
}

// The caller owns the new list; a layout constructed with it takes it over and deletes it.
std::vector<HReportColumn>* HReportDataFormatDef::MakeColumnList(const HReportColumn* columns, int32_t count) {
  auto* list = new std::vector<HReportColumn>();
  for (int32_t i = 0; i < count; ++i) list->push_back(columns[i]);
  return list;
}

namespace {
HMeasTableDef* g_tableDef = nullptr;

// The count comes from the array's type, so a set that gains a column needs no number changed
// here.
template <size_t N>
HReportDataFormatDef* MakeLayout(const HReportColumn (&columns)[N]) {
  return new HReportDataFormatDef(HReportDataFormatDef::MakeColumnList(columns, static_cast<int32_t>(N)));
}
}  // namespace

HMeasTableDef* HMeasTableDef::GetInstance() {
  if (!g_tableDef) g_tableDef = new HMeasTableDef();
  return g_tableDef;
}

// Layout and column pointers handed out earlier die with the instance, so fetch them again
// afterwards. A second call in a row does nothing.
void HMeasTableDef::ReleaseInstance() {
  delete g_tableDef;
  g_tableDef = nullptr;
}

HMeasTableDef::HMeasTableDef() {
  // The order matters: the layouts copy the columns as they stand, so building them first would
  // leave them with default columns and empty titles.
  BuildColumnSets();
  BuildFormatDefs();
}

namespace {
// Both arrays must have the same length or this does not compile, which ties each set below to the
// array size declared in the class.
template <size_t N>
void CopyColumns(HReportColumn (&to)[N], const HReportColumn (&from)[N]) {
  std::copy(from, from + N, to);
}
}  // namespace

// The four column sets, their titles translated in the language now current.
void HMeasTableDef::BuildColumnSets() {
  // Widths are relative to their own set and the totals differ: 99 here, then 61, 75 and 69 for
  // the sets below. Scale by the set's own total, not by 100.
  const HReportColumn detailed[] = {{REPORT_COLUMN_NAME, Translate("Meas Item"), 36},
                                    {REPORT_COLUMN_VALUE, Translate("Value"), 18},
                                    {REPORT_COLUMN_FIRST, Translate("1"), 12},
                                    {REPORT_COLUMN_SECOND, Translate("2"), 12},
                                    {REPORT_COLUMN_THIRD, Translate("3"), 12},
                                    {REPORT_COLUMN_METHOD, Translate("Method"), 9}};
  // This set ends in an untitled REPORT_COLUMN_BLANK; REPORT_COLUMN_GA stands in the short set
  // with GA alone, so HasColumn(REPORT_COLUMN_GA) is false here.
  const HReportColumn detailedWithGa[] = {{REPORT_COLUMN_NAME, Translate("Meas Item"), 15},
                                          {REPORT_COLUMN_VALUE, Translate("Value"), 16},
                                          {REPORT_COLUMN_FIRST, Translate("1"), 6},
                                          {REPORT_COLUMN_SECOND, Translate("2"), 6},
                                          {REPORT_COLUMN_THIRD, Translate("3"), 6},
                                          {REPORT_COLUMN_METHOD, Translate("Method"), 8},
                                          {REPORT_COLUMN_BLANK, "", 4}};
  const HReportColumn shortest[] = {{REPORT_COLUMN_NAME, Translate("Meas Item"), 50},
                                    {REPORT_COLUMN_VALUE, Translate("Value"), 25}};
  const HReportColumn shortWithGa[] = {{REPORT_COLUMN_NAME, Translate("Meas Item"), 32},
                                       {REPORT_COLUMN_VALUE, Translate("Value"), 25},
                                       {REPORT_COLUMN_GA, Translate("GA"), 12}};
  CopyColumns(m_detailedColumns, detailed);
  CopyColumns(m_detailedWithGaColumns, detailedWithGa);
  CopyColumns(m_shortColumns, shortest);
  CopyColumns(m_shortWithGaColumns, shortWithGa);
}

void HMeasTableDef::BuildFormatDefs() {
  m_detailed = MakeLayout(m_detailedColumns);
  m_detailedWithGa = MakeLayout(m_detailedWithGaColumns);
  m_short = MakeLayout(m_shortColumns);
  m_shortWithGa = MakeLayout(m_shortWithGaColumns);
}

HMeasTableDef::~HMeasTableDef() {
  for (HReportDataFormatDef* layout :
       {m_detailed, m_detailedWithGa, m_detailedOfKind6, m_short, m_shortWithGa, m_shortOfKind6})
    delete layout;
}

const HReportDataFormatDef* HMeasTableDef::GetDetailedLayout(const HRptGroupData& group) const {
  return HoldsGaRow(group) ? m_detailedWithGa : m_detailed;
}

const HReportDataFormatDef* HMeasTableDef::GetShortLayout(const HRptGroupData& group) const {
  return HoldsGaRow(group) ? m_shortWithGa : m_short;
}

const HReportDataFormatDef* HMeasTableDef::ForKind(int32_t kind, const HReportDataFormatDef* plain,
                                                   const HReportDataFormatDef* withGa) const {
  switch (kind) {
    case RPT_KIND_MEAS:
    case RPT_KIND_GROUP:
    case RPT_KIND_FETAL: return plain;
    case RPT_KIND_FETAL_GA: return withGa;
    // Callers must test for null here, unlike with the lookups by group, which fall back on the
    // plain layout.
    default: return nullptr;
  }
}

const HReportDataFormatDef* HMeasTableDef::GetDetailedLayoutForKind(int32_t kind) const {
  return ForKind(kind, m_detailed, m_detailedWithGa);
}

const HReportDataFormatDef* HMeasTableDef::GetShortLayoutForKind(int32_t kind) const {
  return ForKind(kind, m_short, m_shortWithGa);
}

bool HoldsGaRow(const HRptGroupData& group) {
  for (const auto& child : group.items) {
    if (child->kind == RPT_KIND_FETAL_GA) return true;
    // The cast relies on the kind: an entry marked RPT_KIND_GROUP must really be an HRptGroupData.
    // An empty group answers false.
    if (child->kind == RPT_KIND_GROUP && HoldsGaRow(static_cast<const HRptGroupData&>(*child))) return true;
  }
  return false;
}

namespace {

bool IsValueRow(int32_t kind) {
  return kind == RPT_KIND_MEAS || kind == RPT_KIND_FETAL_GA || kind == RPT_KIND_FETAL || kind == RPT_KIND_OB_TABLE;
}

// Whether entry x starts a table of its own beside group g (none: no group).
bool GroupRule(const HRptGroupData* g, const HRptItem& x) {
  if (x.kind != RPT_KIND_GROUP) {
    // A group's table takes one kind of loose row: GA rows if the group holds one, plain measured
    // rows if not. A RPT_KIND_FETAL or OB table row matches neither and is split off.
    const int32_t tableKind = g && HoldsGaRow(*g) ? RPT_KIND_FETAL_GA : RPT_KIND_MEAS;
    return x.kind != tableKind;
  }
  const auto& other = static_cast<const HRptGroupData&>(x);
  // A group of another type stays in the table of the group before it, whatever rows it holds.
  if (other.type != RPT_GROUP_MEASURED) return false;
  return !g || HoldsGaRow(*g) != HoldsGaRow(other);
}

}  // namespace

bool NeedsNewTable(const HRptItem* previous, const HRptItem& next) {
  if (!previous) return true;
  if (IsValueRow(previous->kind)) {
    // The roles are swapped so that row and group meet the same test in either order: a plain row
    // before a group holding a GA row splits, a GA row before it does not.
    if (next.kind == RPT_KIND_GROUP) return GroupRule(&static_cast<const HRptGroupData&>(next), *previous);
    return previous->kind != next.kind;
  }
  if (previous->kind == RPT_KIND_GROUP) return GroupRule(&static_cast<const HRptGroupData&>(*previous), next);
  // Entries that are neither value rows nor groups do not break the table after them.
  return false;
}
