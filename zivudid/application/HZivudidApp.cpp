#include "zivudid/application/HZivudidApp.h"
#include "zivudid/application/HResultRequestAnswer.h"

#include "zivudid/application/HPeriPlatform.h"
#include "zivudid/application/HDicomCineReplay.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "graphics/src/HFontLibrary.h"
#include "pal/HLog.h"
#include "pal/HPALFactory.h"
#include "src/kernel/HInterrupt.h"
#include "src/kernel/HResManager.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/UpdateFrame/HRestartJournal.h"
#include "zivudid/application/preset/HBodyMarkPresetDlg.h"
#include "zivudid/application/preset/HBodyMarkLibDlgs.h"
#include "zivudid/application/preset/keypresets/HNetworkStoragePage.h"
#include "zivudid/application/preset/keypresets/HNetShare.h"
#include "zivudid/application/preset/keypresets/HSmbShareClient.h"
#include "zivudid/peripheral/file/HHostPath.h"
#include "zivudid/application/periapp/player/HNetDiskBrowseDlg.h"
#include "zivudid/application/periapp/player/HFileDialog.h"
#include "zivudid/application/periapp/player/HFileDlgConfig.h"
#include "zivudid/application/periapp/player/HPresetFilePickers.h"
#include "zivudid/application/periapp/player/HFileManager.h"
#include "zivudid/framework/widgets/HEditBox.h"
#include "zivudid/application/preset/HCommentPresetDlg.h"
#include "zivudid/application/preset/HNetAdapter.h"
#include "zivudid/application/preset/HPresetEditorPages.h"
#include "zivudid/application/preset/HPresetServerMng.h"
#include "zivudid/application/preset/HPresetTreeDlg.h"
#include "zivudid/application/preset/keypresets/HInstallPresetServer.h"
#include "zivudid/application/preset/keypresets/HKeyFunctionPages.h"
#include "zivudid/application/preset/keypresets/HSoftKeyPlusMenuPresetDlg.h"
#include "zivudid/application/board4d/H4DBoard.h"
#include "zivudid/application/board4d/HSimFourDBoard.h"
#include "zivudid/application/Gui/TouchScreen/HImgParamTouchPanel.h"
#include "zivudid/application/periapp/driver/HVideoPrintApp.h"
#include "zivudid/application/periapp/serial/HPeriPortManager.h"
#include "zivudid/application/maintenance/HMaintConfigServer.h"
#include "src/kernel/HPowerIds.h"
#include "zivudid/component/measure/model/HGACalculator.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/application/setup/HHelpManualDlg.h"
#include "zivudid/application/maintenance/HMaintenance.h"
#include "zivudid/component/Maintenance/HLogSysStat.h"
#include "zivudid/component/imaging/views/HMenuFunctionItems.h"
#include "zivudid/component/imaging/views/HMultiFuncLib.h"
#include "zivudid/component/patient/HPatientFileSaveStrategy.h"
#include "zivudid/component/presetframework/HDataServerBase.h"
#include "zivudid/framework/commontool/tasks/HFileUtilDialogs.h"
#include "zivudid/framework/arch/HLogicalPanel.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/peripheral/OpticalDiscFunc/HOpticalStartup.h"
#include "zivudid/peripheral/file/HResourcePack.h"
#include "zivudid/application/shellbase/HResultServer.h"
#include "zivudid/peripheral/file/HWinFile.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/component/dicom/dicomapp/src/HDicomStartup.h"
#include "zivudid/application/HImagingLayout.h"
#include "zivudid/application/Gui/HDiffConicAcceleratorStrategy.h"
#include "zivudid/application/Gui/HKeyPresetQuery.h"
#include "zivudid/application/Gui/HMultiButtonResManager.h"
#include "zivudid/application/Gui/HMultiButtonFuncCtrl.h"
#include "zivudid/application/HImgTimer.h"
#include "zivudid/application/HPatientAppStartup.h"
#include "zivudid/application/maintenance/HSystemInfoEntry.h"
#include "zivudid/application/patient/HPatientApp.h"
#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"
#include "zivudid/component/patient/HExamState.h"
#include "zivudid/component/patient/HPatientArchives.h"
#include "zivudid/component/patient/HPatientInterfaces.h"
#include "zivudid/component/patient/HPatientManager.h"
#include "zivudid/component/patient/HPatientRecord.h"
#include "zivudid/component/patient/HPatientVerifiers.h"
#include "zivudid/component/measure/HMeasPatientValues.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/component/measure/presets/HMeasPresetStores.h"
#include "zivudid/framework/commontool/ui/HInfoHandlerBox.h"
#include "src/kernel/HInputQueues.h"
#include "zivudid/application/HPowerSwitch.h"
#include "zivudid/application/HProjectOptionStore.h"
#include "zivudid/application/HScreenZoomCtrl.h"
#include "zivudid/application/HShellObjects.h"
#include "zivudid/application/UltraSys/FeConsole/HPodAdjust.h"
#include "zivudid/application/HShellServices.h"
#include "zivudid/application/HUISetup.h"
#include "zivudid/application/HVolumeKeyArbiter.h"
#include "zivudid/application/Gui/HExamMultiButton.h"
#include "zivudid/application/HZivudidImage.h"
#include "zivudid/application/HZivudidView.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/component/patient/HDBHostImp.h"
#include "zivudid/application/maintenance/update/HFlasherUpdate.h"
#include "zivudid/application/periapp/HPCPanel.h"
#include "zivudid/application/periapp/HPanelSetup.h"
#include "zivudid/application/periapp/keyboard/HPCKeyPhy.h"
#include "zivudid/application/periapp/keyboard/HPanelDevice.h"
#include "zivudid/component/dicom/dicomapp/src/HDicomImageFactory.h"
#include "zivudid/component/dicom/dicomapp/src/HMultiFrameFileChecker.h"
#include "zivudid/framework/arch/HAcceleratorStrategy.h"
#include "zivudid/framework/arch/HInputResManager.h"
#include "zivudid/framework/widgets/HDateEditCtrl.h"
#include "zivudid/framework/widgets/HHelpBarResManager.h"
#include "zivudid/application/preset/HLocalePresetServer.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HIniProfile.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/application/periapp/brightness/HBrightnessSetting.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/widgets/HCommonDlgManager.h"
#include "zivudid/framework/widgets/HWidgetToolkit.h"
#include "zivudid/framework/simulator/HCursor.h"
#include "zivudid/application/HIconSkin.h"
#include "zivudid/application/look/HLanguageFiles.h"
#include "zivudid/application/HImeStartup.h"
#include "zivudid/application/HBootstrap.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamCalc.h"
#include "zivudid/application/periapp/BatMonitor/HKT30MonitorCtr.h"
#include "zivudid/peripheral/log/HMonitorLog.h"
#include "zivudid/application/periapp/HPeriObjects.h"
#include "zivudid/application/periapp/powersave/HPowerSaveMode.h"
#include "zivudid/application/periapp/media/HMediaObjects.h"
#include "zivudid/application/setup/HSetupObjects.h"
#include "zivudid/application/setup/HSystemPresetDlg.h"
#include "zivudid/application/preset/application/meas/HPresetDlgMsgProcessor.h"
#include "zivudid/application/preset/imgpreset/HExamImgDlg.h"
#include "zivudid/application/preset/imgpreset/HModePresetDlg.h"
#include "zivudid/application/maintenance/HBatchUpdate.h"
#include "zivudid/application/maintenance/HRemoteBatchUpdate.h"
#include "zivudid/os/WinEnv/HDriveScan.h"
#include "zivudid/application/maintenance/HMemoryDebugger.h"
#include "zivudid/application/maintenance/HOperationLogger.h"
#include "zivudid/application/maintenance/HSelfTest.h"
#include "zivudid/component/Maintenance/HMaintObjects.h"
#include "zivudid/component/dicom/dicomapp/src/HDcmMng.h"
#include "zivudid/component/dicom/dicomapp/src/sender/HSRMeasDataCollector.h"
#include "zivudid/component/measure/results/HReportFindings.h"
#include "zivudid/framework/commontool/pictures/HImageFactories.h"
#include "zivudid/peripheral/Print/localprint/HLocalPrintDC.h"
#include "zivudid/framework/commontool/HStopwatch.h"
#include "zivudid/framework/commontool/ui/HThumbCtrl.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/application/report/HCurPatientReportDlg.h"
#include "zivudid/application/periapp/media/HPrintDriver.h"
#include "zivudid/application/report/HMeasRptMsgProcessor.h"
#include "zivudid/component/measure/runtime/HMeasController.h"
#include "zivudid/component/measure/runtime/HMeasManager.h"
#include "zivudid/component/measure/runtime/HMeasParamMsgProcessor.h"
#include "zivudid/component/measure/runtime/HMeasPatientKavrinInterfaceImp.h"
#include "zivudid/framework/simulator/HAbstractScreen.h"
#include "zivudid/framework/simulator/HFrameDevice.h"
#include "zivudid/framework/simulator/HScreen.h"
#include "src/kernel/HInputMails.h"

using HOperationSystem::HRealTimeClockBase;

// ------------------------------------------------------------ system timer

namespace {
constexpr uint16_t kAppValueDialogsAllowed = 9;
}  // namespace

HZivudidSysTimer::HZivudidSysTimer(HObject* parent, HRealTimeClockBase* clock)
    : HSysTimer(parent, SYSTEM_TIMER_ID), m_clock(clock) {
  ReadClock();
  const HDateTime& now = CurrentDateTime();
  int32_t y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
  now.date.GetYMD(y, mo, d);
  now.time.GetHMS(h, mi, s, ms);
  m_atEpoch = y == 1970 && mo == 1 && d == 1 && h == 0 && mi == 0 && s == 0 && ms == 0;
  SubscribeMail(CLOCK_MAIL_TIME, ANY_SENDER);
}

void HZivudidSysTimer::OnMail(HMessage& record) {
  if (record.mailId != CLOCK_MAIL_TIME) {
    HSysTimer::OnMail(record);
    return;
  }
  // Boxes wait until the application allows dialogs; until then each
  // refresh asks again.
  if (SendMail(APPLICATION_OBJECT_ID, LOOP_MAIL_MODAL_VALUE, kAppValueDialogsAllowed, 0) != 1) return;
  UnsubscribeMail(CLOCK_MAIL_TIME, ANY_SENDER);
  if (m_atEpoch) ShowMessageBoxUi(Translate("System time is in exception, please check backup battery."), Translate("Warning"));
}

HZivudidSysTimer::~HZivudidSysTimer() { delete m_clock; }

bool HZivudidSysTimer::OnAlarm() {
  ReadClock();
  return true;
}

void HZivudidSysTimer::ReadClock() {
  if (!m_clock) return;
  int32_t y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
  m_clock->GetDate(&y, &mo, &d);
  m_clock->GetTime(&h, &mi, &s, &ms);
  HDateTime& now = CurrentDateTime();
  now.date = HDate::HDateYMD(y, mo, d);
  now.time = HTime::HTimeHMS(h, mi, s, 0);  // whole seconds
  PublishTime();
}

void HZivudidSysTimer::ApplyDateTime() {
  if (!m_clock) return;
  const HDateTime& now = CurrentDateTime();
  int32_t y, mo, d, h, mi, s, ms;
  now.date.GetYMD(y, mo, d);
  now.time.GetHMS(h, mi, s, ms);
  if (m_clock->SetDate(y, mo, d) != 0 || m_clock->SetTime(h, mi, s, ms) != 0)
    std::fprintf(stderr, "HZivudidSysTimer: the host refused the new date and time\n");
}

// ------------------------------------------------------------------ machine

namespace {
std::vector<std::string>& StepTrace() {
  static std::vector<std::string> trace;
  return trace;
}
}  // namespace

void TraceMachineStep(const char* step) {
  StepTrace().emplace_back(step);
  HLOG_DEBUG("Halcyra: machine step %s\n", step);
}

const std::vector<std::string>& MachineStepTrace() { return StepTrace(); }
void ResetMachineStepTrace() { StepTrace().clear(); }

bool SelectLanguageFile(int32_t language, const char* folder) {
  const std::string path = LanguageFilePath(folder ? folder : "", language, nullptr);
  return !path.empty() && LoadLanguageFile(path.c_str());
}

namespace {
// A member the part owns goes, and the part forgets it.
template <class T>
void DeleteMember(T*& member) {
  delete member;
  member = nullptr;
}

constexpr int32_t kMailWlanNotice = MAIL_WLAN_STATE, kWlanReady = 9;
constexpr int32_t kMailTrackballSpeed = 23628;
// Published, so below the published mails' limit.
constexpr int32_t kMailClockWarning = 5601;
constexpr uint16_t kPresetQuery = 9, kPresetAnswer = 24;

// The locale presets choose the interface's language and the date format
// of the date fields.
void ApplyLanguageAndDateFormat(HObject& sender) {
  SetLanguage(static_cast<int32_t>(sender.SendMail(LOCALE_STORE_ID, MAIL_LOCALE_LANGUAGE_FIELD, kPresetAnswer, 0)));
  // The patient code checks names and names export folders by it.
  SetValidationLanguage(CurrentLanguageCode());
  SetSystemDateFormat(static_cast<int32_t>(sender.SendMail(LOCALE_STORE_ID, MAIL_LOCALE_DATE_FORMAT, kPresetQuery, 0)));
}

// The trackball speed of the presets, for the screen's pointer and for the
// holder of the mouse.
void ApplyTrackballSpeed(HObject& sender) {
  const intptr_t speed = sender.SendMail(OTHER_STORE_ID, kMailTrackballSpeed, kPresetQuery, 0);
  sender.SendMail(MOUSE_MANAGER_ID, INPUT_MAIL_SCREEN_ACCEL_LEVEL, 0, speed);
  sender.SendMail(MOUSE_MANAGER_ID, INPUT_MAIL_HOLDER_ACCEL_LEVEL, 0, speed);
}
// Which control panel the program talks to: "device", "none", or (by
// default) the simulated panel.
constexpr const char* kPanelDeviceSetting = "PanelDevice";
}  // namespace

HZivudidPlatform::HZivudidPlatform(HObject* parent)
    : HMachinePart(parent, HObject::AutoId{}), m_sub(new HZivudidSubPlatform(this)) {
  for (int32_t mail : {int32_t{LOOP_MAIL_IDLE_TICKS}, PATIENT_MAIL_FORMATS_CHANGED, kMailWlanNotice, kMailClockWarning})
    SubscribeMail(mail, ANY_SENDER);
}

HZivudidPlatform::~HZivudidPlatform() { UnsubscribeAllMails(); }

void HZivudidPlatform::EnsureWlanMonitor() {
  if (!m_wlanMonitor) m_wlanMonitor = new HWlanMonitor(this);
}

void HZivudidPlatform::OnMail(HMessage& record) {
  switch (record.mailId) {
    case LOOP_MAIL_IDLE_TICKS:
      if (m_idleTickSeen) return;
      m_idleTickSeen = true;
      EnsureWlanMonitor();
      return;
    case kMailClockWarning:
      ShowMessageBoxUi(Translate("System time may be incorrect, please check!"), Translate("Information"));
      return;
    case kMailWlanNotice:
      if (record.data == kWlanReady) EnsureWlanMonitor();
      return;
    case PATIENT_MAIL_FORMATS_CHANGED:
      EnsureWlanMonitor();
      return;
    default:
      return;
  }
}

void HZivudidPlatform::Start() {
  MountUsbDriveFolders();
  // The host folder that stands for a plugged-in USB drive until the host's
  // own device events are followed.
  if (const char* usb = HEnvironmentConfig::Instance().GetValue("UsbDriveFolder"); usb && *usb) {
    if (!MountHostFolderAsUsb(usb)) HLogFormat(HLogLevel::Warning, "USB folder %s not mounted", usb);
  }
  // The host folder that stands for the file servers of network storage
  // (one sub-folder per server address, its sub-folders the shares).
  // The installed client lives to the process's end, never destroyed by the
  // exit's static destructors (the client library's own state may be gone
  // by then); a later program of the process replaces it.
  static HNetShareClient* shares = nullptr;
  const auto install = [](HNetShareClient* client) {
    SetNetShareClient(client);
    delete shares;
    shares = client;
  };
  if (const char* servers = HEnvironmentConfig::Instance().GetValue("NetworkShareFolder"); servers && *servers) {
    std::string host;
    if (HHostPath::HasDriveLetter(servers) ? HHostPath::ToHost(servers, host) : (host = servers, true)) {
      install(new HFolderShareClient(host));
    }
  } else if (!GetNetShareClient()) {
    // Otherwise the real file servers, on their port unless the
    // configuration names another.
    uint16_t port = HSmbShareClient::kDefaultPort;
    if (const char* text = HEnvironmentConfig::Instance().GetValue("NetworkSharePort"); text && *text) {
      char* end = nullptr;
      const long value = std::strtol(text, &end, 10);
      if (*end == '\0' && value > 0 && value < 65536) port = static_cast<uint16_t>(value);
      else HLogFormat(HLogLevel::Warning, "NetworkSharePort %s is no port; %u is used", text, unsigned{port});
    }
    install(new HSmbShareClient(port));
  }
  // The login dialog comes once the loop runs.
  // The manager is looked up: whoever holds its id answers for it.
  auto* sessions = dynamic_cast<HSessionManager*>(FindObjectById(LOGIN_MANAGER_ID));
  if (sessions && sessions->IsLoginRequired()) PostMail(HSessionManager::kId, SESSION_MAIL_STARTUP_LOGIN, 0, 0);
  ResumeUnfinishedUpdate();
  // The clock was compared with the last start before this start was
  // logged; the warning waits for the running loop.
  if (!m_clockPlausible) PostMail(MAIL_PUBLISH, kMailClockWarning, 0, 0);
}

void HZivudidPlatform::ResumeUnfinishedUpdate() {
  const char* strategy = HEnvironmentConfig::Instance().GetValue("UpdateStrategyFile");
  HIniProfile file;
  if (!strategy || !file.Load(strategy)) return;
  const char* status = file.GetValue("UpdateStrategy", "StrategyStatus");
  if (!status || std::strcmp(status, "NO_COMPLETE") != 0) return;
  ShowMessageBox(Translate("The update hasn't completed,please continue."), Translate("Information"));
  // A local update goes on from the medium it came from.
  const char* attribute = file.GetValue("UpdateStrategy", "Attribute");
  if (attribute && std::strcmp(attribute, "Local") == 0) {
    HLocalBatchUpdate update(CurrentSoftwareVersion(), "T7");
    // What is replaced only while the program is not running waits for the
    // next start: the run has said "Update succeed,please reboot.", and the
    // machine goes off in the orderly way the power key takes.
    if (update.Run(false) == BATCH_REBOOT) PostMail(POWER_SWITCH_ID, POWER_MAIL_OFF, 0, 0);
  } else if (attribute && std::strcmp(attribute, "Net") == 0) {
    // A remote update fetched every policy in its first run: this run
    // installs the next one without asking the server.
    HRemoteBatchUpdate update(CurrentSoftwareVersion(), "T7");
    if (update.Run(false) == BATCH_REBOOT) PostMail(POWER_SWITCH_ID, POWER_MAIL_OFF, 0, 0);
  }
}

void HZivudidPlatform::InitPC() {
  EnsureWlanMonitor();
  // The unit's factory options, read once from their file.
  LoadProjectOptions();
  HEnvironmentConfig::Instance().Load();
  StartGrayMapStore();
  StartColourMapStore();
  StartDicomLibrary(HEnvironmentConfig::Instance().GetValue("DICOM_UID_ROOT"));
  // The preset folder's files are scrambled with the configured key; the
  // files written before the setting existed used the default.
  SetPresetScrambleKey(
      ParseScrambleKey(HEnvironmentConfig::Instance().GetValue(kPresetScrambleKeySetting), kDefaultPresetScrambleKey));
  const char* logDir = HEnvironmentConfig::Instance().GetValue("SystemLogDir");
  m_logDir = logDir ? logDir : DEFAULT_LOG_DIR;
  LargeBufferPoolStartup();
  // English until the system preset chooses another language.
  if (const char* nls = HEnvironmentConfig::Instance().GetValue("NLS_DIR")) {
    LanguageFolder::Instance().SetFolder(nls);
    SetLanguage(1);
  }
  InstallCommonTimer(&GetMonotonicCommonTimer());
  InitInterrupts();
  InitTimers();
  auto* timer = new HZivudidSysTimer(GetParent(), HOperationSystem::GetPALFactory().CreateRealTimeClock());
  timer->StartAlarm();
  timer->ReadClock();
  // The running-time statistics count from here (setting the clock moves
  // the start); a start with no shut-down before it is noted.
  SetLogRoot(m_logDir);
  // Every start reads the log afresh.
  HLastStartupTime::Instance().Reset();
  m_clockPlausible = HLastStartupTime::Instance().IsClockPlausible(nullptr);
  HLogSysStat(false).OnStartup();
  // Questions and messages of the file layer and the preset stores become
  // boxes; the database layer reaches files, settings and boxes the same way.
  SetFileConfirmHook(&ShowConfirmBox);
  InstallDatabaseHost();
  SetPresetMessageSink(&ShowErrorBox);
  SetMeasPresetQuestions(&GetInfoHandlerBox());
  // Measurement results for the service console, on the configured address
  // (loopback unless configured otherwise); it can be switched off.
  // The process-wide server: the answers of the result window go to it.
  m_resultServerStarted = ResultServerInstance().StartResultServer();
  new HResultRequestAnswer(this);
  auto* maintenance = new HMaintServer(this);
  // The installation's facts: the first wired adapter's address, and the
  // volume board's and the physiological module's answers.
  SetVolumeHardwareQuery([] { return H4DPort::Instance().GetPort() != nullptr; });
  new HInstallPresetServer(maintenance, INSTALL_PRESET_SERVER_ID);
  new HMaintConfigServer(maintenance);
  RegisterUpdateTypes();
  RegisterVersionEntries();
  RegisterSystemDataFiles();
  // The System Test rows of the maintenance menu.
  new HSelfTestKT30(this);
}

void HZivudidPlatform::InitUltrasound() {
  m_logger = new HOperationLogger(this);
  // The panel's device and its key thread come first, so that the panel's
  // application finds the panel when it sends its first commands.
  m_panelDevice = std::make_unique<HPanelDevice>(
      HPanelDevice::KindOf(HEnvironmentConfig::Instance().GetValue(kPanelDeviceSetting)));
  // The control panel (object 10) drains the panel's records and the
  // window's input ring into the key queue; it binds its interrupt lines
  // after the standard-PC phase reset them all.
  m_panelSetup = new HPanelSetup(this);
  SetPanelSetup(m_panelSetup);
  // The window's sliders are the simulated panel's: where they stand is
  // what the panel answers and what its block holds, so the depth gain
  // reads one set of sliders at start, on every move and after a freeze.
  if (HSimPanel* simulated = m_panelDevice->Simulated()) {
    HPCPanel* panel = m_panelSetup->GetPanel();
    SetWindowSliderFollower([simulated, panel](const uint8_t* at) {
      uint8_t positions[PANEL_SLIDERS];
      std::copy_n(at, PANEL_SLIDERS, positions);
      simulated->SetSliderPositions(positions);
      if (panel) panel->LatchSliders(positions);
    });
  }
  m_sub->InitUltrasoundSoftware();
  m_sessions = new HSessionManager(this);
}

void HZivudidPlatform::ExitUltrasound() {
  DeleteMember(m_sub);
}

void HZivudidPlatform::Reconfigure(int32_t flag) {
  SendMail(PANEL_OBJECT_ID, PANEL_MAIL_RESYNC, 0, 0);
  if (m_sub) m_sub->OnPresetsApplied(flag);
}

void HZivudidPlatform::ExitPC() {
  DeleteMember(m_wlanMonitor);
  DeleteMember(m_logger);
  SetWindowSliderFollower(nullptr);
  SetPanelSetup(nullptr);
  DeleteMember(m_panelSetup);
  m_panelDevice.reset();
  if (m_resultServerStarted) ResultServerInstance().StopResultServer();
  m_resultServerStarted = false;
  SetFileConfirmHook(nullptr);
  SetPresetMessageSink(nullptr);
  SetMeasPresetQuestions(nullptr);
  SetDBHost(nullptr);
  StopAllTimers();
  LargeBufferPoolShutdown();
}

void HZivudidArchitecture::InitPC() {
  // The screen object comes first: everything below draws on it.
  SendMail(APPLICATION_OBJECT_ID, APP_MAIL_CREATE_VIEW, 0, 0);
  SendMail(SCREEN_OBJECT_ID, VIEW_MAIL_STARTUP_SCREEN, 0, 0);
  InitFontLibrary();
  // Colours and delegates first from an empty layout, then again once the
  // built-in layout values and the layout file are in place.
  CreateUIDelegates();
  LoadLayoutValues();
  LoadImageStyles();
  CreateUIDelegates();
  SendMail(SCREEN_OBJECT_ID, VIEW_MAIL_STARTUP_SCREEN, 1, 0);
  // Screens make their controls through these two from here on.
  RegisterDialogFactory(0, GetDlgCtrlFactory());
  RegisterDialogFactory(1, GetImgCtrlFactory());
  // The system layers read their bars from the layout now in place.
  SendMail(SCREEN_OBJECT_ID, VIEW_MAIL_SYSTEM_LAYERS, 0, 0);
  // The UI centre is the loop's input source; the application object takes it.
  HObject* app = HMsgManager::Instance();
  auto* centre = new HUICenter(app, nullptr);
  SetProbeLinkTypeSource([] { return HProbeLink::GetInstance().GetLinkType(); });
  // The rows of the system menu and its hot area need their function items,
  // and the panel's imaging keys and knobs theirs before any touch page opens.
  RegisterMenuFunctionItems();
  RegisterImgTouchFunctionItems();
  HZivudidView::RegisterMainMenuItem();
  new HFocusResManager(centre);
  new HMultiEncResManager(centre, 11);
  new HMultiEncResManager(centre, 863);
  RegisterWindowCharacterItem();
  RegisterWindowTouchItems();
  auto* screen = HMsgManager::Instance()->GetScreen();
  if (screen) {
    // Graphics: the frame device of display 0, drawn on by the screen under its cursor.
    HFrameDevice* frame = RegisterMainFrameDevice();
    screen->SetCursor(new HCursor(frame, ScreenWidth, ScreenHeight));
    screen->AttachDevice(frame);
    // The main view brings its own arbiters; another screen gets them here.
    if (!FindObjectById(MOUSE_MANAGER_ID)) new HMouseResManager(screen, screen);
    if (!FindObjectById(TOUCH_MANAGER_ID)) new HTouchScreenResManager(screen, screen);
    screen->ApplyPointerResources();
    // The soft-key bar under the image, lent to whichever screen asks for it.
    CreateSoftKeyBar(screen);
  }
  new HModeResManager(this);
  StartInputMethods(this);
  RegisterImageFactories();
  RegisterDicomImageFactories();
  // Thumbnail grids mark clips: own cines and AVI files by their names, a
  // DICOM file by the frames its data set holds.
  HThumbCtrl::SetMultiFrameChecker(&HMultiFrameFileCheckerImp::Instance());
  // Local printing: the page device makes printer device contexts for the
  // report printing and the preview, writing its jobs where the
  // configuration says.
  PrintDCCreatorTable::Instance().Register(nullptr);
  PrintDCCreatorTable::Instance().Select(0);
  ConfigurePageDevice();
  // Requests of worker threads (message boxes and other work) run here.
  new HTaskMsgManager(app, HTaskMsgManager::kDefaultCapacity);
  // The engineers' debug shell, opened by its key in a service session.
  new HMemoryDebugger(app);
  HTaskMsgManager::SetQueuedHook(&HMsgManager::WakeLoop);
  // The common-dialog manager lives in the system layer; without a screen
  // boxes still need their receiver.
  if (!FindObjectById(COMMON_DLG_MANAGER_ID)) new HCommonDlgManager(app);
  SendMail(MOUSE_MANAGER_ID, INPUT_MAIL_SET_SCREEN_ACCEL, 0, reinterpret_cast<intptr_t>(new HDiffConicAcceleratorStrategy));
  SendMail(MOUSE_MANAGER_ID, INPUT_MAIL_SET_HOLDER_ACCEL, 0, reinterpret_cast<intptr_t>(new HDiffConicAcceleratorStrategy));
  // The preset tree: every store reads its file while it is made, the key
  // presets checked against the imaging function library.
  InstallKeyPresetFunctionLibrary();
  InstallSoftKeyMenuPresetDialog();
  // The image menu puts its soft keys on the bar through this.
  InstallImgSoftKeyBar();
  InstallImagePresetHooks();
  new HPresetServerMng(this, 870, 0);
  SendMail(SCREEN_OBJECT_ID, SCREEN_MAIL_STARTUP_STATUS, 1, 0);
  ApplyLanguageAndDateFormat(*this);
  // Start-up pictures, then the skin's folder and the compiled-in pictures.
  StartIconLibrary(static_cast<int32_t>(SendMail(LOCALE_STORE_ID, MAIL_LOCALE_SKIN, kPresetAnswer, 0)));
  ApplyTrackballSpeed(*this);
  // "Setup" opens the Setup screen with its tree of pages.
  InstallSetupTree();
  // A changed language or an imported setting restarts through the monitor,
  // or the host, or the program itself.
  SetRestartHandler(&RebootSystem);
  RegisterPresetEditorPages();
  RegisterBodyMarkPresetPage();
  // The custom body-mark editor exports and loads through the file dialog.
  SetBodyMarkFileChooser([](bool load, const char* title) {
    HFileDialog dialog(0, 0, 0, load, "BIN", nullptr, nullptr);
    dialog.SetTitle(Translate(title));
    if (dialog.DoModal() != DIALOG_OK) return std::string();
    return dialog.GetFilePathName().substr(0, HFileDialog::kMaxPath);
  });
  // Every file dialog starts on "E:", hides the drives the configuration
  // names and shows them to one who gives the unlock password (kept only as
  // its salted hash); the disk manager opens files unless told not to.
  {
    HFileDlgConfig& files = HFileDlgConfig::Instance();
    const HEnvironmentConfig& env = HEnvironmentConfig::Instance();
    files.SetFileDlgOption("E:");
    const char* openFile = env.GetValue("DiskDlgOpenFile");
    files.SetDiskDlgOpenFile(openFile && std::strcmp(openFile, "0") == 0 ? 0 : 1);
    files.SetFileDlgMaskDrv(env.GetValue("MaskDrvSymbol"));
    const char* unlock = env.GetValue("FileDlgUnlockHash");
    files.SetFileDlgPassword(unlock ? unlock : "");
  }
  // The preset pages pick their files and folders in the file dialogs.
  static HPresetFilePickers presetPickers;
  SetPresetPathPickers(&presetPickers);
  // A local printer's drivers come from the folder the user picks.
  SetDriverFolderChooser([] { return presetPickers.ChooseFolder("Browse"); });
  // The network storage page picks a service's shared directory on its server.
  SetNetDiskBrowser(&HNetDiskBrowseDlg::Browse);
  // The report's RTF export is saved where the user chooses in the file dialog.
  SetReportExportChooser([](const std::string& folder, const std::string& name) {
    HFileDialog dialog(HFileManager::kDialogId, 0, 0, false, "rtf", folder.c_str(), nullptr);
    dialog.SetTitle(Translate("Export"));
    dialog.GetNameBox()->SetText(name.c_str());
    if (dialog.DoModal() != DIALOG_OK) return std::string();
    return dialog.GetFilePathName();
  });
  RegisterCommentPresetPage();
  RegisterSystemPresetPage();
  RegisterMaintenancePage();
  RegisterMaintenanceFunctionItems();
  RegisterDebugShellItem();
  InstallSystemInfoEntry();
  // The help tool button's item opens the manual.
  RegisterHelpManualItem();
  RegisterImagePresetPage();
  RegisterExamPresetPage();
  RegisterMeasPresetEntry();
  RegisterKeyPresetPage();
  RegisterMenuPresetEntry();
  SetInputLanguageFromLocale(this);
  SendMail(SCREEN_OBJECT_ID, SCREEN_MAIL_STARTUP_STATUS, 1, 0);
  SendMail(SCREEN_OBJECT_ID, SCREEN_MAIL_STARTUP_STATUS, 1, 0);
}

void HZivudidArchitecture::ExitPC() {
  if (auto* presets = dynamic_cast<HPresetServerMng*>(FindObjectById(870))) presets->ReleaseResources();
  // The Setup screen needs the screen and toolkit that go with this machine.
  SetSetupTreeRunner(nullptr);
  SetPresetPathPickers(nullptr);
  SetNetDiskBrowser(nullptr);
  HFileDlgConfig::Instance().Reset();
  RemoveSystemInfoEntry();
  SetRestartHandler(nullptr);
}

HZivudidPeripheral::HZivudidPeripheral(HObject* parent)
    : HMachinePart(parent, HObject::AutoId{}), m_sub(new HZivudidSubPeripheral(this)) {}

void HZivudidPeripheral::InitPC() {
  HPeriPortManager::Instance().BuildPortTables();
  // No present device is the 4D board's: its configured tty, or the
  // simulated board.
  EnsureFourDBoardChannel();
}

void HZivudidPeripheral::ExitPC() { HPeriPortManager::Instance().ReleasePortTables(); }

void HZivudidPeripheral::InitUltrasound() {
  m_dicom = new HDcmMng(this);
  InstallDicomCineReplay();
  InstallSendToClipWriter();
  InstallBoardBrightness();
  InstallLcdFirmwareService();
  // The power board's and the board monitor's trace lines go to their log.
  HMonitorLog::Instance().OpenFromSettings();
  HKT30MonitorCtr::Instance();
  m_batteries = new HBatMonitor(this);
  m_board = new HKT30Monitor(this);
  HKT30MonitorCtr::Instance().Reset();
  // The power board hears when the pulser starts and stops transmitting.
  HFeParamCalc::SetPowerBoardNotice([](bool running) {
    if (!HKT30MonitorCtr::Exists()) return;
    if (running) HKT30MonitorCtr::Instance().NotifyScanStart();
    else HKT30MonitorCtr::Instance().NotifyScanStop();
  });
  HFeParamCalc::SetPowerModeRequest([](int32_t mode) { HPowerSaveModeContext::Instance().RequestMode(mode); });
  m_display = new HLCDMonitor(this);
  new HPrintServiceMng(this);
  new HVideoPrintApp(this);
  m_sub->InitUltrasoundSoftware();
}

void HZivudidPeripheral::Start() {
  // A firmware update the display's board holds goes in first; its result
  // is told once the start is done.
  GetBrightnessSetting().UpdateLcdFirmwareIfPending();
  // The level saved last time; -1 means none was saved.
  int32_t level = -1;
  if (GetBrightnessSetting().LoadLevel(level) && level != -1) GetBrightnessSetting().SetLevel(level);
  // The colour temperature the peripheral presets keep.
  GetBrightnessSetting().ApplyLcdModeFromPreset();
  SendMail(PANEL_OBJECT_ID, PANEL_MAIL_STARTED, 0, 0);
}

void HZivudidPeripheral::Reconfigure(int32_t flag) {
  if (m_sub) m_sub->OnPresetsApplied(flag);
}

void HZivudidPeripheral::ExitUltrasound() {
  DeleteMember(m_sub);
  StopOpticalPeripherals();
  ReleaseLocalCharset();
  HFeParamCalc::SetPowerBoardNotice(nullptr);
  HFeParamCalc::SetPowerModeRequest(nullptr);
  if (HKT30MonitorCtr::Exists()) HKT30MonitorCtr::Instance().ShutDown();
  DeleteMember(m_batteries);
  DeleteMember(m_board);
  HKT30MonitorCtr::Release();
  HMonitorLog::Instance().Close();
  DeleteMember(m_display);
  RemoveDicomCineReplay();
  RemoveSendToClipWriter();
  DeleteMember(m_dicom);
}

HZivudidArchitecture::HZivudidArchitecture(HObject* parent)
    : HMachinePart(parent, HObject::AutoId{}), m_sub(new HZivudidSubArchitecture(this)) {}

void HZivudidArchitecture::InitUltrasound() {
  SendMail(SCREEN_OBJECT_ID, VIEW_MAIL_APPLICATION_LAYER, 0, 0);
  SendMail(HELP_BAR_MANAGER_ID, RES_MAIL_APPLY, 1, reinterpret_cast<intptr_t>(""));
  m_sub->InitUltrasoundSoftware();
}

void HZivudidArchitecture::Reconfigure(int32_t) {
  ApplyLanguageAndDateFormat(*this);
  // New hospital presets: the parameter layer's logo and hospital name.
  SendMail(SCREEN_OBJECT_ID, VIEW_MAIL_REFRESH_HEADER, 0, 0);
  ApplyTrackballSpeed(*this);
}

void HZivudidApplication::InitUltrasound() {
  StartPatientApplication();
  // The report keys open the report screen of the exam in progress.
  HMeasRptMsgProcessor::RegisterFunctionItems();
  // The measurement keys start the measurement manager, which hands the
  // report keys to the report processor.
  RegisterMeasKeyItems();
  SetMeasExamDatabaseSource([] { return HPatientManager::Instance()->GetMeasDatabase(); });
  // A stored exam loaded again is brought in line with this run's
  // definitions, its calculations computed again.
  static HMeasPatientKavrinInterfaceImp history;
  SetMeasPatientKavrinInterface(&history);
  SetMeasPatientRecordBridge(
      {[](HMeasPatientData& out) {
         HPatientRecord record;
         HObject asker;
         if (asker.SendMail(kPatientAppObjectId, PATIENT_MAIL_CURRENT_RECORD, PATIENT_RECORD_READ,
                            reinterpret_cast<intptr_t>(&record)) == 0)
           return false;
         CopyFromPatientRecord(out, record);
         return true;
       },
       [](const HMeasPatientData& data) {
         HPatientRecord record;
         HObject asker;
         asker.SendMail(kPatientAppObjectId, PATIENT_MAIL_CURRENT_RECORD, PATIENT_RECORD_READ,
                        reinterpret_cast<intptr_t>(&record));
         CopyToPatientRecord(record, data);
         return asker.SendMail(kPatientAppObjectId, PATIENT_MAIL_CURRENT_RECORD, PATIENT_RECORD_WRITE,
                               reinterpret_cast<intptr_t>(&record)) != 0;
       },
       [](int32_t seriesKey, HMeasPatientData& out) {
         HPatientArchivesManager* manager = HPatientArchivesManager::Instance();
         HPatientArchives* archives = manager->GetDefaultArchives(nullptr);
         HPatientRecord record;
         // The series names its study and patient, which the whole record needs.
         const bool loaded = archives && archives->LoadSeries(seriesKey, record) &&
                             archives->LoadRecord(record.series->TAG_PatientIndex, record.series->TAG_StudyIndex,
                                                  seriesKey, record);
         if (archives) manager->ReleaseArchives(archives);
         if (loaded) CopyFromPatientRecord(out, record);
         return loaded;
       }});
  // The model's configuration says whether its menus offer the grey profile.
  SetMeasModelConfigFlag(ModelConfigFlag());
  // A stored exam's structured report carries the report's findings and
  // fetal scores as the report names them.
  SetSRReportVocabulary({[] {
                           std::vector<std::pair<int32_t, int32_t>> items;
                           const HFindItemTool& tool = HFindItemTool::GetInstance();
                           for (const auto* groups : {&tool.FetalGroups(), &tool.VascularGroups()})
                             for (const HFindGroup& group : *groups)
                               for (const HFindItem& item : group.items)
                                 items.emplace_back(item.id, item.sided ? item.side : -1);
                           return items;
                         },
                         [](int32_t item, int32_t score) { return FetalScoreText(item, score); }});
  // The fixed OB tables come first: the manager keeps them.
  static const HFixedObTableHandler obTables;
  auto* measurement = new HMeasManager(this, MEAS_MANAGER_OBJECT_ID, &obTables);
  // The manager asks its sub-processors in this order: the preset dialog's
  // link, the spectrum parameters ("Auto Calc Parameter" opens which results
  // the spectrum trace works out), then the report keys. Their mails do not
  // overlap, so the order only decides who is asked first.
  HMeasParamMsgProcessor::RegisterFunctionItems();
  measurement->AddProcessor(new HPresetDlgMsgProcessor(measurement));
  measurement->AddProcessor(new HMeasParamMsgProcessor(measurement));
  measurement->AddProcessor(new HMeasRptProcessorLink(measurement, new HMeasRptMsgProcessor(this)));
  new HPatientApp(this);
}

void HZivudidApplication::ExitUltrasound() {
  delete FindObjectById(HPatientApp::kObjectId);
  delete FindObjectById(MEAS_MANAGER_OBJECT_ID);
  StopPatientApplication();
}

void HZivudidApplication::Start() {
  HInfoHandlerStrategy* reporter = &GetInfoHandlerBox();
  HPatientArchivesManager::Instance()->GetDefaultArchives(reporter);
  if (HasStartArguments() && *StartArgumentText(4)) {
    // Whoever starts the program with a patient must not bypass the login:
    // without a user nothing opens, not even the first screen.
    if (SendMail(LOGIN_MANAGER_ID, SESSION_MAIL_CURRENT_USER, 0, 0) == 0) return;
    HPatientManager* patients = HPatientManager::Instance();
    if (std::strcmp(StartArgumentText(3), "0") != 0)
      patients->NewExamWithId(StartArgumentText(3), reporter);
    else
      patients->NewExamGeneratedId(reporter);
    HPatientRecord record;
    SendMail(kPatientAppObjectId, PATIENT_MAIL_CURRENT_RECORD, PATIENT_RECORD_READ, reinterpret_cast<intptr_t>(&record));
    record.basic->TAG_PatientsLastName = StartArgumentText(4);
    record.basic->TAG_PatientsSex = StartArgumentNumber(5);
    record.study->TAG_PatientsAgeValue = StartArgumentNumber(6);
    record.study->TAG_PatientsAgeUnit = 21003;
    SendMail(kPatientAppObjectId, PATIENT_MAIL_CURRENT_RECORD, PATIENT_RECORD_WRITE, reinterpret_cast<intptr_t>(&record));
  }
  const bool usb = HProbeLink::GetInstance().GetLinkType() == 4;
  PostUiInput(usb ? FIRST_SCREEN_USB_ITEM : FIRST_SCREEN_OTHER_ITEM, 2, 0);
}

HMachinePart* MakeImagePart(HObject* machine) { return new HZivudidImage(machine); }

HMachine::HMachine(HObject* parent, HImagePartMaker makeImage) : HMachineBase(parent, MACHINE_OBJECT_ID) {
  m_peripheral = new HZivudidPeripheral(this);
  m_platform = new HZivudidPlatform(this);
  m_architecture = new HZivudidArchitecture(this);
  m_image = makeImage(this);
  m_application = new HZivudidApplication(this);
  SubscribeMail(PROBE_MAIL_CONNECTION, ANY_SENDER);
}

void HMachine::OnMail(HMessage& record) {
  if (record.mailId != PROBE_MAIL_CONNECTION) {
    HMachineBase::OnMail(record);
    return;
  }
  if (IsHandled(record)) return;
  const bool present = record.data != 0;
  const intptr_t kind = present ? SendMail(SYSTEM_STORE_ID, PROBE_KIND_MAIL, PROBE_KIND_PARAM, 0) : 0;
  HMessage imaging = record;
  imaging.mailId = IMAGING_MAIL_FREEZE;
  m_image->OnMail(imaging);
  if (present && imaging.result != 0) {
    // Each probe kind has its own screen waiting for it.
    struct Follow {
      intptr_t kind;
      int32_t receiver, mailId;
    };
    static constexpr Follow kFollows[] = {{1, 2141, 3437}, {2, 2141, 3438}, {3, 2900, 3936}, {4, 3057, 3777}};
    for (const Follow& f : kFollows)
      if (f.kind == kind) SendMail(f.receiver, f.mailId, 0, 0);
  }
  MarkHandled(record);
}

void HMachine::OnChildNotify(HChildMessage& record) {
  if (record.mailId == MACHINE_NOTIFY_LOAD_IMAGE_PARAMS || record.mailId == MACHINE_NOTIFY_RELOAD_EXAM_SETUP) {
    m_image->OnMachineNotify(record);
    return;
  }
  HMachineBase::OnChildNotify(record);
}

HMachine::~HMachine() {
  // The parts go in the reverse order of their making.
  delete m_application;
  delete m_image;
  delete m_architecture;
  delete m_platform;
  delete m_peripheral;
}

void HMachine::InitUltrasoundStep4() {
  // The imaging screens' layout comes from the table the architecture loaded.
  LoadImagingLayoutVariables();
  // The imaging root tells the image clock that imaging went live.
  if (!FindObjectById(IMAGE_CLOCK_ID)) new HImgTimer(m_image);
  Step("InitImage", &HMachinePart::InitUltrasound, m_image);
  // Services of the imaging side every screen may ask for.
  if (!FindObjectById(VOLUME_KEY_ARBITER_ID)) new HVolumeKeyArbiter(m_image, nullptr);
  if (!FindObjectById(DEBUG_CMD_ID)) new HDebugCmd(m_image);
  // "Probe & Exam" offers the current probe's exams on the soft-key bar.
  HProbeSelectDlg::SetSoftKeyOffer(&OfferExamSoftKeys);
  // Its ruler texts answer the probe data tuning link.
  SetDebugReplyQueue(HPidNetServer::GetInstance().ReplyQueue());
}

void HMachine::Start() {
  m_peripheral->Start();
  m_platform->Start();
  m_application->Start();
}

// -------------------------------------------------------------- application

HZivudidApp::HZivudidApp() : HMsgManager(nullptr, APPLICATION_OBJECT_ID) {}

void HZivudidApp::Init() {
  // Folders replaced while the last run held them take their new contents
  // now, before any part of the program reads them.
  ReplayRestartJournal();
  m_machine = new HMachine(this);
  m_machine->Init();
  // The shell's services stand on the machine's parts (configuration, timers,
  // screen); the bootstrap's own phases will make them in their place.
  CreateShellServices(m_screen);
  SetUiInputSource(dynamic_cast<HUiCenterBase*>(FindObjectById(UI_CENTER_ID)));
  if (auto* view = dynamic_cast<HZivudidView*>(m_screen)) view->TakeScreenFocus();
  if (m_screen) m_screen->Redraw();
  SetModalEnable(1);
  Start();
}

void HZivudidApp::Start() {
  // The start-up screen goes first: what the machine's start opens (an
  // exam, the first screen) must not be covered by it.
  if (auto* view = dynamic_cast<HZivudidView*>(m_screen)) view->EndStartup();
  m_running = true;
  if (m_machine) m_machine->Start();
}

void HZivudidApp::CreateScreen() {
  InstallWidgetToolkit();
  // Its system layers come later, once the layout is loaded (mail 22585).
  SetScreen(new HZivudidView(this));
}

void HZivudidApp::ReleaseUiSources() {
  // The UI centre is a child of the machine's parts' parent: the tree owns it.
  SetUiInputSource(nullptr);
  ReleaseShellServices();
  if (m_machine) {
    m_machine->Exit();
    delete m_machine;
    m_machine = nullptr;
  }
  ReleaseHostDrives();
  HMsgManager::ReleaseUiSources();
}

void HZivudidApp::OnBroadcast(HMessage& record) {
  if (record.mailId == LOOP_MAIL_RECONFIGURE && m_machine) m_machine->Reconfigure(record.data != 0 ? 1 : 0);
  HMsgManager::OnBroadcast(record);
}

void HZivudidApp::OnMail(HMessage& record) {
  switch (record.mailId) {
    case LOOP_MAIL_LONG_IDLE:
      return;
    case APP_MAIL_IS_PRESENT:
      record.result = 1;
      return;
    case APP_MAIL_CREATE_VIEW:
      if (!m_screen) CreateScreen();
      return;
    case APP_MAIL_DELETE_VIEW:
      delete m_screen;
      m_screen = nullptr;
      return;
    default:
      HMsgManager::OnMail(record);
  }
}
