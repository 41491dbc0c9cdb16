#pragma once
// The DICOM application as the patient screens reach it: the default and
// named servers of the DICOM presets, an exam or saved files queued to the
// background sender, and the questions about DICOM files. Installed as
// the patient manager's DICOM interface while the DICOM manager lives.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/component/dicom/dicombase/src/Framework/DcmFrmConfig.h"
#include "zivudid/component/patient/HPatientInterfaces.h"

struct HDicomBackgroundTaskParam;
class HWorkListDataLayer;

// The archive's type code of a file chosen to be sent (0 BMP, 1 still, 2
// cine, 14 JPEG, 16 and 17 single- and multi-frame DICOM, 28 unknown).
int32_t SavedFileType(const std::string& path);

class HDicomTaskTreeAppProvider : public HDicomAppInterface {
 public:
  // The help bar's text while a cine is replayed for a send.
  static constexpr const char* kPreparingText = "Preparing DCM File... ";
  // Starts the background sender and installs the provider; Uninstall
  // stops the sender (joined, before the framework ends) and takes the
  // provider away again.
  static void Install();
  static void Uninstall();
  static HDicomTaskTreeAppProvider* Installed();
  // The background services end before the framework: the MPPS sender
  // goes, the commitment worker is asked to stop and joined within the
  // ticks (10 ms each). False while a commitment still runs (the worker
  // stays; ask again later, or abort it).
  static bool FinishBackgroundServices(int32_t waitTicks = 500);
  // The commitment worker stopped at once: what it still holds is dropped.
  static void AbortStorageCommitment();

  bool ReportExamEvent(const HPatientRecord& record, int32_t event) override;
  // The exam's event to the default MPPS servers (a cancelled exam's step
  // asks why first); false without one, without the archive, or when the
  // step was not sent. Nothing is shown.
  static bool SendMppsToDefaultServers(const HPatientRecord& record, int32_t event);
  // The whole exam to the default storage and print servers.
  bool SendExam(const HPatientQueryRecord& query, const char* archiveFolder) override;
  // The exam's stills to the default print servers alone; without one the
  // user is told (when the exam has images) and false.
  bool PrintExamOnDefaultPrinters(const HPatientQueryRecord& query, const char* archiveFolder);
  bool GetDefaultServers(int32_t kind, std::vector<std::string>& servers) override;
  bool SendFilesToServers(int32_t kind, const HPatientQueryRecord& files,
                          const std::vector<std::string>& servers) override;
  bool SendExamsToServers(const std::vector<HPatientQueryRecord>& exams, const std::vector<std::string>& storage,
                          const std::vector<std::string>& print) override;
  bool GetServerNames(int32_t kind, std::vector<std::string>& servers) override;
  bool ExportToMedia(const std::vector<HPatientQueryRecord>& exams, const std::string& target,
                     bool attachViewer) override;
  // The media "server" of an export to the drive of target: the set there
  // is added to; the DICOM configuration folder's pages go with it.
  static DcmFrmDataStruct::DcmRemoteConfig MediaConfig(const std::string& target, bool attachViewer);
  bool ConvertFileToDicom(const HPatientQueryRecord& exam, const std::string& source, const std::string& target,
                          std::string& error, HDicomWriteFailure& failure) override;
  bool IsMultiFrameDicomFile(const char* path) override;
  bool IsAvailable() override { return true; }

  // A new worklist data layer for the worklist dialog, which owns it (see
  // HWorkListDataLayer for the arguments).
  std::unique_ptr<HWorkListDataLayer> CreateWorklistDataLayer(int32_t limit, std::function<void()> ended,
                                                              std::string storeFolder = {});

  // Whether the archive lists an image file of the exam.
  static bool ExamHasFiles(const HPatientQueryRecord& query, const std::string& archiveFolder);
  // Whether the selected exam has a file to send: its chosen files, or
  // else what its archive lists.
  static bool ExamHasFiles(const HPatientQueryRecord& exam);
  // The user is told once when some selected exams have no file; false
  // when none of them has one.
  static bool CheckSelectedExams(const std::vector<HPatientQueryRecord>& exams);
  static constexpr const char* kNoImageFile = "The selected exams have no image file, please select again. ";
  // Said when the exams chosen have files and none of them could be queued
  // (a cine that cannot be replayed fails its exam's send).
  static constexpr const char* kNotQueued = "The selected exams could not be prepared for sending.";

  // The task id of the last send queued (0 when the last ask queued none).
  int32_t LastTaskId() const { return m_lastTask; }

 private:
  // The exam's record and the request's local part, read on the asking
  // thread; false when the exam is not in the archive.
  void AddFiles(const std::vector<std::string>& files, HDicomBackgroundTaskParam& request);
  // clipsLeftOut: only the stills a film can take are kept, and the clips
  // left out are counted there (before any is replayed).
  bool PrepareRequest(const HPatientQueryRecord& query, const std::string& archiveFolder,
                      HDicomBackgroundTaskParam& request, int32_t* clipsLeftOut = nullptr);
  bool SendExamToDefaultServers(const HPatientQueryRecord& query, const char* archiveFolder, bool withStorage);
  // The record's stills into the film being filled for the named print
  // servers; a selection with clips asks first whether its stills go
  // alone. False when no still was taken.
  bool PrintRecord(const HPatientQueryRecord& record, const std::vector<std::string>& servers);
  // Exam by exam to the servers; false when none was queued. sayEmpty:
  // exams that gave no file are told about once.
  bool QueueExams(const std::vector<HPatientQueryRecord>& exams,
                  const std::vector<DcmFrmDataStruct::DcmRemoteConfig>& servers, bool sayEmpty);
  // Queued to the sender, and shown on the task screen as a task tree.
  int32_t QueueWatched(HDicomBackgroundTaskParam request);
  int32_t m_lastTask = 0;
};
