#pragma once
// The operation log (object 42): a line for each user action of interest
// (panel keys, trackball, TGC, key lights, widgets, dialogs and boxes) in
// the day's file of "Operation\" under the log root, headed by the About
// pages' lines. The log opens at the first entry while the General preset's
// switch is on, and closes when the switch goes off or before the user data
// is deleted.
#include <cstdint>
#include <memory>
#include <string>

#include "src/kernel/HObject.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/component/Maintenance/HLogBase.h"

struct HStandardUi;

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
  bool ConnectLogServer(bool interactive);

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
};
