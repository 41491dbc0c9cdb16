#pragma once
// The application object (object 1, the root of the tree) and the machine
// whose parts bring the program up in two phases: the PC side (platform,
// architecture, peripherals) and the ultrasound side (image, application).
#include <cstdint>

#include <memory>

#include "src/kernel/HInterrupt.h"
#include "zivudid/framework/arch/HMsgManager.h"

namespace HOperationSystem {
class HRealTimeClockBase;
}
class HResultServer;

constexpr int32_t MACHINE_OBJECT_ID = 853;
constexpr int32_t SYSTEM_TIMER_ID = 19;
constexpr const char* DEFAULT_LOG_DIR = "D:\\T7\\USERDATA\\Log\\";

// The application's system timer: the host's local clock, read every 0.3 s.
class HZivudidSysTimer : public HSysTimer {
 public:
  HZivudidSysTimer(HObject* parent, HOperationSystem::HRealTimeClockBase* clock);
  ~HZivudidSysTimer() override;
  void OnSystemMail(intptr_t data) override {}
  void RefreshClock() override { ReadClock(); }
  void StartAlarm() override { Alarm().Start(300000, false); }
  bool OnAlarm() override;
  void ReadClock() override;
  void ApplyClock() override { ApplyDateTime(); }
  void ApplyDateTime() override;

 private:
  HOperationSystem::HRealTimeClockBase* m_clock;  // owned
};

// One part of the machine; each phase step of the machine calls into one.
class HMachinePart : public HObject {
 public:
  using HObject::HObject;
  virtual void InitPC() {}
  virtual void InitUltrasound() {}
  virtual void ExitPC() {}
  virtual void ExitUltrasound() {}
  virtual void Reconfigure(int32_t flag) {}
};

class HZivudidPlatform : public HMachinePart {
 public:
  explicit HZivudidPlatform(HObject* parent);
  ~HZivudidPlatform() override;
  void InitPC() override;
  void ExitPC() override;
  const char* LogDir() const { return m_logDir; }

 private:
  const char* m_logDir = DEFAULT_LOG_DIR;
  bool m_resultServerStarted = false;
};

// The language files, in the order of the language numbers 1 to 16.
bool SelectLanguageFile(int32_t language, const char* folder);

class HZivudidArchitecture : public HMachinePart {
 public:
  explicit HZivudidArchitecture(HObject* parent) : HMachinePart(parent, HObject::AutoId{}) {}
  void InitPC() override;
  void ExitPC() override;
};

class HZivudidPeripheral : public HMachinePart {
 public:
  explicit HZivudidPeripheral(HObject* parent) : HMachinePart(parent, HObject::AutoId{}) {}
  void InitPC() override;
};

// The application side of the machine: for now the patient manager and
// its database.
class HZivudidApplication : public HMachinePart {
 public:
  explicit HZivudidApplication(HObject* parent) : HMachinePart(parent, HObject::AutoId{}) {}
  void InitUltrasound() override;
  void ExitUltrasound() override;
};

class HMachine : public HMachineBase {
 public:
  explicit HMachine(HObject* parent);

  // The platform comes first: it loads the configuration everyone reads.
  void InitPCStep1() override { m_platform->InitPC(); }
  void InitPCStep2() override { m_architecture->InitPC(); }
  void InitPCStep3() override { m_peripheral->InitPC(); }
  void InitUltrasoundStep1() override { m_image->InitUltrasound(); }
  void InitUltrasoundStep2() override { m_application->InitUltrasound(); }
  void InitUltrasoundStep3() override {}
  void InitUltrasoundStep4() override {}
  void InitUltrasoundStep5() override {}
  void ReconfigureStep1(int32_t f) override { m_peripheral->Reconfigure(f); }
  void ReconfigureStep2(int32_t f) override { m_platform->Reconfigure(f); }
  void ReconfigureStep3(int32_t f) override { m_architecture->Reconfigure(f); }
  void ReconfigureStep4(int32_t f) override { m_image->Reconfigure(f); }
  void ReconfigureStep5(int32_t f) override { m_application->Reconfigure(f); }
  void ExitPCStep1() override { m_platform->ExitPC(); }
  void ExitPCStep2() override { m_architecture->ExitPC(); }
  void ExitPCStep3() override { m_peripheral->ExitPC(); }
  void ExitUltrasoundStep1() override { m_image->ExitUltrasound(); }
  void ExitUltrasoundStep2() override { m_application->ExitUltrasound(); }
  void ExitUltrasoundStep3() override {}
  void ExitUltrasoundStep4() override {}
  void ExitUltrasoundStep5() override {}

 private:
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

 private:
  HMachine* m_machine = nullptr;
};

// Ends the loop after a time (smoke runs): a one-shot timer that quits.
class HQuitTimer : public HInterrupt {
 public:
  void OnInterrupt() override { HMsgManager::QuitLoop(); }
};
