#pragma once
// The operation log (object 42): a line for each user action of interest
// (panel keys, trackball, TGC, key lights, widgets, dialogs and boxes) in
// the day's file of "Operation\" under the log root, headed by the About
// pages' lines. The log opens at the first entry while the General preset's
// switch is on, and closes when the switch goes off or before the user data
// is deleted. The logs go to the service log server (FTP over TLS) into a
// folder named by the first wired adapter's address: the operation logs on
// request or, on a thread of their own, automatically; the rest on request.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "src/kernel/HObject.h"
#include "src/kernel/KernelGlue.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/application/maintenance/HLogFtpSession.h"
#include "zivudid/component/Maintenance/HLogBase.h"

struct HStandardUi;
class HProgressDlgHolder;

// One operation-log upload: what to send and where. The silent upload's
// thread owns it while it runs.
struct HLogUploadJob {
  bool silent = false;
  std::string folder;  // the operation log folder (system path, ends in "\\")
  uint64_t total = 0;  // bytes of the files to send
  uint16_t threshold = 0;  // files written before this FAT date were sent already
  int32_t year = 0, month = 0, day = 0;  // today, for "Meta.dat"
  HLogServerSettings server;
  std::string remoteFolder;  // this scanner's folder on the server
};

class HOperationLogger : public HObject {
 public:
  static constexpr int32_t kId = OPERATION_LOGGER_ID;
  // An entry comes as UI_MAIL_LOG_INPUT; the power-save control asks 22575
  // and sends 22573, the battery monitor 22581 once the system is ready,
  // and maintenance publishes 805 before the user data goes (their own
  // constants name them there).
  enum Mail : int32_t {
    MAIL_UPLOAD_REGULAR = 22574,
    MAIL_AUTO_UPLOAD_SWITCH = 22577,
    MAIL_LOGGING_SWITCH = 22578,
  };
  // The General preset store's switches (asked with the value 24).
  enum PresetMail : int32_t { PRESET_MAIL_AUTO_UPLOAD = 23589, PRESET_MAIL_OPERATION_LOG = 23590 };
  static constexpr int64_t kFolderLimit = 20971520;
  // The right of the maintenance menu's log rows.
  static constexpr int32_t kLogRight = 17;
  // The server's settings. The password is read from the file the setting
  // names, which only its owner may read; the authority's certificates
  // (system path) check the server.
  static constexpr const char* kAddressSetting = "LOG_FTP_ADDR";
  static constexpr const char* kUserSetting = "LOG_FTP_USER_NAME";
  static constexpr const char* kPasswordFileSetting = "LOG_FTP_PWD_FILE";
  static constexpr const char* kAuthoritySetting = "LOG_FTP_CA";

  explicit HOperationLogger(HObject* parent);
  ~HOperationLogger() override;
  void OnMail(HMessage& record) override;

  bool IsLogOpen() const { return m_log != nullptr; }
  // The line an entry writes ("%-4d\t%s\t%s" of the kind, its name and the
  // text), empty when the kind has no name.
  static std::string FormatLine(int32_t kind, const char* text);
  // Whether an automatic upload is due: more than 28 days (months of 30)
  // since the date in "Meta.dat"; due when the file cannot be read.
  bool IsUploadDue() const;
  // The first line of a password file that is a regular file of ours that
  // nobody else may read or write; false otherwise (its text is not used).
  static bool ReadPasswordFile(const std::string& hostPath, std::string& password);
  // The network class folder the adapters are listed from (tests point it
  // at a folder of their own).
  static void SetAdapterFolder(const std::string& folder);
  // Whether a silent upload's thread was started and has not been
  // collected yet.
  bool IsUploadBusy() const { return m_uploadThread != nullptr; }
  // Waits for a silent upload's thread and collects it.
  void JoinUpload();

 private:
  void OpenLog();
  void CloseLog();
  bool WriteSystemInfoHeader();
  void Entry(int32_t kind, intptr_t data);
  // The kind and text of a panel input; false: nothing to write.
  bool PanelEntry(const HStandardUi& input, int32_t& kind, std::string& text);
  bool KeyLightEntry(int32_t key, int32_t state, std::string& text);
  void Write(int32_t kind, const std::string& text);
  void UploadOperationLogs(bool interactive);
  void UploadRegularLogs();
  // Whether the user in may upload the logs; says so when not.
  bool MayUploadLogs();
  // The settings and this scanner's folder name; false (with the box when
  // interactive) when one is missing or there is no wired adapter.
  static bool ReadServerSettings(bool interactive, HLogServerSettings& server, std::string& remoteFolder);
  static bool ConnectLogServer(bool interactive, const HLogServerSettings& server, const std::string& remoteFolder,
                               HLogFtpSession& session);
  static bool RunUpload(const HLogUploadJob& job, const std::atomic<bool>* cancel);
  static bool UploadFolder(HLogFtpSession& session, const std::string& root, const std::string& remoteName,
                           HProgressDlgHolder* progress);
  static void UploadThreadProc(void* self);

  std::unique_ptr<HLogDirBased> m_log;
  bool m_loggingEnabled = false;
  bool m_presetSwitch = false;  // the preset's switch as last seen
  bool m_autoUploadEnabled = false;
  bool m_systemReady = false;
  bool m_headerWritten = false;
  int32_t m_lastKind = -1;
  bool m_suppressNextTgc = false;
  int32_t m_lastLightKey = 0, m_lastLightState = 0;
  int32_t m_boxDepth = 0;
  uint8_t m_lightStates[64];
  KernelHandle m_uploadThread = nullptr;
  std::atomic<bool> m_uploadDone{false};
  std::atomic<bool> m_cancelUpload{false};
  std::unique_ptr<HLogUploadJob> m_job;
};
