#include "zivudid/component/patient/HPatientStudyListViewMng.h"

#include <algorithm>
#include <set>

#include "zivudid/component/patient/HPatientArchives.h"
#include "zivudid/component/patient/HPatientArchivesAccess.h"
#include "zivudid/component/patient/HPatientTransfer.h"
#include "zivudid/component/patient/database/HPatientTables.h"
#include "zivudid/framework/widgets/HItemSelectionModel.h"
#include "zivudid/framework/widgets/HNewTreeView.h"

HPatientStudyListViewMng::HPatientStudyListViewMng(HObject* parent, HNewTreeView* view,
                                                   HPatientExamModel::FillRoutine fill, HPatientArchivesAccess* access)
    : HPatientStudyViewMng(parent),
      m_view(view),
      m_access(access),
      m_source(std::make_unique<HExamListSource>(access ? access->GetArchives() : nullptr)) {
  m_model = new HPatientExamModel(this, m_source.get(), fill, nullptr);
  if (!m_view) return;
  m_view->SetModel(m_model);
  m_view->SetRootIndex(HModelIndex());
  m_view->SetSelectionMode(kMultipleSelection);
}

HPatientStudyListViewMng::~HPatientStudyListViewMng() {
  // The model goes before the source it reads, and the view forgets it.
  if (m_view && m_view->GetModel() == m_model) m_view->SetModel(nullptr);
  delete m_model;
  m_model = nullptr;
}

void HPatientStudyListViewMng::SetColumns(HStudyListColumn* cells, int32_t count) {
  GroupColumns(cells, count, m_groups);
  m_model->SetColumns(cells, count);
}

void HPatientStudyListViewMng::GroupColumns(const HStudyListColumn* cells, int32_t count,
                                            std::vector<int32_t> (&groups)[kColumnGroups]) {
  for (auto& g : groups) g.clear();
  for (int32_t c = 0; cells && c < count; ++c) {
    const HStudyListColumn& cell = cells[c];
    if (!cell.grouped) continue;
    if (cell.patientLevel)
      groups[kPatientGroup].push_back(c);
    else if (cell.studyLevel)
      groups[kAgeGroup].push_back(c);
    else if (cell.seriesLevel)
      groups[kExamGroup].push_back(c);
  }
}

void HPatientStudyListViewMng::FollowArchive() {
  m_source->SetArchives(m_access ? m_access->GetArchives() : nullptr);
}

void HPatientStudyListViewMng::SetFilter(HPatientFilter* filter, int32_t seriesToSelect) {
  FollowArchive();
  if (m_view && m_view->GetSelectionModel()) m_view->GetSelectionModel()->Select(HModelIndex(), SelClear);
  // The filter's exams, newest first, are handed to the list row by row.
  m_model->UseFilter(filter);
  HOutputToListView output(this);
  output.GetProperties()->AddOrderByDesc("TAG_SeriesDateTime");
  if (HPatientArchives* archives = m_access ? m_access->GetArchives() : nullptr) {
    archives->QueryInto(filter, &output, -1);
  } else {
    BeginOutput();
    EndOutput();
  }
  if (!m_view) return;
  m_view->SetRootIndex(HModelIndex());
  const int32_t row = m_model->RowOfSeries(seriesToSelect);
  if (seriesToSelect == 0 || row < 0) return;
  SelectRow(row, true);
  const int32_t rowHeight = m_view->GetVLineStep();
  const int32_t y = row * rowHeight - m_view->GetHeight() / 2;
  const int32_t limit = GetRowCount() * rowHeight - m_view->GetHeight();
  if (y > 0 && limit > 0) m_view->SetVScrollOffset(std::min(y, limit), true);
}

namespace {
// The rows of the chosen cells, each once, in the order the view shows them.
std::vector<HModelIndex> OnePerRow(const std::vector<HModelIndex>& cells) {
  std::vector<HModelIndex> rows;
  std::set<int32_t> seen;
  for (const HModelIndex& index : cells)
    if (seen.insert(index.Row()).second) rows.push_back(index);
  return rows;
}
}  // namespace

bool HPatientStudyListViewMng::GetCurrentExam(HExamNodeData& out) {
  out.TAG_PatientIndex = out.TAG_StudyIndex = out.TAG_SeriesIndex = 0;
  out.TAG_ExamType = HExamNodeData::kNoExamType;
  out.TAG_ExamMode = -1;
  out.TAG_ImageNumber = out.TAG_ClipNumber = 0;
  if (!m_view || GetSelectedRowCount() != 1) return false;
  const std::vector<HModelIndex> rows = OnePerRow(m_view->SelectedRows(true));
  const HExamNodeData* record = rows.empty() ? nullptr : m_model->GetRecordAt(rows.front());
  if (!record) return false;
  out = *record;
  return true;
}

int32_t HPatientStudyListViewMng::GetSelectedExams(HExamSelection& out) {
  out.exams.clear();
  out.patient = out.study = out.series = 0;
  if (!m_view) return 0;
  for (const HModelIndex& index : OnePerRow(m_view->SelectedRows(true)))
    if (const HExamNodeData* record = m_model->GetRecordAt(index)) out.exams.push_back(record);
  if (out.exams.empty()) return 0;
  HExamNodeData current;
  GetCurrentExam(current);
  out.patient = current.TAG_PatientIndex;
  out.study = current.TAG_StudyIndex;
  out.series = current.TAG_SeriesIndex;
  if (out.patient == 0 || out.study == 0 || out.series == 0) {
    out.patient = out.exams.front()->TAG_PatientIndex;
    out.study = out.exams.front()->TAG_StudyIndex;
    out.series = out.exams.front()->TAG_SeriesIndex;
  }
  return static_cast<int32_t>(out.exams.size());
}

void HPatientStudyListViewMng::GetSelectedExamData(HPatientTransRequest& request) {
  if (!m_view) return;
  for (const HModelIndex& index : OnePerRow(m_view->SelectedRows(true)))
    if (const HExamNodeData* record = m_model->GetRecordAt(index)) request.exams.push_back(*record);
}

std::vector<int32_t> HPatientStudyListViewMng::SelectedSeries() {
  std::vector<int32_t> out;
  if (!m_view) return out;
  std::vector<int32_t> rows;
  for (const HModelIndex& index : m_view->SelectedRows(true)) rows.push_back(index.Row());
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  for (int32_t row : rows)
    if (const int32_t series = m_model->SeriesOfRow(row); series != 0) out.push_back(series);
  return out;
}

bool HPatientStudyListViewMng::IsSeriesSelected(int32_t series) {
  if (series == 0) return false;
  const std::vector<int32_t> chosen = SelectedSeries();
  return std::find(chosen.begin(), chosen.end(), series) != chosen.end();
}

bool HPatientStudyListViewMng::IsSeriesIdSelected(const std::string& seriesId) {
  for (int32_t series : SelectedSeries())
    if (const HExamNodeData* record = m_model->GetRecord(series); record && record->TAG_SeriesID == seriesId)
      return true;
  return false;
}

void HPatientStudyListViewMng::SelectByStudyId(const std::string& studyId) {
  for (int32_t row = 0; row < GetRowCount(); ++row)
    if (const HExamNodeData* record = m_model->GetRecord(m_model->SeriesOfRow(row));
        record && record->TAG_StudyID == studyId) {
      SelectRow(row, true);
      return;
    }
}

void HPatientStudyListViewMng::UpdateRecord(const HExamNodeData& record) {
  const int32_t first = m_model->RowOfSeries(record.TAG_SeriesIndex);
  if (first < 0) return;
  const HExamNodeData* shown = m_model->GetRecord(record.TAG_SeriesIndex);
  if (!shown) return;
  const HExamNodeData old = *shown;
  const bool names = old.TAG_PatientsFirstName != record.TAG_PatientsFirstName ||
                     old.TAG_PatientsMiName != record.TAG_PatientsMiName ||
                     old.TAG_PatientsLastName != record.TAG_PatientsLastName ||
                     old.TAG_PatientsSex != record.TAG_PatientsSex;
  const bool age =
      old.TAG_PatientsAgeValue != record.TAG_PatientsAgeValue || old.TAG_PatientsAgeUnit != record.TAG_PatientsAgeUnit;
  const bool exam = old.TAG_ImageNumber != record.TAG_ImageNumber || old.TAG_ClipNumber != record.TAG_ClipNumber ||
                    old.TAG_ExamType != record.TAG_ExamType || old.TAG_ExamStatus != record.TAG_ExamStatus ||
                    old.TAG_StoreClientStatus != record.TAG_StoreClientStatus || old.TAG_IsBackedUp != record.TAG_IsBackedUp;
  if (!names && !age && !exam) return;
  for (int32_t row = 0; row < GetRowCount(); ++row) {
    const HExamNodeData* at = m_model->GetRecord(m_model->SeriesOfRow(row));
    if (!at || at->TAG_PatientIndex != old.TAG_PatientIndex) continue;
    // Read before the refresh drops the record.
    const int32_t study = at->TAG_StudyIndex, series = at->TAG_SeriesIndex;
    if (names || (age && study == old.TAG_StudyIndex) || (exam && series == old.TAG_SeriesIndex)) RefreshRow(row);
  }
}

void HPatientStudyListViewMng::SelectAll(bool select) {
  if (m_view) m_view->SelectAll(select);
}

void HPatientStudyListViewMng::SelectRow(int32_t row, bool select) {
  if (!m_view || row < 0 || row >= GetRowCount()) return;
  const HModelIndex index = m_model->Index(row, 0, HModelIndex());
  if (select && m_view->GetSelectionModel())
    m_view->GetSelectionModel()->Select(index, SelClear | SelSelect | SelRows);
  else
    m_view->SetIndexSelected(index, select);
}

void HPatientStudyListViewMng::Relayout(bool repaint) {
  if (!m_view) return;
  m_view->LayoutChildren(-1);
  m_view->ContentChanged();
  if (repaint) m_view->Invalidate();
}

int32_t HPatientStudyListViewMng::GetRowCount() const { return m_view ? m_view->RowCount() : 0; }

int32_t HPatientStudyListViewMng::GetSelectedRowCount() { return m_view ? m_view->SelectedRowCount() : 0; }

void HPatientStudyListViewMng::ResetModel() { m_model->Reset(); }

void HPatientStudyListViewMng::RemoveExam(int32_t series) {
  if (m_view) m_model->RemoveExam(series);
}

void HPatientStudyListViewMng::AppendExams(const std::vector<HExamNodeData>& exams) {
  if (m_view) m_model->AppendExams(exams);
}

void HPatientStudyListViewMng::BeginOutput() { ResetModel(); }

void HPatientStudyListViewMng::OutputRecord(const HExamNodeData& record) { m_model->AppendRecord(record); }

void HPatientStudyListViewMng::EndOutput() { Relayout(true); }

HOutputToListView::HOutputToListView(HPatientStudyListViewMng* list)
    : m_list(list), m_reader(PatientBrowserColumns(), kPatientBrowserColumnCount, &m_row) {
  m_reader.SetOwnCursor(true);
  m_reader.SetCachedSelect(&PatientBrowserKind().select);
}

void HOutputToListView::AddRow() {
  m_row.UpdateDateFromMs();
  m_list->OutputRecord(m_row);
}

void HPatientStudyListViewMng::RefreshRow(int32_t row) {
  const HModelIndex index = m_model->Index(row, 0, HModelIndex());
  m_model->RefreshRow(index);
  if (m_view) m_view->RepaintRow(row);
}
