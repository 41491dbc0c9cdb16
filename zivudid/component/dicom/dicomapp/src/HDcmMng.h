#pragma once
// The application's DICOM manager: starts the job framework with the
// program, keeps the daily DICOM log, listens for incoming associations on
// the local node's port and hands each accepted connection to the framework,
// commits what the senders prepare, and shuts everything down at the end.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "src/kernel/HFixedIdObject.h"
#include "src/kernel/KernelGlue.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFramework.h"

class HStorageRSP;
class IDcmEvent;
class ImgSaveAgent;
class IDcmSocket;
class IDcmThread;

enum HDcmMngMail : int32_t {
  // A framework result handed to the application thread and published
  // there; the parameter says whose: 1 a verification, 9 a worklist query.
  DCM_MAIL_RESULT = 4240,
  // A modality performed procedure step's answer on the application
  // thread: parameter 7, data an HMppsJobResult the receiver deletes.
  DCM_MAIL_MPPS_RESULT = 4242,
  // The Setup pages the manager makes: data, an HDcmPageRequest.
  DCM_MAIL_OPEN_TCPIP = 30464,
  DCM_MAIL_OPEN_LOCAL = 30465,
  DCM_MAIL_OPEN_SERVERS = 30466,
  DCM_MAIL_OPEN_SERVICES = 30467,
  // data: a pointer to two pointers, transaction id then the share data.
  DCM_MAIL_COMMIT = 30469,
  DCM_MAIL_PORT_IN_USE = 30470,
  DCM_MAIL_ALL_JOBS_FINISHED = 30471,
  DCM_MAIL_QR_TRANSACTION = 30472,
  // The TCP/IP page's apply: data, the NetAdapterInfo to apply.
  DCM_MAIL_TCPIP_APPLY = 30489,
  // The local page's apply: the local configuration of the DICOM preset
  // cache becomes the framework's and the listener's; with data (a
  // DcmLocalConfig) that configuration is stored first.
  DCM_MAIL_LOCAL_APPLY = 30490,
  // The server page's apply: data, the server list (HDicomTextList).
  DCM_MAIL_SERVERS_APPLY = 30491,
  // The service page's apply: data, the HDcmServicePresetDlg to read back.
  DCM_MAIL_SERVICES_APPLY = 30492,
  // The DICOM file viewer's notice of the file it shows (data: its path)
  // or of showing none (data 0): a file request to save a DICOM file
  // (FILE_MAIL_HAND_OVER, parameter 0) writes that file's picture.
  DCM_MAIL_VIEWED_FILE = 30493,
};

class HWidget;
// What a Setup page's opening mail carries; the manager fills in the page.
struct HDcmPageRequest {
  HObject* dialog = nullptr;
  int32_t pageId = 0, x = 0, y = 0;
  HWidget* page = nullptr;
};

// What mail DCM_MAIL_COMMIT carries: exactly two pointers.
struct HDcmCommitRecord {
  const DcmFrmDataStruct::DcmID* transaction = nullptr;
  DcmShareData* images = nullptr;
};

class HDcmMng : public HFixedIdObject<256> {
 public:
  static constexpr int32_t kObjectId = 256;
  explicit HDcmMng(HObject* parent);
  ~HDcmMng() override;
  HDcmMng(const HDcmMng&) = delete;
  HDcmMng& operator=(const HDcmMng&) = delete;
  const char* GetClassName() const override { return "HDcmMng"; }
  void OnMail(HMessage& record) override;

  bool IsListening();
  uint16_t GetListenPort();
  // The listener's TLS port while it serves one, else 0.
  uint16_t GetSecureListenPort();
  bool AreAllJobsFinished();
  bool IsFrameworkStarted() const { return m_frameworkStarted; }
  // The folder of the log files ("" when there is none).
  const std::string& GetLogFolder() const { return m_logFolder; }

  // Six address bytes as the framework's 18-digit machine number ("" for none).
  static std::string MachineNumber(const uint8_t mac[6]);
  // The first hardware address of the host's network interfaces (not the
  // loopback); false when there is none.
  static bool ReadMacAddress(uint8_t mac[6]);
  // Whether a configured folder may be emptied or removed: a folder below a
  // drive's root, without a way up.
  static bool IsDeletableFolder(const std::string& folder);

 private:
  void StartFramework();
  void StopFramework();
  void SetUpLog();
  // Makes the log folder and keeps its three newest day logs.
  static void PruneLogs(const std::string& folder);
  std::string FindLogFolder() const;
  std::string GetDefaultDriver() const;
  std::string StorageFolder() const;
  void StartListener();
  void StopListener();
  bool OpenListenSocket();
  // The listener's TLS port beside the plain one, when the node has one.
  void OpenSecurePort(const char* host);
  static uint32_t ListenerThread(void* self);
  void ListenLoop();
  void CommitAcceptedConnections();
  void StartLocalService();
  void StartQueryRetrieveScp();
  void StopQueryRetrieveScp();
  void ApplyLocalConfig();
  void DeleteWorkFolders();
  // Only the day logs this manager writes go, and their folder once empty.
  void DeleteLogFolder();
  // The Setup entries of the DICOM pages open them through these mails.
  static void RegisterSetupPages();
  HWidget* OpenPage(int32_t mailId, const HDcmPageRequest& request);
  void StoreLocalConfig(const DcmFrmDataStruct::DcmLocalConfig& config);
  // The viewed file's picture as an ultrasound image file at the path: one
  // frame in explicit little endian, a clip as a multi-frame image in JPEG
  // baseline. The user is told when there is nothing to save or the file
  // cannot be written; nothing is left under the name then.
  bool SaveViewedFile(const char* path);

  KernelLock m_lock;
  void* m_listenerThread = nullptr;
  IDcmEvent* m_listenerStopped = nullptr;
  IDcmEvent* m_listenerWake = nullptr;
  IDcmThread* m_threadObject = nullptr;
  DcmFrmDataStruct::DcmLocalConfig m_local;
  std::vector<IDcmSocket*> m_accepted;
  IDcmSocket* m_listen = nullptr;
  bool m_running = false;
  bool m_restart = false;
  // The listener opens on the loop's first idle turn, once the start-up has
  // settled the local node's settings.
  bool m_listenerDue = true;
  bool m_frameworkStarted = false;
  // The user data goes: the logs go at the end too.
  bool m_deleteLogsAtExit = false;
  DcmFrmDataStruct::DcmID m_serviceTransaction;
  DcmFrmDataStruct::DcmID m_qrTransaction;
  std::string m_tempPath, m_mediaTempPath, m_workPath;
  std::string m_logFolder;
  // The DICOM file the viewer shows ("" for none).
  std::string m_viewedFile;
  // Files every object the storage provider keeps into the patient archive
  // on the application thread, as a retrieve files what it moves.
  std::unique_ptr<ImgSaveAgent> m_importSaver;
  std::unique_ptr<HStorageRSP> m_importer;
};
