#include "zivudid/component/patient/HPatientExamModel.h"

#include <algorithm>

namespace {
// The index's own item is the row's series key.
void* SeriesItem(int32_t series) { return reinterpret_cast<void*>(static_cast<intptr_t>(series)); }
}  // namespace

HPatientExamModel::HPatientExamModel(HObject* parent, HExamListSource* source, FillRoutine fill,
                                     HPatientFilter* filter)
    : HAbstractModel(parent), m_source(source), m_filter(filter), m_fill(fill) {
  if (m_source) m_series = m_source->QueryByDate(m_filter);
  m_listed.insert(m_series.begin(), m_series.end());
}

HModelIndex HPatientExamModel::Index(int32_t row, int32_t column, const HModelIndex&) {
  return HModelIndex(row, column, this, SeriesItem(SeriesOfRow(row)));
}

int32_t HPatientExamModel::RowCount(const HModelIndex& parent) {
  // Flat: no row has rows of its own.
  return parent.IsValid() ? 0 : static_cast<int32_t>(m_series.size());
}

int32_t HPatientExamModel::ColumnCount(const HModelIndex&) { return static_cast<int32_t>(m_header.size()); }

bool HPatientExamModel::InBounds(const HModelIndex& index) {
  const HModelIndex top;
  return index.IsValid() && index.Row() >= 0 && index.Row() < RowCount(top) && index.Column() >= 0 &&
         index.Column() < ColumnCount(top);
}

void HPatientExamModel::Data(const HModelIndex& index, HVariant& out, int32_t role) {
  if (role != ROLE_DISPLAY || !InBounds(index) || !m_fill || index.Column() >= m_cellCount) return;
  const HExamNodeData* record = GetRecord(SeriesOfRow(index.Row()));
  if (!record) return;
  // One cell serves the whole column: it means something right after the fill.
  HStudyListColumn& cell = m_cells[index.Column()];
  m_fill(&cell, record);
  switch (cell.kind) {
    case HStudyListColumn::kNumber:
    case 2: out.SetInt(cell.number); return;
    case HStudyListColumn::kText: out.SetText(cell.text); return;
    case HStudyListColumn::kDateTime: {
      // As every patient screen writes an exam's date and time.
      if (!cell.date.IsValid()) {
        out.SetText("");
        return;
      }
      char text[96];
      FormatYMDHMS(cell.date.GetYear(), cell.date.GetMonth(), cell.date.GetDay(), cell.time.GetHour(),
                   cell.time.GetMinute(), cell.time.GetSecond(), text, sizeof text);
      out.SetText(text);
      return;
    }
    default: return;
  }
}

bool HPatientExamModel::SetData(const HModelIndex&, const HVariant&, int32_t, bool) { return false; }

void HPatientExamModel::HeaderData(HVariant& out, int32_t section, int32_t, int32_t role) {
  if (section < 0 || section >= static_cast<int32_t>(m_header.size())) return;
  for (const HWidgetItemData& item : m_header[static_cast<size_t>(section)])
    if (item.Role() == role) out = item.Value();
}

bool HPatientExamModel::SetHeaderData(int32_t section, int32_t, const HVariant& value, int32_t role) {
  if (section < 0) return false;
  if (static_cast<size_t>(section) >= m_header.size()) m_header.resize(static_cast<size_t>(section) + 1);
  std::vector<HWidgetItemData>& items = m_header[static_cast<size_t>(section)];
  for (HWidgetItemData& item : items)
    if (item.Role() == role) {
      item.Value() = value;
      return true;
    }
  items.emplace_back(role, value);
  return true;
}

HModelIndex HPatientExamModel::Parent(const HModelIndex&) { return HModelIndex(); }

void HPatientExamModel::RefreshRow(const HModelIndex& index) {
  if (!index.IsValid() || index.Row() < 0 || index.Row() >= RowCount(HModelIndex())) return;
  m_cache.erase(SeriesOfRow(index.Row()));
  HModelIndex copy = index;
  PublishMail(MODEL_INDEX_CHANGED, 0, reinterpret_cast<intptr_t>(&copy));
}

void HPatientExamModel::Reset() {
  m_series.clear();
  m_listed.clear();
  m_cache.clear();
  PublishMail(MODEL_RESET, 0, reinterpret_cast<intptr_t>(this));
}

bool HPatientExamModel::Sort(int32_t kind, int32_t order) {
  if (!m_source) return false;
  // The views are told of the kind they asked for, their own column.
  const int32_t asked = kind;
  if (kind >= 0 && static_cast<size_t>(kind) < m_sortKinds.size()) kind = m_sortKinds[static_cast<size_t>(kind)];
  const std::vector<int32_t> before = m_series;
  m_series = m_source->QuerySorted(m_filter, kind, order);
  m_listed.clear();
  m_listed.insert(m_series.begin(), m_series.end());
  HModelReorderRecord reorder;
  reorder.model = this;
  reorder.rowMap.reserve(before.size());
  for (int32_t series : before) reorder.rowMap.push_back(RowOfSeries(series));
  PublishMail(MODEL_ROWS_REORDERED, 0, reinterpret_cast<intptr_t>(&reorder));
  PublishMail(MODEL_SORTED, static_cast<uint16_t>(asked), reinterpret_cast<intptr_t>(this));
  return true;
}

void HPatientExamModel::SetColumns(HStudyListColumn* cells, int32_t count) {
  m_cells = cells;
  m_cellCount = cells ? std::max(count, 0) : 0;
}

void HPatientExamModel::SetFilter(HPatientFilter* filter) {
  m_filter = filter;
  m_series = m_source ? m_source->QueryByDate(m_filter) : std::vector<int32_t>{};
  m_listed.clear();
  m_listed.insert(m_series.begin(), m_series.end());
}

const HExamNodeData* HPatientExamModel::GetRecord(int32_t series) {
  if (const auto at = m_cache.find(series); at != m_cache.end()) return &at->second;
  if (!m_source) return nullptr;
  return &m_cache.emplace(series, m_source->GetExam(series)).first->second;
}

const HExamNodeData* HPatientExamModel::GetRecordAt(const HModelIndex& index) {
  const HModelIndex top;
  if (index.Row() < 0 || index.Row() >= RowCount(top) || index.Column() < 0 || index.Column() >= ColumnCount(top))
    return nullptr;
  return GetRecord(SeriesOfRow(index.Row()));
}

void HPatientExamModel::PublishRows(int32_t mailId, int32_t first, int32_t count) {
  HModelStructureRecord record;
  record.first = first;
  record.count = count;
  record.model = this;
  PublishMail(mailId, 0, reinterpret_cast<intptr_t>(&record));
}

void HPatientExamModel::RemoveExam(int32_t series) {
  const int32_t row = RowOfSeries(series);
  if (row >= 0) {
    // The views let the row go while it can still be read.
    const int32_t last = std::max(ColumnCount(HModelIndex()) - 1, 0);
    NotifyDataChanged(Index(row, 0, HModelIndex()), Index(row, last, HModelIndex()));
    m_series.erase(m_series.begin() + row);
    m_listed.erase(series);
  }
  m_cache.erase(series);
  if (row >= 0) PublishRows(MODEL_ROWS_REMOVED, row, 1);
}

void HPatientExamModel::AppendExams(const std::vector<HExamNodeData>& exams) {
  const size_t before = m_series.size();
  for (const HExamNodeData& exam : exams)
    if (!m_listed.contains(exam.TAG_SeriesIndex)) m_series.push_back(exam.TAG_SeriesIndex);
  m_listed.insert(m_series.begin() + static_cast<std::ptrdiff_t>(before), m_series.end());
  if (m_series.size() > before)
    PublishRows(MODEL_ROWS_INSERTED, static_cast<int32_t>(before), static_cast<int32_t>(m_series.size() - before));
}

void HPatientExamModel::AppendRecord(const HExamNodeData& record) {
  if (!m_listed.insert(record.TAG_SeriesIndex).second) return;
  m_cache[record.TAG_SeriesIndex] = record;
  m_series.push_back(record.TAG_SeriesIndex);
  const int32_t row = static_cast<int32_t>(m_series.size()) - 1;
  PublishRows(MODEL_ROWS_INSERTED, row, 1);
}

int32_t HPatientExamModel::RowOfSeries(int32_t series) const {
  const auto at = std::find(m_series.begin(), m_series.end(), series);
  return at == m_series.end() ? -1 : static_cast<int32_t>(at - m_series.begin());
}

int32_t HPatientExamModel::SeriesOfRow(int32_t row) const {
  return row >= 0 && row < static_cast<int32_t>(m_series.size()) ? m_series[static_cast<size_t>(row)] : 0;
}

void HPatientExamModel::DropRows(int32_t first, int32_t count, const HModelIndex& parent, bool notify) {
  if (count < 1 || first < 0 || first + count > RowCount(parent)) return;
  for (int32_t row = first + count - 1; row >= first; --row) m_cache.erase(SeriesOfRow(row));
  if (notify) PublishRows(MODEL_ROWS_REMOVED, first, count);
}
