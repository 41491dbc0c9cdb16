#include "zivudid/component/patient/HPatientArchivesAccess.h"

#include "zivudid/component/patient/HPatientArchives.h"
#include "zivudid/component/patient/HPatientDataUtil.h"
#include "zivudid/component/patient/HPatientTransfer.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HStockDialogs.h"

void HPatientArchivesAccess::Attach(HPatientArchives* archives) {
  if (archives == m_archives) {
    if (archives) HPatientArchivesManager::Instance()->ReleaseArchives(archives);
    return;
  }
  Release();
  m_archives = archives;
  m_default = archives && archives->IsDefaultArchives();
}

void HPatientArchivesAccess::Release() {
  if (m_archives) HPatientArchivesManager::Instance()->ReleaseArchives(m_archives);
  m_archives = nullptr;
  m_default = false;
}

std::string HPatientArchivesAccess::GetFolder() const { return m_archives ? m_archives->GetFolder() : std::string(); }

bool HPatientArchivesAccess::IsReadOnly() const { return !m_archives || m_archives->IsReadOnly(); }

bool HPatientArchivesAccess::HasHistoryData(int32_t series) const {
  if (!m_archives || series < 1) return false;
  if (series == m_archives->GetCurrentSeries()) return true;
  return m_archives->GetExamTable() && m_archives->GetExamTable()->HasHistoryMeasurements(0, series);
}

bool HPatientArchivesAccess::LoadPatient(int32_t patientIndex, HPatientRecord& record) const {
  return m_archives && m_archives->LoadBasic(patientIndex, record);
}

bool HPatientArchivesAccess::LoadPatientRecord(const HExamNodeData& exam, HPatientRecord& record) const {
  return m_archives && m_archives->LoadRecord(exam.TAG_PatientIndex, exam.TAG_StudyIndex, exam.TAG_SeriesIndex, record);
}

bool HPatientArchivesAccess::ReadSeriesRecord(int32_t series, HPatientRecord& record) const {
  return m_archives && m_archives->LoadSeries(series, record);
}

bool HPatientArchivesAccess::GetExamFolderAndFiles(const HExamNodeData& exam, std::string* folder,
                                                   std::vector<std::string>* files,
                                                   std::vector<int32_t>* types) const {
  if (!m_archives) return false;
  HPatientQueryRecord key = MakeQueryRecord(exam, m_archives->GetFolder());
  if (folder && !m_archives->GetSeriesFolder(key, *folder)) return false;
  if (files) {
    files->clear();
    if (types) types->clear();
    m_archives->GetStudyImageFiles(key, *files, types);
  }
  return true;
}

bool HPatientArchivesAccess::AnyExamHasFiles(const std::vector<HExamNodeData>& exams) {
  for (const HExamNodeData& exam : exams)
    if (exam.TAG_ImageNumber > 0 || exam.TAG_ClipNumber > 0) return true;
  return false;
}

bool HPatientArchivesAccess::DeleteFiles(const HExamNodeData& exam, const std::vector<std::string>& paths) const {
  if (!m_archives || paths.empty()) return false;
  return m_archives->DeleteExamFiles(MakeQueryRecord(exam, m_archives->GetFolder()), paths);
}

bool HPatientArchivesAccess::DeleteExams(const std::vector<HExamNodeData>& exams) const {
  HPatientArchives* archives = m_archives;
  if (!archives) return false;
  if (exams.empty()) return true;
  HProgressDlgHolder progress(Translate("Please Wait While Deleting Data!"), static_cast<int32_t>(exams.size()) + 2,
                              nullptr);
  HPatientTransRequest deleted;
  deleted.folder = archives->GetFolder();
  HObject sender;
  // The rest of the program hears of the exams gone in portions, while the
  // box still shows.
  const auto publish = [&] {
    if (deleted.exams.empty()) return;
    sender.PublishMail(PATIENT_MAIL_EXAMS_DELETED, 0, reinterpret_cast<intptr_t>(&deleted));
    deleted.exams.clear();
  };
  bool ok = archives->BeginTransaction();
  UpdateProgressCounter(progress, 1);
  for (size_t i = 0; ok && i < exams.size(); ++i) {
    ok = archives->DeleteExam(MakeQueryRecord(exams[i], archives->GetFolder()));
    if (ok) {
      deleted.exams.push_back(exams[i]);
      if (i > 0 && i % kDeletedPortion == 0) publish();
      // A long deletion commits as it goes, so that a power loss keeps most of it.
      if (i > 0 && i % kDeleteCommitEvery == 0) {
        archives->EndTransaction(true);
        archives->BeginTransaction();
      }
    }
    UpdateProgressCounter(progress, 1);
  }
  publish();
  // What went before a refusal stays gone.
  archives->EndTransaction(true);
  UpdateProgressCounter(progress, 1);
  return ok;
}
