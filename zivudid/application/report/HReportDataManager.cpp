#include "zivudid/application/report/HReportDataManager.h"

#include "zivudid/component/measure/HDBInterface.h"
#include "zivudid/component/patient/database/HDBManage.h"
#include "zivudid/component/report/presets/HReportTemplate.h"

namespace {
// The alias the archive's measurement database is attached under while its
// rows are copied.
constexpr const char* kHistoryAlias = "Hist_DB";
}  // namespace

HReportDataManager::HReportDataManager(int32_t patientIndex, int32_t studyIndex, int32_t seriesIndex)
    : m_patientIndex(patientIndex), m_studyIndex(studyIndex), m_seriesIndex(seriesIndex) {}

HReportDataManager::~HReportDataManager() {
  if (m_current && m_current->IsInTransaction()) m_current->Rollback();
  // The interfaces read through the stores: they go first.
  m_source.reset();
  m_history.reset();
  m_backupSource.reset();
  m_backup.reset();
}

void HReportDataManager::SetTemplate(std::unique_ptr<HReportTemplate> current) { m_template = std::move(current); }

HDBInterface* HReportDataManager::OpenCurrentExam(HDBMeasManage* running) {
  m_source.reset();
  m_history.reset();
  m_current = running;
  if (!m_current) return nullptr;
  if (!m_current->IsInTransaction()) {
    if (m_backupPending) {
      PrepareBackupStore();
      m_backupPending = false;
    }
    m_current->BeginTransaction();
  }
  m_source = std::make_unique<HDBInterface>(m_current, -1);
  return m_source.get();
}

HDBManage* HReportDataManager::PrepareBackupStore() {
  MeasPatientInfo info;
  if (m_current) m_current->GetPatientData(info);
  // A new store opens a new in-memory database with an empty table.
  m_backupSource.reset();
  m_backup = std::make_unique<HDBMeasManage>(info, HDBMeasManage::kHistoryTable, nullptr);
  m_backupSource = std::make_unique<HDBInterface>(m_backup.get(), -1);
  return m_backup->GetEngine();
}

bool HReportDataManager::OpenHistoryExam(const std::string& archiveDatabase, int32_t seriesIndex) {
  m_source.reset();
  m_history.reset();
  m_seriesIndex = seriesIndex;
  MeasPatientInfo info;
  info.patientIndex = m_patientIndex;
  info.studyIndex = m_studyIndex;
  info.seriesIndex = seriesIndex;
  auto store = std::make_unique<HDBMeasManage>(info, HDBMeasManage::kHistoryTable, nullptr);
  HDBManage* engine = store->GetEngine();
  // The archive's path is bound, never spliced into the statement.
  if (!engine || engine->Attach(archiveDatabase.c_str(), kHistoryAlias) != 0) return false;
  bool copied = false;
  if (HDBStatement* copy = engine->Prepare(
          "INSERT INTO TempHistTable SELECT * FROM Hist_DB.HistMeasTable WHERE TAG_SeriesIndex = ?;", -1, true)) {
    copied = copy->BindInt(1, seriesIndex) == 0;
    if (copied) {
      copy->Execute();
      copied = copy->IsValid();
    }
    // Finalized before the detach, which an open statement would block.
    copy->Finalize();
    delete copy;
  }
  engine->Detach(kHistoryAlias);
  if (!copied) return false;
  m_history = std::move(store);
  m_source = std::make_unique<HDBInterface>(m_history.get(), -1);
  return true;
}
