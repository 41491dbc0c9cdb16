#pragma once
// The application object (object 1, the root of the tree) and the machine
// whose parts bring the program up in two phases: the PC side (platform,
// architecture, peripherals) and the ultrasound side (image, application).
#include <cstdint>

#include <memory>
#include <string>
#include <vector>

#include "src/kernel/HDeviceMails.h"
#include "src/kernel/HInterrupt.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/component/patient/HPatientFileSaveStrategy.h"

namespace HOperationSystem {
class HRealTimeClockBase;
}
class HResultServer;
class HBatMonitor;
class HDcmMng;
class HKT30Monitor;
class HLCDMonitor;
class HOperationLogger;
class HPanelDevice;
class HPanelSetup;
class HSessionManager;
class HWlanMonitor;
class HZivudidSubArchitecture;
class HZivudidSubPeripheral;
class HZivudidSubPlatform;

constexpr int32_t MACHINE_OBJECT_ID = 853;
// Mails to the application object.
constexpr int32_t APP_MAIL_CREATE_VIEW = 22582;
constexpr int32_t APP_MAIL_DELETE_VIEW = 22583;
constexpr const char* DEFAULT_LOG_DIR = "D:\\T7\\USERDATA\\Log\\";

// The application's system timer: the host's local clock, read every 0.3 s.
// A clock found at its epoch (a dead backup battery) is reported once, at
// the first refresh after the application allows dialogs.
class HZivudidSysTimer : public HSysTimer {
 public:
  HZivudidSysTimer(HObject* parent, HOperationSystem::HRealTimeClockBase* clock);
  ~HZivudidSysTimer() override;
  void OnMail(HMessage& record) override;
  bool WasAtEpoch() const { return m_atEpoch; }
  void OnSystemMail(intptr_t data) override {}
  void RefreshClock() override { ReadClock(); }
  void StartAlarm() override { Alarm().Start(300000, false); }
  bool OnAlarm() override;
  void ReadClock() override;
  void ApplyClock() override { ApplyDateTime(); }
  void ApplyDateTime() override;

 private:
  HOperationSystem::HRealTimeClockBase* m_clock;  // owned
  bool m_atEpoch = false;
};

// One part of the machine; each phase step of the machine calls into one.
// The standard-PC phase (InitPC) brings up what a plain PC program needs,
// the ultrasound phase (InitUltrasound) what the scanner adds; exits mirror
// them, Reconfigure runs when presets have been applied, Start once the
// whole tree is up.
class HMachinePart : public HObject {
 public:
  using HObject::HObject;
  virtual void InitPC() {}
  virtual void InitUltrasound() {}
  virtual void ExitPC() {}
  virtual void ExitUltrasound() {}
  virtual void Reconfigure(int32_t flag) {}
  virtual void Start() {}
  // Notifications rising from below that the machine hands to this part
  // (the image side answers the exam-file requests); the answer goes into
  // the record's result.
  virtual void OnMachineNotify(HChildMessage& record) {}
};

// The machine's steps as they ran, in order (start-up log and tests).
void TraceMachineStep(const char* step);
const std::vector<std::string>& MachineStepTrace();
void ResetMachineStepTrace();

class HZivudidPlatform : public HMachinePart {
 public:
  explicit HZivudidPlatform(HObject* parent);
  ~HZivudidPlatform() override;
  // The idle tick's first pass, the WLAN manager's ready notice and the
  // patient side's format notice each make sure the WLAN monitor runs.
  void OnMail(HMessage& record) override;
  void InitPC() override;
  void InitUltrasound() override;
  void ExitPC() override;
  void ExitUltrasound() override;
  void Reconfigure(int32_t flag) override;
  // An update that stopped half-way is pointed out before anything else.
  void Start() override;
  const char* LogDir() const { return m_logDir; }
  // The control panel's device (the simulated panel on this host); null
  // before the ultrasound part started.
  HPanelDevice* GetPanelDevice() const { return m_panelDevice.get(); }

 private:
  void EnsureWlanMonitor();
  void ResumeUnfinishedUpdate();

  const char* m_logDir = DEFAULT_LOG_DIR;
  bool m_resultServerStarted = false;
  bool m_idleTickSeen = false;
  // The clock was not earlier than the last recorded start.
  bool m_clockPlausible = true;
  HZivudidSubPlatform* m_sub;
  HWlanMonitor* m_wlanMonitor = nullptr;
  HOperationLogger* m_logger = nullptr;
  HPanelSetup* m_panelSetup = nullptr;
  std::unique_ptr<HPanelDevice> m_panelDevice;
  HSessionManager* m_sessions = nullptr;
};

// The language files, in the order of the language numbers 1 to 16.
bool SelectLanguageFile(int32_t language, const char* folder);

class HZivudidArchitecture : public HMachinePart {
 public:
  explicit HZivudidArchitecture(HObject* parent);
  void InitPC() override;
  void InitUltrasound() override;
  void ExitPC() override;
  void Reconfigure(int32_t flag) override;

 private:
  HZivudidSubArchitecture* m_sub;  // a child
};

class HZivudidPeripheral : public HMachinePart {
 public:
  explicit HZivudidPeripheral(HObject* parent);
  // The serial ports' roles from the devices present; the socket library
  // needs no start-up on this host.
  void InitPC() override;
  // Every serial port closed and its channel gone.
  void ExitPC() override;
  void InitUltrasound() override;
  // The print service manager stays for the tree to release.
  void ExitUltrasound() override;
  void Reconfigure(int32_t flag) override;
  // The saved display brightness, then the panel's start.
  void Start() override;
  private:
  HZivudidSubPeripheral* m_sub;
  HDcmMng* m_dicom = nullptr;
  HBatMonitor* m_batteries = nullptr;
  HKT30Monitor* m_board = nullptr;
  HLCDMonitor* m_display = nullptr;
};

// The application side of the machine: for now the patient manager and
// its database.
class HZivudidApplication : public HMachinePart {
 public:
  explicit HZivudidApplication(HObject* parent) : HMachinePart(parent, HObject::AutoId{}) {}
  void InitUltrasound() override;
  void ExitUltrasound() override;
  // Opens the exam the start arguments name (for a logged-in user), then
  // asks for the first screen of the linked probe's kind.
  void Start() override;
};

// Objects and mails the machine and the application side talk to.
// The first screen for a USB-linked probe and for any other link.
constexpr int32_t FIRST_SCREEN_USB_ITEM = USB_PROBE_FUNC;
constexpr int32_t FIRST_SCREEN_OTHER_ITEM = 0x1100A;
constexpr int32_t PROBE_KIND_MAIL = 23655;
constexpr uint16_t PROBE_KIND_PARAM = 24;
constexpr int32_t MACHINE_NOTIFY_LOAD_IMAGE_PARAMS = 2538;
constexpr int32_t MACHINE_NOTIFY_RELOAD_EXAM_SETUP = 2554;
// The data of notification 2538 is the own-file handler's load request.
struct HOwnFileLoadRequest;

// Makes the machine's image part (the real one unless a test stands in).
using HImagePartMaker = HMachinePart* (*)(HObject* machine);
HMachinePart* MakeImagePart(HObject* machine);

// Drives its five parts through the phases. The standard-PC phase runs
// peripheral, platform, architecture; the ultrasound phase architecture,
// platform, peripheral, image, application; the exits run in exactly the
// reverse order of the steps.
class HMachine : public HMachineBase {
 public:
  explicit HMachine(HObject* parent, HImagePartMaker makeImage = &MakeImagePart);
  ~HMachine() override;
  // A probe connected (PROBE_MAIL_CONNECTION): the imaging side takes it over, and with
  // a probe present the probe's kind decides which screen follows.
  void OnMail(HMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;

  void InitPCStep1() override { Step("InitPeripheralStandardPC", &HMachinePart::InitPC, m_peripheral); }
  void InitPCStep2() override { Step("InitPlatformStandardPC", &HMachinePart::InitPC, m_platform); }
  void InitPCStep3() override { Step("InitArchitectureStandardPC", &HMachinePart::InitPC, m_architecture); }
  void InitUltrasoundStep1() override {
    Step("InitArchitectureUltrasound", &HMachinePart::InitUltrasound, m_architecture);
  }
  void InitUltrasoundStep2() override { Step("InitPlatformUltrasound", &HMachinePart::InitUltrasound, m_platform); }
  void InitUltrasoundStep3() override {
    Step("InitPeripheralUltrasound", &HMachinePart::InitUltrasound, m_peripheral);
  }
  void InitUltrasoundStep4() override;
  void InitUltrasoundStep5() override { Step("InitApplication", &HMachinePart::InitUltrasound, m_application); }
  void ReconfigureStep1(int32_t f) override { m_architecture->Reconfigure(f); }
  void ReconfigureStep2(int32_t f) override { m_platform->Reconfigure(f); }
  void ReconfigureStep3(int32_t f) override { m_peripheral->Reconfigure(f); }
  void ReconfigureStep4(int32_t f) override { m_application->Reconfigure(f); }
  void ReconfigureStep5(int32_t f) override { m_image->Reconfigure(f); }
  void ExitPCStep1() override { Step("ExitPeripheralStandardPC", &HMachinePart::ExitPC, m_peripheral); }
  void ExitPCStep2() override { Step("ExitPlatformStandardPC", &HMachinePart::ExitPC, m_platform); }
  void ExitPCStep3() override { Step("ExitArchitectureStandardPC", &HMachinePart::ExitPC, m_architecture); }
  void ExitUltrasoundStep1() override {
    Step("ExitArchitectureUltrasound", &HMachinePart::ExitUltrasound, m_architecture);
  }
  void ExitUltrasoundStep2() override { Step("ExitPlatformUltrasound", &HMachinePart::ExitUltrasound, m_platform); }
  void ExitUltrasoundStep3() override {
    Step("ExitPeripheralUltrasound", &HMachinePart::ExitUltrasound, m_peripheral);
  }
  void ExitUltrasoundStep4() override { Step("ExitImage", &HMachinePart::ExitUltrasound, m_image); }
  void ExitUltrasoundStep5() override { Step("ExitApplication", &HMachinePart::ExitUltrasound, m_application); }

  // Peripheral, platform, then the application's start.
  void Start();

 private:
  void Step(const char* name, void (HMachinePart::*operation)(), HMachinePart* part) {
    TraceMachineStep(name);
    (part->*operation)();
  }

  HMachinePart* m_peripheral;
  HZivudidPlatform* m_platform;
  HMachinePart* m_architecture;
  HMachinePart* m_image;
  HMachinePart* m_application;
};

class HZivudidApp : public HMsgManager {
 public:
  HZivudidApp();
  void Init() override;
  void AfterMail5Broadcast() override {}
  void CreateScreen() override;
  void ReleaseUiSources() override;
  void OnBroadcast(HMessage& record) override;
  void OnMail(HMessage& record) override;
  HMachine* GetMachine() const { return m_machine; }
  // Ends the start-up: sets the running flag and starts the machine.
  void Start();
  bool IsRunning() const { return m_running; }

 private:
  HMachine* m_machine = nullptr;
  bool m_running = false;
};

// Ends the loop after a time (smoke runs): a one-shot timer that quits.
class HQuitTimer : public HInterrupt {
 public:
  void OnInterrupt() override { HMsgManager::QuitLoop(); }
};
