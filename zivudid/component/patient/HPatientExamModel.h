#pragma once
// The model behind the Patient List: a flat list of exams, each row holding
// nothing but its series key. What a row shows is read from the archive when
// the view asks for it and kept in a cache keyed by series, so scrolling back
// reads nothing again; the owner's fill routine turns a record into one cell
// per column. Every change reaches the views as the item views' model mails.
#include <cstdint>
#include <map>
#include <unordered_set>
#include <vector>

#include "zivudid/component/patient/HExamListSource.h"
#include "zivudid/framework/widgets/HAbstractModel.h"

class HPatientExamModel : public HAbstractModel {
 public:
  using FillRoutine = void (*)(HStudyListColumn* cell, const HExamNodeData* record);

  // Lists the filter's exams (none: every exam), newest first. The source
  // and the filter stay the caller's.
  HPatientExamModel(HObject* parent, HExamListSource* source, FillRoutine fill, HPatientFilter* filter);
  const char* GetClassName() const override { return "HPatientExamModel"; }

  HModelIndex Index(int32_t row, int32_t column, const HModelIndex& parent) override;
  int32_t RowCount(const HModelIndex& parent) override;
  int32_t ColumnCount(const HModelIndex& parent) override;
  void Data(const HModelIndex& index, HVariant& out, int32_t role) override;
  bool SetData(const HModelIndex& index, const HVariant& value, int32_t role, bool notify) override;
  void HeaderData(HVariant& out, int32_t section, int32_t orientation, int32_t role) override;
  bool SetHeaderData(int32_t section, int32_t orientation, const HVariant& value, int32_t role) override;
  HModelIndex Parent(const HModelIndex& index) override;
  // The row's record is read again when next shown.
  void NotifyIndexChanged(const HModelIndex& index) override { RefreshRow(index); }
  // Empties the list and the cache; the owner lists again.
  void Clear() override { Reset(); }
  // Orders the rows by a source order (-1 descending, 1 ascending) through
  // the database; the views follow the row map. With the owner's table of
  // columns' orders, a view's header asks by its column.
  bool Sort(int32_t kind, int32_t order) override;
  void SetColumnSortKinds(std::vector<int32_t> kinds) { m_sortKinds = std::move(kinds); }

  void RefreshRow(const HModelIndex& index);
  void Reset();
  void NotifyDataChanged(const HModelIndex& topLeft, const HModelIndex& bottomRight) {
    NotifyRangeRemoving(topLeft, bottomRight);
  }
  void SetColumns(HStudyListColumn* cells, int32_t count);
  // Lists again through the filter; the cache stays, the views are not told.
  void SetFilter(HPatientFilter* filter);
  HPatientFilter* GetFilter() const { return m_filter; }
  // Sorts and later listings go through the filter; nothing is listed now
  // (the rows come by AppendRecord).
  void UseFilter(HPatientFilter* filter) { m_filter = filter; }
  // A cached copy, read from the archive on a miss; none only when the
  // source gives no record at all.
  const HExamNodeData* GetRecord(int32_t series);
  const HExamNodeData* GetRecordAt(const HModelIndex& index);
  void RemoveExam(int32_t series);
  // Exams not listed yet among the rows there were go at the end.
  void AppendExams(const std::vector<HExamNodeData>& exams);
  // One row as a read gave it (dates already from the stored count): shown
  // as it is until a refresh reads it again. An exam listed already is kept.
  void AppendRecord(const HExamNodeData& record);
  int32_t RowOfSeries(int32_t series) const;
  int32_t SeriesOfRow(int32_t row) const;
  // Forgets the cached records of the rows; the list stays.
  void DropRows(int32_t first, int32_t count, const HModelIndex& parent, bool notify);
  const std::vector<int32_t>& GetSeriesList() const { return m_series; }

 private:
  bool InBounds(const HModelIndex& index);
  void PublishRows(int32_t mailId, int32_t first, int32_t count);

  std::vector<int32_t> m_series;
  // The series of m_series, so that a row appended is checked at once.
  std::unordered_set<int32_t> m_listed;
  HExamListSource* m_source;
  HPatientFilter* m_filter;
  std::vector<std::vector<HWidgetItemData>> m_header;
  std::map<int32_t, HExamNodeData> m_cache;
  FillRoutine m_fill;
  HStudyListColumn* m_cells = nullptr;
  int32_t m_cellCount = 0;
  std::vector<int32_t> m_sortKinds;
};
