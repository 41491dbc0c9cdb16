#pragma once
// Files saved into the current exam: the agent makes sure there is an exam
// to save into, lets a save strategy write the file into the exam's series
// folder and registers it as an exam-file row; it also shows a stored file
// (reviewing that file's exam when needed) and closes it again.
#include <cstdint>
#include <memory>
#include <string>

#include "src/kernel/HObject.h"
#include "zivudid/component/patient/HPatientRecord.h"

// Published when a patient file has been saved.
constexpr int32_t PATIENT_MAIL_FILE_SAVED = 25869;

class HInfoHandlerStrategy;
class HPatientFileSaveStrategy;

// Filled by the agent, completed by the strategy.
struct HExamFileRequest {
  std::string archiveFolder;
  int32_t patientIndex = 0;
  int32_t studyIndex = 0;
  int32_t seriesIndex = 0;
  // The series folder on entry, the written file on return.
  std::string filePath;
};

// Shows stored files through the handlers of their types.
class HPatientFileManager : public HObject {
 public:
  static constexpr int32_t kNoType = 28;

  bool OpenFile(int32_t type, const char* path);
  bool ShowFileByPath(const char* path);
  void CloseShownFile();
  void ResetDisplay();
  bool IsFileShown() const { return m_fileShown; }
  int32_t GetShownType() const { return m_shownType; }
  void SetRegister(bool registered) { m_register = registered; }
  bool GetRegister() const { return m_register; }

 private:
  // Sends the handler of a type its open (1, with the path) or close (2) mail.
  intptr_t Tell(int32_t type, uint16_t what, const char* path);

  int32_t m_displayState = 2;
  bool m_fileShown = false;
  bool m_register = false;
  int32_t m_shownType = kNoType;
};

class HPatientFileAgent {
 public:
  HPatientFileAgent();
  ~HPatientFileAgent();

  bool SaveExamFile(int32_t type, HPatientFileSaveStrategy* strategy, int32_t flags, HInfoHandlerStrategy* reporter);
  bool SaveToTarget(int32_t type, HPatientFileSaveStrategy* strategy, int32_t flags, HInfoHandlerStrategy* reporter);
  bool OpenExamFile(const HPatientQueryRecord& file, HInfoHandlerStrategy* reporter);
  bool GetExamFilePath(const HPatientQueryRecord& file, std::string& folder, HInfoHandlerStrategy* reporter);
  void CloseReviewedFile(bool keepFrozen, HInfoHandlerStrategy* reporter);
  // The exam whose file was shown has ended or given way to another: the
  // file goes and the picture runs live again, unless the switch is the
  // opening of a file itself.
  void CloseFileOfLeftExam();
  bool IsCurrentExamFile(const HPatientQueryRecord& file) const;
  bool RegisterExamFile(HExamFileRequest& request, int32_t type, HInfoHandlerStrategy* reporter);
  HPatientFileManager* GetFileManager() const { return m_files.get(); }

 private:
  // refused: the save was not to be made now (a dialog open, the
  // application busy, no quick exams), as opposed to failed.
  bool PrepareSaveTarget(HExamFileRequest& request, HPatientFileSaveStrategy* strategy,
                         HInfoHandlerStrategy* reporter, bool& refused);
  bool EnsureExamForSave(HInfoHandlerStrategy* reporter, bool& refused);
  // After a failed save: what the writer left (wrote: the strategy ran),
  // and the exam rows and folders the save made for itself, go; a quick
  // exam it started ends, back to the anonymous exam before it.
  void TakeBackFailedSave(const HExamFileRequest& request, const HPatientRecord& before, bool wrote,
                          HInfoHandlerStrategy* reporter);
  // Steps before the strategy runs; false when the save is refused.
  bool BeginSave(HInfoHandlerStrategy* reporter);

  std::unique_ptr<HPatientFileManager> m_files;
  bool m_openedOtherPicture = false;
  bool m_switchingToOpen = false;
};
