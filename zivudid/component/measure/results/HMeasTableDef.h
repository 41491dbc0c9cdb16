#pragma once
// How a report lays out its measurement tables: the column layouts (which
// value each column shows, its title and width), the one set of four layouts
// chosen by whether a gestational age is shown, and when a row or group must
// start a table of its own.
#include <cstdint>
#include <cstddef>
#include <vector>

class HRptItem;
class HRptGroupData;

// Column ids: what a cell shows.
enum HReportColumnId : int32_t {
  REPORT_COLUMN_GA = 4,
  REPORT_COLUMN_BLANK = 5,
  REPORT_COLUMN_FIRST = 11,
  REPORT_COLUMN_SECOND = 12,
  REPORT_COLUMN_THIRD = 13,
  REPORT_COLUMN_VALUE = 17,
  REPORT_COLUMN_NAME = 24,
  REPORT_COLUMN_METHOD = 27,
};

struct HReportColumn {
  int32_t id = 0;
  // A translated text, not owned.
  const char* title = "";
  // Relative: a column's left edge is the sum of the widths before it.
  int32_t width = 0;
};

class HReportDataFormatDef {
 public:
  explicit HReportDataFormatDef(std::vector<HReportColumn>* columns) : m_columns(columns) {}
  virtual ~HReportDataFormatDef() { delete m_columns; }
  HReportDataFormatDef(const HReportDataFormatDef&) = delete;
  HReportDataFormatDef& operator=(const HReportDataFormatDef&) = delete;

  int32_t GetColumnCount() const { return static_cast<int32_t>(m_columns->size()); }
  const HReportColumn& GetColumn(int32_t index) const { return (*m_columns)[static_cast<size_t>(index)]; }
  const HReportColumn* FindColumn(int32_t id) const;
  bool HasColumn(int32_t id) const { return FindColumn(id) != nullptr; }
  // The widths before the first column of that id; the whole width without one.
  int32_t GetColumnOffset(int32_t id) const;

  // A new list of copies of the first `count` columns.
  static std::vector<HReportColumn>* MakeColumnList(const HReportColumn* columns, int32_t count);

 private:
  std::vector<HReportColumn>* m_columns;
};

class HMeasTableDef {
 public:
  static HMeasTableDef* GetInstance();
  // Deletes the instance; the next GetInstance makes a new one (titles in
  // the language of that moment).
  static void ReleaseInstance();
  virtual ~HMeasTableDef();
  HMeasTableDef(const HMeasTableDef&) = delete;
  HMeasTableDef& operator=(const HMeasTableDef&) = delete;

  // The layout with a GA column when the group holds a GA row.
  const HReportDataFormatDef* GetDetailedLayout(const HRptGroupData& group) const;
  const HReportDataFormatDef* GetShortLayout(const HRptGroupData& group) const;
  // By a row's kind: plain values and groups without, GA rows with a GA
  // column; none for OB table entries and any other kind.
  const HReportDataFormatDef* GetDetailedLayoutForKind(int32_t kind) const;
  const HReportDataFormatDef* GetShortLayoutForKind(int32_t kind) const;

 private:
  HMeasTableDef();
  // The four column sets (detailed and short, each with and without GA),
  // then the layouts over them.
  void BuildColumnSets();
  void BuildFormatDefs();
  const HReportDataFormatDef* ForKind(int32_t kind, const HReportDataFormatDef* plain,
                                      const HReportDataFormatDef* withGa) const;

  HReportDataFormatDef* m_detailed = nullptr;
  HReportDataFormatDef* m_detailedWithGa = nullptr;
  HReportDataFormatDef* m_detailedOfKind6 = nullptr;
  HReportDataFormatDef* m_short = nullptr;
  HReportDataFormatDef* m_shortWithGa = nullptr;
  HReportDataFormatDef* m_shortOfKind6 = nullptr;
  HReportColumn m_detailedColumns[6];
  HReportColumn m_detailedWithGaColumns[7];
  HReportColumn m_shortColumns[2];
  HReportColumn m_shortWithGaColumns[3];
};

// A child of kind 3, or a nested group holding one (depth first).
bool HoldsGaRow(const HRptGroupData& group);
// Whether `next` must start a new table after `previous` (none: the first).
bool NeedsNewTable(const HRptItem* previous, const HRptItem& next);
