#pragma once
// Send To: exams and chosen files leave the machine as background tasks of
// the common task worker. A send to a folder (hard disk or USB drive) is one
// parent task with a child per exam; the child names the exam's folder under
// the destination ("<last name><ID>\<exam type><date-time>"), asks about
// destination files that exist already, then copies or converts file by
// file, each to a temporary name that takes the final name only when whole.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "zivudid/component/patient/HBurnCDRWModel.h"
#include "zivudid/component/patient/HPatientInterfaces.h"
#include "zivudid/component/patient/HPhotoConvertTool.h"
#include "zivudid/framework/commontool/HDateFormat.h"
#include "zivudid/framework/commontool/tasks/HTaskObject.h"
#include "zivudid/framework/simulator/HRegion.h"
#include "zivudid/peripheral/OpticalDiscFunc/HBurnMng.h"

class HFileConflictPrompt;
class HInfoHandlerStrategy;
class HPatientArchives;

// File type codes of the archive that a send uses.
enum HSendFileType : int32_t {
  SEND_TYPE_BMP = 0,
  SEND_TYPE_SFR = 1,
  SEND_TYPE_MFR = 2,
  SEND_TYPE_JPG = 14,
  SEND_TYPE_DCM = 16,
  SEND_TYPE_DCM_CINE = 17,
  SEND_TYPE_AVI = 23,
  SEND_TYPE_NONE = 28,
  SEND_TYPE_RTF = 41,
  SEND_TYPE_TIF = 42,
};

// Send media: 0 and 1 a folder, 2 a disc, 3 DICOM servers, 4 a printer,
// 5 network storage.
enum HSendMedium : int32_t {
  SEND_MEDIUM_DISK = 0,
  SEND_MEDIUM_USB = 1,
  SEND_MEDIUM_DISC = 2,
  SEND_MEDIUM_DICOM = 3,
  SEND_MEDIUM_PRINTER = 4,
  SEND_MEDIUM_NETWORK = 5,
};

// One exam of a send; an empty file list means the whole exam.
struct HSendToExamItem {
  std::string destination;
  std::string archiveFolder;
  std::string patientId;
  std::string studyId;
  std::string seriesId;
  std::string displayText;
  std::string stagingFolder;
  int32_t patientIndex = 0;
  int32_t studyIndex = 0;
  int32_t examIndex = 0;  // the exam's series index
  int32_t imageCount = 0;
  int32_t clipCount = 0;
  int64_t examDateTime = 0;
  std::vector<std::string> files;
  std::vector<std::string> reportFiles;
  std::string extra[6];

  bool Counts() const { return imageCount + clipCount + static_cast<int32_t>(reportFiles.size()) != 0; }
};

// The answers about existing destination files, shared by the exams of one
// send: asked through the prompt until an All answer or Cancel, which stay.
class HSendToConflictResolver {
 public:
  enum Result : int32_t { kContinue = 0, kStop = 1 };
  // preset: an answer used without asking (-1: none). Without a prompt and
  // without a preset, existing files are left.
  HSendToConflictResolver(HFileConflictPrompt* prompt, int32_t preset);
  // conflicts: the existing destinations; afterwards the entries still
  // non-empty are the files to leave alone.
  Result Resolve(std::vector<std::string>& conflicts);
  // The prompt is asked on the application thread; tests answer it here.
  using Asker = std::function<int32_t(HFileConflictPrompt* prompt, const std::string& path)>;
  static void SetAsker(Asker asker);

 private:
  int32_t Ask(const std::string& path);

  std::mutex m_lock;
  HFileConflictPrompt* m_prompt;
  bool m_ask;
  int32_t m_answer;
};

// The room one exam has on the disc it is sent to: the inserted disc's
// usable bytes measured when the send starts, against what the exam has
// written so far and a reserve the burn itself needs.
class HSendToDiscSpaceMonitor {
 public:
  static constexpr int64_t kReserveBytes = 20971520;
  void Reset(int64_t usableBytes) {
    m_usable = usableBytes;
    m_used = 0;
  }
  // From the inserted disc; no room at all when none answers.
  void ResetFromDisc();
  // Counts the written file; true when the exam no longer fits, when the
  // disc has no room at all, or when the written file is not there.
  bool IsNotEnough(const std::string& writtenPath);
  int64_t GetUsable() const { return m_usable; }
  int64_t GetUsed() const { return m_used; }

 private:
  int64_t m_usable = 0;
  int64_t m_used = 0;
};

// How a send to a printer lays out its pages.
struct HSendToPrinterSettings {
  enum Alignment : int32_t { kTop = 0, kCentral = 1, kAverage = 2, kBottom = 3 };
  // The most pictures one job holds.
  static constexpr int32_t kMaxPerJob = 40;
  std::string serviceName;
  int32_t serviceKind = 0;
  std::string printerName;
  int32_t option1 = 9, option2 = 1;
  // In millimetres; used only when both are above 0.
  int32_t pageWidth = 0, pageHeight = 0;
  int32_t rows = 1, columns = 1;
  // Used only when none is negative.
  int32_t left = 0, right = 0, top = 0, bottom = 0;
  int32_t alignment = kTop;
  int32_t extra[2] = {0, 0};
};

// What a send says of the machine its files come from, as the patient
// application read it at its start: the hospital, the network address, the
// maker and model, the DICOM title and host, the software version, three
// locale settings, whether the exam mode is of the first category, and the
// structured-report kinds.
struct HSendToEquipment {
  std::string institution, machineAddress, manufacturer, modelName, localTitle, localHost, softwareVersion;
  int32_t setting24065 = 0, setting51 = 0, setting23604 = 0;
  bool firstCategoryExamMode = false;
  std::vector<int32_t> reportKinds;
};

// The settings of one send: where it goes, the DICOM servers it reaches,
// the printer it prints on and the machine it comes from.
struct HSendToJobData {
  std::string destination;
  std::vector<std::string> storageServers, printServers;
  HSendToPrinterSettings printer;
  HSendToEquipment equipment;
};

// What every task of a send holds: the job's settings.
class HSendToTaskObject : public HTaskObject {
 public:
  using HTaskObject::HTaskObject;
  void SetJobData(const HSendToJobData& job) { m_jobData = job; }
  const HSendToJobData& GetJobData() const { return m_jobData; }

 protected:
  HSendToJobData m_jobData;
};

// Prints one exam's files as the settings say; false when a job failed. The
// application installs it (the documents and printers are its layer's);
// without one, a send to a printer is not available.
using HSendToPrintJob = bool (*)(const std::vector<std::string>& files, const HSendToPrinterSettings& settings);
void SetSendToPrintJob(HSendToPrintJob job);

// The texts of the file layer's copy errors and of the converters' codes.
const char* SendCopyErrorText(int32_t code);
const char* SendConvertErrorText(int32_t code);

// One exam's part of a send to a folder.
class HSendToDiskImpTaskObject : public HSendToTaskObject {
 public:
  HSendToDiskImpTaskObject(HTaskObject* parent, const HSendToExamItem& item);
  // With a staging folder the files are written there, in the places they
  // take on the disc, for one burn of the whole send.
  void Configure(HSendToConflictResolver* resolver, int32_t singleType, int32_t multiType,
                 const std::string& staging = {});
  // On the application thread, before a send that converts own files to
  // pictures or clips runs: the exam's record as the archive holds it and
  // the overlay with the glyphs of its texts.
  void PrepareOverlay();
  bool IsOverlayPrepared() const { return m_overlay.font != nullptr; }
  // Of an exam onto a disc: its own answers about existing files, and the
  // room it has there (checked after every file).
  void SetConflictResolver(HSendToConflictResolver* resolver) { m_resolver = resolver; }
  void SetSpaceMonitor(HSendToDiscSpaceMonitor* monitor) { m_spaceMonitor = monitor; }
  // Of a send onto a disc: what this exam staged, and where it goes.
  const HBurnList& GetStagedFiles() const { return m_staged; }
  bool Execute() override;
  void OnChildrenDone() override;

  // The lists, after a successful PrepareLists.
  const std::string& GetExamFolder() const { return m_examFolder; }
  const std::string& GetDestination() const { return m_item.destination; }
  const std::vector<std::string>& GetDestinations() const { return m_destinations; }

 protected:
  bool PrepareLists();
  // The exam's files and their destinations in its export folder.
  bool PrepareExamFiles();
  // Copies or converts one pair; false with the failure's text.
  bool SendOne(const std::string& source, const std::string& destination, std::string& error);
  // Writes a file in the destination's format, which is not its own: here
  // by the destination's type, in the tasks of one format by theirs.
  virtual bool Convert(const std::string& source, const std::string& destination, std::string& error);
  // Pictures as BMP, JPEG or TIFF and clips as AVI; or any file as DICOM
  // through the DICOM application's image preparation.
  bool ConvertToPc(const std::string& source, const std::string& destination, std::string& error);
  bool ConvertToDicom(const std::string& source, const std::string& destination, std::string& error);
  bool Fail(const char* text);
  bool CancelIfAsked();
  // The exam held for this send from its first copy to its end.
  bool LockExam();
  void UnlockExam();

  HSendToExamItem m_item;
  // Taken on the application thread when the send is made (PrepareOverlay):
  // the exam's record and the overlay, whose font holds the glyphs of its
  // texts.
  HPatientRecord m_record;
  HPictureOverlayOptions m_overlay;
  HSendToConflictResolver* m_resolver = nullptr;
  HSendToDiscSpaceMonitor* m_spaceMonitor = nullptr;
  int32_t m_singleType = SEND_TYPE_NONE;
  int32_t m_multiType = SEND_TYPE_NONE;
  std::string m_examFolder;
  std::vector<std::string> m_sources, m_destinations;
  std::string m_staging;
  HBurnList m_staged;
  bool m_locked = false;

 private:
  // Where a destination's file is written.
  std::string Where(const std::string& destination) const;
};

// One exam sent in PC formats, or in DICOM.
class HSendToDiskImpConvertToPc : public HSendToDiskImpTaskObject {
 public:
  using HSendToDiskImpTaskObject::HSendToDiskImpTaskObject;

 protected:
  bool Convert(const std::string& source, const std::string& destination, std::string& error) override {
    return ConvertToPc(source, destination, error);
  }
};
class HSendToDiskImpConvertToDcm : public HSendToDiskImpTaskObject {
 public:
  using HSendToDiskImpTaskObject::HSendToDiskImpTaskObject;

 protected:
  bool Convert(const std::string& source, const std::string& destination, std::string& error) override {
    return ConvertToDicom(source, destination, error);
  }
};

// One exam's part of a send to network storage: the item's service (its
// extra texts, in the file handler's order) is connected as drive "z:" for
// the copy and let go after it; the copy is the disk task's.
template <class DiskTask>
class HSendToNetworkTask : public DiskTask {
 public:
  static constexpr const char* kDrive = "z:";
  HSendToNetworkTask(HTaskObject* parent, const HSendToExamItem& item);
  bool Execute() override;
  void OnChildrenDone() override;

 private:
  // One send holds the drive letter from its connection to its release.
  std::unique_lock<std::mutex> m_drive;
  bool m_connected = false;
};
using HSendToNetworkImpTaskObject = HSendToNetworkTask<HSendToDiskImpTaskObject>;
using HSendToNetworkImpConvertToPc = HSendToNetworkTask<HSendToDiskImpConvertToPc>;
using HSendToNetworkImpConvertToDcm = HSendToNetworkTask<HSendToDiskImpConvertToDcm>;

// The parent task of one send to a folder, or to network storage.
// Its exams' tasks convert by each destination's type.
class HSendToDiskTaskObject : public HSendToTaskObject {
 public:
  using ChildMaker = HSendToDiskImpTaskObject* (*)(HTaskObject* parent, const HSendToExamItem& item);
  HSendToDiskTaskObject(const std::vector<HSendToExamItem>& items, HFileConflictPrompt* prompt, int32_t preset,
                        HInfoHandlerStrategy* reporter, bool network = false);
  // Each exam's task made by the maker.
  HSendToDiskTaskObject(const std::vector<HSendToExamItem>& items, HFileConflictPrompt* prompt, int32_t preset,
                        HInfoHandlerStrategy* reporter, ChildMaker maker, bool burnStep = true);
  ~HSendToDiskTaskObject() override;
  // On the application thread: a send that makes pictures or clips of the
  // exams' own files reads each exam's record for their overlay here; one
  // in DICOM or of reports alone does not look the exams up.
  void SetFileTypes(int32_t singleType, int32_t multiType);
  bool Execute() override;
  void OnChildrenDone() override;

 protected:
  // The burn of what the exams staged (a send onto a disc).
  virtual void BurnStaged(HTaskObject* step);
  // The DICOM viewer's files for the disc's root, when DICOM files go.
  void AddViewerFiles(HBurnCDRWModel& model);
  std::string m_folder;
  bool m_disc = false;
  std::string m_staging;
  HSendToConflictResolver m_resolver;
  HPatientArchives* m_archives = nullptr;
  int32_t m_singleType = SEND_TYPE_NONE, m_multiType = SEND_TYPE_NONE;
  std::vector<HSendToDiskImpTaskObject*> m_exams;
};

// A send whose exams all go in one format, to a folder or to network storage.
template <class ExamTask>
class HSendToFormatTask : public HSendToDiskTaskObject {
 public:
  HSendToFormatTask(const std::vector<HSendToExamItem>& items, HFileConflictPrompt* prompt, int32_t preset,
                    HInfoHandlerStrategy* reporter)
      : HSendToDiskTaskObject(items, prompt, preset, reporter, &Make) {}

 private:
  static HSendToDiskImpTaskObject* Make(HTaskObject* parent, const HSendToExamItem& item) {
    return new ExamTask(parent, item);
  }
};
using HSendToDiskConvertToPc = HSendToFormatTask<HSendToDiskImpConvertToPc>;
using HSendToDiskConvertToDcm = HSendToFormatTask<HSendToDiskImpConvertToDcm>;
using HSendToNetworkConvertToPc = HSendToFormatTask<HSendToNetworkImpConvertToPc>;
using HSendToNetworkConvertToDcm = HSendToFormatTask<HSendToNetworkImpConvertToDcm>;

// The disc's burn of a send: once the disc is written, failed or cancelled
// the staging folder goes.
class HSendToBurnCDRWModel : public HBurnCDRWModel {
 public:
  using HBurnCDRWModel::HBurnCDRWModel;
  void SetStagingFolder(const std::string& folder) { m_staging = folder; }
  void OnBurnSucceeded(HInfoHandlerStrategy*) override { DropStaging(); }
  void OnBurnFailed() override { DropStaging(); }
  void OnBurnCanceled() override { DropStaging(); }

 private:
  void DropStaging();
  std::string m_staging;
};

// The burn model an exam's staging task of a disc send hands its files to.
class HSendToCdrwBinding {
 public:
  virtual ~HSendToCdrwBinding() = default;
  void SetBurnModel(HBurnCDRWModel* model) { m_burnModel = model; }

 protected:
  HBurnCDRWModel* m_burnModel = nullptr;
};

// One exam staged for a disc, in PC formats or in DICOM: once it ran
// without failing, its staged files and their places on the disc go to
// the burn model, and it ends with the burn.
template <class Stager>
class HSendToCdrwStager : public Stager, public HSendToCdrwBinding {
 public:
  using Stager::Stager;
  void OnChildrenDone() override;
};
class HSendToCdrwImpConvertPc : public HSendToCdrwStager<HSendToDiskImpConvertToPc> {
 public:
  using HSendToCdrwStager::HSendToCdrwStager;
};
class HSendToCdrwImpConvertDcm : public HSendToCdrwStager<HSendToDiskImpConvertToDcm> {
 public:
  using HSendToCdrwStager::HSendToCdrwStager;
};

// The disc write's progress task of a send, bound to the send's model.
class HSendToCdrwBurnTaskObject : public HDiscBurnStepObject {
 public:
  using HDiscBurnStepObject::HDiscBurnStepObject;
};

// One exam of a send onto a disc, its row in the task list: its staging,
// then the burn's progress task, which follows the disc's write.
class HSendToCdrwStudy : public HSendToTaskObject {
 public:
  HSendToCdrwStudy(HTaskObject* operation, const HSendToExamItem& item, int32_t singleType,
                   HInfoHandlerStrategy* reporter);
  HSendToDiskImpTaskObject* GetStaging() const { return m_staging; }
  // The progress task bound to the send's model (none once the exam failed).
  HSendToCdrwBurnTaskObject* AddBurnTask(HBurnCDRWModel* model, HInfoHandlerStrategy* reporter);
  // At each run of the send: the room measured again on the inserted disc,
  // and the staging bound to it and to the exam's own answers.
  void PrepareStaging();
  const HSendToDiscSpaceMonitor& GetSpaceMonitor() const { return m_spaceMonitor; }

 private:
  HSendToDiskImpTaskObject* m_staging;
  HSendToDiscSpaceMonitor m_spaceMonitor;
  // Nothing is asked while staging: the staging folder is the send's own,
  // and what is already there stays.
  HSendToConflictResolver m_resolver{nullptr, -1};
};

// The parent task of one send onto a disc: every exam staged, then one
// burn of what they staged (with the DICOM viewer when DICOM files go).
class HSendToCdrwOperation : public HSendToDiskTaskObject {
 public:
  HSendToCdrwOperation(const std::vector<HSendToExamItem>& items, HFileConflictPrompt* prompt, int32_t preset,
                       HInfoHandlerStrategy* reporter, int32_t singleType);
  ~HSendToCdrwOperation() override;
  bool Execute() override;
  // The burn, once every exam has run.
  void OnChildrenDone() override;

 private:
  // One study per exam that counts for the send.
  void CreateStudies(const std::vector<HSendToExamItem>& items, int32_t singleType, HInfoHandlerStrategy* reporter);
  // Each study's staging bound to the model, and its burn task.
  void PrepareStudies();
  HSendToBurnCDRWModel m_burnModel;
  std::vector<HSendToCdrwStudy*> m_studies;
  std::vector<HSendToCdrwBurnTaskObject*> m_burnTasks;
};

class HSendToManagerEx {
 public:
  explicit HSendToManagerEx(int32_t medium);

  void SetFileTypes(int32_t singleType, int32_t multiType, int32_t reportType) {
    m_singleType = singleType;
    m_multiType = multiType;
    m_reportType = reportType;
  }
  void SetConflictPrompt(HFileConflictPrompt* prompt) { m_prompt = prompt; }
  void SetPresetAnswer(int32_t answer) { m_preset = answer; }
  void SetDicomServers(const std::vector<std::string>& storage, const std::vector<std::string>& print) {
    m_job.storageServers = storage;
    m_job.printServers = print;
  }
  void SetPrinterSettings(const HSendToPrinterSettings& settings) { m_job.printer = settings; }
  const HSendToJobData& GetJobData() const { return m_job; }
  HSendToJobData& GetJobData() { return m_job; }

  // True when a task was queued (or, with nothing to send, after telling
  // the reporter so). The DICOM servers are reached through the DICOM
  // application's interface; without it a DICOM send is not available.
  bool Send(const std::vector<HSendToExamItem>& items, HInfoHandlerStrategy* reporter);
  bool HasData(const std::vector<HSendToExamItem>& items) const;
  // Writes each item's reports into a folder of its own below the staging
  // folder and lists them in the item; false when one could not be written.
  bool PrepareReports(std::vector<HSendToExamItem>& items) const;
  static constexpr const char* kReportStagingFolder = "D:\\T7\\temporary\\sendtorpt";

 private:
  int32_t m_medium;
  int32_t m_singleType = SEND_TYPE_NONE, m_multiType = SEND_TYPE_NONE, m_reportType = SEND_TYPE_NONE;
  HFileConflictPrompt* m_prompt = nullptr;
  int32_t m_preset = -1;
  HSendToJobData m_job;
  // Medium 4: each exam's chosen files, or all its images, printed here.
  bool PrintItems(const std::vector<HSendToExamItem>& items, HInfoHandlerStrategy* reporter);
};
