#pragma once
// What the patient manager asks of the parts above it. The patient screens
// implement the manager interface and the file handlers, the DICOM
// application the exam events and sends; each installs its implementation
// at start-up. Until one is installed the defaults below answer: nothing is
// shown or sent, and the answers are those of a system without screens.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/component/patient/HPatientDataUtil.h"
#include "zivudid/framework/commontool/HDateFormat.h"

class HPictureOverlayFont;

class HDBMeasManage;
class HInfoHandlerStrategy;
class HPatientArchives;
class HPatientRecord;
struct HPatientQueryRecord;

// Published when the patient formats change; the application looks at the
// wireless monitor again.
constexpr int32_t PATIENT_MAIL_FORMATS_CHANGED = 1301;
// Published before the user data is deleted (maintenance's Delete User
// Data) and heard as the program's exit: open files close, the patient side
// ends its background copy, the DICOM manager drops its logs at its end.
constexpr int32_t PATIENT_MAIL_USER_DATA_GOES = 805;

// Notices to the screens and questions about the imaging set-up.
class HPatientManagerInterface {
 public:
  virtual ~HPatientManagerInterface() = default;
  // Setup is open: object 870 answers mail 23860 with 1.
  virtual bool IsSetupOpen() { return false; }
  // A modal dialog of the widget toolkit is open.
  virtual bool IsModalDialogOpen() { return false; }
  // Mail 24973 to the imaging system: the imaging is frozen.
  virtual bool IsImagingFrozen() { return false; }
  // Told before an own image or cine file is stored from live imaging.
  virtual void OnLiveImageSave() {}
  // Unfreezes frozen imaging (mail 24972); the imaging system's answer,
  // or false when it was live.
  virtual int32_t UnfreezeImaging() { return 0; }
  // Mail 3177 to the patient application.
  virtual void OpenPatientEntry(int32_t value) {}
  // Mail 3176 to the patient application: the exam's pending DICOM job.
  virtual bool CommitPendingDicom() { return true; }
  // The reports of one fetus (from 1) of the exam, named after the path,
  // from the exam's measurements; the archive holds the exam (none: the
  // current one). The files written are appended to `written`.
  virtual bool ExportExamReportRtf(const char* path, int32_t fetus, HDBMeasManage* measurements,
                                   const HPatientRecord& record, HPatientArchives* archives,
                                   std::vector<std::string>& written) {
    return false;
  }
  // The exam files' older name for the same export.
  virtual bool WriteReportFile(const char* path, int32_t fetus, HDBMeasManage* measurements,
                               const HPatientRecord& record, HPatientArchives* archives,
                               std::vector<std::string>& written) {
    return ExportExamReportRtf(path, fetus, measurements, record, archives, written);
  }
  // Told of an exam stored into an archive; nothing here needs it yet.
  virtual void OnExamArchived(const HPatientQueryRecord& summary) {}
  // The exam type of the current exam mode; 9 when none is known.
  virtual int32_t GetCurrentExamType() { return 9; }
  // The outputs keep the caller's values when nothing answers.
  virtual void GetExamModeAndProbe(int32_t& examMode, int32_t& probeId) {}
  virtual bool SelectExamModeAndProbe(int32_t examMode, int32_t probeId) { return false; }
  // The logged-in user, or none.
  virtual const char* GetUserName() { return nullptr; }
  // Mail 25888: the registration page.
  virtual void OpenRegistration() {}
  // The drive's total and available space in kilobytes (the archive's
  // drive-space query); false when it cannot be read.
  virtual bool GetDriveSpace(const char* drive, uint32_t& totalKb, uint32_t& availableKb);
  virtual void PublishPatientRecord(const HPatientRecord& record) {}  // mail 4379
  virtual void RequestEndExam() {}                               // PATIENT_MAIL_FORMATS_CHANGED
  virtual void PublishExamClosing() {}                                  // mail 1300
  virtual void PublishExamClosingToScreens() {}                               // mail 3172
  virtual void PostFetusCount(int32_t count) {}                         // mail 26439
  virtual void RefreshMeasStudy() {}                                    // mail 26451
  virtual void PublishExamQuery() {}                                    // mail 1313
  virtual void NotifyExamStarted() {}                                     // notification 2554
  virtual void PublishPatientRecordDone() {}                                  // mail 1328
  virtual void PublishExamStateChanged() {}                                 // mail 1329
  // Automatic sending: on when the program was started with a first
  // command-line word; the second word names the destination.
  virtual bool IsAutoSendEnabled() { return false; }
  virtual const char* GetAutoSendDestination() { return ""; }
  virtual void AutoSend(const HPatientQueryRecord& record, const char* destination) {}
  // The folder the image review screens open after an automatic export.
  virtual void SetLastExportFolder(const char* folder) {}
};

HPatientManagerInterface& GetPatientManagerInterface();
// Installs the screens' implementation (not owned); null goes back to the default.
void SetPatientManagerInterface(HPatientManagerInterface* face);

// Why a DICOM file was not written, as its writer says: the category
// ("PAL_FILE_ERROR" with the file layer's code, "DICOM ERR" with the
// library's) and the code. No category when the failure came before the
// file was begun (the instance not made).
struct HDicomWriteFailure {
  std::string category;
  int32_t code = 0;
};

// The DICOM application as the exam code uses it.
class HDicomAppInterface {
 public:
  virtual ~HDicomAppInterface() = default;
  // 1 paused, 2 cancelled, 3 continued, 4 resumed, 5 new, 7 ended.
  virtual bool ReportExamEvent(const HPatientRecord& record, int32_t event) { return true; }
  virtual bool SendExam(const HPatientQueryRecord& query, const char* archiveFolder) { return false; }
  // Kind 3 storage, 11 print.
  virtual bool GetDefaultServers(int32_t kind, std::vector<std::string>& servers) {
    servers.clear();
    return false;
  }
  // Queues the files of the record (full paths, in its file list) to the
  // named servers of the kind; false when nothing was queued.
  virtual bool SendFilesToServers(int32_t kind, const HPatientQueryRecord& files,
                                  const std::vector<std::string>& servers) {
    return false;
  }
  // The record's files to the default storage (kind 3) or print (kind 11)
  // servers: without one, "Please setup a default dicom server and try
  // again." is told (and noServer set); else whether a send was queued.
  static constexpr const char* kNoDefaultServer = "Please setup a default dicom server and try again.";
  bool SendFileToDefaultStorage(const HPatientQueryRecord& files, HInfoHandlerStrategy* reporter,
                                bool* noServer = nullptr) {
    return SendFileToDefaults(3, files, reporter, noServer);
  }
  bool PrintFileToDefaultServer(const HPatientQueryRecord& files, HInfoHandlerStrategy* reporter,
                                bool* noServer = nullptr) {
    return SendFileToDefaults(11, files, reporter, noServer);
  }
  // Queues, exam by exam, the exams (or their listed files) to the named
  // storage (kind 3) and print (kind 11) servers; false when nothing was
  // queued.
  virtual bool SendExamsToServers(const std::vector<HPatientQueryRecord>& exams,
                                  const std::vector<std::string>& storage, const std::vector<std::string>& print) {
    return false;
  }
  // Backs the exams up as one DICOM file-set (DICOMDIR media) on the drive
  // target names ("E:"), added to the set already there; the viewer's
  // index page and folder go with it when attachViewer. False when nothing
  // was queued.
  virtual bool ExportToMedia(const std::vector<HPatientQueryRecord>& exams, const std::string& target,
                             bool attachViewer) {
    return false;
  }
  // The names of every configured server of the kind, for the user to choose.
  virtual bool GetServerNames(int32_t kind, std::vector<std::string>& servers) {
    servers.clear();
    return false;
  }
  // Writes one saved file of the exam (a still, a picture or a cine) as a
  // DICOM file at the target path, as a send to a server would carry it;
  // false with a short text for the task list when it cannot, and the
  // writer's failure when the file itself could not be written. Called on a
  // send's worker thread.
  virtual bool ConvertFileToDicom(const HPatientQueryRecord& exam, const std::string& source,
                                  const std::string& target, std::string& error, HDicomWriteFailure& failure) {
    error = "not available";
    return false;
  }
  // The DICOM file carries a Number of Frames attribute.
  virtual bool IsMultiFrameDicomFile(const char* path) { return false; }
  // False while the DICOM application has not installed itself.
  virtual bool IsAvailable() { return false; }

  static HDicomAppInterface* GetInstance();
  static void SetInstance(HDicomAppInterface* instance);

 private:
  bool SendFileToDefaults(int32_t kind, const HPatientQueryRecord& files, HInfoHandlerStrategy* reporter,
                          bool* noServer);
};

// What a picture converted from an own image file is given beside its
// pixels: a free text with its switch, whether the exam's operator goes
// with it, the information line's switches, and how dates are written.
// The font is a copy of the default font's glyphs (HPictureOverlay.h);
// without one the conversion copies them itself, on the application thread.
struct HPictureOverlayOptions {
  bool showFreeText = false;
  std::string freeText;
  bool showOperator = false;
  HOverlayInfoSwitches info;
  HDateFormat dateFormat;
  std::shared_ptr<HPictureOverlayFont> font;
};
// The block's texts of the exam's record as the switches choose them: the
// free text, the information line, the operator and the owner.
std::array<std::string, 4> PictureOverlayTexts(const HPatientRecord& record, const HPictureOverlayOptions& options);
// The options Send To converts the record's files with: no setting chooses
// the switches, so the information line goes with all five and the free
// text and the operator stay off; dates and times are written as the
// patient settings' locale formats say. Application thread: it copies the
// font's glyphs, those of the record's texts among them.
HPictureOverlayOptions PictureOverlayOptionsFromSettings(const HPatientRecord& record);

// The writers and viewers of the archive's file types.
class HPatientFileHandlerInterface {
 public:
  // The writer of BMP, JPEG and AVI files: the path and a capture rectangle.
  using Writer = bool (*)(const char* path, int32_t left, int32_t top, int32_t right, int32_t bottom);

  virtual ~HPatientFileHandlerInterface() = default;
  // variant 0 writes, 1 shows: the receiving object and a mail id (or, for
  // the writers of types 0, 14 and 23, a Writer); false when there is none.
  virtual bool FindFileFunction(int32_t type, int32_t variant, int32_t& command, intptr_t& handler) { return false; }
  virtual bool CanSaveToHostArchive(int32_t type) { return false; }
  // The display mode on screen is a volume display, a wide view or an
  // anatomical M mode (their frames included).
  virtual bool IsVolumeDisplayMode() { return false; }
  virtual bool IsWideViewMode() { return false; }
  virtual bool IsAnatomicalMMode() { return false; }
  // The current exam belongs to the reserved anonymous patient.
  virtual bool IsAnonymousPatient() { return false; }
  virtual bool CanSaveToUsb(int32_t type) { return false; }
  virtual bool SaveOwnImageFile(const int32_t* captureArea, int32_t flags, const char* path) { return false; }
  // Loads a stored picture for showing; false (with a message) when it is
  // not at a size the screen saves.
  virtual bool CheckPictureSize(const char* path) { return false; }
  // The destination chosen for removable media, or empty when no drive is there.
  virtual std::string GetRemovableDestination() { return {}; }
  // A network storage service as a send carries it: the local folder (written
  // on success), the service's name, its host, user name, password and share
  // path (the share, then sub-folders after "\").
  enum NetworkServiceField : int32_t { NET_LOCAL_PATH = 0, NET_NAME, NET_HOST, NET_USER, NET_PASSWORD, NET_SHARE };
  // Maps the service's share to the drive ("z:"); false with the reason.
  virtual bool ConnectNetworkStorage(std::string (&service)[6], const char* drive, std::string& error) {
    error = "not available";
    return false;
  }
  virtual void DisconnectNetworkDrive(const char* drive) {}
  // Converts an own image file into the target's picture type. The
  // converter gets four overlay texts (the free text, the information line
  // of the record, the exam's operator, the animal's owner), the source's
  // save area and the date format. Error 9: no source file; 11: its save
  // area cannot be read; else the converter's code.
  virtual bool ConvertToPicture(const HPatientRecord& record, const HPictureOverlayOptions& options,
                                const char* source, const char* target, int32_t* error);
};

HPatientFileHandlerInterface& GetPatientFileHandler();
void SetPatientFileHandler(HPatientFileHandlerInterface* handler);
