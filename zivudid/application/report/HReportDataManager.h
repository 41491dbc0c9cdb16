#pragma once
// The data of one exam's report while it is open: the exam's measured values
// (the running exam's own database inside a transaction that only a Save
// commits, or a copy of an earlier exam's rows from its archive), a private
// in-memory store of the values as measured, and the template the report is
// laid out by.
#include <cstdint>
#include <memory>
#include <string>

#include "zivudid/component/measure/HDBMeasManage.h"
#include "zivudid/component/measure/results/HRptPageBuilder.h"

class HDBInterface;
class HPatientArchives;
class HGeneralReportDataProviderV2;
class HGrowCurveInfo;
class HGrowCurveReportDataHandler;
class HPatientRecord;
class HReportDataHandler;
class HReportTemplate;

// The exam's comment as the data source's patient data holds it; nothing
// (text as it was) without a data source.
void GetExamComment(HDBInterface* source, std::string& text);
// The report dialogs ask before they open: a report's growth-curve
// information is built by its growth-curve handler, so nothing is prepared.
class HReportDataManager;
inline bool PrepareGrowthCurve(HReportDataManager*) { return false; }

class HReportDataManager {
 public:
  // The archive holds the exam's patient; it is not owned and may be none
  // for a report of the running exam alone. The running exam's report shows
  // the fetus the measurements are on; any other the first.
  HReportDataManager(HPatientArchives* archives, int32_t patientIndex, int32_t studyIndex, int32_t seriesIndex);
  // Unsaved edits of the running exam are rolled back.
  virtual ~HReportDataManager();
  HReportDataManager(const HReportDataManager&) = delete;
  HReportDataManager& operator=(const HReportDataManager&) = delete;

  // The running exam's store becomes the data source; the first call on a
  // store with no open transaction prepares the backup store and begins one.
  HDBInterface* OpenCurrentExam(HDBMeasManage* running);
  // Copies the rows of one series from the archive's history table into a
  // store of its own, which becomes the data source. False (and no data
  // source) without an archive or when its rows cannot be read.
  bool OpenHistoryExam(int32_t seriesIndex);
  // Writes the earlier exam's copy back over that series' rows in its
  // archive, in one transaction; false (and the archive as it was) without
  // a copy, for a read-only archive, or when the write fails.
  bool SaveHistoryExam();
  // Each call leaves an empty backup store.
  HDBManage* PrepareBackupStore();
  // The handler a report reads and writes through, which the caller owns
  // and deletes before the manager; the running exam's edits stay inside a
  // transaction (begun here when none is open) until the handler commits.
  std::unique_ptr<HReportDataHandler> CreateGeneralHandler();
  // The IMT template's handler, likewise.
  // The IMT worksheet of the opened exam: a row per single measurement;
  // the caller owns it. None without an exam.
  std::unique_ptr<HReportTemplate> CreateIMTWorkSheetTemplate() const;
  std::unique_ptr<HReportDataHandler> CreateIMTHandler();
  // The growth-curve dialog's handler over the exam's values, likewise; it
  // has no rows without a data source.
  std::unique_ptr<HGrowCurveReportDataHandler> CreateGrowCurveHandler();
  // The growth-curve worksheet's provider over the current template (its
  // page data from the template alone, or with the exam's values and the
  // current fetus) and the growth-curve rows of the information given (not
  // owned; none: no rows); null without a data source. The caller owns it
  // and deletes it before the manager and the information.
  std::unique_ptr<HGeneralReportDataProviderV2> CreateGeneralProviderV2(bool templateOnly,
                                                                        HGrowCurveInfo* growth = nullptr);
  // The exam's patient, study and series: the running exam's from the
  // patient manager, an earlier one's from the archive; false when neither
  // holds it.
  bool GetPatientRecord(HPatientRecord& record) const;

  void SetTemplate(std::unique_ptr<HReportTemplate> current);
  // The template of an exam mode (-1: the running exam's) becomes the
  // current one: the template store's copy of the key the exam mode names
  // (else its shipped one, else the store's first), taken from the store's
  // working list where that holds the key. False, and no template, when the
  // store gives none.
  bool SelectTemplateForExamMode(int32_t examMode);
  // The first template of the store's working list whose display name is
  // the text becomes the current one (the IMT template made anew); false,
  // and no template, for none.
  bool CreateReportTemplates(const std::string& displayName);
  // The IMT template is no stored layout: while it is the current one it is
  // made anew from the data source's thickness values (each item carries
  // its values), here, by the opening of an exam and by the choice of a
  // template by name. Nothing happens for another template or without a
  // data source. Whoever holds the current template re-reads it after.
  void RenewIMTTemplate();
  HReportTemplate* GetTemplate() const { return m_template.get(); }
  HDBInterface* GetDataSource() const { return m_source.get(); }
  // The store the data source reads.
  HDBMeasManage* GetDataStore() const { return m_history ? m_history.get() : m_current; }
  HDBMeasManage* GetHistoryStore() const { return m_history.get(); }
  HDBMeasManage* GetBackupStore() const { return m_backup.get(); }
  // The values of the backup store; none before it is prepared.
  HDBInterface* GetBackupSource() const { return m_backupSource.get(); }
  int32_t GetCurrentFetus() const { return m_fetus; }
  // Outside 1..15 the first fetus is taken.
  void SetCurrentFetus(int32_t fetus) { m_fetus = fetus >= 1 && fetus <= 15 ? fetus : 1; }
  int32_t GetSeriesIndex() const { return m_seriesIndex; }
  // The exam's keys in the archive, which its report pages are built with.
  HRptExamKeys GetExamKeys() const { return {m_patientIndex, m_studyIndex, m_seriesIndex}; }
  // The running exam's series when this manager's patient is the running
  // patient (of the current archive, or with no archive given), else 0.
  void ReadCurrentExamSeries();
  int32_t GetRunningSeriesIndex() const { return m_runningSeriesIndex; }
  bool IsRunningExam() const { return m_runningSeriesIndex > 0 && m_seriesIndex == m_runningSeriesIndex; }

 private:
  std::unique_ptr<HReportTemplate> m_template;
  HDBMeasManage* m_current = nullptr;
  std::unique_ptr<HDBMeasManage> m_history;
  std::unique_ptr<HDBInterface> m_source;
  std::unique_ptr<HDBMeasManage> m_backup;
  std::unique_ptr<HDBInterface> m_backupSource;
  bool m_backupPending = true;
  HPatientArchives* m_archives;
  int32_t m_fetus = 1;
  // The earlier exam's status, which its write-back keeps.
  int32_t m_historyStatus = 0;
  int32_t m_patientIndex;
  int32_t m_studyIndex;
  int32_t m_seriesIndex;
  int32_t m_runningSeriesIndex = 0;
  // The age helpers' gestation length before an earlier exam set its
  // species' own; put back when the manager ends (-1: never changed).
  int32_t m_savedGestationDays = -1;
};
