#pragma once
// The one object through which the patient screens, the report and
// measurement code and the DICOM dialogs reach the current exam. It owns the
// exam context and the exam-file agent, stamps the operation code on every
// exam transition and refuses transitions while a file is being saved.
// Application thread only.
#include <cstdint>
#include <memory>

#include "src/kernel/HObject.h"
#include "zivudid/component/patient/HExamState.h"

class HInfoHandlerStrategy;
class HPatientArchives;
class HPatientFileAgent;
class HPatientFileSaveStrategy;

// What the patient application read from the configuration for the archive.
struct HPatientStartupSettings {
  std::string patientDataFolder = "D:\\T7\\PATIENTDATA";
  std::string defaultFolder;
  std::string backupFolder;
};

class HPatientManager : public HObject {
 public:
  static HPatientManager* Instance();
  static void ReleaseInstance();
  // Set before the first Instance() (the patient application reads them).
  static HPatientStartupSettings& StartupSettings();

  // Copies the date and time formats again and tells the screens.
  void ApplyDateTimeFormats();

  bool NewExam(HPatientRecord* record, HInfoHandlerStrategy* reporter, HPatientInfoEx* trees, int32_t code);
  // With the quick-exam setting off only the registration page opens.
  bool NewAnonymousExam(HInfoHandlerStrategy* reporter);
  bool NewExamWithId(const char* patientId, HInfoHandlerStrategy* reporter);
  // A new exam under a patient ID made from the current time.
  bool NewExamGeneratedId(HInfoHandlerStrategy* reporter);
  void ReturnToAnonymous(const HPatientRecord& anonymous, HInfoHandlerStrategy* reporter) {
    m_context->ReturnToAnonymous(anonymous, reporter);
  }
  bool ContinueExam(HPatientRecord* record, HInfoHandlerStrategy* reporter);
  bool ResumeExam(HPatientRecord* record, HInfoHandlerStrategy* reporter);
  bool CancelExam(HPatientRecord* record, HInfoHandlerStrategy* reporter);
  bool PauseExam(HPatientRecord* record, HInfoHandlerStrategy* reporter);
  // Refused (false) while a file is being saved; else the pause's own result.
  bool PauseCurrentExam(HInfoHandlerStrategy* reporter);
  bool EndExam(HInfoHandlerStrategy* reporter, int32_t code);
  bool ReviewExam(HPatientRecord* record, HInfoHandlerStrategy* reporter);
  bool UpdateExam(HPatientRecord* record, HInfoHandlerStrategy* reporter);

  HPatientRecord& GetCurrentRecord(HPatientRecord& out);
  // The current record's series part when the exam is in progress; a
  // cleared record otherwise.
  HPatientSeriesRecord& GetActiveRecord(HPatientRecord& out);
  int32_t GetStateId() const { return m_context->GetStateId(); }
  int32_t GetLastOperation() const { return m_context->GetLastOperation(); }
  bool IsObDateOpen();
  // A record not yet dated for pregnancy takes the obstetric dating of the
  // animal's latest earlier exam that has one (a follow-up of the same
  // pregnancy); false when there is none to take.
  static bool FillObDataFromPreviousExam(HPatientArchives* archives, HPatientRecord& record);
  bool SetSeriesMppsUid(int32_t seriesIndex, const char* uid, HInfoHandlerStrategy* reporter) {
    return m_context->SetSeriesMppsUid(seriesIndex, uid, reporter);
  }

  HDBMeasManage* GetMeasDatabase() { return m_context->GetMeasDatabase(); }
  bool StoreMeasRecord(const HMeasValueRecord& record) { return GetMeasDatabase()->StoreRecord(record); }
  bool StoreMeasValue(const HMeasValueRecord& record) { return GetMeasDatabase()->StoreValue(record, true); }
  bool DeleteMeasRecord(int32_t key) { return GetMeasDatabase()->DeleteRecord(key); }
  void UpdateMeasForExam(int32_t argument) { GetMeasDatabase()->UpdateForExam(argument); }
  void StoreExamMeasurements(HInfoHandlerStrategy* reporter) { m_context->StoreExamMeasurements(reporter); }
  // What the open exam holds goes to the archive at once (what a report's
  // OK accepted outlives a crash); false for an anonymous exam or a failed
  // write.
  bool KeepExamMeasurements(HInfoHandlerStrategy* reporter) { return m_context->KeepMeasurements(reporter); }

  bool SaveExamFile(int32_t type, HPatientFileSaveStrategy* strategy, int32_t flags, HInfoHandlerStrategy* reporter);
  bool SaveToTarget(int32_t type, HPatientFileSaveStrategy* strategy, int32_t flags, HInfoHandlerStrategy* reporter);
  bool OpenExamFile(const HPatientQueryRecord& file, HInfoHandlerStrategy* reporter);
  void CloseReviewedFile(bool keepFrozen, HInfoHandlerStrategy* reporter);
  HPatientFileAgent* GetFileAgent() const { return m_agent.get(); }

  const char* GetClassName() const override { return "HPatientManager"; }

 private:
  HPatientManager();
  ~HPatientManager() override;
  void ApplyPatientSettings();
  void CopyFormats();
  // Passes the transition's result on, closing the file the exam left showed.
  bool LeftExam(bool left);
  bool Transition(HPatientRecord* record, bool (HExamContext::*operation)(HPatientRecord&, HInfoHandlerStrategy*),
                  HInfoHandlerStrategy* reporter);

  std::unique_ptr<HExamContext> m_context;
  std::unique_ptr<HPatientFileAgent> m_agent;
};
