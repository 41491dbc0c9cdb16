#pragma once
// The DICOM application as the patient screens reach it: the default and
// named servers of the DICOM presets, an exam or saved files queued to the
// background sender, and the questions about DICOM files. Installed as
// the patient manager's DICOM interface while the DICOM manager lives.
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/component/dicom/dicombase/src/Framework/DcmFrmConfig.h"
#include "zivudid/component/patient/HPatientInterfaces.h"

struct HDicomSendRequest;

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

  bool ReportExamEvent(const HPatientRecord& record, int32_t event) override;
  bool SendExam(const HPatientQueryRecord& query, const char* archiveFolder) override;
  bool GetDefaultServers(int32_t kind, std::vector<std::string>& servers) override;
  bool SendFilesToServers(int32_t kind, const HPatientQueryRecord& files,
                          const std::vector<std::string>& servers) override;
  bool SendExams(const std::vector<HPatientQueryRecord>& exams, const std::vector<std::string>& storage,
                 const std::vector<std::string>& print) override;
  bool GetServerNames(int32_t kind, std::vector<std::string>& servers) override;
  bool ExportExams(const std::vector<HPatientQueryRecord>& exams, const std::string& target,
                   bool attachViewer) override;
  // The media "server" of an export to the drive of target: the set there
  // is added to; the DICOM configuration folder's pages go with it.
  static DcmFrmDataStruct::DcmRemoteConfig MediaConfig(const std::string& target, bool attachViewer);
  bool ConvertFileToDicom(const HPatientQueryRecord& exam, const std::string& source, const std::string& target,
                          std::string& error) override;
  bool IsMultiFrameDicomFile(const char* path) override;
  bool IsAvailable() override { return true; }

  // The task id of the last send queued (0 when the last ask queued none).
  int32_t LastTaskId() const { return m_lastTask; }

 private:
  // The exam's record and the request's local part, read on the asking
  // thread; false when the exam is not in the archive.
  void AddFiles(const std::vector<std::string>& files, HDicomSendRequest& request);
  // clipsLeftOut: only the stills a film can take are kept, and the clips
  // left out are counted there (before any is replayed).
  bool PrepareRequest(const HPatientQueryRecord& query, const std::string& archiveFolder, HDicomSendRequest& request,
                      int32_t* clipsLeftOut = nullptr);
  // The records' stills onto films of the named print servers; a selection
  // with clips asks first whether its stills go alone. A print job of its
  // own (ownFilms) prints each record on films of its own, the last one
  // partly filled if need be; otherwise the stills join the film being
  // filled. False when no still was taken.
  bool PrintRecords(const std::vector<HPatientQueryRecord>& records, const std::vector<std::string>& servers,
                    bool ownFilms);
  // Exam by exam to the servers; false when none was queued.
  bool QueueExams(const std::vector<HPatientQueryRecord>& exams,
                  const std::vector<DcmFrmDataStruct::DcmRemoteConfig>& servers);
  // Queued to the sender, and shown on the task screen as a task tree.
  int32_t QueueWatched(HDicomSendRequest request);
  int32_t m_lastTask = 0;
};
