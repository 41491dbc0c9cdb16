#pragma once
// The current exam and its states. The context holds the current exam
// record, the exam's measurement database and the last operation code, and
// lets the current state decide what an exam operation does: which rows and
// measurements are stored, which notices the screens get, what the DICOM
// side is told and which state follows. Application thread only.
#include <cstdint>
#include <memory>

#include "zivudid/component/measure/HDBMeasManage.h"
#include "zivudid/component/patient/HPatientRecord.h"

class HExamContext;
class HInfoHandlerStrategy;

// Exam status values of the series row.
enum HExamStatus : int32_t { EXAM_ENDED = 0, EXAM_PAUSED = 1, EXAM_CANCELLED = 2, EXAM_IN_PROGRESS = 3 };
// Operation codes stamped on each transition.
enum HExamOperation : int32_t {
  EXAM_OP_PAUSE = 1,
  EXAM_OP_CANCEL = 2,
  EXAM_OP_CONTINUE = 3,
  EXAM_OP_RESUME = 4,
  EXAM_OP_NEW = 5,
  EXAM_OP_REVIEW = 6,
  EXAM_OP_END_ASKED = 7,
  EXAM_OP_END_QUIET = 8,
};

// Settings the patient application reads at start-up, and the flags of a
// running save.
struct HExamSettings {
  bool confirmEndExam = false;
  bool sendAtEnd = false;
  bool quickExam = true;
  int32_t defaultSpecies = 0;
  int32_t dateFormat = 0;
  int32_t timeFormat = 0;
  int32_t captureArea[4] = {0, 0, 1368, 768};
};
HExamSettings& GetExamSettings();
// True for the whole of a file save.
bool IsSavingFile();
void SetSavingFile(bool saving);

class HExamState {
 public:
  virtual ~HExamState() = default;
  virtual bool OnEnter(HExamContext& context, const HPatientRecord& record, HInfoHandlerStrategy* reporter) {
    return false;
  }
  virtual bool NewExam(HExamContext& context, HPatientRecord& record, HInfoHandlerStrategy* reporter,
                       HPatientInfoEx* trees) {
    return false;
  }
  virtual bool EndExam(HExamContext& context, HInfoHandlerStrategy* reporter) { return false; }
  virtual bool ContinueExam(HExamContext& context, HPatientRecord& record, HInfoHandlerStrategy* reporter) {
    return false;
  }
  virtual bool ResumeExam(HExamContext& context, HPatientRecord& record, HInfoHandlerStrategy* reporter) {
    return false;
  }
  virtual bool PauseExam(HExamContext& context, HPatientRecord& record, HInfoHandlerStrategy* reporter) {
    return false;
  }
  virtual bool CancelExam(HExamContext& context, HPatientRecord& record, HInfoHandlerStrategy* reporter) {
    return false;
  }
  virtual bool ReviewExam(HExamContext& context, HPatientRecord& record, HInfoHandlerStrategy* reporter) {
    return false;
  }
  virtual bool UpdateExam(HExamContext& context, HPatientRecord& record, HInfoHandlerStrategy* reporter) {
    return false;
  }
  virtual int32_t GetStateId() const { return 0; }
};

class HStateEmpty : public HExamState {
 public:
  static HStateEmpty* Instance();
  bool OnEnter(HExamContext& context, const HPatientRecord& record, HInfoHandlerStrategy* reporter) override;
  bool NewExam(HExamContext& context, HPatientRecord& record, HInfoHandlerStrategy* reporter,
               HPatientInfoEx* trees) override;
  bool EndExam(HExamContext&, HInfoHandlerStrategy*) override { return true; }
  bool ContinueExam(HExamContext& context, HPatientRecord& record, HInfoHandlerStrategy* reporter) override;
  bool ResumeExam(HExamContext& context, HPatientRecord& record, HInfoHandlerStrategy* reporter) override;
  bool PauseExam(HExamContext&, HPatientRecord&, HInfoHandlerStrategy*) override { return true; }
  bool ReviewExam(HExamContext& context, HPatientRecord& record, HInfoHandlerStrategy* reporter) override;
  int32_t GetStateId() const override { return 1; }

 private:
  bool Reopen(HExamContext& context, HPatientRecord& record, HInfoHandlerStrategy* reporter, int32_t status);
};

class HStateAnonymous : public HExamState {
 public:
  static HStateAnonymous* Instance();
  bool OnEnter(HExamContext& context, const HPatientRecord& record, HInfoHandlerStrategy* reporter) override;
  bool NewExam(HExamContext& context, HPatientRecord& record, HInfoHandlerStrategy* reporter,
               HPatientInfoEx* trees) override;
  bool EndExam(HExamContext& context, HInfoHandlerStrategy* reporter) override;
  bool PauseExam(HExamContext&, HPatientRecord&, HInfoHandlerStrategy*) override { return true; }
  bool UpdateExam(HExamContext& context, HPatientRecord& record, HInfoHandlerStrategy* reporter) override;
  int32_t GetStateId() const override { return 2; }
};

class HStateNormal : public HExamState {
 public:
  static HStateNormal* Instance();
  bool OnEnter(HExamContext& context, const HPatientRecord& record, HInfoHandlerStrategy* reporter) override;
  bool EndExam(HExamContext& context, HInfoHandlerStrategy* reporter) override;
  bool PauseExam(HExamContext& context, HPatientRecord& record, HInfoHandlerStrategy* reporter) override;
  bool CancelExam(HExamContext& context, HPatientRecord& record, HInfoHandlerStrategy* reporter) override;
  bool UpdateExam(HExamContext& context, HPatientRecord& record, HInfoHandlerStrategy* reporter) override;
  int32_t GetStateId() const override { return 3; }
};

class HStateReview : public HExamState {
 public:
  static HStateReview* Instance();
  bool OnEnter(HExamContext& context, const HPatientRecord& record, HInfoHandlerStrategy* reporter) override;
  bool EndExam(HExamContext& context, HInfoHandlerStrategy* reporter) override;
  bool PauseExam(HExamContext&, HPatientRecord&, HInfoHandlerStrategy*) override { return true; }
  bool UpdateExam(HExamContext& context, HPatientRecord& record, HInfoHandlerStrategy* reporter) override;
  int32_t GetStateId() const override { return 4; }
};

class HStatePause : public HExamState {
 public:
  static HStatePause* Instance();
  bool OnEnter(HExamContext&, const HPatientRecord&, HInfoHandlerStrategy*) override { return true; }
  bool EndExam(HExamContext& context, HInfoHandlerStrategy* reporter) override;
  int32_t GetStateId() const override { return 5; }
};

class HExamContext {
 public:
  HExamContext();
  ~HExamContext();
  HExamContext(const HExamContext&) = delete;
  HExamContext& operator=(const HExamContext&) = delete;

  bool NewExam(HPatientRecord& record, HInfoHandlerStrategy* reporter, HPatientInfoEx* trees, int32_t code);
  bool ContinueExam(HPatientRecord& record, HInfoHandlerStrategy* reporter);
  bool ResumeExam(HPatientRecord& record, HInfoHandlerStrategy* reporter);
  bool CancelExam(HPatientRecord& record, HInfoHandlerStrategy* reporter);
  // Pauses and then leaves the paused exam (its EndExam).
  bool PauseExam(HPatientRecord& record, HInfoHandlerStrategy* reporter);
  bool ReviewExam(HPatientRecord& record, HInfoHandlerStrategy* reporter);
  bool UpdateExam(HPatientRecord& record, HInfoHandlerStrategy* reporter);
  bool EndExam(HInfoHandlerStrategy* reporter, int32_t code);
  // Back to the anonymous exam that was current before a new one was
  // started and then taken back; the imaging setup stays as it is.
  void ReturnToAnonymous(const HPatientRecord& anonymous, HInfoHandlerStrategy* reporter);

  int32_t GetStateId() const { return m_state->GetStateId(); }
  int32_t GetLastOperation() const { return m_lastOperation; }
  HPatientRecord& GetRecord() { return m_record; }
  HDBMeasManage* GetMeasDatabase() { return m_meas.get(); }
  bool SetSeriesMppsUid(int32_t seriesIndex, const char* uid, HInfoHandlerStrategy* reporter);
  void SaveMeasurementsToHistory(int32_t patientIndex, int32_t studyIndex, int32_t seriesIndex,
                                 HInfoHandlerStrategy* reporter);
  void StoreExamMeasurements(HInfoHandlerStrategy* reporter);
  // The open exam's measurement rows (the report's texts with them) go to
  // the archive now, its status as it stands; false when no stored exam is
  // open (an anonymous one) or the write failed.
  bool KeepMeasurements(HInfoHandlerStrategy* reporter);
  void OnSettingsChanged() {}

  // For the states.
  void SetState(HExamState* state) { m_state = state; }
  // The current exam's record; its species reaches the measurement side.
  void SetRecord(const HPatientRecord& record);
  // A new exam starts: its history table empty, nothing changed yet.
  void OpenExam();

 private:
  void OpenMeasDatabase();
  void ShareSpecies();
  template <class Operation>
  bool Run(int32_t code, bool tellArchive, Operation operation);

  HExamState* m_state;
  HPatientRecord m_record;
  std::unique_ptr<HDBMeasManage> m_meas;
  int32_t m_lastOperation = 0;
};

// --- helpers of the states ---
bool CheckExamInUse(const HPatientRecord& record, HInfoHandlerStrategy* reporter);
void CompleteExamDefaults(HPatientRecord& record);
void FillExamModeAndProbe(HPatientRecord& record);
bool ConfirmEndExam(const HPatientRecord& record, HInfoHandlerStrategy* reporter);
void EnterAnonymousState(HExamContext& context, HInfoHandlerStrategy* reporter);
bool IsExamSetupChanged(const HPatientRecord& record);
void ResolveExamIndexes(HPatientRecord& record, HPatientInfoEx* trees, HInfoHandlerStrategy* reporter);
bool AddExamToArchives(HPatientRecord& record, HInfoHandlerStrategy* reporter, HPatientInfoEx* trees);
bool LoadExamMeasurements(const HPatientRecord& record, HDBMeasManage* database, HInfoHandlerStrategy* reporter);
bool SaveExamMeasurements(const HPatientRecord& record, HDBMeasManage* database, HInfoHandlerStrategy* reporter);
bool StampSeriesDicomInfo(const HPatientRecord& record, HInfoHandlerStrategy* reporter);
void SendExamToStorage(const HPatientRecord& record);
void CopyFromPatientRecord(MeasPatientInfo& block, const HPatientRecord& record);
void CopyToPatientRecord(HPatientRecord& record, const MeasPatientInfo& block);
// The same copies by the names the measurement side's patient accessor
// gives them: the measurement block from a record, a record from the block.
inline void FillMeasPatientInfo(MeasPatientInfo& block, const HPatientRecord& record) {
  CopyFromPatientRecord(block, record);
}
inline void FillArchivePatientInfo(HPatientRecord& record, const MeasPatientInfo& block) {
  CopyToPatientRecord(record, block);
}
